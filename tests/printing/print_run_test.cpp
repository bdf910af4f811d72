#include "querno/printing/print_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "host/terminal/keys.h"
#include "print_test_support.h"
#include "querno/fonts/font_file.h"
#include "querno/printing/pass_plan.h"
#include "querno/printing/progress_display.h"
#include "querno/screen/program_end.h"
#include "tests/support/files.h"
#include "tests/support/temp_directory.h"

namespace {

using printing_test::CaptureTarget;
using printing_test::Decode;
using printing_test::DecodedRun;
using printing_test::LineOne;
using printing_test::Records;
using querno::RunOutcome;
using test_support::TempDirectory;
using test_support::WriteFile;

// 150 numbered lines: three pages of 50.
std::string ThreePagesOfLines() {
  std::string text;
  for (int line = 0; line < 150; ++line)
    text += "line " + std::to_string(line) + " of a text in three pages\r\n";
  return text;
}

std::string Esc3(int n) {
  return std::string({27, '3', static_cast<char>(n)});
}
std::string Spaces(int k) {
  return std::string(static_cast<std::size_t>(k), ' ');
}
std::string Zeros(int k) {
  return std::string(static_cast<std::size_t>(k), '\0');
}
std::string Graphics(const std::string& data) {
  return std::string({27, 'L', static_cast<char>(data.size() & 0xFF), static_cast<char>(data.size() >> 8)}) +
         data;
}

std::string Without(std::string text, const std::string& part) {
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part))
    text.erase(at, part.size());
  return text;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

const std::string kPageStart = std::string({27, 'U', 1, 27, 'O'});

class PrintRunTest : public ::testing::Test {
 public:
  querno::PrintSettings& Settings() { return records_.print; }
  std::optional<std::int64_t>& Memory() { return text_memory_; }

 protected:
  void SetUp() override {
    querno::WriteFont("NORMAL", printing_test::CodeFont());
    records_.print.print_file = "TEXT.PRN";
    records_.print.between_lines = "0";
  }

  // Prints `text` as TEXT.PRN and returns what the printer received.
  std::string Print(const std::string& text) {
    WriteFile("TEXT.PRN", text);
    CaptureTarget target;
    target.statuses = statuses_;
    querno::PrintContext context = records_.Context(&target);
    context.text_memory = text_memory_;
    outcome_ = querno::PrintRun(context);
    finishes_ = target.finishes;
    return target.bytes;
  }

  TempDirectory dir_;
  Records records_;
  std::optional<std::int64_t> text_memory_;
  std::map<std::int64_t, int> statuses_;
  RunOutcome outcome_ = RunOutcome::kNotStarted;
  int finishes_ = 0;
};

// The worked trace: PaperFeed 216, PaperHeight 11, LeftMargin .5,
// PaperWidth 8.5, TopMargin .5, a font of 15 rows and 10 columns,
// magnifications 1, BetweenLetters 1, BetweenLines 1, LinesPerPage 50,
// printhead fast, single strike: page length 2376, left margin 108, page
// dots 800, lead dots 160.
TEST_F(PrintRunTest, WorkedTraceByteForByte) {
  // "A": band 1 row r is r + 1, band 2 alternates 64 and 32. "B": band 1
  // full, band 2 empty. "C": band 1 is 1 on every row, band 2 64 on the top
  // row only.
  const querno::Font font = printing_test::MakeFont(15, 10, [](int code, int r, int b) {
    if (code == 'A') return b == 1 ? r + 1 : (r % 2 == 0 ? 64 : 32);
    if (code == 'B') return b == 1 ? 127 : 0;
    if (code == 'C') return b == 1 ? 1 : (r == 0 ? 64 : 0);
    return 0;
  });
  ASSERT_EQ(querno::Rows(font.header), 15);
  ASSERT_EQ(querno::Columns(font.header), 10);
  querno::WriteFont("NORMAL", font);
  records_.print.between_lines = "1";
  records_.print.lines_per_page = " 50";
  records_.setup.printer_init = "<ESC>@";
  records_.setup.printer_term = "<FF>";

  std::string a_band1, a_band2;
  for (int r = 14; r >= 0; --r) {
    a_band1 += static_cast<char>(r + 1);
    a_band2 += static_cast<char>(r % 2 == 0 ? 64 : 32);
  }
  const std::string c_band1(15, 1);
  const std::string b_band1(15, 127);

  std::string expected = std::string({24, 127, 27, '@'});
  expected += kPageStart;
  expected += Esc3(108) + "\n" + Esc3(21);
  // Column 1, band 1: 160 lead dots and lines 50..3 blank (928 zeros), then
  // line 2's "C" and line 1's "A": 77 spaces stand for 924 of the zeros.
  expected += Esc3(21) + Spaces(77) + Graphics(Zeros(4) + c_band1 + Zeros(1) + a_band1 + Zeros(1)) + "\r\n";
  // Column 1, band 2 (columns 8 to 10 of the letters): 3 pins, 9 units.
  expected += Esc3(9) + Spaces(78) + Graphics(Zeros(6) + "\x40" + Zeros(1) + a_band2 + Zeros(1)) + "\r\n";
  // Column 2: line 2 is too short; "B".
  expected += Esc3(21) + Spaces(78) + Graphics(Zeros(8) + b_band1 + Zeros(1)) + "\r\n";
  expected += Esc3(9) + Spaces(80) + "\r\n";  // "B" has no dots in band 2: no ESC L
  // The rest of the sheet: 2376 - 108 - 30 x 2 = 2208 units.
  for (int i = 0; i < 8; ++i) expected += Esc3(255) + "\n";
  expected += Esc3(2208 - 8 * 255) + "\n" + Esc3(21);
  expected += std::string({27, '2', 13}) + "\f";

  EXPECT_EQ(testing::PrintToString(Print("AB\r\nC\r\n")), testing::PrintToString(expected));
  EXPECT_EQ(outcome_, RunOutcome::kPrinted);
  EXPECT_EQ(finishes_, 1);
}

TEST_F(PrintRunTest, ALineOfBTimesNPlusOneCharactersPrintsInStrips) {
  records_.print.lines_per_page = "  2";
  const std::string text = "abcdefghijk\r\nxy\r\n";
  const std::string whole = Print(text);
  text_memory_ = 19000 + 2 * 5;  // B = 5 columns
  const std::string strips = Print(text);
  EXPECT_EQ(Count(whole, kPageStart), 1u);
  EXPECT_EQ(Count(strips, kPageStart), 3u);  // strips of 5, 5 and 1 columns
  // Apart from the page start of each strip, the strips are the page.
  EXPECT_EQ(Without(strips, kPageStart), Without(whole, kPageStart));
  std::string printed;
  for (const auto& page : Decode(strips).pages) printed += LineOne(page);
  EXPECT_EQ(printed, "abcdefghijk");
}

