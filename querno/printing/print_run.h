#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/dos_files/dos_files.h"
#include "host/printer_ports/printer_target.h"
#include "querno/fonts/font.h"
#include "querno/printing/print_settings.h"
#include "querno/printing/printer_ports.h"
#include "querno/printing/text_reader.h"
#include "querno/screen/ui.h"

namespace querno {

// What print runs that follow one another share (the copies of a run, the
// files of one /GO): the printer target, opened by the first run that gets
// as far as printing (so a run refused before it leaves the target as it
// was) and finished once after the last, and the count of what they
// printed.
class PrintSession {
 public:
  // `given`: the target to print to (a test's, the CUPS filter's); nullptr:
  // the target of the run's PrinterPort, which `ports` opens. Pre: one of
  // them is set.
  PrintSession(host::PrinterTarget* given, PrinterPorts* ports);
  ~PrintSession();
  PrintSession(const PrintSession&) = delete;
  PrintSession& operator=(const PrintSession&) = delete;

  // Empty when a run may print to PrinterPort `port` (or to the given
  // target); otherwise why it may not (PrinterPorts::Refusal).
  std::string Refusal(int port) const;
  // The target, opened the first time for `port`, with `paper` loaded (the
  // paper the first run is laid out for). Throws host::DosError when it
  // cannot be opened.
  host::PrinterTarget& Target(int port, const host::PrinterPaper& paper);
  bool opened() const { return target_ != nullptr; }
  // Finishes the target when it was opened (a preview renders, a pipe's
  // command is waited for).
  void Finish();
  // After Finish(): what the printer had to say about the session (a
  // preview: dots beyond the paper's edge); empty when nothing.
  std::string Remarks() const;

  // The name of the target for a summary: "LPT1 (LPT1.OUT)", "LPT1
  // (standard output)"; empty before Target().
  const std::string& target_name() const { return target_name_; }
  // Bytes the target has taken.
  std::int64_t bytes() const;

  std::int64_t pages = 0;   // pages printed (a page before StartPage is not)
  std::int64_t sheets = 0;  // sheets fed out
  // The pages of the last run's text as far as it read them.
  std::int64_t text_pages = 0;

  // Called after the first printhead pass and then after every few (16)
  // with the page and the sheet being printed (counted from 1 over the
  // session); the callee keeps the pace.
  std::function<void(const PrintSession&, std::int64_t page, std::int64_t sheet)> progress;

 private:
  class CountingTarget;
  host::PrinterTarget* given_ = nullptr;
  PrinterPorts* ports_ = nullptr;
  std::unique_ptr<host::PrinterTarget> owned_;
  std::unique_ptr<CountingTarget> target_;
  std::string target_name_;
};

// What a print run works with: the program's records, by reference.
struct PrintContext {
  PrintContext(PrintSettings& print_ref, SetupSettings& setup_ref, Ui& ui_ref, Font& font_ref,
               bool& top_of_sheet_ref)
      : print(print_ref), setup(setup_ref), ui(ui_ref), font(font_ref), top_of_sheet(top_of_sheet_ref) {}

  PrintSettings& print;
  SetupSettings& setup;
  Ui& ui;
  Font& font;          // the in-memory font; the run loads FontName into it
  bool& top_of_sheet;  // the paper stands at the top of a sheet: set by Restart and every sheet eject

