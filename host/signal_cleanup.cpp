#include "host/signal_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace host {

namespace {

// clang-format off
constexpr std::array<int, 10> kEndingSignals = {
    SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
};
// clang-format on

// What the handler works from; it has to live at namespace scope. A slot's
// path is written before `used` is set and not touched while it is set.
struct Registry {
  std::array<std::atomic<bool>, RemovedOnSignal::kMaxFiles> used{};
  std::array<std::array<char, PATH_MAX>, RemovedOnSignal::kMaxFiles> paths{};
  struct sigaction previous[NSIG] = {};
  bool installed[NSIG] = {};
  int count = 0;      // registrations in force
  std::mutex mutex;   // count, slots being taken, installing
};

Registry g_registry;

// Async-signal-safe: unlink(), sigaction() and raise() only.
void OnEndingSignal(int signal_number) {
  const int saved_errno = errno;
  for (std::size_t i = 0; i < g_registry.used.size(); ++i) {
    if (g_registry.used[i].load(std::memory_order_acquire)) ::unlink(g_registry.paths[i].data());
  }
  sigaction(signal_number, &g_registry.previous[signal_number], nullptr);
  // Blocked while this handler runs; delivered to the earlier handling as
  // soon as it returns.
  raise(signal_number);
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

}  // namespace

RemovedOnSignal::~RemovedOnSignal() { Release(); }

bool RemovedOnSignal::Register(const std::string& path) {
  if (path.empty() || path.size() >= PATH_MAX) return false;
  const std::lock_guard<std::mutex> lock(g_registry.mutex);
  for (std::size_t i = 0; i < g_registry.used.size(); ++i) {
    if (g_registry.used[i].load(std::memory_order_relaxed)) continue;
    std::memcpy(g_registry.paths[i].data(), path.c_str(), path.size() + 1);
    g_registry.used[i].store(true, std::memory_order_release);
    if (g_registry.count++ == 0) InstallHandlers();
    slot_ = static_cast<int>(i);
    return true;
  }
  return false;
}

void RemovedOnSignal::Release() {
  if (slot_ < 0) return;
  const std::lock_guard<std::mutex> lock(g_registry.mutex);
  g_registry.used[static_cast<std::size_t>(slot_)].store(false, std::memory_order_release);
  slot_ = -1;
  if (--g_registry.count == 0) RemoveHandlers();
}

}  // namespace host
