#include "host/dos_files/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "host/dos_files/dos_error.h"
#include "host/dos_files/signal_cleanup.h"

namespace host {

namespace {

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && Upper(a) == Upper(b);
}

std::vector<std::string> ListDirectory(const std::string& dir) {
  std::vector<std::string> names;
  DIR* listing = ::opendir(dir.empty() ? "/" : dir.c_str());
  if (listing == nullptr) return names;
  while (const dirent* entry = ::readdir(listing)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

// Writes the whole of `bytes` to `fd`: at `offset` when one is given, else
// at the file's position. A failure is reported as writing `path`.
void WriteFully(int fd, std::string_view bytes, std::optional<std::int64_t> offset, const std::string& path) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = !offset ? ::write(fd, bytes.data() + done, bytes.size() - done)
                              : ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                         static_cast<off_t>(*offset) + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, "write " + path);
    }
    done += static_cast<std::size_t>(n);
  }
}

// Reads up to `count` bytes of `fd` from `offset` into `bytes`, fewer only
// where the file ends. A failure is reported as reading `path`.
void ReadFullyAt(int fd, std::int64_t offset, std::size_t count, std::string& bytes,
                 const std::string& path) {
  bytes.resize(count);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n =
        ::pread(fd, bytes.data() + done, count - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, "read " + path);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.empty() ? "/" : path.c_str(), &st) == 0;
}

// Joins `dir` and a component, matching the component the DOS way.
std::string ResolveComponent(const std::string& dir, const std::string& component) {
  std::string exact = dir + "/" + component;
  if (component == "." || component == ".." || Exists(exact)) return exact;
  for (const std::string& name : ListDirectory(dir)) {
    if (SameIgnoringCase(name, component)) return dir + "/" + name;
  }
  return exact;
}

bool IsRegular(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.empty() ? "/" : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void SplitLast(const std::string& path, std::string& dir, std::string& last) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) {
    // assign() rather than = "...": gcc 12 at -O3 warns falsely (-Wrestrict) on the latter.
    dir.assign(1, '.');
    last = path;
  } else {
    dir = path.substr(0, slash);
    last = path.substr(slash + 1);
  }
}

// The file that `path` leads to: symbolic links in its last component are
// followed (a link to a link too) to the file they name, which need not
// exist yet.
std::string FollowLinks(std::string path) {
  constexpr int kMostLinks = 40;  // as the kernel's own limit
  for (int links = 0; links < kMostLinks; ++links) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) ThrowErrno(errno, "read link " + path);
    if (static_cast<std::size_t>(n) >= target.size()) continue;  // the link changed meanwhile: read it again
    target.resize(static_cast<std::size_t>(n));
    if (target.empty() || target.front() != '/') {
      const auto slash = path.rfind('/');
      if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    }
    path = std::move(target);
  }
  throw DosError(ErrorCode::kPathFileAccessError, path + ": too many symbolic links");
}

// A file the user may not write, or whose permissions grant nobody write
// (chmod a-w: read-only, as DOS knows it; the superuser could write it),
// is write-protected: it is not replaced. `shown` names it in the error.
void RequireWritablePath(const std::string& path, const std::string& shown) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if ((st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0) {
    throw DosError(ErrorCode::kPermissionDenied, "write " + shown + ": write protected");
  }
}

bool IsLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

std::vector<std::pair<char, std::string>> DriveMap() {
  std::vector<std::pair<char, std::string>> map;
  const char* value = std::getenv("QUERNO_DRIVES");
  if (value == nullptr) return map;
  std::string_view rest = value;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    std::string_view item = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    if (item.size() < 2 || item[1] != '=') continue;
    const char letter = Upper(item.substr(0, 1))[0];
    if (letter < 'A' || letter > 'Z') continue;
    const bool seen =
        std::any_of(map.begin(), map.end(), [letter](const auto& e) { return e.first == letter; });
    if (seen) continue;  // the first mapping of a letter counts
    std::string root(item.substr(2));
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    map.emplace_back(letter, root.empty() ? "/" : root);
  }
  return map;
}

std::string DriveRoot(char drive) {
  drive = Upper(std::string(1, drive))[0];
  for (const auto& [letter, root] : DriveMap()) {
    if (letter == drive) return root;
  }
  return "/";
}

