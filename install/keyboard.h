#pragma once

#include "install/ui.h"

namespace install {

// At most this many keys wait pushed back; pushing one more loses the
// oldest.
constexpr std::size_t kPushBackLimit = 10;

// The most recently pushed-back key when there is one, else the next key
// from the console (waiting for it; the screen is shown first). Key codes:
// the character code, or 256 + the scan code.
int ReadKey(Ui& ui);
// ReadKey with a..z turned into A..Z.
int ReadKeyUpper(Ui& ui);
// Puts a key in front of those still to be read.
void PushBackKey(Ui& ui, int key);

}  // namespace install
