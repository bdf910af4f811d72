// querno-font: makes Querno fonts from standard bitmap fonts and shows them.

#include <iostream>
#include <string>
#include <vector>

#include "host/terminal/printable_text.h"
#include "tools/font/font_tool.h"

int main(int argc, char** argv) {
  // Messages name files and fonts: a name never acts on the terminal.
  const host::PrintableStream printable_messages(std::cerr);
  const std::vector<std::string> words(argv + 1, argv + argc);
  const int status = querno::font_tool::RunFontTool(words, std::cout, std::cerr);
  std::cout.flush();
  return status;
}
