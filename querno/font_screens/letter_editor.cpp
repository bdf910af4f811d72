/*
 * Runs the full-screen dot editor for the letters of the in-memory font. EditLetter builds a
 * LetterEditing whose Run loop draws the status and the blinking cursor, waits briefly for a key
 * and lets Act carry it out. Edits go to the working copy grid_ and reach the font only through
 * SaveLetter, which F, B and Enter call; Esc drops the copy, but letters already stored by F or B
 * stay changed. The current letter and the continuous modes live in the caller's LetterEditorState
 * and so outlast a visit.
 */
#include "querno/font_screens/letter_editor.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <string_view>

#include "host/terminal/keys.h"
#include "querno/font_screens/font_sample.h"
#include "querno/font_screens/glyph_order.h"
#include "querno/fonts/font_file.h"
#include "querno/screen/keyboard.h"
#include "querno/screen/screen.h"
#include "querno/screen/text.h"

namespace querno {

namespace keys = host::keys;

namespace {

// The cursor and the row-or-column question flash at this pace.
constexpr auto kBlinkInterval = std::chrono::milliseconds(200);

// clang-format off
constexpr char kFullBlocks[]  = "\xDB\xDB";  // a set dot
constexpr char kBlankDot[]    = "  ";        // a clear dot
constexpr char kShadedDots[]  = "\xB1\xB1";  // the cursor in its on phase
// clang-format on

// A key from the console, waiting at most `timeout` from now; 0 when none
// came in time. The wait sleeps in the console (no polling loop) and is
// measured on its monotonic clock. Keys are read as GetKey reads them.
int WaitKeyFor(Ui& ui, host::Clock::duration timeout) {
  Flush(ui);
  const host::Clock::time_point start = ui.console.Now();
  for (;;) {
    // Worked out anew on each pass, so a discarded key does not restart the wait: the whole call
    // keeps to one timeout.
    const host::Clock::duration left = timeout - (ui.console.Now() - start);
    if (left <= host::Clock::duration::zero()) break;
    // Rounding up turns a remainder of 0.4 ms into a wait of 1 ms; cutting it down would ask for a
    // wait of 0 while time is still left.
    const auto left_ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    int key = ui.console.ReadKey(static_cast<int>(std::max<std::int64_t>(left_ms, 1)));
    if (key == 255) key = 0;  // the key with character code 255 is lost, as GetKey loses it
    if (key == keys::kCtrlQ) key = keys::kEsc;
    if (key != 0) {
      ui.last_key = key;
      return key;
    }
  }
  ui.last_key = 0;
  return 0;
}

// Codes outside a to z pass through unchanged, so Act can switch on letters and special keys
// together.
int UpperCase(int key) {
  return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
}

// The letters form a ring: after kGlyphCount comes 1, and PreviousLetter closes it the other way.
// n must already be in range, as only the exact end value wraps.
int NextLetter(int n) {
  return n == kGlyphCount ? 1 : n + 1;
}
int PreviousLetter(int n) {
  return n == 1 ? kGlyphCount : n - 1;
}

// --- The letter selection ------------------------------------------------
// clang-format off
constexpr std::array<std::string_view, 5> kHelpTop = {
    "Use arrow keys to move",
    "around the grid. To draw  ",
    "a dot, press the space bar.",
    "To erase a dot, press the",
    "space bar a second time.",
};
constexpr std::array<std::string_view, 10> kHelpCommands = {
    "F:  Forward to next letter",
    "B:  Back to previous letter",
    "C:  Continuous draw on/off",
    "E:  Continuous erase on/off",
    "P:  Print a sample of font",
    "L:  load letter over this one",
    "IR: Insert row at cursor",
    "IC: Insert column at cursor",
    "DR: Delete row at cursor",
    "DC: Delete column at cursor",
};
constexpr std::array<std::string_view, 4> kHelpMoves = {
    "Home:  Move to upper left ",
    "End:   Move to lower right",
    "Enter: Exit and save letter",
    "Esc:   Exit and don't save",
};
// The load-letter dialog, rows 7 to 18 from column 6, each 67 characters.
constexpr std::array<std::string_view, 12> kLoadDialog = {
    "",
    "    This command loads another letter over the one currently       ",
    "    being edited. For example, when creating the letter P,         ",
    "    you might load the letter B first, then simply remove the      ",
    "    extra dots to create a P.                                      ",
    "",
    "    Enter the letter to be loaded, or use the <Tab> key and        ",
    "    <Shift-Tab> key to rotate through the valid letters.           ",
    "    When you have entered or rotated to the character you want     ",
    "    to load, press the <Enter> key.                                ",
    "    To exit without loading, press <Esc>.                          ",
    "",
};
// clang-format on

constexpr int kLoadDialogLeft = 6;
constexpr int kLoadDialogTop = 7;
constexpr int kLoadDialogWidth = 67;
// Screen row 17 is entry 10 of kLoadDialog (17 - 7), and column 65 falls within its columns 6 to
// 72, so the candidate shows inside the box.
constexpr int kLoadCandidateRow = 17;
constexpr int kLoadCandidateColumn = 65;
// The free row between two help blocks: kHelpTop fills rows 3 to 7 and kHelpCommands starts on row
// 9.
constexpr int kContinuousRow = 8;

// One visit of the editing screen to a letter and its neighbours.
class LetterEditing {
 public:
  explicit LetterEditing(FontScreensContext& context)
      : context_(context),
        ui_(context.ui),
        state_(context.editor),
        header_(context.font.header),
        rows_(Rows(header_)),
        columns_(Columns(header_)),
        grid_geometry_(GridGeometryFor(header_)) {}

