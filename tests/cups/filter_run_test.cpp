/*
 * Sends one print job through the CUPS filter and through querno's own /GO run, and requires the
 * same printer bytes from both. The fixture lays out fonts, a text and a PPD, then Filter() drives
 * the filter and QuernoGo() the program, each into a CapturePrinter. Other tests judge the filter
 * by its log and exit status: copies, standard input, refused jobs, an empty document. Filter()
 * discards the previous bytes and log, so a test that compares two runs has to copy the first
 * result before it starts the second.
 */
#include "cups/filter_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cups/queue_options.h"
#include "host/terminal/null_console.h"
#include "querno/printing/print_run.h"
#include "querno/shell/command_line.h"
#include "querno/shell/settings_file.h"
#include "tests/support/capture_printer.h"
#include "tests/support/files.h"
#include "tests/support/temp_directory.h"

namespace {

using namespace querno;
using test_support::CapturePrinter;
using test_support::SourcePath;

// A text of three pages, the last after a form feed.
std::string Report() {
  // Seventy lines overrun a page of 60, so the text exercises the automatic page break (60 + 10
  // lines) as well as the form feed. The tab in each line gives the tab-stop options something to
  // act on.
  std::string text;
  for (int i = 1; i <= 70; ++i) text += "Line " + std::to_string(i) + " of the report\tend\r\n";
  return text + "\fThe last page\r\n";
}

// What `querno WORDS /GO` prints in the current directory, with QUERNO.PRO
// holding `settings_text`.
std::string QuernoGo(std::vector<std::string> words, const std::string& settings_text = "") {
  host::NullConsole console;
  Ui ui(console);
  PrintSettings print;
  SetupSettings setup;
  // The settings go in before the command line, so the words have the last say, as they do over a
  // QUERNO.PRO read at the start.
  ApplySettingsText(settings_text, ui, print, setup);
  words.emplace_back("/GO");
  ApplyCommandLine(CommandLine(words), ui, print, setup);
  Font font;
  bool top_of_sheet = true;
  CapturePrinter printer;
  PrintContext context(print, setup, ui, font, top_of_sheet);
  context.printer = &printer;
  std::ostringstream messages;
  // EXPECT and not ASSERT, because ASSERT needs a function that returns void. After a failed run
  // the caller still gets whatever bytes were captured.
  EXPECT_EQ(RunGo(context, /*interactive=*/false, messages), 0) << messages.str();
  return printer.bytes;
}

class FilterRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The filter is pointed at the source tree's fonts through font_folders, the querno run at
    // these copies, so both sides print with identical letters.
    for (const char* font : {"NORMAL", "SMALL", "LARGE"}) {
      std::filesystem::copy_file(SourcePath("fonts") / (std::string(font) + ".FNT"),
                                 std::string(font) + ".FNT");
    }
    // Written under a relative name, yet Filter() passes directory_.path() / "T.PRN": the tests
    // depend on the temporary directory being the current one.
    test_support::WriteFile("T.PRN", Report());
    Ppd(0);
  }
  // The queue's PPD: model 0 (9-pin) or 1 (24-pin).
  void Ppd(int model) {
    test_support::WriteFile(ppd_path_, cups::PpdText(cups::PrinterModels()[static_cast<std::size_t>(model)],
                                                     {"NORMAL", "SMALL", "LARGE"}));
  }
  // Returns the filter's exit status and leaves its output in printer_ and log_. A negative
  // input_fd adds the file name as sixth argument; with a real descriptor only five arguments go
  // in, and the text has to come from the descriptor.
  int Filter(const std::string& options, const std::string& copies = "1", int input_fd = -1) {
    std::vector<std::string> arguments = {"7", "me", "report", copies, options};
    if (input_fd < 0) arguments.push_back((directory_.path() / "T.PRN").string());
    cups::FilterEnvironment environment;
    environment.ppd_path = ppd_path_;
    environment.font_folders = {SourcePath("fonts").string()};
    printer_ = CapturePrinter();
    log_.str("");
    return cups::RunFilter(arguments, environment, input_fd, printer_, log_);
  }
  std::string Log() const { return log_.str(); }

  // Must stay above ppd_path_, whose initialiser calls directory_.path(): members are initialised
  // in the order of their declaration.
  test_support::TempDirectory directory_{"querno-cups"};
  std::string ppd_path_ = (directory_.path() / "queue.ppd").string();
  CapturePrinter printer_;
  std::ostringstream log_;
};

struct SameAsQuerno {
  std::string options;             // the job's
  std::vector<std::string> words;  // querno's command line, before /GO
};