TEST_F(PrintRunTest, FormFeedsMakePages) {
  records_.print.lines_per_page = "  2";
  const std::string by_lines = Print("a\r\nb x\r\nc\r\n");
  records_.print.lines_per_page = " 60";
  // Inside a line a form feed ends the page after that line and prints blank.
  EXPECT_EQ(Print("a\r\nb\fx\r\nc\r\n"), by_lines);
  ASSERT_EQ(Decode(by_lines).pages.size(), 2u);
  // At a line start it starts a page; that page's first line keeps a further
  // form feed of its own (printed blank) without ending the page.
  const std::string carried = Print("a\r\n\fb\fx\r\nc\r\n");
  EXPECT_EQ(carried, Print("a\r\n\fb x\r\nc\r\n"));
  const DecodedRun run = Decode(carried);
  ASSERT_EQ(run.pages.size(), 2u);
  for (const auto& page : run.pages) EXPECT_TRUE(page.ejected && page.margin_fed);
}

TEST_F(PrintRunTest, ALastLineThatBeginsWithAFormFeedStillPrints) {
  const DecodedRun run = Decode(Print("a\r\n\fz"));
  ASSERT_EQ(run.pages.size(), 2u);
  EXPECT_EQ(LineOne(run.pages[1]), "z");
}

// The usual end of a DOS report, a form feed after the last line, and a
// line of 4000 x n bytes followed at once by code 26, eject no blank sheet
// of their own: the printer gets the bytes of the same text without them.
// A blank page made on purpose (a form feed with a line after it) stays.
TEST_F(PrintRunTest, NoBlankSheetAfterAClosingFormFeedOrAPieceEndedByCodeTwentySix) {
  records_.print.paper_width = " 3";  // a short pass: 300 dots
  const std::string x(4000, 'x');
  const std::string w(3999, 'w');
  struct Case {
    const char* what;
    std::string lines_per_page;
    std::string text;
    std::string same_as;
    std::size_t sheets;
  };
  // clang-format off
  const Case cases[] = {
    {"closing form feed",              " 60", "a\r\nb\r\n\f",          "a\r\nb\r\n",   1},
    {"closing form feed, CR LF",       " 60", "a\r\nb\r\n\f\r\n",    "a\r\nb\r\n",   1},
    {"closing form feed, code 26",     " 60", "a\r\nb\r\n\f\x1A" "c", "a\r\nb\r\n",   1},
    {"a full page, then the form feed", "  2", "a\r\nb\r\n\f",          "a\r\nb\r\n",   1},
    {"4000 then code 26",              "  1", x + "\x1A",              x + "\r\n",     1},
    {"8000 then code 26",              "  2", x + x + "\x1A",          x + x,          1},
    {"3999, CR LF, code 26",           "  1", w + "\r\n\x1A",          w + "\r\n",     1},
    {"a blank page on purpose",        " 60", "a\r\n\f\r\n\fb\r\n",    "a\r\n\f \r\n\fb", 3},
    {"a last line after a form feed",  " 60", "a\r\n\fz",              "a\r\n\fz",      2},
  };
  // clang-format on
  for (const Case& test_case : cases) {
    records_.print.lines_per_page = test_case.lines_per_page;
    const std::string bytes = Print(test_case.text);
    EXPECT_EQ(bytes, Print(test_case.same_as)) << test_case.what;
    std::size_t sheets = 0;
    for (const auto& page : Decode(bytes).pages) sheets += page.ejected ? 1 : 0;
    EXPECT_EQ(sheets, test_case.sheets) << test_case.what;
  }
}

TEST_F(PrintRunTest, CodeTwentySixEndsTheText) {
  EXPECT_EQ(Print("abc\r\n\x1A"
                  "def\r\n\fghi\r\n"),
            Print("abc\r\n"));
}

TEST_F(PrintRunTest, LinesLongerThan4000ArePrintedInPieces) {
  records_.print.paper_width = " 3";  // a short pass: 300 dots
  const std::string x(4000, 'x');
  const std::string pieces = Print(x + "x\r\ny");
  EXPECT_EQ(pieces, Print(x + "\r\nx\r\ny"));
  // 4000 columns, not a character lost.
  EXPECT_EQ(Decode(pieces).pages.at(0).spacings.size(), 4000u);
}

TEST_F(PrintRunTest, AStartPagePastTheEndSendsOnlyTheStartAndEnd) {
  records_.print.lines_per_page = "  1";
  records_.print.start_page = "99";
  EXPECT_EQ(Print("a\r\nb\r\nc\r\n"), std::string({24, 127, 27, '2', 13}));
  EXPECT_EQ(outcome_, RunOutcome::kPrinted);
}

TEST_F(PrintRunTest, AKeyWhileSkippingPagesGoesOnSkipping) {
  records_.print.lines_per_page = "  1";
  records_.print.start_page = " 3";
  records_.console.Push({'x', ' '});
  const DecodedRun run = Decode(Print("a\r\nb\r\nc\r\nd\r\n"));
  ASSERT_EQ(run.pages.size(), 2u);
  EXPECT_EQ(LineOne(run.pages[0]), "c");
  EXPECT_EQ(LineOne(run.pages[1]), "d");
  ASSERT_EQ(records_.console.waits.size(), 1u);
  const std::string& screen = records_.console.waits[0];
  EXPECT_EQ(screen.substr(0, 23), "Bypassing page number 1");
  EXPECT_NE(screen.find("Printing interrupted. Press <Esc> to stop or any other key to continue."),
            std::string::npos);
}

TEST_F(PrintRunTest, GlueModePrintsEveryPageOnceInBands) {
  records_.print.lines_per_page = "  1";
  records_.print.glue_lines = "  3";
  std::string text;
  for (char c = '0'; c <= '9'; ++c) text += std::string(1, c) + "\r\n";
  const DecodedRun run = Decode(Print(text));
  // Ten pages, three to a section plus one: 4 sections, stride 3.
  std::string order, ejects, margins;
  for (const auto& page : run.pages) {
    order += LineOne(page);
    ejects += page.ejected ? 'E' : '.';
    margins += page.margin_fed ? 'M' : '.';
  }
  EXPECT_EQ(order, "0369147258");
  EXPECT_EQ(ejects, "...E..E..E");
  EXPECT_EQ(margins, "M...M..M..");
  EXPECT_EQ(records_.print.glue_lines, "  3");  // restored
  // Glue lines 0 again: file order.
  records_.print.glue_lines = "  0";
  order.clear();
  for (const auto& page : Decode(Print(text)).pages) order += LineOne(page);
  EXPECT_EQ(order, "0123456789");
}

TEST_F(PrintRunTest, GlueModeNeverAsksForAPagePastTheLast) {
  records_.print.lines_per_page = "  1";
  records_.print.glue_lines = "  4";
  std::string text;
  for (char c = 'a'; c <= 'l'; ++c) text += std::string(1, c) + "\r\n";  // 12 pages, 4 sections, stride 4
  std::string order;
  for (const auto& page : Decode(Print(text)).pages) order += LineOne(page);
  EXPECT_EQ(order, "aeibfjcgkdhl");
}

