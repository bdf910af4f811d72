/*
 * Turns a font's glyph bytes into the graphics bytes of one print pass. AppendGlyphPassBytes walks
 * a character's rows, fetches each row's byte with GlyphByte, widens it through Expand when w is
 * above 1 and appends it h times; GlyphPassBytes collects the same bytes in a new string. The
 * widening is a lookup in a table computed at compile time, so the only thing changed at run time
 * is the caller's string.
 */
#include "querno/printing/glyph_pass.h"

#include <array>

namespace querno {

namespace {

constexpr int kMaxMagnification = 5;

// kExpanded[w - 1][s - 1][v]: computed once from the rule of Expand.
using ExpandTable =
    std::array<std::array<std::array<std::uint8_t, 128>, kMaxMagnification>, kMaxMagnification>;

// With v = 1, w = 3, s = 3, i = 4 to 6 give sources 18 / 3 to 20 / 3, all 6, so the result is 4 +
// 2 + 1 = 7.
constexpr std::uint8_t ExpandByRule(int v, int w, int s) {
  int out = 0;
  for (int i = 0; i < 7; ++i) {
    // Bit i of the new byte (0 = value 64) is bit (7 (s - 1) + i) of the
    // magnified sequence, which repeats v's bit number (that / w).
    const int source = (7 * (s - 1) + i) / w;
    // The source passes 6 only when s > w; the table holds those entries too, and this test leaves
    // them 0.
    if (source < 7 && (v & (64 >> source)) != 0) out |= 64 >> i;
  }
  return static_cast<std::uint8_t>(out);
}

constexpr ExpandTable BuildExpandTable() {
  ExpandTable table{};
  for (int w = 1; w <= kMaxMagnification; ++w) {
    for (int s = 1; s <= kMaxMagnification; ++s) {
      for (int v = 0; v < 128; ++v) {
        table[static_cast<std::size_t>(w - 1)][static_cast<std::size_t>(s - 1)][static_cast<std::size_t>(v)] =
            ExpandByRule(v, w, s);
      }
    }
  }
  return table;
}

constexpr ExpandTable kExpanded = BuildExpandTable();

}  // namespace

std::uint8_t Expand(std::uint8_t v, int w, int s) {
  if (w < 1 || w > kMaxMagnification || s < 1 || s > w) return 0;
  // The mask keeps the index below the table's 128 entries.
  return kExpanded[static_cast<std::size_t>(w - 1)][static_cast<std::size_t>(s - 1)][v & 0x7F];
}

std::uint8_t GlyphByte(const Font& font, int code, int r, int b) {
  if (code < kFirstGlyphCode || code > kLastGlyphCode) return 0;
  const int bands = Bands(font.header);
  if (r < 0 || r >= Rows(font.header) || b < 1 || b > bands) return 0;
  // A glyph is stored row by row, its bands side by side: with 3 bands, r = 2 and b = 1 lie 6
  // bytes into it.
  const auto offset =
      static_cast<std::size_t>((code - kFirstGlyphCode) * BytesPerGlyph(font.header) + bands * r + (b - 1));
  if (offset >= font.glyph_data.size()) return 0;
  // The top pin is never fired, whatever a damaged font holds.
  return static_cast<std::uint8_t>(font.glyph_data[offset] & 0x7F);
}

void AppendGlyphPassBytes(std::string& out, const Font& font, int code, int b, int s, int w, int h) {
  const int rows = Rows(font.header);
  if (rows <= 0 || h <= 0) return;
  const std::size_t h_count = static_cast<std::size_t>(h);
  if (code < kFirstGlyphCode || code > kLastGlyphCode) {
    // As many bytes as a glyph would give, so the characters after it keep their place.
    out.append(static_cast<std::size_t>(rows) * h_count, '\0');
    return;
  }
  for (int r = rows - 1; r >= 0; --r) {
    std::uint8_t v = GlyphByte(font, code, r, b);
    if (w > 1) v = Expand(v, w, s);
    out.append(h_count, static_cast<char>(v));
  }
}

std::string GlyphPassBytes(const Font& font, int code, int b, int s, int w, int h) {
  std::string out;
  AppendGlyphPassBytes(out, font, code, b, s, w, h);
  return out;
}

}  // namespace querno
