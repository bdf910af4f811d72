#include "querno/printing/print_job_screens.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "host/dos_error.h"
#include "host/dos_files.h"
#include "host/keys.h"
#include "querno/fonts/font_file.h"
#include "querno/printing/page_reader.h"
#include "querno/printing/print_layout.h"
#include "querno/screen/file_picker.h"
#include "querno/screen/keyboard.h"
#include "querno/screen/screen.h"
#include "querno/screen/text.h"

namespace querno {

namespace {

namespace keys = host::keys;

constexpr int kFileRow = 7;
constexpr int kFileColumn = 27;
constexpr std::size_t kFileWidth = 47;
constexpr int kFontRow = 9;
constexpr int kFontColumn = 66;
constexpr std::size_t kFontWidth = 8;
constexpr std::size_t kListEntryWidth = 12;
constexpr int kFitNoteRow = 10;

constexpr std::string_view kNotValid = "File name or directory name is not valid. Press any key.";

// The pictures, written with stand-ins for the code page 437 block and line
// characters: '#' full block, '^' upper half, '_' lower half, '|' vertical
// line, '{' and '}' the top and bottom ticks of a height mark.
// clang-format off
constexpr std::array<std::string_view, 12> kMagnificationPicture = {
  "",
  "",
  "                      #####                     ############### {",
  "                      #                         ###             |",
  "                      #                         ###             | 1/4",
  "     {   _____        ####       __________     ############    | inch",
  "1/8  |   #            #          ##             ###             |",
  "inch |   #^^^         #          ##^^^^^^       ###             |",
  "     }   #____        #####      ##________     ############### }",
  "",
  "       Width 1,     Width 1,      Width 2,         Width 3,",
  "       Height 1     Height 2      Height 1         Height 2",
};

// The top of a sheet with the tractor strip at its right, and the first
// two characters of two lines printed sideways (read with the paper's right
// edge at the top): "HI" on the first line, "TE" on the second.
constexpr std::array<std::string_view, 12> kPrintoutPicture = {
  "________________________________________________________",
  "                                                  |  o |",
  "                                                  |    |",
  "                                                  |  o |",
  "                    #      ^^^^^##^^^^^           |    |",
  "         ^^^^^^^^^^^#           ##                |  o |",
  "                    ^      ^^^^^^^^^^^^           |    |",
  "                                                  |  o |",
  "                                                  |    |",
  "                                                  |  o |",
  "         #^^^^##^^^^#      #          #           |    |",
  "         #    ##    #      #^^^^^^^^^^#           |  o |",
};
// clang-format on

constexpr int kPrintoutColumn = 11;
constexpr std::size_t kPrintoutWidth = 56;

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

// What the blinking markers of fields A to D stand on.
struct Marker {
  int row;
  int column;
  bool vertical;
  std::string_view text;  // top to bottom, or left to right
};

// clang-format off
constexpr std::array<Marker, 4> kMarkers = {{
  {12, 43, true,  "\x1E\xB3\xB3\x1F"},                      // A: top of the paper to the first column
  {15, 50, false, "\x11\xC4\xC4\xC4\xC4" "B\xC4\xC4\xC4\xC4\x10"},  // B: right edge to the top line
  {19, 24, true,  "\x1E" "C\x1F"},                          // C: between two letters
  {20, 32, false, "\x11\xC4" "D\xC4\x10"},                  // D: between two lines
}};
// clang-format on

enum class Next { kFileScreen, kMagnificationScreen, kMarginsScreen, kPrint, kMainMenu };

struct Job {
  Job(Ui& ui_ref, PrintSettings& print_ref, const SetupSettings& setup_ref, FileList& fonts_ref,
      FileList& prn_ref)
      : ui(ui_ref), print(print_ref), setup(setup_ref), fonts(fonts_ref), prn_files(prn_ref) {}

