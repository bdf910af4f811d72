#pragma once

#include <atomic>
#include <chrono>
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
  // How long the writes took, waits for the descriptor included.
  std::chrono::steady_clock::duration elapsed{};
};

// How many bytes to gather for the next write to a descriptor, learned from
// the writes before: at most what it takes in about 50 ms (so that a pause,
// which waits until what is gathered is written, comes about as soon as it
// would without gathering), at least 4 KB, at most 512 KB. A fast reader
// (a pipe to a program, /dev/null, a printer's large buffer) gets 512 KB.
class WriteSizer {
 public:
  static constexpr std::size_t kSmallest = 4 << 10;
  static constexpr std::size_t kLargest = 512 << 10;
  static constexpr std::chrono::milliseconds kWriteTime{50};

  // Read by the thread that gathers while another writes.
  std::size_t bytes() const { return bytes_.load(std::memory_order_relaxed); }
  // After `offered` bytes were written as `result` says.
  void Learn(std::size_t offered, const StreamWrite& result);

 private:
  // Starts small: the first writes show what the descriptor takes.
  std::atomic<std::size_t> bytes_{64 << 10};
};

// The room of a pipe whose reader keeps up. A pipe starts with 64 KB, so a
// reader that takes a 512 KB write is woken eight times for it; one that
// takes such a write within 25 ms (20 MB/s or more: a program, not a
// printer) gets 1 MB of room instead, which it empties in under 50 ms, so
// that a pause still comes about as soon as it would. A reader that slows
// down later gets the 64 KB back once the pipe holds less than that.
// Failures leave the pipe as it was (a user over the kernel's pipe limits).
class PipeRoom {
 public:
  static constexpr std::size_t kUsual = 64 << 10;
  static constexpr std::size_t kFast = 1 << 20;

  // After a write to `fd` (a pipe) of `offered` bytes that took `elapsed`;
  // `whole`: every byte was taken.
  void Learn(int fd, std::size_t offered, std::chrono::steady_clock::duration elapsed, bool whole);
  // A new pipe.
  void Reset() { state_ = State::kUsual; }

 private:
  enum class State { kUsual, kFast, kRefused };
  State state_ = State::kUsual;
};

// Pre: fd is open for writing with O_NONBLOCK. Other write errors throw
// DosError. SIGPIPE must be ignored (IgnoreSigpipe) for a pipe.
StreamWrite WriteWithTimeout(int fd, std::string_view bytes, int timeout_ms);

// A write to a pipe whose reader has gone would otherwise end the program.
void IgnoreSigpipe();

}  // namespace host
