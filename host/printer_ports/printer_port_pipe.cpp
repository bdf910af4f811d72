#include "host/printer_ports/printer_port_pipe.h"

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include "host/dos_files/dos_error.h"
#include "host/dos_files/dos_files.h"
#include "host/dos_files/process.h"
#include "host/dos_files/signal_cleanup.h"
#include "host/printer_ports/printer_port_stream.h"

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

namespace {

// The command is the user's own setting, run as Linux tools run such
// settings; it is never built from text typed into a screen.
PipeCommand ShellCommand(const std::string& command) {
  PipeCommand shell;
  shell.argv = {"/bin/sh", "-c", command};
  shell.name = "printer command " + command;
  return shell;
}

}  // namespace

bool InputMarkedWhole(int fd) {
  char mark = 0;
  for (;;) {
    const ssize_t n = ::read(fd, &mark, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

PipePrinter::PipePrinter(const std::string& command, int timeout_ms, int grace_ms)
    : PipePrinter(ShellCommand(command), timeout_ms, grace_ms) {}

PipePrinter::PipePrinter(PipeCommand command, int timeout_ms, int grace_ms)
    : command_(std::move(command)), timeout_ms_(timeout_ms), grace_ms_(grace_ms) {
  IgnoreSigpipe();
}

PipePrinter::~PipePrinter() {
  EndCommand(grace_ms_);
  if (messages_fd_ >= 0) ::close(messages_fd_);
}

void PipePrinter::Start() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) ThrowErrno(errno, "pipe for " + command_.name);
  int mark[2] = {-1, -1};
  if (command_.end_mark && ::pipe2(mark, O_CLOEXEC) != 0) {
    const int error = errno;
    ::close(ends[0]);
    ::close(ends[1]);
    ThrowErrno(error, "pipe for " + command_.name);
  }
  if (command_.keeps_messages) {
    if (messages_fd_ < 0) messages_fd_ = ::memfd_create("querno-printer-messages", MFD_CLOEXEC);
    if (messages_fd_ >= 0 && ::ftruncate(messages_fd_, 0) != 0) {
      ::close(messages_fd_);
      messages_fd_ = -1;
    }
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  if (command_.keeps_messages) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (messages_fd_ >= 0) {
      posix_spawn_file_actions_adddup2(&actions, messages_fd_, STDERR_FILENO);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
  } else {
    if (::isatty(STDOUT_FILENO))
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (::isatty(STDERR_FILENO))
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  if (command_.end_mark) posix_spawn_file_actions_adddup2(&actions, mark[0], 3);
  std::vector<char*> argv;
  for (std::string& arg : command_.argv) argv.push_back(arg.data());
  argv.push_back(nullptr);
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
  // The child starts with the signals blocked that were blocked before the
  // hold below, not with the hold's, and never with those that end a
  // program: the thread that starts it may be one that leaves them to the
  // run's thread (a writer thread).
  sigset_t mask;
  ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  for (const int ending : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigdelset(&mask, ending);
  posix_spawnattr_setsigmask(&attributes, &mask);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  // While the signals that end the program wait, so that the child is
  // registered before one can come.
  EndingSignalsHeld held;
  const int error = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[0]);
  if (mark[0] >= 0) ::close(mark[0]);
  if (error != 0) {
    ::close(ends[1]);
    if (mark[1] >= 0) ::close(mark[1]);
    ThrowErrno(error, "start " + command_.name);
  }
  child_ = pid;
  fd_ = ends[1];
  room_.Reset();
  mark_fd_ = mark[1];
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  // A signal that ends this program reaches the command before its input
  // ends, so that it never takes a printout cut short for a whole one (lp
  // would print it): its group gets the signal, the grace time, then
  // SIGKILL.
  ends_with_program_ = std::make_unique<ChildEndedWithProgram>();
  if (command_.ends_with_program) {
    ends_with_program_->Register(pid);
  } else {
    ends_with_program_->RegisterGroup(pid, grace_ms_);
  }
}

std::string PipePrinter::Messages() const {
  if (messages_fd_ < 0) return {};
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(messages_fd_, buffer, sizeof buffer, at);
    if (n <= 0 || text.size() > 64 * 1024) break;
    text.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
  std::string program = command_.argv.empty() ? std::string() : command_.argv[0];
  program = program.substr(program.rfind('/') + 1) + ": ";
  std::string joined;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (line.rfind(program, 0) == 0) line.erase(0, program.size());
    if (!line.empty()) joined += (joined.empty() ? "" : "; ") + line;
    start = end + 1;
  }
  return joined;
}

void PipePrinter::ThrowEnded(int wait_status) const {
  const std::string messages = Messages();
  if (!messages.empty()) throw DosError(ErrorCode::kDeviceIoError, command_.name + ": " + messages);
  const std::string how = WIFEXITED(wait_status)
                              ? "exited with status " + std::to_string(WEXITSTATUS(wait_status))
                              : "ended by signal " + std::to_string(WTERMSIG(wait_status));
  throw DosError(ErrorCode::kDeviceIoError, command_.name + " " + how);
}

PipePrinter::Ending PipePrinter::EndCommand(int grace_ms) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (mark_fd_ >= 0) ::close(mark_fd_);
  mark_fd_ = -1;
  Ending ending;
  if (child_ > 0) {
    const GroupEnd end = EndProcessGroup(child_, grace_ms);
    ending.wait_status = end.wait_status;
    ending.signal_sent = end.signal_sent;
    // One that outlived SIGKILL is stuck in the kernel: not waited for
    // again (the system collects it when this program ends), and neither
    // is one that a signal's handler may still be signalling.
    int wait_status = 0;
    if (ReleaseToCollect() && end.ended) WaitForChild(child_, 0, wait_status);
    child_ = -1;
  }
  ends_with_program_.reset();
  return ending;
}

bool PipePrinter::ReleaseToCollect() {
  if (ends_with_program_) ends_with_program_->Release();
  ends_with_program_.reset();
  return !ChildEndedWithProgram::HandlerAtWork();
}

std::string PipePrinter::StoppedText(const Ending& ending, int grace_ms) const {
  const std::string seconds = std::to_string((grace_ms + 999) / 1000);
  return "stopped the " + command_.name + " (" + (ending.signal_sent == SIGKILL ? "SIGKILL" : "SIGTERM") +
         "): it did not end within " + seconds + (seconds == "1" ? " second" : " seconds") +
         " of the end of its input";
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
  room_.Learn(fd_, bytes.size(), result.elapsed, result.outcome == StreamWrite::Outcome::kAll);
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
      if (command_.ends_only_at_end) {
        // A program that ends before its input is done failed: its own
        // words say why.
        const Ending ending = EndCommand(grace_ms_);
        ThrowEnded(ending.wait_status);
      }
      {
        // A command whose group has ended is collected (its number may be
        // another's from then on). One that still runs, or whose leader
        // has ended and left members of its group running, stays: it is
        // brought to its end (EndCommand) before it starts again, or with
        // the run.
        int wait_status = 0;
        if (WaitForChild(child_, 0, wait_status, /*collect=*/false) && !GroupHasOthers(child_) &&
            ReleaseToCollect()) {
          WaitForChild(child_, 0, wait_status);
          child_ = -1;
          ends_with_program_.reset();
        }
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
  remarks_.clear();
  const std::size_t unread = fd_ >= 0 ? WaitUntilRead(fd_, child_, timeout_ms_) : 0;
  const int grace_ms = unread > 0 ? grace_ms_ : std::max(grace_ms_, timeout_ms_);
  if (unread == 0 && mark_fd_ >= 0) {
    // The input is whole: said before it ends.
    [[maybe_unused]] const ssize_t n = ::write(mark_fd_, "\n", 1);
  }
  const Ending ending = EndCommand(grace_ms);
  if (unread > 0) {
    throw DosError(ErrorCode::kDeviceIoError,
                   command_.name + " left the last " + std::to_string(unread) + " bytes unread" +
                       (ending.signal_sent != 0 ? "; " + StoppedText(ending, grace_ms) : ""));
  }
  if (ending.signal_sent != 0) throw DosError(ErrorCode::kDeviceIoError, StoppedText(ending, grace_ms));
  const int wait_status = ending.wait_status;
  if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0) return;
  for (const int status : command_.remark_statuses) {
    if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == status) {
      remarks_ = Messages();
      return;
    }
  }
  ThrowEnded(wait_status);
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
