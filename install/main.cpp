// install: puts Querno from its distribution disk onto a disk of the user's.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "host/dos_files/cp437.h"
#include "host/dos_files/process.h"
#include "host/terminal/break_guard.h"
#include "host/terminal/terminal_console.h"
#include "install/free_space.h"
#include "install/installer.h"

namespace {

// The terminal shows its own screen again once the console is gone, so the
// installer's last screen (the closing words, or the start-up error) is
// written there as plain lines, where the user can still read what to type.
void WriteLastScreen(const host::VideoMemory& video, std::FILE* stream) {
  std::vector<std::string> lines;
  for (int row = 1; row <= host::kScreenRows; ++row) {
    std::string line;
    for (int column = 1; column <= host::kScreenColumns; ++column) {
      line += static_cast<char>(video.At(row, column).character);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(std::move(line));
  }
  std::size_t first = 0;
  while (first < lines.size() && lines[first].empty()) ++first;
  std::size_t end = lines.size();
  while (end > first && lines[end - 1].empty()) --end;
  for (std::size_t i = first; i < end; ++i) {
    std::string utf8;
    for (const char c : lines[i]) utf8 += host::Cp437Utf8(static_cast<std::uint8_t>(c));
    std::fprintf(stream, "%s\n", utf8.c_str());
  }
}

}  // namespace

int main() {
  if (!host::TerminalAvailable()) {
    std::fprintf(stderr, "install: needs a terminal: run it from a terminal window or console\n");
    return 1;
  }
  int exit_code = 1;
  host::VideoMemory last_screen{};
  try {
    host::TerminalConsole console;
    install::Ui ui(console);
    host::BreakGuard break_guard;
    install::Installer installer(
        ui, break_guard,
        [](const std::vector<std::string>& argv, const std::string& directory) {
          return host::RunProgram(argv, directory);
        },
        install::FreeSpace, host::OwnProgramPath());
    exit_code = install::RunInstaller(installer);
    last_screen = ui.video;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "install: %s\n", error.what());
    return 1;
  }
  WriteLastScreen(last_screen, exit_code == 0 ? stdout : stderr);
  return exit_code;
}
