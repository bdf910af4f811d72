/*
 * Decodes UTF-8 one character at a time and turns each code point into a single code page 437
 * byte.
 */
#include "querno/font_screens/cp437_text.h"

#include <cassert>
#include <cstdint>
#include <optional>

#include "host/dos_files/cp437.h"

namespace querno {

std::string Cp437Text(std::string_view utf8) {
  std::string bytes;
  // Each character takes at least one UTF-8 byte, so the result never outgrows this.
  bytes.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    char32_t code_point = lead;
    std::size_t length = 1;
    if (lead >= 0xF0) {
      code_point = lead & 0x07U;
      length = 4;
    } else if (lead >= 0xE0) {
      code_point = lead & 0x0FU;
      length = 3;
    } else if (lead >= 0xC0) {
      code_point = lead & 0x1FU;
      length = 2;
    }
    assert(i + length <= utf8.size());
    for (std::size_t k = 1; k < length; ++k) {
      // Each following byte adds six bits: E2 96 80 gives 0x2, 0x96, then 0x2580.
      code_point = (code_point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3FU);
    }
    i += length;
    const std::optional<std::uint8_t> code = host::UnicodeToCp437(code_point);
    assert(code.has_value());
    // Where asserts are compiled out, an unmapped character becomes '?'.
    bytes += static_cast<char>(code.value_or('?'));
  }
  return bytes;
}

}  // namespace querno
