#pragma once

// The reading end of a FIFO for tests of the printer targets that write
// into one (a device, as a printer's node is written).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

namespace test_support {

// A reader of a FIFO on its own thread: opened at once (so that writers can
// open the FIFO), reading only after Start(), until the writer closes.
class FifoReader {
 public:
  explicit FifoReader(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_GE(fd_, 0);
  }
  ~FifoReader() {
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  void Start() {
    if (started_.exchange(true)) return;
    thread_ = std::thread([this] {
      char buffer[65536];
      for (;;) {
        pollfd waiting{fd_, POLLIN, 0};
        ::poll(&waiting, 1, 1000);
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) bytes_.append(buffer, static_cast<std::size_t>(n));
        if (n == 0) return;  // no writer any more
      }
    });
  }
  // Pre: the writer closes the FIFO.
  std::string Bytes() {
    Start();
    thread_.join();
    return bytes_;
  }
  // What the FIFO holds now; then the reader goes away.
  std::string TakeAndClose() {
    char buffer[65536];
    std::string bytes;
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<std::size_t>(n));
    ::close(fd_);
    fd_ = -1;
    return bytes;
  }

 private:
  int fd_ = -1;
  std::atomic<bool> started_{false};
  std::thread thread_;
  std::string bytes_;
};

}  // namespace test_support
