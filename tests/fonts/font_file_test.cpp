/*
 * Builds font files in memory and on disk and checks how they are packed, parsed, refused and
 * converted from version 1 to version 2. The helpers supply the raw material: one fills a font
 * with a dot pattern, another takes glyphs from it, and a third writes them as version-1 text, so
 * that a conversion can be compared with the font it started from. The first tests work on byte
 * strings alone. The later ones use a fixture with a temporary directory and a scripted console,
 * because loading a version-1 font rewrites its file, leaves a backup and waits for a key, which
 * has to be queued before the load.
 */
#include "querno/fonts/font_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "host/dos_files/dos_error.h"
#include "host/terminal/scripted_console.h"
#include "querno/screen/ui.h"
#include "tests/support/files.h"
#include "tests/support/temp_directory.h"

namespace querno {
namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::WriteFile;

// A font whose glyph of code c has the byte (c % 127) + 1 in every row: no
// two neighbouring slots alike, every byte within 1..127.
Font NumberedFont(const FontHeader& header) {
  // Glyphs are appended in ascending code order, and that order is what gives each one its place
  // in glyph_data: code c starts at (c - kFirstGlyphCode) times the bytes per glyph. Starting the
  // loop elsewhere or changing its direction would shift the letters.
  Font font;
  font.header = header;
  for (int code = kFirstGlyphCode; code <= kLastGlyphCode; ++code) {
    Glyph glyph = BlankGlyph(header);
    for (int row = 0; row < glyph.rows; ++row) {
      // A dot is set where row + column + code divides by 3. In row 0, code 33 sets columns 0 and
      // 3, while code 34 sets columns 2 and 5, so a glyph read from the neighbouring slot shows up
      // as a difference.
      for (int column = 0; column < glyph.columns; ++column)
        glyph.Set(row, column, (row + column + code) % 3 == 0);
    }
    font.glyph_data += PackGlyph(glyph);
  }
  return font;
}

// A version-1 file: the 24 header bytes padded to one record, then one
// record per glyph of `glyphs`, "B" for a set dot and "." otherwise, each
// line closed by CR LF.
std::string Version1File(const std::string& header_text, const FontHeader& h,
                         const std::vector<Glyph>& glyphs) {
  // The 2 added to the columns is the CR LF of each line: a 15 x 6 font has records of (6 + 2) *
  // 15 = 120 bytes.
  const auto record = static_cast<std::size_t>((Columns(h) + 2) * Rows(h));
  std::string bytes = header_text;
  // resize pads a short header but would also cut a long one, so the font must be large enough for
  // its record to hold the header text.
  bytes.resize(record, ' ');
  for (const Glyph& glyph : glyphs) {
    for (int row = 0; row < Rows(h); ++row) {
      for (int column = 0; column < Columns(h); ++column) bytes += glyph.At(row, column) ? 'B' : '.';
      bytes += "\r\n";
    }
  }
  return bytes;
}

// Takes the first `count` glyphs in code order; count may be at most kGlyphCount, which gives the
// whole font. A smaller count makes a version-1 file that ends early.
std::vector<Glyph> GlyphsOf(const Font& font, int count) {
  std::vector<Glyph> glyphs;
  for (int code = kFirstGlyphCode; code < kFirstGlyphCode + count; ++code)
    glyphs.push_back(GetGlyph(font, code));
  return glyphs;
}

// --- The bytes of a file. -------------------------------------------------

TEST(FontFileBytes, TheDefaultNewFontIs3354BytesWithItsHeaderTexts) {
  Font font;  // 12, 5, 1, 8, 3
  font.glyph_data.assign(GlyphDataSize(font.header), '\0');
  Glyph a = BlankGlyph(font.header);
  // Column 0 is the bit 64, column 1 is 32 and column 2 is 16, since bit 128 is not used. "A" is
  // code 65 and the glyphs begin at 33, so 32 glyphs of 15 bytes come before it: 24 + 32 * 15 =
  // 504, the offset read below.
  a.Set(0, 2, true);
  PutGlyph(font, 'A', a);
  const std::string bytes = FontFileBytes(font);
  ASSERT_EQ(bytes.size(), 3354u);
  EXPECT_EQ(bytes.substr(0, 24), "12  5   1   8   3   2   ");
  // File byte 505 (1-based) is the first byte of "A".
  EXPECT_EQ(bytes[504], 16);
  EXPECT_EQ(bytes.substr(504, 15), PackGlyph(a));
  // Of the 3330 glyph bytes only the one with the dot is not zero. Counting starts after the
  // header, which is text.
  EXPECT_EQ(std::count(bytes.begin() + 24, bytes.end(), '\0'), 3329);
}

// Halves go to the even number, so 2.5 gives 2 but 3.5 gives 4. A number at the start counts even
// when letters follow it, a field that starts with a letter gives 0, and a value too large for an
// int stops at the largest int.
TEST(FontHeaderFields, FieldsReadAsRoundedNumbers) {
  struct Case {
    std::string field;
    int value;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"12  ", 12}, {" 12 ", 12}, {"  12", 12}, {"    ", 0}, {"", 0},
      {"2.5 ", 2},  {"3.5 ", 4},  {"12ab", 12}, {"x12 ", 0}, {"-3  ", -3},
      {"1e1 ", 10}, {"9e99", 2147483647},
  };
  // clang-format on
  for (const Case& test_case : cases)
    EXPECT_EQ(ReadHeaderField(test_case.field), test_case.value) << '"' << test_case.field << '"';
}

