#pragma once

#include <deque>

#include "host/terminal/console.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/terminal_profile.h"
#include "host/terminal/terminal_renderer.h"
#include "host/terminal/terminal_session.h"

namespace host {

// True when standard input and standard output are both a terminal, which
// TerminalConsole needs.
bool TerminalAvailable();

// True when standard error is a terminal, where a line can be updated in
// place.
bool StandardErrorIsTerminal();

// The console of a real terminal: the 80 x 25 screen at the top left of
// the alternate screen, keys decoded from what the terminal sends. While the
// terminal is smaller than 80 x 25 it shows one line saying so instead, keys
// typed meanwhile are dropped, and the screen comes back whole when the
// terminal is made large enough. Waiting for a key sleeps in poll(); an idle
// program uses no CPU.
class TerminalConsole : public Console {
 public:
  // Takes over the terminal of standard input and output until destroyed;
  // see TerminalSession for how the terminal is given back. The colour
  // mode and cursor shapes come from TERM, COLORTERM and NO_COLOR.
  // Throws DosError when they are not a terminal or cannot be set up.
  TerminalConsole();
  // The same on other descriptors (a pseudo-terminal in tests).
  TerminalConsole(int input_fd, int output_fd, TerminalProfile profile);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void Present(const VideoMemory& video, const CursorState& cursor, int border_color) override;
  int ReadKey(int timeout_ms) override;
  void Bell() override;
  void Pause(int milliseconds) override;
  bool HasColor() const override { return profile_.color != ColorMode::kMonochrome; }
  Clock::time_point Now() override { return Clock::now(); }

 private:
  // Looks at the size after a SIGWINCH or SIGCONT and redraws all, or shows
  // the size notice.
  void CheckTerminal(bool force);
  void ReadInput();
  void SettleEscape();
  void Write(const std::string& bytes);
  [[noreturn]] void HangUp();

  int input_fd_;
  int output_fd_;
  TerminalProfile profile_;
  TerminalRenderer renderer_;
  KeyDecoder decoder_;
  std::deque<int> keys_;
  Clock::time_point last_input_{};
  // When a poll (ReadKey(0)) last looked at the terminal: the print run
  // polls between every two passes, thousands of times a second, and a key
  // is no later for being looked for every few milliseconds.
  Clock::time_point last_poll_{};
  VideoMemory video_{};
  CursorState cursor_{};
  bool has_frame_ = false;
  bool too_small_ = false;
  // Declared last: set up after, and given back before, everything above.
  TerminalSession session_;
};

}  // namespace host
