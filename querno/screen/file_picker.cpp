/*
 * Runs the small pop-up lists beside a file-name field: it moves the selection, draws the window
 * and turns the chosen entry into field text and the path behind it. The owner opens the picker,
 * draws it, hands it the keys that end an edit, redraws after a move and closes it at the end.
 * PlaceOf supplies the geometry for saving and drawing alike, which keeps the two in step. The
 * saved screen sits in the Ui's single slot, so another save before ClosePicker replaces it.
 */
#include "querno/screen/file_picker.h"

#include <algorithm>
#include <filesystem>

#include "host/dos_files/dos_files.h"
#include "host/terminal/keys.h"
#include "querno/screen/screen.h"
#include "querno/screen/text.h"

namespace querno {

namespace keys = host::keys;

namespace {

// clang-format off
//                                        top left width rows name width field saved+
constexpr PickerPlace kPrintFilePlace  = {  9,  58,  16,   7,  60,  12,   47,  0};
constexpr PickerPlace kPrintFontPlace  = { 11,  62,  12,   5,  64,   8,    8,  1};
constexpr PickerPlace kChangeFontPlace = { 15,  60,  12,   8,  62,   8,    8,  0};
// clang-format on

// The bottom frame row: "<", up arrow, ">select<", down arrow, ">".
constexpr std::string_view kSelectHint = "<\x18>select<\x19>";

bool IsDosStyle(std::string_view directory) {
  return directory.find('\\') != std::string_view::npos || (directory.size() >= 2 && directory[1] == ':');
}

// `directory` + "/" + `name` relative to the working directory, or empty
// when no relative form can be given.
std::string RelativeName(std::string_view directory, std::string_view name) {
  namespace fs = std::filesystem;
  // An empty directory means "/", as it does in FitFileName, where it yields "/" plus the name.
  const fs::path host_directory = host::ToHostPath(directory.empty() ? std::string_view("/") : directory);
  fs::path relative;
  if (host_directory.is_absolute()) {
    const std::string cwd = host::CurrentDirectory();
    // The working directory is a real path (no links), so walking up from
    // it lexically reaches the same directories the kernel would.
    relative = host_directory.lexically_relative(cwd.empty() ? fs::path("/") : fs::path(cwd));
    if (relative.empty()) return {};
  } else {
    relative = host_directory;
  }
  const std::string prefix = relative.generic_string();
  if (prefix == ".") return std::string(name);
  return prefix + "/" + std::string(name);
}

}  // namespace

const PickerPlace& PlaceOf(PickerInstance instance) {
  switch (instance) {
    case PickerInstance::kPrintFile:
      return kPrintFilePlace;
    case PickerInstance::kPrintFont:
      return kPrintFontPlace;
    case PickerInstance::kChangeFont:
      break;
  }
  return kChangeFontPlace;
}

int VisibleRows(const FilePicker& picker) {
  return std::min(picker.list.count(), PlaceOf(picker.instance).max_rows);
}

std::string SelectedName(const FileList& list) {
  if (list.selected < 1 || list.selected > list.count()) return {};
  return Trim(list.entries[static_cast<std::size_t>(list.selected - 1)]);
}

bool MoveSelection(FileList& list, int visible_rows, int key) {
  const int count = list.count();
  const int rows = visible_rows;
  int& selected = list.selected;
  int& top = list.top;
  switch (key) {
    case keys::kDown:
      if (selected < count) ++selected;
      // The window scrolls by one row when the selection drops below it: with 7 rows and top 1,
      // selecting entry 8 makes top 2.
      if (selected - top > rows - 1) ++top;
      break;
    case keys::kUp:
      if (selected > 1) --selected;
      if (selected < top) top = selected;
      break;
    case keys::kHome:
      selected = 1;
      top = 1;
      break;
    case keys::kEnd:
      selected = count;
      top = std::max(count - rows + 1, 1);
      break;
    case keys::kPgUp:
      selected = std::max(selected - rows, 1);
      top = std::max(top - rows, 1);
      break;
    case keys::kPgDn:
      // Selection and top move together, so the highlight stays on its row until the end stops it:
      // of 20 entries in 7 rows, 3 with top 1 goes to 10 with top 8, then 17 with top 14.
      selected = std::min(selected + rows, count);
      top = std::min(top + rows, count - rows + 1);
      break;
    default:
      return false;
  }
  // The window top stays within 1 .. n - v + 1; an empty list keeps both at
  // the first place.
  selected = std::max(selected, 1);
  top = std::max(std::min(top, count - rows + 1), 1);
  return true;
}

FieldName FitFileName(std::string_view directory, std::string_view name, std::size_t width) {
  const std::string full = std::string(directory) + (IsDosStyle(directory) ? "\\" : "/") + std::string(name);
  // An exact fit counts: with 47 columns, a 34-character directory, the separator and a
  // 12-character name just fit.
  if (full.size() <= width) return {full, full};
  const std::string relative = RelativeName(directory, name);
  if (!relative.empty() && relative.size() <= width) return {relative, relative};
  // The name alone stands for the file in `directory`; a name too long for
  // the field is shown cut, but what is opened is still the whole path.
  return {std::string(name.substr(0, width)), full};
}

FieldName PickedName(const FilePicker& picker) {
  const std::string name = SelectedName(picker.list);
  if (picker.instance == PickerInstance::kPrintFile) {
    return FitFileName(picker.directory, name,
                       static_cast<std::size_t>(PlaceOf(picker.instance).field_width));
  }
  return {name, name};
}

void OpenPicker(Ui& ui, const FilePicker& picker) {
  const PickerPlace& place = PlaceOf(picker.instance);
  const int height = VisibleRows(picker) + 2;
  // One more column and row than the window take in its shadow: seven names make a height of 9, so
  // 10 rows are saved plus the extra ones. A list that grows while the picker is open could draw
  // outside this area.
  SaveScreenArea(ui, place.left, place.top, place.width + 1, height + 1 + place.saved_extra_rows);
}

void ClosePicker(Ui& ui) {
  RestoreScreenArea(ui);
}

void DrawPicker(Ui& ui, const FilePicker& picker) {
  const FileList& list = picker.list;
  if (list.count() == 0 || !picker.drawn) return;
  const PickerPlace& place = PlaceOf(picker.instance);
  const int rows = VisibleRows(picker);
  // Keeps the background half, so 23 becomes 16. If that leaves 0, DrawWindow falls back to the
  // Shadow role.
  const int shadow = ui.colors[picker.window_role] & 0xF0;
  DrawWindow(ui, place.top, place.left, place.width, rows + 2, ui.colors[Role::kMessage], shadow);
  // The mono defaults give Message and Cursor the same 112, so the Cursor role would not show the
  // selection.
  const Role selected_role = ui.mono_layout ? Role::kBackground : Role::kCursor;
  for (int row = 1; row <= rows; ++row) {
    const int entry = list.top + row - 1;
    if (entry < 1 || entry > list.count()) continue;
    const std::string& name = list.entries[static_cast<std::size_t>(entry - 1)];
    const auto name_width = static_cast<std::size_t>(place.name_width);
    PrintAtIn(ui, place.top + row, place.name_column, entry == list.selected ? selected_role : Role::kMessage,
              LeftAlign(TrimRight(name), name_width));
  }
  // The hint has 12 characters: it starts 2 columns in when the width is 16 and at the left edge
  // when it is 12.
  const int hint_column = place.left + (place.width - static_cast<int>(kSelectHint.size())) / 2;
  PrintAtIn(ui, place.top + rows + 1, hint_column, Role::kMessage, kSelectHint);
}

bool PickerKey(FilePicker& picker, int key, FieldName& picked) {
  // A movement key counts as handled even when the selection cannot move, as with Down on the last
  // entry.
  if (!MoveSelection(picker.list, VisibleRows(picker), key)) return false;
  picked = PickedName(picker);
  return true;
}

}  // namespace querno
