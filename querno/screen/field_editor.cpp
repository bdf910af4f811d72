/*
 * Edits one fixed-width line of text in place, key by key. A key is translated, Dispatch picks the
 * handler that changes the FieldState, and the FieldStep that comes back tells the loop in
 * EditField whether to beep, redraw or leave. ApplyFieldKey checks for auto-exit after the handler
 * has run, so a typed character can itself end the edit. The handlers keep the text at its
 * starting length, because that length is the field's width. Options may change along the way, and
 * FinishedText reads them at the end.
 */
#include "querno/screen/field_editor.h"

#include <array>
#include <cstddef>
#include <utility>

#include "host/terminal/keys.h"
#include "querno/screen/keyboard.h"
#include "querno/screen/screen.h"
#include "querno/screen/text.h"

namespace querno {

namespace keys = host::keys;

namespace {

// The WordStar control keys that stand for the cursor keys and F10, and
// Ctrl-Q, which is Esc everywhere (the keyboard reads it so already).
// clang-format off
constexpr std::array<std::pair<int, int>, 9> kWordStarKeys = {{
  {keys::kCtrlQ, keys::kEsc},
  {keys::kCtrlD, keys::kRight},
  {keys::kCtrlE, keys::kUp},
  {keys::kCtrlS, keys::kLeft},
  {keys::kCtrlX, keys::kDown},
  {keys::kCtrlA, keys::kShiftTab},
  {keys::kCtrlF, keys::kTab},
  {keys::kCtrlJ, keys::kF10},
  {keys::kCtrlW, keys::kF10},
}};
// clang-format on

int Translated(int key, const FieldOptions& options) {
  // The result is not looked up again, but Dispatch may rename it once more: Ctrl-A becomes
  // Shift-Tab here and ends the edit as Left.
  for (const auto& [control, meaning] : kWordStarKeys) {
    if (key == control) return meaning;
  }
  if (options.upper_case && key >= 'a' && key <= 'z') return key - 'a' + 'A';
  return key;
}

bool LeavesAtOnce(int key) {
  return key == keys::kEnter || key == keys::kEsc || key == keys::kF1 || key == keys::kUp ||
         key == keys::kDown || key == keys::kPgUp || key == keys::kPgDn;
}

FieldStep Leave(int key) {
  return FieldStep{.leave = true, .key = key};
}
FieldStep Changed(int key) {
  return FieldStep{.key = key, .changed = true};
}
FieldStep Refused(int key) {
  return FieldStep{.key = key, .beep = true};
}

char& At(FieldState& field, int position) {
  // Needs a position of 1 to width; Dispatch sends a cursor at width + 1 to HandlePastEnd before
  // any handler that calls this.
  return field.text[static_cast<std::size_t>(position - 1)];
}

// The character at `position` goes; the rest closes up and a blank comes in
// at the end.
void RemoveAt(FieldState& field, int position) {
  field.text.erase(static_cast<std::size_t>(position - 1), 1);
  field.text += ' ';
}

// --- One handler per key ---------------------------------------------------

FieldStep HandleLeft(FieldState& field, int key) {
  --field.position;
  return Changed(key);
}

FieldStep HandleBackspace(FieldState& field, int key) {
  if (field.position == 1) return Refused(key);
  // Also works with the cursor past the end: in a field of 8, position 9 removes character 8 and
  // the cursor moves back onto the field.
  RemoveAt(field, field.position - 1);
  --field.position;
  return Changed(key);
}

// Home on the first position and End on the end of the text leave the
// field: pressed twice they reach the first and the last field.
FieldStep HandleHome(FieldState& field, int key) {
  if (field.position == 1) return Leave(key);
  field.position = 1;
  return Changed(key);
}

FieldStep HandleEnd(FieldState& field, int key) {
  // A full field of 8 gives 9, one past the end, so with auto-exit set End leaves the field as
  // Enter.
  const int end = static_cast<int>(TrimRight(field.text).size()) + 1;
  if (field.position == end) return Leave(key);
  field.position = end;
  return Changed(key);
}

FieldStep HandleBlankField(FieldState& field, int key) {
  field.text.assign(field.text.size(), ' ');
  field.position = 1;
  return Changed(key);
}

// Pre: the cursor stands past the last position.
FieldStep HandlePastEnd(int key, FieldOptions& options) {
  if (key == keys::kRight) return Leave(key);
  if (options.auto_exit) {
    options.auto_exit = false;
    return Leave(keys::kEnter);
  }
  return Refused(key);
}

FieldStep HandleRight(FieldState& field, int key, const FieldOptions& options) {
  // With this option a blank under the cursor counts as the end of the text, so Right does not
  // walk through the padding.
  if (At(field, field.position) == ' ' && options.blank_ends) return Leave(key);
  ++field.position;
  return Changed(key);
}

FieldStep HandleInsertKey(FieldState& field, int key) {
  field.insert_mode = !field.insert_mode;
  // Nothing to redraw; EditField copies the mode to the Ui, and ShowCursor then picks the cursor
  // shape from it.
  return FieldStep{.key = key};
}

FieldStep HandleDelete(FieldState& field, int key) {
  RemoveAt(field, field.position);
  return Changed(key);
}

FieldStep HandleBlankToEnd(FieldState& field, int key) {
  for (int position = field.position; position <= field.width(); ++position) At(field, position) = ' ';
  return Changed(key);
}

// A numeric field takes digits (and the point when it has decimals); it
// refuses other characters but lets function keys pass silently. A text
// field takes printable ASCII.
FieldStep HandleCharacter(FieldState& field, int key, const FieldOptions& options) {
  bool taken = false;
  bool beep = false;
  if (options.numeric) {
    taken = (key >= '0' && key <= '9') || (key == '.' && options.decimals > 0);
    beep = !taken && key < 256;
  } else {
    taken = key >= 32 && key <= 126;
    beep = !taken;
  }
  if (!taken) return FieldStep{.key = key, .beep = beep};
  if (field.insert_mode) {
    // Opens a gap and drops the last character to keep the width: X typed at position 2 of "ABCD"
    // gives "AXBC".
    field.text.insert(static_cast<std::size_t>(field.position - 1), 1, ' ');
    field.text.pop_back();
  }
  At(field, field.position) = static_cast<char>(key);
  ++field.position;
  return Changed(key);
}

FieldStep Dispatch(FieldState& field, int key, FieldOptions& options) {
  if (LeavesAtOnce(key)) return Leave(key);
  if (key == keys::kF10) {
    options.numeric = false;
    return Leave(key);
  }
  // Tab and Shift-Tab are reported as Right and Left, so the caller need not tell them apart.
  if (key == keys::kTab) return Leave(keys::kRight);
  if (key == keys::kShiftTab) return Leave(keys::kLeft);
  if ((key == keys::kLeft && field.position == 1) ||
      (key == keys::kRight && field.position == field.width())) {
    return Leave(key);
  }

  if (key == keys::kLeft) return HandleLeft(field, key);
  if (key == keys::kBackspace) return HandleBackspace(field, key);
  if (key == keys::kHome) return HandleHome(field, key);
  if (key == keys::kEnd) return HandleEnd(field, key);
  if (key == keys::kCtrlY || key == keys::kCtrlHome) return HandleBlankField(field, key);
  // The handlers below may index the text at the cursor, so they must not run with it past the
  // end. Backspace, Home, End and the keys that blank the field come first because they still work
  // there.
  if (field.position > field.width()) return HandlePastEnd(key, options);
  if (key == keys::kRight) return HandleRight(field, key, options);
  if (key == keys::kIns || key == keys::kCtrlV) return HandleInsertKey(field, key);
  if (key == keys::kDel || key == keys::kCtrlG) return HandleDelete(field, key);
  if (key == keys::kCtrlT || key == keys::kCtrlEnd || (key == keys::kSpace && options.blank_ends)) {
    return HandleBlankToEnd(field, key);
  }
  return HandleCharacter(field, key, options);
}

// The field as drawn while it is edited: trailing blanks shown as "_".
std::string Shown(const std::string& text) {
  std::string shown = text;
  for (std::size_t end = shown.size(); end > 0 && shown[end - 1] == ' '; --end) shown[end - 1] = '_';
  return shown;
}

void DrawEditing(Ui& ui, const FieldState& field, int row, int column) {
  HideCursor(ui);
  PrintAtIn(ui, row, column, Role::kCursor, Shown(field.text));
  // Comes after the print, which moves the print position; MoveCursor later places the cursor from
  // it.
  Locate(ui, row, column + field.position - 1);
}

// Extra decimals are cut, not rounded. With 2 decimals and a width of 8, "12.5" grows to "12.50"
// and gets three blanks in front, while "1.999" becomes "1.99". Blank text gives ".00", or all
// blanks when there are no decimals.
std::string NumericTidy(const std::string& text, int decimals, std::size_t width) {
  std::string value = Trim(text);
  std::size_t point = value.find('.');
  if (point == std::string::npos) {
    point = value.size();
    value += '.';
  }
  if (decimals <= 0) {
    value = value.substr(0, point);
  } else {
    value += "000000000000";
    value = value.substr(0, point + 1 + static_cast<std::size_t>(decimals));
  }
  // Right-aligned; a result longer than the field loses its rightmost characters.
  if (value.size() > width) return value.substr(0, width);
  return std::string(width - value.size(), ' ') + value;
}

}  // namespace

FieldState StartField(const std::string& text, FieldOptions& options, bool insert_mode) {
  FieldState field{text, 1, insert_mode};
  if (options.numeric) {
    options.blank_ends = true;
    field.text = LeftAlign(Trim(text), text.size());
  }
  return field;
}

FieldStep AutoExitStep(const FieldState& field, FieldOptions& options) {
  if (!options.auto_exit || field.position <= field.width()) return FieldStep{};
  options.auto_exit = false;
  return Leave(keys::kEnter);
}

FieldStep ApplyFieldKey(FieldState& field, int key, FieldOptions& options) {
  FieldStep step = Dispatch(field, Translated(key, options), options);
  if (step.leave) return step;
  const FieldStep auto_exit = AutoExitStep(field, options);
  if (!auto_exit.leave) return step;
  // The key becomes Enter but `changed` is kept: the eighth character typed in a field of 8 moves
  // the cursor to 9 and ends the edit.
  return FieldStep{.leave = true, .key = auto_exit.key, .changed = step.changed};
}

std::string FinishedText(const FieldState& field, const FieldOptions& options) {
  if (!options.numeric) return field.text;
  return NumericTidy(field.text, options.decimals, field.text.size());
}

void EditField(Ui& ui, std::string& text, int row, int column) {
  FieldState field = StartField(text, ui.field, ui.insert_mode);
  DrawEditing(ui, field, row, column);
  FieldStep step = AutoExitStep(field, ui.field);
  while (!step.leave) {
    MoveCursor(ui);
    ShowCursor(ui);
    step = ApplyFieldKey(field, WaitKey(ui), ui.field);
    ui.insert_mode = field.insert_mode;
    if (step.beep) Beep(ui);
    if (step.changed) DrawEditing(ui, field, row, column);
  }
  // WaitKey left the key as read here; the caller gets the translated one instead, such as Right
  // for Tab.
  ui.last_key = step.key;
  text = FinishedText(field, ui.field);
  PrintAtIn(ui, row, column, Role::kMenu, text);
  ui.insert_mode = false;
  Locate(ui, row, column);
  MoveCursor(ui);
  ShowCursor(ui);
  // Must follow FinishedText, which still needs `numeric` and `decimals`; the next edit starts
  // from the defaults unless its caller sets options.
  ui.field = FieldOptions{};
}

}  // namespace querno
