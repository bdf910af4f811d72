#pragma once

#include <cstdint>
#include <string>

#include "querno/fonts/font.h"
#include "querno/printing/print_settings.h"

namespace querno {

// The numbers of one print run, derived from the settings and the font.
// Across the paper: graphics dots, 120 per inch (ESC L). Along it: feed
// units of 1/216 inch (PaperFeed "216", 9-pin printers) or 1/180 inch
// ("180", 24-pin printers). Every product is rounded when it is formed.
struct PrintLayout {
  int paper_width_dots = 0;      // PaperWidth x 120
  int page_length = 0;           // PaperHeight x PaperFeed; 0: form feed
  int between_letters = 1;       // L, feed units (the pass plan adds L - 1)
  int between_lines = 0;         // N, blank dots between text lines
  int left_margin = 0;           // LeftMargin x PaperFeed
  int top_margin_dots = 0;       // TopMargin x 120
  int width_magnification = 1;   // W: a glyph column becomes W pin rows
  int height_magnification = 1;  // H: a glyph row becomes H dot columns
  int lines_per_page = 1;        // P
  int page_dots = 0;             // P x (H x R + N)
  int lead_dots = 0;             // paper width dots - top margin dots - page dots
  int paper_feed = 216;          // feed units per inch
  int rows = 0;                  // R of the font
  int columns = 0;               // C of the font
  bool printhead_slow = false;   // PrintheadSlow: no spaces for blank lead
  bool double_strike = false;    // DoubleStrike "Y"
};

// The lines per page P that a layout uses: LinesPerPage rounded, and 1 when
// it is below 1 (the settings file and the command line can hold such a
// value).
int LinesPerPageValue(const PrintSettings& print);

// Pre: the corrections of the print run are made (magnifications 1..5,
// LinesPerPage within MaxLinesPerPage).
PrintLayout ComputePrintLayout(const PrintSettings& print, const SetupSettings& setup,
                               const FontHeader& font);

// The most text lines that fit across the paper: (PaperWidth x 120 rounded,
// less TopMargin x 120, rounded) divided by (R x HeightMagnification +
// BetweenLines, rounded), the remainder dropped, then kept within 1..120.
int MaxLinesPerPage(const PrintSettings& print, const FontHeader& font);

// Empty when the layout can be printed; otherwise the message that refuses
// it (at most 61 characters, so that ShowMessage can add " Press a key."). A text line wider than the
// paper less the top margin would need negative lead dots, and a negative
// page length would never reach the next sheet.
std::string LayoutRefusal(const PrintLayout& layout);

// Feed units one text column advances the paper: 3 x C x W + L - 1 (the
// spacings of its passes).
int LetterFeedUnits(const PrintLayout& layout);

// Empty when lines of `longest_line` letters fit the length of a sheet
// below the left margin; otherwise the note that they do not: "lines of 132
// letters need 11.0 in; a sheet holds 10.5 in: the rest goes on the next
// sheet" (`brief`: "... 10.5 in: rest on next sheet", for the screen).
// The need is rounded up and the room down to a tenth of
// an inch, so the two never read the same. Paper without a fixed length
// (PaperHeight 0, a form feed between pages) has no such note.
std::string FitNote(const PrintLayout& layout, std::int64_t longest_line, bool brief = false);

}  // namespace querno