  LetterEditorEnd Run();

 private:
  // kStay keeps the key loop going. kAfresh leaves it for another pass of Run's outer loop, which
  // redraws the screen, centres the cursor and reloads the letter from the font. The other two end
  // the visit.
  enum class Outcome { kStay, kLeave, kAfresh, kMainMenu };

  void DrawScreen();
  void DrawGuides();
  void LoadLetter();
  void SaveLetter();
  void DrawDot(int row, int column);
  void DrawAllDots();
  void DrawStatus();
  Outcome Act(int key);
  int AskRowOrColumn();
  void InsertRow();
  void InsertColumn();
  void DeleteRow();
  void DeleteColumn();
  void LoadLetterDialog();

  int Code() const { return LetterCode(state_.current_letter); }
  // The cursor and the loops count rows and columns from 1, while Glyph counts from 0; the shift
  // is made here and in SetDot.
  bool Dot(int row, int column) const { return grid_.At(row - 1, column - 1); }
  void SetDot(int row, int column, bool on) { grid_.Set(row - 1, column - 1, on); }
  int ScreenRow(int row) const { return grid_geometry_.top + row - 1; }
  // A dot is two characters wide: with left at 31, column 1 covers screen columns 31 and 32, and
  // column 3 covers 35 and 36.
  int ScreenColumn(int column) const { return grid_geometry_.left + 2 * column - 2; }

