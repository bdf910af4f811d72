// The fonts that ship in fonts/: whole, with their box-drawing characters
// reaching the cell edges, and made exactly by querno-font from Debian's
// xfonts-base.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "querno/fonts/font_file.h"
#include "tests/support/files.h"
#include "tools/font/font_import.h"

namespace querno {
namespace {

using test_support::ReadFile;
using test_support::ShippedFont;

struct Shipped {
  std::string name;
  std::string source;  // in /usr/share/fonts/X11/misc
  font_tool::ImportOptions options;
  FontHeader header;
};

font_tool::ImportOptions Options(int pad_top, int pad_bottom, int pad_right, std::optional<int> x_height) {
  font_tool::ImportOptions options;
  options.pad_top = pad_top;
  options.pad_bottom = pad_bottom;
  options.pad_right = pad_right;
  options.x_height = x_height;
  return options;
}

// The recipes of fonts/SOURCES.md.
const std::vector<Shipped>& ShippedFonts() {
  // clang-format off
  static const std::vector<Shipped> kFonts = {
      {"NORMAL", "6x13.pcf.gz",  Options(1, 1, 0, 8),            {12, 5, 1, 8, 3}},
      {"SMALL",  "5x8.pcf.gz",   Options(0, 0, 1, std::nullopt), {7,  5, 1, 4, 1}},
      {"MEDIUM", "9x15.pcf.gz",  Options(0, 0, 0, std::nullopt), {12, 8, 1, 7, 3}},
      {"LARGE",  "10x20.pcf.gz", Options(0, 0, 0, std::nullopt), {16, 9, 1, 8, 4}},
      {"NARROW", "5x8.pcf.gz",   Options(0, 0, 0, std::nullopt), {7,  4, 1, 4, 1}},
  };
  // clang-format on
  return kFonts;
}

Font LoadShipped(const std::string& name) {
  const std::string bytes = ReadFile(ShippedFont(name));
  const ParsedFont parsed = ParseFont(bytes, name + ".FNT");
  EXPECT_TRUE(parsed.ok()) << parsed.refused;
  EXPECT_EQ(parsed.font.version, 2) << name;
  EXPECT_EQ(bytes.size(), 24 + GlyphDataSize(parsed.font.header)) << name;
  return parsed.font;
}

enum Arm { kUp = 1, kDown = 2, kLeft = 4, kRight = 8 };

// Which edges of the cell the lines of each character reach. The light
// shade (176) is left out: its dots stand on every other row, so an edge
// row may rightly be one of its blank ones.
// clang-format off
const std::vector<std::pair<int, int>> kEdges = {
    {177, kUp | kDown | kLeft | kRight}, {178, kUp | kDown | kLeft | kRight},
    {179, kUp | kDown},          {180, kUp | kDown | kLeft},  {181, kUp | kDown | kLeft},
    {182, kUp | kDown | kLeft},  {183, kDown | kLeft},        {184, kDown | kLeft},
    {185, kUp | kDown | kLeft},  {186, kUp | kDown},          {187, kDown | kLeft},
    {188, kUp | kLeft},          {189, kUp | kLeft},          {190, kUp | kLeft},
    {191, kDown | kLeft},        {192, kUp | kRight},         {193, kUp | kLeft | kRight},
    {194, kDown | kLeft | kRight}, {195, kUp | kDown | kRight}, {196, kLeft | kRight},
    {197, kUp | kDown | kLeft | kRight}, {198, kUp | kDown | kRight}, {199, kUp | kDown | kRight},
    {200, kUp | kRight},         {201, kDown | kRight},       {202, kUp | kLeft | kRight},
    {203, kDown | kLeft | kRight}, {204, kUp | kDown | kRight}, {205, kLeft | kRight},
    {206, kUp | kDown | kLeft | kRight}, {207, kUp | kLeft | kRight}, {208, kUp | kLeft | kRight},
    {209, kDown | kLeft | kRight}, {210, kDown | kLeft | kRight}, {211, kUp | kRight},
    {212, kUp | kRight},         {213, kDown | kRight},       {214, kDown | kRight},
    {215, kUp | kDown | kLeft | kRight}, {216, kUp | kDown | kLeft | kRight}, {217, kUp | kLeft},
    {218, kDown | kRight},
    {219, kUp | kDown | kLeft | kRight}, {220, kDown | kLeft | kRight},
    {221, kUp | kDown | kLeft},  {222, kUp | kDown | kRight}, {223, kUp | kLeft | kRight},
};
// clang-format on

// True when a line meets the edge: a dot on the edge with a dot beside it
// one step inwards (a line going on, not a stray dot).
bool Meets(const Font& font, int code, Arm arm) {
  const int rows = Rows(font.header);
  const int columns = Columns(font.header);
  const bool across = arm == kUp || arm == kDown;
  const int length = across ? columns : rows;
  for (int i = 0; i < length; ++i) {
    bool edge = false;
    bool inner = false;
    switch (arm) {
      case kUp:
        edge = DotAt(font, code, 0, i), inner = DotAt(font, code, 1, i);
        break;
      case kDown:
        edge = DotAt(font, code, rows - 1, i), inner = DotAt(font, code, rows - 2, i);
        break;
      case kLeft:
        edge = DotAt(font, code, i, 0), inner = DotAt(font, code, i, 1);
        break;
      case kRight:
        edge = DotAt(font, code, i, columns - 1), inner = DotAt(font, code, i, columns - 2);
        break;
    }
    // The shades are dotted: a dot on the edge is enough.
    if (edge && (inner || code == 177 || code == 178)) return true;
  }
  return false;
}

bool TouchesEdge(const Font& font, int code, Arm arm) {
  const int rows = Rows(font.header);
  const int columns = Columns(font.header);
  for (int i = 0; i < (arm == kUp || arm == kDown ? columns : rows); ++i) {
    if (arm == kUp && DotAt(font, code, 0, i)) return true;
    if (arm == kDown && DotAt(font, code, rows - 1, i)) return true;
    if (arm == kLeft && DotAt(font, code, i, 0)) return true;
    if (arm == kRight && DotAt(font, code, i, columns - 1)) return true;
  }
  return false;
}

TEST(ShippedFonts, HaveTheirDimensionsAndAll222Glyphs) {
  for (const Shipped& shipped : ShippedFonts()) {
    SCOPED_TRACE(shipped.name);
    const Font font = LoadShipped(shipped.name);
    EXPECT_EQ(font.header, shipped.header);
    for (int code = kFirstGlyphCode; code <= kLastGlyphCode; ++code) {
      EXPECT_NE(GetGlyph(font, code), BlankGlyph(font.header)) << "code " << code << " is blank";
    }
  }
}

// With the default settings, NORMAL prints the 60 lines a page expects:
// its 15 rows are those of a new font's default dimensions.
TEST(ShippedFonts, NormalHasTheDefaultDimensionsOfANewFont) {
  EXPECT_EQ(LoadShipped("NORMAL").header, FontHeader{});
}

// NARROW is there for 132-column listings: each letter feeds the paper by
// 3 x Columns units of 1/216 inch, and 132 of them must fit the 10.5 inches
// that an 11-inch sheet leaves below the default half-inch margin.
TEST(ShippedFonts, NarrowFits132ColumnsOnAnElevenInchSheet) {
  const Font narrow = LoadShipped("NARROW");
  EXPECT_EQ(Columns(narrow.header), 5);
  EXPECT_LE(132 * 3 * Columns(narrow.header), (2376 - 108));
  const Font normal = LoadShipped("NORMAL");
  EXPECT_GT(132 * 3 * Columns(normal.header), (2376 - 108));
}

TEST(ShippedFonts, BoxDrawingAndBlockCharactersReachTheCellEdges) {
  for (const Shipped& shipped : ShippedFonts()) {
    const Font font = LoadShipped(shipped.name);
    for (const auto& [code, arms] : kEdges) {
      for (Arm arm : {kUp, kDown, kLeft, kRight}) {
        const char* side = arm == kUp ? "top" : arm == kDown ? "bottom" : arm == kLeft ? "left" : "right";
        if ((arms & arm) != 0) {
          EXPECT_TRUE(Meets(font, code, arm))
              << shipped.name << " code " << code << " does not reach the " << side;
        } else {
          EXPECT_FALSE(TouchesEdge(font, code, arm))
              << shipped.name << " code " << code << " touches the " << side;
        }
      }
    }
  }
}

TEST(ShippedFonts, ReimportingTheSourcesGivesTheCommittedFiles) {
  const std::filesystem::path misc = "/usr/share/fonts/X11/misc";
  for (const Shipped& shipped : ShippedFonts()) {
    if (!std::filesystem::exists(misc / shipped.source)) {
      GTEST_SKIP() << "xfonts-base is not installed (" << (misc / shipped.source).string() << ")";
    }
    SCOPED_TRACE(shipped.name);
    const font_tool::ImportResult result =
        font_tool::ImportFontFile(ReadFile(misc / shipped.source), shipped.options);
    ASSERT_TRUE(result.font) << result.error;
    EXPECT_TRUE(result.missing.empty());
    EXPECT_EQ(FontFileBytes(*result.font), ReadFile(ShippedFont(shipped.name)));
  }
}

}  // namespace
}  // namespace querno
