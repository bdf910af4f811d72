#pragma once

// Turning an outside bitmap font into a Querno font: each of the codes
// 33..254 is looked up by its code page 437 character, then by the usual
// stand-ins for it; the whole cell is kept (so box-drawing and block
// characters join), optionally padded with blank rows and columns into
// which those characters are extended.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "querno/fonts/font.h"
#include "tools/font/source_font.h"

namespace querno::font_tool {

struct ImportOptions {
  // Pixel size of a scalable font (required for one), or the strike of a
  // bitmap font with several (0: its first).
  int pixel_size = 0;
  int pad_top = 0;     // blank rows added above the cell
  int pad_bottom = 0;  // blank rows added below it
  int pad_right = 0;   // blank columns added at its right
  // Spacing of the header; default: what an exported Querno font recorded,
  // else 1 (0 for a cell one column wide).
  std::optional<int> spacing;
  // LowerCaseHeight; default: the font's X_HEIGHT, else the height of "x".
  std::optional<int> x_height;
  // Rows below the baseline in the source; default: the font's own.
  std::optional<int> descender;
};

struct ImportResult {
  std::optional<Font> font;
  std::string error;                                // when there is no font
  std::vector<int> missing;                         // codes without a glyph in the source, left blank
  std::vector<std::pair<int, char32_t>> stand_ins;  // codes drawn from a stand-in character
  std::vector<std::string> notes;
};

// The characters tried for code `code` (33..254), best first: the code page
// 437 character, then its stand-ins.
std::vector<char32_t> ImportCandidates(int code);
// Every character tried for any code, for loading a source font.
std::vector<char32_t> AllImportCandidates();

ImportResult ImportFont(const SourceFont& source, const ImportOptions& options);

// Reads a source font file's bytes (any format ReadSourceFont knows) and
// imports it.
ImportResult ImportFontFile(std::string_view source_bytes, const ImportOptions& options);

// The codes whose lines and blocks reach the cell edges (176..223).
constexpr int kFirstBoxCode = 176;
constexpr int kLastBoxCode = 223;

}  // namespace querno::font_tool
