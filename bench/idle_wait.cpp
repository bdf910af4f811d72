// A program that shows one screen on the terminal and waits for a key, for
// bench/idle_cpu.sh to measure the CPU time of a waiting program when
// querno itself is not built.
#include <cstdio>
#include <exception>
#include <string>

#include "host/terminal/console.h"
#include "host/terminal/terminal_console.h"

int main() {
  if (!host::TerminalAvailable()) {
    std::fprintf(stderr, "idle_wait: standard input and output must be a terminal\n");
    return 1;
  }
  try {
    host::TerminalConsole console;
    host::VideoMemory video;
    const std::string text = "idle_wait: waiting for a key";
    for (std::size_t i = 0; i < text.size(); ++i) {
      video.At(12, 26 + static_cast<int>(i)) = {static_cast<std::uint8_t>(text[i]), 0x1F};
    }
    host::CursorState cursor;
    cursor.visible = false;
    console.Present(video, cursor, 0);
    while (console.ReadKey(-1) == 0) {
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "idle_wait: %s\n", e.what());
    return 1;
  }
  return 0;
}
