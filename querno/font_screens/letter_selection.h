#pragma once

// The letter selection: the 222 letters of the font in a box of 12 rows of
// 19 cells (the last row 13), one of them chosen to be edited.

#include "querno/font_screens/font_screens.h"

namespace querno {

constexpr int kSelectionCellsPerRow = 19;

// The letter a selection key moves to from letter n (1..222): Right, Tab,
// Left, Shift-Tab, Backspace, Up and Down wrap within their row or column,
// Home gives 1, End 222. 0 for any other key.
int SelectionMove(int n, int key);

// The letter selection on the in-memory font, opening on
// context.editor.current_letter. Enter edits the letter (EditLetter); Esc
// writes the font file (FontName.FNT) and returns kBack.
LetterEditorEnd LetterSelection(FontScreensContext& context);

}  // namespace querno
