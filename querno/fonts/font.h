#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace querno {

constexpr int kFirstGlyphCode = 33;
constexpr int kLastGlyphCode = 254;
constexpr int kGlyphCount = 222;

// No letter cell is taller or wider than this many dots.
constexpr int kMaxCellDots = 22;
// The dimensions the font screens allow: CapsHeight and CapsWidth 4 to 20,
// LowerCaseHeight 4 to CapsHeight, Spacing 0 to 9 (and the cell within 22).
constexpr int kMinCapsDots = 4;
constexpr int kMaxCapsDots = 20;
constexpr int kMaxSpacingDots = 9;
// Columns per band: a glyph byte holds the dots of seven columns.
constexpr int kBandColumns = 7;

// The five dimensions of a font, in dots.
struct FontHeader {
  int caps_height = 12;       // CapsHeight
  int caps_width = 5;         // CapsWidth
  int spacing = 1;            // Spacing
  int lower_case_height = 8;  // LowerCaseHeight
  int descender_height = 3;   // DescenderHeight
  bool operator==(const FontHeader&) const = default;
};

// Derived values of a header.
inline int Rows(const FontHeader& h) {
  return h.caps_height + h.descender_height;
}
inline int Columns(const FontHeader& h) {
  return h.caps_width + h.spacing;
}
inline int BandsFor(int columns) {
  return (columns - 1) / kBandColumns + 1;
}
inline int Bands(const FontHeader& h) {
  return BandsFor(Columns(h));
}
inline int BytesPerGlyph(const FontHeader& h) {
  return Bands(h) * Rows(h);
}

// Length of the whole GlyphData of a font with this header.
// Pre: Rows and Columns lie within 1..22.
inline std::size_t GlyphDataSize(const FontHeader& h) {
  return static_cast<std::size_t>(kGlyphCount) * static_cast<std::size_t>(BytesPerGlyph(h));
}

// Offset in GlyphData of the first byte of the glyph of character `code`.
// Pre: kFirstGlyphCode <= code <= kLastGlyphCode.
inline std::size_t GlyphOffset(const FontHeader& h, int code) {
  return static_cast<std::size_t>(code - kFirstGlyphCode) * static_cast<std::size_t>(BytesPerGlyph(h));
}

// The in-memory font: its header and the packed glyphs of codes 33..254
// (GlyphData, 222 x BytesPerGlyph bytes in code order). The font's name is
// PrintSettings::font_name.
//
// Within one glyph the bytes run row by row from the top, and within a row
// band by band from the left; the seven columns of a band have the bit
// values 64, 32, 16, 8, 4, 2, 1 from the left. Bit 128 and the bits of
// columns beyond Columns are always 0.
struct Font {
  FontHeader header{};
  std::string glyph_data;
  int version = 2;  // the version field of the file it came from
};

// The bitmap of one character: `rows` x `columns` dots. Rows and columns are
// counted from 0 here: row 0 is the top row of the cell, column 0 the
// leftmost. Dots outside rows x columns are always clear.
struct Glyph {
  int rows = 0;
  int columns = 0;
  std::array<std::array<bool, kMaxCellDots>, kMaxCellDots> dots{};

  // Out-of-range positions read as clear and are not written.
  bool At(int row, int column) const;
  void Set(int row, int column, bool on);
  bool operator==(const Glyph&) const = default;
};

// A blank glyph of the header's Rows x Columns. Pre: both within 1..22.
Glyph BlankGlyph(const FontHeader& header);

// Packs a glyph into Bands x Rows bytes (row by row, band by band).
std::string PackGlyph(const Glyph& glyph);

// The reverse for a glyph of the header's size; bytes missing at the end of
// `bytes` read as blank dots, bits beyond Columns are not looked at.
Glyph UnpackGlyph(const FontHeader& header, std::string_view bytes);

// The glyph of character `code` (33..254) of a font, and its replacement.
// Pre for PutGlyph: glyph.rows == Rows, glyph.columns == Columns and
// glyph_data holds the whole GlyphData.
Glyph GetGlyph(const Font& font, int code);
void PutGlyph(Font& font, int code, const Glyph& glyph);

// One dot of a character (row and column from 0; false outside the cell or
// beyond the end of glyph_data).
bool DotAt(const Font& font, int code, int row, int column);

}  // namespace querno
