#include "querno/shell/command_line.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/dos_files/dos_files.h"
#include "tests/shell/shell_records.h"
#include "tests/support/files.h"
#include "tests/support/temp_directory.h"

namespace querno {
namespace {

using testing::Records;

std::string Flag(bool value) {
  return value ? "set" : "clear";
}

// One command line (its arguments) and one field it must give.
struct LineCase {
  std::vector<std::string> arguments;
  std::string (*field)(const Records&);
  std::string expected;
};

void PrintTo(const LineCase& row, std::ostream* os) {
  *os << "querno";
  for (const std::string& a : row.arguments) *os << " [" << a << "]";
}

// clang-format off
std::string LeftMargin(const Records& r)  { return r.print.left_margin; }
std::string TopMargin(const Records& r)   { return r.print.top_margin; }
std::string PerPage(const Records& r)     { return r.print.lines_per_page; }
std::string StartPage(const Records& r)   { return r.print.start_page; }
std::string Letters(const Records& r)     { return r.print.between_letters; }
std::string Lines(const Records& r)       { return r.print.between_lines; }
std::string HeightMag(const Records& r)   { return r.print.height_magnification; }
std::string WidthMag(const Records& r)    { return r.print.width_magnification; }
std::string PaperWidth(const Records& r)  { return r.print.paper_width; }
std::string PaperHeight(const Records& r) { return r.print.paper_height; }
std::string Strike(const Records& r)      { return r.print.double_strike; }
std::string Names(const Records& r)       { return r.print.print_file + "|" + r.print.font_name; }
std::string Port(const Records& r)        { return std::to_string(r.setup.printer_port) + "|" + r.setup.port_text; }
std::string Mono(const Records& r)        { return Flag(r.ui.mono_layout); }
std::string Sound(const Records& r)       { return Flag(r.ui.sound_on); }
std::string Slow(const Records& r)        { return Flag(r.ui.display_mode == DisplayMode::kSlow); }
std::string Strip(const Records& r)       { return Flag(r.setup.strip_high_bit); }
std::string Reading(const Records& r) {
  switch (r.setup.text_encoding) {
    case TextEncoding::kUtf8: return "UTF-8";
    case TextEncoding::kCp437: return "CP437";
    case TextEncoding::kByContent: break;
  }
  return "by content";
}
std::string Tabs(const Records& r)        { return std::to_string(r.print.tab_stops); }
std::string EndPage(const Records& r)     { return std::to_string(r.print.end_page); }
std::string Copies(const Records& r)      { return std::to_string(r.print.copies); }

const LineCase kLineCases[] = {
    // The three-character value window, one "=" skipped.
    {{"/LM=1.25"},               LeftMargin,  " 1.2"},
    {{"/LM1.5"},                 LeftMargin,  " 1.5"},
    {{"/lm=1.5"},                LeftMargin,  " 1.5"},
    {{"/LM=0.5"},                LeftMargin,  "  .5"},
    {{"/LM", "=", "1.5"},        LeftMargin,  "   0"},  // reads blank, "=", blank
    {{"/LM = 1.5"},              LeftMargin,  "   0"},
    {{"/LM=X"},                  LeftMargin,  "   0"},
    {{"/LM=-1"},                 LeftMargin,  "  -1"},
    {{"/TM=.5"},                 TopMargin,   "  .5"},
    {{"/LPP=66"},                PerPage,     " 66"},
    {{"/LPP=1000"},              PerPage,     "100"},
    {{"/SP=123"},                StartPage,   "12"},
    {{"/BLTR=12"},               Letters,     "1"},
    {{"/BLIN=3"},                Lines,       "3"},
    // Magnifications: halves to even, outside 1..5 gives 1.
    {{"/HM=2.5"},                HeightMag,   "2"},
    {{"/HM=3.5"},                HeightMag,   "4"},
    {{"/HM=7"},                  HeightMag,   "1"},
    {{"/HM=0"},                  HeightMag,   "1"},
    {{"/WM3"},                   WidthMag,    "3"},
    // Paper sizes clamped to 3..15 and 0 or 3..20.
    {{"/PW=11"},                 PaperWidth,  "  11"},
    {{"/PW=14.5"},               PaperWidth,  "  14"},
    {{"/PW=2"},                  PaperWidth,  "   3"},
    {{"/PW=99"},                 PaperWidth,  "  15"},
    {{"/PH=0"},                  PaperHeight, "   0"},
    {{"/PH=1"},                  PaperHeight, "   3"},
    {{"/PH=-5"},                 PaperHeight, "   3"},
    {{"/PH=25"},                 PaperHeight, "  20"},
    {{"/PH=8.5"},                PaperHeight, " 8.5"},
    // The port reads the whole rest of the line and is not range-checked;
    // the Setup text stays as it was.
    {{"/LPT2"},                  Port,        "2|"},
    {{"/LPT=3"},                 Port,        "3|"},
    {{"/LPT", "2"},              Port,        "2|"},
    {{"/LPT=9"},                 Port,        "9|"},
    {{"/LPT=2.5"},               Port,        "2|"},
    // Flags.
    {{"/DS"},                    Strike,      "Y"},
    {{"/m"},                     Mono,        "set"},
    {{"/B"},                     Slow,        "set"},
    {{"/S"},                     Sound,       "clear"},
    {{"/WS"},                    Strip,       "set"},
    {{},                         Reading,     "by content"},
    {{"/utf8"},                  Reading,     "UTF-8"},
    {{"/CP437"},                 Reading,     "CP437"},
    {{"/cp437", "/UTF8"},        Reading,     "CP437"},  // both: /CP437 is applied after /UTF8
    // Tab stops: 0 to 32, a whole number.
    {{},                         Tabs,        "8"},
    {{"/TAB=4"},                 Tabs,        "4"},
    {{"/tab2"},                  Tabs,        "2"},
    {{"/TAB=0"},                 Tabs,        "0"},
    {{"/TAB=32"},                Tabs,        "32"},
    {{"/TAB=40"},                Tabs,        "32"},
    {{"/TAB=-1"},                Tabs,        "0"},
    {{"/TAB=3.5"},               Tabs,        "4"},
    {{"/TABS=4"},                Tabs,        "8"},   // not /TAB: an unknown option
    // An option starts a word and ends it or runs into its value: paths
    // and the longer options do not switch the short ones.
    {{"/mnt/data/report.prn"},   Mono,        "clear"},
    // A word that starts with "/" and names no file is not a name either.
    {{"/mnt/data/report.prn"},   Names,       "|NORMAL"},
    {{"/srv/report.prn"},        Sound,       "set"},
    {{"/b/x.prn"},               Slow,        "clear"},
    {{"/BLTR=2"},                Slow,        "clear"},
    {{"/BLIN=2"},                Slow,        "clear"},
    {{"/SP=3"},                  Sound,       "set"},
    {{"report.prn/m"},           Mono,        "clear"},
    {{"/MONO"},                  Mono,        "clear"},
    // Further options glued to a word that starts with one, each where a
    // "/" starts it.
    {{"/LM=1/GO"},               LeftMargin,  "   1"},
    {{"/lm=1.25/ds"},            LeftMargin,  " 1.2"},
    {{"/lm=1.25/ds"},            Strike,      "Y"},
    {{"/GO/DS"},                 Strike,      "Y"},
    {{"/DS/LM=1.5"},             LeftMargin,  " 1.5"},
    {{"/HM=2/WM=3"},             HeightMag,   "2"},
    {{"/HM=2/WM=3"},             WidthMag,    "3"},
    {{"/PW=11/PH=8.5/GO"},       PaperHeight, " 8.5"},
    {{"/M/S/B"},                 Mono,        "set"},
    {{"/M/S/B"},                 Sound,       "clear"},
    {{"/M/S/B"},                 Slow,        "set"},
    {{"/LPT=2/GO"},              Port,        "2|"},
    {{"/UTF8/GO"},               Reading,     "UTF-8"},
    {{"/SP/GO"},                 StartPage,   " 0"},  // no value before the next option: 0
    {{"a.prn", "small", "/lm=1/go"}, Names,   "a.prn|small"},
    // A path whose "/" starts no option stays a name; a word that does not
    // start with an option holds none.
    {{"/m/data/report.prn"},     Mono,        "clear"},
    {{"/b/x.prn/ds"},            Strike,      "N"},
    {{"/GOX/DS"},                Strike,      "N"},
    {{"report.prn/ds"},          Strike,      "N"},
    {{"report.prn/ds"},          Names,       "report.prn/ds|NORMAL"},
    // Names: the words before the first option, spelled as typed.
    {{},                         Names,       "|NORMAL"},
    {{"REPORT.PRN"},             Names,       "REPORT.PRN|NORMAL"},
    {{"report.prn", "small", "/lm=1", "/go"}, Names, "report.prn|small"},
    {{"report.prn", "small", "/lm=1", "/go"}, LeftMargin, "   1"},
    {{"my report.prn", "/go"},   Names,       "my report.prn|NORMAL"},
    // Each later name on its own: none names a font or a file here, so the
    // first is the font for the screens to check (and /GO refuses).
    {{"a.prn", "b", "c", "/go"}, Names,       "a.prn|b"},
    {{"/lm=1", "report.prn"},    Names,       "|NORMAL"},
    {{"/LM", "=", "1.5", "x"},   Names,       "|NORMAL"},
    {{"C:\\TEXT\\R.PRN", "/X"},  Names,       "C:\\TEXT\\R.PRN|NORMAL"},  // /X is no option: ignored
    {{"T.PRN", "/X", "SMALL"},   Names,       "T.PRN|SMALL"},
    {{"T.PRN", "--quiet"},       Names,       "T.PRN|NORMAL"},
    // End page and copies: three characters of the value, copies 1 to 99.
    {{"/EP=3"},                  EndPage,     "3"},
    {{"/ep3"},                   EndPage,     "3"},
    {{"/EP=1000"},               EndPage,     "100"},
    {{"/EP=0"},                  EndPage,     "0"},
    {{"/EP=-2"},                 EndPage,     "0"},
    {{"/SP=2", "/EP=5"},         StartPage,   " 2"},
    {{},                         EndPage,     "0"},
    {{"/COPIES=2"},              Copies,      "2"},
    {{"/copies=99"},             Copies,      "99"},
    {{"/COPIES=150"},            Copies,      "99"},
    {{"/COPIES=0"},              Copies,      "1"},
    {{"/COPIES"},                Copies,      "1"},
    {{},                         Copies,      "1"},
};
// clang-format on

class CommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTest, GivesField) {
  const LineCase& test_case = GetParam();
  Records r;
  r.print.print_file = "OLD.PRN";  // the previous print job's file
  ApplyCommandLine(CommandLine(test_case.arguments), r.ui, r.print, r.setup);
  EXPECT_EQ(test_case.field(r), test_case.expected);
}

INSTANTIATE_TEST_SUITE_P(Options, CommandLineTest, ::testing::ValuesIn(kLineCases));

TEST(CommandLineGoTest, GoStartsAWord) {
  EXPECT_TRUE(HasGoOption(CommandLine({"report.prn", "/go"})));
  EXPECT_TRUE(HasGoOption(CommandLine({"/GO"})));
  EXPECT_FALSE(HasGoOption(CommandLine({"/GOLD/report.prn"})));
  EXPECT_FALSE(HasGoOption(CommandLine({"report.prn/go"})));
  // Glued to a word that starts with an option.
  EXPECT_TRUE(HasGoOption(CommandLine({"report.prn", "/LM=1/GO"})));
  EXPECT_TRUE(HasGoOption(CommandLine({"/ds/go"})));
  EXPECT_FALSE(HasGoOption(CommandLine({"/m/gold/report.prn"})));
  EXPECT_FALSE(HasGoOption(CommandLine()));
}

// The names step alone replaces the previous print job's names, as the main
// menu does before every print job.
TEST(CommandLineNamesTest, ResetsFileAndFontOnEveryPrintJob) {
  PrintSettings print;
  print.print_file = "OTHER.PRN";
  print.font_name = "BIG";
  ApplyCommandLineNames(CommandLine({"report.prn", "/lm=2"}), print);
  EXPECT_EQ(print.print_file, "report.prn");
  EXPECT_EQ(print.font_name, "BIG");
  ApplyCommandLineNames(CommandLine({"report.prn", "small"}), print);
  EXPECT_EQ(print.font_name, "small");
  EXPECT_EQ(print.left_margin, "  .5");  // options are not the names step's
}

// The names sorted out in a directory that holds the text files T.PRN and
// B.PRN, the fonts SMALL.FNT and LARGE.FNT and a FIFO: "print_file | font |
// more files | errors | unknown options".
TEST(CommandLineNamesTest, LaterNamesAreFontsTextFilesOrErrors) {
  test_support::TempDirectory dir("querno-sort-names");
  for (const char* file : {"T.PRN", "B.PRN", "SMALL.FNT", "LARGE.FNT"}) test_support::WriteFile(file, "x");
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  const std::string here = dir.path().string();
  struct Case {
    std::vector<std::string> arguments;
    std::string sorted;
  };
  // clang-format off
  const Case cases[] = {
      {{"T.PRN", "SMALL", "/GO"},                 "T.PRN|SMALL|||"},
      {{"T.PRN", "small", "/GO"},                 "T.PRN|small|||"},  // found without regard to case
      {{"T.PRN", "B.PRN", "SMALL"},               "T.PRN|SMALL|B.PRN||"},
      {{"T.PRN", "SMALL", "B.PRN", "/lm=1"},      "T.PRN|SMALL|B.PRN||"},
      {{"T.PRN", "B.PRN", "T.PRN"},               "T.PRN||B.PRN T.PRN||"},
      {{"-", "SMALL", "/GO"},                     "-|SMALL|||"},
      {{"T.PRN", "-", "fifo"},                    "T.PRN||- fifo||"},
      {{"-", "B.PRN", "-"},                       "-||B.PRN -|standard input (-) is named more than once|"},
      {{here + "/T.PRN", "/GO"},                  here + "/T.PRN||||"},  // starts with "/" but is a file
      {{"T.PRN", "/X", "/GO"},                    "T.PRN||||/X"},
      {{"T.PRN", "SMALL", "/Q", "/GO"},           "T.PRN|SMALL|||/Q"},
      {{"T.PRN", "/lmx=1", "/GO"},                "T.PRN||||/LMX=1"},
      {{"T.PRN", "--quite", "/GO"},               "T.PRN||||--QUITE"},
      {{"T.PRN", "--quiet", "/GO"},               "T.PRN||||"},
      {{"T.PRN", "/GO", "/nowhere/x.prn"},        "T.PRN||||/NOWHERE/X.PRN"},
      // Options glued together are options, not unknown words.
      {{"T.PRN", "SMALL", "/LM=1/GO"},            "T.PRN|SMALL|||"},
      {{"T.PRN", "/GO/DS"},                       "T.PRN||||"},
      {{"T.PRN", "/GO/X"},                        "T.PRN||||/GO/X"},
      {{"T.PRN", "REPORT2.PRN", "/GO"},
       "T.PRN|REPORT2.PRN||REPORT2.PRN is neither a font (REPORT2.PRN.FNT) nor a text file|"},
      {{"T.PRN", "SMALL", "LARGE"},               "T.PRN|SMALL||LARGE: a second font (SMALL is the font of this run)|"},
      {{"/GO"},                                   "||||"},
  };
  // clang-format on
  for (const Case& test_case : cases) {
    const CommandLine line(test_case.arguments);
    const SortedNames names = SortNames(line);
    std::string more, errors, unknown;
    for (const std::string& f : names.more_files) more += (more.empty() ? "" : " ") + f;
    for (const std::string& e : names.errors) errors += (errors.empty() ? "" : "; ") + e;
    for (const std::string& u : line.UnknownOptions()) unknown += (unknown.empty() ? "" : " ") + u;
    EXPECT_EQ(names.print_file + "|" + names.font + "|" + more + "|" + errors + "|" + unknown,
              test_case.sorted)
        << ::testing::PrintToString(test_case.arguments);
  }
  EXPECT_TRUE(HasQuietOption(CommandLine({"T.PRN", "--quiet", "/GO"})));
  EXPECT_FALSE(HasQuietOption(CommandLine({"T.PRN", "/GO"})));
  EXPECT_EQ(UnknownOptionWarning("/LMX=1"), "unknown option /LMX=1 ignored; querno --help lists the options");
}

// The file a name on the command line opens, with report.prn and Report.prn
// side by side. Names used to be upper-cased with the options, so every
// spelling opened the first of the two in byte order (Report.prn).
TEST(CommandLineNamesTest, TheFileOpenedIsTheOneSpelled) {
  test_support::TempDirectory dir("querno-names");
  std::filesystem::create_directory("Texts");
  test_support::WriteFile("report.prn", "lower");
  test_support::WriteFile("Report.prn", "mixed");
  test_support::WriteFile("Texts/report.prn", "deeper lower");
  test_support::WriteFile("Texts/REPORT.PRN", "deeper upper");
  const std::string here = dir.path().string();
  ::setenv("QUERNO_DRIVES", ("D=" + here).c_str(), 1);
  struct Case {
    const char* kind;
    std::string name;
    const char* opened;
  };
  // clang-format off
  const Case cases[] = {
      {"exact",        "report.prn",                  "lower"},
      {"exact",        "Report.prn",                  "mixed"},
      {"case variant", "REPORT.PRN",                  "mixed"},  // no exact one: the first in byte order
      {"case variant", "texts/Report.Prn",            "deeper upper"},
      {"Linux path",   here + "/report.prn",          "lower"},
      {"Linux path",   here + "/Texts/report.prn",    "deeper lower"},
      {"Linux path",   here + "/texts/REPORT.PRN",    "deeper upper"},
      {"DOS path",     "D:\\report.prn",              "lower"},
      {"DOS path",     "D:\\TEXTS\\report.prn",       "deeper lower"},
      {"DOS path",     "d:\\texts\\REPORT.PRN",       "deeper upper"},
  };
  // clang-format on
  for (const Case& test_case : cases) {
    Records r;
    ApplyCommandLine(CommandLine({test_case.name, "small", "/lm=1", "/GO"}), r.ui, r.print, r.setup);
    EXPECT_EQ(r.print.print_file, test_case.name) << test_case.kind;
    EXPECT_EQ(r.print.font_name, "small") << test_case.kind;
    EXPECT_EQ(host::ReadWholeFile(r.print.print_file), test_case.opened)
        << test_case.kind << ": " << test_case.name;
    EXPECT_EQ(r.print.left_margin, "   1") << test_case.kind;  // options in any case still count
  }
  ::unsetenv("QUERNO_DRIVES");
}

TEST(CommandLineHelpTest, UsageNamesEveryOptionAndVariable) {
  const std::string usage = UsageText();
  for (const char* word : {"/M ",
                           "/B ",
                           "/S ",
                           "/LM=",
                           "/TM=",
                           "/LPP=",
                           "/SP=",
                           "/BLTR=",
                           "/BLIN=",
                           "/WS ",
                           "/DS ",
                           "/HM=",
                           "/WM=",
                           "/PW=",
                           "/PH=",
                           "/LPT=",
                           "/UTF8",
                           "/GO",
                           "/EP=",
                           "/COPIES=",
                           "--quiet",
                           "QUERNO_LPT1",
                           "QUERNO_DRIVES",
                           "QUERNO_TEXT_MEMORY",
                           "QUERNO_PRINTER_TIMEOUT",
                           "NO_COLOR",
                           "FILE",
                           "FONT",
                           "preview:",
                           "|COMMAND",
                           "--version"}) {
    EXPECT_NE(usage.find(word), std::string::npos) << word;
  }
  std::size_t start = 0;
  while (start < usage.size()) {
    const std::size_t end = usage.find('\n', start);
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
    start = end + 1;
  }
  EXPECT_EQ(VersionText().rfind("querno 2.", 0), 0u);
}

}  // namespace
}  // namespace querno