TEST_F(PrintRunTest, TextsOfMoreThan200PagesPrintWhole) {
  records_.print.lines_per_page = "  1";
  std::string text;
  for (int i = 0; i < 250; ++i) text += "p\r\n";
  EXPECT_EQ(Decode(Print(text)).pages.size(), 250u);
  records_.print.glue_lines = "250";
  EXPECT_EQ(Decode(Print(text)).pages.size(), 250u);
}

TEST_F(PrintRunTest, FormFeedPaper) {
  records_.print.paper_height = "   0";
  records_.print.lines_per_page = "  1";
  const std::string bytes = Print("a\r\nb\r\n");
  const DecodedRun run = Decode(bytes);
  ASSERT_EQ(run.pages.size(), 2u);
  for (const auto& page : run.pages) {
    EXPECT_TRUE(page.margin_fed);
    EXPECT_EQ(page.form_feeds, 1);
  }
  // The margin is fed as on a sheet of 11 inches.
  EXPECT_EQ(Count(bytes, Esc3(108) + "\n"), 2u);
}

TEST_F(PrintRunTest, EscAtTheInterruptionPromptEjectsTheSheetAndFinishes) {
  records_.console.Push({'x', host::keys::kEsc});
  const DecodedRun run = Decode(Print("abc\r\n"));
  ASSERT_EQ(run.pages.size(), 1u);
  EXPECT_EQ(run.pages[0].spacings.size(), 1u);  // one pass, then the stop
  EXPECT_TRUE(run.pages[0].ejected);
  EXPECT_EQ(run.end, std::string({27, '2', 13}));
  EXPECT_EQ(outcome_, RunOutcome::kPrinted);
  EXPECT_TRUE(records_.top_of_sheet);
}

TEST_F(PrintRunTest, AnyOtherKeyAtTheInterruptionPromptContinues) {
  const std::string plain = Print("abc\r\n");
  records_.console.Push({'x', 'y'});
  EXPECT_EQ(Print("abc\r\n"), plain);
  EXPECT_EQ(records_.console.waits.size(), 1u);
}

TEST_F(PrintRunTest, PrinterTimeOutResendsByTheRules) {
  const std::string plain = Print("abc\r\n");
  const std::string start = std::string({24, 127});
  // Status 17 on the second byte of CAN DEL: the whole string again.
  records_.console.Push(host::keys::kEnter);
  statuses_ = {{1, 17}};
  EXPECT_EQ(Print("abc\r\n"), "\x18" + plain);
  // Status 1: the one byte again.
  records_.console.Push(host::keys::kEnter);
  statuses_ = {{1, 1}};
  EXPECT_EQ(Print("abc\r\n"), plain);
}

TEST_F(PrintRunTest, LinesPerPageIsCorrectedBeforeThePagesAreCounted) {
  // The paper holds 960 / 2 = 480 lines, at most 120.
  records_.print.lines_per_page = "130";
  records_.print.width_magnification = "7";
  records_.print.height_magnification = "0";
  records_.print.top_margin = " 9.5";
  std::string text;
  for (int i = 0; i < 121; ++i) text += "l\r\n";
  const DecodedRun run = Decode(Print(text));
  EXPECT_EQ(records_.print.lines_per_page, "120");
  EXPECT_EQ(records_.print.width_magnification, "5");
  EXPECT_EQ(records_.print.height_magnification, "1");
  EXPECT_EQ(records_.print.top_margin, "0   ");
  EXPECT_EQ(run.pages.size(), 2u);
}

TEST_F(PrintRunTest, LowerLinesPerPageLosesNoLine) {
  // 15 rows of 1 dot, height 5: 75 dots a line, 960 / 75 = 12 lines.
  querno::WriteFont("NORMAL",
                    printing_test::MakeFont(15, 7, [](int code, int r, int) { return r == 0 ? code : 0; }));
  records_.print.height_magnification = "5";
  records_.print.lines_per_page = " 60";
  std::string text;
  for (int i = 0; i < 30; ++i) text += "l\r\n";
  EXPECT_EQ(Decode(Print(text)).pages.size(), 3u);  // 12 + 12 + 6
  EXPECT_EQ(records_.print.lines_per_page, "12 ");
}

// The reading of a text: by what it holds unless /UTF8 or /CP437 says.
// (CodeFont prints every code above 127 as the same byte, 5.)
TEST_F(PrintRunTest, StripHighBitAndUtf8) {
  EXPECT_EQ(LineOne(Decode(Print("\xC1"
                                 "b"))
                        .pages.at(0)),
            "\x05"
            "b");  // not UTF-8: a byte
  records_.setup.strip_high_bit = true;
  EXPECT_EQ(LineOne(Decode(Print("\xC1"
                                 "b"))
                        .pages.at(0)),
            "Ab");
  records_.setup.strip_high_bit = false;
  // Valid UTF-8 with a character of two bytes: one letter, as UTF-8.
  EXPECT_EQ(LineOne(Decode(Print("caf\xC3\xA9!")).pages.at(0)), "caf\x05!");
  EXPECT_EQ(LineOne(Decode(Print("\xE2\x82\xAC")).pages.at(0)), "?");  // the euro sign has no letter
  records_.setup.text_encoding = querno::TextEncoding::kCp437;
  EXPECT_EQ(LineOne(Decode(Print("caf\xC3\xA9!")).pages.at(0)), "caf\x05\x05!");
  records_.setup.text_encoding = querno::TextEncoding::kUtf8;
  EXPECT_EQ(LineOne(Decode(Print("\xC1"
                                 "b"))
                        .pages.at(0)),
            "?b");
}

// The whole text decides, not its first block: a UTF-8 letter far into an
// ASCII text, and one cut between the pieces the run reads it in (1 MiB).
TEST_F(PrintRunTest, TheReadingIsDecidedByTheWholeText) {
  const std::int64_t mib = std::int64_t{1} << 20;
  struct Case {
    std::string text;
    bool utf8;
  };
  const Case cases[] = {
      {std::string(static_cast<std::size_t>(3 * mib), 'a') + "caf\xC3\xA9", true},
      {std::string(static_cast<std::size_t>(mib - 1), 'a') + "\xC3\xA9", true},
      {std::string(static_cast<std::size_t>(mib - 1), 'a') + "\xC3\xA9" + std::string(100, 'b') + "\x82",
       false},
      {std::string(static_cast<std::size_t>(2 * mib), 'a'), false},
  };
  for (const Case& test_case : cases) {
    WriteFile("TEXT.PRN", test_case.text);
    const host::InputFile file("TEXT.PRN");
    EXPECT_EQ(querno::RunTextOptions(records_.print, records_.setup, file, file.Length()).utf8,
              test_case.utf8)
        << test_case.text.size() << " bytes";
  }
  records_.print.tab_stops = 4;
  records_.setup.text_encoding = querno::TextEncoding::kCp437;
  const host::InputFile file("TEXT.PRN");
  const querno::TextOptions options =
      querno::RunTextOptions(records_.print, records_.setup, file, file.Length());
  EXPECT_FALSE(options.utf8);
  EXPECT_EQ(options.tab_stops, 4);
}

