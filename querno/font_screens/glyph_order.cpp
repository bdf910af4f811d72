/*
 * Converts between character codes and 1-based letter positions in GlyphOrder(), where 0 means no
 * position.
 */
#include "querno/font_screens/glyph_order.h"

#include "querno/fonts/font.h"

namespace querno {

int LetterIndexOf(int code) {
  if (code < kFirstGlyphCode || code > kLastGlyphCode) return 0;
  const std::size_t at = GlyphOrder().find(static_cast<char>(code));
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

int LetterCode(int n) {
  // The unsigned step keeps codes from 128 up from turning negative.
  return static_cast<unsigned char>(GlyphOrder()[static_cast<std::size_t>(n - 1)]);
}

std::string LetterText(int n) {
  return std::string(1, static_cast<char>(LetterCode(n)));
}

}  // namespace querno