std::string ToHostPath(std::string_view name) {
  std::string text(name);
  // Leading and trailing blanks carry no meaning in a DOS name.
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  std::replace(text.begin(), text.end(), '\\', '/');

  std::string base;
  if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
    base = DriveRoot(text[0]);
    if (base == "/") base.clear();
    text.erase(0, 2);
    if (!text.empty() && text[0] == '/') text.erase(0, 1);
  } else if (!text.empty() && text[0] == '/') {
    base.clear();
    text.erase(0, 1);
  } else {
    base = ".";
  }
  if (text.empty()) return base.empty() ? "/" : base;

  std::string path = base;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto slash = text.find('/', start);
    const std::string component =
        text.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!component.empty()) path = ResolveComponent(path, component);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (path.rfind("./", 0) == 0) path.erase(0, 2);
  if (path.empty()) path.assign(1, '/');
  return path;
}

bool WouldWrite(const std::string& target, std::string_view name) {
  struct stat target_st {};
  struct stat name_st {};
  const bool target_exists = ::stat(target.c_str(), &target_st) == 0;
  if (name == "-") {
    // A text read from standard input where it is (querno - /GO < FILE).
    return target_exists && ::fstat(STDIN_FILENO, &name_st) == 0 && S_ISREG(name_st.st_mode) &&
           target_st.st_dev == name_st.st_dev && target_st.st_ino == name_st.st_ino;
  }
  const std::string path = ToHostPath(name);
  const bool name_exists = ::stat(path.c_str(), &name_st) == 0;
  if (target_exists)
    return name_exists && target_st.st_dev == name_st.st_dev && target_st.st_ino == name_st.st_ino;
  if (name_exists) return false;
  std::string target_dir;
  std::string target_last;
  std::string name_dir;
  std::string name_last;
  SplitLast(target, target_dir, target_last);
  SplitLast(path, name_dir, name_last);
  if (!SameIgnoringCase(target_last, name_last)) return false;
  struct stat target_folder {};
  struct stat name_folder {};
  return ::stat(target_dir.empty() ? "/" : target_dir.c_str(), &target_folder) == 0 &&
         ::stat(name_dir.empty() ? "/" : name_dir.c_str(), &name_folder) == 0 &&
         target_folder.st_dev == name_folder.st_dev && target_folder.st_ino == name_folder.st_ino;
}

bool AnyWouldWrite(const std::string& dir, const std::function<bool(std::string_view)>& pick,
                   std::string_view name) {
  for (const std::string& entry : ListDirectory(dir)) {
    if (pick(entry) && WouldWrite((dir.empty() ? std::string() : dir) + "/" + entry, name)) return true;
  }
  return false;
}

bool FileExists(std::string_view name) {
  if (name.find_first_of("*?") != std::string_view::npos) return !FindFiles(name).empty();
  return IsRegular(ToHostPath(name));
}

bool DirectoryExists(std::string_view name) {
  return IsDirectory(ToHostPath(name));
}

std::vector<std::string> FindFiles(std::string_view pattern) {
  std::string dir;
  std::string last;
  SplitLast(ToHostPath(pattern), dir, last);
  std::vector<std::string> found;
  const std::string upper_pattern = Upper(last);
  const std::vector<std::string> names = ListDirectory(dir);
  std::vector<std::string> upper_names;
  upper_names.reserve(names.size());
  for (const std::string& name : names) upper_names.push_back(Upper(name));
  std::vector<std::string> sorted_upper = upper_names;
  std::sort(sorted_upper.begin(), sorted_upper.end());
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (::fnmatch(upper_pattern.c_str(), upper_names[i].c_str(), FNM_PERIOD) != 0) continue;
    if (!IsRegular(dir + "/" + names[i])) continue;
    // Two names that differ only in case would both read the same in upper
    // case, and both open the first of them: such names are reported as
    // they are spelled, so that each opens its own file.
    const auto same = std::equal_range(sorted_upper.begin(), sorted_upper.end(), upper_names[i]);
    found.push_back(same.second - same.first > 1 ? names[i] : upper_names[i]);
  }
  return found;
}

std::string CurrentDirectory() {
  std::string buffer(4096, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) ThrowErrno(errno, "current directory");
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  if (buffer == "/") return "";
  return buffer;
}

void ChangeDirectory(std::string_view name) {
  const std::string path = ToHostPath(name);
  if (::chdir(path.c_str()) != 0) ThrowErrno(errno == ENOENT ? ENOTDIR : errno, "chdir " + path);
}

void MakeDirectory(std::string_view name) {
  const std::string path = ToHostPath(name);
  if (::mkdir(path.c_str(), 0777) != 0) ThrowErrno(errno, "mkdir " + path);
}

std::int64_t FileLength(std::string_view name) {
  return InputFile(name).Length();
}

