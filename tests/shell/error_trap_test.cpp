/*
 * Raises host errors, some of them by making real file operations fail, and checks how the error
 * trap turns them into text and screen output. The fixture draws a menu, keeps a copy of that
 * picture and runs ErrorTrap against a scripted console. Two pictures matter afterwards: the last
 * one the console was given still holds the message, while the one in the Ui must equal the copy
 * again. A key has to be pushed before a trap that waits, or the script runs out. Tests that need
 * a mount or a device node skip themselves where the system refuses it.
 */
#include "querno/shell/error_trap.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/dos_files/dos_error.h"
#include "host/dos_files/dos_files.h"
#include "host/terminal/scripted_console.h"
#include "querno/screen/program_end.h"
#include "querno/screen/screen.h"
#include "tests/support/temp_directory.h"

namespace querno {
namespace {

namespace fs = std::filesystem;
using host::ErrorCode;

// Numbers 53, 5 and 57 have no text of their own and fall back to the generic one, which carries
// the number and the line. The disk text serves two numbers and the path text four, so a change to
// either shows up in several rows.
TEST(ErrorMessage, TextsByNumber) {
  struct Case {
    int number;
    std::string text;
  };
  const std::string generic_53 = "Program error has occurred. Error 53 at line 0...Press any key.";
  const std::string disk = "Disk not ready or write protected...Correct and press any key.";
  const std::string path = "Path was not found. Press a key.";
  const std::vector<Case> cases = {
      {53, generic_53},
      {5, "Program error has occurred. Error 5 at line 0...Press any key."},
      {57, "Program error has occurred. Error 57 at line 0...Press any key."},
      {14, "The page is too large to print with Querno. Press a key."},
      {61, "Sorry, the disk is full. Can't save...Press a key."},
      {67, "Too many files open...Press a key."},
      {70, disk},
      {71, disk},
      {64, path},
      {68, path},
      {75, path},
      {76, path},
  };
  for (const Case& test_case : cases)
    EXPECT_EQ(ErrorMessage(test_case.number), test_case.text) << test_case.number;
  EXPECT_EQ(ErrorMessage(9, 120), "Program error has occurred. Error 9 at line 120...Press any key.");
  // A non-negative line is printed with a blank in front. For a negative one the minus sign takes
  // the place of that blank, so -1 gives "line-1".
  EXPECT_EQ(ErrorMessage(9, -1), "Program error has occurred. Error 9 at line-1...Press any key.");
}

// A console whose next read fails once with a numbered error, as a terminal
// read can.
class FailingConsole : public host::ScriptedConsole {
 public:
  int ReadKey(int timeout_ms) override {
    if (fail_next_) {
      // Cleared before the throw, so the failure happens once and the next read gets the scripted
      // key. Otherwise a trap that waits again after the error would fail without end.
      fail_next_ = false;
      throw host::DosError(ErrorCode::kDeviceIoError, "read: input/output error");
    }
    return ScriptedConsole::ReadKey(timeout_ms);
  }
  void FailNextRead() { fail_next_ = true; }

 private:
  bool fail_next_ = false;
};

// Runs a failing host operation and returns the error it raised.
host::DosError ErrorOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const host::DosError& error) {
    return error;
  }
  // ADD_FAILURE records the failure without returning, which a function with a return value needs;
  // FAIL would not compile here. The error returned below just lets the caller go on.
  ADD_FAILURE() << "the operation did not fail";
  return host::DosError(ErrorCode::kIllegalFunctionCall, "no error");
}

class ErrorTrapTest : public ::testing::Test {
 protected:
  // The false asks for the colour layout, not the mono one.
  ErrorTrapTest() : ui(console) { ApplyColorDefaults(ui.colors, false); }

  void SetUp() override {
    // A screen to come back to: the main menu's colours under the message.
    UseRole(ui, Role::kBackground);
    ClearScreen(ui);
    PrintAtIn(ui, 12, 29, Role::kMenu, "  1 - Print sideways");
    // Taken after the last drawing call, because the tests compare ui.video with this copy once
    // the trap has returned. Anything drawn later in SetUp would make those comparisons fail.
    before_ = ui.video;
  }
  void TearDown() override {
    // Before the directory under them goes.
    for (const fs::path& mount : mounts_) ::umount2(mount.c_str(), MNT_DETACH);
  }

  // A tmpfs of its own under the test directory; false when mounting is
  // not allowed here.
  bool MountTmpfs(const fs::path& where, const char* options, unsigned long flags) {
    // A mount needs an existing directory to sit on.
    fs::create_directories(where);
    if (::mount("tmpfs", where.c_str(), "tmpfs", flags, options) != 0) return false;
    // Recorded after the mount has succeeded, so TearDown detaches just what was really mounted.
    mounts_.push_back(where);
    return true;
  }

