/*
 * Connects the main menu and /GO to the subsystems that do the work, handing each the parts of the
 * one Program record it needs. The print context is built afresh for each call, so the records
 * must already be prepared by then.
 */
#include "querno/shell/menu_actions.h"

#include <ostream>
#include <string>

#include "host/terminal/terminal_console.h"
#include "querno/font_screens/font_screens.h"
#include "querno/printing/print_job_screens.h"
#include "querno/printing/print_run.h"
#include "querno/shell/settings_file.h"
#include "querno/shell/setup_screen.h"

namespace querno {

PrintContext ContextOf(Program& program) {
  PrintContext context(program.print, program.setup, program.ui, program.font, program.top_of_sheet);
  context.settings_file = std::string(kSettingsFileName);
  context.ports = &program.printer_ports;
  return context;
}

void RunPrintJob(Program& program) {
  PrintContext context = ContextOf(program);
  // The callback holds a reference to the local context, so it is valid only until PrintJobScreens
  // returns.
  PrintJobScreens(program.ui, program.print, program.setup, program.font_list, program.prn_list,
                  [&context] { return ReadyToPrint(context); });
}

void RunFontScreens(Program& program, bool make_new) {
  PrintContext print_context = ContextOf(program);
  // The list callback ignores its argument and rebuilds program.font_list, the same list given to
  // the screens here. The print callback refers to the local print_context and must not outlive
  // this call.
  FontScreensContext context{program.ui,
                             program.print,
                             program.font,
                             program.font_list,
                             program.letter_editor,
                             [&program](FileList&) { PrepareFontList(program); },
                             [&print_context] { return ReadyToPrint(print_context); },
                             program.setup.font_folders};
  FontScreens(context, make_new);
}

void RunSetup(Program& program, bool from_title) {
  SetupScreen(program.ui, program.print, program.setup, from_title);
}

int RunGo(Program& program, bool interactive, std::ostream& messages) {
  const SortedNames names = SortNames(program.command_line, program.setup.font_folders);
  for (const std::string& error : names.errors) messages << "querno: " << error << '\n';
  // Stops only after every bad name has been reported, and before any file is queued.
  if (!names.errors.empty()) return 1;
  GoRequest request;
  request.interactive = interactive;
  request.quiet = HasQuietOption(program.command_line);
  request.progress_line = !interactive && host::StandardErrorIsTerminal();
  // The first file comes from the print settings, so PrepareRecords must have run; the later ones
  // come from the sorted names. One name followed by two more text files makes three entries.
  request.files.push_back(program.print.print_file);
  request.files.insert(request.files.end(), names.more_files.begin(), names.more_files.end());
  PrintContext context = ContextOf(program);
  // Picks the overload that takes a PrintContext; this is not a recursive call.
  return RunGo(context, request, messages);
}

std::string UnknownOptionLines(const Program& program) {
  std::string lines;
  for (const std::string& word : program.command_line.UnknownOptions()) {
    lines += "querno: " + UnknownOptionWarning(word) + "\n";
  }
  return lines;
}

}  // namespace querno
