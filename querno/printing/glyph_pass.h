#pragma once

#include <cstdint>
#include <string>

#include "querno/fonts/font.h"

namespace querno {

// A graphics byte drives the printhead's pins 64 (upper) to 1 (lower); the
// top pin (128) is never used, so one pass prints seven glyph columns.

// The byte of sub-pass s (1..W) of glyph byte v magnified W times (1..5):
// each of v's seven bits (64 first) repeated W times, and of those 7 x W
// bits the s-th group of seven as a new byte, its first bit as 64. For W = 2
// sub-pass 1 maps 64 to 96 and 8 to 1; sub-pass 2 maps 8 to 64 and 1 to 3.
std::uint8_t Expand(std::uint8_t v, int w, int s);

// The glyph byte of (code, row r from 0 at the top, band b from 1 at the
// left); 0 for a code without a glyph or a byte beyond GlyphData.
std::uint8_t GlyphByte(const Font& font, int code, int r, int b);

// The bytes of one character for pass (b, s): R x H bytes, the bottom row of
// the glyph first, each row's byte (expanded when W > 1) repeated H times.
// A code below 33 or above 254 gives R x H zero bytes.
std::string GlyphPassBytes(const Font& font, int code, int b, int s, int w, int h);
void AppendGlyphPassBytes(std::string& out, const Font& font, int code, int b, int s, int w, int h);

}  // namespace querno