TEST_F(PrintRunTest, ANegativeLeadIsRefusedBeforeAnyByte) {
  // A paper width below 0 (a settings file may hold one): not even one
  // line fits.
  records_.print.paper_width = "  -3";
  records_.console.Push(host::keys::kEnter);
  EXPECT_EQ(Print("abc\r\n"), "");
  EXPECT_EQ(outcome_, RunOutcome::kRefused);
  ASSERT_EQ(records_.console.waits.size(), 1u);
  EXPECT_NE(
      records_.console.waits[0].find("One line needs 2 dots across the paper; only 0 fit. Press a key."),
      std::string::npos)
      << records_.console.waits[0];
}

TEST_F(PrintRunTest, TooSmallABudgetAbandonsTheRun) {
  text_memory_ = 19000;
  records_.console.Push(host::keys::kEnter);
  EXPECT_EQ(Print("abc\r\n"), std::string({24, 127}));
  EXPECT_EQ(outcome_, RunOutcome::kTooLarge);
  EXPECT_NE(records_.console.waits.at(0).find("Print File is too Large"), std::string::npos);
}

TEST_F(PrintRunTest, AnEmptyFileIsReportedAndNothingSent) {
  records_.console.Push(host::keys::kEnter);
  EXPECT_EQ(Print(""), "");
  EXPECT_EQ(outcome_, RunOutcome::kEmptyFile);
  EXPECT_NE(records_.console.waits.at(0).find("The file named TEXT.PRN is empty. Press a key."),
            std::string::npos);
}

TEST_F(PrintRunTest, AMissingPrintFileEndsTheProgram) {
  records_.print.print_file = "NOFILE.PRN";
  CaptureTarget target;
  querno::PrintContext context = records_.Context(&target);
  try {
    querno::PrintRun(context);
    ADD_FAILURE() << "no end";
  } catch (const querno::ProgramEnd& end) {
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.message, "NOFILE.PRN: File name or directory name is not valid.");
  }
  EXPECT_EQ(host::RowText(records_.ui.video, 1).substr(0, 41), "File name or directory name is not valid.");
  EXPECT_EQ(target.bytes, "");
}

TEST_F(PrintRunTest, TheProgressDisplayShowsThePage) {
  records_.print.lines_per_page = " 30";
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + "\r\n";
  records_.console.Push({'x', ' '});
  Print(text);
  ASSERT_EQ(records_.console.waits.size(), 1u);
  // Line 30 is not blank: the window is lines 8 to 30.
  const std::string& screen = records_.console.waits[0];
  EXPECT_EQ(screen.substr(0, 7), "line 8 ");
  EXPECT_EQ(screen.substr(22 * 81, 7), "line 30");
  EXPECT_EQ(screen.substr(24 * 81 + 27, 23), "Press any key to pause.");
}

struct WindowCase {
  int lines_per_page;
  int last_non_blank;  // 0: none
  int expected_first;
};

TEST(ProgressDisplayTest, WindowOfTwentyThreeLines) {
  // clang-format off
  const WindowCase cases[] = {
      {60, 60, 38}, {60, 0, 1}, {60, 23, 1}, {60, 24, 2}, {60, 30, 8}, {20, 20, 1}, {120, 120, 98},
  };
  // clang-format on
  for (const WindowCase& test_case : cases) {
    querno::PageLines page;
    for (int v = 1; v <= test_case.last_non_blank; ++v) page.lines[static_cast<std::size_t>(v - 1)] = "text";
    // Blanks only past column 80 count as blank.
    if (test_case.last_non_blank < test_case.lines_per_page) {
      page.lines[static_cast<std::size_t>(test_case.lines_per_page - 1)] = std::string(80, ' ') + "x";
    }
    EXPECT_EQ(querno::ProgressDisplay::WindowFirstLine(page, test_case.lines_per_page),
              test_case.expected_first)
        << "P " << test_case.lines_per_page << " last " << test_case.last_non_blank;
  }
}

TEST(ProgressDisplayTest, TheMiddleColumnScrolls) {
  Records records;
  querno::Ui& ui = records.ui;
  querno::PageLines page;
  std::string wide;
  for (int i = 0; i < 200; ++i) wide += static_cast<char>('A' + i % 26);
  page.lines[0] = wide;
  page.lines[1] = wide.substr(0, 60);
  querno::ProgressDisplay display(ui);
  display.ShowPage(page, 2);
  const int menu = ui.colors[querno::Role::kMenu];
  const int highlight = ui.colors[querno::Role::kHeading];

  display.MarkColumn(page, 10, 200);  // k <= 40: at its own column
  EXPECT_EQ(ui.video.At(1, 10).attribute, highlight);
  EXPECT_EQ(ui.video.At(1, 10).character, wide[9]);

  display.MarkColumn(page, 100, 200);  // in the middle: column 40, the window scrolled
  EXPECT_EQ(ui.video.At(1, 40).character, wide[99]);
  EXPECT_EQ(ui.video.At(1, 40).attribute, highlight);
  EXPECT_EQ(ui.video.At(1, 1).character, wide[60]);  // characters k - 39 .. k - 1 at 1..39
  EXPECT_EQ(ui.video.At(1, 1).attribute, highlight);
  EXPECT_EQ(ui.video.At(1, 80).character, wide[139]);  // k + 40 at column 80, not marked
  EXPECT_EQ(ui.video.At(1, 80).attribute, menu);
  EXPECT_EQ(ui.video.At(2, 40).character, ' ');  // line 2 is shorter
  EXPECT_EQ(ui.video.At(3, 41).attribute, menu);

  display.MarkColumn(page, 180, 200);  // the last 40 columns: k - w + 80
  EXPECT_EQ(ui.video.At(1, 60).character, wide[179]);
  EXPECT_EQ(ui.video.At(1, 60).attribute, highlight);
}

// The picture follows the run at most every 50 ms; when it catches up it
// must show what marking every column in turn would have shown, across the
// three kinds of columns of a wide strip (the first 40, the middle ones that
// scroll, the last 40) and for a narrow strip.
TEST(ProgressDisplayTest, FollowingShowsWhatMarkingEachColumnShows) {
  struct Case {
    int width;                 // of the strip
    std::vector<int> columns;  // where Follow catches up, in order
  };
  // clang-format off
  const std::vector<Case> cases = {
      {200, {1, 10, 39, 40}},
      {200, {5, 45}},            // from the first 40 into the middle
      {200, {50, 160}},          // the last middle column
      {200, {100, 170, 200}},    // from the middle into the last 40
      {200, {200}},              // the whole strip at once
      {60,  {3, 60}},            // a strip no wider than the screen
      {81,  {41, 81}},           // one column wider
  };
  // clang-format on
  std::string wide;
  for (int i = 0; i < 200; ++i) wide += static_cast<char>('A' + i % 26);
  for (const Case& test_case : cases) {
    SCOPED_TRACE("width " + std::to_string(test_case.width) + ", up to " +
                 std::to_string(test_case.columns.back()));
    querno::PageLines page;
    for (int v = 0; v < 30; ++v)
      page.lines[static_cast<std::size_t>(v)] =
          wide.substr(static_cast<std::size_t>(v), static_cast<std::size_t>(test_case.width));
    Records one_by_one;
    querno::ProgressDisplay each(one_by_one.ui);
    each.ShowPage(page, 30);
    for (int k = 1; k <= test_case.columns.back(); ++k) each.MarkColumn(page, k, test_case.width);

    Records following;
    querno::ProgressDisplay follow(following.ui);
    follow.ShowPage(page, 30);
    for (int k : test_case.columns) follow.Follow(page, k, test_case.width, /*now_or_never=*/true);
    EXPECT_TRUE(following.ui.video == one_by_one.ui.video);
  }
}

