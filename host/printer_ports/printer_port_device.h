#pragma once

#include <string>

#include "host/printer_ports/printer_port_stream.h"
#include "host/printer_ports/printer_target.h"

namespace host {

// A character device (/dev/usb/lp0, /dev/lp0) or a named pipe. The kernel's
// usblp driver never times a write out, and lp retries for ever unless told
// otherwise, so the descriptor is opened with O_NONBLOCK and every write
// waits at most timeout_ms for progress. A device that is not there (no
// reader on the FIFO, a printer unplugged) or that stops taking bytes is a
// time-out; the next write opens it again, so the user can reconnect it and
// press Enter.
class DevicePrinter : public PrinterTarget {
 public:
  DevicePrinter(std::string path, int timeout_ms);
  ~DevicePrinter() override;
  DevicePrinter(const DevicePrinter&) = delete;
  DevicePrinter& operator=(const DevicePrinter&) = delete;

  int Write(std::uint8_t byte) override { return WriteOneByte(byte); }
  std::size_t WriteSome(std::string_view bytes, int& status) override;
  // As much as the device or pipe has lately taken in one write.
  std::size_t GatherBytes() const override { return sizer_.bytes(); }
  // Closes the device, so that a reader of a FIFO sees the end of the run.
  void Finish() override;

 private:
  bool Open();
  void Close();
  // The status after a write: the device's lines where it answers
  // LPGETSTATUS; `timed_out` adds the time-out bit.
  int Status(bool timed_out) const;

  std::string path_;
  int timeout_ms_;
  int fd_ = -1;
  WriteSizer sizer_;
};

// The status byte of the BIOS printer service for a status read with the
// LPGETSTATUS ioctl: the kernel hands over the port's status lines as they
// are, with acknowledge (0x40) and error (0x08) active low (linux/lp.h),
// while the BIOS reports 64 acknowledge and 8 I/O error when they are
// asserted. The three low bits are not status lines.
int BiosStatusFromLp(int lp_status);

}  // namespace host
