#pragma once

// Standard output replaced by a descriptor for the life of an object, for
// tests of what goes to standard output (the "-" printer target).

#include <unistd.h>

#include <cstdio>

namespace test_support {

// Standard output replaced by `fd` for the life of the object.
class StandardOutputAs {
 public:
  explicit StandardOutputAs(int fd) : saved_(::dup(STDOUT_FILENO)) {
    std::fflush(stdout);
    ::dup2(fd, STDOUT_FILENO);
  }
  ~StandardOutputAs() {
    std::fflush(stdout);
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
  }
  StandardOutputAs(const StandardOutputAs&) = delete;
  StandardOutputAs& operator=(const StandardOutputAs&) = delete;

 private:
  int saved_;
};

}  // namespace test_support
