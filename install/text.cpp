#include "install/text.h"

#include <optional>

#include "host/dos_files/cp437.h"

namespace install {

namespace {

// Decodes the UTF-8 sequence at `pos` and moves past it; a malformed byte
// gives nothing and is passed over alone.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  int length = 0;
  char32_t code = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
  } else {
    ++pos;
    return std::nullopt;
  }
  if (pos + static_cast<std::size_t>(length) > text.size()) {
    ++pos;
    return std::nullopt;
  }
  for (int i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + static_cast<std::size_t>(i));
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return std::nullopt;
    }
    code = (code << 6) | (next & 0x3F);
  }
  pos += static_cast<std::size_t>(length);
  return code;
}

}  // namespace

std::string TrimRight(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string Cp437FromUtf8(std::string_view utf8) {
  std::string text;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const std::optional<char32_t> code = DecodeUtf8(utf8, pos);
    if (!code) {
      text += '?';
    } else if (*code < 0x80) {
      // Control characters stay what they are; only printable Unicode
      // characters take their code page 437 symbols.
      text += static_cast<char>(*code);
    } else {
      text += static_cast<char>(host::UnicodeToCp437(*code).value_or('?'));
    }
  }
  return text;
}

}  // namespace install
