#include "querno/font_screens/font_sample.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "font_screens_harness.h"
#include "host/dos_files/cp437.h"
#include "host/dos_files/dos_error.h"
#include "host/dos_files/utf8.h"
#include "host/terminal/keys.h"
#include "querno/font_screens/letter_editor.h"
#include "querno/printing/print_run.h"
#include "querno/screen/text.h"
#include "tests/support/capture_printer.h"

namespace querno {
namespace {

namespace fs = std::filesystem;
namespace keys = host::keys;
using test_support::ReadFile;
using test_support::WriteFile;
using testing::BuildTestFontList;
using testing::FontScreensTest;

// The golden sample, kept in UTF-8 with one line per line so that it can be
// read; each character stands for its code page 437 code.
std::string GoldenSample(const std::string& font_file_line) {
  std::ifstream in(test_support::FixturePath("font_sample/EXAMPLE.txt"), std::ios::binary);
  EXPECT_TRUE(in.good());
  std::string bytes;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (first) {
      line = font_file_line;
      first = false;
    }
    std::string cp437;
    for (std::size_t i = 0; i < line.size();) {
      const std::size_t at = i;
      const std::optional<char32_t> code_point = host::NextUtf8(line, i);
      EXPECT_TRUE(code_point.has_value()) << "not UTF-8 at byte " << at << " of " << line;
      const std::optional<std::uint8_t> code = host::UnicodeToCp437(code_point.value_or(U'?'));
      EXPECT_TRUE(code.has_value()) << "U+" << std::hex << static_cast<unsigned>(code_point.value_or(U'?'));
      cp437 += static_cast<char>(code.value_or('?'));
    }
    bytes += cp437 + "\r\n";
  }
  return bytes;
}

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  EXPECT_EQ(start, bytes.size()) << "text after the last CR LF";
  return lines;
}

TEST(SampleFile, EqualsTheGoldenSampleByteForByte) {
  EXPECT_EQ(SampleFileBytes("NORMAL"), GoldenSample("NORMAL.FNT"));
  EXPECT_EQ(SampleFileBytes(" MY "), GoldenSample("MY.FNT"));
}

TEST(SampleFile, LineEndsAndHighCharacters) {
  const std::vector<std::string> lines = Lines(SampleFileBytes("NORMAL"));
  ASSERT_EQ(lines.size(), 43u);
  EXPECT_EQ(lines[5].back(), '\x7F');
  EXPECT_EQ(lines[21].back(), '\xFE');
  EXPECT_EQ(lines[12].substr(0, 2), "\x80 ");
  EXPECT_EQ(lines[13].substr(0, 2), " \x8D");
  for (std::size_t i = 23; i < 43; ++i) {
    if (!lines[i].empty()) {
      EXPECT_EQ(lines[i].size(), 26u) << "line " << i + 1;
    }
  }
  EXPECT_EQ(SampleFileBytes("NORMAL").find('\xFF'), std::string::npos);
  // Every character from 128 to 254 is there once on lines 13 to 22.
  std::string high;
  for (std::size_t i = 12; i < 22; ++i) {
    for (char c : lines[i]) {
      if (c != ' ') high += c;
    }
  }
  ASSERT_EQ(high.size(), 127u);
  for (int code = 128; code <= 254; ++code)
    EXPECT_EQ(static_cast<unsigned char>(high[static_cast<std::size_t>(code - 128)]), code);
}

TEST(SampleSettings, TopMarginFollowsTheRows) {
  // 15 rows: (960 - 17 x 43) / 240 = 229 / 240, a little over 0.95 inch.
  EXPECT_EQ(SampleTopMargin(15), " .95");
  EXPECT_NEAR(NumericValue(SampleTopMargin(15)), 229.0 / 240.0, 0.005);
  // 22 rows: 960 - 24 x 43 is negative.
  EXPECT_EQ(SampleTopMargin(22), "  0");
  EXPECT_EQ(SampleTopMargin(4), "2.92");  // 2.925 in single precision is a little below
  for (int rows = 4; rows <= 22; ++rows) EXPECT_LE(SampleTopMargin(rows).size(), 4u) << rows;
}

TEST(SampleSettings, FixedFieldsAndKeptOnes) {
  PrintSettings print;
  print.font_name = "MINE";
  print.glue_lines = " 12";
  SetSampleSettings(print, 15);
  EXPECT_EQ(print.print_file, "EXAMPLE.$$$");
  EXPECT_EQ(print.font_name, "MINE");
  EXPECT_EQ(print.start_page, " 1");
  EXPECT_EQ(print.double_strike, "N");
  EXPECT_EQ(print.paper_width, " 8.5");
  EXPECT_EQ(print.paper_height, "11.0");
  EXPECT_EQ(print.width_magnification, "1");
  EXPECT_EQ(print.height_magnification, "1");
  EXPECT_EQ(print.left_margin, "  1");
  EXPECT_EQ(print.top_margin, " .95");
  EXPECT_EQ(print.between_letters, "  1");
  EXPECT_EQ(print.between_lines, "  1");
  EXPECT_EQ(print.lines_per_page, " 43");
  EXPECT_EQ(print.glue_lines, " 12");
}

class SamplePrintoutTest : public FontScreensTest {
 protected:
  void SetUp() override {
    FontScreensTest::SetUp();
    font.header = FontHeader{};
    font.glyph_data.assign(GlyphDataSize(font.header), '\0');
    print.font_name = "SAMPLE";
    // What the print run would find when it starts.
    on_ready = [this] {
      sample_seen = ReadFile("EXAMPLE.$$$");
      font_file_seen = ReadFile("SAMPLE.FNT");
      settings_seen = print;
      return RunOutcome::kPrinted;
    };
  }
  std::string sample_seen;
  std::string font_file_seen;
  PrintSettings settings_seen;
};

