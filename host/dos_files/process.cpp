#include "host/dos_files/process.h"

#include <dirent.h>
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
#include <cstddef>
#include <cstring>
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

bool WaitForChild(pid_t pid, int timeout_ms, int& wait_status, bool collect) {
  return WaitForEnd(pid, timeout_ms, collect, wait_status);
}

namespace {

// The number that `text` spells in decimal, or -1 when it is not one.
long DecimalOf(const char* text, std::size_t length) {
  if (length == 0 || length > 9) return -1;
  long value = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Whether /proc/<name>/stat (opened under the descriptor of /proc) shows a
// live process of the group `group`. The line is "pid (name) state ppid
// pgrp ...", where the name may hold spaces and parentheses of its own.
bool LiveInGroup(int proc, const char* name, pid_t group) {
  // "<name>/stat"; the name is a pid (at most 9 digits).
  char path[32] = {};
  std::size_t length = 0;
  for (const char* from : {name, "/stat"}) {
    for (; *from != '\0' && length + 1 < sizeof path; ++from) path[length++] = *from;
  }
  const int fd = ::openat(proc, path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;  // gone meanwhile
  char line[512];
  ssize_t n = 0;
  do {
    n = ::read(fd, line, sizeof line - 1);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  if (n <= 0) return false;
  line[n] = '\0';
  const char* at = std::strrchr(line, ')');
  if (at == nullptr || at[1] != ' ' || at[2] == '\0') return false;
  const char state = at[2];
  if (state == 'Z' || state == 'X' || state == 'x') return false;
  at += 3;
  // ppid, then pgrp.
  for (int field = 0; field < 2; ++field) {
    if (*at != ' ') return false;
    const char* number = ++at;
    while (*at >= '0' && *at <= '9') ++at;
    if (field == 1) return DecimalOf(number, static_cast<std::size_t>(at - number)) == group;
  }
  return false;
}

}  // namespace

bool GroupHasOthers(pid_t leader) {
  const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (proc < 0) return false;
  alignas(dirent64) char entries[4096];
  bool found = false;
  while (!found) {
    const ssize_t n = ::getdents64(proc, entries, sizeof entries);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n && !found;) {
      unsigned short record = 0;
      std::memcpy(&record, entries + at + offsetof(dirent64, d_reclen), sizeof record);
      if (record == 0) break;
      const char* name = entries + at + offsetof(dirent64, d_name);
      const long pid = DecimalOf(name, std::strlen(name));
      found = pid > 0 && pid != leader && LiveInGroup(proc, name, leader);
      at += record;
    }
  }
  ::close(proc);
  return found;
}

namespace {

// Waits at most timeout_ms for the group that `leader` leads to end: the
// leader (left uncollected) and every other member.
bool WaitForGroup(pid_t leader, int timeout_ms, int& wait_status) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeout_ms));
  if (!WaitForEnd(leader, timeout_ms, /*collect=*/false, wait_status)) return false;
  while (GroupHasOthers(leader)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left, 10)));
  }
  return true;
}

}  // namespace

GroupEnd EndProcessGroup(pid_t pid, int grace_ms) {
  GroupEnd end;
  // Each kill() below names the group by its leader's pid. The leader is a
  // child of this process that is not collected here, so its pid, and with
  // it the group id, cannot be given to another process meanwhile: the
  // group signalled is always the command's, also once the leader has
  // ended and only members that outlived it are left.
  if (!WaitForGroup(pid, grace_ms, end.wait_status)) {
    ::kill(-pid, SIGTERM);
    end.signal_sent = SIGTERM;
    if (!WaitForGroup(pid, grace_ms, end.wait_status)) {
      ::kill(-pid, SIGKILL);
      end.signal_sent = SIGKILL;
      WaitForGroup(pid, grace_ms, end.wait_status);
    }
  }
  // Whatever /proc did not show (none where it cannot be read) ends with
  // the group: a SIGKILL to a group that has ended reaches only zombies.
  ::kill(-pid, SIGKILL);
  end.ended = WaitForEnd(pid, 0, /*collect=*/false, end.wait_status);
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