// Two refusals are told apart by whether a size was written at all. "0" for the only rows is a
// number out of range, while blanks or letters that leave no rows or columns mean there is no
// letter size. "GIF89a" followed by dots has the fields "GIF8" and "9a..", hence 9 columns but 0
// rows. "12  5" would come to 12 x 5, yet it is refused because the five size fields are not
// complete. The sum alone is not enough either: -2 + 5 gives 3 rows, but a negative field is still
// out of range.
TEST(FontHeaderFields, HeadersAreUsableOrRefusedWithAReason) {
  struct Case {
    std::string bytes;
    HeaderFault fault;
    int version;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"12  5   1   8   3   2   ", HeaderFault::kNone,       2},
      {" 12 5   1   8   3    2  ", HeaderFault::kNone,       2},
      {"12  5   1   8   3       ", HeaderFault::kNone,       0},  // four blanks: version 1
      {"12  5   1   8   3   1   ", HeaderFault::kNone,       1},
      {"20  20  2   4   2   2   ", HeaderFault::kNone,       2},  // 22 x 22, the largest
      {"1   1   0   0   0   2   ", HeaderFault::kNone,       2},  // 1 x 1, the smallest
      {"20  20  3   4   2   2   ", HeaderFault::kOutOfRange, 2},  // 23 columns
      {"20  5   1   4   3   2   ", HeaderFault::kOutOfRange, 2},  // 23 rows
      {"0   5   1   0   0   2   ", HeaderFault::kOutOfRange, 2},  // no rows
      {"12  0   0   8   3   2   ", HeaderFault::kOutOfRange, 2},  // no columns
      {"-2  5   1   8   5   2   ", HeaderFault::kOutOfRange, 2},  // a negative field
      {"12  5   1   99  3   2   ", HeaderFault::kOutOfRange, 2},
      // A field without digits reads as 0; only Rows and Columns must
      // come to 1..22.
      {"12  5   1   z7.63   2   ", HeaderFault::kNone,       2},  // LowerCaseHeight 0
      {"12  5   1   ab  3   2   ", HeaderFault::kNone,       2},
      {"12  5   1   8   --  2   ", HeaderFault::kNone,       2},  // DescenderHeight 0: 12 rows
      {"12  5   .   8   3   2   ", HeaderFault::kNone,       2},  // Spacing 0: 5 columns
      {"    5   1   8   3   2   ", HeaderFault::kNone,       2},  // CapsHeight 0: 3 rows
      {"    5   1   8       2   ", HeaderFault::kNoLetterSize, 2},  // no rows at all
      {"12  x   .   8   3   2   ", HeaderFault::kNoLetterSize, 2},  // no columns at all
      {"ab  5   1   99  3   2   ", HeaderFault::kOutOfRange, 2},
      {"GIF89a..................", HeaderFault::kNoLetterSize, 0},
      {"12  5",                    HeaderFault::kNoLetterSize, 0},  // cut short
      {"12  5   1   8   3   ",     HeaderFault::kNone,       0},  // the five fields, no version
      {"",                         HeaderFault::kNoLetterSize, 0},
  };
  // clang-format on
  for (const Case& test_case : cases) {
    // A blank or absent version field is reported here as 0; it is ParseFont that turns it into
    // version 1.
    const FontFileHeader h = ParseFontHeader(test_case.bytes);
    EXPECT_EQ(h.fault, test_case.fault) << '"' << test_case.bytes << '"';
    EXPECT_EQ(h.version, test_case.version) << '"' << test_case.bytes << '"';
  }
  // Fields are cut every four characters, not at blanks: "z7.63" splits into "z7.6", which reads
  // as 0, and "3   ", the descender height.
  EXPECT_EQ(ParseFontHeader("12  5   1   z7.63   2   ").header, (FontHeader{12, 5, 1, 0, 3}));
  EXPECT_EQ(ParseFontHeader("    5   1   8   3   2   ").header, (FontHeader{0, 5, 1, 8, 3}));
  const FontFileHeader h = ParseFontHeader(" 12 5   1   8   3    2  ");
  EXPECT_EQ(h.header, FontHeader{});
}

