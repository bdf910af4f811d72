#pragma once

#include <string>

namespace querno {

// Thrown where the program ends in the middle of a screen (Esc at the
// printer prompt, no font files, the end of a /GO run); caught in main(),
// which restores the terminal and exits with `status`.
struct ProgramEnd {
  int status = 0;
  // A last word the program leaves on its screen (out of memory). Restoring
  // the terminal takes that screen away, so main() writes this line to
  // standard error afterwards when it is not empty.
  std::string message{};
  // Whole lines, each ending in a line end, that main() writes to standard
  // error as they are once the terminal is given back, before `message`:
  // what a /GO run on the screen had to say (its notes).
  std::string report{};
};

}  // namespace querno