TEST_F(SamplePrintoutTest, PWritesTheFontAndTheSampleThenDeletesItAndEditsAfresh) {
  Glyph a = BlankGlyph(font.header);
  a.Set(0, 0, true);
  PutGlyph(font, 'A', a);
  const Font saved = font;
  // A dot drawn and not saved, the cursor moved, then P; back in the editor
  // the letter is as saved and the cursor in the middle again.
  Keys({keys::kSpace, keys::kRight, 'p', keys::kEnter});
  EditLetter(context);

  EXPECT_EQ(ready_calls, 1);
  EXPECT_EQ(sample_seen, SampleFileBytes("SAMPLE"));
  EXPECT_EQ(font_file_seen, FontFileBytes(saved));
  EXPECT_EQ(settings_seen.print_file, "EXAMPLE.$$$");
  EXPECT_EQ(settings_seen.top_margin, " .95");
  EXPECT_EQ(print.lines_per_page, " 43");  // kept after the printout
  EXPECT_FALSE(fs::exists("EXAMPLE.$$$"));
  EXPECT_EQ(Row(23, -1).substr(32, 4), "R=8 ");
  EXPECT_EQ(Row(23, -1).substr(39, 4), "C=3 ");
  // The dot drawn before P is gone; Enter saved the letter as it was.
  EXPECT_EQ(font.glyph_data, saved.glyph_data);
}

TEST_F(SamplePrintoutTest, TooLargeForThePrintRunEndsTheFontScreens) {
  WriteFile("OTHER.FNT", FontFileBytes(font));
  BuildTestFontList(font_list, print.font_name);
  on_ready = [] { return RunOutcome::kTooLarge; };
  Type("new");
  Keys({keys::kF10, keys::kEnter, 'p'});
  FontScreens(context, true);  // returns: the main menu follows
  EXPECT_EQ(ready_calls, 1);
  EXPECT_EQ(console.KeysLeft(), 0u);
  EXPECT_EQ(list_builds, 0);
  EXPECT_FALSE(fs::exists("EXAMPLE.$$$"));
  EXPECT_EQ(ReadFile("NEW.FNT"), FontFileBytes(font));
}

TEST_F(SamplePrintoutTest, AFailingPrintRunStillDeletesTheSample) {
  on_ready = []() -> RunOutcome { throw host::DosError(host::ErrorCode::kDeviceIoError, "printer"); };
  EXPECT_THROW(PrintFontSample(context), host::DosError);
  EXPECT_FALSE(fs::exists("EXAMPLE.$$$"));
  EXPECT_TRUE(fs::exists("SAMPLE.FNT"));
}

// The sample through the real confirmation and print run.
class SampleThroughThePrintRunTest : public FontScreensTest {
 protected:
  void SetUp() override {
    FontScreensTest::SetUp();
    font.header = FontHeader{};
    font.glyph_data.assign(GlyphDataSize(font.header), '\0');
    Glyph a = BlankGlyph(font.header);
    for (int row = 0; row < 12; ++row) a.Set(row, 0, true);
    PutGlyph(font, 'A', a);
    print.font_name = "SAMPLE";
    on_ready = [this] {
      PrintContext run(print, setup, ui, font, top_of_sheet);
      run.printer = &printer;
      outcome = ReadyToPrint(run);
      sample_existed = fs::exists("EXAMPLE.$$$");
      // The print run polls the keyboard between passes; the key that
      // leaves the editor comes after it.
      Keys({keys::kEsc});
      return *outcome;
    };
  }
  SetupSettings setup;
  bool top_of_sheet = true;
  test_support::CapturePrinter printer;
  std::optional<RunOutcome> outcome;
  bool sample_existed = false;
};

TEST_F(SampleThroughThePrintRunTest, EscAtTheReadyMessagePrintsNothingAndDeletesTheSample) {
  console.set_polls_return_nothing(true);
  Keys({'p', keys::kEsc});
  EditLetter(context);
  EXPECT_EQ(outcome, RunOutcome::kNotStarted);
  EXPECT_TRUE(printer.bytes.empty());
  EXPECT_FALSE(fs::exists("EXAMPLE.$$$"));
  // The message was up when Esc was pressed; then the editor came back.
  EXPECT_NE(Row(9, 1).find("Ready to start printing. When the printer is ready, press a key."),
            std::string::npos);
  EXPECT_EQ(Row(23, 2).substr(32, 4), "R=8 ");
}

TEST_F(SampleThroughThePrintRunTest, AnyOtherKeyPrintsTheSamplePage) {
  console.set_polls_return_nothing(true);
  Keys({'p', keys::kEnter});
  EditLetter(context);
  EXPECT_EQ(outcome, RunOutcome::kPrinted);
  EXPECT_TRUE(sample_existed);
  EXPECT_FALSE(fs::exists("EXAMPLE.$$$"));
  // Graphics (ESC L) for the letters, and the font as written before the run.
  EXPECT_NE(printer.bytes.find("\x1BL"), std::string::npos);
  EXPECT_EQ(ReadFile("SAMPLE.FNT"), FontFileBytes(font));
  EXPECT_EQ(print.lines_per_page, " 43");
}

}  // namespace
}  // namespace querno
