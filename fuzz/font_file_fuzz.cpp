// Any bytes as a font file: no crash, no undefined behaviour, no read past
// the data, and a font that is read is whole and well formed.

#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "querno/fonts/font_file.h"

using namespace querno;

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const FontFileHeader header = ParseFontHeader(bytes);
  const ParsedFont parsed = ParseFont(bytes, "FUZZ.FNT");
  Check(parsed.ok() == (header.fault == HeaderFault::kNone));
  if (!parsed.ok()) {
    Check(!parsed.refused.empty());
    return 0;
  }
  const Font& font = parsed.font;
  const FontHeader& h = font.header;
  Check(Rows(h) >= 1 && Rows(h) <= kMaxCellDots && Columns(h) >= 1 && Columns(h) <= kMaxCellDots);
  Check(font.glyph_data.size() == GlyphDataSize(h));
  for (char byte : font.glyph_data) Check(static_cast<unsigned char>(byte) < 128);

  // Every glyph unpacks and packs back to its bytes.
  for (int code = kFirstGlyphCode; code <= kLastGlyphCode; ++code) {
    const std::string packed = PackGlyph(GetGlyph(font, code));
    Check(font.glyph_data.compare(GlyphOffset(h, code), packed.size(), packed) == 0);
  }

  // Written again, the font reads back the same.
  Font written = font;
  written.version = 2;
  const ParsedFont again = ParseFont(FontFileBytes(written));
  Check(again.ok() && again.font.header == h && again.font.glyph_data == font.glyph_data);
  return 0;
}