std::string ReadWholeFile(std::string_view name) {
  InputFile file(name);
  return file.ReadAt(0, static_cast<std::size_t>(file.Length()));
}

void ReplaceFile(std::string_view name, std::string_view bytes) {
  ReplacementFile file(name);
  file.Write(bytes);
  file.Commit();
}

void RenameFile(std::string_view from, std::string_view to) {
  const std::string from_path = ToHostPath(from);
  const std::string to_path = ToHostPath(to);
  if (Exists(to_path))
    throw DosError(ErrorCode::kFileAlreadyExists, "rename " + from_path + " to " + to_path + ": exists");
  if (::rename(from_path.c_str(), to_path.c_str()) != 0) ThrowErrno(errno, "rename " + from_path);
}

void LinkFile(std::string_view from, std::string_view to) {
  const std::string from_path = ToHostPath(from);
  const std::string to_path = ToHostPath(to);
  if (::link(from_path.c_str(), to_path.c_str()) == 0) return;
  const int error = errno;
  if (error != EPERM && error != EXDEV && error != EMLINK && error != ENOTSUP)
    ThrowErrno(error, "link " + from_path + " to " + to_path);
  if (Exists(to_path))
    throw DosError(ErrorCode::kFileAlreadyExists, "copy " + from_path + " to " + to_path + ": exists");
  ReplaceFile(to, ReadWholeFile(from));
}

void RequireWritable(std::string_view name) {
  const std::string path = ToHostPath(name);
  RequireWritablePath(FollowLinks(path), path);
}

void SetAside(std::string_view from, std::string_view to) {
  const std::string from_path = ToHostPath(from);
  if (!IsLink(from_path)) {
    RenameFile(from, to);
    return;
  }
  const std::string to_path = ToHostPath(to);
  if (Exists(to_path))
    throw DosError(ErrorCode::kFileAlreadyExists, "copy " + from_path + " to " + to_path + ": exists");
  ReplaceFile(to, ReadWholeFile(from));
}

void DeleteFile(std::string_view name) {
  const std::string path = ToHostPath(name);
  if (::unlink(path.c_str()) != 0) ThrowErrno(errno, "delete " + path);
}

std::int64_t FreeSpace(std::string_view name) {
  struct statvfs st {};
  const std::string path = ToHostPath(name);
  if (::statvfs(path.c_str(), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.f_bavail) * static_cast<std::int64_t>(st.f_frsize);
}

InputFile::InputFile(std::string_view name) : path_(ToHostPath(name)) {
  if (IsDirectory(path_)) throw DosError(ErrorCode::kPathFileAccessError, "open " + path_ + ": a directory");
  fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) ThrowErrno(errno, "open " + path_);
}

InputFile InputFile::Adopt(int fd, std::string description) {
  InputFile file;
  file.fd_ = fd;
  file.path_ = std::move(description);
  return file;
}

InputFile::~InputFile() {
  Close();
}

InputFile::InputFile(InputFile&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
  other.fd_ = -1;
}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

std::int64_t InputFile::Length() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) ThrowErrno(errno, "stat " + path_);
  return static_cast<std::int64_t>(st.st_size);
}

std::string InputFile::ReadAt(std::int64_t offset, std::size_t count) const {
  std::string bytes;
  ReadAt(offset, count, bytes);
  return bytes;
}

void InputFile::ReadAt(std::int64_t offset, std::size_t count, std::string& bytes) const {
  ReadFullyAt(fd_, offset, count, bytes, path_);
}

void InputFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

struct EndingSignalsHeld::Saved {
  sigset_t mask{};
};

EndingSignalsHeld::EndingSignalsHeld() : saved_(std::make_unique<Saved>()) {
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&ending, signal_number);
  ::pthread_sigmask(SIG_BLOCK, &ending, &saved_->mask);
}

EndingSignalsHeld::~EndingSignalsHeld() {
  ::pthread_sigmask(SIG_SETMASK, &saved_->mask, nullptr);
}