  // Reads what the console was last given, not ui.video. The trap puts the old picture back in
  // ui.video without presenting it, so the message can still be read here after the return.
  std::string MessageRow() const { return host::RowText(console.presented(), 12); }

  // The handler shows the message, waits for one key and returns with the
  // screen as it was: the caller's main menu follows.
  void ExpectShownAndReturned(const host::DosError& error, const std::string& message) {
    // Exactly one key is scripted: without it the wait would run out of script, and a second read
    // would do so too. KeysLeft at 0 below then shows that the trap did wait.
    console.Push('x');
    // Bells are compared as a difference because a test may have run the trap on this console
    // before.
    const int bells = console.bells();
    ErrorTrap(ui, error);
    EXPECT_EQ(console.bells(), bells + 1);
    EXPECT_NE(MessageRow().find(" " + message + " "), std::string::npos) << MessageRow();
    // The column follows from centring. A text of 32 characters, such as the path message, gives
    // (78 - 32) / 2 = 23, and that cell must have the message colour. An odd length rounds down.
    EXPECT_EQ(console.presented().At(12, (78 - static_cast<int>(message.size())) / 2).attribute,
              ui.colors[Role::kMessage]);
    EXPECT_FALSE(console.presented_cursor().visible);
    EXPECT_EQ(console.KeysLeft(), 0u);
    EXPECT_EQ(ui.video, before_);
  }

  // Declared before ui, since members are built in this order and the constructor hands the
  // console to ui.
  host::ScriptedConsole console;
  Ui ui;
  test_support::TempDirectory dir_{"querno-trap"};
  std::vector<fs::path> mounts_;
  host::VideoMemory before_{};
};

// "Error 53 at line 0" said nothing of what failed. The row under every
// message now names the operation, the file or device, and the reason.
TEST_F(ErrorTrapTest, EveryMessageNamesWhatFailed) {
  // A plain file that a case below uses as if it were a directory, so that the path through it
  // cannot be followed.
  std::ofstream((dir_.path() / "A.PRN").string()) << "text";
  // The 60 letters make the path too long for the detail row, which brings the shortening into
  // play.
  const std::string long_dir = (dir_.path() / std::string(60, 'd')).string();
  fs::create_directory(long_dir);
  std::ofstream(long_dir + "/LOCKED.PRO") << "x";
  // Mode 0444 takes write permission from the owner as well, and ReplaceFile must report that as
  // write protected.
  fs::permissions(long_dir + "/LOCKED.PRO", fs::perms(0444));
  struct Case {
    host::DosError error;
    std::string named;  // what the row under the message must hold
  };
  // The failing operations run while this array is filled, so the errors all exist before the
  // first trap is called.
  const Case cases[] = {
      {ErrorOf([&] { host::ReadWholeFile((dir_.path() / "MISSING.PRN").string()); }),
       "MISSING.PRN: No such file or directory"},
      {ErrorOf([&] { host::ReplaceFile((dir_.path() / "A.PRN" / "QUERNO.PRO").string(), "x"); }),
       "A.PRN/QUERNO.PRO"},
      {ErrorOf([&] { host::ReplaceFile(long_dir + "/LOCKED.PRO", "y"); }), "/LOCKED.PRO: write protected"},
      {host::DosError(ErrorCode::kDeviceIoError, "printer command lp -d epson ended with status 2"),
       "printer command lp -d epson ended with status 2"},
  };
  for (const Case& test_case : cases) {
    console.Push('x');
    ErrorTrap(ui, test_case.error);
    // Row 13 lies directly under the message row and holds the detail text.
    const std::string detail_row = host::RowText(console.presented(), 13);
    EXPECT_NE(detail_row.find(test_case.named), std::string::npos) << test_case.error.what() << "\n"
                                                                   << detail_row;
    EXPECT_NE(MessageRow().find(ErrorMessage(test_case.error.number())), std::string::npos) << MessageRow();
    EXPECT_EQ(ui.video, before_);
  }
  // The detail is at most 74 characters and loses its beginning, not its end. Here 60 letters, 11
  // for "/LOCKED.PRO" and 17 for ": write protected" already make 88, so "..." replaces the front
  // while the file name and the reason stay readable.
  EXPECT_LE(ErrorDetail(cases[2].error).size(), 74u);
  EXPECT_EQ(ErrorDetail(cases[2].error).substr(0, 3), "...");
}

TEST_F(ErrorTrapTest, MissingFileShowsTheGenericMessageWith53) {
  const host::DosError error = ErrorOf([&] { host::ReadWholeFile((dir_.path() / "MISSING.PRN").string()); });
  // The number is asserted first, so a wrong mapping of the host error is reported as such and not
  // as a wrong text on the screen.
  ASSERT_EQ(error.number(), 53);
  ExpectShownAndReturned(error, "Program error has occurred. Error 53 at line 0...Press any key.");
}

