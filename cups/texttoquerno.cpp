// texttoquerno: the CUPS filter of Querno's print queues. It is run by the
// scheduler (as user lp, without a home directory or a writable current
// directory) as
//   texttoquerno job-id user title copies options [file]
// and writes the printer's ESC/P bytes on standard output for the backend.

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cups/filter_run.h"
#include "host/dos_files/dos_error.h"
#include "host/printer_ports/printer_port_stdout.h"
#include "querno/fonts/font_folders.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  for (const std::string& word : arguments) {
    if (word == "--help" || word == "-h") {
      std::cout << "Usage: texttoquerno job-id user title copies options [file]\n"
                   "The CUPS filter of Querno's print queues: prints plain text sideways on an Epson\n"
                   "ESC/P printer. It is run by the CUPS scheduler; see the README's CUPS section.\n";
      return 0;
    }
  }
  try {
    querno::cups::FilterEnvironment environment;
    if (const char* ppd = std::getenv("PPD")) environment.ppd_path = ppd;
    environment.font_folders = querno::SharedFontFolders();
    // Standard output is the pipe to the backend.
    host::StdoutPrinter printer;
    const int status = querno::cups::RunFilter(arguments, environment, STDIN_FILENO, printer, std::cerr);
    printer.Finish();
    return status;
  } catch (const host::DosError& error) {
    std::cerr << "ERROR: " << error.what() << std::endl;
  } catch (const std::bad_alloc&) {
    std::cerr << "ERROR: out of memory" << std::endl;
  } catch (const std::exception& error) {
    std::cerr << "ERROR: internal error: " << error.what() << std::endl;
  }
  return 1;
}
