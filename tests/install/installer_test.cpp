#include "install/installer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/terminal/keys.h"
#include "host/terminal/scripted_console.h"
#include "install/archive_listing.h"
#include "install/screen.h"
#include "install/text.h"
#include "tests/support/files.h"
#include "tests/support/lha_archive.h"
#include "tests/support/temp_directory.h"

namespace install {
namespace {

namespace fs = std::filesystem;
namespace keys = host::keys;

// Keeps every screen the installer showed before it waited for a key, and
// lets a test act on the screen just before a key is read (as a user who
// inserts a disk before pressing the key).
class RecordingConsole : public host::ScriptedConsole {
 public:
  // The base class goes first so that presented() and the newest entry of `screens` show the same
  // state when a test looks at both.
  void Present(const host::VideoMemory& video, const host::CursorState& cursor, int border) override {
    ScriptedConsole::Present(video, cursor, border);
    screens.push_back(host::ScreenText(video));
  }
  int ReadKey(int timeout_ms) override {
    // Runs ahead of the base class's ReadKey, so a file the callback creates is already there when
    // the installer acts on the key. Before the first Present there is no screen to hand over, and
    // the callback is skipped.
    if (before_key && !screens.empty()) before_key(screens.back());
    return ScriptedConsole::ReadKey(timeout_ms);
  }
  // Searches the screens of the whole run, not just the last one. A text that must be absent at
  // the end is therefore looked for in final_screen_ instead.
  bool Showed(const std::string& text) const {
    for (const std::string& screen : screens) {
      if (screen.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Grows with each Present until a test clears it; the oldest screen comes first.
  std::vector<std::string> screens;
  std::function<void(const std::string& screen)> before_key;
};

// A command the installer asked for, recorded whether or not it was really run.
struct Call {
  std::vector<std::string> argv;
  std::string directory;  // where it ran: a staging directory inside the destination
  // The staging directory lies directly inside the destination, so its parent is the destination:
  // "/t/c/QUERNO/.staging.1" gives "/t/c/QUERNO". This relies on `directory` having no trailing
  // slash, since parent_path would then remove only the slash.
  std::string destination() const { return fs::path(directory).parent_path().string(); }
};

// Replaces a file that exists. The default content "x" is no LHA archive, so a .PAK written this
// way has no listing and contributes no sizes to the space check. The stream is a temporary,
// closed at the end of the statement, so the bytes are on disk on return.
void WriteFile(const fs::path& path, const std::string& bytes = "x") {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Each test gets a new object, and with it empty recordings and a new temporary tree. Only tests
// that loop over a table have to clear anything themselves.
class InstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* dir : {"a", "c", "d", "floppy"}) fs::create_directory(root_.path() / dir);
    // Must come after the folders are made, as it writes into one of them and makes it the working
    // directory.
    UseSource(root_.path() / "a");
    // The mapping from drive letters to host folders, in the form "A=path,C=path". E is left out
    // on purpose so that a test can name a drive that does not exist.
    std::string drives = "A=" + (root_.path() / "a").string() + ",C=" + (root_.path() / "c").string() +
                         ",D=" + (root_.path() / "d").string() + ",B=" + (root_.path() / "floppy").string();
    ::setenv("QUERNO_DRIVES", drives.c_str(), 1);
  }

  // The variable belongs to the process and would otherwise point later tests at a folder that is
  // gone.
  void TearDown() override { ::unsetenv("QUERNO_DRIVES"); }

  // The distribution files in `dir`, which becomes the installer's own
  // directory and the working directory it is started from.
  void UseSource(const fs::path& dir) {
    source_ = dir;
    for (const char* name : {"install", "README", "QUERNO1.PAK", "QUERNO2.PAK"}) WriteFile(dir / name);
    // The installer refuses to run unless it is started from its own directory, so a second run
    // needs this again: a successful one ends in the destination.
    fs::current_path(dir);
  }

  // Keys given here queue up behind those already pushed. Tests that build their script as a
  // vector push it first and call Run({}), since an initializer list cannot be made from a vector.
  // If the script runs out, the exception passes through and final_screen_ is not updated; such
  // tests look at console_ instead.
  int Run(std::initializer_list<int> keys_in) {
    for (const int key : keys_in) console_.Push(key);
    Ui ui(console_);
    Installer installer(
        ui, guard_,
        [this](const std::vector<std::string>& argv, const std::string& directory) {
          // Recorded before anything else, so commands handled by on_command and commands that
          // fail are counted as well.
          calls_.push_back({argv, directory});
          // A test's own handler replaces the defaults entirely, including the real cp, so it has
          // to run cp itself if README is to arrive.
          if (on_command) return on_command(argv, directory);
          // README is really copied: the installer checks that it arrived.
          if (argv[0] == "cp") return host::RunProgram(argv, directory);
          // Started, no error, exit status 0, no output. No files appear, which passes for success
          // only because the default archives have no listing to compare with.
          return host::ProgramResult{true, 0, 0, ""};
        },
        [this](int drive) -> std::int64_t {
          // Drives are numbered from 1 for A, so free_[2] is B and free_[3] is C. A drive a test
          // says nothing about gets an empty queue here and reports 100000000 bytes.
          std::deque<std::int64_t>& values = free_[drive];
          if (values.empty()) return 100'000'000;
          const std::int64_t value = values.front();
          // The last value stays and answers all later questions: {400000, 200000} gives 400000
          // once and 200000 from then on.
          if (values.size() > 1) values.pop_front();
          return value;
        },
        (source_ / "install").string());
    const int code = RunInstaller(installer);
    final_screen_ = host::ScreenText(console_.presented());
    return code;
  }

  std::string Path(const std::string& relative) const { return (root_.path() / relative).string(); }

  test_support::TempDirectory root_{"install_test"};
  fs::path source_;
  // A member and not a local of Run, so the screens survive a run that ends in an exception.
  RecordingConsole console_;
  host::BreakGuard guard_;
  std::vector<Call> calls_;
  // Free bytes to report, by drive number, in the order the installer asks. The number and order
  // of its space checks therefore matter to tests that queue more than one value.
  std::map<int, std::deque<std::int64_t>> free_;
  // Left empty by default. When set, its result is what the installer sees for every command.
  std::function<host::ProgramResult(const std::vector<std::string>&, const std::string&)> on_command;
  std::string final_screen_;
};

using Argv = std::vector<std::string>;

TEST_F(InstallerTest, FromTheRootOfAToTheDefaultDirectoryOnC) {
  // 1, the drive C as offered, the subdirectory QUERNO\ as offered, Y to
  // create it, any key to begin.
  EXPECT_EQ(Run({'1', keys::kEnter, keys::kEnter, 'y', ' '}), 0);
  EXPECT_TRUE(fs::is_directory(root_.path() / "c" / "QUERNO"));
  const std::string target = Path("c/QUERNO");
  ASSERT_EQ(calls_.size(), 3u);
  // "--" keeps a path from being read as an option, and the final "/." makes cp fail unless the
  // staging directory exists. The staging name is not fixed, so it is taken from the call itself.
  EXPECT_EQ(calls_[0].argv, (Argv{"cp", "--", Path("a/README"), calls_[0].directory + "/."}));
  EXPECT_EQ(calls_[1].argv, (Argv{"lhasa", "-eifq1", Path("a/QUERNO1.PAK")}));
  EXPECT_EQ(calls_[2].argv, (Argv{"lhasa", "-eifq1", Path("a/QUERNO2.PAK")}));
  for (const Call& call : calls_)
    EXPECT_EQ(call.destination(), target) << call.argv[0] << " runs in the destination";
  // cp wrote into the staging directory, so finding README here shows that the files were moved up
  // into the destination.
  EXPECT_EQ(test_support::ReadFile(root_.path() / "c" / "QUERNO" / "README"), "x");

  EXPECT_TRUE(console_.Showed("QUERNO INSTALLATION"));
  EXPECT_TRUE(console_.Showed("Install From: A:      ")) << "SourceDir is empty for a root";
  EXPECT_TRUE(console_.Showed("Install To  : C:\\QUERNO\\ "));
  EXPECT_TRUE(console_.Showed("The subdirectory you entered does not currently exist."));
  EXPECT_NE(final_screen_.find("Querno has been successfully installed.  To begin type:"), std::string::npos)
      << final_screen_;
  // The closing advice gives the host path, while the screens before it give the drive form
  // C:\QUERNO\.
  EXPECT_NE(final_screen_.find("cd " + target + "  [Enter]"), std::string::npos) << final_screen_;
  EXPECT_NE(final_screen_.find("./querno [Enter]"), std::string::npos) << final_screen_;
  EXPECT_NE(final_screen_.find("Thank you for using Querno"), std::string::npos);
  EXPECT_EQ(fs::current_path(), fs::path(target));
  EXPECT_FALSE(guard_.in_force()) << "the break guard is restored at the end";
}

TEST_F(InstallerTest, MenuAndDialogueTextsStandWhereTheyBelong) {
  // The script stops at the subdirectory prompt, and the exception leaves that prompt as the last
  // screen.
  EXPECT_THROW(Run({'1', keys::kEnter}), host::ScriptExhausted);
  const std::vector<std::string>& s = console_.screens;
  ASSERT_GE(s.size(), 3u);
  const auto row = [](const std::string& screen, int r) {
    // A screen is one string of rows, 80 characters and a separator each, so row r starts at r *
    // 81. Rows and columns count from 0 here, unlike those of presented_cursor() and At().
    return screen.substr(static_cast<std::size_t>(r) * 81, 80);
  };
  EXPECT_EQ(row(s[0], 0).substr(28, 19), "QUERNO INSTALLATION");
  EXPECT_EQ(row(s[0], 4).substr(18, 16), "1 - Install Quer");
  EXPECT_EQ(row(s[0], 7).substr(30, 22), "Enter selection [1-2]?");
  EXPECT_EQ(row(s[0], 23).substr(20, 44), "If you do not have a color monitor press <M>");
  EXPECT_EQ(row(s[1], 4).substr(29, 25), "Install to which drive? C");
  const std::string& last = s.back();
  EXPECT_EQ(row(last, 6).substr(4, 20), "is \"\\QUERNO\".  If th");
  EXPECT_EQ(row(last, 14).substr(8, 10), "C:\\QUERNO\\");
  EXPECT_EQ(console_.presented_cursor().row, 15);
  // The field starts at column 12 counted from 1, after "C:\", and the 7 characters of "QUERNO\"
  // lead to 19.
  EXPECT_EQ(console_.presented_cursor().column, 19) << "End was queued: the cursor follows the default text";
  EXPECT_EQ(console_.presented().At(15, 12).attribute, 0x0E) << "the field in the input attribute";
}

// A wrong starting directory ends the run with code 1 before a single key is read, and the break
// guard is released on this way out too.
TEST_F(InstallerTest, StartedFromAnotherDirectoryShowsOnlyTheStartUpError) {
  fs::current_path(root_.path());
  EXPECT_EQ(Run({}), 1);
  EXPECT_TRUE(calls_.empty());
  const std::string row21 = final_screen_.substr(21 * 81, 80);
  EXPECT_EQ(row21.substr(0, 67), "Error: You must start install from drive and path its located in.  ");
  EXPECT_EQ(console_.presented_cursor().row, 23);
  EXPECT_TRUE(console_.presented_cursor().visible);
  EXPECT_FALSE(guard_.in_force());
}

TEST_F(InstallerTest, AnInvalidDriveIsAskedAgain) {
  // E is not mapped, a blank and a digit are no drive letters.
  EXPECT_EQ(Run({'1', 'e', keys::kEnter, ' ', ' ', keys::kEnter, ' ', '7', keys::kEnter, ' ', 'c',
                 keys::kEnter, keys::kEsc, keys::kEsc, '2'}),
            0);
  // Counts presented screens, so showing one message twice would fail just as a missing message
  // would.
  int messages = 0;
  for (const std::string& screen : console_.screens) {
    if (screen.find("      Invalid drive or Drive does not exist.  Press any key to try again") !=
        std::string::npos) {
      ++messages;
    }
  }
  EXPECT_EQ(messages, 3);
  EXPECT_TRUE(console_.Showed("Enter the complete name of the destination subdirectory:"));
  EXPECT_EQ(final_screen_.find("successfully"), std::string::npos);
  EXPECT_EQ(fs::current_path(), source_) << "back in the starting directory";
}

TEST_F(InstallerTest, TwoLevelsThatDoNotExistAreCreatedOneAfterTheOther) {
  std::vector<int> script = {'1', keys::kEnter};
  // The field offers "QUERNO\" with the cursor behind it; seven Backspaces empty it before the new
  // path is typed.
  for (int i = 0; i < 7; ++i) script.push_back(keys::kBackspace);
  for (const char c : std::string("a\\b")) script.push_back(c);
  script.insert(script.end(), {keys::kEnter, 'Y', ' '});
  for (const int key : script) console_.Push(key);
  EXPECT_EQ(Run({}), 0);
  // Typed letters become capitals, so "a\b" makes A and, inside it, B. A single Y covers both
  // levels.
  EXPECT_TRUE(fs::is_directory(root_.path() / "c" / "A" / "B"));
  ASSERT_EQ(calls_.size(), 3u);
  EXPECT_EQ(calls_[1].destination(), Path("c/A/B"));
  EXPECT_TRUE(console_.Showed("Install To  : C:\\A\\B\\ "));
}

TEST_F(InstallerTest, AnExistingDirectoryIsUsedWithoutQuestion) {
  fs::create_directory(root_.path() / "c" / "QUERNO");
  // One key fewer than for a new directory: with a Y in the script, that key would be taken for
  // the one that begins the installation.
  EXPECT_EQ(Run({'1', keys::kEnter, keys::kEnter, ' '}), 0);
  EXPECT_FALSE(console_.Showed("The subdirectory you entered does not currently exist."));
  EXPECT_EQ(calls_.size(), 3u);
}

TEST_F(InstallerTest, NoKeepsTheTextAndEscGoesBackToTheDrive) {
  // N returns to the edit field without creating anything. From there one Esc leads to the drive
  // prompt and the next to the menu.
  EXPECT_EQ(Run({'1', keys::kEnter, 'x', keys::kEnter, 'n', keys::kEsc, keys::kEsc, keys::kEsc, '2'}), 0);
  // After N the field holds what was typed, cleaned: "QUERNOX" (the
  // trailing backslash went when "x" was typed over nothing).
  const std::string& edit_again = console_.screens[console_.screens.size() - 4];
  // The cursor stood behind the offered "QUERNO\", so the x was added after the backslash and
  // reads as a second level, in capitals.
  EXPECT_NE(edit_again.find("C:\\QUERNO\\X"), std::string::npos) << edit_again;
  EXPECT_FALSE(fs::exists(root_.path() / "c" / "QUERNO"));
  EXPECT_TRUE(calls_.empty());
}

TEST_F(InstallerTest, ADirectoryThatCannotBeCreatedIsAskedForAgain) {
  // mkdir cannot make A\B below a regular file called A, so creation fails at the first level even
  // though the user agreed to it.
  WriteFile(root_.path() / "c" / "A");  // a file where the first level should go
  std::vector<int> script = {'1', keys::kEnter};
  for (int i = 0; i < 7; ++i) script.push_back(keys::kBackspace);
  for (const char c : std::string("A\\B")) script.push_back(c);
  // The blank dismisses the error message; the Esc keys then lead out of the prompts to the menu,
  // where '2' ends the run.
  script.insert(script.end(), {keys::kEnter, 'Y', ' ', keys::kEsc, keys::kEsc, keys::kEsc});
  script.push_back('2');
  for (const int key : script) console_.Push(key);
  EXPECT_EQ(Run({}), 0);
  EXPECT_TRUE(console_.Showed("     Error creating new directory.  Press any key to enter a new one"));
  EXPECT_TRUE(calls_.empty());
}

// A path as typed, the directory it must produce on the host, and the drive form the screen must
// show for it.
struct HostileCase {
  std::string typed;
  std::string made;  // below the root of C:
  std::string shown;
};

// Shell characters in a typed path have to stay plain parts of a name. In the first row the slash
// separates levels like a backslash and the blank before it is dropped, so "x; touch /tmp/pwned"
// becomes "X; TOUCH", "TMP" and "PWNED". The blank after the semicolon is inside a name and is
// kept.
TEST_F(InstallerTest, HostileNamesBecomeDirectoriesAndRunNothing) {
  // clang-format off
  const HostileCase cases[] = {
    {"x; touch /tmp/pwned",   "X; TOUCH/TMP/PWNED",   "C:\\X; TOUCH\\TMP\\PWNED\\"},
    {"$(touch pwned)'\"q",    "$(TOUCH PWNED)'\"Q",   "C:\\$(TOUCH PWNED)'\"Q\\"},
    {"`id` && a b ",          "`ID` && A B",          "C:\\`ID` && A B\\"},
  };
  // clang-format on
  for (const HostileCase& test_case : cases) {
    // All rows share one fixture, so without clearing, the counts and Showed() would include
    // earlier rows.
    calls_.clear();
    console_.screens.clear();
    std::vector<int> script = {'1', keys::kEnter};
    for (int i = 0; i < 7; ++i) script.push_back(keys::kBackspace);
    // A char may be negative where it is signed; the cast keeps such a byte in the range of
    // character keys.
    for (const char ch : test_case.typed) script.push_back(static_cast<unsigned char>(ch));
    script.insert(script.end(), {keys::kEnter, 'Y', ' '});
    for (const int key : script) console_.Push(key);
    // The previous row ended in its destination, and a start from there would be refused.
    fs::current_path(source_);
    ASSERT_EQ(Run({}), 0) << test_case.typed;
    ASSERT_EQ(calls_.size(), 3u) << test_case.typed;
    const fs::path made = root_.path() / "c" / test_case.made;
    // Each row names a directory that no earlier row has made; otherwise the question that takes
    // the Y would not appear.
    EXPECT_TRUE(fs::is_directory(made)) << made;
    EXPECT_TRUE(console_.Showed("Install To  : " + test_case.shown + " ")) << test_case.typed;
    // Each path is one argument, whatever it holds.
    EXPECT_EQ(calls_[0].argv, (Argv{"cp", "--", Path("a/README"), calls_[0].directory + "/."}))
        << test_case.typed;
    EXPECT_EQ(calls_[0].destination(), made.string()) << test_case.typed;
    EXPECT_EQ(calls_[1].destination(), made.string()) << test_case.typed;
  }
}

// QUERNOX.PAK is optional: the default source has none and runs three commands, and its presence
// adds a fourth between the other two.
TEST_F(InstallerTest, QuernoxIsUnpackedBetweenTheTwoArchives) {
  WriteFile(source_ / "QUERNOX.PAK");
  EXPECT_EQ(Run({'1', keys::kEnter, keys::kEnter, 'Y', ' '}), 0);
  ASSERT_EQ(calls_.size(), 4u);
  EXPECT_EQ(calls_[2].argv.back(), Path("a/QUERNOX.PAK"));
  EXPECT_EQ(calls_[3].argv.back(), Path("a/QUERNO2.PAK"));
}

TEST_F(InstallerTest, AMissingProgramDiskIsAskedForUntilItIsThere) {
  fs::remove(source_ / "QUERNO1.PAK");
  int requests = 0;
  // The callback acts on the program disk request only. The first request is answered with the
  // file still missing, so it must come back; at the second the file is written just before the
  // key is read.
  console_.before_key = [&](const std::string& screen) {
    if (screen.find("Please insert disk labeled 'PROGRAM DISK' and") == std::string::npos) return;
    if (++requests == 2) WriteFile(source_ / "QUERNO1.PAK");
  };
  EXPECT_EQ(Run({'1', keys::kEnter, keys::kEnter, 'Y', ' ', ' ', ' '}), 0);
  // Exactly two: the first answer was not believed, and no third request followed once the file
  // was there.
  EXPECT_EQ(requests, 2);
  EXPECT_EQ(calls_.size(), 3u);
}

TEST_F(InstallerTest, EscAtTheProgramDiskRequestGoesBackToTheMenu) {
  fs::remove(source_ / "QUERNO1.PAK");
  EXPECT_EQ(Run({'1', keys::kEnter, keys::kEnter, 'Y', ' ', keys::kEsc, '2'}), 0);
  // Not even README has been copied, so the program disk is looked for before the first command.
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(final_screen_.find("successfully"), std::string::npos);
}

TEST_F(InstallerTest, AFailingCommandIsNotReportedAsSuccess) {
  on_command = [](const std::vector<std::string>& argv, const std::string& directory) {
    if (argv[0] == "lhasa") return host::ProgramResult{true, 0, 1, "lhasa: disk full\n"};
    return host::RunProgram(argv, directory);
  };
  // The two blanks begin the installation and dismiss the error, and '2' leaves the menu. The
  // result is 0 because the user ended the program normally; the failure shows only on the
  // screens.
  EXPECT_EQ(Run({'1', keys::kEnter, keys::kEnter, 'Y', ' ', ' ', '2'}), 0);
  // README and QUERNO1.PAK. lha is not tried either, since lhasa did start and failed on its own
  // account.
  EXPECT_EQ(calls_.size(), 2u) << "nothing runs after the failure";
  EXPECT_TRUE(console_.Showed("lhasa: disk full"));
  EXPECT_TRUE(console_.Showed("Error: QUERNO1.PAK could not be unpacked."));
  EXPECT_EQ(final_screen_.find("successfully"), std::string::npos);
}

TEST_F(InstallerTest, LhaIsTriedWhenLhasaCannotBeStarted) {
  on_command = [](const std::vector<std::string>& argv, const std::string& directory) {
    // `started` is false, which is a different case from a bad exit status: the program could not
    // be run at all, and only then is the next extractor tried.
    if (argv[0] == "lhasa") return host::ProgramResult{false, 2, -1, ""};
    if (argv[0] == "cp") return host::RunProgram(argv, directory);
    return host::ProgramResult{true, 0, 0, ""};
  };
  EXPECT_EQ(Run({'1', keys::kEnter, keys::kEnter, 'Y', ' '}), 0);
  // cp, then lhasa and lha for each of the two archives. The failed start of lhasa is not
  // remembered from one archive to the next.
  ASSERT_EQ(calls_.size(), 5u);
  EXPECT_EQ(calls_[2].argv, (Argv{"lha", "-eifq1", Path("a/QUERNO1.PAK")}));
  EXPECT_NE(final_screen_.find("successfully"), std::string::npos);
}

TEST_F(InstallerTest, FloppyRulesSpaceMessageAndSecondDisk) {
  // The source moves to D, which leaves the floppy drive B free to be the destination.
  UseSource(root_.path() / "d");
  // Drive prompt: 300000 free is too little, 400000 is enough; after the
  // first archive 200000 is left; the second disk first has 50000, then
  // 100000 free.
  free_[2] = {300000, 400000, 200000, 50000, 100000};
  // Backspace removes the offered drive letter. The first 'b' fails the space check, a blank
  // dismisses the message, and the second try passes. Enter accepts the root. The four blanks
  // begin the installation, confirm the second disk, dismiss its space message and confirm the
  // next disk.
  EXPECT_EQ(Run({'1', keys::kBackspace, 'b', keys::kEnter, ' ', keys::kBackspace, 'B', keys::kEnter,
                 keys::kEnter, ' ', ' ', ' ', ' '}),
            0);
  EXPECT_TRUE(console_.Showed("                 315000 bytes disk space required.  Available 300000."));
  EXPECT_TRUE(
      console_.Showed("You do not have enough disk space on this drive.  Select another or make room"));
  EXPECT_TRUE(console_.Showed("Install To  : B:\\ ")) << "a floppy offers the root";
  EXPECT_TRUE(console_.Showed("                    Please insert another floppy disk and then"));
  EXPECT_TRUE(console_.Showed("95000 bytes disk space required.  Available 50000."));
  ASSERT_EQ(calls_.size(), 3u);
  EXPECT_EQ(calls_[1].destination(), Path("floppy"));
  EXPECT_EQ(calls_[2].argv.back(), Path("d/QUERNO2.PAK"));
  // The second disk is the same drive, so the destination does not change between the archives.
  EXPECT_EQ(calls_[2].destination(), Path("floppy"));
  EXPECT_NE(final_screen_.find("successfully"), std::string::npos);
}

TEST_F(InstallerTest, EscAtTheSecondDiskRequestEndsAsCompleted) {
  UseSource(root_.path() / "d");
  // Enough for the first disk, then 200000 left, which brings up the request for another disk.
  free_[2] = {400000, 200000};
  EXPECT_EQ(Run({'1', keys::kBackspace, 'B', keys::kEnter, keys::kEnter, ' ', keys::kEsc}), 0);
  // README and QUERNO1.PAK are in place by then, and stopping here still leads to the closing
  // screen for the floppy.
  EXPECT_EQ(calls_.size(), 2u) << "QUERNO2.PAK is not unpacked";
  EXPECT_NE(final_screen_.find("successfully installed"), std::string::npos);
  EXPECT_NE(final_screen_.find("cd " + Path("floppy") + "  [Enter]"), std::string::npos) << final_screen_;
}

TEST_F(InstallerTest, EnoughRoomOnTheFloppyNeedsNoSecondDisk) {
  UseSource(root_.path() / "d");
  // The counterpart of the 200000 case: with 320000 left after the first archive, QUERNO2.PAK goes
  // onto the same disk without a question.
  free_[2] = {400000, 320000};
  EXPECT_EQ(Run({'1', keys::kBackspace, 'B', keys::kEnter, keys::kEnter, ' '}), 0);
  EXPECT_FALSE(console_.Showed("Please insert another floppy disk"));
  EXPECT_EQ(calls_.size(), 3u);
}

// The keys from the menu to the start of the installation, with `typed` in
// place of the subdirectory offered and Y to create it.
std::vector<int> ToSubdirectory(const std::string& typed) {
  std::vector<int> script = {'1', keys::kEnter};
  // One Backspace for each character of "QUERNO\". Fewer would leave part of the offered name in
  // front of `typed`.
  for (int i = 0; i < 7; ++i) script.push_back(keys::kBackspace);
  for (const char c : typed) script.push_back(static_cast<unsigned char>(c));
  script.insert(script.end(), {keys::kEnter, 'Y', ' '});
  return script;
}

// A typed path with "." or ".." in it and where it must lead.
struct ClimbCase {
  std::string typed;
  std::string made;  // below the root of C:, "" for the root itself
  std::string shown;
  // True only if a ".." came when the path was already at the root, so that something had to be
  // dropped.
  bool shortened;
};

// The path is resolved part by part and stops at the root. For "a\.\b\..\..\..\x" the parts a and
// b give A\B, two ".." lead back to the root, the third has nowhere to go and sets off the note,
// and x gives C:\X\. In "a\..\b" the climb ends at the root without passing it, so there is no
// note.
TEST_F(InstallerTest, DotDotStaysInsideTheDrive) {
  // clang-format off
  const ClimbCase cases[] = {
    {"..\\..\\",               "",       "C:\\",        true},
    {"\\..\\..\\..\\etc",      "ETC",    "C:\\ETC\\",   true},
    {"a\\..\\b",               "B",      "C:\\B\\",     false},
    {"a\\.\\b\\..\\..\\..\\x", "X",      "C:\\X\\",     true},
    {".\\QUERNO\\.",           "QUERNO", "C:\\QUERNO\\", false},
    {"../../q",                "Q",      "C:\\Q\\",     true},
  };
  // clang-format on
  const auto entries = [](const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    // A directory iterator has no fixed order, and the lists are compared as a whole.
    std::sort(names.begin(), names.end());
    return names;
  };
  // The folders that play the drives, listed before the first run. A path that escaped from C:
  // would add a name next to them.
  const std::vector<std::string> beside_drives = entries(root_.path());
  for (const ClimbCase& test_case : cases) {
    calls_.clear();
    console_.screens.clear();
    // C: is emptied so that each row has to create its directory again and the Y in the script
    // meets its question.
    for (const auto& entry : fs::directory_iterator(root_.path() / "c")) fs::remove_all(entry.path());
    fs::current_path(source_);
    for (const int key : ToSubdirectory(test_case.typed)) console_.Push(key);
    ASSERT_EQ(Run({}), 0) << test_case.typed;
    ASSERT_EQ(calls_.size(), 3u) << test_case.typed;
    const std::string target = test_case.made.empty() ? Path("c") : Path("c/" + test_case.made);
    EXPECT_EQ(calls_[1].destination(), target) << test_case.typed;
    // With the root itself as target this also shows that an empty `made` leads to a real
    // installation, not a skipped one.
    EXPECT_TRUE(fs::exists(fs::path(target) / "README")) << test_case.typed;
    EXPECT_TRUE(console_.Showed("Install To  : " + test_case.shown + " ")) << test_case.typed;
    EXPECT_EQ(console_.Showed("Note: \"..\" cannot go above C:\\, so the path typed was shortened."),
              test_case.shortened)
        << test_case.typed;
    EXPECT_EQ(entries(root_.path()), beside_drives)
        << test_case.typed << ": something was made beside the drives";
  }
}

TEST_F(InstallerTest, TheSpaceCheckCountsWhatTheArchivesUnpackTo) {
  // Real archives this time, because the space check takes the sizes from their listings. The
  // contents are filler; only the lengths count.
  WriteFile(source_ / "QUERNO1.PAK", test_support::LhaArchive({{"querno", std::string(700000, 'p')}}));
  WriteFile(source_ / "QUERNOX.PAK", test_support::LhaArchive({{"querno-preview", std::string(300000, 'v')},
                                                               {"querno-font", std::string(200000, 'f')}}));
  WriteFile(source_ / "QUERNO2.PAK", test_support::LhaArchive({{"NORMAL.FNT", std::string(3354, 'n')}}));
  // 1 MB is more than the least a hard disk needs, less than the product.
  free_[3] = {1'000'000};
  // The message is dismissed with a blank, and Esc at the drive prompt leads back to the menu.
  EXPECT_EQ(Run({'1', keys::kEnter, ' ', keys::kEsc, '2'}), 0);
  // README, querno, querno-preview, querno-font and NORMAL.FNT in whole
  // 4096-byte blocks: 1 + 171 + 74 + 49 + 1 blocks.
  EXPECT_TRUE(console_.Showed("1212416 bytes disk space required.  Available 1000000."));
  EXPECT_TRUE(calls_.empty()) << "nothing is unpacked onto a disk too small";
  EXPECT_TRUE(fs::is_empty(root_.path() / "c"));
}

// What RequiredBytes must return for a drive and a kind of check, before and after the archives
// grow.
struct RequiredCase {
  char drive;
  DriveCheck mode;
  std::int64_t small_archives;  // bytes required with archives of a few bytes
  std::int64_t large_archives;  // with the archives below
};

// A fixed figure is the minimum, and the block-rounded files replace it once they need more. On C
// and D everything counts together: 806912 + 401408 = 1208320. On a floppy the normal check counts
// what goes on the first disk, while the silent and second-disk checks count only QUERNO2.PAK:
// 400000 bytes in 98 blocks, 401408.
TEST_F(InstallerTest, RequiredBytesForEachDiskAreTheLargerOfTheFigureAndTheFiles) {
  // clang-format off
  const RequiredCase cases[] = {
    // README 4096 + querno 700416 + querno-font 102400 = 806912; the fonts 401408.
    {'C', DriveCheck::kNormal,     405000, 806912 + 401408},
    {'D', DriveCheck::kNormal,     405000, 806912 + 401408},
    {'A', DriveCheck::kNormal,     315000, 806912},
    {'B', DriveCheck::kSilent,     315000, 401408},
    {'A', DriveCheck::kSecondDisk,  95000, 401408},
  };
  // clang-format on
  Ui ui(console_);
  // RequiredBytes is called directly, so the command and free-space functions are mere
  // placeholders, and the results must not depend on the 0 bytes reported free.
  Installer installer(
      ui, guard_, [](const std::vector<std::string>&, const std::string&) { return host::ProgramResult{}; },
      [](int) -> std::int64_t { return 0; }, (source_ / "install").string());
  // Set by hand because RunInstaller is not called here; the archives are looked for in this
  // directory.
  installer.source_host_dir = source_.string();
  // A valid archive of one byte: its listing can be read, yet the fixed figures must still win.
  WriteFile(source_ / "QUERNOX.PAK", test_support::LhaArchive({{"querno-font", "f"}}));
  for (const RequiredCase& test_case : cases) {
    EXPECT_EQ(RequiredBytes(installer, test_case.drive, test_case.mode), test_case.small_archives)
        << test_case.drive << static_cast<int>(test_case.mode);
  }
  WriteFile(source_ / "QUERNO1.PAK", test_support::LhaArchive({{"querno", std::string(700000, 'p')}}));
  // The large archives use different header levels, so the sizes have to be found in each form of
  // header.
  WriteFile(source_ / "QUERNOX.PAK",
            test_support::LhaArchive({{"querno-font", std::string(100000, 'f')}}, 1));
  WriteFile(source_ / "QUERNO2.PAK", test_support::LhaArchive({{"BIG.FNT", std::string(400000, 'n')}}, 0));
  for (const RequiredCase& test_case : cases) {
    EXPECT_EQ(RequiredBytes(installer, test_case.drive, test_case.mode), test_case.large_archives)
        << test_case.drive << static_cast<int>(test_case.mode);
  }
}

// While QUERNO1.PAK is missing its size is unknown, and 600000 bytes pass the drive prompt's
// check. Once the disk arrives the need is 4096 for README plus 700416 for querno, 704512, so the
// check must be repeated before the first command.
TEST_F(InstallerTest, AProgramDiskThatCameLateIsCountedBeforeUnpacking) {
  fs::remove(source_ / "QUERNO1.PAK");
  console_.before_key = [&](const std::string& screen) {
    if (screen.find("Please insert disk labeled 'PROGRAM DISK' and") == std::string::npos) return;
    WriteFile(source_ / "QUERNO1.PAK", test_support::LhaArchive({{"querno", std::string(700000, 'p')}}));
  };
  free_[3] = {600000};
  // After Y, the blanks begin the installation, answer the disk request and dismiss the space
  // message; '2' then leaves the menu.
  EXPECT_EQ(Run({'1', keys::kEnter, keys::kEnter, 'Y', ' ', ' ', ' ', '2'}), 0);
  EXPECT_TRUE(console_.Showed("704512 bytes disk space required.  Available 600000."));
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(final_screen_.find("successfully"), std::string::npos);
}

// The files of a staging directory's parent that are not hidden, and
// whether a staging directory is left.
std::vector<std::string> VisibleFiles(const fs::path& dir, bool& staging_left) {
  std::vector<std::string> names;
  // Callers start with true, so a result of false can only come from a completed look at the
  // directory.
  staging_left = false;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".staging.")) staging_left = true;
    // Other hidden files are passed over silently; only a staging directory is reported, through
    // the flag.
    if (!name.starts_with(".")) names.push_back(name);
  }
  // Sorted by byte value, so expected lists must put capitals before small letters: README comes
  // before querno.
  std::sort(names.begin(), names.end());
  return names;
}

