// The first print-job screen, "PRINT SIDEWAYS": the file to be printed and
// the font (each with its list beside it), the start page, double strike
// and the paper's size.

#include <array>
#include <string>
#include <string_view>

#include "host/dos_files/dos_error.h"
#include "host/dos_files/dos_files.h"
#include "querno/fonts/font_file.h"
#include "querno/printing/print_job.h"
#include "querno/screen/screen.h"
#include "querno/screen/text.h"

namespace querno::print_job {

namespace {

namespace keys = host::keys;

constexpr int kFileRow = 7;
constexpr int kFileColumn = 27;
constexpr std::size_t kFileWidth = 47;
constexpr int kFontRow = 9;
constexpr int kFontColumn = 66;
constexpr std::size_t kFontWidth = 8;
constexpr std::size_t kListEntryWidth = 12;

// clang-format off
constexpr std::array<Label, 6> kFieldLabels = {{
    {7,  7, "File to be printed: "},
    {9,  7, "Font to be used:"},
    {11, 7, "Start printing at page number:"},
    {13, 7, "Double strike (Makes characters darker):  <Y>es or <N>o"},
    {15, 7, "Paper width in inches:"},
    {17, 7, "Paper height in inches (0 for form feed):"},
}};
// clang-format on

constexpr std::string_view kNotValid = "File name or directory name is not valid. Press any key.";

bool InFontList(const FileList& fonts, std::string_view name) {
  const std::string entry = LeftAlign(Trim(name), kListEntryWidth);
  if (Trim(name).size() > kListEntryWidth) return false;
  for (const std::string& candidate : fonts.entries) {
    if (candidate == entry) return true;
  }
  return false;
}

// After a name was typed into the font field, the picker shows it selected,
// so that entering the field again offers the font now in use.
void SelectFont(FileList& fonts, std::string_view name, int visible_rows) {
  const std::string entry = LeftAlign(Trim(name), kListEntryWidth);
  for (int i = 1; i <= fonts.count(); ++i) {
    if (fonts.entries[static_cast<std::size_t>(i - 1)] != entry) continue;
    fonts.selected = i;
    if (fonts.selected < fonts.top) fonts.top = fonts.selected;
    if (fonts.selected > fonts.top + visible_rows - 1) fonts.top = fonts.selected - visible_rows + 1;
    return;
  }
}

// The file field's text for a PrintFile: the name itself when it fits,
// else a shorter form that still names the same file.
FieldName OfferFor(const std::string& print_file) {
  const std::string name = Trim(print_file);
  if (name.size() <= kFileWidth) return {name, name};
  const auto slash = name.find_last_of("/\\");
  if (slash == std::string::npos) return FitFileName(".", name, kFileWidth);
  return FitFileName(name.substr(0, slash), name.substr(slash + 1), kFileWidth);
}

// A text file that can be printed: it exists as a file and opens for
// reading. A directory, a wildcard pattern or a file that reading is not
// permitted on is refused like a missing file; other failures (too many
// open files, a device error) are the error handler's.
bool Readable(const std::string& path) {
  if (path.empty() || path.find_first_of("*?") != std::string::npos) return false;
  if (!host::FileExists(path)) return false;
  try {
    host::InputFile file(path);
  } catch (const host::DosError& error) {
    if (error.code() == host::ErrorCode::kPermissionDenied ||
        error.code() == host::ErrorCode::kPathFileAccessError) {
      return false;
    }
    throw;
  }
  return true;
}

int EditFileField(Job& job) {
  Ui& ui = job.ui;
  FilePicker picker{PickerInstance::kPrintFile, job.prn_files, Role::kMenu, job.setup.prn_directory};
  if (Trim(job.print.print_file).empty()) {
    job.file_offer = PickedName(picker);
  } else if (job.file_offer.path != Trim(job.print.print_file)) {
    job.file_offer = OfferFor(job.print.print_file);
  }
  std::string text = LeftAlign(job.file_offer.text, kFileWidth);
  for (;;) {
    OpenPicker(ui, picker);
    int key = 0;
    for (;;) {
      DrawPicker(ui, picker);
      // A name keeps the spelling typed: where report.prn and Report.prn
      // stand side by side, each opens its own file.
      ui.field = FieldOptions{};
      EditField(ui, text, kFileRow, kFileColumn);
      key = ui.last_key;
      FieldName picked;
      if (!PickerKey(picker, key, picked)) break;
      job.file_offer = picked;
      text = LeftAlign(picked.text, kFileWidth);
    }
    ClosePicker(ui);
    if (key == keys::kEsc) return key;

    const std::string typed = Trim(text);
    const std::string path = typed == job.file_offer.text ? job.file_offer.path : typed;
    if (Readable(path)) {
      job.print.print_file = path;
      job.file_offer = {typed, path};
      PrintAtIn(ui, kFileRow, kFileColumn, Role::kMenu, RightAlign(typed, kFileWidth));
      return key;
    }
    Beep(ui);
    ShowMessage(ui, kNotValid);
    WaitAndRestore(ui);
  }
}

int EditFontField(Job& job) {
  Ui& ui = job.ui;
  FilePicker picker{PickerInstance::kPrintFont, job.fonts, Role::kMenu};
  std::string text = LeftAlign(SelectedName(job.fonts), kFontWidth);
  for (;;) {
    OpenPicker(ui, picker);
    int key = 0;
    bool accepted = false;
    while (!accepted) {
      DrawPicker(ui, picker);
      ui.field = UpperCaseOptions();
      EditField(ui, text, kFontRow, kFontColumn);
      key = ui.last_key;
      FieldName picked;
      if (PickerKey(picker, key, picked)) {
        text = LeftAlign(picked.text, kFontWidth);
      } else if (key == keys::kEsc || InFontList(job.fonts, text)) {
        accepted = true;
      } else {
        Beep(ui);
      }
    }
    ClosePicker(ui);
    if (key == keys::kEsc) return key;

    const std::string name = Trim(text);
    job.print.font_name = name;
    SelectFont(job.fonts, name, VisibleRows(picker));
    PrintAtIn(ui, kFontRow, kFontColumn, Role::kMenu, RightAlign(name, kFontWidth));
    try {
      job.font = ReadFontDimensions(name, job.setup.font_folders);
      return key;
    } catch (const FontRefused& refused) {
      Beep(ui);
      ShowMessage(ui, refused.what());
      WaitAndRestore(ui);
    }
  }
}

void DrawFileAndPaperScreen(Job& job) {
  Ui& ui = job.ui;
  PrintSettings& print = job.print;
  UseRole(ui, Role::kBackground);
  ClearScreen(ui);
  if (ui.mono_layout) {
    PrintAtIn(ui, 2, 30, Role::kBackground, std::string(18, ' '));
    PrintAtIn(ui, 3, 30, Role::kBackground, "  PRINT SIDEWAYS  ");
    PrintAtIn(ui, 4, 30, Role::kBackground, std::string(18, ' '));
  } else {
    DrawWindow(ui, 2, 30, 18, 3, ui.colors[Role::kHeading], ui.colors[Role::kBackground] & 0xF0);
    PrintAtIn(ui, 3, 32, Role::kHeading, "PRINT SIDEWAYS");
  }
  DrawWindow(ui, 6, 5, 71, 13, ui.colors[Role::kMenu]);
  PrintLabels(ui, Role::kMenu, kFieldLabels);

  if (Trim(print.font_name).empty() && job.fonts.count() > 0) {
    print.font_name = Trim(job.fonts.entries.front());
  }
  PrintAtIn(ui, kFontRow, kFontColumn, Role::kMenu, RightAlign(Trim(print.font_name), kFontWidth));
  PrintAtIn(ui, 11, 72, Role::kMenu, Fitted(print.start_page, 2));
  PrintAtIn(ui, 13, 73, Role::kMenu, Fitted(print.double_strike, 1));
  PrintAtIn(ui, 15, 70, Role::kMenu, RightAlign(Trim(Fitted(print.paper_width, 4)), 4));
  PrintAtIn(ui, 17, 70, Role::kMenu, RightAlign(Trim(Fitted(print.paper_height, 4)), 4));
  DrawKeyHelp(ui, 25, 38);
}

// A paper size below `low` or above `high` becomes that bound, written at
// the left of the field.
bool ClampPaper(std::string& text, double low, double high, std::string_view low_text,
                std::string_view high_text) {
  const double value = NumericValue(text);
  if (value < low) text = LeftAlign(low_text, text.size());
  if (value > high) text = LeftAlign(high_text, text.size());
  return true;
}

}  // namespace

Next FileAndPaperScreen(Job& job) {
  Ui& ui = job.ui;
  PrintSettings& print = job.print;
  DrawFileAndPaperScreen(job);
  constexpr int kLast = 6;
  int field = 1;
  for (;;) {
    int key = 0;
    switch (field) {
      case 1:
        key = EditFileField(job);
        break;
      case 2:
        key = EditFontField(job);
        break;
      case 3:
        key = EditChecked(ui, print.start_page, 11, 72, NumericOptions(0), [](std::string& text) {
          if (NumericValue(text) == 0) text = RightAlign("1", text.size());
          return true;
        });
        PrintAtIn(ui, 11, 72, Role::kMenu, print.start_page);
        break;
      case 4:
        key = EditChecked(ui, print.double_strike, 13, 73, UpperCaseOptions(true),
                          [](const std::string& text) { return text == "Y" || text == "N"; });
        break;
      case 5:
        key = EditChecked(ui, print.paper_width, 15, 70, NumericOptions(2),
                          [](std::string& text) { return ClampPaper(text, 3, 15, "3", "15"); });
        PrintAtIn(ui, 15, 70, Role::kMenu, RightAlign(Trim(print.paper_width), 4));
        break;
      default:
        key = EditChecked(ui, print.paper_height, 17, 70, NumericOptions(2),
                          [](std::string& text) { return ClampPaper(text, 0, 20, "0", "20"); });
        PrintAtIn(ui, 17, 70, Role::kMenu, RightAlign(Trim(print.paper_height), 4));
        break;
    }
    if (key == keys::kEsc) return Next::kMainMenu;

    bool forward = key == keys::kF10;
    if (field == 1) {
      field = IsBack(key) || key == keys::kEnd ? kLast : key == keys::kHome ? 1 : 2;
    } else if (field == 2) {
      field = IsBack(key) || key == keys::kHome ? 1 : key == keys::kEnd ? kLast : 3;
    } else if (field == 5) {
      field = IsBack(key) ? 4 : key == keys::kHome ? 1 : kLast;
    } else if (field == kLast) {
      if (IsBack(key)) {
        field = 5;
      } else if (key == keys::kHome) {
        field = 1;
      } else if (key != keys::kEnd) {
        forward = true;
      }
    } else {
      field = IsBack(key) ? field - 1 : key == keys::kHome ? 1 : key == keys::kEnd ? kLast : field + 1;
    }
    if (!forward) continue;
    // The font field may not have been visited: the next screens need a
    // font of the list, so a name that is not one is edited first.
    if (InFontList(job.fonts, print.font_name)) return Next::kMagnificationScreen;
    Beep(ui);
    field = 2;
  }
}

}  // namespace querno::print_job
