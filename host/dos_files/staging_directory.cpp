/*
 * Unpacked files wait in a temporary directory inside their destination, so moving one is a rename
 * within the parent, not a copy. Files() tells the caller what was unpacked, and MoveIntoParent()
 * then places one file per call under its final name. What has not been moved when the object is
 * destroyed goes with the directory.
 */
#include "host/dos_files/staging_directory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "host/dos_files/dos_error.h"

namespace host {

namespace {

// ASCII letters alone change and no locale is consulted, so the bytes of a UTF-8 name outside
// ASCII must match exactly.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// A directory that cannot be opened gives the same empty list as an empty one.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr) return names;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

mode_t UserUmask() {
  // umask() can only be read by setting it; the program is single-threaded.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

std::string Join(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

}  // namespace

StagingDirectory::StagingDirectory(const std::string& parent) : parent_(parent.empty() ? "/" : parent) {
  // mkdtemp() replaces the X's in place, so afterwards pattern holds the real path.
  std::string pattern = Join(parent_, ".staging.XXXXXX");
  if (::mkdtemp(pattern.data()) == nullptr) ThrowErrno(errno, "mkdir " + pattern);
  path_ = pattern;
}

StagingDirectory::~StagingDirectory() {
  // With an error code, a failed removal is dropped instead of being thrown out of the destructor.
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

std::vector<StagingDirectory::File> StagingDirectory::Files() const {
  std::vector<File> files;
  for (const std::string& name : Names(path_)) {
    struct stat st {};
    // lstat() does not follow links, so a symbolic link is left out, as is an entry that vanished
    // since the listing.
    if (::lstat(Join(path_, name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    files.push_back({name, static_cast<std::int64_t>(st.st_size)});
  }
  return files;
}

void StagingDirectory::MoveIntoParent(const std::string& name, const std::string& final_name, bool program) {
  if (final_name.empty() || final_name == "." || final_name == ".." ||
      final_name.find('/') != std::string::npos) {
    throw DosError(ErrorCode::kBadFileName, "bad file name " + final_name);
  }
  const std::string from = Join(path_, name);
  const std::string to = Join(parent_, final_name);
  const mode_t mode = (program ? 0755 : 0644) & ~UserUmask();
  // The mode is set before the rename, so the file never stands in the parent with its staging
  // mode. With umask 027 a program gets 0750 and another file 0640.
  if (::chmod(from.c_str(), mode) != 0) ThrowErrno(errno, "chmod " + from);
  if (::rename(from.c_str(), to.c_str()) != 0) ThrowErrno(errno, "rename " + from + " to " + to);
  const std::string upper = Upper(final_name);
  // Older spellings go after the rename, so a failed rename leaves them alone. Moving in
  // "Report.txt" deletes a regular file "REPORT.TXT", but a directory of that name stays.
  for (const std::string& other : Names(parent_)) {
    if (other == final_name || Upper(other) != upper) continue;
    struct stat st {};
    const std::string path = Join(parent_, other);
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) != 0) {
      ThrowErrno(errno, "delete " + path);
    }
  }
}

}  // namespace host