// Without now_or_never, the picture is drawn again only when 50 ms have
// passed on the console's clock.
TEST(ProgressDisplayTest, FollowingWaitsFiftyMilliseconds) {
  Records records;
  querno::PageLines page;
  page.lines[0] = std::string(60, 'x');
  querno::ProgressDisplay display(records.ui);
  display.ShowPage(page, 1);
  const int highlight = records.ui.colors[querno::Role::kHeading];
  display.Follow(page, 1, 60);
  EXPECT_EQ(records.ui.video.At(1, 1).attribute, highlight);
  display.Follow(page, 2, 60);
  EXPECT_NE(records.ui.video.At(1, 2).attribute, highlight) << "drawn again within 50 ms";
  records.console.Pause(50);
  display.Follow(page, 3, 60);
  EXPECT_EQ(records.ui.video.At(1, 2).attribute, highlight);
  EXPECT_EQ(records.ui.video.At(1, 3).attribute, highlight);
}

// A target that takes large writes gets the output strings gathered; the
// printout is the same, and at a pause everything up to the end of the
// pass before it has been written, as when each string is sent by itself.
TEST_F(PrintRunTest, GatheredWritesPrintTheSameAndPauseAtThePassEnd) {
  WriteFile("TEXT.PRN", ThreePagesOfLines());
  struct Run {
    std::string bytes;
    std::size_t at_pause = 0;
    int writes = 0;
  };
  const auto run = [](std::size_t gather) {
    Records records;
    records.print.print_file = "TEXT.PRN";
    records.print.between_lines = "0";
    printing_test::GatheringTarget target(gather);
    for (int i = 0; i < 40; ++i) records.console.Push(host::ScriptedConsole::kIdle);
    records.console.Push({' ', 'x'});
    Run result;
    records.console.on_wait = [&](const std::string& screen) {
      if (screen.find("Printing interrupted.") != std::string::npos) result.at_pause = target.bytes.size();
    };
    querno::PrintContext context = records.Context(&target);
    EXPECT_EQ(querno::PrintRun(context), RunOutcome::kPrinted);
    EXPECT_EQ(target.finishes, 1);
    result.bytes = target.bytes;
    result.writes = target.writes;
    return result;
  };
  const Run one_by_one = run(0);
  ASSERT_GT(one_by_one.at_pause, 0u);
  for (const std::size_t gather : {std::size_t{4096}, std::size_t{1} << 20}) {
    SCOPED_TRACE(gather);
    const Run gathered = run(gather);
    EXPECT_TRUE(gathered.bytes == one_by_one.bytes);
    EXPECT_EQ(gathered.at_pause, one_by_one.at_pause);
    EXPECT_LT(gathered.writes, one_by_one.writes / 10);
  }
}

// At a pause the picture shows where the printout stopped: every text
// column up to the one of the last pass is marked, and the next is not.
TEST_F(PrintRunTest, APauseShowsTheColumnThePrintoutStoppedAt) {
  std::string text;
  for (int line = 0; line < 50; ++line)
    text += "line " + std::to_string(line) + std::string(60, '.') + "\r\n";
  WriteFile("TEXT.PRN", text);
  const std::size_t passes_per_column = querno::PassPlan(7, 1, 1).size();
  for (const int polls_before : {0, 20, 45}) {
    SCOPED_TRACE(std::to_string(polls_before) + " polls before the key");
    Records records;
    records.print.print_file = "TEXT.PRN";
    records.print.between_lines = "0";
    CaptureTarget target;
    for (int i = 0; i < polls_before; ++i) records.console.Push(host::ScriptedConsole::kIdle);
    records.console.Push({'x', ' '});
    std::vector<int> row_one;  // the attributes of screen row 1 at the pause
    records.console.on_wait = [&](const std::string& screen) {
      if (screen.find("Printing interrupted.") == std::string::npos) return;
      for (int column = 1; column <= 60; ++column)
        row_one.push_back(records.ui.video.At(1, column).attribute);
    };
    querno::PrintContext context = records.Context(&target);
    EXPECT_EQ(querno::PrintRun(context), RunOutcome::kPrinted);
    ASSERT_EQ(row_one.size(), 60u);
    // The key comes at the poll after pass polls_before + 1.
    const std::size_t column = static_cast<std::size_t>(polls_before) / passes_per_column + 1;
    const int highlight = records.ui.colors[querno::Role::kHeading];
    for (std::size_t c = 1; c <= column; ++c) EXPECT_EQ(row_one[c - 1], highlight) << "column " << c;
    EXPECT_NE(row_one[column], highlight) << "column " << column + 1;
  }
}

// --- /GO -----------------------------------------------------------------

class GoTest : public PrintRunTest {
 protected:
  int Go(const std::string* text, CaptureTarget& target) {
    if (text != nullptr) WriteFile("TEXT.PRN", *text);
    querno::PrintContext context = records_.Context(&target);
    return querno::RunGo(context, false, messages_);
  }
  static querno::GoRequest Quiet() {
    querno::GoRequest request;
    request.quiet = true;
    return request;
  }
  int Go(const querno::GoRequest& request, CaptureTarget& target) {
    querno::PrintContext context = records_.Context(&target);
    return querno::RunGo(context, request, messages_);
  }
  std::ostringstream messages_;
};

// Three pages of two lines; page n holds "pn".
const std::string kThreePages = "p1\r\nx\r\np2\r\nx\r\np3\r\nx\r\n";

TEST_F(GoTest, SeveralFilesAreTheirRunsStreamsJoinedAtANewSheet) {
  WriteFile("B.PRN", "second\r\n");
  const std::string a = Print("first\r\nfile\r\n");
  CaptureTarget alone_b;
  records_.print.print_file = "B.PRN";
  querno::PrintContext context_b = records_.Context(&alone_b);
  ASSERT_EQ(querno::PrintRun(context_b), RunOutcome::kPrinted);
  records_.print.print_file = "TEXT.PRN";

  CaptureTarget both;
  querno::GoRequest request;
  request.files = {"TEXT.PRN", "B.PRN"};
  EXPECT_EQ(Go(request, both), 0);
  EXPECT_EQ(both.bytes, a + alone_b.bytes);
  EXPECT_EQ(both.finishes, 1);  // one session: a file target is not written anew for B.PRN
  EXPECT_EQ(messages_.str(), "querno: TEXT.PRN, B.PRN: 2 pages on 2 sheets, " +
                                 querno::WithThousands(static_cast<std::int64_t>(both.bytes.size())) +
                                 " bytes to LPT1\n");
  EXPECT_EQ(records_.print.print_file, "TEXT.PRN");  // the settings are the ones given
}

