// make_ppd: writes the PPD files of Querno's print queues at build time,
//   make_ppd OUTPUT_DIR FONT...
// one OUTPUT_DIR/querno-<pins>.ppd per printer model, offering the fonts named.

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "cups/queue_options.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: make_ppd OUTPUT_DIR FONT...\n";
    return 2;
  }
  const std::string directory = argv[1];
  const std::vector<std::string> fonts(argv + 2, argv + argc);
  for (const querno::cups::PrinterModel& model : querno::cups::PrinterModels()) {
    const std::string path = directory + "/" + querno::cups::PpdFileName(model);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << querno::cups::PpdText(model, fonts);
    if (!out.flush()) {
      std::cerr << "make_ppd: cannot write " << path << "\n";
      return 1;
    }
  }
  return 0;
}