TEST(FontHeaderFields, RefusalsNameTheFileAndFitAMessageBox) {
  for (const std::string header :
       {"    5   1   8       2   ", "20  20  3   4   2   2   ", "-2  5   1   8   5   2   "}) {
    // The longest name of eight letters plus extension is used, so that the 74-character limit is
    // tested with the file name at its full width.
    const std::string message = RefusalMessage("ABCDEFGH.FNT", ParseFontHeader(header));
    EXPECT_EQ(message.rfind("ABCDEFGH.FNT ", 0), 0u) << message;
    EXPECT_LE(message.size(), 74u) << message;
  }
  // Rows come first in the text: 20 + 2 = 22 rows and 20 + 3 = 23 columns, of which only the
  // columns are too many.
  EXPECT_EQ(RefusalMessage("X.FNT", ParseFontHeader("20  20  3   4   2   2   ")),
            "X.FNT cannot be used: letters of 22 x 23 dots (22 x 22 at most).");
}

TEST(ParseFont, AShortFileReadsItsMissingBytesAsBlank) {
  const Font full = NumberedFont(FontHeader{});
  const std::string bytes = FontFileBytes(full);
  // The lengths are the header alone, one glyph byte, everything up to just before "A", and a file
  // lacking only its last byte.
  for (std::size_t length : {std::size_t{24}, std::size_t{25}, std::size_t{504}, std::size_t{3353}}) {
    const ParsedFont parsed = ParseFont(bytes.substr(0, length));
    ASSERT_TRUE(parsed.ok());
    ASSERT_EQ(parsed.font.glyph_data.size(), 3330u);
    EXPECT_EQ(parsed.font.glyph_data.substr(0, length - 24), full.glyph_data.substr(0, length - 24))
        << length;
    EXPECT_EQ(parsed.font.glyph_data.find_first_not_of('\0', length - 24), std::string::npos) << length;
  }
}

TEST(ParseFont, ALongerFileIsReadOnlyToTheEndOfTheGlyphs) {
  const Font font = NumberedFont(FontHeader{});
  // The extra bytes have seven dots set, so any of them taken into the font would change the
  // comparison.
  const ParsedFont parsed = ParseFont(FontFileBytes(font) + std::string(500, '\x7F'));
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed.font.glyph_data, font.glyph_data);
}

