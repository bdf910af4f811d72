#pragma once

#include <cstdint>
#include <string>

namespace host {

// A copy of everything a descriptor (standard input) delivers, kept in an
// anonymous file (memfd) that needs no writable folder and goes when the
// copy is destroyed. path() names it for opening, like any file, so that a
// reader that goes back and forth in its input (the print run reads each
// page twice) can read a pipe. Throws DosError when the descriptor cannot
// be read or the copy not made.
class InputCopy {
 public:
  explicit InputCopy(int fd);
  ~InputCopy();
  InputCopy(const InputCopy&) = delete;
  InputCopy& operator=(const InputCopy&) = delete;

  // "/proc/self/fd/N": the copy, opened afresh by whoever opens the name.
  const std::string& path() const { return path_; }
  std::int64_t length() const { return length_; }

 private:
  int fd_ = -1;
  std::string path_;
  std::int64_t length_ = 0;
};

}  // namespace host
