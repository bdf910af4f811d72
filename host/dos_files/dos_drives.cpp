/*
 * Answers which drive letters exist and turns Linux paths into DOS ones, using the letters of
 * DriveMap and the directories of DriveRoot. It keeps no state of its own between calls.
 */
#include "host/dos_files/dos_drives.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "host/dos_files/dos_files.h"

namespace host {

namespace {

char UpperLetter(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The path with symbolic links and "." / ".." resolved as far as it exists.
std::string Canonical(std::string_view path) {
  // With an error_code the call reports a failure here instead of throwing, and the path is then
  // used as given.
  std::error_code error;
  const std::filesystem::path resolved =
      std::filesystem::weakly_canonical(std::filesystem::path(path), error);
  std::string text = error ? std::string(path) : resolved.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

std::vector<char> MappedDrives() {
  std::vector<char> drives;
  for (const auto& entry : DriveMap()) drives.push_back(entry.first);
  return drives;
}

bool DriveExists(char drive) {
  drive = UpperLetter(drive);
  if (drive < 'A' || drive > 'Z') return false;
  if (std::getenv("QUERNO_DRIVES") != nullptr) {
    const std::vector<char> drives = MappedDrives();
    if (std::find(drives.begin(), drives.end(), drive) == drives.end()) return false;
  }
  struct stat st {};
  // stat follows symbolic links, so a root that links to a directory counts as existing.
  return ::stat(DriveRoot(drive).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ToDosPath(std::string_view path) {
  const std::string target = Canonical(path);
  char best_drive = 0;
  std::size_t best_length = 0;
  for (const char drive : MappedDrives()) {
    const std::string root = Canonical(DriveRoot(drive));
    // The character after the root must be a slash; otherwise /media/floppy2 would pass as lying
    // inside /media/floppy.
    const bool inside = root == "/" || target == root ||
                        (target.size() > root.size() && target.compare(0, root.size(), root) == 0 &&
                         target[root.size()] == '/');
    // A root of "/" counts as length 0, so any longer match beats it and the leading slash stays
    // in the rest: with C=/, /etc gives C:\etc.
    const std::size_t length = root == "/" ? 0 : root.size();
    // The test for no drive yet lets a root of length 0 win at first.
    if (inside && (best_drive == 0 || length > best_length)) {
      best_drive = drive;
      best_length = length;
    }
  }
  if (best_drive == 0) return std::string(path);
  std::string rest = target.substr(best_length);
  std::replace(rest.begin(), rest.end(), '/', '\\');
  if (rest.empty() || rest[0] != '\\') rest.insert(rest.begin(), '\\');
  return std::string(1, best_drive) + ":" + rest;
}

}  // namespace host
