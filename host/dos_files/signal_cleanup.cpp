#include "host/dos_files/signal_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "host/dos_files/process.h"

namespace host {

namespace {

// clang-format off
constexpr std::array<int, 10> kEndingSignals = {
    SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
};
// clang-format on

// How long the handler waits for the children it sends the signal on to.
constexpr long kChildWaitNs = 1'000'000'000;

// What the handler works from; it has to live at namespace scope. A slot's
// path or pid is written before `used` is set and not touched while it is
// set.
struct Registry {
  std::array<std::atomic<bool>, RemovedOnSignal::kMaxFiles> used{};
  std::array<std::array<char, PATH_MAX>, RemovedOnSignal::kMaxFiles> paths{};
  std::array<pid_t, RemovedOnSignal::kMaxFiles> pids{};  // 0: the slot holds a path
  // A pid that leads its own group: the group is signalled, and killed
  // when it has not ended within grace_ns.
  std::array<bool, RemovedOnSignal::kMaxFiles> groups{};
  std::array<long, RemovedOnSignal::kMaxFiles> grace_ns{};
  struct sigaction previous[NSIG] = {};
  bool installed[NSIG] = {};
  // Handlers at work. While there is one, a registered child is not
  // collected (ChildEndedWithProgram::HandlerAtWork), so that a pid or
  // group id the handler signals cannot be another's.
  std::atomic<int> handling{0};
  int count = 0;     // registrations in force, and RemovalHandlerKept objects
  std::mutex mutex;  // count, slots being taken, installing
};

Registry g_registry;

long NanosecondsSince(const timespec& start) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1'000'000'000L + (now.tv_nsec - start.tv_nsec);
}

// Waits until the child `pid` has ended, at most until `wait_ns` after
// `start`; true when it has. The child is not collected, so that its owner
// still finds it (WNOWAIT leaves it).
bool WaitForEnd(pid_t pid, const timespec& start, long wait_ns) {
  for (;;) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid != 0) {
      return true;
    }
    if (NanosecondsSince(start) >= wait_ns) return false;
    const timespec pause{0, 2'000'000};
    ::nanosleep(&pause, nullptr);
  }
}

// Waits until the process group that `leader` leads has ended (the leader,
// not collected, and every other member), at most until `wait_ns` after
// `start`; true when it has.
bool WaitForGroupEnd(pid_t leader, const timespec& start, long wait_ns) {
  if (!WaitForEnd(leader, start, wait_ns)) return false;
  for (;;) {
    if (!GroupHasOthers(leader)) return true;
    if (NanosecondsSince(start) >= wait_ns) return false;
    const timespec pause{0, 10'000'000};
    ::nanosleep(&pause, nullptr);
  }
}

// Async-signal-safe: unlink(), kill(), waitid(), nanosleep(),
// clock_gettime(), sigaction(), raise() and GroupHasOthers() only.
//
// A group is signalled by its leader's pid. The slots are read after
// `handling` is raised, and a child is collected only after its slot is
// freed and while no handler is at work (HandlerAtWork; both sequentially
// consistent), so a child whose slot the handler finds in use is not
// collected before the handler ends: its pid, and with it the group id,
// cannot be given to another process meanwhile, also once the leader has
// ended and only members that outlived it are left.
void OnEndingSignal(int signal_number) {
  const int saved_errno = errno;
  g_registry.handling.fetch_add(1);
  bool children = false;
  for (std::size_t i = 0; i < g_registry.used.size(); ++i) {
    if (!g_registry.used[i].load()) continue;
    if (g_registry.pids[i] > 0) {
      ::kill(g_registry.groups[i] ? -g_registry.pids[i] : g_registry.pids[i], signal_number);
      children = true;
    } else {
      ::unlink(g_registry.paths[i].data());
    }
  }
  if (children) {
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (std::size_t i = 0; i < g_registry.used.size(); ++i) {
      if (!g_registry.used[i].load() || g_registry.pids[i] <= 0) continue;
      const pid_t pid = g_registry.pids[i];
      if (!g_registry.groups[i]) {
        WaitForEnd(pid, start, kChildWaitNs);
        continue;
      }
      // A group that does not end on the signal is killed, and the
      // program ends only after it (it holds the group's input open): a
      // member that ignores the signal is killed too when its leader has
      // ended on it.
      if (!WaitForGroupEnd(pid, start, g_registry.grace_ns[i])) {
        ::kill(-pid, SIGKILL);
        timespec killed{};
        clock_gettime(CLOCK_MONOTONIC, &killed);
        WaitForGroupEnd(pid, killed, g_registry.grace_ns[i]);
      }
      // What /proc did not show ends with the group.
      ::kill(-pid, SIGKILL);
    }
  }
  sigaction(signal_number, &g_registry.previous[signal_number], nullptr);
  // Blocked while this handler runs; delivered to the earlier handling as
  // soon as it returns.
  raise(signal_number);
  g_registry.handling.fetch_sub(1);
  errno = saved_errno;
}