// Bit 128 and the bits of columns beyond Columns never reach the rest of the
// program, whatever the file holds.
TEST(ParseFont, BitsOutsideTheCellAreCleared) {
  FontHeader h;
  h.caps_width = 7;
  h.spacing = 2;  // 9 columns: the second band holds two
  std::string bytes = "12  7   2   8   3   2   " + std::string(GlyphDataSize(h), '\xFF');
  const ParsedFont parsed = ParseFont(bytes);
  ASSERT_TRUE(parsed.ok());
  // With 9 columns a row takes two bytes, one per band, stored next to each other. 0xFF loses bit
  // 128 in the first band and becomes 0x7F; in the second only columns 7 and 8 remain, 64 + 32 =
  // 0x60.
  EXPECT_EQ(parsed.font.glyph_data.substr(0, 4), std::string("\x7F\x60\x7F\x60"));
}

// The count includes the header record, so a full font has 222 + 1 = 223. Exact halves show the
// rounding: 26820 / 120 = 223.5 gives 224, but 26700 / 120 = 222.5 gives 222, and 60 bytes give 0
// where 61 give 1.
TEST(Version1, RecordCountIsTheLengthOverTheRecordRoundedHalfToEven) {
  const FontHeader h;  // records of 8 x 15 = 120 bytes
  EXPECT_EQ(Version1RecordLength(h), 120);
  // clang-format off
  const std::vector<std::pair<std::int64_t, std::int64_t>> cases = {
      {26760, 223}, {26759, 223}, {26820, 224}, {26700, 222}, {26701, 223},
      {60, 0}, {61, 1}, {180, 2}, {0, 0},
  };
  // clang-format on
  for (const auto& [length, count] : cases) EXPECT_EQ(Version1RecordCount(h, length), count) << length;
}

TEST(Version1, RecordsConvertToTheSameGlyphs) {
  const Font font = NumberedFont(FontHeader{});
  const std::string v1 = Version1File("12  5   1   8   3       ", font.header, GlyphsOf(font, kGlyphCount));
  ASSERT_EQ(v1.size(), 26760u);
  const ParsedFont parsed = ParseFont(v1);
  ASSERT_TRUE(parsed.ok());
  // The glyphs are already in the packed form, but version still tells what the file was. LoadFont
  // is the step that reports 2 after converting.
  EXPECT_EQ(parsed.font.version, 1);
  EXPECT_EQ(parsed.font.glyph_data, font.glyph_data);
}

TEST(Version1, AShortFileConvertsWithTheMissingLettersBlank) {
  FontHeader h;
  h.caps_width = 8;
  h.spacing = 2;  // two bands, records of 12 x 15 = 180 bytes
  const Font font = NumberedFont(h);
  // The header record, 100 glyph records, and a little over half of the
  // record of the 101st glyph (91 bytes: seven whole lines and a bit), which
  // therefore counts.
  const std::string full = Version1File("12  8   2   8   3   1   ", h, GlyphsOf(font, 101));
  // 101 records are the header and 100 glyphs. The 91 bytes after them are just over half of 180,
  // so the count rounds up to 102; with 90 it would be exactly 101.5 and still go to the even 102,
  // whereas 89 would drop the glyph.
  const std::string v1 = full.substr(0, 101 * 180 + 91);
  ASSERT_EQ(Version1RecordCount(h, static_cast<std::int64_t>(v1.size())), 102);
  const ParsedFont parsed = ParseFont(v1);
  ASSERT_TRUE(parsed.ok());
  ASSERT_EQ(parsed.font.glyph_data.size(), GlyphDataSize(h));
  const std::size_t glyph = static_cast<std::size_t>(BytesPerGlyph(h));
  EXPECT_EQ(parsed.font.glyph_data.substr(0, 100 * glyph), font.glyph_data.substr(0, 100 * glyph));
  // The cut glyph keeps its seven whole rows; the rest of the font is blank.
  EXPECT_EQ(parsed.font.glyph_data.substr(100 * glyph, 14), font.glyph_data.substr(100 * glyph, 14));
  // Two bytes per row make the seven whole rows 14 bytes. The eighth row was cut in the middle, so
  // its two bytes are left out of both checks and the blank part is tested from byte 16.
  EXPECT_EQ(parsed.font.glyph_data.find_first_not_of('\0', 100 * glyph + 16), std::string::npos);
}

