#pragma once

#include <string>

namespace host {

// Holds the terminal in raw mode for the life of the object and makes sure
// it is given back on every way out: the destructor, exit(), a signal that
// ends the process (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, ... unless the
// process ignores it), a crash (SIGSEGV, SIGABRT, ...: the terminal is
// restored, then the signal takes its course, so core dumps and sanitizer
// reports still happen) and a stop (SIGTSTP: restored while stopped, raw
// again and redrawn on SIGCONT).
//
// Raw mode: no echo, no line editing, no signals from the keyboard (Ctrl-C,
// Ctrl-Z and Ctrl-\ arrive as keys 3, 26 and 28; Ctrl-S and Ctrl-Q as 19 and
// 17, without flow control), CR not turned into LF, no output processing;
// read() returns as soon as one byte is there.
//
// Only one session can exist at a time (signal handlers need it where they
// can find it).
class TerminalSession {
 public:
  // `enter` is written after raw mode is set; `leave` before it is undone.
  // Throws DosError when the terminal's settings cannot be read or set.
  TerminalSession(int input_fd, int output_fd, const std::string& enter, const std::string& leave);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Becomes readable when the terminal changed under the program: a
  // SIGWINCH (new size) or a SIGCONT (back from a stop; its screen is lost).
  int wake_fd() const;
  // Empties the wake pipe; true when anything had woken it.
  bool TakeWake();

  // Gives the terminal back now (idempotent). Used before the process ends
  // because the terminal has gone.
  void Restore();
};

}  // namespace host
