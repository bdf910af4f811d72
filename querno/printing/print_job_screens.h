#pragma once

#include <cstdint>
#include <functional>

#include "querno/fonts/font.h"
#include "querno/printing/print_run.h"
#include "querno/printing/print_settings.h"
#include "querno/screen/file_list.h"
#include "querno/screen/ui.h"

namespace querno {

// The three screens of a print job behind main-menu entry 1: file and paper
// ("PRINT SIDEWAYS"), magnification, and margins and spacing. They edit
// `print` in place; F10 goes to the next screen and Esc to the previous one.
//
// Pre: the main menu has built `fonts` (at least one name) and `prn_files`
// from setup.prn_directory, set their first selections and taken the file
// and font names from the command line again.
//
// F10 on the third screen (or leaving its last field forwards) calls
// `ready_to_print`, which is ReadyToPrint with the program's records (it
// confirms and runs the print run); the first screen is shown again when it
// returns, except after kTooLarge ("Print File is too Large"), which returns
// to the caller. Esc on the first screen returns to the caller, the main menu.
// Failing file operations throw host::DosError (for the error handler).
void PrintJobScreens(Ui& ui, PrintSettings& print, const SetupSettings& setup, FileList& fonts,
                     FileList& prn_files, const std::function<RunOutcome()>& ready_to_print);

// The lines-per-page maximum for `font` and the current settings, written
// at row 8, column 37 of the third screen followed by "):"; a LinesPerPage
// above it is lowered to it and shown again at row 8, column 71.
// Returns the maximum.
int ShowMaxLines(Ui& ui, PrintSettings& print, const FontHeader& font);

// Row 10 of the third screen, from column 2: the note that lines of
// `longest_line` letters do not fit the sheet with the current font,
// spacing and margin (FitNote, brief, with a capital first letter), or
// blanks when they fit.
void ShowFitNote(Ui& ui, const PrintSettings& print, const SetupSettings& setup, const FontHeader& font,
                 std::int64_t longest_line);

}  // namespace querno
