#include "querno/printing/page_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "host/dos_files/dos_files.h"
#include "print_test_support.h"
#include "querno/printing/pass_line.h"
#include "tests/support/files.h"
#include "tests/support/temp_directory.h"

namespace {

using namespace std::string_literals;

// The pages of a text: each as its lines (strip f.., width B).
struct Page {
  std::vector<std::string> lines;
  int longest = 0;
  int width = 0;
  bool operator==(const Page&) const = default;
};

std::vector<Page> Pages(const std::string& bytes, int lines_per_page, std::int64_t f = 1,
                        std::int64_t budget = 10'000, const querno::TextOptions& options = {}) {
  querno::TextFile text(bytes, false);
  std::vector<Page> pages;
  std::int64_t position = 0;
  do {
    querno::PageLines lines;
    const querno::StripRead read =
        querno::ReadStrip(text, position, f, budget, lines_per_page, options, &lines);
    if (read.lines == 0) break;  // the text's closing form feed: no page
    Page page{{}, read.longest, read.width};
    for (int i = 0; i < read.lines; ++i) page.lines.push_back(lines.lines[static_cast<std::size_t>(i)]);
    pages.push_back(page);
    position = read.page_end;
  } while (position < text.end());
  return pages;
}

std::vector<std::vector<std::string>> PageTexts(const std::string& bytes, int lines_per_page) {
  std::vector<std::vector<std::string>> texts;
  for (const Page& page : Pages(bytes, lines_per_page)) texts.push_back(page.lines);
  return texts;
}

using Texts = std::vector<std::vector<std::string>>;

// A tab is expanded in the whole line before a strip takes its columns,
// so the strips of a wide page join up: "ab" then six blanks then "cd",
// in strips of four columns.
TEST(PageReaderTest, TabsAtAStripBoundaryAndAfterAFormFeed) {
  const std::string text = "ab\tcd\r\n\t\tX\r\n";
  EXPECT_EQ(Pages(text, 60, 1, 4).at(0).lines, (std::vector<std::string>{"ab  ", "    "}));
  EXPECT_EQ(Pages(text, 60, 5, 4).at(0).lines, (std::vector<std::string>{"    ", "    "}));
  EXPECT_EQ(Pages(text, 60, 9, 4).at(0).lines, (std::vector<std::string>{"cd", "    "}));
  EXPECT_EQ(Pages(text, 60, 17, 4).at(0).lines, (std::vector<std::string>{"", "X"}));
  EXPECT_EQ(Pages(text, 60, 1, 4).at(0).longest, 17);
  // A line that starts with a form feed counts its columns from the
  // character after it; a form feed inside a line is a column of its own.
  EXPECT_EQ(PageTexts("a\r\n\f\tb\r\n", 60), (Texts{{"a"}, {"        b"}}));
  EXPECT_EQ(PageTexts("a\f\tb\r\nc\r\n", 60), (Texts{{"a\f      b"}, {"c"}}));
  // With /TAB=0 a tab is one column that prints blank.
  querno::TextOptions no_tabs;
  no_tabs.tab_stops = 0;
  EXPECT_EQ(Pages("ab\tcd\r\n", 60, 1, 100, no_tabs).at(0).lines, (std::vector<std::string>{"ab\tcd"}));
}

TEST(PageReaderTest, PagesOfPLines) {
  EXPECT_EQ(PageTexts("1\r\n2\r\n3\r\n4\r\n5\r\n", 2), (Texts{{"1", "2"}, {"3", "4"}, {"5"}}));
  EXPECT_EQ(PageTexts("1\r\n2\r\n3\r\n4\r\n", 2), (Texts{{"1", "2"}, {"3", "4"}}));
}

TEST(PageReaderTest, FormFeeds) {
  // A line that starts with a form feed starts a new page, as its first line.
  EXPECT_EQ(PageTexts("a\r\nb\r\n\fc\r\nd\r\n", 60), (Texts{{"a", "b"}, {"c", "d"}}));
  // A form feed inside a line ends the page after that line (and prints blank).
  EXPECT_EQ(PageTexts("a\r\nb\fx\r\nc\r\n", 60), (Texts{{"a", "b\fx"}, {"c"}}));
  // A full page followed by the text's own form feed: no empty page between.
  EXPECT_EQ(PageTexts("a\r\nb\r\n\fc\r\nd\r\n\fe\r\n", 2), (Texts{{"a", "b"}, {"c", "d"}, {"e"}}));
  // A text that starts with a form feed: no empty first page.
  EXPECT_EQ(PageTexts("\fa\r\nb\r\n", 60), (Texts{{"a", "b"}}));
  // A last line that begins with a form feed is one more page.
  EXPECT_EQ(PageTexts("a\r\n\fz", 60), (Texts{{"a"}, {"z"}}));
  // A form feed inside the line that starts a page does not end that page.
  EXPECT_EQ(PageTexts("a\r\n\fb\fc\r\nd\r\n", 60), (Texts{{"a"}, {"b\fc", "d"}}));
  EXPECT_EQ(PageTexts("\fb\fc\r\nd\r\n", 60), (Texts{{"b\fc", "d"}}));
  // An empty page made on purpose.
  EXPECT_EQ(PageTexts("a\r\n\f\r\n\fb\r\n", 60), (Texts{{"a"}, {""}, {"b"}}));
  // The closing form feed of a DOS report starts no page.
  EXPECT_EQ(PageTexts("a\r\nb\r\n\f", 60), (Texts{{"a", "b"}}));
  EXPECT_EQ(PageTexts("a\r\nb\r\n\f\r\n", 60), (Texts{{"a", "b"}}));
  EXPECT_EQ(PageTexts("a\r\nb\r\n\f\x1A"
                      "more",
                      2),
            (Texts{{"a", "b"}}));
  EXPECT_EQ(PageTexts(std::string("a\r\n\f\0junk", 8), 60), (Texts{{"a"}}));
  EXPECT_EQ(PageTexts("\f", 60), (Texts{}));
  // A line after it, even an empty one, is a page.
  EXPECT_EQ(PageTexts("a\r\n\f\r\n\r\n", 60), (Texts{{"a"}, {"", ""}}));
  // A form feed after a code 0 is not part of the line.
  EXPECT_EQ(PageTexts(std::string("a\0\f\r\nb\r\n", 7), 60), (Texts{{"a", "b"}}));
}

TEST(PageReaderTest, CarryLineThatFillsAOneLinePage) {
  // With P = 1 the line after a carry line is on a page of its own.
  EXPECT_EQ(PageTexts("a\r\n\fb\r\nc\r\n", 1), (Texts{{"a"}, {"b"}, {"c"}}));
}

TEST(PageReaderTest, CodeTwentySixEndsTheText) {
  EXPECT_EQ(PageTexts("a\r\nb\r\n\x1A"
                      "c\r\nd\r\n",
                      60),
            (Texts{{"a", "b"}}));
}

TEST(PageReaderTest, StripsOfBudgetColumns) {
  const std::string text = "abcdefghijk\r\nxy\r\n";  // 11 = 5 x 2 + 1 characters
  EXPECT_EQ(Pages(text, 60, 1, 5), (std::vector<Page>{{{"abcde", "xy"}, 11, 5}}));
  EXPECT_EQ(Pages(text, 60, 6, 5), (std::vector<Page>{{{"fghij", ""}, 11, 5}}));
  EXPECT_EQ(Pages(text, 60, 11, 5), (std::vector<Page>{{{"k", ""}, 11, 1}}));
  // A budget that holds the longest line: one strip as wide as that line.
  EXPECT_EQ(Pages(text, 60, 1, 11), (std::vector<Page>{{{"abcdefghijk", "xy"}, 11, 11}}));
  // Empty lines: the longest line counts as 1.
  EXPECT_EQ(Pages("\r\n\r\n", 60), (std::vector<Page>{{{"", ""}, 1, 1}}));
}

TEST(PageReaderTest, IndexFindsThePagesThePrintRunReads) {
  const std::string text = "1\r\n2\r\n\f3\r\n4\r\n5\r\n6\r\n";
  querno::TextFile file(text, false);
  const querno::PageIndex index = querno::IndexPages(file, 2, {});
  EXPECT_EQ(index.starts, (std::vector<std::int64_t>{0, 6, 13}));
  EXPECT_EQ(index.line_count, 6);
  EXPECT_EQ(index.page_count(), 3);
}

TEST(PageReaderTest, TheIndexHasNoPageForTheClosingFormFeed) {
  const std::string text = "1\r\n2\r\n3\r\n\f";
  querno::TextFile file(text, false);
  const querno::PageIndex index = querno::IndexPages(file, 2, {});
  EXPECT_EQ(index.starts, (std::vector<std::int64_t>{0, 6}));
  EXPECT_EQ(index.line_count, 3);
}

TEST(PageReaderTest, NoEmptyPageAfterAPieceThatCodeTwentySixEnds) {
  const std::string x(4000, 'x');
  EXPECT_EQ(PageTexts(x + "\x1A", 1), (Texts{{x}}));
  EXPECT_EQ(PageTexts(x + x + "\x1A", 2), (Texts{{x, x}}));
  EXPECT_EQ(PageTexts(x + x + "\x1A", 1), (Texts{{x}, {x}}));
}

TEST(PageReaderTest, IndexOfManyPagesGrows) {
  std::string text;
  for (int i = 0; i < 500; ++i) text += "line\r\n";
  querno::TextFile file(text, false);
  const querno::PageIndex index = querno::IndexPages(file, 1, {});
  EXPECT_EQ(index.page_count(), 500);
  EXPECT_EQ(index.starts.back(), 499 * 6);
}

}  // namespace

