/*
 * Drains the descriptor to its end inside the constructor, so path() and length() describe a
 * complete copy.
 */
#include "host/dos_files/input_copy.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "host/dos_files/dos_error.h"

namespace host {

InputCopy::InputCopy(int fd) {
  fd_ = ::memfd_create("querno-input", MFD_CLOEXEC);
  if (fd_ < 0) ThrowErrno(errno, "make a copy of standard input");
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      // Saved because close() may change errno; closed here because a throwing constructor never
      // runs its destructor.
      const int error = errno;
      ::close(fd_);
      ThrowErrno(error, "read standard input");
    }
    ssize_t done = 0;
    // write() may take less than asked: 4096 of 65536 leaves 61440 for the next turn.
    while (done < got) {
      const ssize_t put = ::write(fd_, buffer.data() + done, static_cast<std::size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        ::close(fd_);
        ThrowErrno(error, "copy standard input");
      }
      done += put;
    }
    length_ += got;
  }
  // Opening this name starts at offset 0, though fd_ stands at the end.
  path_ = "/proc/self/fd/" + std::to_string(fd_);
}

InputCopy::~InputCopy() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace host
