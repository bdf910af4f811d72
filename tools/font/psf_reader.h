#pragma once

// PC Screen Font files, the Linux console's font format (kbd's psf.h and
// psffontop.c describe it): PSF1 with 256 or 512 glyphs 8 dots wide, PSF2
// with any count and width; either with or without a Unicode table that
// names the characters each glyph shows.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace querno::font_tool {

struct PsfFont {
  int version = 0;  // 1 or 2
  int width = 0;
  int height = 0;
  int glyph_count = 0;
  // Each glyph: `height` rows of (width + 7) / 8 bytes, the leftmost dot in
  // the high bit of the first byte.
  std::vector<std::string> glyphs;
  bool has_unicode_table = false;
  // Character -> glyph index from the Unicode table (single characters only;
  // sequences are skipped), in table order.
  std::vector<std::pair<char32_t, int>> unicode;

  bool Dot(int glyph, int row, int column) const;
};

struct PsfResult {
  std::optional<PsfFont> font;
  std::string error;
};

// True when the bytes begin with a PSF1 or PSF2 magic number.
bool LooksLikePsf(std::string_view bytes);

// Reads a PSF1 or PSF2 file. Never throws on bad bytes and never reads past
// them; a damaged file gives `error`. Limits: 1..64 dots each way, at most
// 65536 glyphs.
PsfResult ReadPsf(std::string_view bytes);

}  // namespace querno::font_tool
