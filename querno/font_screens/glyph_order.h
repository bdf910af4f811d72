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

}  // namespace querno
