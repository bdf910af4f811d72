/*
 * Turns the codes named in angle brackets in a printer string into the bytes to send.
 * ExpandPrinterCodes looks for brackets and hands the text between them to PrinterCodeOfName,
 * which tries a number first, then modifier prefixes, single keys and function keys, and the name
 * table last. Codes from 256 up stand for keyboard keys and become two bytes. Nothing is kept
 * between calls.
 */
#include "querno/printing/printer_codes.h"

#include <array>
#include <cctype>

#include "querno/screen/text.h"

namespace querno {

namespace {

struct NamedCode {
  std::string_view name;  // three characters, blank padded
  int code;
};

// Control characters by their ASCII names and the keys of the PC keyboard
// by their extended codes (256 + scan code).
// clang-format off
constexpr std::array<NamedCode, 35> kNames = {{
    {"ACK", 6},   {"DEL", 339}, {"ETX", 3},   {"LIN", 10},  {"SI ", 15},
    {"BAC", 8},   {"DOW", 336}, {"FF ", 12},  {"NUL", 0},   {"SO ", 14},
    {"BEE", 7},   {"END", 335}, {"FOR", 12},  {"PGD", 337}, {"SOH", 1},
    {"BEL", 7},   {"ENQ", 5},   {"HOM", 327}, {"PGU", 329}, {"STX", 2},
    {"BS ", 8},   {"ENT", 13},  {"INS", 338}, {"RET", 13},  {"TAB", 9},
    {"BTA", 271}, {"EOT", 4},   {"LEF", 331}, {"RIG", 333}, {"UP ", 328},
    {"CR ", 13},  {"ESC", 27},  {"LF ", 10},  {"RS ", 30},  {"}  ", 125},
}};
// The letter and digit keys in the order of their scan codes.
constexpr std::string_view kAltKeys = "QWERTYUIOPASDFGHJKLZXCVBNM1234567890-=";
// clang-format on

constexpr int kLargestCode = 511;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Drops the `extra` characters after the prefix whatever they are, so "ALT-X" and "ALT+X" both
// leave "X"; a bare "ALT" leaves an empty name.
bool TakePrefix(std::string& name, std::string_view prefix, std::size_t extra) {
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  name.erase(0, std::min(name.size(), prefix.size() + extra));
  return true;
}

// Scan codes run on within a keyboard row but jump between rows, hence one offset per row: X is at
// place 21, giving 280 + 21 = 301, sent as 0 and 45. The letter must be upper case already.
std::optional<int> AltKeyCode(char letter) {
  const std::size_t found = kAltKeys.find(letter);
  if (found == std::string_view::npos) return std::nullopt;
  const int place = static_cast<int>(found) + 1;
  if (place <= 10) return 271 + place;
  if (place <= 19) return 275 + place;
  if (place <= 26) return 280 + place;
  return 349 + place;
}

}  // namespace

std::optional<int> PrinterCodeOfName(std::string_view raw_name) {
  std::string name = ToUpper(Trim(raw_name));
  if (name.empty()) return std::nullopt;
  if (IsDigit(name.front())) {
    const std::int64_t value = RoundHalfEven(NumericValue(name));
    // 511 is 256 + 255, the last code whose second byte still fits.
    if (value > kLargestCode) return std::nullopt;
    return static_cast<int>(value);
  }
  // Each prefix with the one character that follows it ("ALT-", "CTRL+").
  const bool alt = TakePrefix(name, "ALT", 1);
  // Prefixes come off in this order only; a "CTRL-" behind "SHIFT-" stays in the name.
  bool ctrl = TakePrefix(name, "CTRL", 1);
  const bool shift = TakePrefix(name, "SHIFT", 1);
  if (TakePrefix(name, "^", 0)) ctrl = true;
  if (name.empty()) return std::nullopt;

  if (ctrl && name.size() == 1) {
    const int code = static_cast<unsigned char>(name[0]);
    // "@" to "_" give 0 to 31: L is 76, so 12; [ is 91, so 27.
    if (code >= 64 && code <= 95) return code - 64;
    return std::nullopt;
  }
  if (alt && name.size() == 1) return AltKeyCode(name[0]);
  // "F" and the numeric value of the rest (blanks before it are skipped, as
  // everywhere a number is read): "F1", "F 10".
  if (name.size() >= 2 && name[0] == 'F') {
    const std::int64_t n = RoundHalfEven(NumericValue(std::string_view(name).substr(1)));
    // Other numbers fall through, since the table has names starting with F too.
    if (n >= 1 && n <= 10) {
      const int key = static_cast<int>(n);
      if (shift) return 339 + key;
      if (ctrl) return 349 + key;
      if (alt) return 359 + key;
      return 314 + key;
    }
  }
  // Both page keys would be cut to "PAG" below, so they are renamed first.
  if (name.rfind("PAGE DOWN", 0) == 0) name.replace(0, 9, "PGD");
  if (name.rfind("PAGE UP", 0) == 0) name.replace(0, 7, "PGU");
  if (shift && name.rfind("TAB", 0) == 0) name.replace(0, 3, "BTA");
  // Only three characters count: "ESCAPE" finds ESC, and "LF" is padded to match.
  std::string key = name.substr(0, 3);
  key.resize(3, ' ');
  for (const NamedCode& entry : kNames) {
    if (entry.name == key) return entry.code;
  }
  return std::nullopt;
}

std::string ExpandPrinterCodes(std::string_view text) {
  std::string out(text);
  std::size_t from = 0;
  for (;;) {
    const std::size_t open = out.find('<', from);
    if (open == std::string::npos) break;
    const std::size_t close = out.find('>', open);
    if (close == std::string::npos) break;
    if (const auto code = PrinterCodeOfName(std::string_view(out).substr(open + 1, close - open - 1))) {
      std::string bytes;
      if (*code < 256) {
        bytes.push_back(static_cast<char>(*code));
      } else {
        bytes.push_back('\0');
        bytes.push_back(static_cast<char>(*code - 256));
      }
      out.replace(open, close - open + 1, bytes);
    }
    // Going on one past the "<" keeps the one made by <60> from opening a bracket, and after an
    // unknown name still finds a bracket inside it, as in "<A<ESC>".
    from = open + 1;
  }
  for (char& byte : out) {
    if (byte == '}') byte = '\r';
  }
  return out;
}

}  // namespace querno
