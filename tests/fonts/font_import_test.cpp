#include "tools/font/font_import.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "tools/font/bdf_export.h"
#include "tools/font/glyph_sheet.h"
#include "tools/font/gzip.h"
#include "tools/font/psf_reader.h"

namespace querno::font_tool {
namespace {

// --- Small fonts made here. -----------------------------------------------

struct BdfChar {
  char32_t code;
  std::string bbx;                // "w h x y"
  // One string for each of the h rows in bbx, filled on the right to whole bytes: the six dots
  // .###.. are 70.
  std::vector<std::string> rows;  // hex rows
};

// Gives all characters the same advance, width. The bounding box starts descent rows below the
// baseline, so with ascent 6 and descent 2 a character filling a 6-dot cell has the BBX "6 8 0
// -2".
std::string Bdf(const std::vector<BdfChar>& chars, int ascent, int descent, int width,
                const std::string& extra_properties = "") {
  // Four properties are written below, and each newline in extra_properties counts as one more, so
  // an extra property must end in a newline: "X_HEIGHT 4\n" makes 5.
  const int properties =
      4 + static_cast<int>(std::count(extra_properties.begin(), extra_properties.end(), '\n'));
  std::string bdf = "STARTFONT 2.1\nFONT -test-fixed-medium-r-normal--8-80-72-72-C-60-ISO10646-1\n";
  bdf += "SIZE " + std::to_string(ascent + descent) + " 72 72\n";
  bdf += "FONTBOUNDINGBOX " + std::to_string(width) + " " + std::to_string(ascent + descent) + " 0 -" +
         std::to_string(descent) + "\n";
  bdf += "STARTPROPERTIES " + std::to_string(properties) + "\n";
  bdf += "FONT_ASCENT " + std::to_string(ascent) + "\nFONT_DESCENT " + std::to_string(descent) + "\n";
  bdf += "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n" + extra_properties;
  bdf += "ENDPROPERTIES\nCHARS " + std::to_string(chars.size()) + "\n";
  for (const BdfChar& c : chars) {
    bdf += "STARTCHAR c" + std::to_string(c.code) + "\nENCODING " + std::to_string(c.code) + "\n";
    bdf += "SWIDTH 750 0\nDWIDTH " + std::to_string(width) + " 0\nBBX " + c.bbx + "\nBITMAP\n";
    for (const std::string& row : c.rows) bdf += row + "\n";
    bdf += "ENDCHAR\n";
  }
  return bdf + "ENDFONT\n";
}

// Big-endian numbers, as TrueType files hold them.
std::string Be16(int v) {
  // The cast wraps a negative value to two's complement: the descender -200 becomes 0xFF38,
  // written as FF 38.
  const auto u = static_cast<std::uint16_t>(v);
  return {static_cast<char>(u >> 8), static_cast<char>(u & 0xFF)};
}
std::string Be32(std::uint32_t v) {
  return Be16(static_cast<int>(v >> 16)) + Be16(static_cast<int>(v & 0xFFFF));
}

// A scalable TrueType font of 1000 units to the em (ascender 800, descender
// 200, advance 600) with two glyphs, each a filled box: "H" from (100, 0)
// to (300, 200) and "x" from (100, 0) to (300, 100). Small boxes, so that
// even a huge pixel size renders in little memory where it is rendered.
std::string TrueTypeBoxes() {
  struct Box {
    int x0, y0, x1, y1;
  };
  const std::vector<Box> boxes = {{100, 0, 300, 200}, {100, 0, 300, 100}};
  std::string glyf;
  // loca holds one entry more than there are glyphs, each a byte offset halved; two equal entries
  // mark an empty glyph. A box takes 34 bytes, so the list becomes 0, 0, 17, 34.
  std::string loca = Be16(0) + Be16(0);  // glyph 0, .notdef, is empty
  for (const Box& b : boxes) {
    glyf += Be16(1) + Be16(b.x0) + Be16(b.y0) + Be16(b.x1) + Be16(b.y1);  // one contour and its bounds
    // The 3 is the index of the contour's last point. A flag with only the on-curve bit set also
    // says that both deltas of the point are full 16-bit words, as the next two lines write them.
    glyf += Be16(3) + Be16(0) + std::string(4, '\x01');                 // 4 points, no code, all on the curve
    // The deltas walk from the lower left corner up, right and down: the first box has the points
    // (100, 0), (100, 200), (300, 200) and (300, 0).
    for (int x : {b.x0, 0, b.x1 - b.x0, 0}) glyf += Be16(x);            // x deltas
    for (int y : {b.y0, b.y1 - b.y0, 0, b.y0 - b.y1}) glyf += Be16(y);  // y deltas
    loca += Be16(static_cast<int>(glyf.size() / 2));
  }
  const int glyphs = 1 + static_cast<int>(boxes.size());
  std::string head =
      Be32(0x00010000) + Be32(0x00010000) + Be32(0) + Be32(0x5F0F3CF5) + Be16(0x000B) + Be16(1000);
  head += std::string(16, '\0') + Be16(0) + Be16(-200) + Be16(600) + Be16(800);
  // The second last field selects the halved 16-bit offsets and must agree with the way loca is
  // built above.
  head += Be16(0) + Be16(8) + Be16(2) + Be16(0) + Be16(0);
  std::string hhea =
      Be32(0x00010000) + Be16(800) + Be16(-200) + Be16(0) + Be16(600) + Be16(0) + Be16(0) + Be16(600);
  hhea += Be16(1) + Be16(0) + Be16(0) + std::string(8, '\0') + Be16(0) + Be16(glyphs);
  std::string maxp = Be32(0x00010000) + Be16(glyphs) + Be16(4) + Be16(1) + Be16(0) + Be16(0) + Be16(2);
  maxp += std::string(18, '\0');
  std::string hmtx;
  // hhea announces one metric per glyph, so each gets a full record: the advance and the left side
  // bearing, which for both boxes is their left edge, 100.
  for (int g = 0; g < glyphs; ++g) hmtx += Be16(600) + Be16(g == 0 ? 0 : 100);
  // cmap format 4: "H" -> 1, "x" -> 2, and the closing segment.
  std::string cmap4 = Be16(4) + Be16(16 + 8 * 3) + Be16(0) + Be16(6) + Be16(4) + Be16(1) + Be16(2);
  // All end codes come first, then a padding word, then all start codes. A segment covers one
  // character, and its glyph is code plus delta modulo 65536: 'H' + (1 - 'H') is 1, and 0xFFFF + 1
  // wraps to 0, the empty glyph.
  cmap4 += Be16('H') + Be16('x') + Be16(0xFFFF) + Be16(0) + Be16('H') + Be16('x') + Be16(0xFFFF);
  cmap4 += Be16(1 - 'H') + Be16(2 - 'x') + Be16(1) + Be16(0) + Be16(0) + Be16(0);
  const std::string cmap = Be16(0) + Be16(1) + Be16(3) + Be16(1) + Be32(12) + cmap4;

  const std::vector<std::pair<std::string, std::string>> tables = {
      {"cmap", cmap}, {"glyf", glyf}, {"head", head}, {"hhea", hhea},
      {"hmtx", hmtx}, {"loca", loca}, {"maxp", maxp}};
  std::string font = Be32(0x00010000) + Be16(static_cast<int>(tables.size())) + Be16(64) + Be16(2) + Be16(48);
  std::string data;
  // Table data begins behind the 12-byte header and the 16-byte directory entries: at 124 for
  // seven tables.
  std::size_t offset = 12 + 16 * tables.size();
  for (const auto& [tag, table] : tables) {
    // The entry is made before the table is appended, while data.size() is still where the table
    // will start. It records the unpadded length; the padding only keeps the next table on a
    // 4-byte boundary.
    font += tag + Be32(0) + Be32(static_cast<std::uint32_t>(offset + data.size())) +
            Be32(static_cast<std::uint32_t>(table.size()));
    data += table + std::string((4 - table.size() % 4) % 4, '\0');
  }
  return font + data;
}

std::string Le32(std::uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// An 8 x 8 PSF2 font; `table` maps each glyph to its UTF-8 entries.
std::string Psf2(const std::vector<std::string>& glyphs, const std::vector<std::string>& table) {
  std::string psf = "\x72\xB5\x4A\x86";
  // The damage tests patch this header by offset: header size at 8, glyph count at 16, bytes per
  // glyph at 20 and width at 28. Reordering the words would make those tests damage other fields.
  psf += Le32(0) + Le32(32) + Le32(table.empty() ? 0 : 1) + Le32(static_cast<std::uint32_t>(glyphs.size()));
  psf += Le32(8) + Le32(8) + Le32(8);
  for (const std::string& g : glyphs) psf += g;
  // 0xFF closes the entry of one glyph, so the table needs an entry for each glyph, in glyph
  // order.
  for (const std::string& entry : table) psf += entry + "\xFF";
  return psf;
}

std::string Gzip(const std::string& data) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own.
  EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // With room for the worst case, a single deflate call with Z_FINISH can complete; total_out then
  // tells how much to keep.
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Rows of a glyph as the bytes of an 8-wide bitmap (PSF) from a picture.
std::string Rows8(const std::vector<std::string>& picture) {
  std::string bytes;
  for (const std::string& line : picture) {
    unsigned value = 0;
    for (std::size_t i = 0; i < line.size() && i < 8; ++i) {
      // The leftmost dot is the highest bit: "#...#..." gives 0x80 | 0x08 = 0x88.
      if (line[i] == '#') value |= 0x80u >> i;
    }
    bytes.push_back(static_cast<char>(value));
  }
  return bytes;
}

// The packed bytes of a picture ("#" a dot) for a font of this header.
std::string Packed(const FontHeader& header, const std::vector<std::string>& picture) {
  Glyph glyph = BlankGlyph(header);
  // A picture smaller than the cell leaves the other rows and columns blank, and a larger one is
  // cut to the cell.
  for (int r = 0; r < glyph.rows && r < static_cast<int>(picture.size()); ++r) {
    const std::string& line = picture[static_cast<std::size_t>(r)];
    for (int c = 0; c < glyph.columns && c < static_cast<int>(line.size()); ++c) {
      glyph.Set(r, c, line[static_cast<std::size_t>(c)] == '#');
    }
  }
  return PackGlyph(glyph);
}

std::string GlyphBytes(const Font& font, int code) {
  // The slice keeps its zero bytes, so expected strings need an explicit length; a bare literal
  // would end at its first zero.
  return font.glyph_data.substr(GlyphOffset(font.header, code),
                                static_cast<std::size_t>(BytesPerGlyph(font.header)));
}

// clang-format off
const std::vector<std::string> kLetterH = {
    "#...#...",
    "#...#...",
    "#####...",
    "#...#...",
    "#...#...",
    "#...#...",
    "........",
    "........",
};
const std::vector<std::string> kLetterA = {
    ".###....",
    "#...#...",
    "#####...",
    "#...#...",
    "#...#...",
    "#...#...",
    "........",
    "........",
};
// clang-format on

// --- BDF through FreeType. ------------------------------------------------

TEST(ImportBdf, KnownGlyphsGiveTheExpectedBytes) {
  // 6 x 8 cell, baseline 2 rows above the bottom; "." is a 1 x 1 bitmap
  // placed by its BBX offsets; there is no U+00DF, but U+03B2 stands in.
  const std::string bdf = Bdf(
      {
          {U'A', "6 8 0 -2", {"70", "88", "F8", "88", "88", "88", "00", "00"}},
          {U'.', "1 1 2 0", {"80"}},
          {0x03B2, "6 8 0 -2", {"70", "88", "F0", "88", "F0", "80", "80", "00"}},
          {0x2500, "6 8 0 -2", {"00", "00", "00", "FC", "00", "00", "00", "00"}},
      },
      6, 2, 6, "X_HEIGHT 4\n");
  const ImportResult result = ImportFontFile(bdf, ImportOptions{});
  ASSERT_TRUE(result.font) << result.error;
  const Font& font = *result.font;
  // Without options the header follows the file: 6 rows above the baseline, 2 below, the x height
  // from X_HEIGHT, and an advance of 6 split into 5 dots of letter and 1 of spacing.
  EXPECT_EQ(font.header, (FontHeader{6, 5, 1, 4, 2}));
  // For a cell up to 7 wide a glyph byte is the BDF row byte shifted right once.
  EXPECT_EQ(GlyphBytes(font, 'A'), std::string("\x38\x44\x7C\x44\x44\x44\0\0", 8));
  // The BBX "1 1 2 0" puts the dot in column 2 of the row just above the baseline, row 5. Column 0
  // is bit 0x40, so column 2 is 0x40 >> 2 = 0x10.
  EXPECT_EQ(GlyphBytes(font, '.'), std::string("\0\0\0\0\0\x10\0\0", 8));
  EXPECT_EQ(GlyphBytes(font, 225), std::string("\x38\x44\x78\x44\x78\x40\x40\0", 8));
  EXPECT_EQ(GlyphBytes(font, 196), std::string("\0\0\0\x7E\0\0\0\0", 8));
  EXPECT_EQ(result.stand_ins, (std::vector<std::pair<int, char32_t>>{{225, 0x03B2}}));
  EXPECT_EQ(result.missing.size(), 222u - 4u);
  EXPECT_EQ(std::count(result.missing.begin(), result.missing.end(), 'A'), 0);
  EXPECT_EQ(result.missing.front(), 33);
}

TEST(ImportBdf, OptionsSetSpacingXHeightAndBaseline) {
  // With no X_HEIGHT the height is measured. The top dots of "x" are in row 2 and the baseline
  // lies under row 5, which gives 6 - 2 = 4; the letter's fifth row is below the baseline and does
  // not count.
  const std::string bdf =
      Bdf({{U'x', "6 8 0 -2", {"00", "00", "88", "50", "20", "50", "88", "00"}}}, 6, 2, 6);
  ImportOptions options;
  const ImportResult measured = ImportFontFile(bdf, options);
  ASSERT_TRUE(measured.font) << measured.error;
  EXPECT_EQ(measured.font->header.lower_case_height, 4);  // the top of "x" above the baseline
  options.spacing = 2;
  options.x_height = 5;
  options.descender = 3;
  const ImportResult chosen = ImportFontFile(bdf, options);
  ASSERT_TRUE(chosen.font) << chosen.error;
  // The cell stays 8 x 6 and is only divided anew: a descender of 3 leaves 8 - 3 = 5 for capitals,
  // and a spacing of 2 leaves a width of 6 - 2 = 4.
  EXPECT_EQ(chosen.font->header, (FontHeader{5, 4, 2, 5, 3}));
}

TEST(ImportBdf, ACellBeyond22DotsIsRefused) {
  const std::string tall =
      Bdf({{U'A', "6 8 0 -2", {"70", "88", "F8", "88", "88", "88", "00", "00"}}}, 20, 2, 6);
  ImportOptions options;
  // The 20 + 2 rows already reach the limit of 22, so one row of padding is too many.
  options.pad_top = 1;
  const ImportResult result = ImportFontFile(tall, options);
  EXPECT_FALSE(result.font);
  EXPECT_NE(result.error.find("23 x 6"), std::string::npos) << result.error;
  options.pad_top = 0;
  // The cell fits again, but a spacing of 6 uses up the whole advance of 6 and leaves no dots for
  // the letter.
  options.spacing = 6;
  EXPECT_FALSE(ImportFontFile(tall, options).font);
}

TEST(ImportBdf, NotAFontIsAnError) {
  const ImportResult result = ImportFontFile("hello, world", ImportOptions{});
  EXPECT_FALSE(result.font);
  EXPECT_FALSE(result.error.empty());
}

// Export writes every property that import reads back.
TEST(ImportBdf, AnExportedFontImportsAsTheSameFont) {
  // The last header fills the largest cell, 20 + 2 dots each way.
  for (const FontHeader& header : {FontHeader{}, FontHeader{12, 8, 2, 6, 3}, FontHeader{20, 20, 2, 10, 2}}) {
    Font font;
    font.header = header;
    font.glyph_data.assign(GlyphDataSize(header), '\0');
    for (int code = kFirstGlyphCode; code <= kLastGlyphCode; ++code) {
      Glyph glyph = BlankGlyph(header);
      for (int r = 0; r < glyph.rows; ++r) {
        // The pattern depends on row, column and code, so a shifted glyph or one stored under a
        // neighbouring code shows up. At row 1, column 1, code 65 gives 75 and sets the dot, while
        // code 66 gives 76 and does not.
        for (int c = 0; c < glyph.columns; ++c) glyph.Set(r, c, (r * 7 + c * 3 + code) % 5 == 0);
      }
      PutGlyph(font, code, glyph);
    }
    const ImportResult result = ImportFontFile(FontToBdf(font, "TEST"), ImportOptions{});
    ASSERT_TRUE(result.font) << result.error;
    EXPECT_EQ(result.font->header, header);
    EXPECT_EQ(result.font->glyph_data, font.glyph_data);
    EXPECT_TRUE(result.missing.empty());
    EXPECT_TRUE(result.stand_ins.empty());
  }
}

// --- TrueType at a pixel size. ---------------------------------------------

TEST(ImportTrueType, TheBoxesAtFifteenPixels) {
  ImportOptions options;
  // One unit is 0.015 dots here. The "x" box is only 1.5 dots tall, so the x height of 4 expected
  // below is the least the font screens take, not the measured one.
  options.pixel_size = 15;
  const ImportResult result = ImportFontFile(TrueTypeBoxes(), options);
  ASSERT_TRUE(result.font) << result.error;
  // Ascender 12 dots, descender 3, advance 9 (one of them the spacing).
  EXPECT_EQ(result.font->header, (FontHeader{12, 8, 1, 4, 3}));
  EXPECT_EQ(result.missing.size(), 220u);
}

// The size is checked before a glyph is rendered: a huge pixel size took
// gigabytes (and overflowed an int with 99999) before it was refused, and
// one the font screens cannot take (a letter 1 dot high) was written.
TEST(ImportTrueType, PixelSizesThatGiveNoPrintableFontAreRefused) {
  // For 23 pixels the ascender of 18.4 and the descender of 4.6 dots round up to 19 + 5 = 24 rows,
  // and the advance of 13.8 becomes 14. For 4 pixels the capitals just reach 4 dots, but the
  // advance of 2.4 becomes 2, and 1 dot of spacing leaves a width of 1.
  struct Case {
    int pixel_size;
    const char* says;
    bool refused_unread;  // by the reader, before any glyph was rendered
  };
  // clang-format off
  const std::vector<Case> cases = {
      {99999, "at most 22 x 22 can be printed",  true},
      {5000,  "the letter cell would be 5000 x", true},
      {23,    "the letter cell would be 24 x 14", true},
      {1,     "capital letters would be 1 dot",  false},
      {4,     "dot wide; a font takes 4 to 20",  false},
  };
  // clang-format on
  const std::string ttf = TrueTypeBoxes();
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.pixel_size);
    ImportOptions options;
    options.pixel_size = test_case.pixel_size;
    const ImportResult result = ImportFontFile(ttf, options);
    EXPECT_FALSE(result.font);
    EXPECT_NE(result.error.find(test_case.says), std::string::npos) << result.error;
    // Calling the reader alone shows where the refusal happens: sizes 1 and 4 fit the cell limit,
    // so reading succeeds and the later check of the letter sizes refuses them.
    const SourceResult read = ReadSourceFont(ttf, test_case.pixel_size, AllImportCandidates());
    EXPECT_EQ(!read.font, test_case.refused_unread) << read.error;
  }
}

TEST(ImportBdf, SizesTheFontScreensRefuseAreRefused) {
  // The cases lie on both sides of the limits: 4 to 20 dots for the height and width of capitals,
  // 0 to 9 for the spacing. An unset spacing takes 1 dot, so an advance of 4 leaves 3. With 22 -
  // 10 = 12 the width is fine and only the spacing is refused.
  struct Case {
    int ascent, descent, width;
    std::optional<int> spacing;
    const char* says;  // empty: imported
  };
  // clang-format off
  const std::vector<Case> cases = {
      {3,  1, 6, {},  "capital letters would be 3 dots high"},
      {21, 1, 6, {},  "capital letters would be 21 dots high"},
      {12, 3, 4, {},  "capital letters would be 3 dots wide"},
      {12, 3, 22, 10, "the spacing would be 10 dots; a font takes 0 to 9"},
      {4,  0, 4, 0,   ""},
      {20, 2, 22, 2,  ""},
  };
  // clang-format on
  for (const Case& test_case : cases) {
    SCOPED_TRACE(std::to_string(test_case.ascent) + "+" + std::to_string(test_case.descent) + " x " +
                 std::to_string(test_case.width));
    // The single dot on the baseline makes "x" 1 dot high, so the accepted cases also exercise the
    // raising of the x height.
    const std::string bdf =
        Bdf({{U'x', "1 1 0 0", {"80"}}}, test_case.ascent, test_case.descent, test_case.width);
    ImportOptions options;
    options.spacing = test_case.spacing;
    const ImportResult result = ImportFontFile(bdf, options);
    if (*test_case.says == '\0') {
      ASSERT_TRUE(result.font) << result.error;
      EXPECT_GE(result.font->header.lower_case_height, 4) << "raised to what the screens take";
    } else {
      EXPECT_FALSE(result.font);
      EXPECT_NE(result.error.find(test_case.says), std::string::npos) << result.error;
    }
  }
}

// --- PSF. -----------------------------------------------------------------

TEST(ImportPsf, Psf2WithAUnicodeTableImports) {
  const std::string blank(8, '\0');
  // In the table below, 0xFE begins a sequence. Its literals are split because in "\xFEA" the
  // letter A would be read as one more hex digit.
  const std::string bar =
      Rows8({"...#....", "...#....", "...#....", "...#....", "...#....", "...#....", "...#....", "...#...."});
  // Glyph 1 is "A" and also begins a sequence (A + combining ring) that is
  // skipped; glyph 3 is "│" by its two-byte and three-byte UTF-8 forms.
  const std::string psf = Psf2({blank, Rows8(kLetterA), Rows8(kLetterH), bar}, {" ",
                                                                                "A\xFE"
                                                                                "A\xCC\x8A",
                                                                                "H", "\xE2\x94\x82"});
  const ImportResult result = ImportFontFile(psf, ImportOptions{});
  ASSERT_TRUE(result.font) << result.error;
  const Font& font = *result.font;
  // The baseline lies under "H": 6 rows above it, 2 below.
  EXPECT_EQ(font.header, (FontHeader{6, 7, 1, 4, 2}));
  EXPECT_EQ(Bands(font.header), 2);
  EXPECT_EQ(GlyphBytes(font, 'A'), Packed(font.header, kLetterA));
  // The first byte of a row holds 7 columns, from 0x40 down, so a cell 8 wide needs a second one.
  // The bar in column 3 is 0x40 >> 3 = 0x08, and the second byte, for column 7, stays 0.
  EXPECT_EQ(GlyphBytes(font, 179), std::string("\x08\0\x08\0\x08\0\x08\0\x08\0\x08\0\x08\0\x08\0", 16));
  // The space has a table entry but lies below code 33, so three glyphs count.
  EXPECT_EQ(result.missing.size(), 222u - 3u);

  // The same font gzip-compressed, as console fonts are shipped.
  const ImportResult packed = ImportFontFile(Gzip(psf), ImportOptions{});
  ASSERT_TRUE(packed.font) << packed.error;
  EXPECT_EQ(packed.font->glyph_data, font.glyph_data);
}

TEST(ImportPsf, Psf1WithoutATableIsReadInCodePage437Order) {
  std::string psf = "\x36\x04";
  // The zero byte is appended by itself, since a literal turned into a std::string would stop at
  // it.
  psf += '\x00';  // mode: 256 glyphs, no table
  psf += '\x08';  // 8 rows
  std::vector<std::string> glyphs(256, std::string(8, '\0'));
  glyphs['A'] = Rows8(kLetterA);
  glyphs['H'] = Rows8(kLetterH);
  const std::vector<std::string> sharp_s = {".##.....", "#..#....", "###.....", "#..#....",
                                            "###.....", "#.......", "#.......", "........"};
  glyphs[225] = Rows8(sharp_s);
  for (const std::string& g : glyphs) psf += g;
  const ImportResult result = ImportFontFile(psf, ImportOptions{});
  ASSERT_TRUE(result.font) << result.error;
  // Each code has its own slot in the file, so a blank glyph counts as present: 'B' comes out as 8
  // rows of 2 zero bytes.
  EXPECT_TRUE(result.missing.empty());
  EXPECT_EQ(GlyphBytes(*result.font, 'A'), Packed(result.font->header, kLetterA));
  EXPECT_EQ(GlyphBytes(*result.font, 225), Packed(result.font->header, sharp_s));
  EXPECT_EQ(GlyphBytes(*result.font, 'B'), std::string(16, '\0'));
}

TEST(ReadPsf, DamagedFilesAreErrorsNotCrashes) {
  // The file has 32 bytes of header, 8 of glyph and 2 of table. It must read well first, so that
  // the cases derived from it fail by their own damage.
  const std::string good = Psf2({std::string(8, '\x18')}, {"A"});
  ASSERT_TRUE(ReadPsf(good).font);
  struct Case {
    std::string name;
    std::string bytes;
  };
  std::string huge_count = good;
  // At 8 bytes a glyph this count asks for 34359738360 bytes, more than a 32-bit size can hold.
  huge_count.replace(16, 4, Le32(0xFFFFFFFF));
  std::string wide = good;
  wide.replace(28, 4, Le32(65));
  std::string small_char = good;
  // Eight rows of one byte need 8 bytes, so a glyph length of 7 contradicts the height.
  small_char.replace(20, 4, Le32(7));
  std::string huge_header = good;
  huge_header.replace(8, 4, Le32(0x7FFFFFFF));
  // The cuts at 31 and 39 each lose just the last byte of the header or of the glyph. The PSF1
  // file would need 256 * 8 = 2048 glyph bytes and has 100.
  const std::vector<Case> cases = {
      {"empty", ""},
      {"psf2 magic only", good.substr(0, 4)},
      {"psf2 header cut", good.substr(0, 31)},
      {"psf2 glyphs cut", good.substr(0, 39)},
      {"glyph count", huge_count},
      {"width", wide},
      {"glyph length", small_char},
      {"header size", huge_header},
      {"psf1 header cut", std::string("\x36\x04\x00", 3)},
      {"psf1 glyphs cut", std::string("\x36\x04\x00\x08", 4) + std::string(100, '\0')},
      {"psf1 no rows", std::string("\x36\x04\x00\x00", 4)},
      {"not psf", "PSF2...."},
  };
  for (const Case& test_case : cases) {
    const PsfResult result = ReadPsf(test_case.bytes);
    EXPECT_FALSE(result.font) << test_case.name;
    EXPECT_FALSE(result.error.empty()) << test_case.name;
  }
  // A table cut off in the middle of a character still gives what it had.
  const PsfResult cut = ReadPsf(good.substr(0, good.size() - 1) + "\xE2");
  ASSERT_TRUE(cut.font);
  EXPECT_EQ(cut.font->unicode, (std::vector<std::pair<char32_t, int>>{{U'A', 0}}));
}

TEST(Gunzip, DamagedDataGivesNothing) {
  const std::string data(5000, 'q');
  const std::string packed = Gzip(data);
  EXPECT_EQ(Gunzip(packed), data);
  // A gzip file may hold several members in a row, and their contents are joined.
  EXPECT_EQ(Gunzip(packed + packed), data + data);
  EXPECT_FALSE(Gunzip(packed.substr(0, packed.size() / 2)));
  EXPECT_FALSE(Gunzip(packed, 4999));
  std::string broken = packed;
  // The gzip header written here is 10 bytes long, so byte 12 lies in the compressed data.
  broken[12] = static_cast<char>(broken[12] ^ 0x55);
  EXPECT_FALSE(Gunzip(broken));
}

TEST(Gunzip, TooLargeIsToldFromDamaged) {
  const std::string packed = Gzip(std::string(5000, 'q'));
  GunzipFault fault = GunzipFault::kNone;
  EXPECT_FALSE(Gunzip(packed, 4999, &fault));
  EXPECT_EQ(fault, GunzipFault::kTooLarge);
  // The limit is twice the size of the data, so the cut can only be reported as damage.
  EXPECT_FALSE(Gunzip(packed.substr(0, packed.size() / 2), 10000, &fault));
  EXPECT_EQ(fault, GunzipFault::kDamaged);
  // The limit is inclusive: exactly 5000 bytes pass. The variable still holds kDamaged from the
  // call before, so success has to reset it.
  EXPECT_TRUE(Gunzip(packed, 5000, &fault));
  EXPECT_EQ(fault, GunzipFault::kNone);
}

// A gzip bomb (65 MB of zeros in 64 KB) is refused as too large, not as
// damaged data.
TEST(ImportGzip, ABombIsTooLargeNotDamaged) {
  const ImportResult result = ImportFontFile(Gzip(std::string((64u << 20) + 1, '\0')), ImportOptions{});
  EXPECT_FALSE(result.font);
  EXPECT_NE(result.error.find("too large"), std::string::npos) << result.error;
  EXPECT_EQ(result.error.find("damaged"), std::string::npos) << result.error;
}

// --- Padding. -------------------------------------------------------------

SourceFont FourByFour(const std::map<char32_t, std::vector<std::string>>& pictures) {
  // Has 3 rows above the baseline and 1 below. Pictures are indexed without a check, so each needs
  // at least 4 rows of 4 characters.
  SourceFont source;
  source.ascent = 3;
  source.descent = 1;
  source.width = 4;
  for (const auto& [code, picture] : pictures) {
    CellBitmap cell(4, 4);
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c)
        cell.Set(r, c, picture[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] == '#');
    }
    source.glyphs.emplace(code, cell);
  }
  return source;
}

