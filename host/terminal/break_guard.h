#pragma once

#include <memory>

namespace host {

// Makes Ctrl-C and Ctrl-\ harmless while a program runs: in force, SIGINT
// and SIGQUIT are ignored (and stay ignored in programs started meanwhile);
// Restore puts back the dispositions found by Install. A guard that is in
// force is not installed again, and one that is not is not restored.
class BreakGuard {
 public:
  BreakGuard();
  ~BreakGuard();
  BreakGuard(const BreakGuard&) = delete;
  BreakGuard& operator=(const BreakGuard&) = delete;

  void Install();
  void Restore();
  bool in_force() const { return in_force_; }

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
  bool in_force_ = false;
};

}  // namespace host
