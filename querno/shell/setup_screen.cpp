#include "querno/shell/setup_screen.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "host/terminal/keys.h"
#include "querno/screen/field_editor.h"
#include "querno/screen/keyboard.h"
#include "querno/screen/screen.h"
#include "querno/screen/text.h"
#include "querno/shell/settings_file.h"

namespace querno {

namespace {

namespace keys = host::keys;

constexpr int kFirstValueRow = 3;
constexpr int kValueColumn = 37;
constexpr int kColorColumn = 23;
constexpr std::size_t kPathWidth = 40;  // rows 3 to 5
constexpr std::size_t kColorWidth = 24;

// Fields 0..9 are the value rows 3..12, fields 10..15 the colour fields
// 1..6 on rows 13..18.
constexpr int kValueFields = 10;
constexpr int kLastField = 15;
constexpr int kPortField = 9;

struct ValueField {
  std::string_view label;
  std::string SetupSettings::*text;
};

// clang-format off
const std::array<ValueField, kValueFields> kValueRows = {{
    {"Drive and/or Path for PRN files   :", &SetupSettings::data_drive},
    {"Printer Initialization            :", &SetupSettings::printer_init},
    {"Printer Termination               :", &SetupSettings::printer_term},
    {"Sound on, <Y>es or <N>o           :", &SetupSettings::sound_text},
    {"<M>ono or <C>olor                 :", &SetupSettings::mono_text},
    {"Display <F>ast or <S>low          :", &SetupSettings::display_text},
    {"Snow check, <Y>es or <N>o         :", &SetupSettings::snow_text},
    {"Paper Feed in 180ths or 216ths    :", &SetupSettings::paper_feed},
    {"Printhead <F>ast or <S>low        :", &SetupSettings::printhead_text},
    {"Printer LPT<1>, LPT<2> or LPT<3>  :", &SetupSettings::port_text},
}};

constexpr std::array<std::string_view, 6> kColorLabels = {
    "Background Color    :", "Menu Color          :", "Message Color       :",
    "Cursor Color        :", "Heading Color       :", "Shadow Color        :",
};
// clang-format on

int RowOf(int field) {
  return field < kValueFields ? kFirstValueRow + field : 13 + (field - kValueFields);
}

bool Accepted(int field, const std::string& text) {
  switch (field) {
    case 3:  // sound
    case 6:  // snow check
      return text == "Y" || text == "N";
    case 4:
      return text == "M" || text == "C";
    case 5:
      return text == "F" || text == "S";
    case 7: {
      // Read as every numeric setting is where it is used, so the value
      // checked is the value the print run will feed by.
      const double value = NumericValue(text);
      return value >= 100.0 && value <= 300.0;
    }
    case 8:
      return text == "S" || text == "F";
    case kPortField:
      return text == "1" || text == "2" || text == "3";
    default:
      return true;
  }
}

// Stores an accepted text of rows 6..12 and gives it its immediate effect.
void StoreValue(Ui& ui, SetupSettings& setup, SetupColors& colors, int field, const std::string& text) {
  std::string& stored = setup.*kValueRows[static_cast<std::size_t>(field)].text;
  const std::string previous = stored;
  stored = field == 7 ? Trim(text) : text;
  switch (field) {
    case 3:
      ui.sound_on = text == "Y";
      break;
    case 4:
      ui.mono_layout = text == "M";
      break;
    case 5:
      setup.slow_display = text == "S";
      break;
    case 6:
      setup.snow_check = text == "Y";
      break;
    case 8:
      setup.printhead_slow = text == "S";
      break;
    case kPortField:
      setup.printer_port = text[0] - '0';
      break;
    default:
      break;
  }
  ui.display_mode = DisplayModeFor(setup);
  if (field == 4 && stored != previous) {
    DrawSetupScreen(ui, setup, colors);
  } else {
    PrintAtIn(ui, RowOf(field), kValueColumn, Role::kMenu, stored);
  }
}

// The colour table into the roles: the Menu and Cursor entries go to the
// saved copies, which the roles take when Setup ends.
void ApplyColorTable(Ui& ui, SetupColors& colors) {
  ui.colors[Role::kBackground] = colors.table[0];
  colors.saved_menu = colors.table[1];
  ui.colors[Role::kMessage] = colors.table[2];
  colors.saved_cursor = colors.table[3];
  ui.colors[Role::kHeading] = colors.table[4];
  ui.colors[Role::kShadow] = colors.table[5];
}

// The field after `field` when it was left with `key` (not Esc or F10).
int NextField(int field, int key, bool mono_layout) {
  const bool back = key == keys::kUp || key == keys::kLeft;
  if (key == keys::kHome) return 0;
  if (field < kValueFields) {
    if (back) return field == 0 ? 0 : field - 1;
    if (key == keys::kEnd) return mono_layout ? 0 : kLastField;
    if (field == kValueFields - 1) return mono_layout ? 0 : kValueFields;
    return field + 1;
  }
  if (back) return field - 1;  // the first colour field goes back to row 12
  if (key == keys::kEnd) return kLastField;
  return field == kLastField ? 0 : field + 1;
}

enum class Outcome { kNext, kLeave, kSave };

Outcome Ending(const Ui& ui) {
  if (ui.last_key == keys::kEsc) return Outcome::kLeave;
  if (ui.last_key == keys::kF10) return Outcome::kSave;
  return Outcome::kNext;
}

// Rows 3..5: free texts of up to 40 characters on the screen. The two
// printer strings keep the case typed: ESC/P commands are told apart by
// it (ESC x 1 selects letter quality, ESC X is another command), and the
// settings file keeps them as they stand.
Outcome EditPathField(Ui& ui, SetupSettings& setup, int field) {
  std::string& value = setup.*kValueRows[static_cast<std::size_t>(field)].text;
  const std::string start = LeftAlign(Trim(value), kPathWidth);
  std::string text = start;
  ui.field.upper_case = field == 0;
  EditField(ui, text, RowOf(field), kValueColumn);
  if (ui.last_key == keys::kEsc) return Outcome::kLeave;
  // A longer value (from the settings file) shows its first 40 characters;
  // passing over it unchanged keeps the whole of it.
  if (text != start || Trim(value).size() <= kPathWidth) value = Trim(text);
  PrintAtIn(ui, RowOf(field), kValueColumn, Role::kMenu, LeftAlign(value, kPathWidth));
  return Ending(ui);
}

// Rows 6..12: checked texts; a refused one beeps and is edited again.
Outcome EditCheckedField(Ui& ui, SetupSettings& setup, SetupColors& colors, int field) {
  std::string text = setup.*kValueRows[static_cast<std::size_t>(field)].text;
  // The paper feed field holds at least three digits, so that a short
  // value read from the file can still be corrected.
  if (field == 7 && text.size() < 3) text = LeftAlign(text, 3);
  for (;;) {
    ui.field.upper_case = true;
    EditField(ui, text, RowOf(field), kValueColumn);
    // Esc leaves at once, except on the port row, which must hold a port.
    if (ui.last_key == keys::kEsc && field != kPortField) return Outcome::kLeave;
    if (Accepted(field, text)) break;
    Beep(ui);
  }
  const Outcome outcome = Ending(ui);
  StoreValue(ui, setup, colors, field, text);
  return outcome;
}

Outcome EditColorField(Ui& ui, SetupSettings& setup, SetupColors& colors, int field) {
  const auto entry = static_cast<std::size_t>(field - kValueFields);
  std::string text = LeftAlign(DescribeColor(colors.table[entry]), kColorWidth);
  ParsedColor parsed;
  for (;;) {
    EditField(ui, text, RowOf(field), kColorColumn);
    if (ui.last_key == keys::kEsc) return Outcome::kLeave;
    parsed = ParseColor(ToUpper(text));
    if (parsed.valid()) break;
    Beep(ui);
  }
  const Outcome outcome = Ending(ui);
  colors.table[entry] = parsed.attribute();
  ApplyColorTable(ui, colors);
  DrawSetupScreen(ui, setup, colors);
  return outcome;
}

}  // namespace

void DrawSetupScreen(Ui& ui, SetupSettings& setup, SetupColors& colors) {
  UseRole(ui, Role::kMenu);
  ClearScreen(ui);
  PrintAtIn(ui, 1, 32, Role::kMenu, "Querno Setup");
  for (int field = 0; field < kValueFields; ++field) {
    PrintAtIn(ui, RowOf(field), 1, Role::kMenu, kValueRows[static_cast<std::size_t>(field)].label);
  }

  const int menu = ui.colors[Role::kMenu];
  Locate(ui, 25, 1);
  SetAttribute(ui, menu | 8);
  PrintAt(ui, "<F10>");
  SetAttribute(ui, menu);
  PrintAt(ui, "Save Settings    ");
  SetAttribute(ui, menu | 8);
  PrintAt(ui, "<Esc>");
  SetAttribute(ui, menu);
  PrintAt(ui, "Exit Without Saving");

  if (!ui.mono_layout) {
    for (std::size_t k = 0; k < kColorLabels.size(); ++k) {
      PrintAtIn(ui, 13 + static_cast<int>(k), 1, Role::kMenu, kColorLabels[k]);
    }
    PrintAtIn(ui, 7, 55, Role::kCursor, "     Available Colors     ");
    PrintAtIn(ui, 8, 55, Role::kCursor, " Foreground    Background ");
    PrintAtIn(ui, 9, 55, Role::kCursor, std::string(26, ' '));
    const auto& names = ColorNames();
    for (int n = 0; n < 16; ++n) {
      const std::string name(names[static_cast<std::size_t>(n)]);
      // The eight dark colours are offered as foreground and as background.
      const std::string line = n < 8 ? LeftAlign(" " + name, 15) + name : " " + name;
      PrintAtIn(ui, 10 + n, 55, Role::kCursor, LeftAlign(line, 26));
    }
  }

  // clang-format off
  if (setup.sound_text.empty())     setup.sound_text = "Y";
  if (setup.mono_text.empty())      setup.mono_text = ui.mono_layout ? "M" : "C";
  if (setup.display_text.empty())   setup.display_text = "F";
  if (setup.snow_text.empty())      setup.snow_text = "N";
  if (setup.paper_feed.empty())     setup.paper_feed = "216";
  if (setup.printhead_text.empty()) setup.printhead_text = "F";
  if (setup.port_text.empty())      setup.port_text = "1";
  // clang-format on

  for (int field = 0; field < kValueFields; ++field) {
    std::string value = setup.*kValueRows[static_cast<std::size_t>(field)].text;
    // A long path or printer string from the settings file stays on its row.
    if (field < 3 && value.size() > kPathWidth) value.resize(kPathWidth);
    PrintAtIn(ui, RowOf(field), kValueColumn, Role::kMenu, value);
  }

  colors.table = {ui.colors[Role::kBackground], colors.saved_menu,         ui.colors[Role::kMessage],
                  colors.saved_cursor,          ui.colors[Role::kHeading], ui.colors[Role::kShadow]};
  if (!ui.mono_layout) {
    for (std::size_t k = 0; k < colors.table.size(); ++k) {
      PrintAtIn(ui, 13 + static_cast<int>(k), kColorColumn, Role::kMenu, DescribeColor(colors.table[k]));
    }
  }
}

bool SetupScreen(Ui& ui, const PrintSettings& print, SetupSettings& setup, bool from_title) {
  SetupColors colors;
  colors.saved_menu = ui.colors[Role::kMenu];
  colors.saved_cursor = ui.colors[Role::kCursor];
  if (from_title) {
    ui.colors[Role::kMenu] = 7;
    ui.colors[Role::kCursor] = 112;
  }
  DrawSetupScreen(ui, setup, colors);

  int field = 0;
  Outcome outcome = Outcome::kNext;
  while (outcome == Outcome::kNext) {
    if (field < 3) {
      outcome = EditPathField(ui, setup, field);
    } else if (field < kValueFields) {
      outcome = EditCheckedField(ui, setup, colors, field);
    } else {
      outcome = EditColorField(ui, setup, colors, field);
    }
    if (outcome == Outcome::kNext) field = NextField(field, ui.last_key, ui.mono_layout);
  }

  // The roles take the saved copies before the file is written, so that a
  // failed write leaves the screens readable.
  ui.colors[Role::kMenu] = colors.saved_menu;
  ui.colors[Role::kCursor] = colors.saved_cursor;
  HideCursor(ui);
  if (outcome != Outcome::kSave) return false;
  WriteSettingsFile(ui, print, setup);
  return true;
}

}  // namespace querno
