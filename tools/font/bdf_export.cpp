/*
 * Builds the text of a BDF font in one string that grows from top to bottom: the font's name and
 * size, its properties, then a record for each character. FontToBdf writes the parts that hold for
 * the whole font and has AppendChar add the blank first, then the stored glyphs in code order. The
 * format fixes this order, and the two counts written ahead of their lists must match them.
 */
#include "tools/font/bdf_export.h"

#include <cstdio>

#include "host/dos_files/cp437.h"

namespace querno::font_tool {

namespace {

std::string Hex(char32_t value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*X", digits, static_cast<unsigned>(value));
  return buffer;
}

void AppendChar(std::string& bdf, const Font& font, int code) {
  const FontHeader& h = font.header;
  const char32_t unicode = code == ' ' ? U' ' : host::Cp437ToUnicode(static_cast<std::uint8_t>(code));
  const int rows = Rows(h);
  const int columns = Columns(h);
  const int row_bytes = (columns + 7) / 8;
  bdf += "STARTCHAR uni" + Hex(unicode, 4) + "\n";
  bdf += "ENCODING " + std::to_string(unicode) + "\n";
  // Width in thousandths of the font's size, which is its row count: 12 columns by 20 rows give 12
  // * 1000 / 20 = 600.
  bdf += "SWIDTH " + std::to_string(columns * 1000 / rows) + " 0\n";
  bdf += "DWIDTH " + std::to_string(columns) + " 0\n";
  bdf += "BBX " + std::to_string(columns) + " " + std::to_string(rows) + " 0 " +
         std::to_string(-h.descender_height) + "\n";
  bdf += "BITMAP\n";
  for (int row = 0; row < rows; ++row) {
    std::string line;
    for (int byte = 0; byte < row_bytes; ++byte) {
      unsigned value = 0;
      for (int bit = 0; bit < 8; ++bit) {
        const int column = byte * 8 + bit;
        // The leftmost dot is the top bit of the first byte. Nine columns take two bytes, with
        // column 8 at 0x80 of the second. The blank is no stored glyph, so the font is not asked
        // for its dots.
        if (code != ' ' && DotAt(font, code, row, column)) value |= 0x80u >> bit;
      }
      line += Hex(value, 2);
    }
    bdf += line + "\n";
  }
  bdf += "ENDCHAR\n";
}

}  // namespace

std::string FontToBdf(const Font& font, std::string_view name) {
  const FontHeader& h = font.header;
  const std::string rows = std::to_string(Rows(h));
  const std::string columns = std::to_string(Columns(h));
  const std::string family(name);
  std::string bdf;
  bdf += "STARTFONT 2.1\n";
  bdf += "FONT -Querno-" + family + "-Medium-R-Normal--" + rows + "-" + std::to_string(Rows(h) * 10) +
         "-72-72-C-" + std::to_string(Columns(h) * 10) + "-ISO10646-1\n";
  bdf += "SIZE " + rows + " 72 72\n";
  bdf += "FONTBOUNDINGBOX " + columns + " " + rows + " 0 " + std::to_string(-h.descender_height) + "\n";
  // Must equal the number of property lines before ENDPROPERTIES.
  bdf += "STARTPROPERTIES 12\n";
  bdf += "FOUNDRY \"Querno\"\n";
  bdf += "FAMILY_NAME \"" + family + "\"\n";
  bdf += "WEIGHT_NAME \"Medium\"\n";
  bdf += "SLANT \"R\"\n";
  bdf += "PIXEL_SIZE " + rows + "\n";
  bdf += "SPACING \"C\"\n";
  bdf += "CHARSET_REGISTRY \"ISO10646\"\n";
  bdf += "CHARSET_ENCODING \"1\"\n";
  bdf += "FONT_ASCENT " + std::to_string(h.caps_height) + "\n";
  bdf += "FONT_DESCENT " + std::to_string(h.descender_height) + "\n";
  bdf += "X_HEIGHT " + std::to_string(h.lower_case_height) + "\n";
  bdf += "QUERNO_SPACING " + std::to_string(h.spacing) + "\n";
  bdf += "ENDPROPERTIES\n";
  bdf += "CHARS " + std::to_string(kGlyphCount + 1) + "\n";
  AppendChar(bdf, font, ' ');
  for (int code = kFirstGlyphCode; code <= kLastGlyphCode; ++code) AppendChar(bdf, font, code);
  bdf += "ENDFONT\n";
  return bdf;
}

}  // namespace querno::font_tool
