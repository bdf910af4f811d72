#pragma once

#include <string>

#include "install/ui.h"

namespace install {

// The installer's one-line editor: edits `text` in a field of `width`
// cells at (row, column) in the attribute, starting in overwrite mode with
// the cursor on the first character. Returns the key that ended it, Enter
// (13) or Esc (27), with the text padded with blanks to the width.
int EditLine(Ui& ui, int row, int column, std::string& text, int width, int attribute);

}  // namespace install
