#pragma once

// Strict UTF-8 decoding of text from outside (print files, font tables):
// an overlong form, a surrogate, a value past U+10FFFF or a cut-off
// sequence is not taken for a character.

#include <cstddef>
#include <optional>
#include <string_view>

namespace host {

// The character of the UTF-8 sequence at bytes[at], moving `at` past it; a
// sequence that is not valid gives nothing and moves past its first byte
// only, so that the next byte is looked at on its own.
// Pre: at < bytes.size().
inline std::optional<char32_t> NextUtf8(std::string_view bytes, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(bytes[at++]);
  if (lead < 0x80) return lead;
  std::size_t extra = 0;
  char32_t value = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, value = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, value = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, value = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (bytes.size() - at < extra) return std::nullopt;
  for (std::size_t k = 0; k < extra; ++k) {
    const auto c = static_cast<unsigned char>(bytes[at + k]);
    if ((c & 0xC0) != 0x80) return std::nullopt;
    value = value << 6 | (c & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  at += extra;
  return value;
}

}  // namespace host
