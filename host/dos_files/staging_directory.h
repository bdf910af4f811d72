#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// A hidden directory made inside a directory (`parent`, a Linux path) for
// files that are to appear there only once they are complete: an unpacking
// writes into it, and only when it succeeded are its files moved into the
// parent, one rename each. Destroyed, it is removed with whatever is still
// in it, so that a failed or abandoned unpacking leaves nothing behind and
// the parent's files as they were.
class StagingDirectory {
 public:
  // Throws DosError when the directory cannot be made (a full or read-only
  // disk, no permission).
  explicit StagingDirectory(const std::string& parent);
  ~StagingDirectory();
  StagingDirectory(const StagingDirectory&) = delete;
  StagingDirectory& operator=(const StagingDirectory&) = delete;

  const std::string& path() const { return path_; }

  struct File {
    std::string name;
    std::int64_t size = 0;
  };
  // The regular files directly inside, in byte order of their names.
  std::vector<File> Files() const;

  // Moves the file `name` of the staging directory into the parent as
  // `final_name`, replacing a file of that name. Its mode becomes 0755
  // (`program`) or 0644, less what the user's umask takes away. A file of
  // the parent whose name differs from `final_name` only in case is the
  // same name to the DOS way of matching names, and is removed: it was an
  // older copy of the same file. Throws DosError.
  void MoveIntoParent(const std::string& name, const std::string& final_name, bool program);

 private:
  std::string parent_;
  std::string path_;
};

}  // namespace host
