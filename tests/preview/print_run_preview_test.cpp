// Previews of real print runs: the bytes come from the program's own print
// run, so these tests catch a print run and a printer model that disagree
// about where the dots go.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/printer_ports/printer_target.h"
#include "host/terminal/scripted_console.h"
#include "preview/escp_printer.h"
#include "querno/font_screens/font_sample.h"
#include "querno/fonts/font.h"
#include "querno/fonts/font_file.h"
#include "querno/printing/print_run.h"
#include "querno/printing/print_settings.h"
#include "querno/screen/ui.h"
#include "querno/shell/host_printer_ports.h"
#include "tests/preview/png_decode.h"
#include "tests/preview/printer_test_support.h"
#include "tests/printing/print_test_support.h"
#include "tests/support/capture_printer.h"
#include "tests/support/files.h"
#include "tests/support/temp_directory.h"

namespace preview {
namespace {

namespace fs = std::filesystem;

using test_support::ReadFile;
using test_support::WriteFile;
using testing::DecodePng;

// A print run in a working directory of its own, with the program's
// records at their defaults.
class PrintRunPreviewTest : public ::testing::Test {
 protected:
  PrintRunPreviewTest() : ui_(console_) {}

  void SetUp() override {
    console_.set_polls_return_nothing(true);
    querno::ApplyColorDefaults(ui_.colors, false);
  }

  void Run(host::PrinterTarget& target, std::optional<std::int64_t> text_memory = std::nullopt) {
    querno::PrintContext context{print_, setup_, ui_, font_, top_of_sheet_};
    context.printer = &target;
    context.interactive = false;
    context.text_memory = text_memory;
    ASSERT_EQ(querno::PrintRun(context), querno::RunOutcome::kPrinted);
    target.Finish();
  }

  // Compares the PNG pages the run wrote with the fixtures of `fixture`;
  // QUERNO_UPDATE_GOLDEN=1 writes them anew (look at them before
  // committing).
  void ExpectPagesMatch(const std::string& stem, const std::string& fixture, int pages) {
    const fs::path fixtures = test_support::FixturePath(fixture);
    const bool update = std::getenv("QUERNO_UPDATE_GOLDEN") != nullptr;
    if (update) fs::create_directories(fixtures);
    for (int page = 1; page <= pages + 1; ++page) {
      const std::string name = page == 1 ? stem + ".png" : stem + "-" + std::to_string(page) + ".png";
      if (page == pages + 1) {
        EXPECT_FALSE(fs::exists(dir_.path() / name)) << "more pages than expected: " << name;
        break;
      }
      ASSERT_TRUE(fs::exists(dir_.path() / name)) << name;
      const std::string png = ReadFile(dir_.path() / name);
      EXPECT_TRUE(testing::PngChunksAreWhole(png)) << name;
      if (update) WriteFile(fixtures / name, png);
      const auto mine = DecodePng(png);
      const auto golden = DecodePng(ReadFile(fixtures / name));
      ASSERT_TRUE(mine.has_value()) << name;
      ASSERT_TRUE(golden.has_value()) << (fixtures / name);
      EXPECT_EQ(mine->width, golden->width) << name;
      EXPECT_EQ(mine->height, golden->height) << name;
      EXPECT_TRUE(mine->grey == golden->grey) << name << " differs from " << (fixtures / name);
    }
  }

