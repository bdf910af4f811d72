#pragma once

#include <string>

#include "host/printer_ports/printer_port_stream.h"
#include "host/printer_ports/printer_target.h"

namespace host {

// "-": the bytes go to standard output, into whatever the caller set up with
// "> FILE" or "| COMMAND" (a pipe to lp); the CUPS filter's printer too,
// whose standard output is the pipe to the backend. Standard output is
// written where it stands, never truncated and never closed, so the runs of
// one program (several files, copies) follow one another. Bytes are
// gathered into large writes; a write waits as long as the reader needs (the
// reader owns the pace, as a backend does), so a slow reader is no
// time-out. A reader that has gone away (EPIPE) is a time-out, so a run
// without anybody to answer is given up; other write failures (a full disk
// behind "> FILE") throw DosError. A pipe whose reader keeps up gets more
// room (PipeRoom).
//
// Pre: standard output is not a terminal (StandardOutputIsTerminal): the
// bytes would spoil it.
class StdoutPrinter : public PrinterTarget {
 public:
  StdoutPrinter();
  ~StdoutPrinter() override;
  StdoutPrinter(const StdoutPrinter&) = delete;
  StdoutPrinter& operator=(const StdoutPrinter&) = delete;

  int Write(std::uint8_t byte) override { return WriteOneByte(byte); }
  std::size_t WriteSome(std::string_view bytes, int& status) override;
  // Output strings come gathered into writes of this size.
  std::size_t GatherBytes() const override;
  // Writes what the buffer holds; throws DosError 57 when the reader has
  // gone away, so the run is not taken for printed.
  void Finish() override;

 private:
  // False when the reader has gone away.
  bool Flush();
  // Writes `bytes` until they are written or the reader has gone away;
  // returns how many were written.
  std::size_t WriteOut(std::string_view bytes);

  std::string buffer_;
  bool gone_ = false;
  bool pipe_ = false;  // standard output is a pipe, whose room grows for a fast reader
  PipeRoom room_;
};

// True when the process's standard output is a terminal.
bool StandardOutputIsTerminal();

}  // namespace host
