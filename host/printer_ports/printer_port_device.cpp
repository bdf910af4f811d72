#include "host/printer_ports/printer_port_device.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "host/dos_files/dos_error.h"
#include "host/printer_ports/printer_port_stream.h"

namespace host {

DevicePrinter::DevicePrinter(std::string path, int timeout_ms)
    : path_(std::move(path)), timeout_ms_(timeout_ms) {
  IgnoreSigpipe();
}

DevicePrinter::~DevicePrinter() {
  Close();
}

bool DevicePrinter::Open() {
  if (fd_ >= 0) return true;
  fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ >= 0) return true;
  const int error = errno;
  // Not allowed to write to it: waiting will not help.
  if (error == EACCES || error == EPERM || error == EROFS || error == EISDIR)
    ThrowErrno(error, "open printer " + path_);
  // ENXIO (a FIFO without a reader, a port without a device), ENODEV,
  // ENOENT (a USB printer's node disappears when it is unplugged), EBUSY:
  // reported as a time-out and tried again after the user's Enter.
  return false;
}

void DevicePrinter::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int DevicePrinter::Status(bool timed_out) const {
  int lp_status = 0;
  const bool answered = fd_ >= 0 && ::ioctl(fd_, LPGETSTATUS, &lp_status) == 0;
  if (timed_out) {
    // Only 1 and 17 make the sender try again, and the byte was not taken:
    // whatever else the lines say (paper out, error), this is a time-out.
    return kStatusTimeOut |
           (answered && (BiosStatusFromLp(lp_status) & kStatusSelected) != 0 ? kStatusSelected : 0);
  }
  return answered ? BiosStatusFromLp(lp_status) : (kStatusSelected | kStatusNotBusy);
}

std::size_t DevicePrinter::WriteSome(std::string_view bytes, int& status) {
  if (bytes.empty()) {
    status = kStatusSelected | kStatusNotBusy;
    return 0;
  }
  if (!Open()) {
    status = kStatusTimeOut;
    return 0;
  }
  const StreamWrite result = WriteWithTimeout(fd_, bytes, timeout_ms_);
  sizer_.Learn(bytes.size(), result);
  switch (result.outcome) {
    case StreamWrite::Outcome::kAll:
      status = Status(false);
      break;
    case StreamWrite::Outcome::kTimedOut:
    case StreamWrite::Outcome::kOutOfPaper:
      status = Status(true);
      break;
    case StreamWrite::Outcome::kGone:
      Close();
      status = kStatusTimeOut;
      break;
  }
  return result.taken;
}

void DevicePrinter::Finish() {
  Close();
}

int BiosStatusFromLp(int lp_status) {
  // clang-format off
  constexpr int kActiveLow = 0x40 | 0x08;  // LP_PACK, LP_PERRORP
  constexpr int kLines     = 0xF8;         // busy, ack, paper out, selected, error
  // clang-format on
  return (lp_status & kLines) ^ kActiveLow;
}

}  // namespace host