// Reads the dots back from the packed data, spacing column included, so a comparison covers
// packing as well as padding.
std::vector<std::string> Picture(const Font& font, int code) {
  std::vector<std::string> picture;
  for (int r = 0; r < Rows(font.header); ++r) {
    std::string line;
    for (int c = 0; c < Columns(font.header); ++c) line += DotAt(font, code, r, c) ? '#' : '.';
    picture.push_back(line);
  }
  return picture;
}

// Letters get blank padding; lines and blocks (176..223) are carried on to
// the new edges, and the shades keep their pattern.
TEST(ImportPadding, BoxAndBlockCharactersReachTheNewEdges) {
  const SourceFont source = FourByFour({
      {U'A', {".#..", "#.#.", "###.", "...."}},
      {0x2502, {".#..", ".#..", ".#..", ".#.."}},  // 179 │
      {0x2500, {"....", "####", "....", "...."}},  // 196 ─
      {0x250C, {"....", ".###", ".#..", ".#.."}},  // 218 ┌
      {0x2584, {"....", "....", "####", "####"}},  // 220 ▄
      {0x2592, {"#.#.", ".#.#", "#.#.", ".#.#"}},  // 177 ▒
  });
  ImportOptions options;
  // The padding makes the cell 1 + 4 + 2 = 7 rows by 4 + 1 = 5 columns. The top row goes to the
  // capitals, 3 + 1 = 4, and the bottom rows to the descender, 1 + 2 = 3.
  options.pad_top = 1;
  options.pad_bottom = 2;
  options.pad_right = 1;
  const ImportResult result = ImportFont(source, options);
  ASSERT_TRUE(result.font) << result.error;
  const Font& font = *result.font;
  // The x height measured (2) is raised to the 4 dots the font screens take.
  EXPECT_EQ(font.header, (FontHeader{4, 4, 1, 4, 3}));
  using P = std::vector<std::string>;
  EXPECT_EQ(Picture(font, 'A'), (P{".....", ".#...", "#.#..", "###..", ".....", ".....", "....."}));
  EXPECT_EQ(Picture(font, 179), (P{".#...", ".#...", ".#...", ".#...", ".#...", ".#...", ".#..."}));
  EXPECT_EQ(Picture(font, 196), (P{".....", ".....", "#####", ".....", ".....", ".....", "....."}));
  // Only strokes that touch an old edge are carried on: the arm one column to the right, the stem
  // two rows down. The top stays blank, as it was in the source.
  EXPECT_EQ(Picture(font, 218), (P{".....", ".....", ".####", ".#...", ".#...", ".#...", ".#..."}));
  EXPECT_EQ(Picture(font, 220), (P{".....", ".....", ".....", "#####", "#####", "#####", "#####"}));
  // Repeating the edge row would put two equal rows next to each other. The checker pattern goes
  // on instead, so row 0 is the opposite of row 1.
  EXPECT_EQ(Picture(font, 177), (P{".#.#.", "#.#.#", ".#.#.", "#.#.#", ".#.#.", "#.#.#", ".#.#."}));
}