TEST_F(GoTest, CopiesRepeatTheWholeStream) {
  WriteFile("B.PRN", "second\r\n");
  records_.print.lines_per_page = "  2";
  CaptureTarget once;
  querno::GoRequest request;
  request.files = {"TEXT.PRN", "B.PRN"};
  request.quiet = true;
  WriteFile("TEXT.PRN", kThreePages);
  ASSERT_EQ(Go(request, once), 0);
  records_.print.copies = 2;
  CaptureTarget twice;
  request.quiet = false;
  EXPECT_EQ(Go(request, twice), 0);
  // Collated: both files, then both files again.
  EXPECT_EQ(twice.bytes, once.bytes + once.bytes);
  EXPECT_NE(messages_.str().find("querno: TEXT.PRN, B.PRN (2 copies): 8 pages on 8 sheets, "),
            std::string::npos)
      << messages_.str();
}

TEST_F(GoTest, CopiesFromTheScreensPrintTheRunAgain) {
  records_.print.copies = 3;
  const std::string three = Print("abc\r\n");
  records_.print.copies = 1;
  EXPECT_EQ(three, Print("abc\r\n") + Print("abc\r\n") + Print("abc\r\n"));
  EXPECT_EQ(finishes_, 1);
}

struct PageRangeCase {
  const char* start_page;
  int end_page;
  const char* pages;  // the first line of each page printed
  int status;
  const char* message;  // the line before the summary, if any
};

TEST_F(GoTest, EndPageAndStartPageMakeAPageRange) {
  // clang-format off
  const PageRangeCase cases[] = {
      {" 1", 0, "p1 p2 p3", 0, ""},
      {" 1", 2, "p1 p2",    0, ""},
      {" 2", 2, "p2",       0, ""},
      {" 2", 9, "p2 p3",    0, ""},
      {" 3", 3, "p3",       0, ""},
      {" 4", 0, "",         1, "querno: TEXT.PRN: the start page 4 is past the last page (3); nothing printed\n"},
      {" 3", 2, "",         1, "querno: the end page 2 is before the start page 3; nothing printed.\n"},
  };
  // clang-format on
  WriteFile("TEXT.PRN", kThreePages);
  records_.print.lines_per_page = "  2";
  for (const PageRangeCase& test_case : cases) {
    records_.print.start_page = test_case.start_page;
    records_.print.end_page = test_case.end_page;
    messages_.str("");
    CaptureTarget target;
    querno::GoRequest request;
    EXPECT_EQ(Go(request, target), test_case.status) << test_case.start_page << "-" << test_case.end_page;
    std::string printed;
    for (const printing_test::DecodedPage& page : Decode(target.bytes).pages) {
      printed += (printed.empty() ? "" : " ") + Without(LineOne(page), " ").substr(0, 2);
    }
    EXPECT_EQ(printed, test_case.pages) << test_case.start_page << "-" << test_case.end_page;
    EXPECT_EQ(messages_.str().substr(0, std::string(test_case.message).size()), test_case.message);
  }
}

// In the glued mode a page of the printout is a band: the end page counts
// bands. Four pages of two lines glued in sections of four lines: band 1
// holds pages 1 and 3, band 2 pages 2 and 4.
TEST_F(GoTest, TheEndPageOfAGluedPrintoutCountsBands) {
  WriteFile("TEXT.PRN", "p1\r\nx\r\np2\r\nx\r\np3\r\nx\r\np4\r\nx\r\n");
  records_.print.lines_per_page = "  2";
  records_.print.glue_lines = "  4";
  const auto printed = [this] {
    CaptureTarget target;
    EXPECT_EQ(Go(Quiet(), target), 0);
    std::string pages;
    for (const printing_test::DecodedPage& page : Decode(target.bytes).pages) {
      pages += (pages.empty() ? "" : " ") + Without(LineOne(page), " ").substr(0, 2);
    }
    return pages;
  };
  EXPECT_EQ(printed(), "p1 p3 p2 p4");
  records_.print.end_page = 1;
  EXPECT_EQ(printed(), "p1 p3");
  EXPECT_EQ(records_.print.glue_lines, "  4");  // given back after the run
}

// While a run without a screen prints, a terminal on standard error shows
// one line, written over in place, at most ten times a second; it is gone
// (blanked) before the summary.
TEST_F(GoTest, TheProgressLineIsUpdatedInPlaceAndClearedBeforeTheSummary) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += std::string(60, 'x') + "\r\n";
  WriteFile("TEXT.PRN", text);
  records_.print.lines_per_page = "  2";
  CaptureTarget target;
  querno::GoRequest request;
  request.progress_line = true;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(Go(request, target), 0);
  const auto elapsed_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
          .count();
  const std::string out = messages_.str();
  ASSERT_EQ(out.rfind("\rquerno: TEXT.PRN: page 1, sheet 1, ", 0), 0u) << out.substr(0, 80);
  const std::size_t updates = Count(out, "\rquerno: TEXT.PRN: page ");
  EXPECT_GE(updates, 1u);
  EXPECT_LE(updates, static_cast<std::size_t>(elapsed_ms / 100 + 1));
  const std::size_t summary = out.find("querno: TEXT.PRN: 100 pages on 100 sheets, ");
  ASSERT_NE(summary, std::string::npos) << out;
  // Blanks over the last update, and a carriage return, just before it.
  EXPECT_EQ(out.substr(summary - 2, 2), " \r");
  EXPECT_EQ(out.find('\n'), out.size() - 1);

  messages_.str("");
  request.quiet = true;
  CaptureTarget quiet;
  EXPECT_EQ(Go(request, quiet), 0);
  EXPECT_EQ(messages_.str(), "");
}

TEST_F(GoTest, ACompleteRunEndsWithZeroAndOneSummaryLine) {
  CaptureTarget target;
  const std::string text = "abc\r\n";
  const host::VideoMemory blank = records_.ui.video;
  EXPECT_EQ(Go(&text, target), 0);
  EXPECT_EQ(messages_.str(), "querno: TEXT.PRN: 1 page on 1 sheet, " + std::to_string(target.bytes.size()) +
                                 " bytes to LPT1\n");
  EXPECT_EQ(records_.ui.video.cells, blank.cells);
  EXPECT_EQ(records_.console.presents(), 0);
  EXPECT_EQ(target.finishes, 1);
  EXPECT_EQ(target.bytes, Print(text));
}