namespace {

// True when `fd` is still the file at `path` (it has not been removed, or
// removed and made anew, since it was opened).
bool StillNamed(int fd, const std::string& path) {
  struct stat open_st {};
  struct stat named_st {};
  return ::fstat(fd, &open_st) == 0 && ::stat(path.c_str(), &named_st) == 0 &&
         open_st.st_dev == named_st.st_dev && open_st.st_ino == named_st.st_ino;
}

int LockWithoutWaiting(int fd) {
  int result = 0;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result;
}

// "." NAME "." six letters or digits (mkostemp's), NAME ending in one of the
// extensions of the files the program replaces.
bool IsOwnTemporaryName(const std::string& name) {
  if (name.size() < 1 + 5 + 1 + 6 || name[0] != '.' || name[name.size() - 7] != '.') return false;
  for (std::size_t i = name.size() - 6; i < name.size(); ++i) {
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  }
  const std::string inner = Upper(name.substr(1, name.size() - 8));
  for (const char* extension : {".PRO", ".FNT", ".OLD", ".V1", ".$$$"}) {
    const std::string_view end(extension);
    if (inner.size() > end.size() && inner.compare(inner.size() - end.size(), end.size(), end) == 0)
      return true;
  }
  return false;
}

// Opens the file at `path` and takes its lock; -1 when it is missing or a
// live process holds it. A file removed by its holder between the open
// and the lock is not taken.
int TakeUnheld(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  if (LockWithoutWaiting(fd) != 0 || !StillNamed(fd, path)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

LockedScratchFile::LockedScratchFile(std::string_view name) : path_(ToHostPath(name)) {
  // A holder removes the file before it gives up its lock, so a file locked
  // here may have lost its name meanwhile: then it is made again.
  for (;;) {
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) ThrowErrno(errno == ENOENT ? ENOTDIR : errno, "create " + path_);
    // Where the file system keeps no locks (ENOLCK), the file is used
    // without one, as before locks.
    if (LockWithoutWaiting(fd) != 0 && errno == EWOULDBLOCK) {
      ::close(fd);
      return;  // held by another process
    }
    if (StillNamed(fd, path_)) {
      fd_ = fd;
      break;
    }
    ::close(fd);
  }
  Clear();
}

LockedScratchFile::~LockedScratchFile() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
}

void LockedScratchFile::Clear() {
  if (::ftruncate(fd_, 0) != 0) ThrowErrno(errno, "write " + path_);
  if (::lseek(fd_, 0, SEEK_SET) < 0) ThrowErrno(errno, "write " + path_);
}

void LockedScratchFile::Write(std::string_view bytes) {
  WriteFully(fd_, bytes, std::nullopt, path_);
}

std::string LockedScratchFile::ReadAt(std::int64_t offset, std::size_t count) const {
  std::string bytes;
  ReadFullyAt(fd_, offset, count, bytes, path_);
  return bytes;
}

bool ScratchFileInUse(std::string_view name) {
  const std::string path = ToHostPath(name);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const int fd = TakeUnheld(path);
  if (fd < 0) return ::lstat(path.c_str(), &st) == 0;  // held (or gone meanwhile)
  ::unlink(path.c_str());
  ::close(fd);
  return false;
}

int RemoveStaleTemporaries() {
  int removed = 0;
  for (const std::string& name : ListDirectory(".")) {
    if (!IsOwnTemporaryName(name)) continue;
    const int fd = TakeUnheld(name);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::unlink(name.c_str()) == 0) ++removed;
    ::close(fd);
  }
  return removed;
}