TEST_F(ErrorTrapTest, MissingDirectoryIsPathNotFound) {
  std::ofstream((dir_.path() / "A.PRN").string()) << "text";
  // A.PRN exists but is a file, so the step through it fails, and that has to count as a missing
  // path (76), not as a missing file (53).
  const host::DosError error =
      ErrorOf([&] { host::ReplaceFile((dir_.path() / "A.PRN" / "QUERNO.PRO").string(), "x"); });
  ASSERT_EQ(error.number(), 76);
  ExpectShownAndReturned(error, "Path was not found. Press a key.");
}

TEST_F(ErrorTrapTest, FullFileSystemIsDiskFull) {
  const fs::path small = dir_.path() / "small";
  // Mounting needs privileges that an ordinary user lacks, so a refusal skips the test and does
  // not fail it.
  if (!MountTmpfs(small, "size=16k", 0)) GTEST_SKIP() << "cannot mount a tmpfs here";
  // 256 KB cannot fit into the 16 KB file system, so the write runs out of space partway.
  const host::DosError error =
      ErrorOf([&] { host::ReplaceFile((small / "BIG.FNT").string(), std::string(256 * 1024, 'B')); });
  ASSERT_EQ(error.number(), 61);
  ExpectShownAndReturned(error, "Sorry, the disk is full. Can't save...Press a key.");
  // The failed write left nothing behind on the full disk.
  EXPECT_TRUE(fs::is_empty(small));
}

TEST_F(ErrorTrapTest, ReadOnlyFileSystemIsWriteProtected) {
  // Root ignores permission bits, so a read-only mount stands in for the
  // write-protected diskette.
  const fs::path locked = dir_.path() / "locked";
  if (!MountTmpfs(locked, "size=16k", MS_RDONLY)) GTEST_SKIP() << "cannot mount a tmpfs here";
  const host::DosError error =
      ErrorOf([&] { host::ReplaceFile((locked / "QUERNO.PRO").string(), "MONO\r\n"); });
  ASSERT_EQ(error.number(), 70);
  ExpectShownAndReturned(error, "Disk not ready or write protected...Correct and press any key.");
}

// A device node whose driver is not loaded answers ENXIO, as a drive
// without its medium does.
TEST_F(ErrorTrapTest, DeviceWithoutDriverIsDiskNotReady) {
  // Major numbers of the character devices that have a driver. The loop stops at the block devices
  // because those are numbered separately, and a number used there may still be free here.
  std::set<int> registered;
  std::ifstream devices("/proc/devices");
  for (std::string line; std::getline(devices, line) && line != "Block devices:";) {
    std::istringstream words(line);
    int major = 0;
    // Headings and empty lines do not start with a number, so the extraction fails and they are
    // passed over.
    if (words >> major) registered.insert(major);
  }
  int free_major = 0;
  // The first candidate without a driver is taken: with 240 and 241 registered it is 242. If all
  // are taken, free_major stays 0 and the test is skipped.
  for (int major : {240, 241, 242, 243, 244, 245, 60, 61, 62, 63}) {
    if (registered.count(major) == 0) {
      free_major = major;
      break;
    }
  }
  const fs::path node = dir_.path() / "LPT.DEV";
  // The test for 0 comes first, so no node is made when there is no free number.
  if (free_major == 0 || ::mknod(node.c_str(), S_IFCHR | 0600, makedev(free_major, 0)) != 0) {
    GTEST_SKIP() << "cannot make a device node here";
  }
  const host::DosError error = ErrorOf([&] { host::InputFile file(node.string()); });
  // Error 70 means that opening was refused before a driver was looked for, for example on a file
  // system mounted without device support. That tells nothing about the missing driver.
  if (error.number() == 70) GTEST_SKIP() << "device nodes are not allowed to open here";
  ASSERT_EQ(error.number(), 71);
  ExpectShownAndReturned(error, "Disk not ready or write protected...Correct and press any key.");
}

TEST_F(ErrorTrapTest, DiskErrorsCloseTheFilesFirstAndAbsorbTheirFailure) {
  for (ErrorCode code : {ErrorCode::kPermissionDenied, ErrorCode::kDiskNotReady, ErrorCode::kDiskFull}) {
    int closes = 0;
    ErrorTrapActions actions;
    // The key still being in the script shows that closing comes before the wait. The throw then
    // shows that a failing close is swallowed: the message and the restored screen are checked as
    // usual below.
    actions.close_files = [&] {
      ++closes;
      EXPECT_EQ(console.KeysLeft(), 1u) << "files are closed before the message waits";
      throw host::DosError(ErrorCode::kDiskNotReady, "close: not ready");
    };
    console.Push('x');
    ErrorTrap(ui, host::DosError(code, "test"), actions);
    // A full disk is the counter-case: it shows its own message and must not call close_files.
    const bool disk = code != ErrorCode::kDiskFull;
    EXPECT_EQ(closes, disk ? 1 : 0) << static_cast<int>(code);
    EXPECT_NE(MessageRow().find(disk ? "Disk not ready" : "disk is full"), std::string::npos) << MessageRow();
    EXPECT_EQ(ui.video, before_);
  }
}

