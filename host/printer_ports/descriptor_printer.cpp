#include "host/printer_ports/descriptor_printer.h"

#include <unistd.h>

#include <cerrno>

#include "host/dos_files/dos_error.h"

namespace host {

namespace {

constexpr std::size_t kBufferBytes = 1 << 16;
constexpr int kReady = kStatusSelected | kStatusNotBusy;

}  // namespace

DescriptorPrinter::DescriptorPrinter(int fd, std::string name) : fd_(fd), name_(std::move(name)) {
  buffer_.reserve(kBufferBytes);
}

DescriptorPrinter::~DescriptorPrinter() {
  // The bytes were handed over as printed; keep them even when the run
  // ends early. A failure here has nobody left to tell.
  try {
    WriteOut();
  } catch (const DosError&) {
  }
}

std::size_t DescriptorPrinter::WriteSome(std::string_view bytes, int& status) {
  buffer_.append(bytes);
  if (buffer_.size() >= kBufferBytes) WriteOut();
  status = kReady;
  return bytes.size();
}

void DescriptorPrinter::Finish() { WriteOut(); }

void DescriptorPrinter::WriteOut() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      buffer_.clear();
      ThrowErrno(error, "write " + name_);
    }
    done += static_cast<std::size_t>(n);
    written_ += n;
  }
  buffer_.clear();
}

}  // namespace host
