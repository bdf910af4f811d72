#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace host {

// The outcome of one run of an outside program.
struct ProgramResult {
  // False when the program could not be started at all (not found, not
  // executable); start_error then holds the errno of the attempt.
  bool started = false;
  int start_error = 0;
  // The exit code, or 128 + the signal number when a signal ended it.
  int exit_status = -1;
  // What the program wrote to its standard output and standard error, in
  // the order it wrote it.
  std::string output;
};

// Runs argv[0] (searched on PATH when it holds no "/") with the arguments
// argv[1..] exactly as given: no shell sees them, so no text in them can
// change what runs. The program starts in `working_directory` (empty: the
// current one), reads standard input from /dev/null and has its standard
// output and error captured; the call waits until it ends.
// Pre: argv is not empty.
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& working_directory = {});

// Waits at most timeout_ms for the child `pid` to end and collects it.
// True, with its wait status, when it ended in time. Without `collect` an
// ended child is left as it is (a zombie), and its pid is not another's.
bool WaitForChild(pid_t pid, int timeout_ms, int& wait_status, bool collect = true);

// Whether a process other than `leader` is still in the process group that
// `leader` leads, as /proc shows it (false when /proc cannot be read: the
// leader then stands for its group). A zombie is not counted: it does
// nothing more. Async-signal-safe (open, read, close and getdents64 only).
// Pre: `leader` is a child of this process, not yet collected (a zombie at
// most): until it is collected no other process can have its pid, so no
// other group can have its group id, and the group named is the leader's.
bool GroupHasOthers(pid_t leader);

// How a command's process group was brought to its end by EndProcessGroup.
struct GroupEnd {
  bool ended = false;   // false: the leader outlived even SIGKILL's grace (stuck in the kernel)
  int wait_status = 0;  // the leader's, as waitpid gives it, when it ended
  int signal_sent = 0;  // 0 when the group ended by itself, else SIGTERM or SIGKILL
};

// Gives the process group that the child `pid` leads grace_ms to end by
// itself; then sends it SIGTERM and waits grace_ms more; then SIGKILL, and
// waits a last grace_ms. The group has ended when its leader has ended and
// no other member is left (GroupHasOthers): a pipeline, or a shell's
// children, end with it, also one that ignores SIGTERM or outlives its
// leader. The leader is left uncollected (a zombie once it has ended), so
// that the group id stays the command's while it is signalled; the caller
// collects it (WaitForChild) once nothing may signal the group any more.
// Pre: `pid` is a child of this process, not yet collected, that leads its
// own process group (started with POSIX_SPAWN_SETPGROUP and group 0).
GroupEnd EndProcessGroup(pid_t pid, int grace_ms);

// The absolute path of the running program's own file.
std::string OwnProgramPath();

// Gives the file the execute permission wherever it has read permission
// (as "chmod +x" does under the usual umask). Archives in the DOS tradition
// carry no Unix modes, so a program unpacked from one needs this.
void MakeExecutable(std::string_view name);

}  // namespace host