// CodeFont letters are 7 columns: 21 units of 1/216 inch, so 108 of them
// fit the 2268 units below the half-inch margin and 109 do not. The note
// comes before the pages; the printout is the same as without it.
TEST_F(GoTest, ALineLongerThanTheSheetIsNotedAndPrintedAsBefore) {
  for (const std::size_t letters : {108u, 109u}) {
    messages_.str("");
    CaptureTarget target;
    const std::string text = "short\r\n" + std::string(letters, 'x') + "\r\n";
    WriteFile("TEXT.PRN", text);
    querno::PrintContext context = records_.Context(&target);
    EXPECT_EQ(querno::RunGo(context, Quiet(), messages_), 0);
    const std::string note = letters == 108
                                 ? ""
                                 : "querno: TEXT.PRN: lines of 109 letters need 10.6 in; a sheet holds "
                                   "10.5 in: the rest goes on the next sheet\n";
    EXPECT_EQ(messages_.str(), note);
    EXPECT_EQ(target.bytes, Print(text));
  }
}

TEST_F(GoTest, EveryFailureIsAMessageAndStatusOne) {
  struct Case {
    std::function<void(PrintRunTest&)> set_up;
    const char* text;
    const char* message;
  };
  const std::string empty;
  // clang-format off
  const Case cases[] = {
      {[](PrintRunTest&) {}, nullptr, "querno: TEXT.PRN: File name or directory name is not valid.\n"},
      {[](PrintRunTest& t) { t.Settings().print_file = ""; }, nullptr, "querno: No text file was named.\n"},
      {[](PrintRunTest&) {}, "", "querno: TEXT.PRN: The specified print file is empty. Nothing printed.\n"},
      {[](PrintRunTest&) { std::filesystem::remove("NORMAL.FNT"); }, "abc",
       "querno: NORMAL.FNT font file is not on the disk.\n"},
      {[](PrintRunTest& t) { t.Settings().paper_width = "  -3"; }, "abc",
       "querno: One line needs 2 dots across the paper; only 0 fit.\n"},
      {[](PrintRunTest& t) { t.Memory() = 19000; }, "abc", "querno: Print File is too Large\n"},
  };
  // clang-format on
  for (const Case& test_case : cases) {
    std::filesystem::remove("TEXT.PRN");
    querno::WriteFont("NORMAL", printing_test::CodeFont());
    records_.print = querno::PrintSettings{};
    records_.print.print_file = "TEXT.PRN";
    records_.print.between_lines = "0";
    text_memory_.reset();
    test_case.set_up(*this);
    CaptureTarget target;
    const std::string text = test_case.text != nullptr ? test_case.text : "";
    if (test_case.text != nullptr) WriteFile("TEXT.PRN", text);
    querno::PrintContext context = records_.Context(&target);
    context.text_memory = text_memory_;
    messages_.str("");
    EXPECT_EQ(querno::RunGo(context, false, messages_), 1) << test_case.message;
    EXPECT_EQ(messages_.str(), test_case.message);
    if (std::string(test_case.message).find("Large") == std::string::npos) {
      EXPECT_EQ(target.bytes, "") << test_case.message;
    }
  }
}

// Without a screen the passes go to the printer several at a time, each
// still an output string of its own: the printout and its writes are those
// of a run that sends them one by one (with a screen and no key), and a
// printer that times out in the middle of them has had every byte before
// that one and nothing after it, and is given up, for either time-out
// status.
TEST_F(GoTest, PassesSentSeveralAtATimeArriveAsOneByOne) {
  WriteFile("TEXT.PRN", ThreePagesOfLines());
  struct Sent {
    std::string bytes;
    std::vector<std::size_t> writes;
  };
  const auto one_by_one = [](std::size_t gather) {
    Records records;
    records.print.print_file = "TEXT.PRN";
    records.print.between_lines = "0";
    printing_test::GatheringTarget target(gather);
    querno::PrintContext context = records.Context(&target);
    EXPECT_EQ(querno::PrintRun(context), RunOutcome::kPrinted);
    EXPECT_EQ(records.console.waits.size(), 0u);
    return Sent{target.bytes, target.write_sizes};
  };
  const std::string whole = one_by_one(0).bytes;
  for (const std::size_t gather : {std::size_t{0}, std::size_t{4096}, std::size_t{1} << 20}) {
    SCOPED_TRACE("gathered into " + std::to_string(gather));
    const Sent want = one_by_one(gather);
    printing_test::GatheringTarget target(gather);
    EXPECT_EQ(Go(Quiet(), target), 0);
    EXPECT_TRUE(target.bytes == whole) << target.bytes.size() << " bytes for " << whole.size();
    EXPECT_EQ(target.write_sizes, want.writes);
    for (const int status : {1, 17}) {
      for (const std::size_t at : {whole.size() / 3, whole.size() / 2 + 7}) {
        SCOPED_TRACE("status " + std::to_string(status) + " at byte " + std::to_string(at));
        messages_.str("");
        printing_test::GatheringTarget timing_out(gather);
        timing_out.statuses = {{static_cast<std::int64_t>(at), status}};
        EXPECT_EQ(Go(Quiet(), timing_out), 1);
        EXPECT_TRUE(timing_out.bytes == whole.substr(0, at)) << timing_out.bytes.size() << " bytes";
        EXPECT_EQ(messages_.str(), "querno: Printer is not responding (status " + std::to_string(status) +
                                       "); printing given up.\n");
      }
    }
  }
}

TEST_F(GoTest, APrinterThatTimesOutIsGivenUp) {
  CaptureTarget target;
  target.statuses = {{5, 1}};
  const std::string text = "abc\r\n";
  EXPECT_EQ(Go(&text, target), 1);
  EXPECT_EQ(messages_.str(), "querno: Printer is not responding (status 1); printing given up.\n");
}

// A printer given up on is named by its port.
TEST_F(GoTest, APrinterGivenUpOnIsNamed) {
  WriteFile("TEXT.PRN", "abc\r\n");
  ASSERT_EQ(::mkfifo("NOBODY.FIFO", 0600), 0);  // a printer switched off: nobody reads
  ::setenv("QUERNO_LPT2", "NOBODY.FIFO", 1);
  ::setenv("QUERNO_PRINTER_TIMEOUT", "0.2", 1);
  records_.setup.printer_port = 2;
  querno::PrintContext context = records_.Context(nullptr);
  EXPECT_EQ(querno::RunGo(context, false, messages_), 1);
  ::unsetenv("QUERNO_LPT2");
  ::unsetenv("QUERNO_PRINTER_TIMEOUT");
  EXPECT_EQ(messages_.str(), "querno: Printer LPT2 is not responding (status 1); printing given up.\n");
}

TEST_F(GoTest, InteractiveMissingFontWaitsForAKeyAndEnds) {
  std::filesystem::remove("NORMAL.FNT");
  WriteFile("TEXT.PRN", "abc");
  records_.console.Push(host::keys::kEnter);
  CaptureTarget target;
  querno::PrintContext context = records_.Context(&target);
  EXPECT_THROW(querno::RunGo(context, true, messages_), querno::ProgramEnd);
  ASSERT_EQ(records_.console.waits.size(), 1u);
  EXPECT_NE(records_.console.waits[0].find("NORMAL.FNT font file is not on the disk. Press a key."),
            std::string::npos);
}

// Every file of the current directory and its bytes.
std::map<std::string, std::string> Snapshot() {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    files[entry.path().filename().string()] = test_support::ReadFile(entry.path());
  }
  return files;
}

