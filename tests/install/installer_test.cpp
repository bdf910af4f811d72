#include "install/installer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/keys.h"
#include "host/scripted_console.h"
#include "install/screen.h"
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
  void Present(const host::VideoMemory& video, const host::CursorState& cursor, int border) override {
    ScriptedConsole::Present(video, cursor, border);
    screens.push_back(host::ScreenText(video));
  }
  int ReadKey(int timeout_ms) override {
    if (before_key && !screens.empty()) before_key(screens.back());
    return ScriptedConsole::ReadKey(timeout_ms);
  }
  bool Showed(const std::string& text) const {
    for (const std::string& screen : screens) {
      if (screen.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> screens;
  std::function<void(const std::string& screen)> before_key;
};

struct Call {
  std::vector<std::string> argv;
  std::string directory;
};

void WriteFile(const fs::path& path, const std::string& bytes = "x") {
  std::ofstream(path, std::ios::binary) << bytes;
}

class InstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* dir : {"a", "c", "d", "floppy"}) fs::create_directory(root_.path() / dir);
    UseSource(root_.path() / "a");
    std::string drives = "A=" + (root_.path() / "a").string() + ",C=" + (root_.path() / "c").string() +
                         ",D=" + (root_.path() / "d").string() + ",B=" + (root_.path() / "floppy").string();
    ::setenv("QUERNO_DRIVES", drives.c_str(), 1);
  }

  void TearDown() override { ::unsetenv("QUERNO_DRIVES"); }

  // The distribution files in `dir`, which becomes the installer's own
  // directory and the working directory it is started from.
  void UseSource(const fs::path& dir) {
    source_ = dir;
    for (const char* name : {"install", "README", "QUERNO1.PAK", "QUERNO2.PAK"}) WriteFile(dir / name);
    fs::current_path(dir);
  }

  int Run(std::initializer_list<int> keys_in) {
    for (const int key : keys_in) console_.Push(key);
    Ui ui(console_);
    Installer installer(
        ui, guard_,
        [this](const std::vector<std::string>& argv) {
          calls_.push_back({argv, fs::current_path().string()});
          if (on_command) return on_command(argv);
          return host::ProgramResult{true, 0, 0, ""};
        },
        [this](int drive) -> std::int64_t {
          std::deque<std::int64_t>& values = free_[drive];
          if (values.empty()) return 100'000'000;
          const std::int64_t value = values.front();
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
  RecordingConsole console_;
  host::BreakGuard guard_;
  std::vector<Call> calls_;
  std::map<int, std::deque<std::int64_t>> free_;
  std::function<host::ProgramResult(const std::vector<std::string>&)> on_command;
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
  EXPECT_EQ(calls_[0].argv, (Argv{"cp", "--", Path("a/README"), target + "/."}));
  EXPECT_EQ(calls_[1].argv, (Argv{"lhasa", "-eifq", Path("a/QUERNO1.PAK")}));
  EXPECT_EQ(calls_[2].argv, (Argv{"lhasa", "-eifq", Path("a/QUERNO2.PAK")}));
  for (const Call& call : calls_) EXPECT_EQ(call.directory, target) << call.argv[0] << " runs in the destination";

  EXPECT_TRUE(console_.Showed("QUERNO INSTALLATION"));
  EXPECT_TRUE(console_.Showed("Install From: A:      ")) << "SourceDir is empty for a root";
  EXPECT_TRUE(console_.Showed("Install To  : C:\\QUERNO\\ "));
  EXPECT_TRUE(console_.Showed("The subdirectory you entered does not currently exist."));
  EXPECT_NE(final_screen_.find("Querno has been successfully installed.  To begin type:"), std::string::npos)
      << final_screen_;
  EXPECT_NE(final_screen_.find("cd " + target + "  [Enter]"), std::string::npos) << final_screen_;
  EXPECT_NE(final_screen_.find("./querno [Enter]"), std::string::npos) << final_screen_;
  EXPECT_NE(final_screen_.find("Thank you for using Querno"), std::string::npos);
  EXPECT_EQ(fs::current_path(), fs::path(target));
  EXPECT_FALSE(guard_.in_force()) << "the break guard is restored at the end";
}

TEST_F(InstallerTest, MenuAndDialogueTextsStandWhereTheyBelong) {
  EXPECT_THROW(Run({'1', keys::kEnter}), host::ScriptExhausted);
  const std::vector<std::string>& s = console_.screens;
  ASSERT_GE(s.size(), 3u);
  const auto row = [](const std::string& screen, int r) { return screen.substr(static_cast<std::size_t>(r) * 81, 80); };
  EXPECT_EQ(row(s[0], 0).substr(28, 19), "QUERNO INSTALLATION");
  EXPECT_EQ(row(s[0], 4).substr(18, 16), "1 - Install Quer");
  EXPECT_EQ(row(s[0], 7).substr(30, 22), "Enter selection [1-2]?");
  EXPECT_EQ(row(s[0], 23).substr(20, 44), "If you do not have a color monitor press <M>");
  EXPECT_EQ(row(s[1], 4).substr(29, 25), "Install to which drive? C");
  const std::string& last = s.back();
  EXPECT_EQ(row(last, 6).substr(4, 20), "is \"\\QUERNO\".  If th");
  EXPECT_EQ(row(last, 14).substr(8, 10), "C:\\QUERNO\\");
  EXPECT_EQ(console_.presented_cursor().row, 15);
  EXPECT_EQ(console_.presented_cursor().column, 19) << "End was queued: the cursor follows the default text";
  EXPECT_EQ(console_.presented().At(15, 12).attribute, 0x0E) << "the field in the input attribute";
}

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
  EXPECT_EQ(Run({'1', 'e', keys::kEnter, ' ', ' ', keys::kEnter, ' ', '7', keys::kEnter, ' ', 'c', keys::kEnter,
                 keys::kEsc, keys::kEsc, '2'}),
            0);
  int messages = 0;
  for (const std::string& screen : console_.screens) {
    if (screen.find("      Invalid drive or Drive does not exist.  Press any key to try again") != std::string::npos) {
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
  for (int i = 0; i < 7; ++i) script.push_back(keys::kBackspace);
  for (const char c : std::string("a\\b")) script.push_back(c);
  script.insert(script.end(), {keys::kEnter, 'Y', ' '});
  for (const int key : script) console_.Push(key);
  EXPECT_EQ(Run({}), 0);
  EXPECT_TRUE(fs::is_directory(root_.path() / "c" / "A" / "B"));
  ASSERT_EQ(calls_.size(), 3u);
  EXPECT_EQ(calls_[1].directory, Path("c/A/B"));
  EXPECT_TRUE(console_.Showed("Install To  : C:\\A\\B\\ "));
}

TEST_F(InstallerTest, AnExistingDirectoryIsUsedWithoutQuestion) {
  fs::create_directory(root_.path() / "c" / "QUERNO");
  EXPECT_EQ(Run({'1', keys::kEnter, keys::kEnter, ' '}), 0);
  EXPECT_FALSE(console_.Showed("The subdirectory you entered does not currently exist."));
  EXPECT_EQ(calls_.size(), 3u);
}

TEST_F(InstallerTest, NoKeepsTheTextAndEscGoesBackToTheDrive) {
  EXPECT_EQ(Run({'1', keys::kEnter, 'x', keys::kEnter, 'n', keys::kEsc, keys::kEsc, keys::kEsc, '2'}), 0);
  // After N the field holds what was typed, cleaned: "QUERNOX" (the
  // trailing backslash went when "x" was typed over nothing).
  const std::string& edit_again = console_.screens[console_.screens.size() - 4];
  EXPECT_NE(edit_again.find("C:\\QUERNO\\X"), std::string::npos) << edit_again;
  EXPECT_FALSE(fs::exists(root_.path() / "c" / "QUERNO"));
  EXPECT_TRUE(calls_.empty());
}

TEST_F(InstallerTest, ADirectoryThatCannotBeCreatedIsAskedForAgain) {
  WriteFile(root_.path() / "c" / "A");  // a file where the first level should go
  std::vector<int> script = {'1', keys::kEnter};
  for (int i = 0; i < 7; ++i) script.push_back(keys::kBackspace);
  for (const char c : std::string("A\\B")) script.push_back(c);
  script.insert(script.end(), {keys::kEnter, 'Y', ' ', keys::kEsc, keys::kEsc, keys::kEsc});
  script.push_back('2');
  for (const int key : script) console_.Push(key);
  EXPECT_EQ(Run({}), 0);
  EXPECT_TRUE(console_.Showed("     Error creating new directory.  Press any key to enter a new one"));
  EXPECT_TRUE(calls_.empty());
}

struct HostileCase {
  std::string typed;
  std::string made;  // below the root of C:
  std::string shown;
};

TEST_F(InstallerTest, HostileNamesBecomeDirectoriesAndRunNothing) {
  // clang-format off
  const HostileCase cases[] = {
    {"x; touch /tmp/pwned",   "X; TOUCH/TMP/PWNED",   "C:\\X; TOUCH\\TMP\\PWNED\\"},
    {"$(touch pwned)'\"q",    "$(TOUCH PWNED)'\"Q",   "C:\\$(TOUCH PWNED)'\"Q\\"},
    {"`id` && a b ",          "`ID` && A B",          "C:\\`ID` && A B\\"},
  };
  // clang-format on
  for (const HostileCase& c : cases) {
    calls_.clear();
    console_.screens.clear();
    std::vector<int> script = {'1', keys::kEnter};
    for (int i = 0; i < 7; ++i) script.push_back(keys::kBackspace);
    for (const char ch : c.typed) script.push_back(static_cast<unsigned char>(ch));
    script.insert(script.end(), {keys::kEnter, 'Y', ' '});
    for (const int key : script) console_.Push(key);
    fs::current_path(source_);
    ASSERT_EQ(Run({}), 0) << c.typed;
    ASSERT_EQ(calls_.size(), 3u) << c.typed;
    const fs::path made = root_.path() / "c" / c.made;
    EXPECT_TRUE(fs::is_directory(made)) << made;
    EXPECT_TRUE(console_.Showed("Install To  : " + c.shown + " ")) << c.typed;
    // Each path is one argument, whatever it holds.
    EXPECT_EQ(calls_[0].argv, (Argv{"cp", "--", Path("a/README"), made.string() + "/."})) << c.typed;
    EXPECT_EQ(calls_[1].directory, made.string()) << c.typed;
  }
}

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
  console_.before_key = [&](const std::string& screen) {
    if (screen.find("Please insert disk labeled 'PROGRAM DISK' and") == std::string::npos) return;
    if (++requests == 2) WriteFile(source_ / "QUERNO1.PAK");
  };
  EXPECT_EQ(Run({'1', keys::kEnter, keys::kEnter, 'Y', ' ', ' ', ' '}), 0);
  EXPECT_EQ(requests, 2);
  EXPECT_EQ(calls_.size(), 3u);
}

TEST_F(InstallerTest, EscAtTheProgramDiskRequestGoesBackToTheMenu) {
  fs::remove(source_ / "QUERNO1.PAK");
  EXPECT_EQ(Run({'1', keys::kEnter, keys::kEnter, 'Y', ' ', keys::kEsc, '2'}), 0);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(final_screen_.find("successfully"), std::string::npos);
}

TEST_F(InstallerTest, AFailingCommandIsNotReportedAsSuccess) {
  on_command = [](const std::vector<std::string>& argv) {
    if (argv[0] == "lhasa") return host::ProgramResult{true, 0, 1, "lhasa: disk full\n"};
    return host::ProgramResult{true, 0, 0, ""};
  };
  EXPECT_EQ(Run({'1', keys::kEnter, keys::kEnter, 'Y', ' ', ' ', '2'}), 0);
  EXPECT_EQ(calls_.size(), 2u) << "nothing runs after the failure";
  EXPECT_TRUE(console_.Showed("lhasa: disk full"));
  EXPECT_TRUE(console_.Showed("Error: QUERNO1.PAK could not be unpacked."));
  EXPECT_EQ(final_screen_.find("successfully"), std::string::npos);
}

TEST_F(InstallerTest, LhaIsTriedWhenLhasaCannotBeStarted) {
  on_command = [](const std::vector<std::string>& argv) {
    if (argv[0] == "lhasa") return host::ProgramResult{false, 2, -1, ""};
    return host::ProgramResult{true, 0, 0, ""};
  };
  EXPECT_EQ(Run({'1', keys::kEnter, keys::kEnter, 'Y', ' '}), 0);
  ASSERT_EQ(calls_.size(), 5u);
  EXPECT_EQ(calls_[2].argv, (Argv{"lha", "-eifq", Path("a/QUERNO1.PAK")}));
  EXPECT_NE(final_screen_.find("successfully"), std::string::npos);
}

TEST_F(InstallerTest, TheUnpackedProgramBecomesExecutable) {
  on_command = [](const std::vector<std::string>& argv) {
    if (argv.back().ends_with("QUERNO1.PAK")) {
      WriteFile("querno");
      fs::permissions("querno", fs::perms(0600));
    }
    return host::ProgramResult{true, 0, 0, ""};
  };
  EXPECT_EQ(Run({'1', keys::kEnter, keys::kEnter, 'Y', ' '}), 0);
  EXPECT_EQ(fs::status(root_.path() / "c" / "QUERNO" / "querno").permissions(), fs::perms(0700));
}

TEST_F(InstallerTest, FloppyRulesSpaceMessageAndSecondDisk) {
  UseSource(root_.path() / "d");
  // Drive prompt: 300000 free is too little, 400000 is enough; after the
  // first archive 200000 is left; the second disk first has 50000, then
  // 100000 free.
  free_[2] = {300000, 400000, 200000, 50000, 100000};
  EXPECT_EQ(Run({'1', keys::kBackspace, 'b', keys::kEnter, ' ', keys::kBackspace, 'B', keys::kEnter, keys::kEnter,
                 ' ', ' ', ' ', ' '}),
            0);
  EXPECT_TRUE(console_.Showed("                 315000 bytes disk space required.  Available 300000."));
  EXPECT_TRUE(console_.Showed("You do not have enough disk space on this drive.  Select another or make room"));
  EXPECT_TRUE(console_.Showed("Install To  : B:\\ ")) << "a floppy offers the root";
  EXPECT_TRUE(console_.Showed("                    Please insert another floppy disk and then"));
  EXPECT_TRUE(console_.Showed("95000 bytes disk space required.  Available 50000."));
  ASSERT_EQ(calls_.size(), 3u);
  EXPECT_EQ(calls_[1].directory, Path("floppy"));
  EXPECT_EQ(calls_[2].argv.back(), Path("d/QUERNO2.PAK"));
  EXPECT_EQ(calls_[2].directory, Path("floppy"));
  EXPECT_NE(final_screen_.find("successfully"), std::string::npos);
}

TEST_F(InstallerTest, EscAtTheSecondDiskRequestEndsAsCompleted) {
  UseSource(root_.path() / "d");
  free_[2] = {400000, 200000};
  EXPECT_EQ(Run({'1', keys::kBackspace, 'B', keys::kEnter, keys::kEnter, ' ', keys::kEsc}), 0);
  EXPECT_EQ(calls_.size(), 2u) << "QUERNO2.PAK is not unpacked";
  EXPECT_NE(final_screen_.find("successfully installed"), std::string::npos);
  EXPECT_NE(final_screen_.find("cd " + Path("floppy") + "  [Enter]"), std::string::npos) << final_screen_;
}

TEST_F(InstallerTest, EnoughRoomOnTheFloppyNeedsNoSecondDisk) {
  UseSource(root_.path() / "d");
  free_[2] = {400000, 320000};
  EXPECT_EQ(Run({'1', keys::kBackspace, 'B', keys::kEnter, keys::kEnter, ' '}), 0);
  EXPECT_FALSE(console_.Showed("Please insert another floppy disk"));
  EXPECT_EQ(calls_.size(), 3u);
}

TEST_F(InstallerTest, MAndCSwitchTheColourSets) {
  EXPECT_EQ(Run({'m', 'x', 'c', 'q'}), 0);
  ASSERT_GE(console_.screens.size(), 4u);
  EXPECT_EQ(console_.screens[1].find("If you do not have a color monitor"), std::string::npos)
      << "the hint is shown only with the colour set";
  EXPECT_NE(console_.screens[3].find("If you do not have a color monitor"), std::string::npos);
}

TEST_F(InstallerTest, TheMonochromeSetColoursTheMenu) {
  EXPECT_THROW(Run({'m'}), host::ScriptExhausted);
  EXPECT_EQ(console_.presented().At(1, 29).attribute, 0x0F) << "header in the highlight attribute";
  EXPECT_EQ(console_.presented().At(5, 22).attribute, 0x07) << "menu text in the text attribute";
}

TEST_F(InstallerTest, TheBreakGuardIsInForceWhileTheInstallerRuns) {
  bool guarded = false;
  console_.before_key = [&](const std::string&) { guarded = guard_.in_force(); };
  EXPECT_EQ(Run({'2'}), 0);
  EXPECT_TRUE(guarded);
  EXPECT_FALSE(guard_.in_force());
}

TEST(ShellWord, QuotesWhatAShellWouldReadOtherwise) {
  EXPECT_EQ(ShellWord("/home/me/QUERNO"), "/home/me/QUERNO");
  EXPECT_EQ(ShellWord("/tmp/X; TOUCH "), "'/tmp/X; TOUCH '");
  EXPECT_EQ(ShellWord("/tmp/it's"), "'/tmp/it'\\''s'");
}

}  // namespace
}  // namespace install
