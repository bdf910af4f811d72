#include "querno/screen/keyboard.h"

#include <chrono>

#include "querno/screen/screen.h"

namespace querno {

namespace keys = host::keys;

namespace {

// Screens that poll between units of work (the print run) still show
// their progress; about 20 frames a second is enough for the eye.
constexpr auto kPollFlushInterval = std::chrono::milliseconds(50);

int Translate(int key) {
  if (key == 255) return 0;  // the BIOS code 255 key is consumed and lost
  if (key == keys::kCtrlQ) return keys::kEsc;
  return key;
}

int UpperCased(const Ui& ui, int key) {
  if (ui.field.upper_case && key < 255 && key >= 'a' && key <= 'z') return key - 'a' + 'A';
  return key;
}

}  // namespace

int GetKey(Ui& ui) {
  if (ui.console.Now() - ui.last_present >= kPollFlushInterval) Flush(ui);
  ui.last_key = Translate(ui.console.ReadKey(0));
  return ui.last_key;
}

int WaitForAnyKey(Ui& ui) {
  Flush(ui);
  int key = 0;
  while (key == 0) key = Translate(ui.console.ReadKey(-1));
  ui.last_key = key;
  return key;
}

int WaitKey(Ui& ui) {
  ui.last_key = UpperCased(ui, WaitForAnyKey(ui));
  return ui.last_key;
}

void Beep(Ui& ui) {
  if (!ui.sound_on) return;
  // 800 Hz then 400 Hz for a clock tick each on the PC; the terminal bell
  // and the same two ticks of time here.
  ui.console.Bell();
  ui.console.Pause(110);
}

}  // namespace querno