// One way an extractor can fail or stop short, as the installer sees it.
struct FailureCase {
  const char* what;
  // 0 in the second row, where only the sizes of the unpacked files can reveal the failure.
  int exit_status;
  std::string output;
  // Control characters are acted on before the text is shown: "\r" starts the line again, and the
  // tab after the 6 letters of querno fills up to column 8, which gives "querno  - Failure".
  std::string shown;  // a line the screen shows about it
};

// Unpacking goes into the staging directory, and its files are compared with the archive's listing
// before they replace anything. A file cut short must therefore leave the earlier installation as
// it was and take the staging directory with it.
TEST_F(InstallerTest, AFailedUnpackingLeavesNothingOfItselfAndTheOldFilesWhole) {
  WriteFile(source_ / "QUERNO1.PAK",
            test_support::LhaArchive({{"querno", std::string(700000, 'p')}, {"SMALL.FNT", "s"}}));
  // clang-format off
  const FailureCase cases[] = {
    // lhasa on a full disk: its own line, and an exit status of 1.
    {"lhasa fails",                 1, "\rquerno :\rquerno\t- Failure  \n", "querno  - Failure"},
    // The Java lha exits with 0 after "No space left on device".
    {"lha says nothing went wrong", 0, "SEVERE: java.io.IOException: No space left on device\n",
                                       "SEVERE: java.io.IOException: No space left on device"},
  };
  // clang-format on
  for (const FailureCase& test_case : cases) {
    const fs::path target = root_.path() / "c" / "QUERNO";
    // Each row starts from the same earlier installation. The directory exists, so the script has
    // no Y.
    fs::remove_all(target);
    fs::create_directories(target);
    WriteFile(target / "querno", "the program installed before");
    calls_.clear();
    console_.screens.clear();
    fs::current_path(source_);
    // The handler refers to this row's `test_case`, so it has to be set again in each pass.
    on_command = [&test_case](const std::vector<std::string>& argv, const std::string& directory) {
      if (argv[0] == "cp") return host::RunProgram(argv, directory);
      // 100 bytes of the 700000 listed, and no SMALL.FNT at all: one file too short and one
      // absent, each with its own message.
      WriteFile(fs::path(directory) / "querno", std::string(100, 'p'));  // as far as it got
      return host::ProgramResult{true, 0, test_case.exit_status, test_case.output};
    };
    EXPECT_EQ(Run({'1', keys::kEnter, keys::kEnter, ' ', ' ', '2'}), 0) << test_case.what;
    EXPECT_TRUE(console_.Showed(test_case.shown)) << test_case.what;
    EXPECT_TRUE(console_.Showed("querno: 100 of 700000 bytes unpacked")) << test_case.what;
    EXPECT_TRUE(console_.Showed("SMALL.FNT: not unpacked")) << test_case.what;
    EXPECT_TRUE(console_.Showed("Error: QUERNO1.PAK could not be unpacked.  Press any key to return"))
        << test_case.what;
    EXPECT_TRUE(console_.Showed("Enter selection [1-2]?")) << test_case.what << ": back at the menu";
    EXPECT_EQ(final_screen_.find("successfully"), std::string::npos) << test_case.what;
    EXPECT_EQ(calls_.size(), 2u) << test_case.what << ": nothing runs after the failure";
    bool staging_left = true;
    // README stays because it was copied before the archive failed; querno is the old one, as its
    // content shows below.
    EXPECT_EQ(VisibleFiles(target, staging_left), (std::vector<std::string>{"README", "querno"}))
        << test_case.what;
    EXPECT_FALSE(staging_left) << test_case.what;
    EXPECT_EQ(test_support::ReadFile(target / "querno"), "the program installed before") << test_case.what;
  }
}

