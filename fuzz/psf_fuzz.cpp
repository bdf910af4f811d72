// Any bytes as a PSF console font: no crash, no undefined behaviour, no
// read past the data; a font that is read has consistent parts.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/font/psf_reader.h"

using namespace querno::font_tool;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const PsfResult result = ReadPsf(bytes);
  if (!result.font) {
    if (result.error.empty()) std::abort();
    return 0;
  }
  const PsfFont& font = *result.font;
  if (static_cast<int>(font.glyphs.size()) != font.glyph_count) std::abort();
  int dots = 0;
  for (int glyph = 0; glyph < font.glyph_count && glyph < 64; ++glyph) {
    for (int row = -1; row <= font.height; ++row) {
      for (int column = -1; column <= font.width; ++column) dots += font.Dot(glyph, row, column) ? 1 : 0;
    }
  }
  for (const auto& [code, glyph] : font.unicode) {
    if (glyph < 0 || glyph >= font.glyph_count || code > 0x10FFFF) std::abort();
  }
  return dots < 0;
}
