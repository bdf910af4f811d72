/*
 * Shows frames on a real terminal and reads keys from it through poll(). Present stores the frame
 * and writes the bytes the renderer makes of it; ReadKey feeds input to the decoder and hands out
 * the queued keys one at a time. Both call CheckTerminal, which takes up the wake-ups left by the
 * session's signal handlers, so that a resize or a resume is dealt with here and not inside a
 * handler. A lost terminal ends in HangUp, whether reading or writing finds it.
 */
#include "host/terminal/terminal_console.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

#include "host/dos_files/dos_error.h"

namespace host {

namespace {

// A poll with no wait looks at the terminal at most this often.
constexpr std::chrono::milliseconds kPollInterval{5};

struct Size {
  int columns = kScreenColumns;
  int rows = kScreenRows;
};

// A terminal that does not say its size is taken to be large enough.
Size TerminalSize(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return Size{};
  return Size{ws.ws_col, ws.ws_row};
}

// Rounds up, so that 0.3 ms left gives a wait of 1 ms; rounded down to 0, poll() would spin until
// the deadline.
int CeilMilliseconds(Clock::duration d) {
  if (d <= Clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(d).count();
  return static_cast<int>(std::min<long long>(ms, INT_MAX));
}

int RequireTerminal(int fd) {
  if (!isatty(fd)) {
    throw DosError(ErrorCode::kDeviceUnavailable,
                   "Querno needs a terminal: standard input and output must be one");
  }
  return fd;
}

}  // namespace

bool TerminalAvailable() {
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

bool StandardErrorIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

TerminalConsole::TerminalConsole()
    : TerminalConsole(RequireTerminal(STDIN_FILENO), RequireTerminal(STDOUT_FILENO),
                      ProfileFromEnvironment()) {}

TerminalConsole::TerminalConsole(int input_fd, int output_fd, TerminalProfile profile)
    : input_fd_(input_fd),
      output_fd_(output_fd),
      profile_(profile),
      renderer_(profile),
      session_(input_fd, output_fd, renderer_.EnterSequence(), renderer_.LeaveSequence()) {
  // Forced, since no signal has announced the size yet.
  CheckTerminal(true);
}

TerminalConsole::~TerminalConsole() = default;

void TerminalConsole::CheckTerminal(bool force) {
  // TakeWake comes first in the test so that a forced check uses up a pending wake-up too.
  if (!session_.TakeWake() && !force) return;
  const Size size = TerminalSize(output_fd_);
  renderer_.Invalidate();
  too_small_ = size.columns < kScreenColumns || size.rows < kScreenRows;
  if (too_small_) {
    Write(renderer_.SizeNotice(size.columns, size.rows));
  } else if (has_frame_) {
    Write(renderer_.Render(video_, cursor_));
  }
}

void TerminalConsole::Present(const VideoMemory& video, const CursorState& cursor, int /*border_color*/) {
  // The border colour has no place on a terminal; the screen state keeps it.
  video_ = video;
  cursor_ = cursor;
  has_frame_ = true;
  // The new frame is stored by now, so a redraw in here already shows it and the Render below
  // finds nothing left to send.
  CheckTerminal(false);
  if (too_small_) return;
  const std::string bytes = renderer_.Render(video_, cursor_);
  if (!bytes.empty()) Write(bytes);
}

void TerminalConsole::SettleEscape() {
  if (decoder_.pending_size() == 0 || Now() - last_input_ < kEscapeTimeout) return;
  const DecodedKeys decoded = decoder_.Decode(true);
  keys_.insert(keys_.end(), decoded.keys.begin(), decoded.keys.end());
}

int TerminalConsole::ReadKey(int timeout_ms) {
  const Clock::time_point deadline = Now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  if (timeout_ms == 0 && keys_.empty() && decoder_.pending_size() == 0) {
    // With a time-out of 0 the deadline is the current time. Pending decoder bytes skip this
    // shortcut, so that SettleEscape gets its turn.
    if (deadline - last_poll_ < kPollInterval) {
      CheckTerminal(false);
      return 0;
    }
    last_poll_ = deadline;
  }
  bool polled = false;
  for (;;) {
    CheckTerminal(false);
    SettleEscape();
    if (too_small_) keys_.clear();  // typed blind: dropped
    if (!keys_.empty()) {
      const int key = keys_.front();
      keys_.pop_front();
      return key;
    }
    const Clock::time_point now = Now();
    int wait_ms = -1;
    if (timeout_ms >= 0) {
      // At least one poll() comes before giving up, so a time-out of 0 still picks up input that
      // is already waiting.
      if (polled && now >= deadline) return 0;
      wait_ms = CeilMilliseconds(deadline - now);
    }
    if (decoder_.pending_size() > 0) {
      const int escape_ms = CeilMilliseconds(last_input_ + kEscapeTimeout - now);
      // The earlier limit wins: with 20 ms left for the escape, an endless wait becomes 20 and a
      // wait of 10 stays 10.
      wait_ms = wait_ms < 0 ? escape_ms : std::min(wait_ms, escape_ms);
    }
    // The wake pipe ends the wait even when the signal arrives just before poll() starts; the next
    // turn of the loop drains it.
    pollfd fds[2] = {{input_fd_, POLLIN, 0}, {session_.wake_fd(), POLLIN, 0}};
    const int ready = poll(fds, 2, wait_ms);
    polled = true;
    if (ready < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, "terminal input");
    }
    if (fds[0].revents & POLLNVAL) throw DosError(ErrorCode::kDeviceUnavailable, "terminal input closed");
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) ReadInput();
  }
}

void TerminalConsole::ReadInput() {
  char buffer[4096];
  const ssize_t n = read(input_fd_, buffer, sizeof buffer);
  if (n < 0) {
    if (errno == EINTR || errno == EAGAIN) return;
    if (errno == EIO) HangUp();
    ThrowErrno(errno, "terminal input");
  }
  // In raw mode Ctrl-D arrives as an ordinary byte, so a read of 0 bytes means the terminal is
  // gone.
  if (n == 0) HangUp();
  last_input_ = Now();
  decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  const DecodedKeys decoded = decoder_.Decode(false);
  keys_.insert(keys_.end(), decoded.keys.begin(), decoded.keys.end());
}

void TerminalConsole::Write(const std::string& bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = write(output_fd_, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        // A non-blocking descriptor is full: sleep until it takes more, then send the rest.
        pollfd out{output_fd_, POLLOUT, 0};
        poll(&out, 1, -1);
        continue;
      }
      if (errno == EIO) HangUp();
      ThrowErrno(errno, "terminal output");
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

// The terminal has gone (its window closed, the connection dropped) without
// a SIGHUP having ended the program: end it as that signal would.
void TerminalConsole::HangUp() {
  // Must come before the raise, because the default action ends the process without running
  // destructors or exit handlers.
  session_.Restore();
  signal(SIGHUP, SIG_DFL);
  raise(SIGHUP);
  throw DosError(ErrorCode::kDeviceUnavailable, "the terminal has gone");
}

void TerminalConsole::Bell() {
  Write("\a");
}

void TerminalConsole::Pause(int milliseconds) {
  if (milliseconds <= 0) return;
  // 1500 ms becomes 1 s and 500,000,000 ns. An interrupted nanosleep stores the time remaining in
  // left, so signals do not lengthen the pause.
  timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace host
