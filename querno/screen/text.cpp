/*
 * Reads numbers out of text, writes them back as short decimal texts, and pads, cuts and trims
 * such texts. The functions share no state and need no order of calls. For a decimal option on the
 * command line, NumericValue reads the value, then ShortestDecimal and RightAlign make the field's
 * text from it. Widths count bytes.
 */
#include "querno/screen/text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace querno {

double NumericValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const std::size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  // A lone sign or point has no digits and ends here.
  if (digits == 0) return 0.0;
  std::size_t end = i;
  // An exponent counts only when digits follow it.
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const std::size_t exp_start = j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    // In "1E+" no digit follows, so end stays behind the 1 and the text reads as 1.
    if (j > exp_start) end = j;
  }
  std::string number(text.substr(start, end - start));
  // strtod knows no D exponent: "1D3" becomes "1E3" and reads as 1000.
  for (char& c : number) {
    if (c == 'D' || c == 'd') c = 'E';
  }
  const double value = std::strtod(number.c_str(), nullptr);
  // "1E999" overflows to infinity and so reads as 0.
  return std::isfinite(value) ? value : 0.0;
}

std::int64_t RoundHalfEven(double value) {
  if (!std::isfinite(value)) return 0;
  // Checked before the cast, which is undefined for a double outside the integer's range.
  if (value > 9.0e18) return INT64_MAX;
  if (value < -9.0e18) return INT64_MIN;
  // nearbyint follows the current rounding mode; the default one takes halves to even.
  return static_cast<std::int64_t>(std::nearbyint(value));
}

std::string ShortestDecimal(double value) {
  if (!std::isfinite(value)) return "0";
  char buffer[64];
  // Single precision, as the settings were kept: 1.2 stays "1.2", not 1.2000000000000002.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
    if (static_cast<float>(std::strtod(buffer, nullptr)) == static_cast<float>(value)) break;
  }
  std::string text = buffer;
  // %g turns to an exponent early: 60 already matches at precision 1 as "6e+01", becomes
  // "60.0000000" here and is trimmed to "60".
  if (text.find('e') != std::string::npos) {
    // Plain decimal form for large or small values.
    std::snprintf(buffer, sizeof buffer, "%.7f", value);
    text = buffer;
    if (text.find('.') != std::string::npos) {
      while (text.back() == '0') text.pop_back();
      if (text.back() == '.') text.pop_back();
    }
  }
  if (text.rfind("0.", 0) == 0) text.erase(0, 1);
  if (text.rfind("-0.", 0) == 0) text.erase(1, 1);
  // -1e-9 comes out as "-0.0000000" and is trimmed to "-0".
  if (text == "-0") text = "0";
  return text;
}

std::string RightAlign(std::string_view text, std::size_t width) {
  // This return also keeps the unsigned subtraction below from wrapping.
  if (text.size() >= width) return std::string(text.substr(0, width));
  return std::string(width - text.size(), ' ') + std::string(text);
}

std::string LeftAlign(std::string_view text, std::size_t width) {
  if (text.size() >= width) return std::string(text.substr(0, width));
  return std::string(text) + std::string(width - text.size(), ' ');
}

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  // Empty or all blanks; tabs are not blanks here.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string TrimRight(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  if (last == std::string_view::npos) return {};
  return std::string(text.substr(0, last + 1));
}

std::string ToUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Only ASCII letters change, so the length and all bytes above 127 stay.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// A count of zero or less gives an empty text.
std::string Repeat(std::string_view piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

std::string NumberText(std::int64_t value) {
  if (value < 0) return std::to_string(value);
  return " " + std::to_string(value);
}

}  // namespace querno
