#include "querno/fonts/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace querno {
namespace {

FontHeader HeaderOf(int rows, int columns) {
  FontHeader h;
  h.caps_height = rows;
  h.descender_height = 0;
  h.caps_width = columns;
  h.spacing = 0;
  return h;
}

struct PackCase {
  int columns;
  std::vector<int> dots;  // set columns of one row, counted from 1
  std::string bytes;      // the packed row
};

// One row with the given dots packs into Bands bytes, 64 for the first
// column of a band down to 1 for its seventh.
TEST(GlyphPacking, RowsPackIntoSevenColumnBands) {
  // clang-format off
  const std::vector<PackCase> cases = {
      {6,  {1, 3, 6},   {82}},             // 64 + 16 + 2
      {10, {1, 8},      {64, 64}},
      {7,  {7},         {1}},              // one band; bit value 1 is the 7th column
      {7,  {1, 2, 3, 4, 5, 6, 7}, {127}},
      {8,  {8},         {0, 64}},          // two bands; the second holds only column 8
      {8,  {7, 8},      {1, 64}},
      {14, {14},        {0, 1}},
      {15, {15},        {0, 0, 64}},
      {22, {1, 22},     {64, 0, 0, 64}},   // four bands, the last holds column 22
      {1,  {1},         {64}},
  };
  // clang-format on
  for (const PackCase& test_case : cases) {
    SCOPED_TRACE("columns " + std::to_string(test_case.columns));
    Glyph glyph = BlankGlyph(HeaderOf(1, test_case.columns));
    for (int column : test_case.dots) glyph.Set(0, column - 1, true);
    EXPECT_EQ(PackGlyph(glyph), test_case.bytes);
    EXPECT_EQ(UnpackGlyph(HeaderOf(1, test_case.columns), test_case.bytes), glyph);
    EXPECT_EQ(static_cast<int>(test_case.bytes.size()), BandsFor(test_case.columns));
  }
}

TEST(GlyphPacking, DerivedValuesOfTheDefaultAndTheLargestFont) {
  const FontHeader normal;  // 12, 5, 1, 8, 3
  EXPECT_EQ(Rows(normal), 15);
  EXPECT_EQ(Columns(normal), 6);
  EXPECT_EQ(Bands(normal), 1);
  EXPECT_EQ(BytesPerGlyph(normal), 15);
  EXPECT_EQ(GlyphDataSize(normal), 3330u);
  const FontHeader largest = HeaderOf(22, 22);
  EXPECT_EQ(Bands(largest), 4);
  EXPECT_EQ(BytesPerGlyph(largest), 88);
  EXPECT_EQ(GlyphDataSize(largest), 19536u);
}

TEST(GlyphPacking, RandomGlyphsSurviveARoundTripAtEverySize) {
  std::mt19937 random(7);
  for (int rows = 1; rows <= kMaxCellDots; rows += 3) {
    for (int columns = 1; columns <= kMaxCellDots; ++columns) {
      const FontHeader h = HeaderOf(rows, columns);
      Glyph glyph = BlankGlyph(h);
      for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) glyph.Set(r, c, random() % 2 == 1);
      }
      const std::string bytes = PackGlyph(glyph);
      ASSERT_EQ(static_cast<int>(bytes.size()), BytesPerGlyph(h)) << rows << " x " << columns;
      for (char b : bytes) ASSERT_LT(static_cast<unsigned char>(b), 128) << rows << " x " << columns;
      ASSERT_EQ(UnpackGlyph(h, bytes), glyph) << rows << " x " << columns;
    }
  }
}

// The dot of row r, column k sits in byte Bands x r + (k / 7) of the glyph:
// a fault in the row stride would show with two bands and several rows.
TEST(GlyphPacking, GlyphsLieInCodeOrderRowByRowBandByBand) {
  Font font;
  font.header = HeaderOf(3, 10);
  font.glyph_data.assign(GlyphDataSize(font.header), '\0');
  Glyph glyph = BlankGlyph(font.header);
  glyph.Set(2, 8, true);  // row 3, column 9
  PutGlyph(font, 'A', glyph);
  const std::size_t at = static_cast<std::size_t>('A' - 33) * 6 + 2 * 2 + 1;
  EXPECT_EQ(font.glyph_data[at], 32);
  EXPECT_EQ(std::count(font.glyph_data.begin(), font.glyph_data.end(), '\0'),
            static_cast<std::ptrdiff_t>(font.glyph_data.size() - 1));
  EXPECT_TRUE(DotAt(font, 'A', 2, 8));
  EXPECT_FALSE(DotAt(font, 'A', 2, 7));
  EXPECT_FALSE(DotAt(font, 'A', 3, 8));  // outside the cell
  EXPECT_EQ(GetGlyph(font, 'A'), glyph);

  // "!" is slot 0 at the start, code 254 the last slot.
  Glyph corner = BlankGlyph(font.header);
  corner.Set(0, 0, true);
  PutGlyph(font, 33, corner);
  PutGlyph(font, 254, corner);
  EXPECT_EQ(font.glyph_data[0], 64);
  EXPECT_EQ(font.glyph_data[font.glyph_data.size() - 6], 64);
}

TEST(GlyphPacking, MissingBytesReadAsBlankDots) {
  const FontHeader h = HeaderOf(3, 6);
  const Glyph glyph = UnpackGlyph(h, std::string(1, '\x40'));
  EXPECT_TRUE(glyph.At(0, 0));
  EXPECT_FALSE(glyph.At(1, 0));
  Font font;
  font.header = h;
  font.glyph_data = "\x7F";
  EXPECT_FALSE(DotAt(font, 34, 0, 0));
  EXPECT_EQ(GetGlyph(font, 254), BlankGlyph(h));
}

}  // namespace
}  // namespace querno
