#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "querno/fonts/font.h"

namespace querno::font_tool {

// An RGB picture, 3 bytes per pixel, rows from the top.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// All glyphs of a font for looking at: 16 cells a row, code 32 at the top
// left to 255 at the bottom right (32 and 255, which have no glyph, grey),
// each dot `scale` pixels square. Rows below the baseline and the spacing
// columns are tinted so the cell's parts can be seen.
Image RenderSheet(const Font& font, int scale);

// The picture as the bytes of a PNG file; no value, with `error` set, when
// libpng fails.
std::optional<std::string> EncodePng(const Image& image, std::string& error);

}  // namespace querno::font_tool
