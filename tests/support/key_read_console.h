#pragma once

// A scripted console that keeps the screen and the cursor it had presented
// each time the program read a key: what the user saw when pressing it, so
// that a test can look at a field while it was being edited.

#include <cstddef>
#include <vector>

#include "host/terminal/console.h"
#include "host/terminal/scripted_console.h"

namespace test_support {

class KeyReadConsole : public host::ScriptedConsole {
 public:
  int ReadKey(int timeout_ms) override {
    shots.push_back(presented());
    cursors.push_back(presented_cursor());
    return ScriptedConsole::ReadKey(timeout_ms);
  }
  // The screen shown at the n-th key read (0-based); the last one for -1.
  const host::VideoMemory& SeenAt(int n) const {
    return n < 0 ? shots.back() : shots.at(static_cast<std::size_t>(n));
  }
  // Where the text cursor stood at the n-th key read.
  const host::CursorState& CursorAt(int n) const { return cursors.at(static_cast<std::size_t>(n)); }
  int Reads() const { return static_cast<int>(shots.size()); }
  void Forget() {
    shots.clear();
    cursors.clear();
  }

  std::vector<host::VideoMemory> shots;
  std::vector<host::CursorState> cursors;
};

}  // namespace test_support
