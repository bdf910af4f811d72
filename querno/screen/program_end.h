#pragma once

namespace querno {

// Thrown where the program ends in the middle of a screen (Esc at the
// printer prompt, no font files, the end of a /GO run); caught in main(),
// which restores the terminal and exits with `status`.
struct ProgramEnd {
  int status = 0;
};

}  // namespace querno
