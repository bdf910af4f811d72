/*
 * Drives a TerminalConsole through a real pseudo-terminal and checks both directions: bytes typed
 * on the master come back as key codes from ReadKey, and frames given to Present come out as
 * escape sequences. The fixture opens a fresh pair for each test, and reading its output also
 * clears it, so a check sees just what was written since the last read. Two of the death tests
 * look afterwards, from the parent, at the settings a forked child left on the shared pair.
 */
#include "host/terminal/terminal_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "host/terminal/keys.h"

// The terminal console on a pseudo-terminal: this process holds the master
// side and plays the terminal.
namespace {

namespace keys = host::keys;

constexpr host::TerminalProfile kXterm{host::ColorMode::kSixteenColors, host::CursorShapes::kDecscusr};

class TerminalConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // O_NOCTTY keeps the pair from becoming the controlling terminal of the test process. grantpt
    // and unlockpt have to come before the slave is opened.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    SetSize(80, 25);
  }
  void TearDown() override {
    // gtest calls TearDown even when SetUp failed partway, so a descriptor may still be -1 here.
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }

  void SetSize(int columns, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &ws), 0);
  }

  // Keys typed on the terminal.
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Everything the program has written to the terminal so far.
  std::string Output() {
    std::string out;
    char buffer[8192];
    pollfd p{master_, POLLIN, 0};
    // Reading goes on until 20 ms pass without new bytes, so output arriving in several pieces is
    // joined, and an expected empty string costs one such wait.
    while (poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }

  termios Settings() const {
    termios t{};
    EXPECT_EQ(tcgetattr(slave_, &t), 0);
    return t;
  }

  int master_ = -1;
  int slave_ = -1;
};

bool Contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

TEST_F(TerminalConsoleTest, RawWhileAliveRestoredAfter) {
  const termios before = Settings();
  // A terminal that was raw beforehand would let the checks below pass without any work by the
  // console.
  ASSERT_TRUE(before.c_lflag & ICANON);
  {
    host::TerminalConsole console(slave_, slave_, kXterm);
    const termios raw = Settings();
    EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(raw.c_iflag & (ICRNL | IXON));
    EXPECT_FALSE(raw.c_oflag & OPOST);
    // Taking the output here leaves the closing sequences for the checks after the block.
    EXPECT_TRUE(Contains(Output(), "\x1B[?1049h"));
  }
  const termios after = Settings();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  const std::string out = Output();
  EXPECT_TRUE(Contains(out, "\x1B[0m"));
  EXPECT_TRUE(Contains(out, "\x1B[?25h"));
  EXPECT_TRUE(Contains(out, "\x1B[?1049l"));
}

TEST_F(TerminalConsoleTest, KeysOneAtATime) {
  host::TerminalConsole console(slave_, slave_, kXterm);
  // Four keys in seven bytes: ESC [ A is the up arrow, then come x and a carriage return for
  // Enter, and C3 A9 is é in UTF-8, which is 130 in code page 437. The first read may wait; the
  // later ones must find their keys with a time-out of 0.
  Type("\x1B[Ax\r\xC3\xA9");
  EXPECT_EQ(console.ReadKey(2000), keys::kUp);
  EXPECT_EQ(console.ReadKey(0), 'x');
  EXPECT_EQ(console.ReadKey(0), keys::kEnter);
  EXPECT_EQ(console.ReadKey(0), 130);
  EXPECT_EQ(console.ReadKey(0), 0);
  EXPECT_EQ(console.ReadKey(10), 0);
}

// Polls come thousands of times a second from the print run; the terminal
// is looked at every few milliseconds, and a key typed between two polls is
// found by a later one.
TEST_F(TerminalConsoleTest, AKeyTypedBetweenQuickPollsIsFound) {
  host::TerminalConsole console(slave_, slave_, kXterm);
  EXPECT_EQ(console.ReadKey(0), 0);
  Type("x");
  int key = console.ReadKey(0);
  for (int i = 0; i < 200 && key == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    key = console.ReadKey(0);
  }
  EXPECT_EQ(key, 'x');
  EXPECT_EQ(console.ReadKey(0), 0);
}

TEST_F(TerminalConsoleTest, LoneEscAfterTheTimeOut) {
  host::TerminalConsole console(slave_, slave_, kXterm);
  Type("\x1B");
  // ESC also begins the arrow-key sequences, so the console has to wait briefly for more bytes
  // before it can report the key by itself.
  EXPECT_EQ(console.ReadKey(-1), keys::kEsc);
  Type("\x1B");
  EXPECT_EQ(console.ReadKey(1000), keys::kEsc);
}

