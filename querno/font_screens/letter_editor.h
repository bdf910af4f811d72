#pragma once

// The letter editor: the editing grid where a letter of the font is drawn
// dot by dot.

#include "querno/font_screens/font_screens.h"
#include "querno/fonts/font.h"

namespace querno {

// Where the editing grid stands on the screen for a font of this size. The
// dot in row r, column k (both from 1) occupies the two cells at screen row
// top + r - 1, columns left + 2k - 2 and left + 2k - 1.
struct GridGeometry {
  int top = 0;     // GridTop: 13 - Rows / 2, halves to even
  int left = 0;    // GridLeft: 40 - Columns, at least 31
  int bottom = 0;  // GridBottom: top + Rows - 1
  int right = 0;   // GridRight: left + 2 x Columns - 1
};
GridGeometry GridGeometryFor(const FontHeader& header);

// The editing screen on context.editor.current_letter until Enter (the
// letter is saved into GlyphData) or Esc (it is not). F and B save and move
// to the next or previous letter; P prints the font sample. The font file
// is written only by the sample printout. Returns kMainMenu only when the
// sample's print run ended with "Print File is too Large".
LetterEditorEnd EditLetter(FontScreensContext& context);

}  // namespace querno
