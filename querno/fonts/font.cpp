/*
 * Converts between the packed bytes of a font and glyphs held as a grid of dots. GetGlyph and
 * PutGlyph find a character's bytes and leave the bit layout to UnpackGlyph and PackGlyph, while
 * DotAt reads a single bit straight from the packed data. Reading accepts data that ends early and
 * gives blank dots, whereas PutGlyph requires the full length.
 */
#include "querno/fonts/font.h"

#include <cassert>

namespace querno {

namespace {

// Bit value of column `k` (0-based) within its band: 64 for the first.
constexpr int BitValue(int k) {
  return 64 >> (k % kBandColumns);
}

// Negative positions must be caught here, before the casts to size_t turn them into huge indexes.
bool InCell(int rows, int columns, int row, int column) {
  return row >= 0 && row < rows && column >= 0 && column < columns;
}

}  // namespace

bool Glyph::At(int row, int column) const {
  if (!InCell(rows, columns, row, column)) return false;
  return dots[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void Glyph::Set(int row, int column, bool on) {
  if (!InCell(rows, columns, row, column)) return;
  dots[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = on;
}

Glyph BlankGlyph(const FontHeader& header) {
  Glyph glyph;
  glyph.rows = Rows(header);
  glyph.columns = Columns(header);
  assert(glyph.rows >= 1 && glyph.rows <= kMaxCellDots);
  assert(glyph.columns >= 1 && glyph.columns <= kMaxCellDots);
  return glyph;
}

std::string PackGlyph(const Glyph& glyph) {
  const int bands = BandsFor(glyph.columns);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(bands * glyph.rows));
  for (int row = 0; row < glyph.rows; ++row) {
    for (int band = 0; band < bands; ++band) {
      int byte = 0;
      // Stopping at glyph.columns leaves the spare low bits 0. With 9 columns the second band
      // takes columns 7 and 8 alone, worth 64 and 32.
      for (int k = band * kBandColumns; k < (band + 1) * kBandColumns && k < glyph.columns; ++k) {
        if (glyph.At(row, k)) byte += BitValue(k);
      }
      bytes.push_back(static_cast<char>(byte));
    }
  }
  return bytes;
}

Glyph UnpackGlyph(const FontHeader& header, std::string_view bytes) {
  Glyph glyph = BlankGlyph(header);
  const int bands = Bands(header);
  for (int row = 0; row < glyph.rows; ++row) {
    for (int column = 0; column < glyph.columns; ++column) {
      const auto index = static_cast<std::size_t>(bands * row + column / kBandColumns);
      if (index >= bytes.size()) continue;
      const int byte = static_cast<unsigned char>(bytes[index]);
      glyph.Set(row, column, (byte & BitValue(column)) != 0);
    }
  }
  return glyph;
}

Glyph GetGlyph(const Font& font, int code) {
  assert(code >= kFirstGlyphCode && code <= kLastGlyphCode);
  const std::size_t offset = GlyphOffset(font.header, code);
  const std::string_view data = font.glyph_data;
  // substr throws when its start lies past the end, so the offset is tested first. A glyph cut off
  // midway is shortened by substr, and UnpackGlyph reads its missing bytes as blank.
  if (offset >= data.size()) return BlankGlyph(font.header);
  return UnpackGlyph(font.header, data.substr(offset, static_cast<std::size_t>(BytesPerGlyph(font.header))));
}

void PutGlyph(Font& font, int code, const Glyph& glyph) {
  assert(code >= kFirstGlyphCode && code <= kLastGlyphCode);
  assert(glyph.rows == Rows(font.header) && glyph.columns == Columns(font.header));
  assert(font.glyph_data.size() >= GlyphDataSize(font.header));
  const std::string bytes = PackGlyph(glyph);
  // The packed glyph has as many bytes as it replaces, so the offsets of later characters still
  // hold.
  font.glyph_data.replace(GlyphOffset(font.header, code), bytes.size(), bytes);
}

bool DotAt(const Font& font, int code, int row, int column) {
  // Tested before GlyphOffset, whose result for a code below 33 would wrap to a huge offset.
  if (code < kFirstGlyphCode || code > kLastGlyphCode) return false;
  if (!InCell(Rows(font.header), Columns(font.header), row, column)) return false;
  const std::size_t index = GlyphOffset(font.header, code) +
                            static_cast<std::size_t>(Bands(font.header) * row + column / kBandColumns);
  if (index >= font.glyph_data.size()) return false;
  return (static_cast<unsigned char>(font.glyph_data[index]) & BitValue(column)) != 0;
}

}  // namespace querno
