#include "host/dos_files/dos_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/dos_files/dos_error.h"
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

// A file replaced through a temporary file and a rename used to be replaced
// whatever its permissions, and a symbolic link became a plain file. Each
// row: where the name leads, what ReplaceFile must leave there.
TEST_F(DosFilesTest, ReadOnlyFilesStayAndLinksStayLinks) {
  struct Case {
    const char* row;
    std::function<void()> set_up;
    bool refused;      // the write-protected error, nothing changed
    const char* file;  // where the bytes must be afterwards
  };
  // clang-format off
  const Case cases[] = {
      {"read-only file",         [] { Touch("QUERNO.PRO", "old"); fs::permissions("QUERNO.PRO", fs::perms(0444)); },
       true, "QUERNO.PRO"},
      {"no write bit for anyone", [] { Touch("QUERNO.PRO", "old"); fs::permissions("QUERNO.PRO", fs::perms(0404)); },
       true, "QUERNO.PRO"},
      {"link",                   [] { Touch("shared/real.pro", "old"); fs::create_symlink("shared/real.pro", "QUERNO.PRO"); },
       false, "shared/real.pro"},
      {"link to a link",         [] { Touch("shared/real.pro", "old"); fs::create_symlink("real.pro", "shared/mid.pro");
                                      fs::create_symlink("shared/mid.pro", "QUERNO.PRO"); },
       false, "shared/real.pro"},
      {"absolute link",          [] { Touch("shared/real.pro", "old");
                                      fs::create_symlink(fs::absolute("shared/real.pro"), "QUERNO.PRO"); },
       false, "shared/real.pro"},
      {"link to nothing yet",    [] { fs::create_symlink("shared/new.pro", "QUERNO.PRO"); },
       false, "shared/new.pro"},
      {"link to a read-only file", [] { Touch("shared/real.pro", "old"); fs::permissions("shared/real.pro", fs::perms(0444));
                                        fs::create_symlink("shared/real.pro", "QUERNO.PRO"); },
       true, "shared/real.pro"},
  };
  // clang-format on
  for (const Case& test_case : cases) {
    test_support::TempDirectory dir("querno-links");
    fs::create_directory("shared");
    test_case.set_up();
    const bool was_link = fs::is_symlink("QUERNO.PRO");
    const std::string old_bytes = test_support::ReadFile(test_case.file);
    try {
      host::ReplaceFile("querno.pro", "new");
      EXPECT_FALSE(test_case.refused) << test_case.row;
    } catch (const host::DosError& e) {
      EXPECT_TRUE(test_case.refused) << test_case.row << ": " << e.what();
      EXPECT_EQ(e.number(), 70) << test_case.row;
      EXPECT_NE(std::string(e.what()).find("write protected"), std::string::npos) << e.what();
    }
    EXPECT_EQ(test_support::ReadFile(test_case.file), test_case.refused ? old_bytes : "new") << test_case.row;
    EXPECT_EQ(fs::is_symlink("QUERNO.PRO"), was_link) << test_case.row;
    for (const char* where : {".", "shared"}) {
      for (const auto& entry : fs::directory_iterator(where)) {
        EXPECT_NE(entry.path().filename().string().substr(0, 1), ".")
            << test_case.row << ": left " << entry.path();
      }
    }
  }
}

TEST_F(DosFilesTest, SetAsideRenamesButKeepsALinkWhereItIs) {
  fs::create_directory("shared");
  Touch("shared/real.fnt", "font");
  fs::create_symlink("shared/real.fnt", "LINKED.FNT");
  Touch("PLAIN.FNT", "plain");
  host::SetAside("linked.fnt", "LINKED.OLD");
  host::SetAside("plain.fnt", "PLAIN.OLD");
  EXPECT_TRUE(fs::is_symlink("LINKED.FNT"));
  EXPECT_FALSE(fs::is_symlink("LINKED.OLD"));
  EXPECT_EQ(test_support::ReadFile("LINKED.OLD"), "font");
  EXPECT_FALSE(fs::exists("PLAIN.FNT"));
  EXPECT_EQ(test_support::ReadFile("PLAIN.OLD"), "plain");
  Touch("PLAIN.FNT", "again");
  EXPECT_THROW(host::SetAside("PLAIN.FNT", "PLAIN.OLD"), host::DosError);
  fs::permissions("PLAIN.FNT", fs::perms(0444));
  EXPECT_THROW(host::RequireWritable("plain.fnt"), host::DosError);
  EXPECT_NO_THROW(host::RequireWritable("LINKED.FNT"));
  EXPECT_NO_THROW(host::RequireWritable("NEW.FNT"));
}

