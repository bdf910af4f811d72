// querno: prints text files sideways on Epson ESC/P dot-matrix printers.

#include <algorithm>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "host/dos_files/dos_error.h"
#include "host/dos_files/text_stream.h"
#include "host/terminal/null_console.h"
#include "host/terminal/printable_text.h"
#include "host/terminal/terminal_console.h"
#include "querno/fonts/font_folders.h"
#include "querno/printing/print_run.h"
#include "querno/screen/program_end.h"
#include "querno/shell/command_line.h"
#include "querno/shell/menu_actions.h"
#include "querno/shell/program.h"

namespace {

// /GO without a terminal (from a script or a pipe): the records are set up
// as at every start, the run shows nothing and reports on standard error.
int RunGoWithoutTerminal(const std::vector<std::string>& arguments) {
  host::NullConsole console;
  querno::Program program(console, arguments);
  program.setup.font_folders = querno::SharedFontFolders();
  querno::TidyWorkDirectory();
  try {
    querno::PrepareRecords(program);
    std::cerr << querno::UnknownOptionLines(program);
    return querno::RunGo(program, /*interactive=*/false, std::cerr);
  } catch (const host::DosError& error) {
    std::cerr << "querno: " << error.what() << "\n";
  } catch (const querno::ProgramEnd& end) {
    if (!end.message.empty()) std::cerr << "querno: " << end.message << "\n";
    return end.status;
  } catch (const std::bad_alloc&) {
    std::cerr << "querno: Insufficient memory to run Querno.\n";
  } catch (const std::exception& error) {
    std::cerr << "querno: internal error: " << error.what() << "\n";
    return 70;
  }
  return 1;
}

bool ReadsAStream(const querno::CommandLine& command_line) {
  const querno::SortedNames names = querno::SortNames(command_line);
  if (host::IsStreamText(names.print_file)) return true;
  return std::any_of(names.more_files.begin(), names.more_files.end(),
                     [](const std::string& name) { return host::IsStreamText(name); });
}

}  // namespace

int main(int argc, char** argv) {
  // Messages name files and fonts: a name never acts on the terminal.
  const host::PrintableStream printable_messages(std::cerr);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  for (const std::string& word : arguments) {
    if (word == "--help" || word == "-h") {
      std::cout << querno::UsageText();
      return 0;
    }
    if (word == "--version") {
      std::cout << querno::VersionText();
      return 0;
    }
  }

  const querno::CommandLine command_line(arguments);
  const bool go = querno::HasGoOption(command_line);
  // A text read from standard input or a pipe leaves no keyboard to the
  // screens: such a run shows none.
  const bool text_stream = go && ReadsAStream(command_line);
  if (!host::TerminalAvailable() || text_stream) {
    if (go) return RunGoWithoutTerminal(arguments);
    for (const std::string& word : command_line.UnknownOptions()) {
      std::cerr << "querno: " << querno::UnknownOptionWarning(word) << "\n";
    }
    std::cerr << "querno: needs a terminal of at least 80 x 25; to print without one use /GO"
                 " (querno --help lists the options)\n";
    return 2;
  }

  int status = 0;
  std::string report;
  std::string last_word;
  try {
    host::TerminalConsole console;
    querno::Program program(console, arguments);
    program.setup.font_folders = querno::SharedFontFolders();
    querno::Start(program);
  } catch (const querno::ProgramEnd& end) {
    status = end.status;
    report = end.report;
    last_word = end.message;
  } catch (const host::DosError& error) {
    status = 1;
    last_word = error.what();
  } catch (const std::exception& error) {
    // Nothing should get here; if something does, the terminal is still
    // given back (the console's destructor ran) and the reason is shown.
    status = 70;
    last_word = std::string("internal error: ") + error.what();
  }
  // The terminal has been given back by now; a last word goes below the shell prompt.
  std::cerr << report;
  if (!last_word.empty()) std::cerr << "querno: " << last_word << "\n";
  return status;
}
