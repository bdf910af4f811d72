#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/printer_ports/printer_target.h"

namespace host {

// A printer that is an open descriptor the program was handed, such as the
// standard output of a CUPS filter, which is the pipe to the backend.
// Bytes are collected and written in large blocks; a write waits as long as
// the reader needs (the reader owns the pace, as a backend does), so the
// target never times out. A failed write (the reader gone, a full disk)
// throws DosError. The descriptor is not closed.
class DescriptorPrinter : public PrinterTarget {
 public:
  DescriptorPrinter(int fd, std::string name);
  ~DescriptorPrinter() override;
  DescriptorPrinter(const DescriptorPrinter&) = delete;
  DescriptorPrinter& operator=(const DescriptorPrinter&) = delete;

  int Write(std::uint8_t byte) override { return WriteOneByte(byte); }
  std::size_t WriteSome(std::string_view bytes, int& status) override;
  // Writes what the buffer holds.
  void Finish() override;

  // Every byte written to the descriptor so far.
  std::int64_t bytes_written() const { return written_; }

 private:
  void WriteOut();

  int fd_;
  std::string name_;
  std::string buffer_;
  std::int64_t written_ = 0;
};

}  // namespace host
