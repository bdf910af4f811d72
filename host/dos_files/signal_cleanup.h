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
  static constexpr int kMaxFiles = 64;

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

// While one lives, the handler of RemovedOnSignal stays on the signals
// between registrations: a program that registers one file after another
// (a picture's pages) does not set it up and take it down again for each.
// A signal that comes while no file is registered ends the program as it
// would have without the handler.
class RemovalHandlerKept {
 public:
  RemovalHandlerKept();
  ~RemovalHandlerKept();
  RemovalHandlerKept(const RemovalHandlerKept&) = delete;
  RemovalHandlerKept& operator=(const RemovalHandlerKept&) = delete;
};

// A child process that ends with this program: a signal that ends the
// program (as above) is sent on to the child, and the program waits for
// the child to end (at most a second) before it ends itself, so that a
// child which cleans up on the signal (querno-preview removes its
// temporary file) has done so when the program is gone. For a child that
// must not go on alone: one that would take the end of its input for a
// finished job. The signal reaches the child while its input is still
// open, so it never sees that input end first.
class ChildEndedWithProgram {
 public:
  ChildEndedWithProgram() = default;
  ~ChildEndedWithProgram();
  ChildEndedWithProgram(const ChildEndedWithProgram&) = delete;
  ChildEndedWithProgram& operator=(const ChildEndedWithProgram&) = delete;

  // Pre: nothing is registered by this object yet; `pid` is a child of
  // this process. False when there is no room (RemovedOnSignal::kMaxFiles
  // registrations in all).
  bool Register(int pid);
  // The same for a child that leads a process group of its own (a printer
  // command: a shell, a pipeline): the signal goes to the whole group, and
  // a group that has not ended within `grace_ms` of it (its leader, and
  // every member that outlived the leader) gets SIGKILL (and up to
  // `grace_ms` more to be gone).
  bool RegisterGroup(int pid, int grace_ms);
  // The child has ended, or is ended otherwise: a later signal leaves it.
  void Release();
  // Whether the handler of an ending signal is at work on the registered
  // children. A registered child is collected only after Release() and
  // while this is false (asked in that order); otherwise it is left
  // uncollected, so that its pid and group id are not another's before the
  // handler has done with them (the program is ending).
  static bool HandlerAtWork();

 private:
  int slot_ = -1;
};

}  // namespace host
