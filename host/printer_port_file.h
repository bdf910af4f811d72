#pragma once

#include <string>

#include "host/printer_target.h"

namespace host {

// A printer that is a file: created or emptied when the target is opened
// (at the start of a print run) and written from its first byte. A file
// never times out; a failing write (a full disk) throws DosError. Bytes are
// collected in a buffer and written in large blocks.
class FilePrinter : public PrinterTarget {
 public:
  explicit FilePrinter(std::string path);
  ~FilePrinter() override;
  FilePrinter(const FilePrinter&) = delete;
  FilePrinter& operator=(const FilePrinter&) = delete;

  int Write(std::uint8_t byte) override;
  std::size_t WriteSome(std::string_view bytes, int& status) override;
  // Writes what the buffer holds and closes the file; a further write
  // starts the file anew.
  void Finish() override;

 private:
  void Open();
  void Flush();

  std::string path_;
  int fd_ = -1;
  std::string buffer_;
};

}  // namespace host