  testing::PathWithPreview path_;
  test_support::TempDirectory dir_{"querno-preview-run"};
  host::ScriptedConsole console_;
  querno::Ui ui_;
  querno::PrintSettings print_{};
  querno::SetupSettings setup_{};
  querno::Font font_{};
  bool top_of_sheet_ = true;
};

// The shipped 132-column sample in the shipped NORMAL font, on 8.5 x 11 inch
// paper, through "preview:" as QUERNO_LPT1 names it: each line runs down
// the paper over two sheets, and the pages read upright when turned.
TEST_F(PrintRunPreviewTest, WideSampleThroughThePreviewPort) {
  fs::copy_file(test_support::SourcePath("samples/WIDE.PRN"), dir_.path() / "WIDE.PRN");
  fs::copy_file(test_support::ShippedFont("NORMAL"), dir_.path() / "NORMAL.FNT");
  print_.print_file = "WIDE.PRN";
  print_.font_name = "NORMAL";
  auto target = querno::OpenPrinterTargetNamed("preview:" + (dir_.path() / "wide.png").string() + ",upright");
  Run(*target);
  ExpectPagesMatch("wide", "preview_wide_sample", 4);
}

// The font sample page of the shipped LARGE font: 20 rows of 10 columns,
// so every letter is printed in two passes whose pins must meet.
TEST_F(PrintRunPreviewTest, FontSampleOfAShippedFont) {
  fs::copy_file(test_support::ShippedFont("LARGE"), dir_.path() / "LARGE.FNT");
  print_.font_name = "LARGE";
  WriteFile(dir_.path() / querno::kSampleFileName, querno::SampleFileBytes("LARGE"));
  querno::Font large;
  {
    querno::Ui ui(console_);
    large = querno::LoadFont(ui, "LARGE");
  }
  querno::SetSampleSettings(print_, querno::Rows(large.header));
  auto target =
      querno::OpenPrinterTargetNamed("preview:" + (dir_.path() / "large.png").string() + ",upright");
  Run(*target);
  ExpectPagesMatch("large", "preview_font_sample", 1);
}

// The pages of a PDF, by their MediaBox in points, in order.
std::vector<std::string> PageSizes(const std::string& pdf) {
  std::vector<std::string> sizes;
  for (std::size_t at = pdf.find("/MediaBox [0 0 "); at != std::string::npos;
       at = pdf.find("/MediaBox [0 0 ", at + 1)) {
    const std::size_t start = at + 15;
    sizes.push_back(pdf.substr(start, pdf.find(']', start) - start));
  }
  return sizes;
}

// The preview draws on the run's paper: its width, its sheet length (or a
// form feed between pages), its feed. Each row prints the same 3-page
// 132-column text and expects every page of the PDF the size of the sheet
// and, with the sheet length, the sheets the run feeds; none of its dots
// beyond the paper. Before, every sheet was 8.5 x 11 inches whatever the
// run's paper.
TEST_F(PrintRunPreviewTest, ThePreviewTakesTheRunsPaper) {
  fs::copy_file(test_support::ShippedFont("NORMAL"), dir_.path() / "NORMAL.FNT");
  std::string text;
  for (int line = 0; line < 3 * 60; ++line)
    text += std::string(132, static_cast<char>('A' + line % 26)) + "\r\n";
  WriteFile(dir_.path() / "BIG.PRN", text);
  // clang-format off
  struct Case {
    const char* width; const char* height; const char* feed; const char* init; const char* size; int sheets;
    const char* lines = " 60";
  };
  const Case cases[] = {
    {"8.5", "11", "216", "",              "612 792",  6},   // 132 columns of 15 units: 1.9 sheets a page
    {"13",  "11", "216", "",              "936 792",  6},
    {"15",  "11", "216", "",              "1080 792", 6},
    {"15",  "11", "216", "",              "1080 792", 4, "100"},  // 100 lines across 15 inches: 2 pages
    {"8.5", "12", "216", "",              "612 864",  3},   // a page on one 12-inch sheet
    {"8.5", "0",  "216", "",              "612 792",  6},   // form feeds: the printer's 11 inches
    {"8.5", "0",  "216", "<ESC>C<0><12>", "612 864",  3},   // a start string that sets 12 inches
    {"8.5", "12", "180", "",              "612 864",  6},   // 24-pin feed: 132 columns are 13.2 inches
    {"15",  "11", "180", "",              "1080 792", 6},
  };
  // clang-format on
  for (const Case& test_case : cases) {
    SCOPED_TRACE(::testing::Message() << "/PW=" << test_case.width << " /PH=" << test_case.height << " feed "
                                      << test_case.feed << " " << test_case.init);
    print_ = querno::PrintSettings{};
    print_.print_file = "BIG.PRN";
    print_.font_name = "NORMAL";
    print_.paper_width = test_case.width;
    print_.paper_height = test_case.height;
    print_.lines_per_page = test_case.lines;
    setup_.paper_feed = test_case.feed;
    setup_.printer_init = test_case.init;
    auto target = querno::OpenPrinterTargetNamed("preview:out.pdf");
    Run(*target);
    EXPECT_EQ(target->Remarks(), "") << "dots beyond the paper";
    const std::vector<std::string> sizes = PageSizes(ReadFile(dir_.path() / "out.pdf"));
    EXPECT_EQ(sizes.size(), static_cast<std::size_t>(test_case.sheets));
    for (const std::string& size : sizes) EXPECT_EQ(size, test_case.size);
  }
}

// A run on 15-inch paper to a preview told ",width=8.5": the port's
// setting wins, the dots past 8.5 inches are not on the pictures, and /GO
// says how many and where on its messages.
TEST_F(PrintRunPreviewTest, DotsBeyondThePaperAreReported) {
  fs::copy_file(test_support::ShippedFont("NORMAL"), dir_.path() / "NORMAL.FNT");
  std::string text;
  for (int line = 0; line < 100; ++line) text += "line " + std::to_string(line) + "\r\n";
  WriteFile(dir_.path() / "BIG.PRN", text);
  print_.print_file = "BIG.PRN";
  print_.font_name = "NORMAL";
  print_.paper_width = "15";
  print_.lines_per_page = "100";
  ::setenv("QUERNO_LPT1", "preview:out.pdf,width=8.5", 1);
  querno::HostPrinterPorts ports;
  querno::PrintContext context{print_, setup_, ui_, font_, top_of_sheet_};
  context.ports = &ports;
  std::ostringstream messages;
  querno::GoRequest request;
  request.quiet = true;
  const int status = querno::RunGo(context, request, messages);
  ::unsetenv("QUERNO_LPT1");
  EXPECT_EQ(status, 0) << messages.str();
  const std::regex said(
      "querno: LPT1 \\(preview:out.pdf,width=8.5\\): ([0-9,]+) dots beyond the right edge of "
      "8.5 in paper\n");
  std::smatch match;
  const std::string shown = messages.str();
  ASSERT_TRUE(std::regex_search(shown, match, said)) << shown;
  EXPECT_GT(std::stol(std::regex_replace(match[1].str(), std::regex(","), "")), 1000);
  EXPECT_TRUE(fs::exists(dir_.path() / "out.pdf"));
}

// On the screens the printer's remark is shown after the run, until a key.
TEST_F(PrintRunPreviewTest, DotsBeyondThePaperAreShownAfterAScreenRun) {
  fs::copy_file(test_support::ShippedFont("NORMAL"), dir_.path() / "NORMAL.FNT");
  std::string text;
  for (int line = 0; line < 100; ++line) text += "line " + std::to_string(line) + "\r\n";
  WriteFile(dir_.path() / "BIG.PRN", text);
  print_.print_file = "BIG.PRN";
  print_.font_name = "NORMAL";
  print_.paper_width = "15";
  print_.lines_per_page = "100";
  printing_test::RecordingConsole console;
  console.set_polls_return_nothing(true);
  querno::Ui ui(console);
  querno::ApplyColorDefaults(ui.colors, false);
  // A key for each wait, when it comes (a key pushed before would be taken
  // by the run's polls as an interruption).
  console.on_wait = [&console](const std::string&) { console.Push(13); };
  auto target = querno::OpenPrinterTargetNamed("preview:out.pdf,width=8.5");
  querno::PrintContext context{print_, setup_, ui, font_, top_of_sheet_};
  context.printer = target.get();
  ASSERT_EQ(querno::PrintRun(context), querno::RunOutcome::kPrinted);
  ASSERT_EQ(console.waits.size(), 1u) << target->Remarks();
  EXPECT_NE(console.waits.back().find("dots beyond the right edge of 8.5 in paper. Press a key."),
            std::string::npos)
      << console.waits.back();
}

// A font whose every glyph is solid prints a line of characters as one
// unbroken block of dots: along each dot column across the paper, pins one
// after the other exactly 3 feed units apart, each struck once, over passes,
// sheets and the strips of a page too wide for the page memory. A gap
// between passes or strips would show as a step of 6, an overlap as a
// second strike.
TEST_F(PrintRunPreviewTest, PassesAndStripsJoinWithoutGapOrOverlap) {
  // clang-format off
  struct Case {
    int columns;
    int width_magnification;
    int strip_columns;
    int feed;
    bool double_strike = false;
    bool printhead_slow = false;
  };
  const Case cases[] = {
    {10, 1, 0,  216},               // two bands: passes of 21 and 9 units
    {14, 2, 0,  216},               // four passes of 21 per character
    {7,  1, 0,  180},               // one full band, 24-pin feed
    {10, 3, 0,  216},               // 30 pins: 21, 21, 21, 21 and 6 (last pass of 2 pins)
    {10, 1, 40, 216},               // strips of 40 columns
    {5,  2, 25, 180},
    {10, 1, 0,  216, true},         // every pass struck twice on the same dots
    {10, 1, 40, 216, false, true},  // printhead slow: lead dots as graphics, no spaces
  };
  // clang-format on
  for (const Case& test_case : cases) {
    SCOPED_TRACE(::testing::Message() << test_case.columns << " columns, W " << test_case.width_magnification
                                      << ", strips of " << test_case.strip_columns << ", feed "
                                      << test_case.feed << (test_case.double_strike ? ", double strike" : "")
                                      << (test_case.printhead_slow ? ", printhead slow" : ""));
    const int rows = 8;
    querno::Font solid;
    solid.header.caps_height = rows - 1;
    solid.header.descender_height = 1;
    solid.header.caps_width = test_case.columns - 1;
    solid.header.spacing = 1;
    solid.header.lower_case_height = rows - 1;
    const int bands = querno::Bands(solid.header);
    const int last_band_columns = test_case.columns - 7 * (bands - 1);
    for (int code = querno::kFirstGlyphCode; code <= querno::kLastGlyphCode; ++code) {
      for (int r = 0; r < rows; ++r) {
        for (int b = 1; b <= bands; ++b) {
          const int used = b < bands ? 7 : last_band_columns;
          solid.glyph_data.push_back(static_cast<char>((0x7F << (7 - used)) & 0x7F));
        }
      }
    }
    querno::WriteFont("SOLID", solid);

    const int line_length = 132;
    const int lines = 10;
    std::string text;
    for (int line = 0; line < lines; ++line) text += std::string(line_length, 'X') + "\r\n";
    WriteFile(dir_.path() / "SOLID.PRN", text);
    print_ = querno::PrintSettings{};
    print_.print_file = "SOLID.PRN";
    print_.font_name = "SOLID";
    print_.width_magnification = std::to_string(test_case.width_magnification);
    print_.between_letters = "1";
    print_.between_lines = "0";
    print_.lines_per_page = " 10";
    print_.double_strike = test_case.double_strike ? "Y" : "N";
    setup_.paper_feed = std::to_string(test_case.feed);
    setup_.printhead_slow = test_case.printhead_slow;

    test_support::CapturePrinter target;
    std::optional<std::int64_t> memory;
    // Strips of B columns: B = (memory - 19000) / LinesPerPage.
    if (test_case.strip_columns > 0) memory = 19000 + std::int64_t{lines} * test_case.strip_columns;
    Run(target, memory);
    if (test_case.strip_columns > 0) {
      // Each page and each strip of a page starts with ESC U 1.
      std::size_t starts = 0;
      for (std::size_t at = target.bytes.find("\x1bU\x01"); at != std::string::npos;
           at = target.bytes.find("\x1bU\x01", at + 1)) {
        ++starts;
      }
      EXPECT_EQ(starts, static_cast<std::size_t>((line_length + test_case.strip_columns - 1) /
                                                 test_case.strip_columns));
    }

    PaperSettings paper;
    paper.feed_units_per_inch = test_case.feed;
    SheetCollector collector;
    EscpPrinter printer(paper, collector);
    printer.Feed(target.bytes);
    printer.Finish();
    ASSERT_GE(collector.sheets.size(), 2u) << "the lines run over the foot of the first sheet";

    // Dots along each dot column, from the top of the first sheet.
    std::map<std::int32_t, std::vector<std::int64_t>> columns;
    for (const Sheet& sheet : collector.sheets) {
      for (const Dot& dot : sheet.dots) {
        ASSERT_EQ(dot.strikes, test_case.double_strike ? 2 : 1)
            << "overlap at sheet " << sheet.number << " (" << dot.x << "," << dot.y << ")";
        columns[dot.x].push_back(std::int64_t{sheet.number - 1} * sheet.length + dot.y);
      }
    }
    const int unit = kUnitsPerInch / test_case.feed;
    const std::size_t pins = static_cast<std::size_t>(line_length) *
                             static_cast<std::size_t>(test_case.columns) *
                             static_cast<std::size_t>(test_case.width_magnification);
    ASSERT_EQ(columns.size(), static_cast<std::size_t>(lines * rows));
    for (const auto& [x, ys] : columns) {
      ASSERT_EQ(ys.size(), pins) << "dot column at " << x;
      for (std::size_t i = 1; i < ys.size(); ++i) {
        ASSERT_EQ(ys[i] - ys[i - 1], 3 * unit) << "dot column at " << x << ", pin " << i;
      }
    }
  }
}

}  // namespace
}  // namespace preview
