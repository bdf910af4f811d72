#pragma once

// A bitmap font read from outside (PCF, BDF, OpenType bitmap, TrueType,
// PSF), reduced to what the import needs: one cell size, a baseline, and
// cell-sized bitmaps of the characters asked for.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace querno::font_tool {

// A cell-sized bitmap: rows x columns dots, row 0 the top of the cell.
struct CellBitmap {
  int rows = 0;
  int columns = 0;
  std::vector<std::uint8_t> dots;  // rows * columns, 0 or 1

  CellBitmap() = default;
  CellBitmap(int rows_count, int columns_count)
      : rows(rows_count),
        columns(columns_count),
        dots(static_cast<std::size_t>(rows_count) * static_cast<std::size_t>(columns_count), 0) {}
  bool At(int row, int column) const {
    if (row < 0 || row >= rows || column < 0 || column >= columns) return false;
    return dots[Index(row, column)] != 0;
  }
  void Set(int row, int column, bool on) {
    if (row < 0 || row >= rows || column < 0 || column >= columns) return;
    dots[Index(row, column)] = on ? 1 : 0;
  }

 private:
  std::size_t Index(int row, int column) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
           static_cast<std::size_t>(column);
  }
};

// The largest cell, in dots, that a source font may have: the letter cell
// of a Querno font (22 x 22) less the padding the import adds.
struct CellLimit {
  int pad_rows = 0;     // rows the import adds (--pad-top, --pad-bottom)
  int pad_columns = 0;  // columns it adds (--pad-right)
  long long rows() const { return 22LL - pad_rows; }
  long long columns() const { return 22LL - pad_columns; }
};

struct SourceFont {
  std::string format;                     // "PCF", "BDF", "PSF2", ... for messages
  int ascent = 0;                         // rows above the baseline
  int descent = 0;                        // rows below it
  int width = 0;                          // columns of the cell
  std::optional<int> x_height;            // the font's own X_HEIGHT, when it has one
  std::optional<int> spacing;             // a Spacing recorded by querno-font export-bdf
  std::map<char32_t, CellBitmap> glyphs;  // only the characters asked for
  int clipped_glyphs = 0;                 // glyphs with dots outside the cell, cut off
  int oversized_glyphs = 0;               // glyphs far larger than any cell, left out

  int rows() const { return ascent + descent; }
};

struct SourceResult {
  std::optional<SourceFont> font;
  std::string error;
};

// Reads a font file's bytes (gzip-compressed or not). `pixel_size` picks the
// size of a scalable font (required for one) or the strike of a bitmap font
// with several (0: its first). `wanted` lists the characters to load. A
// cell larger than `limit` is refused before any glyph is loaded, so that a
// huge size costs neither time nor memory.
SourceResult ReadSourceFont(std::string_view bytes, int pixel_size, const std::vector<char32_t>& wanted,
                            CellLimit limit = {});

// The FreeType part, for everything but PSF. Pre: `bytes` not compressed.
SourceResult ReadFreeTypeFont(std::string_view bytes, int pixel_size, const std::vector<char32_t>& wanted,
                              CellLimit limit = {});

// The refusal of a source cell of rows x columns dots that exceeds `limit`
// (the message gives the cell with the padding).
std::string CellTooLarge(long long rows, long long columns, CellLimit limit);

}  // namespace querno::font_tool
