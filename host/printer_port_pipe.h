#pragma once

#include <string>
#include <sys/types.h>

#include "host/printer_target.h"

namespace host {

// "|command": the bytes go to the standard input of a command that the user
// set, run by /bin/sh -c (for example "lp -d epson -o raw"). The command
// starts with the first byte of a run. A command that stops reading is a
// time-out after timeout_ms; one that ends before the run does is a
// time-out too, and the next write starts it again. Its output reaches the
// program's own output unless that is the terminal, where it would spoil
// the screen.
class PipePrinter : public PrinterTarget {
 public:
  PipePrinter(std::string command, int timeout_ms);
  ~PipePrinter() override;
  PipePrinter(const PipePrinter&) = delete;
  PipePrinter& operator=(const PipePrinter&) = delete;

  int Write(std::uint8_t byte) override { return WriteOneByte(byte); }
  std::size_t WriteSome(std::string_view bytes, int& status) override;
  // Ends the command's input and waits for it; a command that fails throws
  // DosError 57 (device input/output error), so the run is not taken for
  // printed.
  void Finish() override;

 private:
  void Start();
  // Closes the pipe and collects the command; returns its wait status.
  int Stop(bool wait);

  std::string command_;
  int timeout_ms_;
  int fd_ = -1;
  pid_t child_ = -1;
};

}  // namespace host