TEST_F(ErrorTrapTest, PageMemoryIsGivenBackAfterTheKey) {
  bool released = false;
  ErrorTrapActions actions;
  actions.release_page_memory = [&] {
    // No key left means that the wait is over by the time the memory is given back.
    EXPECT_EQ(console.KeysLeft(), 0u);
    // Without this flag the test would pass even if the trap never called the action, since the
    // check above would not run.
    released = true;
  };
  console.Push(13);
  ErrorTrap(ui, host::DosError(ErrorCode::kOutOfStringSpace, "page"), actions);
  EXPECT_TRUE(released);
  EXPECT_NE(MessageRow().find("The page is too large to print with Querno. Press a key."), std::string::npos);
}

TEST_F(ErrorTrapTest, ASecondErrorAfterDiskNotReadyShowsItsOwnMessage) {
  console.Push('x');
  ErrorTrap(ui, host::DosError(ErrorCode::kDiskNotReady, "A: not ready"));
  EXPECT_NE(MessageRow().find("Disk not ready"), std::string::npos);
  const host::DosError missing = ErrorOf([&] { host::InputFile file((dir_.path() / "GONE.FNT").string()); });
  // The same console and Ui are used again, so this also shows that the first error left nothing
  // behind that changes the second one.
  ExpectShownAndReturned(missing, "Program error has occurred. Error 53 at line 0...Press any key.");
  EXPECT_EQ(MessageRow().find("Disk not ready"), std::string::npos);
}

TEST_F(ErrorTrapTest, AnErrorWhileWaitingIsHandledAsANewError) {
  // Needs a Ui of its own, because the fixture's ui is bound to the plain scripted console.
  FailingConsole failing;
  Ui failing_ui(failing);
  ApplyColorDefaults(failing_ui.colors, false);
  // Start from the fixture's picture, so that before_ can serve for the comparison at the end.
  failing_ui.video = before_;
  failing.FailNextRead();
  failing.Push('x');
  // The first read throws error 57, whose message replaces the one for 53, and the second read
  // takes the 'x'. That makes two bells, and the picture from before the first message must come
  // back.
  ErrorTrap(failing_ui, host::DosError(ErrorCode::kFileNotFound, "x"));
  EXPECT_NE(host::RowText(failing.presented(), 12).find("Error 57 at line 0"), std::string::npos)
      << host::RowText(failing.presented(), 12);
  EXPECT_EQ(failing.bells(), 2);
  EXPECT_EQ(failing_ui.video, before_);
}

TEST_F(ErrorTrapTest, NoBeepWithoutSound) {
  ui.sound_on = false;
  // Sound off silences the bell but not the wait, so a key is still needed.
  console.Push('x');
  ErrorTrap(ui, host::DosError(ErrorCode::kFileNotFound, "x"));
  EXPECT_EQ(console.bells(), 0);
}

TEST_F(ErrorTrapTest, OutOfMemoryLeavesItsMessageAndEndsWithoutWaiting) {
  // An attribute is background x 16 + foreground: 0x1F is 1 x 16 + 15. It differs from the menu's
  // setting, so the cleared screen below shows which attribute was used.
  SetAttribute(ui, 0x1F);
  const host::DosError error = OutOfMemoryError(std::bad_alloc{});
  ASSERT_EQ(error.number(), 7);
  try {
    ErrorTrap(ui, error);  // no key in the script: waiting would throw ScriptExhausted
    FAIL() << "the program did not end";
  } catch (const ProgramEnd& end) {
    // The program must end with a failure status, and the exception carries the same text as the
    // screen, without the blanks around it.
    EXPECT_NE(end.status, 0);
    EXPECT_EQ(end.message, "Insufficient memory to run Querno.");
  }
  const host::VideoMemory& shown = console.presented();
  EXPECT_NE(host::RowText(shown, 12).find(" Insufficient memory to run Querno. "), std::string::npos);
  EXPECT_EQ(host::RowText(shown, 1), std::string(80, ' '));
  EXPECT_EQ(shown.At(1, 1).attribute, 0x1F);  // cleared in the current attribute
  EXPECT_EQ(shown.At(22, 1).attribute, 0x1F);
  // Unlike the messages that wait, this one leaves the cursor visible, as the program ends here.
  EXPECT_TRUE(console.presented_cursor().visible);
  EXPECT_EQ(console.bells(), 1);
}

}  // namespace
}  // namespace querno
