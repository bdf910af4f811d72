#pragma once

// The field editor of every form: EditField, a thin loop that waits for a
// key, applies it and draws the field, and under it ApplyFieldKey, the pure
// step that a table of keys drives without a console.

#include <string>

#include "querno/screen/ui.h"

namespace querno {

// A field while it is edited.
struct FieldState {
  std::string text;  // its length is the field width
  int position = 1;  // the cursor, 1 .. width + 1
  bool insert_mode = false;

  int width() const { return static_cast<int>(text.size()); }
};

// What one key did to the field.
struct FieldStep {
  bool leave = false;    // the edit ends with `key` as the program's key
  int key = 0;           // the key as the field read it (Ctrl-D as Right, Tab as Right...)
  bool changed = false;  // the text or the cursor moved: the field is drawn again
  bool beep = false;     // the key was refused
};

// The field as the editor starts on it: a numeric field is edited
// left-aligned and blanks to its end with Space.
FieldState StartField(const std::string& text, FieldOptions& options, bool insert_mode);

// Applies one key to the field (a-z upper-cased in an upper_case field, as
// WaitKey reads them). `options` are the one-shot options of the edit: F10
// clears `numeric` (the text is left as typed), leaving a full field by
// auto-exit clears `auto_exit`.
FieldStep ApplyFieldKey(FieldState& field, int key, FieldOptions& options);

// A field whose cursor stands past its end with auto-exit set is left as if
// Enter were pressed, before any key is read.
FieldStep AutoExitStep(const FieldState& field, FieldOptions& options);

// The text the edit leaves: a numeric field tidied, right-aligned with its
// decimals written out.
std::string FinishedText(const FieldState& field, const FieldOptions& options);

// Edits `text` (its length is the field width) at row, column with the
// one-shot options of ui.field; leaves the ending key in ui.last_key.
void EditField(Ui& ui, std::string& text, int row, int column);

}  // namespace querno
