#pragma once

#include <span>
#include <string>

#include "querno/fonts/font.h"
#include "querno/printing/print_layout.h"

namespace querno {

// The graphics bytes of one pass across the paper: lead dots zero bytes,
// then for each page line V from LinesPerPage down to 1 the pass bytes of
// its k-th character (a space when the line is shorter, or missing from
// `lines`) followed by N zero bytes. The last line comes first and the
// glyph rows are reversed, which turns the page through 90 degrees.
// `lines[0]` is line 1; k counts from 1.
std::string PassLine(std::span<const std::string> lines, int k, int b, int s, const PrintLayout& layout,
                     const Font& font);
// The same into `out` (cleared first), for the print run's reused buffer.
void BuildPassLine(std::string& out, std::span<const std::string> lines, int k, int b, int s,
                   const PrintLayout& layout, const Font& font);

}  // namespace querno
