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
// True, with its wait status, when it ended in time.
bool WaitForChild(pid_t pid, int timeout_ms, int& wait_status);

// How a child was brought to its end by EndProcessGroup.
struct GroupEnd {
  bool reaped = false;  // false: it outlived even SIGKILL's grace (stuck in the kernel)
  int wait_status = 0;  // as waitpid gave it, when reaped
  int signal_sent = 0;  // 0 when it ended by itself, else SIGTERM or SIGKILL
};

// Gives the child `pid` grace_ms to end by itself; then sends SIGTERM to
// its process group and waits grace_ms more; then SIGKILL, and waits a last
// grace_ms. The group is signalled, not only the child, so that a pipeline
// or a shell's own children end with it.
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
