// The disk fails under querno: a small tmpfs as its current directory
// fills up, is made read-only, or its directory is removed, while the
// program writes QUERNO.PRO, a font, a resized font through TEMPFONT.$$$
// or the sample text EXAMPLE.$$$. Each time: the error handler's message,
// a key, the main menu, and every file that was there before still whole.
// Mounting needs root; without it the tests are skipped.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/terminal/keys.h"
#include "host/terminal/scripted_console.h"
#include "querno/screen/program_end.h"
#include "querno/shell/program.h"
#include "tests/faults/file_checks.h"
#include "tests/support/files.h"

namespace faults {
namespace {

namespace fs = std::filesystem;
namespace keys = host::keys;

constexpr const char* kDiskFull = "Sorry, the disk is full. Can't save...Press a key.";
constexpr const char* kWriteProtected = "Disk not ready or write protected...Correct and press any key.";
constexpr const char* kPathNotFound = "Path was not found. Press a key.";
constexpr const char* kMainMenu = "1 - Print sideways";
constexpr std::int64_t kPage = 4096;

// A scripted user who looks at every screen before pressing a key, and
// can change the world just then (the disk fills while the screen is up).
class WatchingConsole : public host::ScriptedConsole {
 public:
  WatchingConsole() { set_polls_return_nothing(true); }
  // Polls (timeout 0) are not looked at: the print run polls between
  // passes. Waits and timed waits (the letter editor's blinking) are.
  int ReadKey(int timeout_ms) override {
    if (timeout_ms != 0) {
      screens.push_back(host::ScreenText(presented()));
      if (before_key) before_key(screens.back());
    }
    return ScriptedConsole::ReadKey(timeout_ms);
  }
  bool Showed(const std::string& text) const {
    for (const std::string& screen : screens) {
      if (screen.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // The screen at the last key read.
  const std::string& Last() const { return screens.back(); }

  std::vector<std::string> screens;
  std::function<void(const std::string& screen)> before_key;
};

class DiskFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/querno-disk-faults-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=512k,mode=0755") != 0) {
      fs::remove(dir_);
      dir_.clear();
      GTEST_SKIP() << "cannot mount a tmpfs (needs root)";
    }
    old_ = fs::current_path();
    fs::current_path(dir_);
    fs::copy_file(test_support::ShippedFont("NORMAL"), "NORMAL.FNT");
    std::ofstream("A.PRN", std::ios::binary) << "A short text\r\nto print\r\n";
    std::ofstream("QUERNO.PRO", std::ios::binary)
        << "SOUND OFF\r\nLINES PER PAGE  50\r\nDEFAULT FONT NORMAL\r\nPAPER FEED 216\r\nLPT1:\r\n";
    ::setenv("QUERNO_LPT1", (dir_ / "LPT1.BIN").c_str(), 1);
    for (const auto& entry : fs::directory_iterator(dir_))
      before_[entry.path().filename()] = ReadBytes(entry.path());
  }

  void TearDown() override {
    ::unsetenv("QUERNO_LPT1");
    if (dir_.empty()) return;
    if (held_fd_ >= 0) ::close(held_fd_);
    fs::current_path(old_);
    ::umount2(dir_.c_str(), MNT_DETACH);
    fs::remove(dir_);
  }

