#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/console.h"

namespace querno {

enum class DisplayMode { kFast, kSlow, kSnowCheck };

enum class Role { kBackground, kMenu, kMessage, kCursor, kHeading, kShadow };

// Six attribute bytes, one per role; 0 means not given (replaced by the
// role's default after the settings are read).
struct ColorScheme {
  std::array<int, 6> roles{};
  int& operator[](Role role) { return roles[static_cast<std::size_t>(role)]; }
  int operator[](Role role) const { return roles[static_cast<std::size_t>(role)]; }
};

// Colour defaults: every role still 0 takes its colour default; with
// mono_layout all six take the mono values.
void ApplyColorDefaults(ColorScheme& colors, bool mono_layout);

// The 16 colour names, entry n for colour number n ("Black" .. "Lt White").
const std::array<std::string_view, 16>& ColorNames();

// "White on Red" for 71: foreground name, " on ", background name.
std::string DescribeColor(int attribute);

// One-shot options of EditField: set before a call, cleared by it.
struct FieldOptions {
  bool numeric = false;
  int decimals = 0;
  bool upper_case = false;
  bool auto_exit = false;
  bool blank_ends = false;
};

// The saved rectangle of SaveScreenArea.
struct SavedArea {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  std::vector<host::Cell> cells;
  bool valid = false;
};

// The state of the screen and keyboard subsystem: one instance for the
// program, built in main() around the console it talks to.
struct Ui {
  explicit Ui(host::Console& console_ref) : console(console_ref) {}

  host::Console& console;
  host::VideoMemory video{};
  host::CursorState cursor{};
  int border_color = 0;

  // Print position (1-based) and current attribute of the next PrintAt.
  int print_row = 1;
  int print_column = 1;
  int attribute = 7;
  bool bright_next = false;

  DisplayMode display_mode = DisplayMode::kFast;
  bool mono_layout = false;
  bool mono_monitor = false;  // never set on Linux: no 14-scan-line cells
  bool insert_mode = false;
  ColorScheme colors{};

  // ShowMessage's one-shot options.
  int message_row_offset = 0;
  bool keep_screen = false;

  SavedArea saved_area{};

  // Keyboard: the program-wide key variable, the beep switch and the field
  // editor's one-shot options.
  int last_key = 0;
  bool sound_on = true;
  FieldOptions field{};

  host::Clock::time_point last_present{};
};

}  // namespace querno
