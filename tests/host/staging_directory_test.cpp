/*
 * Creates staging directories inside temporary parents and follows the life of one: it gets a
 * hidden name, is filled with files, has files moved out to its parent, and is removed on
 * destruction. The inner blocks matter, since the checks after them look at what the destructor
 * leaves behind.
 */
#include "host/dos_files/staging_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "host/dos_files/dos_error.h"
#include "tests/support/files.h"
#include "tests/support/temp_directory.h"

namespace host {
namespace {

namespace fs = std::filesystem;

TEST(StagingDirectory, IsHiddenInsideItsParentAndGoesWithWhatItHolds) {
  test_support::TempDirectory dir{"staging_test"};
  std::string path;
  {
    StagingDirectory staging(dir.path().string());
    path = staging.path();
    EXPECT_EQ(fs::path(path).parent_path(), dir.path());
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(fs::path(path).filename().string().rfind(".staging.", 0), 0u);
    test_support::WriteFile(fs::path(path) / "querno", std::string(100, 'p'));
    fs::create_directory(fs::path(path) / "sub");
    ASSERT_EQ(staging.Files().size(), 1u) << "only regular files are listed";
    EXPECT_EQ(staging.Files()[0].name, "querno");
    EXPECT_EQ(staging.Files()[0].size, 100);
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(StagingDirectory, MovesUnderTheFinalNameReplacingTheSameNameInAnotherCase) {
  test_support::TempDirectory dir{"staging_test"};
  test_support::WriteFile(dir.path() / "normal.fnt", "old");
  // This longer name merely begins like the target and has to survive the replacement.
  test_support::WriteFile(dir.path() / "NORMAL.FNT.BAK", "kept");
  // The umask decides the modes expected below: 0666 less 022 is 0644, and 0777 less 022 is 0755.
  // It belongs to the whole process, so it is put back after the block.
  const mode_t old_umask = ::umask(022);
  {
    StagingDirectory staging(dir.path().string());
    test_support::WriteFile(fs::path(staging.path()) / "normal.fnt", "new");
    test_support::WriteFile(fs::path(staging.path()) / "querno", "program");
    staging.MoveIntoParent("normal.fnt", "NORMAL.FNT", false);
    staging.MoveIntoParent("querno", "querno", true);
    EXPECT_THROW(staging.MoveIntoParent("querno", "../x", true), DosError);
    EXPECT_THROW(staging.MoveIntoParent("querno", "..", true), DosError);
  }
  ::umask(old_umask);
  EXPECT_EQ(test_support::ReadFile(dir.path() / "NORMAL.FNT"), "new");
  EXPECT_FALSE(fs::exists(dir.path() / "normal.fnt")) << "the older copy under the same DOS name";
  EXPECT_EQ(test_support::ReadFile(dir.path() / "NORMAL.FNT.BAK"), "kept");
  EXPECT_EQ(fs::status(dir.path() / "NORMAL.FNT").permissions(), fs::perms(0644));
  EXPECT_EQ(fs::status(dir.path() / "querno").permissions(), fs::perms(0755));
}

TEST(StagingDirectory, ADirectoryThatCannotHoldOneSaysSo) {
  EXPECT_THROW(StagingDirectory("/nonexistent/dir"), DosError);
}

}  // namespace
}  // namespace host
