#include "querno/screen/keyboard.h"

#include <chrono>

#include "querno/screen/screen.h"
#include "querno/screen/text.h"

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

namespace {

// The field as drawn while it is edited: trailing blanks shown as "_".
std::string Shown(const std::string& text) {
  std::string shown = text;
  for (std::size_t i = shown.size(); i > 0 && shown[i - 1] == ' '; --i) shown[i - 1] = '_';
  return shown;
}

void DrawEditing(Ui& ui, const std::string& text, int row, int column, int p) {
  HideCursor(ui);
  PrintAtIn(ui, row, column, Role::kCursor, Shown(text));
  Locate(ui, row, column + p - 1);
}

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

void EditField(Ui& ui, std::string& text, int row, int column) {
  const int w = static_cast<int>(text.size());
  int p = 1;
  if (ui.field.numeric) {
    ui.field.blank_ends = true;
    text = LeftAlign(Trim(text), text.size());
    PrintAtIn(ui, row, column, Role::kCursor, text);
  }
  DrawEditing(ui, text, row, column, p);

  auto at = [&text](int position) -> char& { return text[static_cast<std::size_t>(position - 1)]; };
  auto remove_at = [&text](int position) {
    text.erase(static_cast<std::size_t>(position - 1), 1);
    text += ' ';
  };

  for (;;) {
    MoveCursor(ui);
    ShowCursor(ui);
    if (ui.field.auto_exit && p > w) {
      ui.field.auto_exit = false;
      ui.last_key = keys::kEnter;
      break;
    }
    int key = WaitKey(ui);
    switch (key) {
      case keys::kCtrlD: key = keys::kRight; break;
      case keys::kCtrlE: key = keys::kUp; break;
      case keys::kCtrlS: key = keys::kLeft; break;
      case keys::kCtrlX: key = keys::kDown; break;
      case keys::kCtrlA: key = keys::kShiftTab; break;
      case keys::kCtrlF: key = keys::kTab; break;
      case keys::kCtrlJ:
      case keys::kCtrlW: key = keys::kF10; break;
      default: break;
    }
    ui.last_key = key;

    // Keys that leave the field at once.
    if (key == keys::kEnter || key == keys::kEsc || key == keys::kF1 || key == keys::kUp ||
        key == keys::kDown || key == keys::kPgUp || key == keys::kPgDn) {
      break;
    }
    if (key == keys::kF10) {
      ui.field.numeric = false;
      break;
    }
    if (key == keys::kTab) {
      ui.last_key = keys::kRight;
      break;
    }
    if (key == keys::kShiftTab) {
      ui.last_key = keys::kLeft;
      break;
    }
    if ((key == keys::kLeft && p == 1) || (key == keys::kRight && p == w)) break;

    bool changed = true;
    if (key == keys::kLeft) {
      --p;
    } else if (key == keys::kBackspace) {
      if (p == 1) {
        Beep(ui);
        changed = false;
      } else {
        remove_at(p - 1);
        --p;
      }
    } else if (key == keys::kHome) {
      if (p == 1) break;
      p = 1;
    } else if (key == keys::kEnd) {
      const int e = static_cast<int>(TrimRight(text).size()) + 1;
      if (p == e) break;
      p = e;
    } else if (key == keys::kCtrlY || key == keys::kCtrlHome) {
      text.assign(text.size(), ' ');
      p = 1;
    } else if (p > w) {
      if (key == keys::kRight) break;
      if (ui.field.auto_exit) {
        ui.field.auto_exit = false;
        ui.last_key = keys::kEnter;
        break;
      }
      Beep(ui);
      changed = false;
    } else if (key == keys::kRight) {
      if (at(p) == ' ' && ui.field.blank_ends) break;
      ++p;
    } else if (key == keys::kIns || key == keys::kCtrlV) {
      ui.insert_mode = !ui.insert_mode;
      ShowCursor(ui);
      changed = false;
    } else if (key == keys::kDel || key == keys::kCtrlG) {
      remove_at(p);
    } else if (key == keys::kCtrlT || key == keys::kCtrlEnd || (key == keys::kSpace && ui.field.blank_ends)) {
      for (int i = p; i <= w; ++i) at(i) = ' ';
    } else {
      bool taken = false;
      if (ui.field.numeric) {
        taken = (key >= '0' && key <= '9') || (key == '.' && ui.field.decimals > 0);
        if (!taken && key < 256) Beep(ui);
      } else {
        taken = key >= 32 && key <= 126;
        if (!taken) Beep(ui);
      }
      if (!taken) {
        changed = false;
      } else {
        if (ui.insert_mode) {
          text.insert(static_cast<std::size_t>(p - 1), 1, ' ');
          text.pop_back();
        }
        at(p) = static_cast<char>(key);
        ++p;
      }
    }
    if (changed) DrawEditing(ui, text, row, column, p);
  }

  if (ui.field.numeric) text = NumericTidy(text, ui.field.decimals, text.size());
  PrintAtIn(ui, row, column, Role::kMenu, text);
  ui.insert_mode = false;
  Locate(ui, row, column);
  MoveCursor(ui);
  ShowCursor(ui);
  ui.field = FieldOptions{};
}

}  // namespace querno
