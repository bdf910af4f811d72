/*
 * Hands out pushed-back keys newest first, and shows the screen only when a key has to come from
 * the console.
 */
#include "install/keyboard.h"

#include "install/screen.h"

namespace install {

int ReadKey(Ui& ui) {
  if (!ui.pushed_keys.empty()) {
    const int key = ui.pushed_keys.back();
    ui.pushed_keys.pop_back();
    return key;
  }
  Present(ui);
  for (;;) {
    const int key = ui.console.ReadKey(-1);
    // A 0 means no key, so the wait goes on.
    if (key != 0) return key;
  }
}

int ReadKeyUpper(Ui& ui) {
  const int key = ReadKey(ui);
  return (key >= 'a' && key <= 'z') ? key - 'a' + 'A' : key;
}

void PushBackKey(Ui& ui, int key) {
  ui.pushed_keys.push_back(key);
  if (ui.pushed_keys.size() > kPushBackLimit) ui.pushed_keys.pop_front();
}

}  // namespace install