  FontScreensContext& context_;
  Ui& ui_;
  LetterEditorState& state_;
  // Must stay declared before rows_, columns_ and grid_geometry_: members are initialized in
  // declaration order, and those three are computed from it.
  const FontHeader header_;
  const int rows_;
  const int columns_;
  const GridGeometry grid_geometry_;
  Glyph grid_{};  // LetterGrid
  int cursor_row_ = 1;
  int cursor_column_ = 1;
};

LetterEditorEnd LetterEditing::Run() {
  for (;;) {
    DrawScreen();
    cursor_row_ = static_cast<int>(RoundHalfEven(rows_ / 2.0));
    cursor_column_ = static_cast<int>(RoundHalfEven(columns_ / 2.0));
    LoadLetter();
    Outcome outcome = Outcome::kStay;
    while (outcome == Outcome::kStay) {
      DrawStatus();
      HideCursor(ui_);
      const int key = WaitKeyFor(ui_, kBlinkInterval);
      // No key came within the interval, so the next DrawStatus shows the other blink phase.
      if (key == 0) continue;
      // Puts the real dot back over the shaded cursor before Act can move away; otherwise the
      // shading would stay behind at the old position.
      DrawDot(cursor_row_, cursor_column_);
      outcome = Act(key);
    }
    if (outcome == Outcome::kLeave) return LetterEditorEnd::kBack;
    if (outcome == Outcome::kMainMenu) return LetterEditorEnd::kMainMenu;
  }
}

void LetterEditing::DrawScreen() {
  const GridGeometry& grid = grid_geometry_;
  UseRole(ui_, Role::kMenu);
  ClearScreen(ui_);
  const std::string across = Repeat("\xCD", grid.right - grid.left + 1);
  PrintAtIn(ui_, grid.top - 1, grid.left - 1, Role::kMenu, "\xC9" + across + "\xBB");
  for (int row = grid.top; row <= grid.bottom; ++row) {
    PrintAtIn(ui_, row, grid.left - 1, Role::kMenu, "\xBA");
    PrintAtIn(ui_, row, grid.right + 1, Role::kMenu, "\xBA");
  }
  PrintAtIn(ui_, grid.bottom + 1, grid.left - 1, Role::kMenu, "\xC8" + across + "\xBC");

  for (std::size_t i = 0; i < kHelpTop.size(); ++i) {
    PrintAtIn(ui_, 3 + static_cast<int>(i), 1, Role::kMenu, kHelpTop[i]);
  }
  for (std::size_t i = 0; i < kHelpCommands.size(); ++i) {
    PrintAtIn(ui_, 9 + static_cast<int>(i), 1, Role::kMenu, kHelpCommands[i]);
  }
  for (std::size_t i = 0; i < kHelpMoves.size(); ++i) {
    PrintAtIn(ui_, 20 + static_cast<int>(i), 1, Role::kMenu, kHelpMoves[i]);
  }
  DrawGuides();
}

// Marks the font's heights beside the grid and the letter spacing below it, with as much detail as
// fits: bare marks when room is 16 or less, labels from 17, and the numbers too from 31.
void LetterEditing::DrawGuides() {
  const GridGeometry& grid = grid_geometry_;
  const int room = 78 - grid.right;
  // Heights are counted upwards from the grid's last row: with bottom 19, a descender of 3 and a
  // lower case height of 5, the base line is on row 16 and the x height mark on row 11.
  const int base_row = grid.bottom - header_.descender_height;
  const int x_row = base_row - header_.lower_case_height;
  const int column = grid.right + 3;
  // The bracket starts at the right half of the last capital column and spans the spacing. With
  // left 31, caps_width 8 and spacing 2, the corner is at column 46, the line at 47 to 50 and the
  // tee at 51.
  const int bracket_column = grid.left + 2 * header_.caps_width - 1;
  const std::string spacing_line = Repeat("\xC4", 2 * header_.spacing);

  if (room <= 16) {
    for (int row : {grid.bottom, base_row, x_row, grid.top - 1})
      PrintAtIn(ui_, row, column, Role::kMenu, "____");
    PrintAtIn(ui_, grid.bottom + 2, bracket_column, Role::kMenu,
              "\xC0" + spacing_line + "\xC1" + Repeat("\xC4", 5));
    return;
  }

  // Chosen so that the longest label, "Caps height" with its two blocks, ends at column 80. With
  // grid.right 58, room is 20 and the mark 5: it starts at column 61, and the 15 characters of the
  // label fill 66 to 80.
  const int mark_length = room > 26 ? 12 : room - 15;
  const std::string mark(static_cast<std::size_t>(mark_length), '_');
  PrintAtIn(ui_, grid.bottom, column, Role::kMenu, mark + "\xDB\xDB  Descenders");
  PrintAtIn(ui_, base_row, column, Role::kMenu, mark + "\xDB\xDB  Base line");
  // The mark draws the line at the bottom of its row; the label goes on the
  // row below, where the line's upper side is, from where the mark ended.
  PrintAtIn(ui_, x_row, column, Role::kMenu, mark);
  PrintAtIn(ui_, x_row + 1, column + mark_length, Role::kMenu, "\xDB\xDB  x height");
  PrintAtIn(ui_, grid.top - 1, column, Role::kMenu, mark);
  PrintAtIn(ui_, grid.top, column + mark_length, Role::kMenu, "\xDB\xDB  Caps height");
  PrintAtIn(ui_, grid.bottom + 2, bracket_column, Role::kMenu,
            "\xC0" + spacing_line + "\xC1" + Repeat("\xC4", mark_length + 3) + "  Between");

  // Here grid.right is at most 47, so a two-character number at grid.right + 32 still ends by
  // column 80.
  if (room > 30) {
    const int number_column = grid.right + 32;
    // Right-aligned in two characters; a descender of 10 dots or more
    // ("-10") starts one column further left rather than losing a digit.
    auto number = [&](int row, int value) {
      const std::string text = std::to_string(value);
      const int width = std::max(2, static_cast<int>(text.size()));
      PrintAtIn(ui_, row, number_column + 2 - width, Role::kMenu,
                RightAlign(text, static_cast<std::size_t>(width)));
    };
    number(grid.bottom, -header_.descender_height);
    number(base_row, 0);
    number(x_row + 1, header_.lower_case_height);
    number(grid.top, header_.caps_height);
    number(grid.bottom + 2, header_.spacing);
  }
}

// Overwrites grid_ without storing it, so edits are kept only if SaveLetter ran before, while
// current_letter still named the edited letter.
void LetterEditing::LoadLetter() {
  grid_ = GetGlyph(context_.font, Code());
  DrawAllDots();
}

// Changes the in-memory font only; no file is written here.
void LetterEditing::SaveLetter() {
  PutGlyph(context_.font, Code(), grid_);
}

void LetterEditing::DrawDot(int row, int column) {
  PrintAtIn(ui_, ScreenRow(row), ScreenColumn(column), Role::kMenu,
            Dot(row, column) ? kFullBlocks : kBlankDot);
}

void LetterEditing::DrawAllDots() {
  for (int row = 1; row <= rows_; ++row) {
    for (int column = 1; column <= columns_; ++column) DrawDot(row, column);
  }
}

// Steps 1 to 3 of an editing cycle: the letter and the cursor position, the
// continuous modes, and the blinking cursor.
void LetterEditing::DrawStatus() {
  const GridGeometry& grid = grid_geometry_;
  // A grid of 22 rows starts on row 2, which leaves no row for the letter above the frame, so it
  // is left out.
  if (grid.top - 2 >= 1) {
    PrintAtIn(ui_, grid.top - 2, grid.left + columns_ - 1, Role::kMenu, LetterText(state_.current_letter));
  }
  // The same 22-row grid ends on row 23, and its status is held at row 25 instead of going to 26.
  const int status_row = std::min(grid.bottom + 3, 25);
  // Padding to four characters wipes the old second digit when the cursor goes from row 10 to row
  // 9.
  PrintAtIn(ui_, status_row, grid.left - 1, Role::kMenu, LeftAlign("R=" + std::to_string(cursor_row_), 4));
  PrintAtIn(ui_, status_row, grid.right - 5, Role::kMenu,
            LeftAlign("C=" + std::to_string(cursor_column_), 4));

  const Role phase_role = state_.blink_on ? Role::kMessage : Role::kMenu;
  // The continuous modes do their work here, not in Act: each cycle sets or clears the dot under
  // the cursor, so moving leaves a trail and a space bar toggle against the mode is overruled.
  // This comes before the cursor is drawn, so that the off phase shows the new dot.
  if (state_.continuous_drawing) {
    PrintAtIn(ui_, kContinuousRow, 1, phase_role, "CONTINUOUS DRAWING IS ON");
    SetDot(cursor_row_, cursor_column_, true);
  } else if (state_.continuous_erasing) {
    PrintAtIn(ui_, kContinuousRow, 1, phase_role, "CONTINUOUS ERASING IS ON");
    SetDot(cursor_row_, cursor_column_, false);
  } else {
    // Both messages are 24 characters long, so these blanks wipe either one.
    PrintAtIn(ui_, kContinuousRow, 1, Role::kMenu, std::string(24, ' '));
  }

  if (state_.blink_on) {
    PrintAtIn(ui_, ScreenRow(cursor_row_), ScreenColumn(cursor_column_), Role::kMenu, kShadedDots);
  } else {
    DrawDot(cursor_row_, cursor_column_);
  }
  state_.blink_on = !state_.blink_on;
}

LetterEditing::Outcome LetterEditing::Act(int key) {
  switch (UpperCase(key)) {
    case keys::kUp:
    case keys::kCtrlE:
      // Arrow moves wrap at the edges: up from row 1 goes to the last row.
      cursor_row_ = cursor_row_ == 1 ? rows_ : cursor_row_ - 1;
      break;
    case keys::kDown:
    case keys::kCtrlX:
      cursor_row_ = cursor_row_ == rows_ ? 1 : cursor_row_ + 1;
      break;
    case keys::kLeft:
    case keys::kCtrlS:
      cursor_column_ = cursor_column_ == 1 ? columns_ : cursor_column_ - 1;
      break;
    case keys::kRight:
    case keys::kCtrlD:
      cursor_column_ = cursor_column_ == columns_ ? 1 : cursor_column_ + 1;
      break;
    case keys::kHome:
      cursor_row_ = 1;
      cursor_column_ = 1;
      break;
    case keys::kEnd:
      cursor_row_ = rows_;
      cursor_column_ = columns_;
      break;
    case keys::kSpace:
      SetDot(cursor_row_, cursor_column_, !Dot(cursor_row_, cursor_column_));
      break;
    // Turning one mode on turns the other off; turning it off leaves both off.
    case 'C':
      state_.continuous_drawing = !state_.continuous_drawing;
      if (state_.continuous_drawing) state_.continuous_erasing = false;
      break;
    case 'E':
      state_.continuous_erasing = !state_.continuous_erasing;
      if (state_.continuous_erasing) state_.continuous_drawing = false;
      break;
    // An answer other than R or C leaves the grid as it is, so Esc here cancels only the question,
    // not the editing.
    case 'I': {
      const int answer = AskRowOrColumn();
      if (answer == 'R') InsertRow();
      if (answer == 'C') InsertColumn();
      break;
    }
    case 'D': {
      const int answer = AskRowOrColumn();
      if (answer == 'R') DeleteRow();
      if (answer == 'C') DeleteColumn();
      break;
    }
    case keys::kCtrlN:
      InsertRow();
      break;
    case keys::kCtrlY:
      DeleteRow();
      break;
    case 'L':
      LoadLetterDialog();
      break;
    case 'P':
      // The printout takes over the screen, so unless the main menu is to follow, the editor
      // starts afresh instead of staying in the key loop.
      return PrintFontSample(context_) == RunOutcome::kTooLarge ? Outcome::kMainMenu : Outcome::kAfresh;
    case 'F':
      // The order matters: SaveLetter and LoadLetter both go by current_letter, so saving after
      // the change would write these dots over the next letter. The cursor and the continuous
      // modes carry over, so with drawing on, the new letter gets a dot at the cursor straight
      // away.
      SaveLetter();
      state_.current_letter = NextLetter(state_.current_letter);
      LoadLetter();
      break;
    case 'B':
      SaveLetter();
      state_.current_letter = PreviousLetter(state_.current_letter);
      LoadLetter();
      break;
    case keys::kEnter:
      SaveLetter();
      return Outcome::kLeave;
    case keys::kEsc:
      return Outcome::kLeave;
    default:
      break;
  }
  return Outcome::kStay;
}

// "COL" downwards and "R O W" across, crossing at the cursor, flashing until
// a key is pressed. Returns the key, upper-cased.
int LetterEditing::AskRowOrColumn() {
  // The area is 6 columns by 3 rows, placed so that the O shared by both words, at left + 2 on the
  // middle row, lies on the cursor's dot.
  const int top = ScreenRow(cursor_row_) - 1;
  const int left = ScreenColumn(cursor_column_) - 2;
  // The column is passed before the row here, the reverse of PrintAtIn. The area must be saved
  // before the first flash, or the restore would bring the words back.
  SaveScreenArea(ui_, left, top, 6, 3);
  int key = 0;
  while (key == 0) {
    const Role role = state_.blink_on ? Role::kMessage : Role::kBackground;
    PrintAtIn(ui_, top, left + 2, role, "C ");
    PrintAtIn(ui_, top + 1, left, role, "R O W ");
    PrintAtIn(ui_, top + 2, left + 2, role, "L ");
    state_.blink_on = !state_.blink_on;
    HideCursor(ui_);
    key = WaitKeyFor(ui_, kBlinkInterval);
  }
  RestoreScreenArea(ui_);
  return UpperCase(key);
}

// Copies from the bottom up, so that each row is read before it is overwritten. With 5 rows and
// the cursor on row 2, row 5 takes row 4, 4 takes 3 and 3 takes 2: the old last row is lost, and
// row 2 keeps its dots, so it now stands twice.
void LetterEditing::InsertRow() {
  for (int row = rows_; row > cursor_row_; --row) {
    for (int column = 1; column <= columns_; ++column) SetDot(row, column, Dot(row - 1, column));
  }
  DrawAllDots();
}

// Works like InsertRow but sideways, from the right edge: the last column drops out and the
// cursor's column is doubled. On the last column nothing moves.
void LetterEditing::InsertColumn() {
  for (int column = columns_; column > cursor_column_; --column) {
    for (int row = 1; row <= rows_; ++row) SetDot(row, column, Dot(row, column - 1));
  }
  DrawAllDots();
}

// Copies from the cursor downwards, the opposite direction to InsertRow, because each row takes
// the one below it. The last row has nothing below to take and is cleared; with the cursor there,
// clearing is all that happens.
void LetterEditing::DeleteRow() {
  for (int row = cursor_row_; row < rows_; ++row) {
    for (int column = 1; column <= columns_; ++column) SetDot(row, column, Dot(row + 1, column));
  }
  for (int column = 1; column <= columns_; ++column) SetDot(rows_, column, false);
  DrawAllDots();
}

// Closes the gap from the right in the same way, leaving the last column blank.
void LetterEditing::DeleteColumn() {
  for (int column = cursor_column_; column < columns_; ++column) {
    for (int row = 1; row <= rows_; ++row) SetDot(row, column, Dot(row, column + 1));
  }
  for (int row = 1; row <= rows_; ++row) SetDot(row, columns_, false);
  DrawAllDots();
}

void LetterEditing::LoadLetterDialog() {
  SaveScreenArea(ui_, kLoadDialogLeft, kLoadDialogTop, kLoadDialogWidth,
                 static_cast<int>(kLoadDialog.size()));
  for (std::size_t i = 0; i < kLoadDialog.size(); ++i) {
    PrintAtIn(ui_, kLoadDialogTop + static_cast<int>(i), kLoadDialogLeft, Role::kMessage,
              LeftAlign(kLoadDialog[i], kLoadDialogWidth));
  }
  // Only a local choice: current_letter stays the letter being edited, whatever is loaded over it.
  int candidate = state_.current_letter;
  for (;;) {
    PrintAtIn(ui_, kLoadCandidateRow, kLoadCandidateColumn, Role::kMenu, LetterText(candidate));
    Locate(ui_, kLoadCandidateRow, kLoadCandidateColumn);
    MoveCursor(ui_);
    ShowCursor(ui_);
    const int key = WaitForAnyKey(ui_);
    if (key == keys::kEsc) {
      RestoreScreenArea(ui_);
      return;
    }
    if (key == keys::kTab) {
      candidate = NextLetter(candidate);
    } else if (key == keys::kShiftTab) {
      candidate = PreviousLetter(candidate);
    } else if (key == keys::kEnter) {
      // Laid over the grid: the loaded letter's dots are set, the others stay.
      const Glyph loaded = GetGlyph(context_.font, LetterCode(candidate));
      // The dots come from the font, not from grid_, so choosing the current letter itself brings
      // back its stored dots that were erased since.
      for (int row = 1; row <= rows_; ++row) {
        for (int column = 1; column <= columns_; ++column) {
          if (loaded.At(row - 1, column - 1)) SetDot(row, column, true);
        }
      }
      // The saved area holds the picture of the grid before loading, so it has to be restored
      // first and the dots drawn over it.
      RestoreScreenArea(ui_);
      DrawAllDots();
      return;
    } else if (key < 256 && LetterIndexOf(key) != 0) {
      // Typing a character only selects it; Enter is still needed to load it. Characters without a
      // letter index, such as the blank, get a beep.
      candidate = LetterIndexOf(key);
    } else {
      Beep(ui_);
    }
  }
}

}  // namespace

// Centres the grid around row 13 and, if it is narrow, around column 40. 14 rows and 5 columns
// give rows 6 to 19 and screen columns 35 to 44.
GridGeometry GridGeometryFor(const FontHeader& header) {
  GridGeometry grid;
  grid.top = static_cast<int>(RoundHalfEven(13 - Rows(header) / 2.0));
  // From 9 columns up, left stays at 31, which puts the frame at column 30, just clear of the
  // longest help line with its 29 characters; wider grids grow to the right only.
  grid.left = std::max(40 - Columns(header), 31);
  grid.bottom = grid.top + Rows(header) - 1;
  grid.right = grid.left + 2 * Columns(header) - 1;
  return grid;
}

// Each call makes a new LetterEditing, so the cursor position and an unsaved grid do not carry
// over to the next visit.
LetterEditorEnd EditLetter(FontScreensContext& context) {
  return LetterEditing(context).Run();
}

}  // namespace querno
