/*
 * Checks how QUERNO_DRIVES defines drive letters and how host paths are named by them. Tests set
 * the variable through Map, and TearDown removes it so that no map reaches a later test. The
 * mapped roots lie under root_, where SetUp makes some of them and leaves others missing on
 * purpose.
 */
#include "host/dos_files/dos_drives.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_directory.h"

namespace host {
namespace {

namespace fs = std::filesystem;

class DosDrivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(P("floppy/disk1"));
    fs::create_directories(P("home"));
    fs::create_directory_symlink(P("floppy"), P("link"));
  }
  void TearDown() override { ::unsetenv("QUERNO_DRIVES"); }
  void Map(const std::string& map) { ::setenv("QUERNO_DRIVES", map.c_str(), 1); }
  std::string P(const std::string& relative) const { return (root_.path() / relative).string(); }
  test_support::TempDirectory root_{"dos_drives_test"};
};

TEST_F(DosDrivesTest, WithoutAMapEveryLetterIsTheRoot) {
  ::unsetenv("QUERNO_DRIVES");
  EXPECT_TRUE(MappedDrives().empty());
  EXPECT_TRUE(DriveExists('C'));
  EXPECT_TRUE(DriveExists('z'));
  EXPECT_FALSE(DriveExists('1'));
  EXPECT_FALSE(DriveExists(' '));
  EXPECT_EQ(ToDosPath(P("floppy")), P("floppy")) << "no drive to name it by";
}

TEST_F(DosDrivesTest, WithAMapOnlyItsLettersWithExistingRootsExist) {
  // The lower-case "a" and the blank before "C" are accepted, and the second entry for C adds no
  // second letter. D is listed although its directory is missing, so being in MappedDrives does
  // not mean that DriveExists is true.
  Map("a=" + P("floppy") + ", C=" + P("home") + ",D=" + P("missing") + ",c=" + P("other"));
  EXPECT_EQ(MappedDrives(), (std::vector<char>{'A', 'C', 'D'}));
  EXPECT_TRUE(DriveExists('A'));
  EXPECT_TRUE(DriveExists('c'));
  EXPECT_FALSE(DriveExists('D')) << "its directory does not exist";
  EXPECT_FALSE(DriveExists('E')) << "not in the map";
}

TEST_F(DosDrivesTest, PathsInsideADriveTakeItsLetter) {
  // B's root lies inside A's, so floppy/disk1/x/y fits both: by A it would be A:\disk1\x\y, by B
  // it is B:\x\y. Paths such as home/q are never created, so a path need not exist to get its
  // letter.
  Map("A=" + P("floppy") + ",B=" + P("floppy/disk1") + ",C=" + P("home"));
  struct Case {
    std::string path;
    std::string dos;
  };
  // clang-format off
  const Case cases[] = {
    {P("floppy"),              "A:\\"},
    {P("floppy/"),             "A:\\"},
    {P("floppy/disk1"),        "B:\\"},      // the longer root wins
    {P("floppy/disk1/x/y"),    "B:\\x\\y"},
    {P("home/q"),              "C:\\q"},
    {P("link/disk1"),          "B:\\"},      // links are resolved
    {P("floppyx"),             P("floppyx")}, // a name that only starts like a root
    {"/usr/bin",               "/usr/bin"},
  };
  // clang-format on
  for (const Case& test_case : cases) EXPECT_EQ(ToDosPath(test_case.path), test_case.dos) << test_case.path;
}

}  // namespace
}  // namespace host