// The names of the files made, removed or changed between two snapshots.
std::string Changes(const std::map<std::string, std::string>& before,
                    const std::map<std::string, std::string>& after) {
  std::string changes;
  for (const auto& [name, bytes] : after) {
    const auto old = before.find(name);
    if (old == before.end())
      changes += name + " made; ";
    else if (old->second != bytes)
      changes += name + " changed; ";
  }
  for (const auto& [name, bytes] : before) {
    if (after.count(name) == 0) changes += name + " removed; ";
  }
  return changes;
}

// The file-target table: a printer target that is a file used to be
// emptied and written over whatever it was, so QUERNO_LPT1=TEXT.PRN left the
// text as 141 bytes of printer commands, and normal.fnt wiped the font.
// A preview's pictures replace their files the same way, its later PNG
// pages too: preview:TEXT.PNG printing TEXT-2.PNG put the second picture in
// place of the text, and a later page that was a link to the font wrote
// into the font. Every way of naming a file the run reads is refused
// before the target is opened, before querno-preview is asked about the
// port's settings; nothing is truncated, nothing created.
TEST_F(GoTest, APrinterTargetThatIsAFileTheRunReadsIsRefused) {
  const std::string text = "abc\r\n";
  const std::string printed = Print(text);
  struct Case {
    const char* row;
    const char* target;  // QUERNO_LPT1; nullptr: unset, LPT1.OUT
    const char* text;    // the file printed
    std::function<void()> set_up;
    const char* message;  // nullptr: printed
  };
  const auto link = [](const char* to, const char* from) {
    return [=] { std::filesystem::create_symlink(to, from); };
  };
  const char* const is_text = "The printer target LPT1 is the file being printed.";
  const char* const is_font = "The printer target LPT1 is the font file NORMAL.FNT.";
  const char* const is_settings = "The printer target LPT1 is the settings file QUERNO.PRO.";
  const auto settings = [] { WriteFile("QUERNO.PRO", "SOUND OFF\r\n"); };
  // clang-format off
  const Case cases[] = {
      {"text",                      "TEXT.PRN",    "TEXT.PRN", [] {}, is_text},
      {"text, case variant",        "text.prn",    "TEXT.PRN", [] {}, is_text},
      {"text, symbolic link",       "LINK.OUT",    "TEXT.PRN", link("TEXT.PRN", "LINK.OUT"), is_text},
      {"text, hard link",           "HARD.OUT",    "TEXT.PRN",
       [] { std::filesystem::create_hard_link("TEXT.PRN", "HARD.OUT"); }, is_text},
      {"text, default target",      nullptr,       "LPT1.OUT", [] {}, is_text},
      {"font",                      "normal.fnt",  "TEXT.PRN", [] {}, is_font},
      {"QUERNO.PRO",                "QUERNO.PRO",  "TEXT.PRN", settings, is_settings},
      {"missing QUERNO.PRO",        "querno.pro",  "TEXT.PRN", [] {}, is_settings},
      {"preview of the text",       "preview:text.pdf,upright", "TEXT.PDF", [] {}, is_text},
      {"preview named as the text", "preview:TEXT.PRN", "TEXT.PRN", [] {}, is_text},
      {"preview, a later page",     "preview:TEXT.PNG", "TEXT-2.PNG", [] {}, is_text},
      {"preview, link to the font", "preview:FONT.PDF", "TEXT.PRN", link("NORMAL.FNT", "FONT.PDF"), is_font},
      {"preview, a later page a link to the font", "preview:P.png", "TEXT.PRN", link("NORMAL.FNT", "p-3.PNG"),
       is_font},
      {"preview, link to QUERNO.PRO", "preview:SET.PDF,dpi=1", "TEXT.PRN",
       [=] { settings(); std::filesystem::create_symlink("QUERNO.PRO", "SET.PDF"); }, is_settings},
      {"missing file",              "OUT.BIN",     "TEXT.PRN", [] {}, nullptr},
  };
  // clang-format on
  for (const Case& test_case : cases) {
    TempDirectory dir("querno-target");
    querno::WriteFont("NORMAL", printing_test::CodeFont());
    WriteFile(test_case.text, text);
    test_case.set_up();
    const std::map<std::string, std::string> before = Snapshot();
    if (test_case.target != nullptr) ::setenv("QUERNO_LPT1", test_case.target, 1);
    records_.print.print_file = test_case.text;
    querno::PrintContext context = records_.Context(nullptr);
    context.settings_file = "QUERNO.PRO";
    messages_.str("");
    const int status = querno::RunGo(context, false, messages_);
    ::unsetenv("QUERNO_LPT1");
    std::map<std::string, std::string> after = Snapshot();
    if (test_case.message == nullptr) {
      EXPECT_EQ(status, 0) << test_case.row << ": " << messages_.str();
      EXPECT_EQ(after["OUT.BIN"], printed) << test_case.row;
      after.erase("OUT.BIN");
    } else {
      EXPECT_EQ(status, 1) << test_case.row;
      EXPECT_EQ(messages_.str(), std::string("querno: ") + test_case.message + "\n") << test_case.row;
    }
    EXPECT_EQ(Changes(before, after), "") << test_case.row;
  }
}

// On the screen the refusal is a message that waits for a key, and the run
// goes back to its caller having sent nothing.
TEST_F(PrintRunTest, APrinterTargetThatIsTheTextIsRefusedOnTheScreen) {
  WriteFile("TEXT.PRN", "abc\r\n");
  ::setenv("QUERNO_LPT1", "TEXT.PRN", 1);
  records_.console.Push(host::keys::kEnter);
  querno::PrintContext context = records_.Context(nullptr);
  EXPECT_EQ(querno::PrintRun(context), RunOutcome::kRefused);
  ::unsetenv("QUERNO_LPT1");
  ASSERT_EQ(records_.console.waits.size(), 1u);
  EXPECT_NE(records_.console.waits[0].find("The printer target LPT1 is the file being printed. Press a key."),
            std::string::npos);
  EXPECT_EQ(test_support::ReadFile("TEXT.PRN"), "abc\r\n");
}

TEST_F(PrintRunTest, ReadyToPrintEscReturnsAtOnce) {
  WriteFile("TEXT.PRN", "abc\r\n");
  CaptureTarget target;
  querno::PrintContext context = records_.Context(&target);
  records_.console.Push(host::keys::kEsc);
  EXPECT_EQ(querno::ReadyToPrint(context), RunOutcome::kNotStarted);
  EXPECT_EQ(target.bytes, "");
  // Three rows above the usual place: the text on row 9.
  const std::string& screen = records_.console.waits.at(0);
  EXPECT_NE(
      screen.substr(8 * 81, 81).find("Ready to start printing. When the printer is ready, press a key."),
      std::string::npos);
  records_.console.Push('p');
  EXPECT_EQ(querno::ReadyToPrint(context), RunOutcome::kPrinted);
  EXPECT_EQ(target.bytes, Print("abc\r\n"));
}

}  // namespace
