#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string>

#include "host/printer_target.h"
#include "querno/fonts/font.h"
#include "querno/printing/print_settings.h"
#include "querno/printing/text_reader.h"
#include "querno/screen/ui.h"

namespace querno {

// What a print run works with: the program's records, by reference.
struct PrintContext {
  PrintContext(PrintSettings& print_ref, SetupSettings& setup_ref, Ui& ui_ref, Font& font_ref, bool& top_of_sheet_ref)
      : print(print_ref), setup(setup_ref), ui(ui_ref), font(font_ref), top_of_sheet(top_of_sheet_ref) {}

  PrintSettings& print;
  SetupSettings& setup;
  Ui& ui;
  Font& font;            // the in-memory font; the run loads FontName into it
  bool& top_of_sheet;    // the paper stands at the top of a sheet: set by Restart and every sheet eject

  // Where the bytes go. nullptr: every run opens the target of PrinterPort
  // (OpenPrinterTarget) and finishes it at its end.
  host::PrinterTarget* printer = nullptr;
  // The settings file, which a printer target that is a file must never be
  // (nor may it be the text or the font the run reads); empty for none.
  std::string settings_file;
  // The command line holds /GO.
  bool go = false;
  // A screen and a keyboard are there. Without them (/GO from a script) the
  // run shows no progress, polls no keys, and every failure ends it.
  bool interactive = true;
  // Bytes of memory for page text, from which ColumnBudget is derived;
  // nullopt: TextMemory(), which QUERNO_TEXT_MEMORY can lower.
  std::optional<std::int64_t> text_memory;
  // When set, the run looks at the whole text before it prints and hands
  // over a note that does not stop it: its longest line is longer than the
  // sheet (FitNote). /GO says it on standard error.
  std::function<void(const std::string&)> note;
  // When set, called each time the paper is fed on to the top of the next
  // sheet, with the sheets the page (or glued band) just printed took: 1,
  // or more where its text ran past the foot of a sheet.
  std::function<void(std::int64_t sheets)> sheets_done;
};

// How a print run ended, for the screen that called it.
enum class RunOutcome {
  kPrinted,       // every page, or up to an Esc at the interruption prompt
  kNotStarted,    // Esc at "Ready to start printing"
  kEmptyFile,     // the file is empty; nothing was sent
  kRefused,       // the font or the layout cannot be printed; nothing was sent
  kTooLarge,      // "Print File is too Large": the caller goes to the main menu
};

// The memory for page text: 1 MiB, or less when QUERNO_TEXT_MEMORY (bytes)
// asks for less. Strips of wide pages are B = (memory - 19000) / P columns.
std::int64_t TextMemory();
std::int64_t TextMemoryFrom(const char* environment_value);

// How the run reads the text file: UTF-8 or bytes, bit 7 stripped or not.
TextOptions RunTextOptions(const SetupSettings& setup);

// The longest line of the text file `name` as the run prints it with
// `options` (see LongestLine). Failures are host::DosError.
std::int64_t LongestLineOfFile(const std::string& name, const TextOptions& options);

// "Ready to start printing. When the printer is ready, press a key." on a
// cleared screen; Esc returns at once, any other key runs PrintRun.
RunOutcome ReadyToPrint(PrintContext& context);

// Prints PrintFile sideways with the current settings. Writes back only the
// corrected TopMargin, WidthMagnification, HeightMagnification and
// LinesPerPage; GlueLines is restored before it returns. Ends the program by
// throwing ProgramEnd where the run says so (a missing print file, an empty
// file or a missing font with /GO, Esc at the printer prompt). Other file
// and device failures are host::DosError.
RunOutcome PrintRun(PrintContext& context);

// "/GO": prints at once. Returns the program's exit status: 0 after a
// complete run, 1 after any failure. Interactive, ProgramEnd and
// host::DosError go on to the caller, as elsewhere in the program. Not
// interactive, every failure is reported as one line "querno: ..." on
// `messages` (standard error) and gives status 1. Either way the notes of
// the run (context.note, unless the caller set it) are lines "querno: FILE:
// ..." on `messages`.
int RunGo(PrintContext& context, bool interactive, std::ostream& messages);

}  // namespace querno
