#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "querno/screen/file_list.h"
#include "querno/screen/ui.h"

namespace querno {

// The small framed lists shown beside a file-name field. The print-job
// screens use the first two, the font screens the third.
enum class PickerInstance { kPrintFile, kPrintFont, kChangeFont };

// Where an instance stands: its window, the rows it shows at most, where the
// names go inside it, and the width of the field it serves.
struct PickerPlace {
  int top = 0;
  int left = 0;
  int width = 0;
  int max_rows = 0;
  int name_column = 0;
  int name_width = 0;
  int field_width = 0;
  int saved_extra_rows = 0;  // saved below the shadow row
};
const PickerPlace& PlaceOf(PickerInstance instance);

// One picker over one list. The selection (list.selected, list.top) lives
// with the list, so the two font pickers share it.
struct FilePicker {
  FilePicker(PickerInstance instance_value, FileList& list_ref, Role window_role_value = Role::kMenu,
             std::string directory_value = {})
      : instance(instance_value),
        list(list_ref),
        window_role(window_role_value),
        directory(std::move(directory_value)) {}

  PickerInstance instance;
  FileList& list;
  // The role of the window the picker stands on; its background colours the
  // picker's shadow (Menu on the print screens, Background on the font screens).
  Role window_role = Role::kMenu;
  // kPrintFile: the text-file directory the names were found in.
  std::string directory;
  // kChangeFont: false while a new font is made (then nothing is drawn).
  bool drawn = true;
};

// Rows shown: the smaller of the list's count and the instance's maximum.
int VisibleRows(const FilePicker& picker);

// The selected entry without its padding; empty for an empty list.
std::string SelectedName(const FileList& list);

// Applies one of Up, Down, Home, End, PgUp, PgDn to the selection and the
// window top; returns false (and changes nothing) for any other key.
bool MoveSelection(FileList& list, int visible_rows, int key);

// What a move puts into the field: the text shown (at most the field width)
// and the name it stands for, which is what must be opened.
struct FieldName {
  std::string text;
  std::string path;
};

// A file `name` in `directory` as a field of `width` columns can hold it
// without cutting a path: directory, separator and name when that fits;
// else the name relative to the current directory when that fits; else the
// name alone (its path still names the file in `directory`). The separator
// is "\" when the directory is written the DOS way, "/" otherwise.
FieldName FitFileName(std::string_view directory, std::string_view name, std::size_t width);

// The field text for the selected entry: directory + separator + name for
// the text-file picker (through FitFileName), the name for the font pickers.
FieldName PickedName(const FilePicker& picker);

// Saves the screen under the window and its shadow; called when the field is
// entered. ClosePicker puts it back when the field is left.
void OpenPicker(Ui& ui, const FilePicker& picker);
void ClosePicker(Ui& ui);

// Draws the window with names top .. top + v - 1, the selected one in the
// Cursor role (Background in MonoLayout); nothing for an empty list.
void DrawPicker(Ui& ui, const FilePicker& picker);

// The owner passes each key that ended EditField. A movement key moves the
// selection, fills `picked` and returns true: the owner puts picked.text
// into its field, redraws and edits again. Any other key returns false.
bool PickerKey(FilePicker& picker, int key, FieldName& picked);

}  // namespace querno
