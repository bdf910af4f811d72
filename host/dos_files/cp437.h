#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace host {

// The Unicode character that code page 437 code `code` shows on a PC screen
// (code 0 is a blank, 127 is U+2302 HOUSE).
char32_t Cp437ToUnicode(std::uint8_t code);
const std::array<char32_t, 256>& Cp437Table();

// The code page 437 code of a Unicode character; codes 32..126 map to
// themselves. Codes 1..31 are found only through their symbols.
std::optional<std::uint8_t> UnicodeToCp437(char32_t code_point);

// UTF-8 form of a code point, and of a code page 437 code's character.
std::string EncodeUtf8(char32_t code_point);
const std::string& Cp437Utf8(std::uint8_t code);

}  // namespace host
