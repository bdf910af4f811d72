#pragma once

// A fresh empty directory that is the current directory while the object
// lives, so that files a test writes (QUERNO.PRO, fonts, printouts) are its
// own and none is left behind. On destruction the previous current
// directory comes back and the directory is removed with all it holds.
// Tests that must sit elsewhere (a deeper directory, "/") may change the
// current directory meanwhile: the old one still comes back.

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace test_support {

class TempDirectory {
 public:
  // `prefix` names the directory in the temporary directory, to tell
  // which tests left one when a run was killed.
  explicit TempDirectory(const std::string& prefix = "querno") {
    std::string name = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(name.data()) == nullptr) {
      throw std::runtime_error("cannot make a temporary directory " + name);
    }
    path_ = name;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~TempDirectory() {
    // A destructor may not throw: a test that removed its directory or the
    // old one still ends cleanly.
    std::error_code ignored;
    std::filesystem::current_path(old_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  // The directory's absolute path.
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path old_;
};

}  // namespace test_support
