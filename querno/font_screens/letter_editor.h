#pragma once

// The letter editor: the selection of one of the 222 letters of the font,
// and the editing grid where a letter is drawn dot by dot.

#include "querno/fonts/font.h"
#include "querno/font_screens/font_screens.h"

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

// The selection shows the letters in 12 rows of 19 cells (the last row 13).
constexpr int kSelectionCellsPerRow = 19;

// The letter a selection key moves to from letter n (1..222): Right, Tab,
// Left, Shift-Tab, Backspace, Up and Down wrap within their row or column,
// Home gives 1, End 222. 0 for any other key.
int SelectionMove(int n, int key);

// The 1-based index of character `code` in GlyphOrder(), 0 when it has none.
int LetterIndexOf(int code);
// The character of letter index n (1..222).
int LetterCode(int n);

// The letter selection on the in-memory font, opening on
// context.editor.current_letter. Enter edits the letter (EditLetter); Esc
// writes the font file (FontName.FNT) and returns kBack.
LetterEditorEnd LetterSelection(FontScreensContext& context);

// The editing screen on context.editor.current_letter until Enter (the
// letter is saved into GlyphData) or Esc (it is not). F and B save and move
// to the next or previous letter; P prints the font sample. The font file
// is written only by the sample printout. Returns kMainMenu only when the
// sample's print run ended with "Print File is too Large".
LetterEditorEnd EditLetter(FontScreensContext& context);

}  // namespace querno
