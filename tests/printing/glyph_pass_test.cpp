/*
 * Checks how the seven-bit rows of a glyph become the pin bytes of one print pass. Expand widens a
 * pattern W times into 7 x W pins and returns the seven that sub-pass s covers, the top pin being
 * 64. GlyphPassBytes takes a code, band, sub-pass, W and H, and gives a byte string whose rows are
 * widened in the same way.
 */
#include "querno/printing/glyph_pass.h"

#include <gtest/gtest.h>

#include "print_test_support.h"

namespace {

struct ExpandCase {
  int v, w, s, expected;
};

// At W = 5, bit 8 is fourth from the top and fills pins 16..20; sub-pass 3 starts at pin 15, so
// they read 32 + 16 + 8 + 4 + 2 = 62.
TEST(ExpandTest, MappingsOfEachBit) {
  // clang-format off
  const ExpandCase cases[] = {
      // W = 2, sub-pass 1: 64 -> 96, 32 -> 24, 16 -> 6, 8 -> 1; sub-pass 2: 8 -> 64, 4 -> 48, 2 -> 12, 1 -> 3.
      {64, 2, 1, 96}, {32, 2, 1, 24}, {16, 2, 1, 6}, {8, 2, 1, 1}, {4, 2, 1, 0}, {1, 2, 1, 0},
      {8, 2, 2, 64}, {4, 2, 2, 48}, {2, 2, 2, 12}, {1, 2, 2, 3}, {64, 2, 2, 0}, {16, 2, 2, 0},
      {127, 2, 1, 127}, {127, 2, 2, 127},
      // W = 5: each bit becomes five pins; sub-pass 3 takes pins 15..21.
      {64, 5, 1, 124}, {32, 5, 1, 3}, {32, 5, 2, 112}, {16, 5, 2, 15},
      {16, 5, 3, 64}, {8, 5, 3, 62}, {4, 5, 3, 1}, {2, 5, 3, 0},
      {4, 5, 4, 120}, {2, 5, 4, 7}, {2, 5, 5, 96}, {1, 5, 5, 31},
      // W = 3 and 4 follow the same rule.
      {64, 3, 1, 112}, {32, 3, 1, 14}, {16, 3, 1, 1}, {16, 3, 2, 96}, {1, 3, 3, 7},
      {64, 4, 1, 120}, {32, 4, 1, 7}, {16, 4, 2, 60}, {1, 4, 4, 15},
      // W = 1: unchanged.
      {85, 1, 1, 85},
  };
  // clang-format on
  for (const ExpandCase& test_case : cases) {
    EXPECT_EQ(querno::Expand(static_cast<std::uint8_t>(test_case.v), test_case.w, test_case.s),
              test_case.expected)
        << "Expand(" << test_case.v << ", W " << test_case.w << ", s " << test_case.s << ")";
  }
}

// The sum over the sub-passes catches a pin lost or doubled where two of them meet: at W = 2, bit
// 8 gives 1, then 64.
TEST(ExpandTest, EverySetBitLandsOnExactlyWPins) {
  for (int w = 1; w <= 5; ++w) {
    for (int bit = 0; bit < 7; ++bit) {
      int pins = 0;
      for (int s = 1; s <= w; ++s)
        pins += __builtin_popcount(querno::Expand(static_cast<std::uint8_t>(64 >> bit), w, s));
      EXPECT_EQ(pins, w) << "bit " << (64 >> bit) << " W " << w;
    }
  }
}

TEST(GlyphPassBytesTest, BottomRowFirstEachRowRepeatedH) {
  // Row r of band b holds 10 r + b.
  const querno::Font font = printing_test::MakeFont(3, 10, [](int, int r, int b) { return 10 * r + b; });
  // Rows count from 0 and bands from 1, so 21 is row 2 of band 1.
  EXPECT_EQ(querno::GlyphPassBytes(font, 'A', 1, 1, 1, 1), std::string({21, 11, 1}));
  EXPECT_EQ(querno::GlyphPassBytes(font, 'A', 2, 1, 1, 2), std::string({22, 22, 12, 12, 2, 2}));
}

TEST(GlyphPassBytesTest, ExpandedWhenWidened) {
  const querno::Font font = printing_test::MakeFont(1, 7, [](int, int, int) { return 8; });
  EXPECT_EQ(querno::GlyphPassBytes(font, 'x', 1, 1, 2, 1), std::string(1, 1));
  EXPECT_EQ(querno::GlyphPassBytes(font, 'x', 1, 2, 2, 1), std::string(1, 64));
}

// Glyphs exist for codes 33..254. Other codes still give rows x H bytes, here 4 x 2 zeros, so the
// columns after them keep their place.
TEST(GlyphPassBytesTest, CodesWithoutAGlyphPrintBlank) {
  const querno::Font font = printing_test::MakeFont(4, 6, [](int, int, int) { return 127; });
  for (int code : {0, 12, 26, 32, 255}) {
    EXPECT_EQ(querno::GlyphPassBytes(font, code, 1, 1, 1, 2), std::string(8, '\0')) << "code " << code;
  }
  EXPECT_EQ(querno::GlyphPassBytes(font, 33, 1, 1, 1, 1), std::string(4, 127));
  EXPECT_EQ(querno::GlyphPassBytes(font, 254, 1, 1, 1, 1), std::string(4, 127));
}

TEST(GlyphPassBytesTest, AShortGlyphDataReadsBlankAndTheTopPinStaysOff) {
  querno::Font font = printing_test::MakeFont(2, 6, [](int, int, int) { return 0; });
  font.glyph_data.assign(2, static_cast<char>(0xFF));  // only the glyph of "!", bit 128 set
  // Only the low seven bits reach the pins: 255 becomes 127.
  EXPECT_EQ(querno::GlyphPassBytes(font, '!', 1, 1, 1, 1), std::string(2, 127));
  EXPECT_EQ(querno::GlyphPassBytes(font, 'A', 1, 1, 1, 1), std::string(2, '\0'));
}

}  // namespace
