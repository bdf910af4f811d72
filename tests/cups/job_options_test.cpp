/*
 * Pins down the two text parsers that feed the filter's settings: one splits the job's option
 * string into name and value pairs, the other picks the keyword values out of a PPD. Both are run
 * on small literal texts, including malformed ones, which are expected to give a plain result and
 * no error.
 */
#include "cups/job_options.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using querno::cups::JobOption;
using querno::cups::ParseJobOptions;
using querno::cups::PpdAttributes;

// The expected list is ordered and may name an option twice: the parser keeps duplicates and
// leaves the choice between them to its caller.
struct OptionsCase {
  std::string text;
  std::vector<JobOption> expected;
};

TEST(JobOptions, ParsedAsTheSchedulerWritesThem) {
  // clang-format off
  const std::vector<OptionsCase> cases = {
      {"", {}},
      {"   ", {}},
      {"QuernoFont=SMALL", {{"QuernoFont", "SMALL"}}},
      {"a=1  b=2\tc=3", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
      {"job-name='two words' x=\"q\\\"t\"", {{"job-name", "two words"}, {"x", "q\"t"}}},
      {"a=b\\ c d=e", {{"a", "b c"}, {"d", "e"}}},
      // A collection keeps its blanks and braces; the next option follows it.
      {"media-col={media-size={x-dimension=21000 y-dimension=29700}} z=3",
       {{"media-col", "{media-size={x-dimension=21000 y-dimension=29700}}"}, {"z", "3"}}},
      // Bare names are booleans; "no" in front makes them false.
      {"QuernoDoubleStrike noQuernoDoubleStrike DS", {{"QuernoDoubleStrike", "true"},
                                                      {"QuernoDoubleStrike", "false"}, {"DS", "true"}}},
      {"a= b", {{"a", ""}, {"b", "true"}}},
      {"=x y=1", {{"y", "1"}}},
      {"t='unterminated", {{"t", "unterminated"}}},
      {"t=end\\", {{"t", "end\\"}}},
  };
  // clang-format on
  for (const OptionsCase& test_case : cases)
    EXPECT_EQ(ParseJobOptions(test_case.text), test_case.expected) << "options: " << test_case.text;
}

// Lines end in CR LF or in LF alone, and neither may leak into a value. Quotes and surrounding
// blanks are stripped too.
TEST(JobOptions, PpdAttributesAreTheMainKeywordsWithAValue) {
  const std::string ppd =
      "*PPD-Adobe: \"4.3\"\r\n"
      "*% *DefaultQuernoFont: COMMENT\r\n"
      "*DefaultQuernoFont: SMALL\r\n"
      "*DefaultQuernoFont: LARGE\n"
      "*QuernoPaperFeed: \"180\"\n"
      "*PageSize Letter/8.5 x 11 in: \"\"\n"
      "*OpenUI *QuernoFont/Font: PickOne\n"
      "no star: here\n"
      "*DefaultPageSize:   A4   \n"
      "*Broken line without a colon\n";
  const std::map<std::string, std::string> attributes = PpdAttributes(ppd);
  EXPECT_EQ(attributes.at("DefaultQuernoFont"), "SMALL");  // the first wins
  EXPECT_EQ(attributes.at("QuernoPaperFeed"), "180");
  EXPECT_EQ(attributes.at("DefaultPageSize"), "A4");
  EXPECT_EQ(attributes.at("PPD-Adobe"), "4.3");
  // A line with an option name between keyword and colon, as in "*PageSize Letter/...", describes
  // a choice and is left out.
  EXPECT_EQ(attributes.count("PageSize"), 0u);
  EXPECT_EQ(attributes.count("OpenUI"), 0u);
  // The exact count also rules out entries from the comment, the line without a star and the line
  // without a colon.
  EXPECT_EQ(attributes.size(), 4u);
}

}  // namespace
