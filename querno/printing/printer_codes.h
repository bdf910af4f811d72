#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace querno {

// The printer start and end strings (PrinterInit, PrinterTerm) may name
// codes in angle brackets: <ESC>, <27>, <^[>, <CTRL-L>, <F1>, <ALT-X>,
// <PAGE DOWN>. Each bracket whose name gives a code is replaced by the one
// byte of a code below 256, or by 0 and code - 256 for a keyboard extended
// code; a bracket whose name gives none stays as it is. Every "}" then
// becomes CR, a "}" made by a bracket too.
std::string ExpandPrinterCodes(std::string_view text);

// The code a bracket's name gives (upper case, blanks trimmed); nothing for
// an empty or unknown name.
std::optional<int> PrinterCodeOfName(std::string_view name);

}  // namespace querno
