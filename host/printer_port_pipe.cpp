#include "host/printer_port_pipe.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "host/dos_error.h"
#include "host/printer_port_stream.h"

extern char** environ;

namespace host {

namespace {

constexpr int kPipeStatus = kStatusSelected | kStatusNotBusy;

}  // namespace

PipePrinter::PipePrinter(std::string command, int timeout_ms) : command_(std::move(command)), timeout_ms_(timeout_ms) {
  IgnoreSigpipe();
}

PipePrinter::~PipePrinter() { Stop(true); }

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
  // the command gets the usual default back.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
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

int PipePrinter::Stop(bool wait) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  int wait_status = 0;
  if (child_ > 0) {
    pid_t done = 0;
    do {
      done = ::waitpid(child_, &wait_status, wait ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    // A command that closed its input but still runs is left to finish;
    // the next Stop() with wait collects it.
    if (done != 0) child_ = -1;
  }
  return wait_status;
}

std::size_t PipePrinter::WriteSome(std::string_view bytes, int& status) {
  status = kPipeStatus;
  if (bytes.empty()) return 0;
  if (fd_ < 0) {
    if (child_ > 0) Stop(true);
    Start();
  }
  const StreamWrite result = WriteWithTimeout(fd_, bytes, timeout_ms_);
  switch (result.outcome) {
    case StreamWrite::Outcome::kAll:
      break;
    case StreamWrite::Outcome::kTimedOut:
    case StreamWrite::Outcome::kOutOfPaper:
      status = kStatusTimeOut;
      break;
    case StreamWrite::Outcome::kGone:
      // The command ended (or closed its input): start it again on retry.
      Stop(false);
      status = kStatusTimeOut;
      break;
  }
  return result.taken;
}

void PipePrinter::Finish() {
  if (fd_ < 0 && child_ <= 0) return;
  const int wait_status = Stop(true);
  if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0) return;
  const std::string how = WIFEXITED(wait_status) ? "exited with status " + std::to_string(WEXITSTATUS(wait_status))
                                                 : "ended by signal " + std::to_string(WTERMSIG(wait_status));
  throw DosError(ErrorCode::kDeviceIoError, "printer command " + command_ + " " + how);
}

}  // namespace host
