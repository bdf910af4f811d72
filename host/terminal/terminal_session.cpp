#include "host/terminal/terminal_session.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "host/dos_files/dos_error.h"

namespace host {

namespace {

// Signals whose default action ends the process: the terminal is restored,
// then the signal is raised again with its default action. Installed only
// where the disposition is still the default (a process started with SIGINT
// or SIGHUP ignored, under nohup or in the background, keeps ignoring them).
// clang-format off
constexpr std::array<int, 9> kEndingSignals = {
    SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU,
};
// Signals of a fault: restored, then the previous handler (a sanitizer's,
// or the default core dump) gets the fault.
constexpr std::array<int, 6> kFaultSignals = {
    SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS,
};
// clang-format on

constexpr std::size_t kMaxSequence = 64;

// The state the signal handlers and the exit handler work from. It has to
// live at namespace scope: a signal handler gets nothing else. Written only
// while no session exists or with the signals it concerns not yet installed.
struct SessionState {
  volatile sig_atomic_t exists = 0;
  volatile sig_atomic_t raw = 0;    // the terminal is in raw mode now
  volatile sig_atomic_t woken = 0;  // the wake pipe has been written to
  int input_fd = -1;
  int output_fd = -1;
  int wake_read_fd = -1;
  int wake_write_fd = -1;
  termios saved{};
  termios raw_settings{};
  char enter[kMaxSequence] = {};
  std::size_t enter_size = 0;
  char leave[kMaxSequence] = {};
  std::size_t leave_size = 0;
  struct sigaction previous[NSIG] = {};
  bool installed[NSIG] = {};
  bool at_exit_registered = false;
};

SessionState g_session;

void WriteAllSignalSafe(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Async-signal-safe: write() and tcsetattr() only.
void LeaveRawMode() {
  if (!g_session.raw) return;
  g_session.raw = 0;
  WriteAllSignalSafe(g_session.output_fd, g_session.leave, g_session.leave_size);
  tcsetattr(g_session.input_fd, TCSANOW, &g_session.saved);
}

void EnterRawMode() {
  if (g_session.raw) return;
  tcsetattr(g_session.input_fd, TCSANOW, &g_session.raw_settings);
  WriteAllSignalSafe(g_session.output_fd, g_session.enter, g_session.enter_size);
  g_session.raw = 1;
}

void Wake() {
  g_session.woken = 1;
  const char byte = 'w';
  // A full pipe already holds a wake-up; losing this byte loses nothing.
  [[maybe_unused]] const ssize_t n = write(g_session.wake_write_fd, &byte, 1);
}

void OnEndingSignal(int signal_number) {
  const int saved_errno = errno;
  LeaveRawMode();
  sigaction(signal_number, &g_session.previous[signal_number], nullptr);
  g_session.installed[signal_number] = false;
  // Blocked while this handler runs; delivered with the default action as
  // soon as it returns.
  raise(signal_number);
  errno = saved_errno;
}

void OnFaultSignal(int signal_number, siginfo_t* info, void*) {
  LeaveRawMode();
  sigaction(signal_number, &g_session.previous[signal_number], nullptr);
  g_session.installed[signal_number] = false;
  // A real fault happens again when the instruction is retried, and goes to
  // the previous handler with its true address; a sent one is raised again.
  if (info == nullptr || info->si_code <= 0) raise(signal_number);
}

void OnStop(int) {
  const int saved_errno = errno;
  LeaveRawMode();
  raise(SIGSTOP);  // stopped here; SIGCONT brings the terminal back
  errno = saved_errno;
}

void OnContinue(int) {
  const int saved_errno = errno;
  if (g_session.exists) {
    EnterRawMode();
    Wake();
  }
  errno = saved_errno;
}

void OnWindowChange(int) {
  const int saved_errno = errno;
  if (g_session.exists) Wake();
  errno = saved_errno;
}

void RestoreAtExit() {
  LeaveRawMode();
}

void Install(int signal_number, void (*handler)(int), bool only_over_default) {
  struct sigaction current {};
  if (sigaction(signal_number, nullptr, &current) != 0) return;
  if (only_over_default && (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler != SIG_DFL) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  g_session.previous[signal_number] = current;
  if (sigaction(signal_number, &action, nullptr) == 0) g_session.installed[signal_number] = true;
}

void InstallFault(int signal_number) {
  struct sigaction current {};
  if (sigaction(signal_number, nullptr, &current) != 0) return;
  struct sigaction action {};
  action.sa_sigaction = OnFaultSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  g_session.previous[signal_number] = current;
  if (sigaction(signal_number, &action, nullptr) == 0) g_session.installed[signal_number] = true;
}

bool IsOurs(const struct sigaction& action) {
  if (action.sa_flags & SA_SIGINFO) return action.sa_sigaction == OnFaultSignal;
  return action.sa_handler == OnEndingSignal || action.sa_handler == OnStop ||
         action.sa_handler == OnContinue || action.sa_handler == OnWindowChange;
}

// Gives back the dispositions found at the start, except where the program
// has set its own since (a printer output that ignores SIGPIPE keeps it).
void UninstallAll() {
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (!g_session.installed[signal_number]) continue;
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) == 0 && IsOurs(current))
      sigaction(signal_number, &g_session.previous[signal_number], nullptr);
    g_session.installed[signal_number] = false;
  }
}

void Copy(const std::string& from, char (&to)[kMaxSequence], std::size_t& size) {
  if (from.size() > kMaxSequence) throw std::logic_error("terminal session: control sequence too long");
  std::memcpy(to, from.data(), from.size());
  size = from.size();
}

termios RawSettings(termios t) {
  t.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

}  // namespace

TerminalSession::TerminalSession(int input_fd, int output_fd, const std::string& enter,
                                 const std::string& leave) {
  if (g_session.exists) throw std::logic_error("terminal session: only one at a time");
  g_session = SessionState{.at_exit_registered = g_session.at_exit_registered};
  g_session.input_fd = input_fd;
  g_session.output_fd = output_fd;
  Copy(enter, g_session.enter, g_session.enter_size);
  Copy(leave, g_session.leave, g_session.leave_size);
  if (tcgetattr(input_fd, &g_session.saved) != 0) ThrowErrno(errno, "terminal settings");
  g_session.raw_settings = RawSettings(g_session.saved);
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) ThrowErrno(errno, "terminal wake pipe");
  g_session.wake_read_fd = pipe_fds[0];
  g_session.wake_write_fd = pipe_fds[1];