// A SIGTERM while the temporary file of a replacement exists, in a child
// process: with kRemoveFile the program ends at once, without the file and
// through the handling it had before (here a handler that says so on a
// pipe, as the terminal's restore does); with kWait the write is finished
// first, then the signal ends the program.
TEST_F(DosFilesTest, ASignalDuringAReplacementLeavesNoTemporaryFile) {
  // clang-format off
  struct Case { host::OnEndingSignal on_signal; const char* left; };
  const Case cases[] = {
    {host::OnEndingSignal::kRemoveFile, "old"},
    {host::OnEndingSignal::kWait,       "new"},
  };
  // clang-format on
  for (const Case& test_case : cases) {
    Touch("OUT.PDF", "old");
    int ready[2];
    int told[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(told), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      static int told_fd = told[1];
      struct sigaction earlier {};
      earlier.sa_handler = [](int signal_number) {
        [[maybe_unused]] const ssize_t n = ::write(told_fd, "e", 1);
        ::signal(signal_number, SIG_DFL);
        ::raise(signal_number);
      };
      ::sigaction(SIGTERM, &earlier, nullptr);
      host::ReplacementFile file("OUT.PDF", test_case.on_signal);
      file.Write("new");
      [[maybe_unused]] const ssize_t n = ::write(ready[1], "r", 1);
      // Long work: the signal comes meanwhile.
      for (int i = 0; i < 50; ++i) ::usleep(10'000);
      file.Commit();
      for (;;) ::pause();
    }
    ::close(ready[1]);
    ::close(told[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(::read(told[0], &byte, 1), 1) << "the earlier handler did not run";
    ::close(ready[0]);
    ::close(told[0]);
    EXPECT_EQ(host::ReadWholeFile("OUT.PDF"), test_case.left);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator{}), 1)
        << "a temporary file is left";
  }
}

// The names of many files written into one directory are found from one
// reading of it, as ToHostPath finds each: the exact spelling first, else
// the first entry in byte order that differs only in case.
TEST_F(DosFilesTest, FilesInOneDirectoryAreNamedAsToHostPathNamesThem) {
  fs::create_directory("pics");
  for (const char* name : {"pics/out.png", "pics/out-2.png", "pics/OUT-3.PNG", "pics/Out-4.png",
                           "pics/out-4.PNG", "pics/OUT-5.png", "pics/out-5.png"}) {
    Touch(name);
  }
  for (const char* first : {"pics/out.png", "PICS\\OUT.PNG", "pics/OUT.png"}) {
    const std::string dir = std::string(first).substr(0, 5);
    const host::FilesInOneDirectory files(first);
    for (const char* name : {"out", "OUT", "Out"}) {
      for (const char* number : {"", "-2", "-3", "-4", "-5", "-6"}) {
        const std::string page = dir + name + number + ".png";
        EXPECT_EQ(files.HostPath(page), host::ToHostPath(page)) << first << ": " << page;
      }
    }
    // Made after the directory was read: found where it is spelled.
    Touch("pics/out-9.png");
    EXPECT_EQ(files.HostPath(dir + "out-9.png"), "pics/out-9.png");
    fs::remove("pics/out-9.png");
  }
  const host::FilesInOneDirectory here("page.png");
  EXPECT_EQ(here.HostPath("page-2.png"), "page-2.png");
  const host::FilesInOneDirectory root("/page.png");
  EXPECT_EQ(root.HostPath("/page-2.png"), "/page-2.png");
}

// Files committed together are all in their places, each with its own
// bytes and an existing one with its permissions; no temporary file is
// left. Files never committed leave the old ones as they were.
TEST_F(DosFilesTest, FilesCommittedTogetherAreEachWhole) {
  Touch("P-2.PNG", "old");
  fs::permissions("P-2.PNG", fs::perms(0640));
  Touch("P-3.PNG", "old");
  const host::FilesInOneDirectory files("p.png");
  for (const std::size_t count : {1, 2, 40}) {
    std::vector<std::unique_ptr<host::ReplacementFile>> written;
    for (std::size_t i = 1; i <= count; ++i) {
      written.push_back(std::make_unique<host::ReplacementFile>(files, "p-" + std::to_string(i) + ".png",
                                                                host::OnEndingSignal::kRemoveFile));
      written.back()->Write("page " + std::to_string(i) + " of " + std::to_string(count));
    }
    host::ReplacementFile::CommitAll(written);
    EXPECT_TRUE(written.empty());
    for (std::size_t i = 1; i <= count; ++i) {
      const std::string name =
          i == 2 || i == 3 ? "P-" + std::to_string(i) + ".PNG" : "p-" + std::to_string(i) + ".png";
      EXPECT_EQ(test_support::ReadFile(name), "page " + std::to_string(i) + " of " + std::to_string(count))
          << name;
    }
  }
  EXPECT_EQ(fs::status("P-2.PNG").permissions(), fs::perms(0640));
  EXPECT_FALSE(fs::exists("p-2.png"));
  EXPECT_FALSE(fs::exists("p-3.png"));
  {
    std::vector<std::unique_ptr<host::ReplacementFile>> unfinished;
    unfinished.push_back(
        std::make_unique<host::ReplacementFile>(files, "p-3.png", host::OnEndingSignal::kRemoveFile));
    unfinished.back()->Write("half");
  }
  EXPECT_EQ(test_support::ReadFile("P-3.PNG"), "page 3 of 40");
  for (const auto& entry : fs::directory_iterator(dir_.path())) {
    EXPECT_NE(entry.path().filename().string().front(), '.') << "left " << entry.path();
  }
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
