#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace querno {

// The numeric value of a text: leading blanks skipped, an optional sign,
// digits, an optional point with digits and an optional exponent; reading
// stops at the first other character; no number reads as 0.
double NumericValue(std::string_view text);

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
std::int64_t RoundHalfEven(double value);

// Shortest decimal text of a number, without a leading zero before the
// point and without blanks: 1.5 -> "1.5", 0.5 -> ".5", 60 -> "60", -0.5 -> "-.5".
std::string ShortestDecimal(double value);

// A value placed into a fixed-width field: right-aligned with blanks in
// front, cut to the width (the first characters are kept).
std::string RightAlign(std::string_view text, std::size_t width);
// Left-aligned and padded with blanks to the width, cut to it.
std::string LeftAlign(std::string_view text, std::size_t width);

// Leading and trailing blanks removed.
std::string Trim(std::string_view text);
std::string TrimRight(std::string_view text);
std::string ToUpper(std::string_view text);
// `piece` written `count` times over.
std::string Repeat(std::string_view piece, int count);

// A number as decimal text with one leading blank, or a minus sign in its
// place (" 53", "-1").
std::string NumberText(std::int64_t value);

}  // namespace querno
