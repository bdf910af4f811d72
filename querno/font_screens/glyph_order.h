#pragma once

#include <string>

namespace querno {

// The 222 characters of a font in the order the letter editor shows them:
// A..Z, a..z, "1234567890!", the double quote, the rest of the punctuation,
// then 127..254. The slot of a glyph is given by its code, not by this order.
inline const std::string& GlyphOrder() {
  static const std::string kOrder = [] {
    std::string order =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
    for (int code = 127; code <= 254; ++code) order += static_cast<char>(code);
    return order;
  }();
  return kOrder;
}

// The 1-based index of character `code` in GlyphOrder(), 0 when it has none.
int LetterIndexOf(int code);
// The character of letter index n (1..222), and the same as a text of one
// character.
int LetterCode(int n);
std::string LetterText(int n);

}  // namespace querno
