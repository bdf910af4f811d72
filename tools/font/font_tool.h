#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace querno::font_tool {

// querno-font with its command-line words (the command first): what a file
// named "-" would hold goes to `out` (standard output), messages to
// `messages` (standard error). Returns the exit status: 0 done, 1 failed,
// 2 a wrong command line.
int RunFontTool(const std::vector<std::string>& words, std::ostream& out, std::ostream& messages);

}  // namespace querno::font_tool
