#include "host/terminal/break_guard.h"

#include <signal.h>

#include <cerrno>

#include "host/dos_files/dos_error.h"

namespace host {

struct BreakGuard::Saved {
  struct sigaction interrupt {};
  struct sigaction quit {};
};

BreakGuard::BreakGuard() : saved_(std::make_unique<Saved>()) {}

// A guard left in force would leave the signals ignored for whatever the
// process does after it, so the destructor restores.
BreakGuard::~BreakGuard() {
  Restore();
}

void BreakGuard::Install() {
  if (in_force_) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  if (::sigaction(SIGINT, &ignore, &saved_->interrupt) != 0) ThrowErrno(errno, "ignore SIGINT");
  if (::sigaction(SIGQUIT, &ignore, &saved_->quit) != 0) {
    const int error = errno;
    ::sigaction(SIGINT, &saved_->interrupt, nullptr);
    ThrowErrno(error, "ignore SIGQUIT");
  }
  in_force_ = true;
}

void BreakGuard::Restore() {
  if (!in_force_) return;
  ::sigaction(SIGINT, &saved_->interrupt, nullptr);
  ::sigaction(SIGQUIT, &saved_->quit, nullptr);
  in_force_ = false;
}

}  // namespace host
