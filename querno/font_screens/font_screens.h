#pragma once

// The font maker: the dimensions screen, the letter selection and editor, and
// the font sample printout, entered from the main menu's "Change a font" and
// "Make a new font".

#include <functional>
#include <string>
#include <vector>

#include "querno/fonts/font.h"
#include "querno/printing/print_run.h"
#include "querno/printing/print_settings.h"
#include "querno/screen/file_list.h"
#include "querno/screen/ui.h"

namespace querno {

// What the letter editor keeps between its visits, for the whole run: the
// continuous modes stay as the user left them from letter to letter and from
// font to font; the current letter is set to "A" each time a font's
// dimensions are settled.
struct LetterEditorState {
  int current_letter = 1;           // 1-based index into GlyphOrder()
  bool continuous_drawing = false;  // never both on
  bool continuous_erasing = false;
  bool blink_on = true;  // the cursor's blink phase
};

// The program's records the font screens work on. The references must live
// as long as the call of FontScreens.
struct FontScreensContext {
  Ui& ui;
  PrintSettings& print;       // FontName is the font being made or changed;
                              // the sample printout sets the job fields
  Font& font;                 // the in-memory font
  FileList& font_list;        // the fonts of the current directory
  LetterEditorState& editor;  // lives for the whole run
  // Fills font_list anew from the current directory and selects FontName in
  // it, as the main menu does before it opens the font screens (ending the
  // program when no font is left). Called each time the letter selection is
  // left, before the dimensions screen opens again.
  std::function<void(FileList&)> build_font_list;
  // ReadyToPrint with the program's records: clears the screen, asks "Ready
  // to start printing..." and runs the print run of PrintFile unless Esc is
  // pressed. The sample printout calls it after setting the job fields;
  // after kTooLarge the font screens end and the main menu follows.
  std::function<RunOutcome()> ready_to_print;
  // The shared font folders: a font found there is changed into a new file
  // of the current directory, and the shared file is never written.
  std::vector<std::string> font_folders{};
};

// How a visit of the letter selection or the editor ended.
enum class LetterEditorEnd {
  kBack,      // Enter or Esc: back to the selection, or from it to the dimensions screen
  kMainMenu,  // the sample's print run asked for the main menu ("Print File is too Large")
};

// Runs the font screens in make (make_new) or change mode until the user
// leaves the dimensions screen with Esc (or the sample's print run sends
// the user to the main menu). Each pass: the dimensions screen
// (the font is loaded or created, its header rewritten or every letter
// resized, and the font file written), then the letter selection (its Esc
// writes the font file), then build_font_list and the dimensions screen
// again in the same mode.
//
// Pre: font_list was built by the main menu (it holds at least one font).
// Throws host::DosError for file-system failures (the error handler shows
// them and continues at the main menu) and lets ProgramEnd through.
void FontScreens(FontScreensContext& context, bool make_new);

}  // namespace querno
