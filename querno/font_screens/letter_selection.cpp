/*
 * Draws the letters of the font in a grid and runs the key loop that picks one. Moves are plain
 * arithmetic on letter numbers counted from 1, and the drawing turns the same numbers into screen
 * positions. The chosen number is kept in context.editor.current_letter, which the letter editor
 * also uses. The whole grid is drawn on entry and again after an edit; a move repaints just two
 * cells.
 */
#include "querno/font_screens/letter_selection.h"

#include <string>

#include "host/terminal/keys.h"
#include "querno/font_screens/glyph_order.h"
#include "querno/font_screens/letter_editor.h"
#include "querno/fonts/font_file.h"
#include "querno/screen/keyboard.h"
#include "querno/screen/screen.h"
#include "querno/screen/text.h"

namespace querno {

namespace keys = host::keys;

namespace {

constexpr int kSelectionRows = 12;
constexpr int kLastRowCells = kGlyphCount - (kSelectionRows - 1) * kSelectionCellsPerRow;  // 13

// Dividing n - 1 by 19 gives row and cell from 0; rows are 2 lines apart, cells 4 columns. Letter
// 20 lands at screen row 5, column 3. The three characters fit between the box lines, which stay
// intact.
void DrawSelectionCell(Ui& ui, int n, bool current) {
  const int row = (n - 1) / kSelectionCellsPerRow * 2 + 3;
  const int column = (n - 1) % kSelectionCellsPerRow * 4 + 3;
  SetAttribute(ui, current ? (ui.colors[Role::kCursor] | 0x80) : ui.colors[Role::kMenu]);
  Locate(ui, row, column);
  PrintAt(ui, " " + LetterText(n) + " ");
}

void DrawSelection(Ui& ui) {
  UseRole(ui, Role::kMenu);
  ClearScreen(ui);
  PrintAtIn(ui, 1, 2, Role::kMenu,
            "Select a letter with the arrow keys. Press <Enter> to edit, <Esc> to exit.");
  // The box: "┬───" per cell on the top line, closed by "┌" and "┐".
  PrintAtIn(ui, 2, 2, Role::kMenu, Repeat("\xC2\xC4\xC4\xC4", kSelectionCellsPerRow));
  PrintAtIn(ui, 2, 2, Role::kMenu, "\xDA");
  PrintAtIn(ui, 2, 78, Role::kMenu, "\xBF");
  for (int row = 4; row <= 24; row += 2) {
    const bool last = row == 24;
    std::string line;
    for (int cell = 1; cell <= kSelectionCellsPerRow; ++cell) {
      // Under the last rule stand 13 cells, so junctions 2 to 14 still cross there, the 14th above
      // the right edge of cell 13; from 15 on no line hangs below.
      const char junction = cell == 1 ? '\xC3' : (last && cell > kLastRowCells + 1 ? '\xC1' : '\xC5');
      line += junction;
      line += "\xC4\xC4\xC4";
    }
    line += last ? '\xD9' : '\xB4';
    PrintAtIn(ui, row, 2, Role::kMenu, line);
  }
  for (int i = 1; i <= kSelectionRows; ++i) {
    const int cells = i == kSelectionRows ? kLastRowCells : kSelectionCellsPerRow;
    std::string line;
    for (int j = 1; j <= cells; ++j) {
      line += "\xB3 ";
      line += static_cast<char>(LetterCode((i - 1) * kSelectionCellsPerRow + j));
      line += ' ';
    }
    line += '\xB3';
    PrintAtIn(ui, 2 * i + 1, 2, Role::kMenu, line);
  }
}

}  // namespace

int SelectionMove(int n, int key) {
  const int row = (n - 1) / kSelectionCellsPerRow;
  const int cell = (n - 1) % kSelectionCellsPerRow;
  const bool last_row = row == kSelectionRows - 1;
  const int cells = last_row ? kLastRowCells : kSelectionCellsPerRow;
  constexpr int kLastRowStart = (kSelectionRows - 1) * kSelectionCellsPerRow + 1;  // 210
  switch (key) {
    case keys::kRight:
    case keys::kTab:
      // Wraps within the row: from 222, the last of 13 cells, it goes back to 210.
      return cell == cells - 1 ? n - (cells - 1) : n + 1;
    case keys::kLeft:
    case keys::kShiftTab:
    case keys::kBackspace:
      return cell == 0 ? n + (cells - 1) : n - 1;
    case keys::kUp:
      // From the first row to the last row below, or to the row above it
      // where the last row has no cell.
      if (row == 0)
        return n <= kLastRowCells ? n + (kLastRowStart - 1) : n + (kLastRowStart - 1 - kSelectionCellsPerRow);
      return n - kSelectionCellsPerRow;
    case keys::kDown:
      if (last_row) return n - (kLastRowStart - 1);
      // In the row above the last, cells past the 13th have nothing below them and wrap to the
      // top: 204 + 19 passes 222, so 204 goes to 14.
      if (n + kSelectionCellsPerRow > kGlyphCount) return n - (kLastRowStart - 1 - kSelectionCellsPerRow);
      return n + kSelectionCellsPerRow;
    case keys::kHome:
      return 1;
    case keys::kEnd:
      return kGlyphCount;
    default:
      return 0;
  }
}

LetterEditorEnd LetterSelection(FontScreensContext& context) {
  Ui& ui = context.ui;
  // A reference, so after EditLetter returns the loop goes on from whatever number the editor left
  // there.
  int& current = context.editor.current_letter;
  if (current < 1 || current > kGlyphCount) current = 1;
  DrawSelection(ui);
  for (;;) {
    DrawSelectionCell(ui, current, true);
    HideCursor(ui);
    const int key = WaitForAnyKey(ui);
    if (key == keys::kEsc) {
      WriteFont(context.print.font_name, context.font);
      return LetterEditorEnd::kBack;
    }
    if (key == keys::kEnter) {
      if (EditLetter(context) == LetterEditorEnd::kMainMenu) return LetterEditorEnd::kMainMenu;
      DrawSelection(ui);
      continue;
    }
    int moved = SelectionMove(current, key);
    if (moved == 0 && key < 256) moved = LetterIndexOf(key);
    if (moved == 0) {
      Beep(ui);
      continue;
    }
    DrawSelectionCell(ui, current, false);
    current = moved;
  }
}

}  // namespace querno
