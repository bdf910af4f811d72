/*
 * Text that arrives as a stream is copied whole into a file that has no name, so that it can be
 * read at positions. SpoolText() turns a name into a descriptor and passes it to
 * SpoolDescriptor(), which decides whether a copy is needed. Descriptors held on the way are
 * closed when a step throws.
 */
#include "host/dos_files/text_stream.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "host/dos_files/dos_error.h"

namespace host {

namespace {

constexpr std::size_t kCopyBytes = 1 << 16;

// A descriptor that is closed unless it is let go.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Gives up ownership: with fd_ at -1 the destructor closes nothing.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

std::string ScratchDirectory() {
  const char* tmpdir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. Trailing slashes are then cut, "/var/tmp//" to "/var/tmp",
  // but a lone "/" stays.
  std::string directory = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  return directory;
}

// An open file without a name in the scratch directory, or in memory when
// the scratch directory can hold none.
int NamelessScratchFile() {
  const std::string directory = ScratchDirectory();
#ifdef O_TMPFILE
  // A file system may not support O_TMPFILE; a failure here leads on to the named file below, not
  // to an error.
  const int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  std::string pattern = directory + "/querno-text-XXXXXX";
  const int made = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (made >= 0) {
    ::unlink(pattern.c_str());
    return made;
  }
  // Kept because memfd_create() may overwrite errno; the error reported is the directory's.
  const int error = errno;
  const int in_memory = ::memfd_create("querno-text", MFD_CLOEXEC);
  if (in_memory >= 0) return in_memory;
  ThrowErrno(error, "create a scratch file in " + directory);
}

void CopyAll(int from, int to, const std::string& what) {
  std::string buffer(kCopyBytes, '\0');
  for (;;) {
    const ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n == 0) return;
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, "read " + what);
    }
    // write() may take less than it is offered: if 40000 of 65536 bytes go, the next turn offers
    // the remaining 25536.
    for (ssize_t done = 0; done < n;) {
      const ssize_t written = ::write(to, buffer.data() + done, static_cast<std::size_t>(n - done));
      if (written < 0) {
        if (errno == EINTR) continue;
        ThrowErrno(errno, "write the scratch copy of " + what);
      }
      done += written;
    }
  }
}

}  // namespace

bool IsStreamText(std::string_view name) {
  if (name == kStandardInputName) return true;
  struct stat st {};
  // stat() follows links, so /dev/stdin is judged by what it leads to. A name that cannot be
  // looked up is no stream.
  if (::stat(ToHostPath(name).c_str(), &st) != 0) return false;
  return S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode);
}

InputFile SpoolText(std::string_view name) {
  if (name == kStandardInputName) return SpoolDescriptor(STDIN_FILENO, "standard input");
  const std::string path = ToHostPath(name);
  // Closed on return, which is fine for the result: SpoolDescriptor() hands on a duplicate or a
  // scratch file, never this descriptor.
  const Descriptor source(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (source.get() < 0) ThrowErrno(errno, "open " + path);
  return SpoolDescriptor(source.get(), path);
}

InputFile SpoolDescriptor(int fd, const std::string& what) {
  struct stat st {};
  // A regular file already read in part fails the offset test and is copied from where it stands,
  // so the bytes before that do not reappear.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::lseek(fd, 0, SEEK_CUR) == 0) {
    // The caller keeps fd open, so the InputFile gets a descriptor of its own.
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) ThrowErrno(errno, "read " + what);
    return InputFile::Adopt(copy, what);
  }
  Descriptor scratch(NamelessScratchFile());
  CopyAll(fd, scratch.get(), what);
  return InputFile::Adopt(scratch.release(), what);
}

}  // namespace host
