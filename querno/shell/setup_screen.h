#pragma once

#include <array>

#include "querno/printing/print_settings.h"
#include "querno/screen/ui.h"

namespace querno {

// The Setup screen's colour table (entries Background, Menu, Message,
// Cursor, Heading, Shadow) and the Menu and Cursor roles set aside on entry.
// While Setup runs, the Menu and Cursor entries stand for those saved
// copies; the roles themselves take them back when Setup ends.
struct SetupColors {
  int saved_menu = 0;
  int saved_cursor = 0;
  std::array<int, 6> table{};
};

// Draws the whole screen from the current values: gives every empty Setup
// text its default and fills the colour table from the roles and the saved
// copies.
void DrawSetupScreen(Ui& ui, SetupSettings& setup, SetupColors& colors);

// Runs the Setup screen until Esc or F10 and returns true when F10 saved the
// settings (with `print` as the print settings in force) to QUERNO.PRO.
// With `from_title` (Setup entered from the title screen) the screen is drawn
// with the Menu role at 7 and the Cursor role at 112, whatever colours the
// settings file holds. Changes take effect as the fields are accepted, saved
// or not; the caller runs Restart afterwards. A failed write throws
// host::DosError with the Menu and Cursor roles already given back.
bool SetupScreen(Ui& ui, const PrintSettings& print, SetupSettings& setup, bool from_title);

}  // namespace querno
