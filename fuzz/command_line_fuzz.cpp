// Any bytes as a command line (NUL separates the arguments): applying it
// never throws and leaves every field in its width and range.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "host/terminal/scripted_console.h"
#include "querno/screen/text.h"
#include "querno/shell/command_line.h"

using fuzz::Check;

// Splits the input into arguments, applies them to default settings and aborts through Check at
// the first broken promise. ApplyCommandLine has to run before the checks, since they read what it
// left in print and setup.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace querno;
  // The list starts with one empty argument and each NUL opens another, so empty input still gives
  // one argument and the bytes a, NUL, NUL, b give "a", "" and "b".
  std::vector<std::string> arguments(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.emplace_back();
    } else {
      arguments.back() += static_cast<char>(data[i]);
    }
  }
  host::ScriptedConsole console;
  Ui ui(console);
  PrintSettings print;
  SetupSettings setup;
  const CommandLine command_line(arguments);
  ApplyCommandLine(command_line, ui, print, setup);
  (void)HasGoOption(command_line);

  Check(print.left_margin.size() == 4 && print.top_margin.size() == 4);
  Check(print.lines_per_page.size() == 3 && print.start_page.size() == 2);
  Check(print.between_letters.size() == 1 && print.between_lines.size() == 1);
  for (const std::string* magnification : {&print.width_magnification, &print.height_magnification}) {
    Check(magnification->size() == 1 && (*magnification)[0] >= '1' && (*magnification)[0] <= '5');
  }
  Check(print.paper_width.size() == 4 && print.paper_height.size() == 4);
  const double width = NumericValue(print.paper_width);
  const double height = NumericValue(print.paper_height);
  // A height of 0 passes but a width of 0 does not; 2.9 fails for both.
  Check(width >= 3.0 && width <= 15.0);
  Check(height == 0.0 || (height >= 3.0 && height <= 20.0));
  Check(setup.printer_port >= -32768 && setup.printer_port <= 32767);
  Check(print.copies >= 1 && print.copies <= 99 && print.end_page >= 0 && print.end_page <= 999);
  // The names: the first is the file; no unknown option is among them.
  const SortedNames names = SortNames(command_line);
  const std::vector<std::string> unknown = command_line.UnknownOptions();
  // SortNames and ApplyCommandLine must pick the same print file from one command line.
  Check(names.print_file == print.print_file);
  for (const std::string& file : names.more_files) {
    // The file name is raised to upper case first, so a name in lower case still matches an
    // unknown word held in upper case.
    for (const std::string& word : unknown) Check(ToUpper(file) != word);
  }
  return 0;
}