  Ui& ui;
  PrintSettings& print;
  const SetupSettings& setup;
  FileList& fonts;
  FileList& prn_files;
  FontHeader font{};
  // What the file field shows and the file it stands for; the two differ
  // when a path too long for the field is shown shorter.
  FieldName file_offer{};
};

bool IsBack(int key) {
  return key == keys::kUp || key == keys::kLeft;
}

// A fixed-width setting that lost its width (a settings file can give any
// text) keeps its value, right-aligned in the width the screen edits.
std::string& Fitted(std::string& text, std::size_t width) {
  if (text.size() != width) text = RightAlign(Trim(text), width);
  return text;
}

FieldOptions NumericOptions(int decimals, bool auto_exit = false) {
  FieldOptions options;
  options.numeric = true;
  options.decimals = decimals;
  options.auto_exit = auto_exit;
  return options;
}

FieldOptions UpperCaseOptions(bool auto_exit = false) {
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

// Edits a field until `accept` takes its text (it may correct the text);
// each refusal beeps and edits again. Esc leaves at once unless
// `check_on_esc`, but a text outside the field's range is not kept: the
// field gets back the value it held before (a value corrected on leaving,
// such as a paper width above 15, is corrected as well), so that no later
// screen, print run or saved settings file works with it. `before` runs
// before every edit. Returns the ending key.
template <typename Accept, typename Before>
int EditChecked(Ui& ui, std::string& text, int row, int column, const FieldOptions& options, Accept accept,
                Before before, bool check_on_esc = false) {
  const std::string held = text;
  for (;;) {
    before();
    ui.field = options;
    EditField(ui, text, row, column);
    const int key = ui.last_key;
    if (key == keys::kEsc && !check_on_esc) {
      if (!accept(text)) text = held;
      return key;
    }
    if (accept(text)) return key;
    Beep(ui);
  }
}

template <typename Accept>
int EditChecked(Ui& ui, std::string& text, int row, int column, const FieldOptions& options, Accept accept) {
  return EditChecked(ui, text, row, column, options, accept, [] {});
}

void DrawKeyHelp(Ui& ui, int row, int column) {
  Locate(ui, row, column);
  // In MonoLayout the key names are bright, in colour their descriptions.
  const std::array<std::pair<std::string_view, bool>, 4> parts = {
      {{"<F10>", true}, {"Next Screen  ", false}, {"<Esc>", true}, {"Previous Screen", false}}};
  for (const auto& [text, is_key] : parts) {
    UseRole(ui, Role::kBackground);
    ui.bright_next = is_key == ui.mono_layout;
    PrintAt(ui, text);
  }
  UseRole(ui, Role::kBackground);
}

// --- The first screen: file and paper. ------------------------------------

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

void DrawFileScreen(Job& job) {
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
  PrintAtIn(ui, 7, 7, Role::kMenu, "File to be printed: ");
  PrintAtIn(ui, 9, 7, Role::kMenu, "Font to be used:");
  PrintAtIn(ui, 11, 7, Role::kMenu, "Start printing at page number:");
  PrintAtIn(ui, 13, 7, Role::kMenu, "Double strike (Makes characters darker):  <Y>es or <N>o");
  PrintAtIn(ui, 15, 7, Role::kMenu, "Paper width in inches:");
  PrintAtIn(ui, 17, 7, Role::kMenu, "Paper height in inches (0 for form feed):");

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

Next FileScreen(Job& job) {
  Ui& ui = job.ui;
  PrintSettings& print = job.print;
  DrawFileScreen(job);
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

// --- The second screen: magnification. ------------------------------------

void DrawMagnificationScreen(Job& job) {
  Ui& ui = job.ui;
  UseRole(ui, Role::kBackground);
  ClearScreen(ui);
  DrawWindow(ui, 3, 4, 73, 21, ui.colors[Role::kMenu]);
  // clang-format off
  constexpr std::array<std::string_view, 5> kText = {
    "Characters may be enlarged either vertically, horizontally or both,",
    "to produce larger versions of the character fonts. A width of 1 and",
    "height of 1 produce normal sized characters. The samples below show",
    "the effect of width/height enlargement. Keep in mind that taller   ",
    "characters limit the number of lines that can print on a page.     ",
  };
  // clang-format on
  for (std::size_t i = 0; i < kText.size(); ++i) {
    PrintAtIn(ui, 4 + static_cast<int>(i), 6, Role::kMenu, kText[i]);
  }
  PrintAtIn(ui, 10, 6, Role::kMenu, "Width magnification (1 to 5): 1  Height magnification (1 to 5): 1  ");
  PrintAtIn(ui, 10, 36, Role::kMenu, Fitted(job.print.width_magnification, 1));
  PrintAtIn(ui, 10, 70, Role::kMenu, Fitted(job.print.height_magnification, 1));
  for (std::size_t i = 0; i < kMagnificationPicture.size(); ++i) {
    PrintAtIn(ui, 12 + static_cast<int>(i), 6, Role::kMenu, PictureRow(kMagnificationPicture[i]));
  }
  DrawKeyHelp(ui, 25, 39);
}

Next MagnificationScreen(Job& job) {
  Ui& ui = job.ui;
  DrawMagnificationScreen(job);
  const auto one_to_five = [](const std::string& text) {
    const double value = NumericValue(text);
    return value >= 1 && value <= 5;
  };
  int field = 1;
  for (;;) {
    std::string& text = field == 1 ? job.print.width_magnification : job.print.height_magnification;
    const int key =
        EditChecked(ui, Fitted(text, 1), 10, field == 1 ? 36 : 70, NumericOptions(0, true), one_to_five);
    if (key == keys::kEsc) return Next::kFileScreen;
    if (key == keys::kF10) return Next::kMarginsScreen;
    if (IsBack(key) || key == keys::kHome) {
      field = 1;
    } else if (field == 1) {
      field = 2;
    } else if (key != keys::kEnd) {
      return Next::kMarginsScreen;
    }
  }
}

// --- The third screen: margins and spacing. -------------------------------

// The picture at column 11, rows 12 to 23; or the wider copy at column 3,
// rows 12 to 25, drawn over what the lines-per-page help window and its
// shadow covered: the same sheet with more of it in view, its top edge from
// column 3 and its tractor strip on down to row 25, the letters and the
// strip where they stand in the narrow one (the markers of fields A to D
// point at them).
void DrawPrintout(Ui& ui, bool wide) {
  if (!wide) {
    for (std::size_t i = 0; i < kPrintoutPicture.size(); ++i) {
      PrintAtIn(ui, 12 + static_cast<int>(i), kPrintoutColumn, Role::kBackground,
                LeftAlign(PictureRow(kPrintoutPicture[i]), kPrintoutWidth));
    }
    return;
  }
  constexpr int kWideColumn = 3;
  constexpr std::size_t kLeft = kPrintoutColumn - kWideColumn;
  constexpr std::size_t kWideWidth = 80 - kWideColumn + 1;
  for (int row = 12; row <= 25; ++row) {
    const auto i = static_cast<std::size_t>(row - 12);
    std::string art;
    if (i < kPrintoutPicture.size()) {
      art = std::string(kLeft, i == 0 ? '_' : ' ') + std::string(kPrintoutPicture[i]);
    } else {
      // Below the narrow picture the strip goes on, its holes every other row.
      const std::string_view strip = kPrintoutPicture[i % 2 == 0 ? 2 : 1];
      art = std::string(kLeft, ' ') + std::string(strip);
    }
    PrintAtIn(ui, row, kWideColumn, Role::kBackground, LeftAlign(PictureRow(art), kWideWidth));
  }
}

void DrawMarginsScreen(Job& job) {
  Ui& ui = job.ui;
  PrintSettings& print = job.print;
  UseRole(ui, Role::kBackground);
  ClearScreen(ui);
  DrawWindow(ui, 2, 4, 73, 8, ui.colors[Role::kMenu]);
  PrintAtIn(ui, 3, 7, Role::kMenu, "A. Left margin in inches (top of paper to first column):");
  PrintAtIn(ui, 4, 7, Role::kMenu, "B. Top margin in inches (right edge of paper to top line):");
  PrintAtIn(ui, 5, 7, Role::kMenu, "C. Space between each letter (in 72nds of an inch):");
  PrintAtIn(ui, 6, 7, Role::kMenu, "D. Space between each line (in 120ths of an inch):");
  PrintAtIn(ui, 7, 7, Role::kMenu, "E. Number of glue lines (0 to 500):");
  PrintAtIn(ui, 8, 7, Role::kMenu, "F. Lines per page (maximum of ");
  PrintAtIn(ui, 3, 70, Role::kMenu, Fitted(print.left_margin, 4));
  PrintAtIn(ui, 4, 70, Role::kMenu, Fitted(print.top_margin, 4));
  PrintAtIn(ui, 5, 73, Role::kMenu, Fitted(print.between_letters, 1));
  PrintAtIn(ui, 6, 73, Role::kMenu, Fitted(print.between_lines, 1));
  PrintAtIn(ui, 7, 71, Role::kMenu, Fitted(print.glue_lines, 3));
  PrintAtIn(ui, 8, 71, Role::kMenu, Fitted(print.lines_per_page, 3));
  DrawPrintout(ui, false);
  DrawKeyHelp(ui, 24, 11);
}

void ShowMarker(Ui& ui, const Marker& marker) {
  const int length = static_cast<int>(marker.text.size());
  SaveScreenArea(ui, marker.column, marker.row, marker.vertical ? 1 : length, marker.vertical ? length : 1);
  SetAttribute(ui, ui.colors[Role::kBackground] | 0x80);
  for (int i = 0; i < length; ++i) {
    Locate(ui, marker.row + (marker.vertical ? i : 0), marker.column + (marker.vertical ? 0 : i));
    PrintAt(ui, marker.text.substr(static_cast<std::size_t>(i), 1));
  }
}

void ShowLinesHelp(Ui& ui, int maximum) {
  PrintAtIn(ui, 24, 1, Role::kBackground, std::string(80, ' '));
  for (int row = 12; row <= 14; ++row) PrintAtIn(ui, row, 1, Role::kBackground, std::string(80, ' '));
  DrawWindow(ui, 15, 4, 73, 9, ui.colors[Role::kMessage]);
  PrintAtIn(ui, 16, 9, Role::kMessage,
            "The maximum number of lines per page is" + NumberText(maximum) + ". If more lines are");
  PrintAtIn(ui, 17, 9, Role::kMessage, "required, do one or more of the following:");
  PrintAtIn(ui, 19, 22, Role::kMessage, "  * Reduce the top margin");
  PrintAtIn(ui, 20, 22, Role::kMessage, "  * Reduce the dots between lines");
  PrintAtIn(ui, 21, 22, Role::kMessage, "  * Use a smaller font");
  PrintAtIn(ui, 22, 22, Role::kMessage, "  * Use wider paper");
}

Next MarginsScreen(Job& job) {
  Ui& ui = job.ui;
  PrintSettings& print = job.print;
  try {
    job.font = ReadFontDimensions(print.font_name, job.setup.font_folders);
  } catch (const FontRefused& refused) {
    Beep(ui);
    ShowMessage(ui, refused.what());
    WaitAndRestore(ui);
    return Next::kFileScreen;
  }
  DrawMarginsScreen(job);
  // The text does not change on this screen; the margin, the spacing and
  // the font that decide whether its lines fit the sheet may.
  const std::int64_t longest = LongestLineOfFile(Trim(print.print_file), print, job.setup);

  int maximum = 0;
  const auto show_max_lines = [&] {
    maximum = ShowMaxLines(ui, print, job.font);
    ShowFitNote(ui, print, job.setup, job.font, longest);
  };
  const auto any = [](const std::string&) { return true; };
  constexpr int kLast = 6;
  int field = 1;
  for (;;) {
    if (field <= 4) ShowMarker(ui, kMarkers[static_cast<std::size_t>(field - 1)]);
    int key = 0;
    switch (field) {
      case 1:
        key = EditChecked(ui, Fitted(print.left_margin, 4), 3, 70, NumericOptions(1), any, show_max_lines);
        break;
      case 2:
        key = EditChecked(
            ui, Fitted(print.top_margin, 4), 4, 70, NumericOptions(1),
            [&print](const std::string& text) {
              return NumericValue(text) <= NumericValue(print.paper_width) - 1;
            },
            show_max_lines);
        break;
      case 3:
        key = EditChecked(
            ui, Fitted(print.between_letters, 1), 5, 73, NumericOptions(0, true),
            [](const std::string& text) { return NumericValue(text) >= 1; }, show_max_lines);
        break;
      case 4:
        key = EditChecked(ui, Fitted(print.between_lines, 1), 6, 73, NumericOptions(0, true), any,
                          show_max_lines);
        break;
      case 5:
        key = EditChecked(
            ui, Fitted(print.glue_lines, 3), 7, 71, NumericOptions(0),
            [](const std::string& text) { return NumericValue(text) >= 0 && NumericValue(text) <= 500; },
            show_max_lines);
        break;
      default: {
        show_max_lines();
        ShowLinesHelp(ui, maximum);
        key = EditChecked(
            ui, Fitted(print.lines_per_page, 3), 8, 71, NumericOptions(0),
            [&maximum](const std::string& text) {
              const double value = NumericValue(text);
              return value >= 1 && value <= maximum;
            },
            show_max_lines, /*check_on_esc=*/true);
        DrawPrintout(ui, true);
        DrawKeyHelp(ui, 24, 11);
        break;
      }
    }
    if (field <= 4) RestoreScreenArea(ui);

    if (key == keys::kEsc) return Next::kMagnificationScreen;
    if (field == kLast) {
      if (IsBack(key)) {
        field = 5;
      } else if (key == keys::kHome) {
        field = 1;
      } else {
        return Next::kPrint;
      }
      continue;
    }
    if (key == keys::kF10) return Next::kPrint;
    if (IsBack(key)) {
      field = std::max(field - 1, 1);
    } else if (key == keys::kHome) {
      field = 1;
    } else if (key == keys::kEnd) {
      field = field == 3 ? 5 : kLast;
    } else {
      field = field + 1;
    }
  }
}

}  // namespace

void ShowFitNote(Ui& ui, const PrintSettings& print, const SetupSettings& setup, const FontHeader& font,
                 std::int64_t longest_line) {
  std::string note = FitNote(ComputePrintLayout(print, setup, font), longest_line, /*brief=*/true);
  if (!note.empty()) note[0] = 'L';
  PrintAtIn(ui, kFitNoteRow, 2, Role::kBackground, LeftAlign(note, 79));
}

int ShowMaxLines(Ui& ui, PrintSettings& print, const FontHeader& font) {
  const int maximum = MaxLinesPerPage(print, font);
  // Blanks after "):" wipe the end of a longer maximum shown before.
  PrintAtIn(ui, 8, 37, Role::kMenu, LeftAlign(std::to_string(maximum) + "):", 5));
  if (NumericValue(print.lines_per_page) > maximum) {
    print.lines_per_page = RightAlign(std::to_string(maximum), 3);
    PrintAtIn(ui, 8, 71, Role::kMenu, print.lines_per_page);
  }
  return maximum;
}

void PrintJobScreens(Ui& ui, PrintSettings& print, const SetupSettings& setup, FileList& fonts,
                     FileList& prn_files, const std::function<RunOutcome()>& ready_to_print) {
  Job job{ui, print, setup, fonts, prn_files};
  Next next = Next::kFileScreen;
  for (;;) {
    switch (next) {
      case Next::kFileScreen:
        next = FileScreen(job);
        break;
      case Next::kMagnificationScreen:
        next = MagnificationScreen(job);
        break;
      case Next::kMarginsScreen:
        next = MarginsScreen(job);
        break;
      case Next::kPrint:
        // A page too large for the memory abandons the job at the main menu.
        next = ready_to_print() == RunOutcome::kTooLarge ? Next::kMainMenu : Next::kFileScreen;
        break;
      case Next::kMainMenu:
        return;
    }
  }
}

}  // namespace querno
