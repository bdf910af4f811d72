#include "host/dos_files/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include "host/dos_files/dos_error.h"
#include "host/dos_files/dos_files.h"

namespace host {

namespace {

// Closes a descriptor once, on every path out of RunProgram.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

int StatusOf(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& working_directory) {
  assert(!argv.empty());
  ProgramResult result;

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) ThrowErrno(errno, "pipe for " + argv[0]);
  Descriptor read_end(pipe_fds[0]);
  Descriptor write_end(pipe_fds[1]);

  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, write_end.get(), 1);
  ::posix_spawn_file_actions_adddup2(&actions, write_end.get(), 2);
  if (!working_directory.empty()) {
    ::posix_spawn_file_actions_addchdir_np(&actions, working_directory.c_str());
  }

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  // Signals the installer ignores stay ignored in the child, as a DOS child
  // inherited the parent's Ctrl-Break handler.
  pid_t pid = 0;
  const int spawn_error = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  write_end.Close();
  if (spawn_error != 0) {
    result.start_error = spawn_error;
    return result;
  }
  result.started = true;

  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(read_end.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n == 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  read_end.Close();

  int wait_status = 0;
  while (::waitpid(pid, &wait_status, 0) < 0) {
    if (errno != EINTR) ThrowErrno(errno, "wait for " + argv[0]);
  }
  result.exit_status = StatusOf(wait_status);
  return result;
}

namespace {

// Waits at most timeout_ms for the child `pid` to end. With `collect` the
// child is collected and its wait status stored; without, it stays a
// zombie, so that its pid (and process group id) cannot be given to
// another process meanwhile.
bool WaitForEnd(pid_t pid, int timeout_ms, bool collect, int& wait_status) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeout_ms));
  // A pidfd becomes readable when the child ends, so the wait sleeps in
  // poll(); without one (a kernel before 5.3) it looks every 10 ms.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  bool ended = false;
  for (;;) {
    siginfo_t info{};
    int done = 0;
    do {
      done = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | (collect ? 0 : WNOWAIT));
    } while (done < 0 && errno == EINTR);
    // ECHILD: collected elsewhere; nothing is left to wait for.
    if (done < 0 || info.si_pid == pid) {
      ended = true;
      if (done == 0) {
        wait_status =
            info.si_code == CLD_EXITED ? W_EXITCODE(info.si_status, 0) : W_EXITCODE(0, info.si_status);
      }
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    if (pidfd >= 0) {
      pollfd waiting{pidfd, POLLIN, 0};
      ::poll(&waiting, 1, static_cast<int>(left));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left, 10)));
    }
  }
  if (pidfd >= 0) ::close(pidfd);
  return ended;
}

}  // namespace

bool WaitForChild(pid_t pid, int timeout_ms, int& wait_status) {
  return WaitForEnd(pid, timeout_ms, /*collect=*/true, wait_status);
}

GroupEnd EndProcessGroup(pid_t pid, int grace_ms) {
  GroupEnd end;
  if (WaitForChild(pid, grace_ms, end.wait_status)) {
    end.reaped = true;
    return end;
  }
  // Until the leader is collected its pid is not given to anyone else, so
  // its group id still names the command's group.
  ::kill(-pid, SIGTERM);
  end.signal_sent = SIGTERM;
  if (!WaitForEnd(pid, grace_ms, /*collect=*/false, end.wait_status)) {
    end.signal_sent = SIGKILL;
  }
  // A member that ignores SIGTERM (a shell's child after trap '' TERM)
  // outlives its leader; SIGKILL takes it too.
  ::kill(-pid, SIGKILL);
  end.reaped = WaitForChild(pid, grace_ms, end.wait_status);
  return end;
}

std::string OwnProgramPath() {
  std::string buffer(4096, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) ThrowErrno(errno, "own program path");
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

void MakeExecutable(std::string_view name) {
  const std::string path = ToHostPath(name);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) ThrowErrno(errno, "stat " + path);
  const mode_t mode = st.st_mode & 07777;
  const mode_t wanted = mode | ((mode & 0444) >> 2);
  if (wanted != mode && ::chmod(path.c_str(), wanted) != 0) ThrowErrno(errno, "chmod " + path);
}

}  // namespace host