void InstallHandlers() {
  for (const int signal_number : kEndingSignals) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) != 0) continue;
    // A signal the program ignores cannot end it.
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    for (const int other : kEndingSignals) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESTART;
    g_registry.previous[signal_number] = current;
    g_registry.installed[signal_number] = sigaction(signal_number, &action, nullptr) == 0;
  }
}

void RemoveHandlers() {
  for (const int signal_number : kEndingSignals) {
    if (!g_registry.installed[signal_number]) continue;
    g_registry.installed[signal_number] = false;
    struct sigaction current {};
    // A handler set on top of this one since keeps its place.
    if (sigaction(signal_number, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == OnEndingSignal) {
      sigaction(signal_number, &g_registry.previous[signal_number], nullptr);
    }
  }
}

// A free slot filled with a path or a pid; -1 when there is none.
int Take(const std::string& path, pid_t pid, bool group = false, int grace_ms = 0) {
  const std::lock_guard<std::mutex> lock(g_registry.mutex);
  for (std::size_t i = 0; i < g_registry.used.size(); ++i) {
    if (g_registry.used[i].load(std::memory_order_relaxed)) continue;
    std::memcpy(g_registry.paths[i].data(), path.c_str(), path.size() + 1);
    g_registry.pids[i] = pid;
    g_registry.groups[i] = group;
    g_registry.grace_ns[i] = static_cast<long>(grace_ms) * 1'000'000L;
    g_registry.used[i].store(true, std::memory_order_release);
    if (g_registry.count++ == 0) InstallHandlers();
    return static_cast<int>(i);
  }
  return -1;
}

void Give(int& slot) {
  if (slot < 0) return;
  const std::lock_guard<std::mutex> lock(g_registry.mutex);
  // Sequentially consistent, as the handler's reads (HandlerAtWork).
  g_registry.used[static_cast<std::size_t>(slot)].store(false);
  slot = -1;
  if (--g_registry.count == 0) RemoveHandlers();
}

}  // namespace

RemovalHandlerKept::RemovalHandlerKept() {
  const std::lock_guard<std::mutex> lock(g_registry.mutex);
  if (g_registry.count++ == 0) InstallHandlers();
}

RemovalHandlerKept::~RemovalHandlerKept() {
  const std::lock_guard<std::mutex> lock(g_registry.mutex);
  if (--g_registry.count == 0) RemoveHandlers();
}

RemovedOnSignal::~RemovedOnSignal() {
  Release();
}

bool RemovedOnSignal::Register(const std::string& path) {
  if (path.empty() || path.size() >= PATH_MAX) return false;
  slot_ = Take(path, 0);
  return slot_ >= 0;
}

void RemovedOnSignal::Release() {
  Give(slot_);
}

ChildEndedWithProgram::~ChildEndedWithProgram() {
  Release();
}

bool ChildEndedWithProgram::Register(int pid) {
  if (pid <= 0) return false;
  slot_ = Take({}, pid);
  return slot_ >= 0;
}

bool ChildEndedWithProgram::RegisterGroup(int pid, int grace_ms) {
  if (pid <= 0) return false;
  slot_ = Take({}, pid, true, std::max(grace_ms, 0));
  return slot_ >= 0;
}

void ChildEndedWithProgram::Release() {
  Give(slot_);
}

bool ChildEndedWithProgram::HandlerAtWork() {
  return g_registry.handling.load() != 0;
}

}  // namespace host