// Permissions expected under one umask: the bits of 0755 or 0644 that the umask does not take
// away. With 027, 0755 becomes 0750 and 0644 becomes 0640.
struct ModeCase {
  mode_t umask;
  fs::perms program;
  fs::perms data;
};

// The installer has to put right what an extractor does to names and permissions, using the
// archive's listing for the names and the umask for the modes.
TEST_F(InstallerTest, FilesKeepTheirShippedNamesProgramsAre0755AndData0644UnderTheUmask) {
  WriteFile(source_ / "QUERNO1.PAK", test_support::LhaArchive({{"querno", "program"}}));
  WriteFile(source_ / "QUERNOX.PAK",
            test_support::LhaArchive({{"querno-preview", "p"}, {"querno-font", "f"}}));
  WriteFile(source_ / "QUERNO2.PAK", test_support::LhaArchive({{"NORMAL.FNT", "font"}, {"SMALL.FNT", "f2"}}));
  // An extractor as lhasa is: all-capital names in small letters, files
  // only for their owner.
  on_command = [](const std::vector<std::string>& argv, const std::string& directory) {
    if (argv[0] == "cp") return host::RunProgram(argv, directory);
    // Read from the archive named last on the command line. The result is used unchecked, so the
    // three archives of this test must all be real ones.
    const std::optional<std::vector<ArchiveEntry>> listing = ArchiveListingOf(argv.back());
    for (const ArchiveEntry& entry : *listing) {
      std::string name = entry.name;
      // True only for names without small letters: NORMAL.FNT becomes normal.fnt, while querno is
      // left alone.
      if (UpperCase(name) == name) {
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      }
      WriteFile(fs::path(directory) / name, std::string(static_cast<std::size_t>(entry.size), 'z'));
      fs::permissions(fs::path(directory) / name, fs::perms(0600));
    }
    return host::ProgramResult{true, 0, 0, ""};
  };
  // clang-format off
  const ModeCase cases[] = {
    {022, fs::perms(0755), fs::perms(0644)},
    {077, fs::perms(0700), fs::perms(0600)},
    {027, fs::perms(0750), fs::perms(0640)},
  };
  // clang-format on
  for (const ModeCase& test_case : cases) {
    const fs::path target = root_.path() / "c" / "QUERNO";
    fs::remove_all(target);
    fs::create_directories(target);
    // Left by an earlier installation that kept lhasa's small letters.
    WriteFile(target / "normal.fnt", "old");
    fs::current_path(source_);
    // The umask belongs to the whole process, so it is set only around the run and put back before
    // the checks.
    const mode_t old_umask = ::umask(test_case.umask);
    EXPECT_EQ(Run({'1', keys::kEnter, keys::kEnter, ' '}), 0);
    ::umask(old_umask);
    bool staging_left = true;
    // normal.fnt must be gone: the file under its shipped name takes the place of the old spelling
    // instead of standing beside it.
    EXPECT_EQ(VisibleFiles(target, staging_left),
              (std::vector<std::string>{"NORMAL.FNT", "README", "SMALL.FNT", "querno", "querno-font",
                                        "querno-preview"}));
    EXPECT_FALSE(staging_left);
    for (const char* program : {"querno", "querno-preview", "querno-font"}) {
      EXPECT_EQ(fs::status(target / program).permissions(), test_case.program)
          << program << " umask " << test_case.umask;
    }
    for (const char* data : {"NORMAL.FNT", "SMALL.FNT", "README"}) {
      EXPECT_EQ(fs::status(target / data).permissions(), test_case.data)
          << data << " umask " << test_case.umask;
    }
    // Four bytes from the extractor, the size of "font" in the archive, and not the "old" that was
    // there before.
    EXPECT_EQ(test_support::ReadFile(target / "NORMAL.FNT"), "zzzz");
  }
}

