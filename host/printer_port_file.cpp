#include "host/printer_port_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/dos_error.h"

namespace host {

namespace {

constexpr std::size_t kBufferBytes = 1 << 16;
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
}

FilePrinter::~FilePrinter() {
  // The bytes were handed over as printed; keep them even when the program
  // ends in the middle of a run. A failure here has nobody left to tell.
  try {
    Flush();
  } catch (const DosError&) {
  }
  if (fd_ >= 0) ::close(fd_);
}

void FilePrinter::Flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      buffer_.clear();
      ThrowErrno(error, "write " + path_);
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

std::size_t FilePrinter::WriteSome(std::string_view bytes, int& status) {
  status = kFileStatus;
  // A target used for a further run writes the file anew.
  if (fd_ < 0) Open();
  if (buffer_.size() + bytes.size() > kBufferBytes) Flush();
  if (bytes.size() >= kBufferBytes) {
    buffer_.assign(bytes);
    Flush();
  } else {
    buffer_.append(bytes);
  }
  return bytes.size();
}

int FilePrinter::Write(std::uint8_t byte) {
  int status = 0;
  const char c = static_cast<char>(byte);
  WriteSome(std::string_view(&c, 1), status);
  return status;
}

void FilePrinter::Finish() {
  if (fd_ < 0) return;
  Flush();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) ThrowErrno(errno, "close " + path_);
}

}  // namespace host
