#include "host/terminal/key_decoder.h"

#include <array>
#include <cstdint>
#include <optional>

#include "host/dos_files/cp437.h"
#include "host/terminal/keys.h"

namespace host {

namespace {

constexpr char kEscByte = '\x1B';

// One key read from the front of the pending bytes.
struct Token {
  std::size_t length = 0;  // bytes consumed
  int key = keys::kNone;   // kNone: consumed and dropped
  bool complete = true;    // false: more bytes are needed to decide
  bool overlong = false;   // an escape sequence longer than kMaxSequence
};

Token NeedMore() {
  return Token{0, keys::kNone, false, false};
}

// The keys the PC keyboard gives for a key and its shifted, Ctrl and Alt
// forms (256 + scan code; 0 where the BIOS keyboard service reports none).
// Source: IBM PC/AT Technical Reference, keyboard scan codes; only the codes
// of the original 84-key set that INT 16h function 00h returns.
struct KeyRow {
  int plain;
  int shift;
  int ctrl;
  int alt;
};

enum class Named : std::uint8_t {
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPgUp,
  kPgDn,
  kIns,
  kDel,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kShiftTab,
  kNone,
};

// clang-format off
constexpr std::array<KeyRow, 23> kNamedKeys = {{
    //  plain  shift   ctrl   alt
    {   328,   328,      0,     0},  // Up
    {   336,   336,      0,     0},  // Down
    {   331,   331,    371,     0},  // Left
    {   333,   333,    372,     0},  // Right
    {   327,   327,    375,     0},  // Home
    {   335,   335,    373,     0},  // End
    {   329,   329,    388,     0},  // PgUp
    {   337,   337,    374,     0},  // PgDn
    {   338,   338,      0,     0},  // Ins
    {   339,   339,      0,     0},  // Del
    {   315,   340,    350,   360},  // F1
    {   316,   341,    351,   361},  // F2
    {   317,   342,    352,   362},  // F3
    {   318,   343,    353,   363},  // F4
    {   319,   344,    354,   364},  // F5
    {   320,   345,    355,   365},  // F6
    {   321,   346,    356,   366},  // F7
    {   322,   347,    357,   367},  // F8
    {   323,   348,    358,   368},  // F9
    {   324,   349,    359,   369},  // F10
    {   389,   391,    393,   395},  // F11
    {   390,   392,    394,   396},  // F12
    {   271,   271,    271,   271},  // Shift-Tab
}};

// Alt + a..z: 256 + the letter key's scan code.
constexpr std::array<int, 26> kAltLetters = {
    256 + 0x1E, 256 + 0x30, 256 + 0x2E, 256 + 0x20, 256 + 0x12, 256 + 0x21,  // a b c d e f
    256 + 0x22, 256 + 0x23, 256 + 0x17, 256 + 0x24, 256 + 0x25, 256 + 0x26,  // g h i j k l
    256 + 0x32, 256 + 0x31, 256 + 0x18, 256 + 0x19, 256 + 0x10, 256 + 0x13,  // m n o p q r
    256 + 0x1F, 256 + 0x14, 256 + 0x16, 256 + 0x2F, 256 + 0x11, 256 + 0x2D,  // s t u v w x
    256 + 0x15, 256 + 0x2C,                                                  // y z
};
// clang-format on

// Modifier parameter of xterm: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta).
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kMeta = 8;

int KeyFor(Named named, int modifier_parameter) {
  if (named == Named::kNone) return keys::kNone;
  const KeyRow& row = kNamedKeys[static_cast<std::size_t>(named)];
  const int bits = modifier_parameter >= 1 ? modifier_parameter - 1 : 0;
  if (bits & kCtrl) return row.ctrl;
  if (bits & (kAlt | kMeta)) return row.alt;
  if (bits & kShift) return row.shift;
  return row.plain;
}

// ESC followed by a printable character: the Alt form of that key, or
// kNone for a key whose Alt form the BIOS does not report.
int AltKey(unsigned char c) {
  if (c >= 'a' && c <= 'z') return kAltLetters[static_cast<std::size_t>(c - 'a')];
  if (c >= 'A' && c <= 'Z') return kAltLetters[static_cast<std::size_t>(c - 'A')];
  if (c >= '1' && c <= '9') return 256 + 0x78 + (c - '1');
  if (c == '0') return 256 + 0x81;
  if (c == '-') return 256 + 0x82;
  if (c == '=') return 256 + 0x83;
  return keys::kNone;
}

// A character key with modifiers, as xterm's modifyOtherKeys ("ESC [ 27 ;
// m ; c ~") and the fixterms/kitty form ("ESC [ c ; m u") send it. The one
// that matters is Ctrl-Enter, which the PC gives as Ctrl-J (10).
int ModifiedCharacter(int code, int modifier_parameter) {
  const int bits = modifier_parameter >= 1 ? modifier_parameter - 1 : 0;
  const bool ctrl = (bits & kCtrl) != 0;
  const bool alt = (bits & (kAlt | kMeta)) != 0;
  const bool shift = (bits & kShift) != 0;
  if (code == keys::kEnter) return ctrl ? keys::kCtrlJ : alt ? keys::kNone : keys::kEnter;
  if (code == keys::kTab) return ctrl || alt ? keys::kNone : shift ? keys::kShiftTab : keys::kTab;
  if (code == keys::kEsc) return keys::kEsc;
  if (code == 0x7F || code == keys::kBackspace) return ctrl ? 0x7F : keys::kBackspace;
  const bool letter = (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
  if (code >= 0x20 && code < 0x7F) {
    if (alt) return AltKey(static_cast<unsigned char>(code));
    if (ctrl) return letter ? (code & 0x1F) : keys::kNone;
    if (shift && code >= 'a' && code <= 'z') return code - 'a' + 'A';
    return code;
  }
  if (code >= 0x80 && code <= 0x10FFFF && !ctrl && !alt) {
    const std::optional<std::uint8_t> cp437 = UnicodeToCp437(static_cast<char32_t>(code));
    if (cp437 && *cp437 >= 0x80) return *cp437;
  }
  return keys::kNone;
}

bool IsParameterByte(unsigned char c) {
  return c >= 0x30 && c <= 0x3F;
}
bool IsIntermediateByte(unsigned char c) {
  return c >= 0x20 && c <= 0x2F;
}
bool IsFinalByte(unsigned char c) {
  return c >= 0x40 && c <= 0x7E;
}

// The numeric parameters of a CSI sequence: "1;5" gives {1, 5}; an empty
// field is 0. Large values are capped; they match no key anyway.
std::vector<int> Parameters(std::string_view text) {
  std::vector<int> values(1, 0);
  for (char c : text) {
    if (c == ';') {
      values.push_back(0);
    } else if (c >= '0' && c <= '9') {
      int& value = values.back();
      if (value < 100000) value = value * 10 + (c - '0');
    }
  }
  return values;
}

// Pre: the sequence is ESC [ parameters final, with `final_byte` one of
// "~^$@" (VT220 and rxvt editing and function keys: "ESC [ 5 ~" PgUp,
// "ESC [ 5 ; 5 ~" Ctrl-PgUp in xterm, "ESC [ 5 ^" Ctrl-PgUp in rxvt).
int TildeKey(const std::vector<int>& p, unsigned char final_byte) {
  // clang-format off
  Named named = Named::kNone;
  switch (p[0]) {
    case 1:  named = Named::kHome; break;   // VT220, Linux console, screen, tmux
    case 2:  named = Named::kIns;  break;
    case 3:  named = Named::kDel;  break;
    case 4:  named = Named::kEnd;  break;
    case 5:  named = Named::kPgUp; break;
    case 6:  named = Named::kPgDn; break;
    case 7:  named = Named::kHome; break;   // rxvt
    case 8:  named = Named::kEnd;  break;   // rxvt
    case 11: named = Named::kF1;   break;   // rxvt, old xterm
    case 12: named = Named::kF2;   break;
    case 13: named = Named::kF3;   break;
    case 14: named = Named::kF4;   break;
    case 15: named = Named::kF5;   break;
    case 17: named = Named::kF6;   break;
    case 18: named = Named::kF7;   break;
    case 19: named = Named::kF8;   break;
    case 20: named = Named::kF9;   break;
    case 21: named = Named::kF10;  break;
    case 23: named = Named::kF11;  break;
    case 24: named = Named::kF12;  break;
    default: break;                          // shifted F-keys of rxvt and the console, paste marks
  }
  // clang-format on
  int modifier = p.size() >= 2 ? p[1] : 1;
  if (final_byte == '^') modifier = 1 + kCtrl;
  if (final_byte == '$') modifier = 1 + kShift;
  if (final_byte == '@') modifier = 1 + kCtrl + kShift;
  return KeyFor(named, modifier);
}

// The key of a letter-final sequence: cursor keys, Home and End, F1..F4
// and Shift-Tab. rxvt sends a..d for arrows with Shift (after CSI) or Ctrl
// (after SS3); the callers add that modifier.
Named LetterKey(unsigned char final_byte) {
  // clang-format off
  switch (final_byte) {
    case 'A': case 'a': return Named::kUp;
    case 'B': case 'b': return Named::kDown;
    case 'C': case 'c': return Named::kRight;
    case 'D': case 'd': return Named::kLeft;
    case 'H':           return Named::kHome;
    case 'F':           return Named::kEnd;
    case 'P':           return Named::kF1;
    case 'Q':           return Named::kF2;
    case 'R':           return Named::kF3;
    case 'S':           return Named::kF4;
    case 'Z':           return Named::kShiftTab;
    default:            return Named::kNone;
  }
  // clang-format on
}

// Pre: sequence starts with "ESC [ [" (the Linux console's F1..F5: ESC [ [ A..E).
Token ParseLinuxFunctionKey(std::string_view sequence) {
  if (sequence.size() < 4) return NeedMore();
  const auto c = static_cast<unsigned char>(sequence[3]);
  if (c >= 'A' && c <= 'E') return Token{4, keys::FunctionKey(c - 'A' + 1)};
  if (IsFinalByte(c)) return Token{4, keys::kNone};
  return Token{3, keys::kNone};  // cut short: the byte starts the next key
}

// Pre: sequence starts with "ESC [". ECMA-48 syntax: parameter bytes, intermediate
// bytes, one final byte. rxvt ends a shifted editing key with "$", which is
// an intermediate byte in ECMA-48; here it is taken as the final byte (no
// reply this program asks the terminal for uses "$").
Token ParseCsi(std::string_view sequence) {
  if (sequence.size() < 3) return NeedMore();
  if (sequence[2] == '[') return ParseLinuxFunctionKey(sequence);
  std::size_t i = 2;
  while (i < sequence.size() && IsParameterByte(static_cast<unsigned char>(sequence[i]))) ++i;
  const std::size_t parameters_end = i;
  while (i < sequence.size() && IsIntermediateByte(static_cast<unsigned char>(sequence[i])) &&
         sequence[i] != '$')
    ++i;
  if (i >= KeyDecoder::kMaxSequence) return Token{i, keys::kNone, true, true};
  if (i == sequence.size()) return NeedMore();
  const auto final_byte = static_cast<unsigned char>(sequence[i]);
  if (final_byte != '$' && !IsFinalByte(final_byte)) {
    // A control character or ESC inside the sequence: the sequence was cut
    // short; drop what came of it and decode that byte afresh.
    return Token{i, keys::kNone};
  }
  Token token{i + 1, keys::kNone};
  const std::string_view parameters = sequence.substr(2, parameters_end - 2);
  const bool private_sequence = !parameters.empty() && (parameters[0] == '<' || parameters[0] == '=' ||
                                                        parameters[0] == '>' || parameters[0] == '?');
  // Mouse reports, replies and sequences with intermediate bytes: no key.
  if (private_sequence || i != parameters_end) return token;
  const std::vector<int> p = Parameters(parameters);
  switch (final_byte) {
    case '~':
      token.key = p[0] == 27 && p.size() >= 3 ? ModifiedCharacter(p[2], p[1]) : TildeKey(p, final_byte);
      break;
    case '^':
    case '$':
    case '@':
      token.key = TildeKey(p, final_byte);
      break;
    case 'u':
      token.key = ModifiedCharacter(p[0], p.size() >= 2 ? p[1] : 1);
      break;
    case 'a':
    case 'b':
    case 'c':
    case 'd':
      token.key = KeyFor(LetterKey(final_byte), 1 + kShift);
      break;
    default:
      // "ESC [ A", "ESC [ 1 ; 5 H" (xterm: the first parameter is 1, the
      // second the modifiers).
      token.key = KeyFor(LetterKey(final_byte), p.size() >= 2 ? p[1] : 1);
      break;
  }
  return token;
}

// Pre: sequence starts with "ESC O" (SS3: xterm's application cursor keys, F1..F4
// and keypad; "ESC O 5 P" is Ctrl-F1 of some terminals).
Token ParseSs3(std::string_view sequence) {
  std::size_t i = 2;
  while (i < sequence.size() && sequence[i] >= '0' && sequence[i] <= '9') ++i;
  if (i >= KeyDecoder::kMaxSequence) return Token{i, keys::kNone, true, true};
  if (i == sequence.size()) return NeedMore();
  const auto final_byte = static_cast<unsigned char>(sequence[i]);
  if (!IsFinalByte(final_byte)) return Token{i, keys::kNone};
  const std::vector<int> p = Parameters(sequence.substr(2, i - 2));
  const int modifier = p[0] > 0 ? p[0] : 1;
  Token token{i + 1, keys::kNone};
  // clang-format off
  switch (final_byte) {
    case 'a': case 'b': case 'c': case 'd':             // rxvt: Ctrl + arrow
      token.key = KeyFor(LetterKey(final_byte), 1 + kCtrl); break;
    case 'M': token.key = keys::kEnter; break;          // keypad Enter
    case 'X': token.key = '=';          break;          // keypad =
    case 'j': token.key = '*';          break;
    case 'k': token.key = '+';          break;
    case 'l': token.key = ',';          break;
    case 'm': token.key = '-';          break;
    case 'n': token.key = '.';          break;
    case 'o': token.key = '/';          break;
    default:
      if (final_byte >= 'p' && final_byte <= 'y') {     // keypad digits 0..9
        token.key = '0' + (final_byte - 'p');
      } else {
        token.key = KeyFor(LetterKey(final_byte), modifier);
      }
      break;
  }
  // clang-format on
  return token;
}

// Pre: sequence[0] is ESC.
Token ParseEscape(std::string_view sequence) {
  if (sequence.size() < 2) return NeedMore();
  const auto c = static_cast<unsigned char>(sequence[1]);
  if (c == '[') return ParseCsi(sequence);
  if (c == 'O') return ParseSs3(sequence);
  // ESC before a control character, another ESC or a non-ASCII byte: the
  // Esc key, then that key on its own.
  if (c < 0x20 || c >= 0x7F) return Token{1, keys::kEsc};
  // Meta sends ESC before the character (xterm metaSendsEscape, the Linux
  // console, rxvt, tmux).
  return Token{2, AltKey(c)};
}

// A UTF-8 character (RFC 3629: no overlong forms, no surrogates, nothing
// above U+10FFFF). Characters that code page 437 has give their code;
// others, and bytes that are not UTF-8, are dropped.
Token ParseUtf8(std::string_view sequence) {
  const auto lead = static_cast<unsigned char>(sequence[0]);
  std::size_t length = 0;
  char32_t code_point = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return Token{1, keys::kNone};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == sequence.size()) return NeedMore();
    const auto c = static_cast<unsigned char>(sequence[i]);
    const unsigned char lo = i == 1 ? low : 0x80;
    const unsigned char hi = i == 1 ? high : 0xBF;
    if (c < lo || c > hi) return Token{i, keys::kNone};
    code_point = (code_point << 6) | (c & 0x3F);
  }
  const std::optional<std::uint8_t> code = UnicodeToCp437(code_point);
  // The symbols of codes 1..31 and 127 would arrive as control keys
  // (a pasted smiley as Ctrl-A); they are dropped instead.
  if (!code || *code < 0x80) return Token{length, keys::kNone};
  return Token{length, *code};
}

Token ParseOne(std::string_view sequence) {
  const auto c = static_cast<unsigned char>(sequence[0]);
  if (c == kEscByte) return ParseEscape(sequence);
  if (c == 0x7F) return Token{1, keys::kBackspace};  // the Backspace key of most terminals
  if (c == 0x00) return Token{1, keys::kNone};       // Ctrl-Space / Ctrl-@: no key in the BIOS set
  if (c < 0x80) return Token{1, c};                  // CR stays Enter (13), LF stays Ctrl-J (10)
  return ParseUtf8(sequence);
}

// Pre: sequence is an incomplete prefix and no more bytes came in time.
Token Settle(std::string_view sequence) {
  if (sequence.size() == 1 && sequence[0] == kEscByte) return Token{1, keys::kEsc};
  if (sequence.size() == 2 && sequence[0] == kEscByte)
    return Token{2, AltKey(static_cast<unsigned char>(sequence[1]))};
  return Token{sequence.size(), keys::kNone};
}

}  // namespace

DecodedKeys KeyDecoder::Decode(bool timed_out) {
  DecodedKeys out;
  const std::string_view pending = pending_;
  std::size_t pos = 0;
  while (pos < pending.size()) {
    if (discarding_) {
      const auto c = static_cast<unsigned char>(pending[pos]);
      if (IsParameterByte(c) || IsIntermediateByte(c)) {
        ++pos;
      } else {
        discarding_ = false;
        if (IsFinalByte(c)) ++pos;
      }
      continue;
    }
    Token token = ParseOne(pending.substr(pos));
    if (!token.complete) {
      if (!timed_out) {
        out.incomplete = true;
        break;
      }
      token = Settle(pending.substr(pos));
    }
    discarding_ = token.overlong;
    if (token.key != keys::kNone) out.keys.push_back(token.key);
    pos += token.length;
  }
  pending_.erase(0, pos);
  return out;
}

std::vector<int> DecodeKeys(std::string_view bytes) {
  KeyDecoder decoder;
  decoder.Feed(bytes);
  return decoder.Decode(true).keys;
}

}  // namespace host