namespace {

// Texts that reach every rule of a line's end and of its characters: CR,
// LF, CR LF (also cut between two windows of the file), lines of exactly
// 4000 and of 4001 bytes (pieces), form feeds that begin a line, the text's
// closing form feed, tabs, code 0, code 26, bytes above 127 (UTF-8 and not),
// and a last line without an end; then random texts of those bytes.
std::vector<std::string> ReaderTexts() {
  const std::string x(4000, 'x');
  std::vector<std::string> texts = {
      "",
      "abc",
      "abc\r\nde\nfghij\rk\r\n",
      "\r\r\n\n\r",
      x + "\r\n" + x + "y\r\nshort\r\n",
      x + x + x + "z",
      "\fpage one\r\nline\r\n\fpage two, longest line here\r\n\f",
      "a\tb\tc\r\n\t\t\tx\r\nno tabs\r\n",
      "with code 0\0 after it\r\nnext\r\n"s,
      "ends at code 26\r\n\x1A and not this much longer line\r\n",
      "caf\xC3\xA9 \xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\r\nplain\r\n",
      "\xDA\xC4\xC4\xBF code page 437\r\n\xC3\xA9\r\n",
  };
  // CR LF cut where the file's window ends (64,000 bytes), and a line's end
  // just before and after it.
  for (const std::size_t at : {63'999u, 64'000u, 64'001u, 63'998u}) {
    std::string text;
    while (text.size() + 134 < at)
      text += std::string(132, static_cast<char>('a' + text.size() % 26)) + "\r\n";
    text += std::string(at - 1 - text.size(), 'q') + "\r\n" + std::string(200, 'w') + "\r\nend";
    texts.push_back(text);
  }
  std::mt19937 random(17);
  const std::string alphabet = std::string("\r\n\f\t\0\x1A\xC3\xA9\x82", 9) + "abcdefghijklmnopqrstuvwxyz";
  for (int i = 0; i < 40; ++i) {
    std::string text;
    const std::size_t size = random() % 20'000;
    while (text.size() < size) {
      const std::size_t run = random() % 300;
      const bool plain = random() % 4 != 0;
      for (std::size_t k = 0; k < run; ++k) {
        text += plain ? alphabet[9 + random() % 26] : alphabet[random() % alphabet.size()];
      }
      text += random() % 2 == 0 ? "\r\n" : "\n";
    }
    texts.push_back(text);
  }
  return texts;
}

// The longest line of a text is the longest of the lines the print run
// reads page by page, whatever the reading and the tab stops, in memory and
// from a file; the look at many plain lines at once must not change it.
TEST(PageReaderTest, TheLongestLineIsTheLongestThePagesHold) {
  test_support::TempDirectory dir("querno-longest");
  for (const std::string& text : ReaderTexts()) {
    SCOPED_TRACE(testing::PrintToString(text.substr(0, 60)) + ", " + std::to_string(text.size()) + " bytes");
    test_support::WriteFile("TEXT.PRN", text);
    const host::InputFile file("TEXT.PRN");
    for (const querno::TextReading reading :
         {querno::TextReading::kCp437, querno::TextReading::kUtf8, querno::TextReading::kByContent}) {
      for (const int tab_stops : {8, 0}) {
        querno::TextOptions options;
        options.tab_stops = tab_stops;
        querno::TextFile pages(text, reading);
        std::int64_t expected = 1;
        std::int64_t start = 0;
        do {
          const querno::StripRead read = querno::ReadStrip(pages, start, 1, 1, 7, options, nullptr);
          expected = std::max<std::int64_t>(expected, read.longest);
          start = read.page_end;
        } while (start < pages.end());
        querno::TextFile memory(text, reading);
        EXPECT_EQ(querno::LongestLine(memory, options), expected) << "in memory";
        EXPECT_EQ(memory.end(), pages.end());
        querno::TextFile from_file(file, file.Length(), reading);
        EXPECT_EQ(querno::LongestLine(from_file, options), expected) << "from the file";
        EXPECT_EQ(from_file.end(), pages.end());
        EXPECT_EQ(from_file.utf8(), pages.utf8());
      }
    }
  }
}

// The codes that ReadStrip writes as it reads the lines are those that
// StripCodes makes of the lines it gives, whatever the buffer held before
// (a strip narrower or wider than this one): lines that make the strip
// wider one by one or all at once, narrower ones after them, strips past
// the first, tabs, a page cut by a form feed and a text that ends early.
TEST(PageReaderTest, TheCodesWrittenAsTheLinesAreReadAreTheStripsCodes) {
  std::string growing;
  for (int i = 1; i <= 60; ++i)
    growing += std::string(static_cast<std::size_t>(i), static_cast<char>('!' + i)) + "\r\n";
  std::string shrinking;
  for (int i = 60; i >= 1; --i) shrinking += std::string(static_cast<std::size_t>(i * 3), 'k') + "\n";
  const std::vector<std::string> texts = {
      growing,
      shrinking,
      "short\r\n" + std::string(300, 'w') + "\r\nab\r\n" + std::string(900, 'z') + "\r\n",
      "a\tb\r\n\t\t\tc\r\nxy\fz\r\nnext page\r\n",
      "\fone\r\n\f\r\ntwo\x1A three\r\n",
      "",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text.substr(0, 40)));
    for (const int lines_per_page : {1, 7, 60}) {
      for (const std::int64_t budget : {std::int64_t{3}, std::int64_t{40}, std::int64_t{10'000}}) {
        for (const std::size_t before : {std::size_t{0}, std::size_t{3}, std::size_t{5000}}) {
          querno::TextFile pages(text, false);
          std::int64_t start = 0;
          do {
            querno::PageLines lines;
            querno::StripRead read = querno::ReadStrip(pages, start, 1, budget, lines_per_page, {}, &lines);
            for (std::int64_t f = 1; read.lines > 0 && read.longest >= f; f += budget) {
              lines = {};
              read = querno::ReadStrip(pages, start, f, budget, lines_per_page, {}, &lines);
              std::string expected;
              querno::StripCodes(
                  std::span<const std::string>(lines.lines.data(), static_cast<std::size_t>(lines_per_page)),
                  read.width, expected);
              std::string codes(before * static_cast<std::size_t>(lines_per_page), '#');
              querno::TextFile again(text, false);
              const querno::StripRead written =
                  querno::ReadStrip(again, start, f, budget, lines_per_page, {}, nullptr, &codes);
              ASSERT_EQ(codes, expected) << lines_per_page << " lines, budget " << budget << ", from " << f
                                         << ", " << before << " before";
              ASSERT_EQ(written.width, read.width);
              ASSERT_EQ(written.page_end, read.page_end);
            }
            if (read.lines == 0) break;
            start = read.page_end;
          } while (start < pages.end());
        }
      }
    }
  }
}

// Pages of many plain lines taken at once are the pages of the lines read
// one by one (ReadLine): at the end of a window of the file, with a line
// end, a code 26 just after a line's end, or a line that is not plain
// there, in memory and from the file, read by content or as code page 437.
TEST(PageReaderTest, PlainLinesTakenAtOnceAreTheLinesReadOneByOne) {
  // Pages of 120 lines of 600 bytes: each longer than a window of the file.
  std::string filler;
  while (filler.size() < 598) filler += "Plain lines of a report, 0123456789, taken many at once. ";
  filler.resize(598);
  filler += "\r\n";
  const auto around = [&](std::size_t at, const std::string& piece) {
    return printing_test::TextAround(filler, at, piece, 150);
  };
  std::vector<std::string> texts;
  // Where the first window of the file ends (16 blocks of 4000 bytes), in
  // the first page.
  const std::size_t edge = 64'000;
  const std::vector<std::string> pieces = {"\r\n"s, "\r"s, "\n"s,   "\r\n\x1A"s, "\n\x1A"s,  "\r\x1A"s,
                                           "\t"s,   "\0"s, "\x01"s, "\r\n\r\n"s, "\xC3\xA9"s};
  for (const std::string& piece : pieces) {
    for (const std::size_t before : {3, 2, 1, 0}) texts.push_back(around(edge - before, piece));
  }
  texts.push_back(around(edge - 2000, "\r\n" + std::string(4500, 'x') + "\r\n"));
  texts.push_back(around(edge - 4003, "\r\n" + std::string(4000, 'x') + "\r\n"));
  texts.push_back(around(100, "\r\n\x1A"));
  texts.push_back(filler + filler + "\x1A");
  texts.push_back(filler + filler);
  texts.push_back(filler + "last");

  test_support::TempDirectory dir("querno-plain-pages");
  for (std::size_t t = 0; t < texts.size(); ++t) {
    const std::string& text = texts[t];
    SCOPED_TRACE("text " + std::to_string(t));
    test_support::WriteFile("TEXT.PRN", text);
    const host::InputFile file("TEXT.PRN");
    for (const querno::TextReading reading : {querno::TextReading::kCp437, querno::TextReading::kByContent}) {
      // The lines one by one, as they print.
      std::vector<std::string> expected;
      querno::TextFile one_by_one(text, reading);
      for (std::int64_t position = 0; position < one_by_one.end();) {
        const std::string_view raw = one_by_one.ReadLine(position);
        querno::TextOptions options;
        options.utf8 = one_by_one.utf8();
        querno::PrintableLine(raw, options, expected.emplace_back());
      }
      querno::TextFile memory(text, reading);
      querno::TextFile from_file(file, file.Length(), reading);
      for (querno::TextFile* pages : {&memory, &from_file}) {
        std::vector<std::string> lines;
        std::int64_t start = 0;
        std::int64_t text_lines = 0;
        do {
          querno::PageLines page;
          const querno::StripRead read = querno::ReadStrip(*pages, start, 1, 10'000, 120, {}, &page);
          ASSERT_GT(read.lines, 0);
          for (int i = 0; i < read.lines; ++i) lines.push_back(page.lines[static_cast<std::size_t>(i)]);
          text_lines += read.text_lines;
          start = read.page_end;
        } while (start < pages->end());
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(text_lines, static_cast<std::int64_t>(expected.size()));
        EXPECT_EQ(pages->end(), one_by_one.end());
      }
    }
  }
}

}  // namespace