TEST_F(InstallerTest, WithTheRealLhasaTheFilesArriveAsShipped) {
  // Runs lhasa once without arguments just to learn whether it can be started; its exit status
  // does not matter.
  if (!host::RunProgram({"lhasa"}).started) GTEST_SKIP() << "lhasa is not installed";
  const std::string font = test_support::ReadFile(test_support::ShippedFont("NORMAL"));
  WriteFile(source_ / "QUERNO1.PAK", test_support::LhaArchive({{"querno", "#!/bin/sh\necho hello\n"}}));
  WriteFile(source_ / "QUERNO2.PAK", test_support::LhaArchive({{"NORMAL.FNT", font}}, 1));
  // cp and lhasa both really run, so names, modes and contents are those of the real tool.
  on_command = [](const std::vector<std::string>& argv, const std::string& directory) {
    return host::RunProgram(argv, directory);
  };
  // Fixed so that the expected 0755 and 0644 do not depend on the environment the tests run in.
  const mode_t old_umask = ::umask(022);
  EXPECT_EQ(Run({'1', keys::kEnter, keys::kEnter, 'Y', ' '}), 0);
  ::umask(old_umask);
  const fs::path target = root_.path() / "c" / "QUERNO";
  bool staging_left = true;
  EXPECT_EQ(VisibleFiles(target, staging_left), (std::vector<std::string>{"NORMAL.FNT", "README", "querno"}));
  EXPECT_FALSE(staging_left);
  EXPECT_EQ(test_support::ReadFile(target / "NORMAL.FNT"), font);
  EXPECT_EQ(fs::status(target / "querno").permissions(), fs::perms(0755));
  EXPECT_EQ(fs::status(target / "NORMAL.FNT").permissions(), fs::perms(0644));
  // Running the unpacked script checks its content and its execute permission in one step.
  EXPECT_EQ(host::RunProgram({(target / "querno").string()}).output, "hello\n");
}

