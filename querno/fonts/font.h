#pragma once

#include <cstdint>
#include <string>

namespace querno {

constexpr int kFirstGlyphCode = 33;
constexpr int kLastGlyphCode = 254;
constexpr int kGlyphCount = 222;

// The five dimensions of a font, in dots.
struct FontHeader {
  int caps_height = 12;        // CapsHeight
  int caps_width = 5;          // CapsWidth
  int spacing = 1;             // Spacing
  int lower_case_height = 8;   // LowerCaseHeight
  int descender_height = 3;    // DescenderHeight
};

// Derived values of a header.
inline int Rows(const FontHeader& h) { return h.caps_height + h.descender_height; }
inline int Columns(const FontHeader& h) { return h.caps_width + h.spacing; }
inline int Bands(const FontHeader& h) { return (Columns(h) - 1) / 7 + 1; }
inline int BytesPerGlyph(const FontHeader& h) { return Bands(h) * Rows(h); }

// The in-memory font: its header and the packed glyphs of codes 33..254
// (GlyphData, 222 x BytesPerGlyph bytes in code order). The font's name is
// PrintSettings::font_name.
struct Font {
  FontHeader header{};
  std::string glyph_data;
  int version = 2;   // the version field of the file it came from
};

}  // namespace querno
