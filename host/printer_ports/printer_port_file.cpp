#include "host/printer_ports/printer_port_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/dos_files/dos_error.h"
#include "host/dos_files/dos_files.h"

namespace host {

namespace {

// Two buffers of this size: enough for the kernel to take large blocks,
// small beside the memory the program needs anyway. (Writes of 2 MB to a
// file on ext4 take the kernel several times as long per byte.)
constexpr std::size_t kBufferBytes = 1 << 19;
constexpr int kFileStatus = kStatusSelected | kStatusNotBusy;

}  // namespace

FilePrinter::FilePrinter(std::string path) : path_(std::move(path)) {
  // Opened at once, so that a file that cannot be created is reported
  // before the first byte of the run.
  Open();
  buffer_.reserve(kBufferBytes);
}

void FilePrinter::Open() {
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  // A missing directory is "path not found", as DOS reports it.
  if (fd_ < 0) ThrowErrno(errno == ENOENT ? ENOTDIR : errno, "create " + path_);
  std::lock_guard lock(mutex_);
  error_ = 0;
}

FilePrinter::~FilePrinter() {
  // The bytes were handed over as printed; keep them even when the program
  // ends in the middle of a run. A failure here has nobody left to tell.
  try {
    if (fd_ >= 0) {
      HandOver();
      Drain();
    }
  } catch (const DosError&) {
  }
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (writer_.joinable()) writer_.join();
  if (fd_ >= 0) ::close(fd_);
}

void FilePrinter::WriterLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return pending_ || stopping_; });
    if (!pending_) return;
    const int fd = fd_;
    lock.unlock();
    int error = 0;
    std::size_t done = 0;
    while (done < writing_.size()) {
      const ssize_t n = ::write(fd, writing_.data() + done, writing_.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        error = errno;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    lock.lock();
    writing_.clear();
    pending_ = false;
    if (error != 0 && error_ == 0) error_ = error;
    changed_.notify_all();
  }
}

void FilePrinter::Drain() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !pending_; });
  if (error_ != 0) {
    const int error = error_;
    error_ = 0;
    lock.unlock();
    ThrowErrno(error, "write " + path_);
  }
}

void FilePrinter::HandOver() {
  if (buffer_.empty()) return;
  Drain();
  {
    std::lock_guard lock(mutex_);
    writing_.swap(buffer_);
    pending_ = true;
  }
  buffer_.clear();
  buffer_.reserve(kBufferBytes);
  if (!writer_.joinable()) {
    writer_ = std::thread([this] {
      // Signals that end the program are the run's thread's to take.
      const EndingSignalsHeld held;
      WriterLoop();
    });
  }
  changed_.notify_all();
}

std::size_t FilePrinter::GatherBytes() const {
  return kBufferBytes;
}

std::size_t FilePrinter::WriteSome(std::string_view bytes, int& status) {
  status = kFileStatus;
  const std::size_t taken = bytes.size();
  // A target used for a further run writes the file anew.
  if (fd_ < 0) Open();
  if (buffer_.empty() && bytes.size() >= kBufferBytes) {
    // A buffer's worth from a sender that gathers on a thread of its own:
    // written now, after what was handed over before.
    Drain();
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        ThrowErrno(errno, "write " + path_);
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return taken;
  }
  while (!bytes.empty()) {
    const std::size_t room = kBufferBytes - std::min(buffer_.size(), kBufferBytes);
    const std::size_t part = std::min(room, bytes.size());
    buffer_.append(bytes.substr(0, part));
    bytes.remove_prefix(part);
    if (buffer_.size() >= kBufferBytes) HandOver();
  }
  return taken;
}

void FilePrinter::Finish() {
  if (fd_ < 0) return;
  HandOver();
  Drain();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) ThrowErrno(errno, "close " + path_);
}

}  // namespace host