  // Fills the disk with FILLER.BIN until exactly `pages_left` pages of
  // 4096 bytes are free.
  void Fill(int pages_left) {
    const fs::path filler = dir_ / "FILLER.BIN";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(static_cast<std::size_t>(kPage), 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    const off_t size = ::lseek(fd, 0, SEEK_END);
    ::close(fd);
    fs::resize_file(filler, static_cast<std::uintmax_t>((size / kPage - pages_left) * kPage));
    ASSERT_EQ(FreePages(), pages_left);
  }
  std::int64_t FreePages() const {
    struct statvfs st {};
    ::statvfs(dir_.c_str(), &st);
    return static_cast<std::int64_t>(st.f_bavail) * static_cast<std::int64_t>(st.f_frsize) / kPage;
  }
  void ReadOnly(bool read_only) {
    const unsigned long flags = read_only ? MS_REMOUNT | MS_RDONLY : static_cast<unsigned long>(MS_REMOUNT);
    ASSERT_EQ(::mount("tmpfs", dir_.c_str(), "tmpfs", flags, "size=512k,mode=0755"), 0);
  }

  // Runs the program until it ends (its status) or the keys run out (-1).
  int Run(std::initializer_list<int> keys_in, const std::vector<std::string>& arguments = {}) {
    console.Push(keys_in);
    querno::Program program(console, arguments);
    try {
      querno::Start(program);
    } catch (const querno::ProgramEnd& end) {
      return end.status;
    } catch (const host::ScriptExhausted&) {
    }
    return -1;
  }

  // The file as it was before the run, byte for byte.
  void ExpectUnchanged(const std::string& name) {
    ASSERT_TRUE(before_.count(name)) << name;
    EXPECT_TRUE(fs::exists(dir_ / name)) << name << " is gone";
    EXPECT_TRUE(ReadBytes(dir_ / name) == before_[name]) << name << " changed";
  }
  void ExpectNothingHalfWritten() {
    for (const std::string& problem : CheckWrittenFiles(dir_)) ADD_FAILURE() << problem;
  }
  // The message came, and after a key the main menu.
  void ExpectMessageThenMenu(const std::string& message) {
    EXPECT_TRUE(console.Showed(message)) << console.Last();
    EXPECT_NE(console.Last().find(kMainMenu), std::string::npos) << console.Last();
  }

  fs::path dir_, old_;
  std::map<std::string, std::string> before_;
  WatchingConsole console;
  int held_fd_ = -1;
};

TEST_F(DiskFaultTest, SettingsSavedOnAFullDisk) {
  Fill(0);
  // Title, Setup, F10 saves, a key for the message.
  EXPECT_EQ(Run({keys::kEnter, '4', keys::kF10, ' '}), -1);
  ExpectMessageThenMenu(kDiskFull);
  ExpectUnchanged("QUERNO.PRO");
  ExpectUnchanged("NORMAL.FNT");
  ExpectNothingHalfWritten();
}

TEST_F(DiskFaultTest, FontWrittenOnAFullDisk) {
  Fill(0);
  // Change a font: F10 in field A finishes with the dimensions loaded,
  // and the font is written before the letter selection opens.
  EXPECT_EQ(Run({keys::kEnter, '2', keys::kF10, ' '}), -1);
  ExpectMessageThenMenu(kDiskFull);
  EXPECT_FALSE(console.Showed("Select a letter with the arrow keys."));
  ExpectUnchanged("NORMAL.FNT");
  ExpectUnchanged("QUERNO.PRO");
  ExpectNothingHalfWritten();
}

TEST_F(DiskFaultTest, DiskFillsWhileALetterIsEdited) {
  // The disk fills while the letter selection is up; leaving it writes
  // the font with the dot drawn meanwhile.
  console.before_key = [&](const std::string& screen) {
    if (screen.find("Select a letter with the arrow keys.") != std::string::npos && FreePages() > 0) Fill(0);
  };
  EXPECT_EQ(Run({keys::kEnter, '2', keys::kF10, keys::kEnter, ' ', keys::kEnter, keys::kEsc, ' '}), -1);
  ExpectMessageThenMenu(kDiskFull);
  ExpectUnchanged("NORMAL.FNT");
  ExpectNothingHalfWritten();
}

TEST_F(DiskFaultTest, FontResizedThroughTempFontOnAFullDisk) {
  Fill(0);
  // Change a font, accept the name, caps height 14 instead of 12 (15 rows
  // become 17), F10, Enter to the resize question.
  EXPECT_EQ(Run({keys::kEnter, '2', keys::kEnter, keys::kCtrlY, '1', '4', keys::kF10, keys::kEnter, ' '}),
            -1);
  EXPECT_TRUE(console.Showed("The height or width of the letters is being changed."));
  ExpectMessageThenMenu(kDiskFull);
  EXPECT_FALSE(fs::exists(dir_ / "TEMPFONT.$$$"));
  // The font as it was is kept under its backup name, whole.
  ASSERT_TRUE(fs::exists(dir_ / "NORMAL.OLD"));
  EXPECT_TRUE(ReadBytes(dir_ / "NORMAL.OLD") == before_["NORMAL.FNT"]);
  ExpectNothingHalfWritten();
}

// A resize renames NAME.FNT to NAME.OLD before it builds the new letters;
// when TEMPFONT.$$$ cannot be written the font must still be there under
// its own name, or the font lists would no longer offer it (and with no
// other font the menu's entries would end the program).
TEST_F(DiskFaultTest, FontResizeThatFailsLeavesTheFontUsable) {
  Fill(0);
  Run({keys::kEnter, '2', keys::kEnter, keys::kCtrlY, '1', '4', keys::kF10, keys::kEnter, ' ', '2'});
  EXPECT_TRUE(console.Showed(kDiskFull));
  ExpectUnchanged("NORMAL.FNT");
  EXPECT_FALSE(console.Showed("There are no font files on the disk."));
}

TEST_F(DiskFaultTest, PrintToAFileTargetOnAFullDisk) {
  Fill(0);
  // The print run polls the keyboard between passes, so the key for the
  // message is pressed only when the message is up.
  console.before_key = [&](const std::string& screen) {
    if (screen.find(kDiskFull) != std::string::npos && console.KeysLeft() == 0) console.Push(' ');
  };
  // Title, print, F10 on the three screens, a key to start.
  EXPECT_EQ(Run({keys::kEnter, '1', keys::kF10, keys::kF10, keys::kF10, ' '}), -1);
  EXPECT_TRUE(console.Showed("Ready to start printing"));
  ExpectMessageThenMenu(kDiskFull);
  ExpectUnchanged("NORMAL.FNT");
  ExpectUnchanged("QUERNO.PRO");
  ExpectNothingHalfWritten();
}

TEST_F(DiskFaultTest, SampleTextWrittenOnAFullDisk) {
  // While the letter editor is up, another program opens the font (so
  // that replacing it frees nothing) and the disk fills up to one page.
  // P (print a sample) writes the font, then finds no room for the sample
  // text EXAMPLE.$$$.
  console.before_key = [&](const std::string& screen) {
    if (screen.find("Enter: Exit and save letter") != std::string::npos && held_fd_ < 0) {
      held_fd_ = ::open((dir_ / "NORMAL.FNT").c_str(), O_RDONLY);
      Fill(1);
    }
  };
  EXPECT_EQ(Run({keys::kEnter, '2', keys::kF10, keys::kEnter, 'P', ' ', ' '}), -1);
  ExpectMessageThenMenu(kDiskFull);
  EXPECT_FALSE(console.Showed("Ready to start printing")) << "nothing is printed without the sample";
  EXPECT_FALSE(fs::exists(dir_ / "EXAMPLE.$$$"));
  ExpectUnchanged("NORMAL.FNT");
  ExpectUnchanged("QUERNO.PRO");
  ExpectNothingHalfWritten();
}

TEST_F(DiskFaultTest, DirectoryMadeReadOnlyUnderSetupThenWritableAgain) {
  bool made_read_only = false;
  console.before_key = [&](const std::string& screen) {
    if (screen.find("Querno Setup") != std::string::npos && !made_read_only) {
      ReadOnly(true);
      made_read_only = true;
    }
    if (screen.find(kWriteProtected) != std::string::npos) ReadOnly(false);  // corrected
  };
  // Setup, F10: refused; a key; the main menu; Setup again, F10: saved.
  EXPECT_EQ(Run({keys::kEnter, '4', keys::kF10, ' ', '4', keys::kF10}), -1);
  EXPECT_TRUE(console.Showed(kWriteProtected));
  EXPECT_NE(console.Last().find("Press <Enter> to start"), std::string::npos) << "saved, then Restart";
  EXPECT_NE(ReadBytes(dir_ / "QUERNO.PRO"), before_["QUERNO.PRO"]) << "the second save wrote the file";
  ExpectUnchanged("NORMAL.FNT");
  ExpectNothingHalfWritten();
}

TEST_F(DiskFaultTest, FontWrittenToAReadOnlyDirectory) {
  ReadOnly(true);
  EXPECT_EQ(Run({keys::kEnter, '2', keys::kF10, ' '}), -1);
  ExpectMessageThenMenu(kWriteProtected);
  ReadOnly(false);
  ExpectUnchanged("NORMAL.FNT");
  ExpectNothingHalfWritten();
}

TEST_F(DiskFaultTest, DirectoryRemovedUnderTheProgram) {
  // The working directory is deleted (with everything in it) while Setup
  // is up: the save finds no path; the menu's print entry then finds no
  // font and ends the program with its message.
  const fs::path inner = dir_ / "WORK";
  fs::create_directory(inner);
  fs::copy_file(dir_ / "NORMAL.FNT", inner / "NORMAL.FNT");
  fs::current_path(inner);
  console.before_key = [&](const std::string& screen) {
    if (screen.find("Querno Setup") != std::string::npos && fs::exists(inner)) fs::remove_all(inner);
  };
  EXPECT_EQ(Run({keys::kEnter, '4', keys::kF10, ' ', '1', ' '}), 1);
  EXPECT_TRUE(console.Showed(kPathNotFound));
  EXPECT_TRUE(console.Showed(kMainMenu));
  EXPECT_TRUE(console.Showed("There are no font files on the disk."));
  fs::current_path(dir_);
  ExpectUnchanged("NORMAL.FNT");
  ExpectUnchanged("QUERNO.PRO");
  ExpectNothingHalfWritten();
}

}  // namespace
}  // namespace faults