// --- Files. ---------------------------------------------------------------

class FontFiles : public ::testing::Test {
 protected:
  // The tests compare screen attributes with ui.colors, so the colors must be set before any font
  // is loaded. File names in the tests are relative and land in the temporary directory.
  void SetUp() override { ApplyColorDefaults(ui.colors, false); }
  test_support::TempDirectory dir_{"querno-fonts"};
  host::ScriptedConsole console;
  Ui ui{console};
};

TEST_F(FontFiles, WriteFontReplacesTheFileAtExactlyItsLength) {
  // The old file is longer than the new one, so bytes left over from it would show in the size.
  // The blanks round the name passed to WriteFont must not become part of the file name.
  WriteFile("NORMAL.FNT", std::string(19560, 'x'));
  const Font font = NumberedFont(FontHeader{});
  WriteFont("  NORMAL ", font);
  EXPECT_EQ(ReadFile("NORMAL.FNT"), FontFileBytes(font));
  EXPECT_EQ(ReadFile("NORMAL.FNT").size(), 3354u);
  EXPECT_EQ(ReadFontDimensions("NORMAL"), FontHeader{});
  const Font loaded = LoadFont(ui, "NORMAL");
  EXPECT_EQ(loaded.header, font.header);
  EXPECT_EQ(loaded.glyph_data, font.glyph_data);
  EXPECT_EQ(console.presents(), 0);  // a version-2 font shows nothing
}

TEST_F(FontFiles, FontFilesAreFoundWithoutRegardToCase) {
  WriteFile("small.fnt", FontFileBytes(NumberedFont(FontHeader{})));
  EXPECT_EQ(LoadFont(ui, "SMALL").glyph_data.size(), 3330u);
  WriteFont("SMALL", NumberedFont(FontHeader{}));
  // This check needs a file system that tells upper from lower case; on one that does not,
  // SMALL.FNT would name the existing file.
  EXPECT_FALSE(fs::exists("SMALL.FNT"));  // the file kept its spelling
}

TEST_F(FontFiles, AMissingFontIsFileNotFound) {
  // The error is caught by hand because its code is checked as well as its type. FAIL ends the
  // test if nothing is thrown.
  try {
    LoadFont(ui, "NOWHERE");
    FAIL() << "no error";
  } catch (const host::DosError& error) {
    EXPECT_EQ(error.code(), host::ErrorCode::kFileNotFound);
  }
  EXPECT_THROW(ReadFontDimensions("NOWHERE"), host::DosError);
}

TEST_F(FontFiles, AnUnusableHeaderIsRefusedAndNothingIsWritten) {
  // 30 + 3 makes 33 rows. The blank version field also marks it as version 1, so the test covers a
  // file that would otherwise be converted: it must keep its bytes and get no backup.
  const std::string bytes = "30  5   1   8   3       " + std::string(4000, 'B');
  WriteFile("BAD.FNT", bytes);
  try {
    LoadFont(ui, "BAD");
    FAIL() << "no refusal";
  } catch (const FontRefused& refused) {
    EXPECT_EQ(std::string(refused.what()),
              "BAD.FNT cannot be used: letters of 33 x 6 dots (22 x 22 at most).");
  }
  EXPECT_THROW(ReadFontDimensions("BAD"), FontRefused);
  EXPECT_EQ(ReadFile("BAD.FNT"), bytes);
  EXPECT_FALSE(fs::exists("BAD.V1"));
  EXPECT_EQ(console.presents(), 0);
}

