#pragma once

#include <cstddef>
#include <string_view>

namespace host {

// Writing to a descriptor opened with O_NONBLOCK, waiting with poll() while
// it takes nothing. Shared by the device and the pipe targets.
struct StreamWrite {
  enum class Outcome {
    kAll,         // every byte was taken
    kTimedOut,    // no byte was taken for timeout_ms
    kGone,        // the reader or the device went away (EPIPE, ENODEV, ENXIO, EIO, POLLHUP)
    kOutOfPaper,  // ENOSPC: the printer driver reports paper out
  };
  std::size_t taken = 0;
  Outcome outcome = Outcome::kAll;
};

// Pre: fd is open for writing with O_NONBLOCK. Other write errors throw
// DosError. SIGPIPE must be ignored (IgnoreSigpipe) for a pipe.
StreamWrite WriteWithTimeout(int fd, std::string_view bytes, int timeout_ms);

// A write to a pipe whose reader has gone would otherwise end the program.
void IgnoreSigpipe();

}  // namespace host
