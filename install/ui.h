#pragma once

#include <deque>

#include "host/terminal/console.h"

namespace install {

// The four attributes the installer's screens use.
struct ColorSet {
  int text = 0x1F;
  int highlight = 0x1E;
  int input = 0x0E;  // fields being edited
  int error = 0x4F;  // bottom-line messages
};

// The installer's screen and keyboard state, set up once at start-up. Rows
// and columns of the installer count from 0.
struct Ui {
  explicit Ui(host::Console& console_ref) : console(console_ref) {}

  host::Console& console;
  host::VideoMemory video{};
  host::CursorState cursor{};

  // A terminal without colour stands for the monochrome adapter (video
  // mode 7): it chooses the cursor shapes and the first colour set.
  bool mono_hardware = false;
  int rows = host::kScreenRows;
  int columns = host::kScreenColumns;
  int last_row() const { return rows - 1; }

  ColorSet colors{};
  // Set with the monochrome colour set: attributes are reduced to the
  // four a monochrome screen shows.
  bool mono_colors = false;

  // Keys pushed back in front of the keyboard, the newest at the back.
  std::deque<int> pushed_keys;
};

}  // namespace install