  if (!g_session.at_exit_registered) {
    std::atexit(RestoreAtExit);
    g_session.at_exit_registered = true;
  }
  g_session.exists = 1;
  for (int signal_number : kEndingSignals) Install(signal_number, OnEndingSignal, true);
  for (int signal_number : kFaultSignals) InstallFault(signal_number);
  Install(SIGTSTP, OnStop, true);
  Install(SIGCONT, OnContinue, false);
  Install(SIGWINCH, OnWindowChange, false);

  if (tcsetattr(input_fd, TCSADRAIN, &g_session.raw_settings) != 0) {
    const int error = errno;
    UninstallAll();
    close(g_session.wake_read_fd);
    close(g_session.wake_write_fd);
    g_session.exists = 0;
    ThrowErrno(error, "terminal raw mode");
  }
  g_session.raw = 1;
  WriteAllSignalSafe(output_fd, g_session.enter, g_session.enter_size);
}

TerminalSession::~TerminalSession() {
  g_session.exists = 0;  // first, so that a SIGCONT now does not go raw again
  Restore();
  UninstallAll();
  close(g_session.wake_read_fd);
  close(g_session.wake_write_fd);
  g_session.wake_read_fd = -1;
  g_session.wake_write_fd = -1;
}

int TerminalSession::wake_fd() const {
  return g_session.wake_read_fd;
}

bool TerminalSession::TakeWake() {
  // A program that polls for keys between units of work asks this often;
  // the flag spares it a read() each time.
  if (!g_session.woken) return false;
  g_session.woken = 0;
  char buffer[64];
  for (;;) {
    const ssize_t n = read(g_session.wake_read_fd, buffer, sizeof buffer);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    return true;
  }
}

void TerminalSession::Restore() {
  // With the raw settings given back first, a signal in between finds
  // nothing left to do.
  if (!g_session.raw) return;
  g_session.raw = 0;
  WriteAllSignalSafe(g_session.output_fd, g_session.leave, g_session.leave_size);
  tcsetattr(g_session.input_fd, TCSADRAIN, &g_session.saved);
}

}  // namespace host
