/*
 * Parses both PSF generations from a byte view into a PsfFont that owns copies of its glyph bytes.
 * ReadPsf picks the parser by magic number; each parser checks the header, then that the glyph
 * data fits, and only then lets CutGlyphs slice it and a table reader fill the character list.
 * Byte and Word32 check no bounds, so the length tests ahead of them keep reads inside the file.
 * Header and glyph problems come back as an error through Fail, while a table that ends early just
 * yields fewer mappings.
 */
#include "tools/font/psf_reader.h"

#include "host/dos_files/utf8.h"

namespace querno::font_tool {

namespace {

// clang-format off
constexpr unsigned char kPsf1Magic[2] = {0x36, 0x04};
constexpr unsigned char kPsf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
// clang-format on
constexpr int kPsf1Mode512 = 0x01;
constexpr int kPsf1ModeHasTable = 0x02;
constexpr int kPsf1ModeHasSequences = 0x04;
constexpr std::uint32_t kPsf2HasUnicodeTable = 0x01;
constexpr std::uint32_t kPsf2HeaderSize = 32;
constexpr int kMaxDots = 64;
constexpr std::uint32_t kMaxGlyphs = 65536;

// The cast matters where char is signed: 0xFF would otherwise widen to a huge value and break the
// shifts and marker compares. Pre: at < bytes.size().
unsigned Byte(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

// Little-endian 32-bit word. Pre: at + 4 <= bytes.size().
std::uint32_t Word32(std::string_view bytes, std::size_t at) {
  return Byte(bytes, at) | Byte(bytes, at + 1) << 8 | Byte(bytes, at + 2) << 16 |
         static_cast<std::uint32_t>(Byte(bytes, at + 3)) << 24;
}

bool StartsWith(std::string_view bytes, const unsigned char* magic, std::size_t length) {
  if (bytes.size() < length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (Byte(bytes, i) != magic[i]) return false;
  }
  return true;
}

// PSF2 table: per glyph, UTF-8 characters, then sequences each led by 0xFE,
// ended by 0xFF.
void ReadPsf2Table(std::string_view table, PsfFont& font) {
  std::size_t at = 0;
  // Entries carry no glyph number: the first belongs to glyph 0, the next to glyph 1, so each pass
  // must consume exactly one end marker to stay in step.
  for (int glyph = 0; glyph < font.glyph_count && at < table.size(); ++glyph) {
    bool in_sequence = false;
    while (at < table.size()) {
      const unsigned byte = Byte(table, at);
      if (byte == 0xFF) {
        ++at;
        break;
      }
      if (byte == 0xFE) {
        // Stays set until the glyph's 0xFF, so single characters count only before the first
        // sequence: A, 0xFE, e, accent, 0xFF maps just A.
        in_sequence = true;
        ++at;
        continue;
      }
      // Nothing else moves `at` past a character here, so the loop depends on NextUtf8 advancing
      // it, even over bytes that give no character.
      const std::optional<char32_t> code = host::NextUtf8(table, at);
      if (code && !in_sequence) font.unicode.emplace_back(*code, glyph);
    }
  }
}

// PSF1 table: per glyph, 16-bit UCS-2 values, 0xFFFE leading sequences,
// 0xFFFF ending the glyph's entry.
void ReadPsf1Table(std::string_view table, PsfFont& font) {
  std::size_t at = 0;
  for (int glyph = 0; glyph < font.glyph_count && at + 2 <= table.size(); ++glyph) {
    bool in_sequence = false;
    // Only whole 16-bit units are read; an odd last byte is left alone.
    while (at + 2 <= table.size()) {
      const unsigned value = Byte(table, at) | Byte(table, at + 1) << 8;
      at += 2;
      if (value == 0xFFFF) break;
      if (value == 0xFFFE) {
        in_sequence = true;
        continue;
      }
      // D800 to DFFF are surrogate halves, not characters, so they are dropped while the glyph
      // keeps its other mappings.
      if (!in_sequence && (value < 0xD800 || value > 0xDFFF)) font.unicode.emplace_back(value, glyph);
    }
  }
}

PsfResult Fail(std::string message) {
  return PsfResult{std::nullopt, std::move(message)};
}

// Glyphs start char_size bytes apart, but only the first `used` bytes of each are copied, leaving
// out padding. With first 32, char_size 20 and used 16, glyph 2 is bytes 72 to 87. Pre: all glyphs
// fit in bytes, since substr throws when its start lies past the end.
void CutGlyphs(std::string_view bytes, std::size_t first, std::size_t char_size, std::size_t used,
               PsfFont& font) {
  font.glyphs.reserve(static_cast<std::size_t>(font.glyph_count));
  for (int i = 0; i < font.glyph_count; ++i) {
    font.glyphs.emplace_back(bytes.substr(first + static_cast<std::size_t>(i) * char_size, used));
  }
}

// Glyphs are always 8 dots wide here, one byte per row, so the height is also the glyph's length
// in bytes. 512 glyphs of height 16 take 8192 bytes after the 4-byte header.
PsfResult ReadPsf1(std::string_view bytes) {
  if (bytes.size() < 4) return Fail("PSF1 header cut short");
  const int mode = static_cast<int>(Byte(bytes, 2));
  const int height = static_cast<int>(Byte(bytes, 3));
  if (height < 1 || height > kMaxDots)
    return Fail("PSF1 glyph height " + std::to_string(height) + " not usable");
  PsfFont font;
  font.version = 1;
  font.width = 8;
  font.height = height;
  font.glyph_count = (mode & kPsf1Mode512) != 0 ? 512 : 256;
  const std::size_t glyph_bytes =
      static_cast<std::size_t>(font.glyph_count) * static_cast<std::size_t>(height);
  if (bytes.size() - 4 < glyph_bytes) return Fail("PSF1 glyphs cut short");
  CutGlyphs(bytes, 4, static_cast<std::size_t>(height), static_cast<std::size_t>(height), font);
  // Either bit means a table follows the glyphs; ReadPsf1Table copes with entries with or without
  // sequences.
  font.has_unicode_table = (mode & (kPsf1ModeHasTable | kPsf1ModeHasSequences)) != 0;
  if (font.has_unicode_table) ReadPsf1Table(bytes.substr(4 + glyph_bytes), font);
  return PsfResult{std::move(font), {}};
}

PsfResult ReadPsf2(std::string_view bytes) {
  if (bytes.size() < kPsf2HeaderSize) return Fail("PSF2 header cut short");
  const std::uint32_t header_size = Word32(bytes, 8);
  const std::uint32_t flags = Word32(bytes, 12);
  const std::uint32_t count = Word32(bytes, 16);
  const std::uint32_t char_size = Word32(bytes, 20);
  const std::uint32_t height = Word32(bytes, 24);
  const std::uint32_t width = Word32(bytes, 28);
  // A header longer than 32 bytes is accepted and its extra bytes skipped, as glyphs start at
  // header_size. The upper bound also keeps the later bytes.size() - header_size from wrapping.
  if (header_size < kPsf2HeaderSize || header_size > bytes.size()) return Fail("PSF2 header size not usable");
  if (width < 1 || width > kMaxDots || height < 1 || height > kMaxDots) {
    return Fail("PSF2 glyph size " + std::to_string(width) + " x " + std::to_string(height) + " not usable");
  }
  if (count < 1 || count > kMaxGlyphs)
    return Fail("PSF2 glyph count " + std::to_string(count) + " not usable");
  // Rows are padded to whole bytes: a glyph 12 wide and 24 high uses 2 * 24 = 48 bytes. A larger
  // char_size is allowed, a smaller one is not.
  const std::uint64_t used = static_cast<std::uint64_t>((width + 7) / 8) * height;
  if (char_size < used) return Fail("PSF2 glyph length too small for its size");
  // All three factors are bounded (65536 x 2^32), so this cannot overflow.
  const std::uint64_t glyph_bytes = static_cast<std::uint64_t>(count) * char_size;
  if (bytes.size() - header_size < glyph_bytes) return Fail("PSF2 glyphs cut short");
  PsfFont font;
  font.version = 2;
  font.width = static_cast<int>(width);
  font.height = static_cast<int>(height);
  font.glyph_count = static_cast<int>(count);
  CutGlyphs(bytes, header_size, char_size, static_cast<std::size_t>(used), font);
  font.has_unicode_table = (flags & kPsf2HasUnicodeTable) != 0;
  if (font.has_unicode_table)
    ReadPsf2Table(bytes.substr(header_size + static_cast<std::size_t>(glyph_bytes)), font);
  return PsfResult{std::move(font), {}};
}

}  // namespace

// Positions outside the glyph read as unset dots. In a font 12 wide, row 3, column 9 is byte 3 * 2
// + 1 = 7 with mask 0x80 >> 1 = 0x40.
bool PsfFont::Dot(int glyph, int row, int column) const {
  if (glyph < 0 || glyph >= glyph_count || row < 0 || row >= height || column < 0 || column >= width)
    return false;
  const std::string& bytes = glyphs[static_cast<std::size_t>(glyph)];
  const auto at = static_cast<std::size_t>(row * ((width + 7) / 8) + column / 8);
  // The fields are public, so a glyph's string may be shorter than width and height imply.
  if (at >= bytes.size()) return false;
  return (Byte(bytes, at) & (0x80u >> (column % 8))) != 0;
}

bool LooksLikePsf(std::string_view bytes) {
  return StartsWith(bytes, kPsf1Magic, sizeof kPsf1Magic) || StartsWith(bytes, kPsf2Magic, sizeof kPsf2Magic);
}

// The magics differ in their first byte, so at most one test can match and their order is free.
PsfResult ReadPsf(std::string_view bytes) {
  if (StartsWith(bytes, kPsf2Magic, sizeof kPsf2Magic)) return ReadPsf2(bytes);
  if (StartsWith(bytes, kPsf1Magic, sizeof kPsf1Magic)) return ReadPsf1(bytes);
  return Fail("not a PSF file");
}

}  // namespace querno::font_tool