TEST_F(FilterRun, PrintsWhatQuernoPrintsWithTheSameOptions) {
  // clang-format off
  const std::vector<SameAsQuerno> cases = {
      {"",                                                   {"T.PRN"}},
      {"QuernoFont=SMALL QuernoLeftMargin=1",                {"T.PRN", "SMALL", "/LM=1"}},
      {"QuernoWidthMagnification=2 HM=3 QuernoDoubleStrike", {"T.PRN", "NORMAL", "/WM=2", "/HM=3", "/DS"}},
      {"BLTR=3 QuernoBetweenLines=0 LPP=20 QuernoStartPage=2", {"T.PRN", "NORMAL", "/BLTR=3", "/BLIN=0", "/LPP=20",
                                                              "/SP=2"}},
      {"QuernoFont=LARGE QuernoTopMargin=1.5",               {"T.PRN", "LARGE", "/TM=1.5"}},
      {"PageSize=FanFoldGerman QuernoTopMargin=0",           {"T.PRN", "NORMAL", "/PH=12", "/TM=0"}},
      {"media=FanFoldGermanRotated",                         {"T.PRN", "NORMAL", "/PW=12", "/PH=8.5"}},
      {"page-ranges=2-2 LPP=30",                             {"T.PRN", "NORMAL", "/SP=2", "/EP=2", "/LPP=30"}},
      {"QuernoTabStops=4",                                   {"T.PRN", "NORMAL", "/TAB=4"}},
      {"TAB=0",                                              {"T.PRN", "NORMAL", "/TAB=0"}},
  };
  // clang-format on
  for (const SameAsQuerno& test_case : cases) {
    ASSERT_EQ(Filter(test_case.options), 0) << test_case.options << "\n" << Log();
    // Two empty streams would also be equal, so the comparison below proves something only once
    // this holds.
    EXPECT_FALSE(printer_.bytes.empty());
    EXPECT_TRUE(printer_.bytes == QuernoGo(test_case.words)) << "options: " << test_case.options;
    EXPECT_EQ(Log().find("ERROR:"), std::string::npos) << Log();
  }
}

TEST_F(FilterRun, TheTwentyFourPinQueueFeedsIn180ths) {
  Ppd(1);
  ASSERT_EQ(Filter("QuernoFont=SMALL"), 0) << Log();
  EXPECT_TRUE(printer_.bytes == QuernoGo({"T.PRN", "SMALL"}, "PAPER FEED 180\r\n"));
  // Shows that the feed unit changes the bytes at all; without it the check above would also pass
  // if both sides ignored the setting.
  EXPECT_FALSE(printer_.bytes == QuernoGo({"T.PRN", "SMALL"}));
}

TEST_F(FilterRun, CopiesRepeatTheStreamAndEverySheetIsCounted) {
  ASSERT_EQ(Filter("QuernoFont=SMALL", "1"), 0) << Log();
  const std::string one = printer_.bytes;
  const auto pages = [](const std::string& log) {
    std::size_t count = 0;
    // Restarting one character after each hit finds the next "PAGE: " and cannot find the same one
    // again.
    for (std::size_t at = log.find("PAGE: "); at != std::string::npos; at = log.find("PAGE: ", at + 1))
      ++count;
    return count;
  };
  const std::size_t sheets = pages(Log());
  EXPECT_EQ(sheets, 3u) << Log();  // pages of 60, 10 and 1 lines
  EXPECT_NE(Log().find("PAGE: 1 1\nPAGE: 2 1\nPAGE: 3 1\n"), std::string::npos) << Log();

  ASSERT_EQ(Filter("QuernoFont=SMALL", "3"), 0) << Log();
  // The copies follow each other with no bytes added between them or around them.
  EXPECT_TRUE(printer_.bytes == one + one + one);
  EXPECT_EQ(pages(Log()), 3 * sheets);
  // Sheet numbers run on across the copies instead of starting again: 3 sheets times 3 copies
  // makes the last one 9.
  EXPECT_NE(Log().find("PAGE: 9 1\n"), std::string::npos) << Log();
  EXPECT_NE(Log().find("INFO: Printing copy 3 of 3"), std::string::npos) << Log();
}