  // Where the bytes go: the target the caller opened; nullptr: the target
  // of PrinterPort, which `ports` opens for the session's first run that
  // gets as far as printing, and which the session finishes at its end.
  host::PrinterTarget* printer = nullptr;
  // The program's printer ports; needed when `printer` is nullptr.
  PrinterPorts* ports = nullptr;
  // The settings file, which a printer target that is a file must never be
  // (nor may it be the text or the font the run reads); empty for none.
  std::string settings_file;
  // Runs that follow one another in one session (copies, several files):
  // the runs use its target and count into it, and the caller finishes
  // it. nullptr: each call of PrintRun is a session of its own, of
  // PrintSettings::copies runs.
  PrintSession* session = nullptr;
  // Texts the caller has opened already, by the name PrintFile gives them
  // ("-" for standard input, a pipe): read from here, not looked up.
  const std::map<std::string, host::InputFile, std::less<>>* opened_texts = nullptr;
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
  kPrinted,     // every page, or up to an Esc at the interruption prompt
  kNotStarted,  // Esc at "Ready to start printing"
  kEmptyFile,   // the file is empty; nothing was sent
  kRefused,     // the font or the layout cannot be printed; nothing was sent
  kTooLarge,    // "Print File is too Large": the caller goes to the main menu
};

// The memory for page text: 1 MiB, or less when QUERNO_TEXT_MEMORY (bytes)
// asks for less. Strips of wide pages are B = (memory - 19000) / P columns.
std::int64_t TextMemory();
std::int64_t TextMemoryFrom(const char* environment_value);

// How the run reads the first `length` bytes of `file`: UTF-8 or bytes in
// code page 437 (as the settings say, or by what the text holds:
// Utf8Detector), bit 7 stripped or not, the tab stops.
TextOptions RunTextOptions(const PrintSettings& print, const SetupSettings& setup,
                           const host::InputFile& file, std::int64_t length);
// The reading the settings ask for (/UTF8, /CP437, or by content), which a
// TextFile decides as it reads.
TextReading RunTextReading(const SetupSettings& setup);
// RunTextOptions without a look at the text: utf8 only when forced.
TextOptions RunTextOptionsBesidesReading(const PrintSettings& print, const SetupSettings& setup);

// The longest line of the text file `name` as the run prints it (see
// LongestLine). Failures are host::DosError.
std::int64_t LongestLineOfFile(const std::string& name, const PrintSettings& print,
                               const SetupSettings& setup);

// "Ready to start printing. When the printer is ready, press a key." on a
// cleared screen; Esc returns at once, any other key runs PrintRun.
RunOutcome ReadyToPrint(PrintContext& context);

// Prints PrintFile sideways with the current settings, PrintSettings::copies
// times (in a session of the caller's, once). Writes back only the
// corrected TopMargin, WidthMagnification, HeightMagnification and
// LinesPerPage; GlueLines is restored before it returns. Ends the program by
// throwing ProgramEnd where the run says so (a missing print file, an empty
// file or a missing font with /GO, Esc at the printer prompt). Other file
// and device failures are host::DosError.
RunOutcome PrintRun(PrintContext& context);

// What a /GO run prints and how it reports.
struct GoRequest {
  bool interactive = false;  // a screen and a keyboard are there
  // The text files in the order given, each from the top of a new sheet,
  // with the same settings; empty: PrintFile alone. The whole is printed
  // PrintSettings::copies times.
  std::vector<std::string> files;
  bool quiet = false;  // "--quiet": no summary line and no progress line
  // Standard error is a terminal: while a run without a screen prints, one
  // line there shows the page, the sheet and the bytes sent, updated in
  // place at most ten times a second.
  bool progress_line = false;
};

// "/GO": prints at once. Returns the program's exit status: 0 after a
// complete run, 1 after any failure. Interactive, ProgramEnd and
// host::DosError go on to the caller, as elsewhere in the program. Not
// interactive, every failure is reported as one line "querno: ..." on
// `messages` (standard error) and gives status 1. Either way the notes of
// the run (context.note, unless the caller set it) are lines "querno: FILE:
// ..." on `messages`.
// A run that gets to its end says so in one summary line, "querno:
// WIDE.PRN: 2 pages on 4 sheets, 115,937 bytes to LPT1 (LPT1.OUT)" (not with
// `quiet`). A start page past the last page of a text prints nothing of it,
// says so and gives status 1; so does an end page before the start page.
int RunGo(PrintContext& context, const GoRequest& request, std::ostream& messages);
// PrintFile alone, reported on `messages` without a progress line.
int RunGo(PrintContext& context, bool interactive, std::ostream& messages);

// 115937 -> "115,937".
std::string WithThousands(std::int64_t value);

}  // namespace querno
