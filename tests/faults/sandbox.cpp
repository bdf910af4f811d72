/*
 * Forks a child that tries to make a directory its root, runs the callback there, and reduces the
 * child's end to one number for the parent.
 */
#include "tests/faults/sandbox.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace faults {

namespace {

bool EnterSandbox(const std::filesystem::path& root) {
  if (::unshare(CLONE_NEWNS) != 0) return false;
  // Mounts made from here on stay in this child's namespace.
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  // An existing directory is fine, so mkdir's result is ignored; if none is there, the mount
  // fails.
  const std::filesystem::path proc = root / "proc";
  ::mkdir(proc.c_str(), 0555);
  if (::mount("proc", proc.c_str(), "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) return false;
  return ::chroot(root.c_str()) == 0 && ::chdir("/") == 0;
}

}  // namespace

std::optional<int> RunInSandbox(
    const std::filesystem::path& root,
    const std::function<int(const std::filesystem::path& base, bool shut_in)>& body) {
  // fork copies unwritten stdio buffers, so text left in them could be printed by both processes.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    const bool shut_in = EnterSandbox(root);
    const int status = shut_in ? body("/", true) : body(root, false);
    std::fflush(nullptr);
    // exit(), not _exit(): the leak checker runs at exit.
    std::exit(status);
  }
  int wait_status = 0;
  // A signal can interrupt the wait, which is then repeated; other errors give nullopt.
  while (::waitpid(child, &wait_status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  // SIGKILL (9) gives 137, as would a body returning 137.
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return WEXITSTATUS(wait_status);
}

}  // namespace faults
