#include "tools/font/font_import.h"

#include <algorithm>
#include <array>

#include "host/dos_files/cp437.h"

namespace querno::font_tool {

namespace {

struct Alternates {
  int code;
  std::array<char32_t, 3> stand_ins;  // 0 ends the list
};

// Characters that many fonts draw under another code point than the one
// code page 437 tables give: the Greek letters the PC's ROM drew for
// mathematics, and the dot and square symbols.
// clang-format off
constexpr std::array<Alternates, 12> kAlternates = {{
    {127, {0x0394, 0, 0}},            // HOUSE: GREEK CAPITAL DELTA
    {225, {0x03B2, 0, 0}},            // SHARP S: GREEK SMALL BETA
    {228, {0x2211, 0, 0}},            // CAPITAL SIGMA: N-ARY SUMMATION
    {230, {0x03BC, 0, 0}},            // MICRO SIGN: GREEK SMALL MU
    {234, {0x2126, 0, 0}},            // CAPITAL OMEGA: OHM SIGN
    {235, {0x00F0, 0, 0}},            // SMALL DELTA: SMALL ETH
    {237, {0x03D5, 0x2205, 0x00F8}},  // SMALL PHI: PHI SYMBOL, EMPTY SET, O WITH STROKE
    {238, {0x03F5, 0x2208, 0}},       // SMALL EPSILON: LUNATE EPSILON, ELEMENT OF
    {239, {0x22C2, 0, 0}},            // INTERSECTION: N-ARY INTERSECTION
    {249, {0x00B7, 0x2022, 0}},       // BULLET OPERATOR: MIDDLE DOT, BULLET
    {250, {0x2219, 0x22C5, 0}},       // MIDDLE DOT: BULLET OPERATOR, DOT OPERATOR
    {254, {0x25AA, 0x25AE, 0}},       // BLACK SQUARE: SMALL BLACK SQUARE, BLACK VERTICAL RECTANGLE
}};
// clang-format on

constexpr int kFirstShadeCode = 176;
constexpr int kLastShadeCode = 178;

// The smallest period p of a sequence of lines (line i equals line i + p
// throughout), when at least two whole periods are there to show it.
template <typename Same>
std::optional<int> Period(int count, Same same) {
  for (int p = 1; 2 * p <= count; ++p) {
    bool periodic = true;
    for (int i = 0; periodic && i + p < count; ++i) periodic = same(i, i + p);
    if (periodic) return p;
  }
  return std::nullopt;
}

// Maps a position of the padded cell back to a source line: the edge line
// for a padding line, or, for the shade characters, the line that keeps
// their pattern going.
int SourceLine(int position, int count, std::optional<int> period) {
  if (position >= 0 && position < count) return position;
  if (period) return ((position % *period) + *period) % *period;
  return std::clamp(position, 0, count - 1);
}

Glyph PlaceGlyph(const CellBitmap& source, int code, const FontHeader& header, int pad_top) {
  Glyph glyph = BlankGlyph(header);
  const bool extend = code >= kFirstBoxCode && code <= kLastBoxCode;
  if (!extend) {
    for (int row = 0; row < source.rows; ++row) {
      for (int column = 0; column < source.columns; ++column) {
        glyph.Set(row + pad_top, column, source.At(row, column));
      }
    }
    return glyph;
  }
  std::optional<int> row_period;
  std::optional<int> column_period;
  if (code >= kFirstShadeCode && code <= kLastShadeCode) {
    row_period = Period(source.rows, [&](int a, int b) {
      for (int c = 0; c < source.columns; ++c) {
        if (source.At(a, c) != source.At(b, c)) return false;
      }
      return true;
    });
    column_period = Period(source.columns, [&](int a, int b) {
      for (int r = 0; r < source.rows; ++r) {
        if (source.At(r, a) != source.At(r, b)) return false;
      }
      return true;
    });
  }
  for (int row = 0; row < glyph.rows; ++row) {
    const int from_row = SourceLine(row - pad_top, source.rows, row_period);
    for (int column = 0; column < glyph.columns; ++column) {
      const int from_column = SourceLine(column, source.columns, column_period);
      glyph.Set(row, column, source.At(from_row, from_column));
    }
  }
  return glyph;
}

// The glyph for a code and the character it was found under.
std::pair<const CellBitmap*, char32_t> FindGlyph(const SourceFont& source, int code) {
  for (char32_t candidate : ImportCandidates(code)) {
    const auto found = source.glyphs.find(candidate);
    if (found != source.glyphs.end()) return {&found->second, candidate};
  }
  return {nullptr, 0};
}

// Rows above the baseline of the top dot of "x", when the font has one.
std::optional<int> MeasuredXHeight(const SourceFont& source, int ascent) {
  const auto letter_x = source.glyphs.find(U'x');
  if (letter_x == source.glyphs.end()) return std::nullopt;
  for (int row = 0; row < letter_x->second.rows; ++row) {
    for (int column = 0; column < letter_x->second.columns; ++column) {
      if (letter_x->second.At(row, column)) return ascent - row;
    }
  }
  return std::nullopt;
}

std::string DotsText(int count) {
  return std::to_string(count) + (count == 1 ? " dot" : " dots");
}

}  // namespace

std::vector<char32_t> ImportCandidates(int code) {
  std::vector<char32_t> candidates{host::Cp437ToUnicode(static_cast<std::uint8_t>(code))};
  for (const Alternates& entry : kAlternates) {
    if (entry.code != code) continue;
    for (char32_t stand_in : entry.stand_ins) {
      if (stand_in != 0) candidates.push_back(stand_in);
    }
  }
  return candidates;
}

std::vector<char32_t> AllImportCandidates() {
  std::vector<char32_t> all;
  for (int code = kFirstGlyphCode; code <= kLastGlyphCode; ++code) {
    for (char32_t candidate : ImportCandidates(code)) all.push_back(candidate);
  }
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  return all;
}

ImportResult ImportFont(const SourceFont& source, const ImportOptions& options) {
  ImportResult result;
  if (options.pad_top < 0 || options.pad_bottom < 0 || options.pad_right < 0) {
    result.error = "padding cannot be negative";
    return result;
  }
  const int source_rows = source.rows();
  int descent = source.descent;
  if (options.descender) {
    if (*options.descender < 0 || *options.descender > source_rows) {
      result.error = "the descender must lie within the " + std::to_string(source_rows) + " rows of the font";
      return result;
    }
    descent = *options.descender;
  }
  const int ascent = source_rows - descent;
  const int rows = source_rows + options.pad_top + options.pad_bottom;
  const int columns = source.width + options.pad_right;
  if (source_rows < 1 || source.width < 1 || rows > kMaxCellDots || columns > kMaxCellDots) {
    result.error = "the letter cell would be " + std::to_string(rows) + " x " + std::to_string(columns) +
                   " dots (rows x columns); at most 22 x 22 can be printed";
    return result;
  }
  const int spacing = options.spacing.value_or(source.spacing.value_or(columns > 1 ? 1 : 0));
  if (spacing < 0 || spacing >= columns) {
    result.error = "the spacing must be 0 to " + std::to_string(columns - 1) + " columns";
    return result;
  }

  FontHeader header;
  header.caps_height = ascent + options.pad_top;
  header.descender_height = descent + options.pad_bottom;
  header.caps_width = columns - spacing;
  header.spacing = spacing;
  // What the dimensions screen accepts, so that the font can be changed
  // there as well as printed.
  if (header.caps_height < kMinCapsDots || header.caps_height > kMaxCapsDots) {
    result.error = "capital letters would be " + DotsText(header.caps_height) + " high; a font takes " +
                   std::to_string(kMinCapsDots) + " to " + std::to_string(kMaxCapsDots) +
                   " (another --pixel-size, --pad-top or --descender)";
    return result;
  }
  if (header.caps_width < kMinCapsDots || header.caps_width > kMaxCapsDots) {
    result.error = "capital letters would be " + DotsText(header.caps_width) + " wide; a font takes " +
                   std::to_string(kMinCapsDots) + " to " + std::to_string(kMaxCapsDots) +
                   " (another --pixel-size, --pad-right or --spacing)";
    return result;
  }
  if (header.spacing > kMaxSpacingDots) {
    result.error = "the spacing would be " + DotsText(header.spacing) + "; a font takes 0 to " +
                   std::to_string(kMaxSpacingDots) + " (--spacing)";
    return result;
  }
  const int x_height = options.x_height.value_or(
      source.x_height.value_or(MeasuredXHeight(source, ascent).value_or(header.caps_height * 2 / 3)));
  header.lower_case_height = std::clamp(x_height, kMinCapsDots, header.caps_height);
  if (x_height != header.lower_case_height) {
    result.notes.push_back("x height " + std::to_string(x_height) + " set to " +
                           std::to_string(header.lower_case_height));
  }

  Font font;
  font.header = header;
  font.glyph_data.assign(GlyphDataSize(header), '\0');
  for (int code = kFirstGlyphCode; code <= kLastGlyphCode; ++code) {
    const auto [found, character] = FindGlyph(source, code);
    if (found == nullptr) {
      result.missing.push_back(code);
      continue;
    }
    if (character != host::Cp437ToUnicode(static_cast<std::uint8_t>(code)))
      result.stand_ins.emplace_back(code, character);
    PutGlyph(font, code, PlaceGlyph(*found, code, header, options.pad_top));
  }
  if (source.oversized_glyphs > 0) {
    result.notes.push_back(std::to_string(source.oversized_glyphs) +
                           " glyphs are far larger than any letter cell and were left out");
  }
  if (source.clipped_glyphs > 0) {
    result.notes.push_back(std::to_string(source.clipped_glyphs) +
                           " glyphs reach outside the cell and were cut");
  }
  result.font = std::move(font);
  return result;
}

ImportResult ImportFontFile(std::string_view source_bytes, const ImportOptions& options) {
  if (options.pad_top < 0 || options.pad_bottom < 0 || options.pad_right < 0) {
    ImportResult result;
    result.error = "padding cannot be negative";
    return result;
  }
  // The source's cell may take what the padding leaves of the largest
  // letter cell.
  const CellLimit limit{options.pad_top + options.pad_bottom, options.pad_right};
  SourceResult source = ReadSourceFont(source_bytes, options.pixel_size, AllImportCandidates(), limit);
  if (!source.font) {
    ImportResult result;
    result.error = source.error;
    return result;
  }
  return ImportFont(*source.font, options);
}

}  // namespace querno::font_tool
