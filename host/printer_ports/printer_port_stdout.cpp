#include "host/printer_ports/printer_port_stdout.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "host/dos_files/dos_error.h"
#include "host/printer_ports/printer_port_stream.h"

namespace host {

namespace {

constexpr std::size_t kBufferBytes = 1 << 16;
constexpr std::size_t kGatherBytes = 1 << 19;
constexpr int kReadyStatus = kStatusSelected | kStatusNotBusy;

}  // namespace

bool StandardOutputIsTerminal() {
  return ::isatty(STDOUT_FILENO) == 1;
}

StdoutPrinter::StdoutPrinter() {
  // A reader that goes away must not end the program before it can say so.
  IgnoreSigpipe();
  buffer_.reserve(kBufferBytes);
  struct stat out {};
  pipe_ = ::fstat(STDOUT_FILENO, &out) == 0 && S_ISFIFO(out.st_mode);
}

StdoutPrinter::~StdoutPrinter() {
  // The bytes were handed over as printed; keep them even when the program
  // ends in the middle of a run. A failure here has nobody left to tell.
  try {
    Flush();
  } catch (const DosError&) {
  }
}

std::size_t StdoutPrinter::WriteOut(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size() && !gone_) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n >= 0) {
      done += static_cast<std::size_t>(n);
    } else if (errno == EPIPE) {
      gone_ = true;
    } else if (errno != EINTR) {
      const int error = errno;
      buffer_.clear();
      ThrowErrno(error, "write standard output");
    }
  }
  return done;
}

bool StdoutPrinter::Flush() {
  WriteOut(buffer_);
  buffer_.clear();
  return !gone_;
}

// Written with blocking writes, each of them one write() call however
// large: the larger, the fewer.
std::size_t StdoutPrinter::GatherBytes() const {
  return kGatherBytes;
}

std::size_t StdoutPrinter::WriteSome(std::string_view bytes, int& status) {
  status = kReadyStatus;
  if (gone_) {
    status = kStatusTimeOut;
    return 0;
  }
  if (buffer_.empty() && bytes.size() >= kBufferBytes) {
    // Gathered already: written as it stands, and answered for the byte
    // where the reader went away.
    const auto start = std::chrono::steady_clock::now();
    const std::size_t done = WriteOut(bytes);
    if (gone_) status = kStatusTimeOut;
    if (pipe_) room_.Learn(STDOUT_FILENO, bytes.size(), std::chrono::steady_clock::now() - start, !gone_);
    return done;
  }
  buffer_.append(bytes);
  if (buffer_.size() >= kBufferBytes && !Flush()) {
    // These bytes may be among those that never reached the reader.
    status = kStatusTimeOut;
    return 0;
  }
  return bytes.size();
}

void StdoutPrinter::Finish() {
  if (!Flush())
    throw DosError(ErrorCode::kDeviceIoError, "standard output was closed before the printout was whole");
}

}  // namespace host