TEST_F(TerminalConsoleTest, PresentSendsOnlyChanges) {
  host::TerminalConsole console(slave_, slave_, kXterm);
  host::VideoMemory video;
  video.At(1, 1) = {201, 0x1F};
  console.Present(video, host::CursorState{}, 0);
  const std::string first = Output();
  // Attribute 0x1F is background 1 and foreground 15: the PC's blue becomes SGR 44 and bright
  // white 97. Character 201 is the double-line corner, E2 95 94 in UTF-8.
  EXPECT_TRUE(Contains(first, "\x1B[0;97;44m\xE2\x95\x94"));
  console.Present(video, host::CursorState{}, 3);  // the border colour is not drawn
  EXPECT_EQ(Output(), "");
  video.At(2, 2) = {'Q', 0x07};
  console.Present(video, host::CursorState{}, 0);
  EXPECT_TRUE(Contains(Output(), "Q"));
}

TEST_F(TerminalConsoleTest, SmallTerminalGetsANoticeAndThenTheScreen) {
  host::TerminalConsole console(slave_, slave_, kXterm);
  host::VideoMemory video;
  video.At(5, 5) = {'M', 0x07};
  console.Present(video, host::CursorState{}, 0);
  Output();

  SetSize(70, 20);
  // The pair is not this process's controlling terminal, so changing its size sends no SIGWINCH
  // here and the test raises it. The notice is expected once ReadKey has run.
  raise(SIGWINCH);
  Type("x");  // typed while the notice shows: dropped
  EXPECT_EQ(console.ReadKey(50), 0);
  EXPECT_TRUE(Contains(Output(), "Querno needs a terminal of at least 80 x 25; this one is 70 x 20."));
  video.At(6, 6) = {'N', 0x07};
  console.Present(video, host::CursorState{}, 0);  // shown later
  EXPECT_EQ(Output(), "");

  SetSize(100, 30);
  raise(SIGWINCH);
  // Once there is room, this call repaints the latest frame without another Present: M was on
  // screen before the notice, N was handed over while it showed.
  EXPECT_EQ(console.ReadKey(0), 0);
  const std::string redraw = Output();
  EXPECT_TRUE(Contains(redraw, "\x1B[2J"));
  EXPECT_TRUE(Contains(redraw, "M"));
  EXPECT_TRUE(Contains(redraw, "N"));
  Type("y");
  EXPECT_EQ(console.ReadKey(2000), 'y');
}

TEST_F(TerminalConsoleTest, TooSmallFromTheStart) {
  SetSize(40, 10);
  host::TerminalConsole console(slave_, slave_, kXterm);
  const std::string out = Output();
  EXPECT_TRUE(Contains(out, "this is 40 x 10.")) << out;
}

TEST_F(TerminalConsoleTest, BellAndColour) {
  host::TerminalConsole console(slave_, slave_, kXterm);
  Output();
  console.Bell();
  EXPECT_EQ(Output(), "\a");
  EXPECT_TRUE(console.HasColor());
}

TEST_F(TerminalConsoleTest, NoColourProfileIsMonochrome) {
  host::TerminalConsole console(slave_, slave_, {host::ColorMode::kMonochrome, host::CursorShapes::kNone});
  EXPECT_FALSE(console.HasColor());
}

using TerminalConsoleDeathTest = TerminalConsoleTest;

// The child must die of SIGTERM itself, not exit normally, and still put the settings back first.
// The parent can check this because terminal settings belong to the device, not to a process.
TEST_F(TerminalConsoleDeathTest, SigtermRestoresTheTerminal) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child shares this pseudo-terminal
  const termios before = Settings();
  EXPECT_EXIT(
      {
        host::TerminalConsole console(slave_, slave_, kXterm);
        raise(SIGTERM);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  const termios after = Settings();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_TRUE(Contains(Output(), "\x1B[?1049l"));
}

TEST_F(TerminalConsoleDeathTest, ExitRestoresTheTerminal) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const termios before = Settings();
  EXPECT_EXIT(
      {
        // exit() runs no destructors of the stack; the exit handler restores.
        static host::TerminalConsole* console = new host::TerminalConsole(slave_, slave_, kXterm);
        (void)console;
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(Settings().c_lflag, before.c_lflag);
  EXPECT_TRUE(Contains(Output(), "\x1B[?1049l"));
}

// Because of O_NOCTTY the slave is not the child's controlling terminal, so closing the master
// brings no SIGHUP from the kernel. The console itself has to end the process that way when it
// finds the terminal gone.
TEST_F(TerminalConsoleDeathTest, ClosedTerminalEndsAsAHangUp) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        // A pseudo-terminal of its own, whose master side this child closes
        // (the master of the fixture stays open in the parent).
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master);
        unlockpt(master);
        const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        host::TerminalConsole console(slave, slave, kXterm);
        close(master);
        console.ReadKey(-1);
      },
      ::testing::KilledBySignal(SIGHUP), "");
}

}  // namespace
