// The third print-job screen: margins, the spacing of letters and lines,
// glue lines and lines per page (fields A to F), with a picture of the
// printout on which blinking markers show what fields A to D measure.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "querno/fonts/font_file.h"
#include "querno/printing/page_reader.h"
#include "querno/printing/print_job.h"
#include "querno/printing/print_job_screens.h"
#include "querno/printing/print_layout.h"
#include "querno/screen/screen.h"
#include "querno/screen/text.h"

namespace querno {

namespace print_job {

namespace {

namespace keys = host::keys;

constexpr int kFitNoteRow = 10;

// The top of a sheet with the tractor strip at its right, and the first
// two characters of two lines printed sideways (read with the paper's right
// edge at the top): "HI" on the first line, "TE" on the second. Drawn with
// the stand-ins of PictureRow.
// clang-format off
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

// clang-format off
constexpr std::array<Label, 6> kFieldLabels = {{
    {3, 7, "A. Left margin in inches (top of paper to first column):"},
    {4, 7, "B. Top margin in inches (right edge of paper to top line):"},
    {5, 7, "C. Space between each letter (in 72nds of an inch):"},
    {6, 7, "D. Space between each line (in 120ths of an inch):"},
    {7, 7, "E. Number of glue lines (0 to 500):"},
    {8, 7, "F. Lines per page (maximum of "},
}};

// The help of field F below its first line, which names the maximum.
constexpr std::array<Label, 5> kLinesHelp = {{
    {17, 9,  "required, do one or more of the following:"},
    {19, 22, "  * Reduce the top margin"},
    {20, 22, "  * Reduce the dots between lines"},
    {21, 22, "  * Use a smaller font"},
    {22, 22, "  * Use wider paper"},
}};
// clang-format on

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

void DrawMarginsAndSpacingScreen(Job& job) {
  Ui& ui = job.ui;
  PrintSettings& print = job.print;
  UseRole(ui, Role::kBackground);
  ClearScreen(ui);
  DrawWindow(ui, 2, 4, 73, 8, ui.colors[Role::kMenu]);
  PrintLabels(ui, Role::kMenu, kFieldLabels);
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
  PrintLabels(ui, Role::kMessage, kLinesHelp);
}

}  // namespace

Next MarginsAndSpacingScreen(Job& job) {
  Ui& ui = job.ui;
  PrintSettings& print = job.print;
  try {
    job.font = ReadFontDimensions(print.font_name, job.setup.font_folders);
  } catch (const FontRefused& refused) {
    Beep(ui);
    ShowMessage(ui, refused.what());
    WaitAndRestore(ui);
    return Next::kFileAndPaperScreen;
  }
  DrawMarginsAndSpacingScreen(job);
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

}  // namespace print_job

void ShowFitNote(Ui& ui, const PrintSettings& print, const SetupSettings& setup, const FontHeader& font,
                 std::int64_t longest_line) {
  std::string note = FitNote(ComputePrintLayout(print, setup, font), longest_line, /*brief=*/true);
  if (!note.empty()) note[0] = 'L';
  PrintAtIn(ui, print_job::kFitNoteRow, 2, Role::kBackground, LeftAlign(note, 79));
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

}  // namespace querno