FilesInOneDirectory::FilesInOneDirectory(std::string_view first) {
  std::string last;
  SplitLast(ToHostPath(first), dir_, last);
  if (!dir_.empty() && dir_.front() != '/') working_directory_ = CurrentDirectory();
  for (std::string& name : ListDirectory(dir_)) upper_names_.emplace_back(Upper(name), std::move(name));
  // Of the entries that read the same in upper case, the first in byte
  // order (as the listing came) is the one a name finds.
  std::stable_sort(upper_names_.begin(), upper_names_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  upper_names_.erase(std::unique(upper_names_.begin(), upper_names_.end(),
                                 [](const auto& a, const auto& b) { return a.first == b.first; }),
                     upper_names_.end());
  const mode_t mask = ::umask(0);
  ::umask(mask);
  umask_ = mask;
}

std::string FilesInOneDirectory::HostPath(std::string_view name) const {
  std::string text(name);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  std::replace(text.begin(), text.end(), '\\', '/');
  const auto slash = text.rfind('/');
  std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
  if (slash == std::string::npos && last.size() >= 2 && last[1] == ':') last.erase(0, 2);  // "C:OUT.PNG"
  while (!last.empty() && last.front() == ' ') last.erase(0, 1);
  if (last.empty() || last == "." || last == "..") return ToHostPath(name);
  std::string path = dir_ + "/" + last;
  if (!Exists(path)) {
    const std::string upper = Upper(last);
    const auto found =
        std::lower_bound(upper_names_.begin(), upper_names_.end(), upper,
                         [](const auto& entry, const std::string& key) { return entry.first < key; });
    if (found != upper_names_.end() && found->first == upper) path = dir_ + "/" + found->second;
  }
  if (path.rfind("./", 0) == 0) path.erase(0, 2);
  return path;
}

ReplacementFile::ReplacementFile(std::string_view name, OnEndingSignal on_signal)
    : hold_(std::make_unique<EndingSignalsHeld>()), path_(ToHostPath(name)) {
  Create(nullptr, on_signal);
}

ReplacementFile::ReplacementFile(const FilesInOneDirectory& dir, std::string_view name,
                                 OnEndingSignal on_signal)
    : hold_(std::make_unique<EndingSignalsHeld>()), path_(dir.HostPath(name)) {
  Create(&dir, on_signal);
}

void ReplacementFile::Create(const FilesInOneDirectory* files, OnEndingSignal on_signal) {
  if (IsDirectory(path_)) throw DosError(ErrorCode::kPathFileAccessError, "write " + path_ + ": a directory");
  // A symbolic link stays one: the file it leads to is replaced, through a
  // temporary file beside that file.
  const std::string shown = path_;
  path_ = FollowLinks(path_);
  RequireWritablePath(path_, shown);
  std::string dir;
  std::string last;
  SplitLast(path_, dir, last);
  // Locked while it is written, so that a later start-up can tell a file
  // being written from one that a killed process left (RemoveStaleTemporaries).
  // One removed as stale between its making and its lock is made again.
  const std::string pattern = (dir.empty() ? std::string() : dir) + "/." + last + ".XXXXXX";
  // The signal handler runs wherever the working directory is by then.
  std::string absolute_prefix;
  if (on_signal == OnEndingSignal::kRemoveFile && pattern.front() != '/') {
    absolute_prefix = (files != nullptr && !files->working_directory_.empty() ? files->working_directory_
                                                                              : CurrentDirectory()) +
                      "/";
  }
  for (;;) {
    temp_path_ = pattern;
    fd_ = ::mkostemp(temp_path_.data(), O_CLOEXEC);
    if (fd_ < 0) ThrowErrno(errno == ENOENT ? ENOTDIR : errno, "create " + path_);
    const bool taken =
        LockWithoutWaiting(fd_) == 0 || errno != EWOULDBLOCK;  // no locks here: as before locks
    if (taken && StillNamed(fd_, temp_path_)) break;
    ::close(fd_);
  }
  // Keep the permissions an existing file had; new files get the usual 0666 & ~umask.
  struct stat st {};
  if (::stat(path_.c_str(), &st) == 0) {
    ::fchmod(fd_, st.st_mode & 07777);
  } else {
    mode_t mask = 0;
    if (files != nullptr) {
      mask = static_cast<mode_t>(files->umask_);
    } else {
      mask = ::umask(0);
      ::umask(mask);
    }
    ::fchmod(fd_, 0666 & ~mask);
  }
  if (on_signal == OnEndingSignal::kRemoveFile) {
    // The signals have waited since before the file was made, so none came
    // between its creation and its registration; from now on one removes
    // it.
    removal_ = std::make_unique<RemovedOnSignal>();
    if (removal_->Register(absolute_prefix + temp_path_)) hold_.reset();
  }
}

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(temp_path_.c_str());
  }
}

void ReplacementFile::Write(std::string_view bytes) {
  WriteFully(fd_, bytes, std::nullopt, path_);
}

void ReplacementFile::WriteAt(std::int64_t offset, std::string_view bytes) {
  WriteFully(fd_, bytes, offset, path_);
}

void ReplacementFile::Commit() {
  if (::fsync(fd_) != 0 && errno != EINVAL) ThrowErrno(errno, "write " + path_);
  Rename();
}

void ReplacementFile::CommitAll(std::vector<std::unique_ptr<ReplacementFile>>& files) {
  try {
    if (files.size() == 1) {
      files.front()->Commit();
    } else if (files.size() > 1) {
      // One sync of the file system puts every file's bytes on the disk
      // before any of them takes its name.
      if (::syncfs(files.front()->fd_) != 0) ThrowErrno(errno, "write " + files.front()->path_);
      for (const std::unique_ptr<ReplacementFile>& file : files) file->Rename();
    }
  } catch (...) {
    files.clear();
    throw;
  }
  files.clear();
}

void ReplacementFile::Rename() {
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp_path_.c_str());
    ThrowErrno(error, "write " + path_);
  }
  if (::rename(temp_path_.c_str(), path_.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp_path_.c_str());
    ThrowErrno(error, "rename into " + path_);
  }
  removal_.reset();
  hold_.reset();
}

}  // namespace host
