#pragma once

#include "host/terminal/console.h"
#include "host/terminal/keys.h"

namespace host {

// The console of a run without a terminal (/GO from a script): nothing is
// shown, a poll finds no key, and a wait for a key is answered at once with
// Enter, as if someone had pressed it, so that no notice can hold a script
// up (a font converted on first use says "Press any key").
class NullConsole : public Console {
 public:
  void Present(const VideoMemory&, const CursorState&, int) override {}
  int ReadKey(int timeout_ms) override { return timeout_ms < 0 ? keys::kEnter : 0; }
  void Bell() override {}
  void Pause(int) override {}
  bool HasColor() const override { return true; }
  Clock::time_point Now() override { return Clock::now(); }
};

}  // namespace host
