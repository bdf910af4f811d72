#pragma once

#include <string>

namespace host {

// A temporary file that is removed when a signal ends the program (SIGTERM,
// SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, ...), for files that live
// through long work, where holding the signal back until the file is done
// would keep the program from stopping. While one such file is registered,
// a handler sits on those signals that the program does not ignore: it
// removes every registered file, puts the signal's earlier handling back
// (the terminal's restore, or the default) and raises the signal again, so
// the program ends as it would have, with status 128 + the signal.
//
// A registration is dropped by its destructor; with the last one, the
// earlier handlers are put back. Registrations are made and dropped in any
// thread. Not removable this way: a file whose name does not fit the
// handler's fixed room (PATH_MAX), or more than kMaxFiles at once; Register
// returns false for those, and the caller holds the signals instead.
class RemovedOnSignal {
 public:
  static constexpr int kMaxFiles = 16;

  RemovedOnSignal() = default;
  ~RemovedOnSignal();
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

  // Pre: nothing is registered by this object yet.
  bool Register(const std::string& path);
  // The file is gone or has its final name: a later signal leaves it.
  void Release();

 private:
  int slot_ = -1;
};

}  // namespace host
