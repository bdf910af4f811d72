#pragma once

#include "host/terminal/keys.h"
#include "querno/screen/ui.h"

namespace querno {

// Polls the keyboard once: ui.last_key = the key, or 0. Ctrl-Q reads as Esc.
int GetKey(Ui& ui);
// Waits for a key (sleeping in the console, not spinning); upper-cases a-z
// when ui.field.upper_case is set.
int WaitKey(Ui& ui);
// Waits for any key without upper-casing: the "poll GetKey until a key
// arrives" of the screens.
int WaitForAnyKey(Ui& ui);
// The refusal signal, only when ui.sound_on.
void Beep(Ui& ui);

}  // namespace querno