// The whole conversion: 223 records of 15 x 6 become a 3354-byte version-2
// file, the old file is kept as NAME.V1, and the notice waits for a key.
TEST_F(FontFiles, AVersion1FontIsConvertedAndKeptAsV1) {
  const Font font = NumberedFont(FontHeader{});
  const std::string v1 = Version1File("12  5   1   8   3       ", font.header, GlyphsOf(font, kGlyphCount));
  ASSERT_EQ(v1.size(), 26760u);
  WriteFile("OLDFONT.FNT", v1);
  // The key has to be queued before the load, which waits for it while the notice is up. KeysLeft
  // being 0 afterwards shows that it was read.
  console.Push('x');
  const Font loaded = LoadFont(ui, "OLDFONT");

  EXPECT_EQ(loaded.version, 2);
  EXPECT_EQ(loaded.header, FontHeader{});
  EXPECT_EQ(loaded.glyph_data, font.glyph_data);
  EXPECT_EQ(ReadFile("OLDFONT.FNT"), FontFileBytes(font));
  EXPECT_EQ(ReadFile("OLDFONT.FNT").size(), 3354u);
  EXPECT_EQ(ReadFile("OLDFONT.V1"), v1);
  EXPECT_EQ(console.KeysLeft(), 0u);

  const host::VideoMemory& screen = console.presented();
  const std::vector<std::pair<int, std::string>> lines = {
      {16, "  This font is still in the Version 1 format. "},
      {17, "  It is being converted to Version 2 now.     "},
      {18, "  The old version 1 font will be saved with   "},
      {19, "  an extension of V1.                         "},
      {21, "  Press any key when ready to move on...      "},
  };
  for (const auto& [row, text] : lines) {
    // RowText gives a string counted from 0 while At counts columns from 1, so offset 19 and
    // column 20 are the same cell.
    EXPECT_EQ(host::RowText(screen, row).substr(19, text.size()), text) << "row " << row;
    EXPECT_EQ(screen.At(row, 20).attribute, ui.colors[Role::kMessage]) << "row " << row;
  }

  // Once converted it stays version 2: no notice, no key.
  const int presents = console.presents();
  EXPECT_EQ(LoadFont(ui, "OLDFONT").glyph_data, font.glyph_data);
  EXPECT_EQ(console.presents(), presents);
}

TEST_F(FontFiles, AnExistingV1FileIsKeptAndTheFontFileOverwritten) {
  const Font font = NumberedFont(FontHeader{});
  WriteFile("OLDFONT.FNT", Version1File("12  5   1   8   3       ", font.header, GlyphsOf(font, 10)));
  WriteFile("OLDFONT.V1", "older backup");
  console.Push(13);
  const Font loaded = LoadFont(ui, "OLDFONT");
  EXPECT_EQ(ReadFile("OLDFONT.V1"), "older backup");
  EXPECT_EQ(ReadFile("OLDFONT.FNT").size(), 3354u);
  // Ten glyphs of 15 bytes are the 150 bytes the short file supplied. The other letters are blank,
  // yet the rewritten file has the full 3354 bytes.
  const std::size_t ten = 10 * 15;
  EXPECT_EQ(loaded.glyph_data.substr(0, ten), font.glyph_data.substr(0, ten));
  EXPECT_EQ(loaded.glyph_data.find_first_not_of('\0', ten), std::string::npos);
}

TEST_F(FontFiles, AVersion1FileWithAnUnusableHeaderIsRefusedBeforeAnyNotice) {
  WriteFile("OLDFONT.FNT", "12  5   1   8   30      " + std::string(1000, 'B'));
  EXPECT_THROW(LoadFont(ui, "OLDFONT"), FontRefused);
  EXPECT_FALSE(fs::exists("OLDFONT.V1"));
  // Row 16 is where the notice has its first line, with the words "Version 1". Here 12 + 30 = 42
  // rows must be refused before that is drawn, so no key is queued.
  EXPECT_EQ(host::RowText(ui.video, 16).find("Version 1"), std::string::npos);
}

}  // namespace
}  // namespace querno
