#pragma once

#include <string>
#include <string_view>

namespace install {

// The text without its trailing blanks.
std::string TrimRight(std::string_view text);
// The text with a..z turned into A..Z.
std::string UpperCase(std::string_view text);
// UTF-8 text (what Linux programs print, Linux file names) in code page
// 437 for the screen; a character without a code page 437 form, or a
// malformed byte, gives "?".
std::string Cp437FromUtf8(std::string_view utf8);

}  // namespace install
