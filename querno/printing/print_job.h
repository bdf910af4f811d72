#pragma once

// What the three print-job screens share: the job they edit together, the
// screen that follows each, and the helpers of their fields. Each screen
// stands in a file of its own (file_and_paper_screen.cpp,
// magnification_screen.cpp, margins_and_spacing_screen.cpp); the flow
// between them is PrintJobScreens (print_job_screens.cpp).

#include <string>
#include <string_view>

#include "host/terminal/keys.h"
#include "querno/fonts/font.h"
#include "querno/printing/print_settings.h"
#include "querno/screen/field_editor.h"
#include "querno/screen/file_list.h"
#include "querno/screen/file_picker.h"
#include "querno/screen/keyboard.h"
#include "querno/screen/ui.h"

namespace querno::print_job {

enum class Next { kFileAndPaperScreen, kMagnificationScreen, kMarginsAndSpacingScreen, kPrint, kMainMenu };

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

// The screens, each drawn afresh when it opens; each returns where the job
// goes next.
Next FileAndPaperScreen(Job& job);
Next MagnificationScreen(Job& job);
Next MarginsAndSpacingScreen(Job& job);

// Up and Left (at the first position) go to the previous field.
bool IsBack(int key);

// A fixed-width setting that lost its width (a settings file can give any
// text) keeps its value, right-aligned in the width the screen edits.
std::string& Fitted(std::string& text, std::size_t width);

FieldOptions NumericOptions(int decimals, bool auto_exit = false);
FieldOptions UpperCaseOptions(bool auto_exit = false);

// After a message: waits for a key and gives back what the message covered.
void WaitAndRestore(Ui& ui);

// "<F10>Next Screen  <Esc>Previous Screen" from row, column.
void DrawKeyHelp(Ui& ui, int row, int column);

// A row of a picture written with stand-ins for the code page 437 block and
// line characters: '#' full block, '^' upper half, '_' lower half, '|'
// vertical line, '{' and '}' the top and bottom ticks of a height mark.
std::string PictureRow(std::string_view art);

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
    if (key == host::keys::kEsc && !check_on_esc) {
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

}  // namespace querno::print_job