TEST_F(InstallerTest, MAndCSwitchTheColourSets) {
  // 'x' is ignored and 'q' ends the program as '2' does. The screens are the menu at the start,
  // after m, after x and after c, so entry 1 is monochrome and entry 3 is in colour again.
  EXPECT_EQ(Run({'m', 'x', 'c', 'q'}), 0);
  ASSERT_GE(console_.screens.size(), 4u);
  EXPECT_EQ(console_.screens[1].find("If you do not have a color monitor"), std::string::npos)
      << "the hint is shown only with the colour set";
  EXPECT_NE(console_.screens[3].find("If you do not have a color monitor"), std::string::npos);
}

TEST_F(InstallerTest, TheMonochromeSetColoursTheMenu) {
  // The script ends after 'm', which leaves the redrawn menu as the presented screen.
  EXPECT_THROW(Run({'m'}), host::ScriptExhausted);
  EXPECT_EQ(console_.presented().At(1, 29).attribute, 0x0F) << "header in the highlight attribute";
  EXPECT_EQ(console_.presented().At(5, 22).attribute, 0x07) << "menu text in the text attribute";
}

TEST_F(InstallerTest, TheBreakGuardIsInForceWhileTheInstallerRuns) {
  bool guarded = false;
  // The guard can be observed only from inside a run, and the moment before a key is read is where
  // a test gets control. The single key means a single observation.
  console_.before_key = [&](const std::string&) { guarded = guard_.in_force(); };
  EXPECT_EQ(Run({'2'}), 0);
  EXPECT_TRUE(guarded);
  EXPECT_FALSE(guard_.in_force());
}

// A word without special characters is returned as it is; others go in single quotes, where blanks
// and semicolons have no meaning. A single quote cannot stand inside such quotes, so it closes
// them, follows escaped, and opens them again: it's becomes 'it'\''s'.
TEST(ShellWord, QuotesWhatAShellWouldReadOtherwise) {
  EXPECT_EQ(ShellWord("/home/me/QUERNO"), "/home/me/QUERNO");
  EXPECT_EQ(ShellWord("/tmp/X; TOUCH "), "'/tmp/X; TOUCH '");
  EXPECT_EQ(ShellWord("/tmp/it's"), "'/tmp/it'\\''s'");
}

}  // namespace
}  // namespace install
