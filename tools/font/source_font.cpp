/*
 * Turns the bytes of a font file into a SourceFont holding just the wanted characters, or into an
 * error text. Gzip data is unpacked first; then the content decides the path: PSF is converted
 * here, anything else goes to ReadFreeTypeFont. The PSF path checks the cell size, then builds a
 * map from character to glyph number that serves both the baseline search and the glyph copying.
 */
#include "tools/font/source_font.h"

#include "host/dos_files/cp437.h"
#include "tools/font/gzip.h"
#include "tools/font/psf_reader.h"

namespace querno::font_tool {

namespace {

// Where a console font's baseline lies is not recorded in the file: it is
// taken from the bottom of "H", the usual way.
int PsfDescent(const PsfFont& psf, const std::map<char32_t, int>& index_of) {
  const auto letter_h = index_of.find(U'H');
  if (letter_h != index_of.end()) {
    // Scanning upward, the first dot met is the foot of the letter. In a 16-row cell with that dot
    // in row 11, the descent is 16 - 1 - 11 = 4, which leaves an ascent of 12.
    for (int row = psf.height - 1; row >= 0; --row) {
      for (int column = 0; column < psf.width; ++column) {
        if (psf.Dot(letter_h->second, row, column)) return psf.height - 1 - row;
      }
    }
  }
  // Reached when the font has no "H" or a blank one.
  return psf.height / 4;
}

SourceResult FromPsf(const PsfFont& psf, const std::vector<char32_t>& wanted, CellLimit limit) {
  if (psf.height > limit.rows() || psf.width > limit.columns()) {
    return {std::nullopt, CellTooLarge(psf.height, psf.width, limit)};
  }
  std::map<char32_t, int> index_of;
  if (psf.has_unicode_table) {
    // emplace keeps the first glyph listed for a character; later duplicates are ignored.
    for (const auto& [code, glyph] : psf.unicode) index_of.emplace(code, glyph);
  } else {
    // Without a table the glyphs stand in the order of the PC's ROM font,
    // code page 437.
    for (int code = 1; code < 256 && code < psf.glyph_count; ++code) {
      index_of.emplace(host::Cp437ToUnicode(static_cast<std::uint8_t>(code)), code);
    }
  }
  SourceFont font;
  font.format = psf.version == 1 ? "PSF1" : "PSF2";
  font.width = psf.width;
  font.descent = PsfDescent(psf, index_of);
  font.ascent = psf.height - font.descent;
  for (char32_t code : wanted) {
    const auto found = index_of.find(code);
    // A wanted character the font lacks is no error: it is just absent from `glyphs`.
    if (found == index_of.end()) continue;
    CellBitmap cell(psf.height, psf.width);
    for (int row = 0; row < psf.height; ++row) {
      for (int column = 0; column < psf.width; ++column)
        cell.Set(row, column, psf.Dot(found->second, row, column));
    }
    font.glyphs.emplace(code, std::move(cell));
  }
  return {std::move(font), {}};
}

}  // namespace

std::string CellTooLarge(long long rows, long long columns, CellLimit limit) {
  // With the padding, as the import would make the cell.
  const long long padded_rows = rows + limit.pad_rows;
  const long long padded_columns = columns + limit.pad_columns;
  return "the letter cell would be " + std::to_string(padded_rows) + " x " + std::to_string(padded_columns) +
         " dots (rows x columns); at most 22 x 22 can be printed";
}

SourceResult ReadSourceFont(std::string_view bytes, int pixel_size, const std::vector<char32_t>& wanted,
                            CellLimit limit) {
  std::string inflated;
  if (IsGzip(bytes)) {
    GunzipFault fault = GunzipFault::kNone;
    std::optional<std::string> content = Gunzip(bytes, kGunzipLimit, &fault);
    if (fault == GunzipFault::kTooLarge) {
      return {std::nullopt, "the gzip-compressed data inflates to more than " +
                                std::to_string(kGunzipLimit >> 20) +
                                " MB, far more than any font: too large to import"};
    }
    if (!content) return {std::nullopt, "the gzip-compressed data is damaged"};
    inflated = std::move(*content);
    // `bytes` now views `inflated`, which is declared outside this block so that it outlives the
    // readers below.
    bytes = inflated;
  }
  if (LooksLikePsf(bytes)) {
    PsfResult psf = ReadPsf(bytes);
    if (!psf.font) return {std::nullopt, psf.error};
    // `pixel_size` has no effect on this path.
    return FromPsf(*psf.font, wanted, limit);
  }
  return ReadFreeTypeFont(bytes, pixel_size, wanted, limit);
}

}  // namespace querno::font_tool
