/*
 * Checks how queue defaults and job options become print settings, and that the generated PPD
 * agrees with them. Most tests go through Build(), which parses both texts and hands them to
 * BuildFilterSettings; the result carries either usable settings or an error message. Limits that
 * depend on the font are tested apart, through CheckAgainstFont with a hand-made font header. The
 * PPD is tested in both directions: its text is searched for the expected entries, and its
 * defaults and choices are fed back as input.
 */
#include "cups/queue_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cups/job_options.h"
#include "querno/printing/print_settings.h"

namespace {

using namespace querno;
using namespace querno::cups;

// Serves both as the fonts listed in the PPD and as the choices tried for the font option. It has
// to contain the default font, or the PPD's default would name a font it does not offer.
const std::vector<std::string> kFonts = {"LARGE", "MEDIUM", "NARROW", "NORMAL", "SMALL"};

// Without a PPD text there are no queue attributes, so a test sees the built-in defaults plus
// whatever the job sets.
FilterSettings Build(const std::string& options, const std::string& ppd = "") {
  return BuildFilterSettings(PpdAttributes(ppd), ParseJobOptions(options));
}

// The queue's defaults are those of a run without QUERNO.PRO: a PPD whose
// defaults drifted from PrintSettings would print differently from querno.
TEST(QueueOptions, PpdDefaultsAreTheAllDefaultsSettings) {
  for (const PrinterModel& model : PrinterModels()) {
    // A round trip: the PPD is generated and parsed again, with no job options, so only its
    // default entries can move a setting.
    const FilterSettings settings = Build("", PpdText(model, kFonts));
    ASSERT_TRUE(settings.ok()) << settings.error;
    const PrintSettings defaults{};
    const PrintSettings& print = settings.print;
    EXPECT_EQ(print.font_name, defaults.font_name);
    EXPECT_EQ(print.start_page, defaults.start_page);
    EXPECT_EQ(print.double_strike, defaults.double_strike);
    EXPECT_EQ(print.paper_width, defaults.paper_width);
    EXPECT_EQ(print.paper_height, defaults.paper_height);
    EXPECT_EQ(print.width_magnification, defaults.width_magnification);
    EXPECT_EQ(print.height_magnification, defaults.height_magnification);
    EXPECT_EQ(print.left_margin, defaults.left_margin);
    EXPECT_EQ(print.top_margin, defaults.top_margin);
    EXPECT_EQ(print.between_letters, defaults.between_letters);
    EXPECT_EQ(print.between_lines, defaults.between_lines);
    EXPECT_EQ(print.lines_per_page, defaults.lines_per_page);
    EXPECT_EQ(print.tab_stops, defaults.tab_stops);
    // The paper feed is the one value compared with the model and not with the defaults, because
    // it is what sets the two queues apart.
    EXPECT_EQ(settings.setup.paper_feed, model.paper_feed);
  }
  // The order matters: index 0 is the 9-pin model and index 1 the 24-pin one, and other tests pick
  // models by these positions.
  EXPECT_EQ(PrinterModels()[0].paper_feed, "216");
  EXPECT_EQ(PrinterModels()[1].paper_feed, "180");
  EXPECT_EQ(PpdFileName(PrinterModels()[0]), "querno-9pin.ppd");
  EXPECT_EQ(PpdFileName(PrinterModels()[1]), "querno-24pin.ppd");
}

// Every choice the PPD offers is a value the filter takes.
TEST(QueueOptions, EveryPpdChoiceIsAccepted) {
  for (const QueueOption& option : QueueOptions()) {
    std::vector<std::string> choices(option.choices.begin(), option.choices.end());
    // For fonts and booleans the choices are put in here and not taken from the option: the fonts
    // depend on what is installed, and booleans are written True and False in a PPD.
    if (option.kind == OptionKind::kFont) choices = kFonts;
    if (option.kind == OptionKind::kBoolean) choices = {"True", "False"};
    for (const std::string& choice : choices) {
      // Each choice is tried alone against the default settings, so combinations of choices are
      // not covered here.
      const FilterSettings settings = Build(std::string(option.keyword) + "=" + choice);
      EXPECT_TRUE(settings.ok()) << option.keyword << "=" << choice << ": " << settings.error;
    }
  }
  for (const PaperSize& size : PaperSizes()) {
    EXPECT_TRUE(Build("PageSize=" + std::string(size.name)).ok()) << size.name;
  }
}

// The pointer to member names the setting to look at, which lets one table cover many fields. It
// reaches string settings only; the integers tab_stops and end_page have tests of their own.
struct SettingCase {
  std::string options;
  std::string PrintSettings::*field;
  std::string expected;
};

TEST(QueueOptions, ValuesAreStoredAsTheCommandLineStoresThem) {
  // clang-format off
  const std::vector<SettingCase> cases = {
      {"QuernoFont=small",               &PrintSettings::font_name,            "SMALL"},
      {"QuernoWidthMagnification=3",     &PrintSettings::width_magnification,  "3"},
      {"wm=4",                           &PrintSettings::width_magnification,  "4"},
      {"HM=5",                           &PrintSettings::height_magnification, "5"},
      {"QuernoLeftMargin=1",             &PrintSettings::left_margin,          "   1"},
      {"LM=0.5",                         &PrintSettings::left_margin,          "  .5"},
      {"QuernoLeftMargin=1.25",          &PrintSettings::left_margin,          "1.25"},
      {"QuernoLeftMargin=1.125",         &PrintSettings::left_margin,          "1.125"},
      {"TM=7.5",                         &PrintSettings::top_margin,           " 7.5"},
      {"QuernoBetweenLetters=3",         &PrintSettings::between_letters,      "3"},
      {"BLIN=0",                         &PrintSettings::between_lines,        "0"},
      {"QuernoLinesPerPage=66",          &PrintSettings::lines_per_page,       " 66"},
      {"LPP=100",                        &PrintSettings::lines_per_page,       "100"},
      {"QuernoStartPage=7",              &PrintSettings::start_page,           " 7"},
      {"SP=12",                          &PrintSettings::start_page,           "12"},
      {"QuernoDoubleStrike=True",        &PrintSettings::double_strike,        "Y"},
      {"DS",                             &PrintSettings::double_strike,        "Y"},
      {"DS noQuernoDoubleStrike",        &PrintSettings::double_strike,        "N"},
      {"PageSize=A4",                    &PrintSettings::paper_height,         "11.69"},
      {"PageSize=FanFoldUS",             &PrintSettings::paper_width,          "14.875"},
      {"PageRegion=11x14.875Rotated",    &PrintSettings::paper_width,          "14.875"},
      {"media=iso_a4_210x297mm",         &PrintSettings::paper_width,          "8.27"},
      {"media=Tractor,FanFoldGerman",    &PrintSettings::paper_height,         "12.0"},
      {"media=Tractor",                  &PrintSettings::paper_width,          " 8.5"},
      {"PageSize=FanFoldGermanRotated",  &PrintSettings::paper_width,          "12.0"},
      {"page-ranges=3-5",                &PrintSettings::start_page,           " 3"},
      {"page-ranges=12",                 &PrintSettings::start_page,           "12"},
      // The scheduler's own options are left alone; the last of two wins.
      {"job-uuid=urn:x number-up=1 QuernoFont=LARGE QuernoFont=MEDIUM", &PrintSettings::font_name, "MEDIUM"},
  };
  // clang-format on
  for (const SettingCase& test_case : cases) {
    const FilterSettings settings = Build(test_case.options);
    ASSERT_TRUE(settings.ok()) << test_case.options << ": " << settings.error;
    EXPECT_EQ(settings.print.*test_case.field, test_case.expected) << test_case.options;
  }
}

// Holds either job options or a PPD text that must be refused, since a queue's own defaults are
// checked as strictly as the job's values.
struct RefusalCase {
  std::string options;
  std::string ppd;
  std::string error;  // a part of the message
};

// The message repeats the name as the job wrote it, so WM=0 is reported as WM and not under its
// long keyword. The top margin is checked against the paper: on 8.5 in, 7.5 is accepted elsewhere
// in these tests and leaves 1 in, while 7.6 leaves 0.9 and is refused.
TEST(QueueOptions, ABadValueIsRefusedWithItsNameAndRange) {
  // clang-format off
  const std::vector<RefusalCase> cases = {
      {"QuernoWidthMagnification=7",  "", "QuernoWidthMagnification=7: the value is a whole number from 1 to 5"},
      {"WM=0",                        "", "WM=0: the value is a whole number from 1 to 5"},
      {"HM=2.5",                      "", "HM=2.5: the value is a whole number from 1 to 5"},
      {"HM=x",                        "", "from 1 to 5"},
      {"QuernoLeftMargin=-1",         "", "QuernoLeftMargin=-1: the value is a number of inches from 0 to 20"},
      {"LM=21",                       "", "from 0 to 20"},
      {"LM=1..5",                     "", "number of inches"},
      {"LM=",                         "", "number of inches"},
      {"TM=7.6",                      "", "the top margin 7.6 in leaves no room on paper 8.5 in wide"},
      {"QuernoBetweenLetters=0",      "", "from 1 to 9"},
      {"BLIN=10",                     "", "from 0 to 9"},
      {"LPP=0",                       "", "from 1 to 999"},
      {"SP=100",                      "", "from 1 to 99"},
      {"QuernoDoubleStrike=maybe",    "", "True or False"},
      {"QuernoFont=../../etc/passwd", "", "a font name is 1 to 8 letters or digits"},
      {"QuernoFont=TOOLONGNAME",      "", "a font name is 1 to 8"},
      {"QuernoFont=-dash",            "", "the first a letter or digit"},
      {"PageSize=Legal",              "", "PageSize=Legal: not a paper size of this queue (Letter, 11x14.875Rotated"},
      {"QuernoFnt=SMALL",             "", "QuernoFnt: not an option of Querno (QuernoFont,"},
      {"page-ranges=1-2,5",           "", "page-ranges=1-2,5: one range of pages only (N-M)"},
      {"page-ranges=5-3",             "", "a range of pages N-M"},
      {"page-ranges=0-3",             "", "a range of pages N-M"},
      {"page-ranges=x",               "", "a range of pages N-M"},
      {"",                            "*QuernoPaperFeed: \"200\"\n", "paper feed 200 (216 or 180)"},
      {"",                            "*DefaultQuernoFont: A/B\n", "the queue's default QuernoFont=A/B"},
  };
  // clang-format on
  for (const RefusalCase& test_case : cases) {
    const FilterSettings settings = Build(test_case.options, test_case.ppd);
    // If the value were accepted the message would be empty and the search would fail, so this
    // also proves the refusal.
    EXPECT_NE(settings.error.find(test_case.error), std::string::npos)
        << test_case.options << " " << test_case.ppd << ": \"" << settings.error << "\"";
  }
}

// Zero is a valid value here, unlike for lines per page or the start page, and both ends of the
// range are tried along with the first value beyond each.
TEST(QueueOptions, TabStopsAreANumberFrom0To32) {
  EXPECT_EQ(Build("QuernoTabStops=4").print.tab_stops, 4);
  EXPECT_EQ(Build("tab=0").print.tab_stops, 0);
  EXPECT_EQ(Build("TAB=32").print.tab_stops, 32);
  EXPECT_NE(
      Build("QuernoTabStops=33").error.find("QuernoTabStops=33: the value is a whole number from 0 to 32"),
      std::string::npos);
  EXPECT_FALSE(Build("TAB=-1").ok());
}

TEST(QueueOptions, PageRangesSetTheStartAndTheEndPage) {
  EXPECT_EQ(Build("page-ranges=3-5").print.end_page, 5);
  // A single number is a range of one page, so 4 becomes the end page as well as the start page.
  EXPECT_EQ(Build("page-ranges=4").print.end_page, 4);
  const FilterSettings open_end = Build("page-ranges=2-");
  EXPECT_EQ(open_end.print.start_page, " 2");
  // A range without an upper end is allowed and leaves the end page at 0.
  EXPECT_EQ(open_end.print.end_page, 0);
}

TEST(QueueOptions, TheJobWinsOverTheQueuesDefaults) {
  const std::string ppd =
      "*DefaultQuernoFont: SMALL\n*DefaultQuernoLeftMargin: 2\n*QuernoPaperFeed: \"180\"\n";
  const FilterSettings queue = Build("", ppd);
  EXPECT_EQ(queue.print.font_name, "SMALL");
  EXPECT_EQ(queue.print.left_margin, "   2");
  EXPECT_EQ(queue.setup.paper_feed, "180");
  // The job names a font and nothing else, so the font changes while the queue's left margin of 2
  // inches stays.
  const FilterSettings job = Build("QuernoFont=LARGE", ppd);
  EXPECT_EQ(job.print.font_name, "LARGE");
  EXPECT_EQ(job.print.left_margin, "   2");
}

// An empty string means that the lines fit. The limit needs the letter height, which is known only
// from the font's header, so it is checked apart from the ranges in Build().
TEST(QueueOptions, MoreLinesThanFitAreRefused) {
  FontHeader normal{};
  normal.caps_height = 12;
  normal.caps_width = 5;
  normal.spacing = 1;
  normal.lower_case_height = 8;
  normal.descender_height = 3;
  EXPECT_EQ(CheckAgainstFont(Build("LPP=60"), normal), "");
  const std::string error = CheckAgainstFont(Build("LPP=80"), normal);
  // Given as LPP but reported under the long keyword, unlike the range errors, which repeat the
  // job's own spelling.
  EXPECT_NE(error.find("QuernoLinesPerPage=80: at most"), std::string::npos) << error;
  // Sixty lines from the defaults do not fit at height 3; the run takes
  // as many as fit, as querno does.
  EXPECT_EQ(CheckAgainstFont(Build("HM=3"), normal), "");
  // The same 60 lines at the same height as above, but asked for by the job: a number given
  // explicitly is refused, not quietly reduced.
  EXPECT_NE(CheckAgainstFont(Build("HM=3 QuernoLinesPerPage=60"), normal), "");
}

TEST(QueueOptions, ThePpdOffersEveryOptionWithItsDefault) {
  const std::string ppd = PpdText(PrinterModels()[0], kFonts);
  EXPECT_NE(ppd.find("*NickName: \"Querno sideways text, Epson ESC/P 9-pin\""), std::string::npos);
  EXPECT_NE(ppd.find("*cupsFilter: \"text/plain 0 texttoquerno\""), std::string::npos);
  EXPECT_NE(ppd.find("*QuernoPaperFeed: \"216\""), std::string::npos);
  // Each option needs its opening line, a default and a matching close. The newline after the
  // closing keyword keeps a longer keyword with the same beginning from passing for it.
  for (const QueueOption& option : QueueOptions()) {
    const std::string k(option.keyword);
    EXPECT_NE(ppd.find("*OpenUI *" + k + "/"), std::string::npos) << k;
    EXPECT_NE(ppd.find("*Default" + k + ": "), std::string::npos) << k;
    EXPECT_NE(ppd.find("*CloseUI: *" + k + "\n"), std::string::npos) << k;
  }
  for (const std::string& font : kFonts) EXPECT_NE(ppd.find("*QuernoFont " + font + "/"), std::string::npos);
  for (const PaperSize& size : PaperSizes()) {
    EXPECT_NE(ppd.find("*PaperDimension " + std::string(size.name) + "/"), std::string::npos) << size.name;
  }
  // PPD dimensions are in points of 1/72 inch: 14.875 x 72 = 1071 and 11 x 72 = 792. The rotated
  // size puts the long side first, as the width.
  EXPECT_NE(ppd.find("*PaperDimension 11x14.875Rotated/14 7/8 x 11 in (US fanfold): \"1071 792\""),
            std::string::npos);
}

}  // namespace
