/*
 * Small helpers for the print-job screens: they build field options, repair setting texts, and
 * draw or restore parts of the screen. The option builders return fresh values, which EditChecked
 * puts into ui.field before each edit, so one field's options do not leak into the next.
 */
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "querno/printing/print_job.h"
#include "querno/screen/screen.h"
#include "querno/screen/text.h"

namespace querno::print_job {

namespace keys = host::keys;

std::string PictureRow(std::string_view art) {
  // clang-format off
  constexpr std::array<std::pair<char, char>, 6> kStandIns = {{
    {'#', '\xDB'}, {'^', '\xDF'}, {'_', '\xDC'}, {'|', '\xB3'}, {'{', '\xC2'}, {'}', '\xC1'},
  }};
  // clang-format on
  std::string row(art);
  for (char& c : row) {
    for (const auto& [stand_in, character] : kStandIns) {
      if (c == stand_in) c = character;
    }
  }
  return row;
}

bool IsBack(int key) {
  return key == keys::kUp || key == keys::kLeft;
}

std::string& Fitted(std::string& text, std::size_t width) {
  // A text that already has the right length is left alone, even if its value is not
  // right-aligned. The caller's own string is changed, not a copy.
  if (text.size() != width) text = RightAlign(Trim(text), width);
  return text;
}

FieldOptions NumericOptions(int decimals, bool auto_exit) {
  FieldOptions options;
  options.numeric = true;
  options.decimals = decimals;
  options.auto_exit = auto_exit;
  return options;
}

FieldOptions UpperCaseOptions(bool auto_exit) {
  FieldOptions options;
  options.upper_case = true;
  options.auto_exit = auto_exit;
  return options;
}

void WaitAndRestore(Ui& ui) {
  HideCursor(ui);
  WaitForAnyKey(ui);
  RestoreScreenArea(ui);
}

void DrawKeyHelp(Ui& ui, int row, int column) {
  Locate(ui, row, column);
  // In MonoLayout the key names are bright, in colour their descriptions.
  const std::array<std::pair<std::string_view, bool>, 4> parts = {
      {{"<F10>", true}, {"Next Screen  ", false}, {"<Esc>", true}, {"Previous Screen", false}}};
  for (const auto& [text, is_key] : parts) {
    UseRole(ui, Role::kBackground);
    // One comparison serves both layouts: with mono_layout true it holds for the keys, with false
    // for the descriptions.
    ui.bright_next = is_key == ui.mono_layout;
    PrintAt(ui, text);
  }
  UseRole(ui, Role::kBackground);
}

}  // namespace querno::print_job
