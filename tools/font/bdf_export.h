#pragma once

#include <string>
#include <string_view>

#include "querno/fonts/font.h"

namespace querno::font_tool {

// A Querno font as a BDF 2.1 font (Adobe's Glyph Bitmap Distribution
// Format) in Unicode encoding: the blank and the 222 glyphs, each under its
// code page 437 character, with FONT_ASCENT = CapsHeight, FONT_DESCENT =
// DescenderHeight, X_HEIGHT = LowerCaseHeight and QUERNO_SPACING = Spacing,
// so that importing it again gives the same font.
std::string FontToBdf(const Font& font, std::string_view name);

}  // namespace querno::font_tool
