#pragma once

// The font sample printout: one page showing every character of the font
// being edited, printed through the ordinary print run from a text file the
// sample writes itself (EXAMPLE.$$$ in the current directory).

#include <string>
#include <string_view>

#include "querno/font_screens/font_screens.h"
#include "querno/printing/print_settings.h"

namespace querno {

inline constexpr char kSampleFileName[] = "EXAMPLE.$$$";
inline constexpr int kSampleLines = 43;

// The sample text: 43 lines, each ended by CR LF, in code page 437. Line 1
// is the font's file name (NAME.FNT), then the alphabet, digits and
// punctuation, a pangram, the characters 128 to 254 and boxes and blocks.
std::string SampleFileBytes(std::string_view font_name);

// The top margin that centres the 43 lines of a font of `rows` rows on the
// 8-inch width of letter paper: (960 - (rows + 2) x 43) / 240 inches,
// rounded to hundredths so that it fits the 4-character field, or "  0"
// when the lines need more than the paper.
std::string SampleTopMargin(int rows);

// Puts the sample's fixed page layout into the job settings (FontName and
// GlueLines are kept). The values stay after the printout.
void SetSampleSettings(PrintSettings& print, int rows);

// The P command of the letter editor: writes the in-memory font to its file,
// writes EXAMPLE.$$$, sets the job settings, asks "Ready to start
// printing..." and prints unless Esc is pressed, then deletes EXAMPLE.$$$
// (also when the print run fails). Returns how the print run ended; the
// caller redraws its screen. Throws host::DosError.
RunOutcome PrintFontSample(FontScreensContext& context);

}  // namespace querno
