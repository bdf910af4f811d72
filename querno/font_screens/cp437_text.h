#pragma once

#include <string>
#include <string_view>

namespace querno {

// Code page 437 bytes of a text written in UTF-8 in the source, so that the
// screens' line drawings and pictures stay readable where they are defined.
// Pre: every character of `utf8` has a code page 437 code (asserted).
std::string Cp437Text(std::string_view utf8);

}  // namespace querno
