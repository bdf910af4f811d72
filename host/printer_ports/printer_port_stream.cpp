/*
 * Writes to a non-blocking descriptor under a time limit, and tunes two sizes by how long writes
 * took. WriteWithTimeout returns the count, outcome and elapsed time, from which WriteSizer::Learn
 * sets the next gathering size; PipeRoom::Learn resizes a pipe's kernel buffer by the same time
 * measure. IgnoreSigpipe has to come before writes to a pipe, so that a lost reader shows up as
 * EPIPE and becomes an outcome.
 */
#include "host/printer_ports/printer_port_stream.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>

#include "host/dos_files/dos_error.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

bool IsGone(int error) {
  return error == EPIPE || error == ENODEV || error == ENXIO || error == EIO;
}

StreamWrite WriteUntilDone(int fd, std::string_view bytes, int timeout_ms) {
  StreamWrite result;
  // The time-out counts from the last byte taken: a slow printer that keeps
  // taking bytes never times out.
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (result.taken < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + result.taken, bytes.size() - result.taken);
    if (n > 0) {
      result.taken += static_cast<std::size_t>(n);
      deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
      continue;
    }
    // A write that takes 0 bytes is handled like a full descriptor, so it waits in poll() instead
    // of spinning.
    const int error = n < 0 ? errno : EAGAIN;
    if (error == EINTR) continue;
    if (IsGone(error)) {
      result.outcome = StreamWrite::Outcome::kGone;
      return result;
    }
    if (error == ENOSPC) {
      result.outcome = StreamWrite::Outcome::kOutOfPaper;
      return result;
    }
    if (error != EAGAIN && error != EWOULDBLOCK) ThrowErrno(error, "write to printer");

    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Checked only after a write attempt, so even a time-out of 0 tries once.
    if (left <= 0) {
      result.outcome = StreamWrite::Outcome::kTimedOut;
      return result;
    }
    pollfd waiting{fd, POLLOUT, 0};
    // When poll() runs out or is interrupted, the loop writes once more before the deadline
    // decides.
    const int ready = ::poll(&waiting, 1, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) ThrowErrno(errno, "wait for printer");
    // With POLLOUT also set, the next write() is left to report the actual error.
    if (ready > 0 && (waiting.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 &&
        (waiting.revents & POLLOUT) == 0) {
      result.outcome = StreamWrite::Outcome::kGone;
      return result;
    }
  }
  return result;
}

}  // namespace

StreamWrite WriteWithTimeout(int fd, std::string_view bytes, int timeout_ms) {
  const auto start = Clock::now();
  StreamWrite result = WriteUntilDone(fd, bytes, timeout_ms);
  result.elapsed = Clock::now() - start;
  return result;
}

void WriteSizer::Learn(std::size_t offered, const StreamWrite& result) {
  // A write cut short measures the stall, not the descriptor's speed.
  if (result.outcome != StreamWrite::Outcome::kAll || offered == 0) return;
  const std::size_t now = bytes();
  // Within 25 ms the size doubles: from 64 KB, three such full writes reach 512 KB.
  if (result.elapsed <= kWriteTime / 2) {
    // Quick: a larger write may be quick too. (A write smaller than the
    // size says nothing new.)
    if (offered >= now) bytes_.store(std::min(now * 2, kLargest), std::memory_order_relaxed);
    return;
  }
  // Scales the size to 50 ms: 64 KB in 100 ms gives 32 KB, and in 40 ms gives 80 KB. The elapsed
  // time is above 25 ms here, so it cannot divide by zero.
  const double per_write_time = static_cast<double>(offered) *
                                std::chrono::duration<double>(kWriteTime).count() /
                                std::chrono::duration<double>(result.elapsed).count();
  const auto fitting = static_cast<std::size_t>(std::min(per_write_time, static_cast<double>(kLargest)));
  bytes_.store(std::clamp(fitting, kSmallest, kLargest), std::memory_order_relaxed);
}

void PipeRoom::Learn(int fd, std::size_t offered, std::chrono::steady_clock::duration elapsed, bool whole) {
  // Growing takes 25 ms or less but shrinking more than 50 ms, so a reader in between does not
  // make the room flip back and forth.
  const bool fast = whole && offered >= WriteSizer::kLargest && elapsed <= WriteSizer::kWriteTime / 2;
  if (state_ == State::kUsual && fast) {
    // Refused (EPERM over the user's limit): not asked again for this pipe.
    state_ = ::fcntl(fd, F_SETPIPE_SZ, static_cast<int>(kFast)) >= 0 ? State::kFast : State::kRefused;
  } else if (state_ == State::kFast && (!whole || elapsed > WriteSizer::kWriteTime)) {
    // EBUSY while the pipe holds more than the smaller room: next time.
    if (::fcntl(fd, F_SETPIPE_SZ, static_cast<int>(kUsual)) >= 0) state_ = State::kUsual;
  }
}

void IgnoreSigpipe() {
  struct sigaction current {};
  // Replaces only the default action; a handler the program has set stays in force.
  if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
  }
}

}  // namespace host