TEST_F(FilterRun, StandardInputPrintsAsTheFileDoes) {
  ASSERT_EQ(Filter("QuernoFont=SMALL"), 0) << Log();
  const std::string from_file = printer_.bytes;
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const std::string text = Report();
  // The report is under 2 KB and fits in the pipe's buffer, so this write does not block although
  // nobody reads yet. The write end is closed before the filter runs, or the filter would wait
  // forever for the end of its input.
  ASSERT_EQ(::write(pipe_fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(pipe_fds[1]);
  EXPECT_EQ(Filter("QuernoFont=SMALL", "1", pipe_fds[0]), 0) << Log();
  ::close(pipe_fds[0]);
  EXPECT_TRUE(printer_.bytes == from_file);
}

// The scheduler may give the filter no folder it can write (TMPDIR where
// nothing can be made): standard input is copied all the same.
TEST_F(FilterRun, StandardInputNeedsNoWritableFolder) {
  ASSERT_EQ(Filter("QuernoFont=SMALL"), 0) << Log();
  const std::string from_file = printer_.bytes;
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const std::string text = Report();
  ASSERT_EQ(::write(pipe_fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(pipe_fds[1]);
  const char* saved = std::getenv("TMPDIR");
  // Copied into a string, because the pointer from getenv may no longer be valid after setenv.
  const std::string saved_tmpdir = saved != nullptr ? saved : "";
  ::setenv("TMPDIR", (directory_.path() / "no such folder").c_str(), 1);
  // The status is kept and judged only after TMPDIR is restored, so the changed environment lasts
  // for this one call.
  const int status = Filter("QuernoFont=SMALL", "1", pipe_fds[0]);
  // A variable that was not set is removed again; setting it to an empty string would leave a
  // different environment for later tests.
  if (saved != nullptr) {
    ::setenv("TMPDIR", saved_tmpdir.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  ::close(pipe_fds[0]);
  EXPECT_EQ(status, 0) << Log();
  EXPECT_TRUE(printer_.bytes == from_file);
}

// The copies are text, not a number, so that a count such as "x" can reach the filter unconverted.
struct FailureCase {
  std::string options;
  std::string copies;
  std::string error;  // the ERROR: line holds this
};

// A job that cannot be printed as asked prints nothing at all and says why.
TEST_F(FilterRun, ABadJobPrintsNothingAndSaysWhy) {
  // clang-format off
  const std::vector<FailureCase> cases = {
      {"QuernoHeightMagnification=9", "1", "ERROR: QuernoHeightMagnification=9: the value is a whole number from 1 to 5"},
      {"QuernoFont=NOPE",             "1", "ERROR: font NOPE (NOPE.FNT) is in none of the font folders: "},
      {"QuernoFont=LARGE LPP=99",     "1", "ERROR: QuernoLinesPerPage=99: at most"},
      {"PageSize=Legal",              "1", "ERROR: PageSize=Legal: not a paper size of this queue"},
      {"",                            "0", "ERROR: copies 0: a whole number from 1 to 9999"},
      {"",                            "x", "ERROR: copies x"},
  };
  // clang-format on
  for (const FailureCase& test_case : cases) {
    EXPECT_EQ(Filter(test_case.options, test_case.copies), 1) << test_case.options;
    // The lines-per-page row is the telling one: that limit depends on the font, so the font is
    // needed before the job can be refused, and still no byte may have gone out.
    EXPECT_TRUE(printer_.bytes.empty()) << test_case.options;
    EXPECT_NE(Log().find(test_case.error), std::string::npos) << test_case.options << ": " << Log();
  }
}

// Calls RunFilter directly, since Filter() cannot pass fewer than five arguments.
TEST_F(FilterRun, WrongArgumentsAndAMissingFileFail) {
  cups::FilterEnvironment environment;
  environment.font_folders = {SourcePath("fonts").string()};
  std::ostringstream log;
  CapturePrinter printer;
  EXPECT_EQ(cups::RunFilter({"1", "me"}, environment, -1, printer, log), 1);
  EXPECT_NE(log.str().find("ERROR: usage: texttoquerno job-id user title copies options [file]"),
            std::string::npos);
  // Emptied so that the search for "ERROR: " below cannot be satisfied by the usage message of the
  // first call.
  log.str("");
  EXPECT_EQ(cups::RunFilter({"1", "me", "t", "1", "", "/nonexistent/T.PRN"}, environment, -1, printer, log),
            1);
  EXPECT_NE(log.str().find("ERROR: "), std::string::npos) << log.str();
  // Both calls share this printer, so the one check covers them both.
  EXPECT_TRUE(printer.bytes.empty());
}

// Replaces the report written by SetUp. An empty text counts as a finished job with status 0, and
// only the log tells that nothing was printed.
TEST_F(FilterRun, AnEmptyDocumentPrintsNothingAndSucceeds) {
  test_support::WriteFile("T.PRN", "");
  EXPECT_EQ(Filter(""), 0) << Log();
  EXPECT_TRUE(printer_.bytes.empty());
  EXPECT_NE(Log().find("INFO: The document is empty"), std::string::npos) << Log();
}

}  // namespace
