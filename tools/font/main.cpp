// querno-font: makes Querno fonts from standard bitmap fonts and shows them.

#include <iostream>
#include <string>
#include <vector>

#include "tools/font/font_tool.h"

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  const int status = querno::font_tool::RunFontTool(words, std::cout, std::cerr);
  std::cout.flush();
  return status;
}
