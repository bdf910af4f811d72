#include "host/printer_port_pipe.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include "host/dos_error.h"
#include "host/printer_port_stream.h"
#include "host/process.h"

extern char** environ;

namespace host {

namespace {

constexpr int kPipeStatus = kStatusSelected | kStatusNotBusy;

// The bytes written into the pipe that the command has not read yet.
std::size_t Unread(int fd) {
  int count = 0;
  if (::ioctl(fd, FIONREAD, &count) != 0 || count < 0) return 0;
  return static_cast<std::size_t>(count);
}

// Waits while the command reads what the pipe holds; gives up when it reads
// nothing for timeout_ms or ends. Returns the bytes left unread.
std::size_t WaitUntilRead(int fd, pid_t child, int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  std::size_t unread = Unread(fd);
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (unread > 0 && Clock::now() < deadline) {
    // A command that has ended reads no more (its zombie is left for
    // EndCommand to collect).
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == child) {
      break;
    }
    // A pipe tells its writer nothing when bytes are read short of
    // PIPE_BUF of room, so the count is looked at every 10 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::size_t now = Unread(fd);
    if (now < unread) deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    unread = now;
  }
  return unread;
}

}  // namespace

PipePrinter::PipePrinter(std::string command, int timeout_ms, int grace_ms)
    : command_(std::move(command)), timeout_ms_(timeout_ms), grace_ms_(grace_ms) {
  IgnoreSigpipe();
}

PipePrinter::~PipePrinter() {
  EndCommand(grace_ms_);
}

void PipePrinter::Start() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) ThrowErrno(errno, "pipe for printer command");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  if (::isatty(STDOUT_FILENO)) posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (::isatty(STDERR_FILENO)) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The command is the user's own setting, run as Linux tools run such
  // settings; it is never built from text typed into a screen.
  char sh[] = "/bin/sh";
  char dash_c[] = "-c";
  char* argv[] = {sh, dash_c, command_.data(), nullptr};
  // This program ignores SIGPIPE (a printer that goes away is a time-out);
  // the command gets the usual default back. Its own process group lets a
  // command that has to be stopped be stopped whole: a pipeline, or the
  // shell's children.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, sh, &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[0]);
  if (error != 0) {
    ::close(ends[1]);
    ThrowErrno(error, "start printer command " + command_);
  }
  child_ = pid;
  fd_ = ends[1];
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

PipePrinter::Ending PipePrinter::EndCommand(int grace_ms) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  Ending ending;
  if (child_ > 0) {
    const GroupEnd end = EndProcessGroup(child_, grace_ms);
    ending.wait_status = end.wait_status;
    ending.signal_sent = end.signal_sent;
    // One that outlived SIGKILL is stuck in the kernel: not waited for
    // again (the system collects it when this program ends).
    child_ = -1;
  }
  return ending;
}

std::string PipePrinter::StoppedText(const Ending& ending, int grace_ms) const {
  const std::string seconds = std::to_string((grace_ms + 999) / 1000);
  return "stopped the printer command " + command_ + " (" +
         (ending.signal_sent == SIGKILL ? "SIGKILL" : "SIGTERM") + "): it did not end within " + seconds +
         (seconds == "1" ? " second" : " seconds") + " of the end of its input";
}

std::size_t PipePrinter::WriteSome(std::string_view bytes, int& status) {
  status = kPipeStatus;
  if (bytes.empty()) return 0;
  // The command of a run given up before: one that closed its input but
  // still runs is brought to its end before it is started again.
  if (fd_ < 0) {
    if (child_ > 0) EndCommand(grace_ms_);
    Start();
  }
  const StreamWrite result = WriteWithTimeout(fd_, bytes, timeout_ms_);
  sizer_.Learn(bytes.size(), result);
  switch (result.outcome) {
    case StreamWrite::Outcome::kAll:
      break;
    case StreamWrite::Outcome::kTimedOut:
    case StreamWrite::Outcome::kOutOfPaper:
      status = kStatusTimeOut;
      break;
    case StreamWrite::Outcome::kGone:
      // The command ended (or closed its input): start it again on retry.
      ::close(fd_);
      fd_ = -1;
      {
        int wait_status = 0;
        if (WaitForChild(child_, 0, wait_status)) child_ = -1;
      }
      status = kStatusTimeOut;
      break;
  }
  return result.taken;
}

void PipePrinter::Finish() {
  if (fd_ < 0 && child_ <= 0) return;
  // A slow command still reading the end of the printout is waited for as
  // a slow printer is; the grace time after that is the printer's own
  // time-out, since a command may still be handing the bytes on.
  const std::size_t unread = fd_ >= 0 ? WaitUntilRead(fd_, child_, timeout_ms_) : 0;
  const int grace_ms = unread > 0 ? grace_ms_ : std::max(grace_ms_, timeout_ms_);
  const Ending ending = EndCommand(grace_ms);
  if (unread > 0) {
    throw DosError(ErrorCode::kDeviceIoError,
                   "printer command " + command_ + " left the last " + std::to_string(unread) +
                       " bytes unread" +
                       (ending.signal_sent != 0 ? "; " + StoppedText(ending, grace_ms) : ""));
  }
  if (ending.signal_sent != 0) throw DosError(ErrorCode::kDeviceIoError, StoppedText(ending, grace_ms));
  const int wait_status = ending.wait_status;
  if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0) return;
  const std::string how = WIFEXITED(wait_status) ? "exited with status " + std::to_string(WEXITSTATUS(wait_status))
                                                 : "ended by signal " + std::to_string(WTERMSIG(wait_status));
  throw DosError(ErrorCode::kDeviceIoError, "printer command " + command_ + " " + how);
}

std::string PipePrinter::Abandon() {
  if (fd_ < 0 && child_ <= 0) return {};
  const Ending ending = EndCommand(grace_ms_);
  if (ending.signal_sent == 0) return {};
  std::string text = StoppedText(ending, grace_ms_);
  text[0] = 'S';
  return text + ".";
}

}  // namespace host
