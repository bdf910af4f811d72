#pragma once

#include <array>
#include <cstdint>

namespace preview {

// The printer model's own draft characters: 5 columns of 7 rows for the
// codes 32 to 126. Each byte is one column, left to right; bit value 1 is
// the top row and 64 the bottom row.
using DotGlyph = std::array<std::uint8_t, 5>;

// The glyph of `code`; codes outside 32 to 126 give the blank glyph.
const DotGlyph& DotFontGlyph(int code);

}  // namespace preview
