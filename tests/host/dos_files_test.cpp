#include "host/dos_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "host/dos_error.h"
#include "tests/support/files.h"
#include "tests/support/temp_directory.h"

namespace {

namespace fs = std::filesystem;

class DosFilesTest : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("QUERNO_DRIVES"); }
  static void Touch(const std::string& name, const std::string& text = "x") {
    test_support::WriteFile(name, text);
  }
  test_support::TempDirectory dir_{"querno-files"};
};

TEST_F(DosFilesTest, NamesMatchWithoutRegardToCase) {
  Touch("report.prn", "hello");
  EXPECT_TRUE(host::FileExists("REPORT.PRN"));
  EXPECT_EQ(host::ReadWholeFile("Report.Prn"), "hello");
  EXPECT_FALSE(host::FileExists("REPORT.TXT"));
}

TEST_F(DosFilesTest, ExactMatchWinsOverCaseInsensitiveOne) {
  Touch("a.fnt", "lower");
  Touch("A.FNT", "upper");
  Touch("A.fnt", "mixed");
  EXPECT_EQ(host::ReadWholeFile("A.FNT"), "upper");
  EXPECT_EQ(host::ReadWholeFile("a.fnt"), "lower");
  // Neither spelling exact: the first in byte order ("A.FNT" < "A.fnt" < "a.fnt").
  EXPECT_EQ(host::ReadWholeFile("a.FNT"), "upper");
}

TEST_F(DosFilesTest, SearchReportsUpperCaseNamesOfRegularFilesOnly) {
  Touch("b.fnt");
  Touch("A.FNT");
  Touch("Z2.FNT");
  Touch("note.txt");
  fs::create_directory("dir.fnt");
  EXPECT_EQ(host::FindFiles("*.FNT"), (std::vector<std::string>{"A.FNT", "Z2.FNT", "B.FNT"}));
  EXPECT_TRUE(host::FindFiles("nowhere\\*.FNT").empty());
}

// Names that differ only in case would both be listed as REPORT.PRN, and
// both open the first of them: they are listed as spelled instead.
TEST_F(DosFilesTest, SearchKeepsTheSpellingOfNamesThatDifferOnlyInCase) {
  Touch("report.prn", "lower");
  Touch("Report.prn", "mixed");
  Touch("other.prn");
  EXPECT_EQ(host::FindFiles("*.PRN"), (std::vector<std::string>{"Report.prn", "OTHER.PRN", "report.prn"}));
  for (const std::string& name : host::FindFiles("*.PRN")) {
    if (name == "OTHER.PRN") continue;
    EXPECT_EQ(host::ReadWholeFile(name), name == "report.prn" ? "lower" : "mixed");
  }
}

TEST_F(DosFilesTest, DosPathsAndDriveMap) {
  fs::create_directories("text/sub");
  Touch("text/sub/one.prn");
  EXPECT_TRUE(host::FileExists("TEXT\\SUB\\ONE.PRN"));
  setenv("QUERNO_DRIVES", ("A=/nonexistent,C=" + dir_.path().string()).c_str(), 1);
  EXPECT_EQ(host::ToHostPath("C:\\TEXT\\SUB\\ONE.PRN"), dir_.path().string() + "/text/sub/one.prn");
  EXPECT_EQ(host::FindFiles("c:\\text\\sub\\*.prn"), (std::vector<std::string>{"ONE.PRN"}));
  EXPECT_EQ(host::DriveRoot('a'), "/nonexistent");
  EXPECT_EQ(host::DriveRoot('D'), "/");
}

TEST_F(DosFilesTest, ReplaceKeepsOldFileWhenWriteFails) {
  Touch("QUERNO.PRO", "old");
  host::ReplaceFile("querno.pro", "new");
  EXPECT_EQ(host::ReadWholeFile("QUERNO.PRO"), "new");
  {
    host::ReplacementFile half("QUERNO.PRO");
    half.Write("half");
    // Destroyed without Commit(): as if the disk had filled up.
  }
  EXPECT_EQ(host::ReadWholeFile("QUERNO.PRO"), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator{}), 1);
}

TEST_F(DosFilesTest, FailuresCarryTheirNumbers) {
  try {
    host::ReadWholeFile("MISSING.PRN");
    FAIL();
  } catch (const host::DosError& e) {
    EXPECT_EQ(e.number(), 53);
  }
  try {
    host::ReplaceFile("nodir/X.PRO", "x");
    FAIL();
  } catch (const host::DosError& e) {
    EXPECT_EQ(e.number(), 76);
  }
}

TEST_F(DosFilesTest, LinkGivesASecondNameAndNeverOverwrites) {
  Touch("NORMAL.OLD", "font");
  host::LinkFile("normal.old", "NORMAL.FNT");
  EXPECT_EQ(host::ReadWholeFile("NORMAL.FNT"), "font");
  EXPECT_EQ(host::ReadWholeFile("NORMAL.OLD"), "font");
  try {
    host::LinkFile("NORMAL.OLD", "NORMAL.FNT");
    FAIL();
  } catch (const host::DosError& e) {
    EXPECT_EQ(e.number(), 58);
  }
}

TEST_F(DosFilesTest, CurrentDirectoryHasNoFinalSlash) {
  EXPECT_EQ(host::CurrentDirectory(), fs::canonical(dir_.path()).string());
  fs::current_path("/");
  EXPECT_EQ(host::CurrentDirectory(), "");
  fs::current_path(dir_.path());
}

}  // namespace
