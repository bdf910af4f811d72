#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "host/printer_ports/printer_target.h"

namespace host {

// A printer that is a file: created or emptied when the target is opened
// (at the start of a print run) and written from its first byte. A file
// never times out; a failing write (a full disk) throws DosError, from that
// write, the write after it or Finish(). Bytes are collected in a buffer,
// and a full buffer is written by a writer thread while the run fills the
// next, so that building the printout and the kernel's copying overlap. A
// sender that gathers (GatherBytes: the print run, whose own thread writes
// what it gathered) hands over a buffer's worth at a time, which is
// written at once instead of being copied again.
class FilePrinter : public PrinterTarget {
 public:
  explicit FilePrinter(std::string path);
  ~FilePrinter() override;
  FilePrinter(const FilePrinter&) = delete;
  FilePrinter& operator=(const FilePrinter&) = delete;

  int Write(std::uint8_t byte) override { return WriteOneByte(byte); }
  std::size_t WriteSome(std::string_view bytes, int& status) override;
  // Writes of 512 KB: larger ones cost the kernel more per byte here.
  std::size_t GatherBytes() const override;
  // Writes what the buffers hold and closes the file; a further write
  // starts the file anew.
  void Finish() override;

 private:
  void Open();
  // Hands the filled buffer to the writer thread.
  void HandOver();
  // Waits until the writer thread has written everything handed over;
  // throws the error of a failed write.
  void Drain();
  void WriterLoop();

  std::string path_;
  int fd_ = -1;
  std::string buffer_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::string writing_;   // handed over, being written
  bool pending_ = false;  // writing_ holds bytes not yet written
  bool stopping_ = false;
  int error_ = 0;  // errno of a failed write
  std::thread writer_;
};

}  // namespace host