// --- The picture sheet. ---------------------------------------------------

TEST(GlyphSheet, SixteenCellsAcrossFourteenDown) {
  Font font;
  font.glyph_data.assign(GlyphDataSize(font.header), '\0');
  Glyph dot = BlankGlyph(font.header);
  dot.Set(0, 0, true);
  PutGlyph(font, 33, dot);
  const Image image = RenderSheet(font, 2);
  // A default cell is 6 x 15 dots at 2 pixels a dot plus a gap of 2, with one more gap at the
  // edge: 16 * 14 + 2 = 226 wide and 14 * 32 + 2 = 450 high.
  EXPECT_EQ(image.width, 16 * (6 * 2 + 2) + 2);
  EXPECT_EQ(image.height, 14 * (15 * 2 + 2) + 2);
  // The top left dot of "!" (second cell) is black, its neighbour white.
  const auto pixel = [&](int x, int y) {
    // A pixel takes three bytes; the first is enough to tell black from white.
    return image.rgb[static_cast<std::size_t>((y * image.width + x) * 3)];
  };
  // The sheet begins with code 32, so "!" starts one cell step of 14 after the first gap. Its dot
  // covers x 16 and 17, and x 18 belongs to the next dot.
  EXPECT_EQ(pixel(2 + 14, 2), 0);
  EXPECT_EQ(pixel(2 + 14 + 2, 2), 255);
  std::string error;
  const std::optional<std::string> png = EncodePng(image, error);
  ASSERT_TRUE(png) << error;
  EXPECT_EQ(png->substr(0, 8), "\x89PNG\r\n\x1A\n");
}

}  // namespace
}  // namespace querno::font_tool
