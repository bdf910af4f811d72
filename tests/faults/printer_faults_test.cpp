// The printer target misbehaves while querno prints a text of several
// pages through its screens (title, menu 1, F10 F10 F10, a key): a FIFO
// whose reader stops reading and comes back, goes away and comes back, is
// removed and made again, goes away with bytes unread; a "|command" that
// exits half way; status lines that say out of paper (48) or selected with
// a time-out (17); Esc at the prompt. Each run is compared byte for byte
// with the same job printed to a file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/printer_ports/printer_target.h"
#include "host/terminal/keys.h"
#include "host/terminal/null_console.h"
#include "host/terminal/scripted_console.h"
#include "querno/printing/print_run.h"
#include "querno/screen/program_end.h"
#include "querno/shell/menu_actions.h"
#include "querno/shell/program.h"
#include "tests/faults/file_checks.h"
#include "tests/faults/lp_status.h"
#include "tests/support/capture_printer.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/temp_directory.h"

namespace faults {
namespace {

namespace fs = std::filesystem;
namespace keys = host::keys;

constexpr const char* kPrompt = "Printer is not responding. Correct, and press <Enter>.";

// Equal byte strings, or where they first differ.
::testing::AssertionResult SameBytes(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  const auto [g, w] = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
  return ::testing::AssertionFailure()
         << got.size() << " bytes for " << want.size() << ", first difference at byte " << (g - got.begin());
}

// The far end of a printer target on a thread of its own: the reader of a
// FIFO, or the master side of a pseudo-terminal whose slave is the
// program's printer device (a character device that, unlike a FIFO, takes
// part of a write when its buffer is nearly full, as a printer does). A
// test can make it stop reading at a byte count, close it (the printer is
// switched off), open it again, remove and make the node again.
class PrinterEnd {
 public:
  enum class Kind { kFifo, kPty };

  PrinterEnd(fs::path path, Kind kind) : path_(std::move(path)), kind_(kind) {
    Make();
    thread_ = std::thread([this] { Loop(); });
  }
  ~PrinterEnd() {
    stop_ = true;
    thread_.join();
    Close();
    if (slave_ >= 0) ::close(slave_);
  }
  PrinterEnd(const PrinterEnd&) = delete;
  PrinterEnd& operator=(const PrinterEnd&) = delete;

  // The name the program prints to.
  const fs::path& path() const { return path_; }

  void Make() {
    if (kind_ == Kind::kFifo) {
      ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0) << path_;
      return;
    }
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    path_ = ::ptsname(master);
    // Raw: every byte through as it is. The slave stays open here too, so
    // the program's closing it does not hang the line up.
    slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave_, 0);
    termios settings{};
    ASSERT_EQ(::tcgetattr(slave_, &settings), 0);
    ::cfmakeraw(&settings);
    ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &settings), 0);
    std::lock_guard lock(mutex_);
    fd_ = master;
  }
  void Remove() { fs::remove(path_); }
  // A FIFO's reader is there: the program can open the FIFO.
  void Open() {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd_, 0);
  }
  // The reader goes away; what the FIFO still holds is lost.
  void Close() {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Reads no more once `count` bytes have been read in all.
  void PauseAt(std::size_t count) { limit_ = count; }
  void Resume() { limit_ = SIZE_MAX; }
  // From `count` bytes on, the reader goes away as soon as the writer
  // stops filling the FIFO (it is full), leaving what it holds unread.
  void VanishFullAt(std::size_t count) {
    vanish_when_full_ = true;
    PauseAt(count);
  }
  // Everything there is to read now, read at once (the writer waits at the
  // prompt meanwhile, or has finished).
  void Drain() {
    std::lock_guard lock(mutex_);
    ReadAvailable(SIZE_MAX);
  }
  std::string bytes() {
    std::lock_guard lock(mutex_);
    return bytes_;
  }
  std::size_t count() {
    std::lock_guard lock(mutex_);
    return bytes_.size();
  }
  // The bytes the FIFO held when the reader vanished with them.
  std::size_t lost() {
    std::lock_guard lock(mutex_);
    return lost_;
  }

 private:
  // Pre: mutex_ held.
  bool ReadAvailable(std::size_t limit) {
    bool any = false;
    char buffer[16384];
    while (fd_ >= 0 && bytes_.size() < limit) {
      const std::size_t want = std::min(sizeof buffer, limit - bytes_.size());
      const ssize_t n = ::read(fd_, buffer, want);
      if (n <= 0) break;
      bytes_.append(buffer, static_cast<std::size_t>(n));
      any = true;
    }
    return any;
  }

  // Pre: mutex_ held.
  void VanishWhenFull() {
    int held = 0;
    if (!vanish_when_full_ || fd_ < 0 || bytes_.size() < limit_.load() || ::ioctl(fd_, FIONREAD, &held) != 0)
      return;
    const auto now = std::chrono::steady_clock::now();
    if (held != last_held_) {
      last_held_ = held;
      held_since_ = now;
      return;
    }
    if (held == 0 || now - held_since_ < std::chrono::milliseconds(100)) return;
    lost_ = static_cast<std::size_t>(held);
    ::close(fd_);
    fd_ = -1;
    vanish_when_full_ = false;
  }

  void Loop() {
    while (!stop_) {
      bool any = false;
      {
        std::lock_guard lock(mutex_);
        any = ReadAvailable(limit_.load());
        VanishWhenFull();
      }
      if (!any) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  fs::path path_;
  Kind kind_;
  std::mutex mutex_;
  int fd_ = -1;
  int slave_ = -1;
  std::string bytes_;
  std::atomic<std::size_t> limit_{SIZE_MAX};
  bool vanish_when_full_ = false;
  int last_held_ = -1;
  std::chrono::steady_clock::time_point held_since_{};
  std::size_t lost_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The keys of a user who prints the offered file, and who, at the
// printer's prompt, fixes the printer (on_prompt) and presses the key that
// on_prompt returns.
class PrinterUserConsole : public host::ScriptedConsole {
 public:
  PrinterUserConsole() {
    set_polls_return_nothing(true);
    Push({keys::kEnter, '1', keys::kF10, keys::kF10, keys::kF10, ' '});
  }
  int ReadKey(int timeout_ms) override {
    if (timeout_ms < 0) {
      const std::string screen = host::ScreenText(presented());
      const std::size_t at = screen.find(kPrompt);
      if (at != std::string::npos && on_prompt) {
        prompts.push_back(screen.substr(at, screen.find('\n', at) - at));
        return on_prompt(static_cast<int>(prompts.size()));
      }
    }
    return ScriptedConsole::ReadKey(timeout_ms);
  }
  std::function<int(int prompt_number)> on_prompt;
  std::vector<std::string> prompts;  // the message's row, each time
};

// How a print through the screens ended.
struct RunEnd {
  bool program_ended = false;  // ProgramEnd (else the script ran dry back on the screens)
  int status = 0;
  std::string message;  // the program's last word
};

// The processes whose command line (its arguments, each ended by a 0 byte)
// satisfies `wanted`.
template <typename Wanted>
std::vector<pid_t> ProcessesWhose(const Wanted& wanted) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process may end between the listing and the read (ESRCH, which the
    // stream throws): it is gone, so it is not one that was left.
    std::string line;
    try {
      std::ifstream in(entry.path() / "cmdline", std::ios::binary);
      line.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
      continue;
    }
    if (wanted(line)) found.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return found;
}

// The processes whose command line holds `marker`.
std::vector<pid_t> ProcessesWith(const std::string& marker) {
  return ProcessesWhose([&](const std::string& line) { return line.find(marker) != std::string::npos; });
}

// The processes that run `sleep marker` themselves: past their exec, so
// that a signal to their group now reaches sleep. A shell's child that has
// not run exec yet still has the shell's command line (and the shell's
// traps), and a shell that gets a trapped signal before it has started its
// child runs the trap only when that child ends.
std::size_t SleepsRunning(const std::string& marker) {
  const std::string sleep = std::string("sleep") + '\0' + marker + '\0';
  return ProcessesWhose([&](const std::string& line) { return line == sleep; }).size();
}

class PrinterFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(test_support::ShippedFont("NORMAL"), dir_.path() / "NORMAL.FNT");
    // Seven pages of 60 lines: about 400 KB of printer bytes, several
    // times what a pipe holds.
    std::ofstream text(dir_.path() / "TEXT.PRN", std::ios::binary);
    for (int line = 1; line <= 420; ++line) {
      text << "Line " << line << ": the quick brown fox jumps over the lazy dog " << line * 7919 << "\r\n";
    }
    text.close();
    ::setenv("QUERNO_PRINTER_TIMEOUT", "0.3", 1);
    SetLpStatusLines(-1);
  }
  void TearDown() override {
    SetLpStatusLines(-1);
    ::unsetenv("QUERNO_LPT1");
    ::unsetenv("QUERNO_PRINTER_TIMEOUT");
  }

  RunEnd Print(PrinterUserConsole& console, const std::string& target) {
    ::setenv("QUERNO_LPT1", target.c_str(), 1);
    querno::Program program(console, {"TEXT.PRN"});
    try {
      querno::Start(program);
    } catch (const querno::ProgramEnd& end) {
      return {true, end.status, end.message};
    } catch (const host::ScriptExhausted&) {
    }
    return {};
  }

  // querno TEXT.PRN /GO without a terminal; the message is what it writes
  // on standard error.
  RunEnd PrintGo(const std::string& target) {
    ::setenv("QUERNO_LPT1", target.c_str(), 1);
    host::NullConsole console;
    querno::Program program(console, {"TEXT.PRN", "/GO"});
    querno::PrepareRecords(program);
    querno::PrintContext context = querno::ContextOf(program);
    std::ostringstream messages;
    const int status = querno::RunGo(context, /*interactive=*/false, messages);
    return {true, status, messages.str()};
  }

  // The job printed to a file: what every faulty run is measured against.
  std::string Reference() {
    PrinterUserConsole console;
    const RunEnd end = Print(console, (dir_.path() / "reference.bin").string());
    EXPECT_FALSE(end.program_ended);
    EXPECT_TRUE(console.prompts.empty());
    std::string bytes = ReadBytes(dir_.path() / "reference.bin");
    EXPECT_GT(bytes.size(), 200'000u);
    return bytes;
  }

  fs::path fifo() const { return dir_.path() / "printer.fifo"; }

  test_support::TempDirectory dir_{"querno-printer-faults"};
};

TEST_F(PrinterFaultTest, ReaderStopsMidPageAndComesBack) {
  const std::string reference = Reference();
  // A FIFO takes a write of up to 4096 bytes whole or not at all, so it
  // stops between output strings; the terminal device takes part of one.
  for (const PrinterEnd::Kind kind : {PrinterEnd::Kind::kFifo, PrinterEnd::Kind::kPty}) {
    SCOPED_TRACE(kind == PrinterEnd::Kind::kFifo ? "FIFO" : "character device");
    PrinterEnd reader(fifo(), kind);
    reader.Open();
    reader.PauseAt(150'000);
    PrinterUserConsole console;
    console.on_prompt = [&](int) {
      reader.Resume();
      return keys::kEnter;
    };
    EXPECT_FALSE(Print(console, reader.path().string()).program_ended);
    reader.Drain();
    ASSERT_EQ(console.prompts.size(), 1u);
    EXPECT_TRUE(console.prompts[0].find("   1") != std::string::npos) << console.prompts[0];
    // Status 1: the byte that was not taken is sent again, and nothing else.
    EXPECT_TRUE(SameBytes(reader.bytes(), reference));
  }
}

TEST_F(PrinterFaultTest, ReaderGoesAwayAtThePromptAndComesBack) {
  const std::string reference = Reference();
  PrinterEnd reader(fifo(), PrinterEnd::Kind::kFifo);
  reader.Open();
  reader.PauseAt(150'000);
  PrinterUserConsole console;
  console.on_prompt = [&](int prompt) {
    if (prompt == 1) {
      // Switched off with an empty buffer: everything sent was printed.
      reader.Drain();
      reader.Close();
    } else {
      reader.Resume();
      reader.Open();
    }
    return keys::kEnter;
  };
  EXPECT_FALSE(Print(console, fifo().string()).program_ended);
  reader.Drain();
  EXPECT_EQ(console.prompts.size(), 2u) << "the first Enter finds the printer still off";
  EXPECT_TRUE(SameBytes(reader.bytes(), reference));
}

TEST_F(PrinterFaultTest, DeviceNodeRemovedAndMadeAgain) {
  const std::string reference = Reference();
  PrinterEnd reader(fifo(), PrinterEnd::Kind::kFifo);
  reader.Open();
  reader.PauseAt(150'000);
  PrinterUserConsole console;
  console.on_prompt = [&](int prompt) {
    if (prompt == 1) {
      reader.Drain();
      reader.Close();
      reader.Remove();  // unplugged: the node is gone
    } else if (prompt == 3) {
      reader.Make();  // plugged in again
      reader.Resume();
      reader.Open();
    }
    return keys::kEnter;
  };
  EXPECT_FALSE(Print(console, fifo().string()).program_ended);
  reader.Drain();
  EXPECT_EQ(console.prompts.size(), 3u);
  EXPECT_TRUE(SameBytes(reader.bytes(), reference));
}

TEST_F(PrinterFaultTest, ReaderVanishesWithBytesUnreadAndTheRestFollows) {
  ::setenv("QUERNO_PRINTER_TIMEOUT", "20", 1);  // the reader goes before any time-out
  const std::string reference = Reference();
  PrinterEnd reader(fifo(), PrinterEnd::Kind::kFifo);
  reader.Open();
  reader.VanishFullAt(150'000);
  PrinterUserConsole console;
  console.on_prompt = [&](int) {
    reader.Resume();
    reader.Open();
    return keys::kEnter;
  };
  EXPECT_FALSE(Print(console, fifo().string()).program_ended);
  reader.Drain();
  ASSERT_EQ(console.prompts.size(), 1u);
  // What the FIFO held when its reader went is lost, as a printer loses
  // its buffer when switched off; the rest of the job follows at once
  // after it, nothing twice.
  const std::string got = reader.bytes();
  const std::size_t lost = reader.lost();
  EXPECT_GT(lost, 0u);
  ASSERT_EQ(got.size() + lost, reference.size());
  EXPECT_TRUE(SameBytes(got.substr(0, 150'000), reference.substr(0, 150'000)));
  EXPECT_TRUE(SameBytes(got.substr(150'000), reference.substr(150'000 + lost)));
}

TEST_F(PrinterFaultTest, PipeCommandExitsHalfWayAndIsStartedAgain) {
  const std::string reference = Reference();
  // The first run of the command takes 100,000 bytes one at a time and
  // exits; the program starts it again after Enter and it takes the rest.
  const fs::path out = dir_.path() / "piped.bin";
  const fs::path marker = dir_.path() / "started-once";
  const std::string command = "|if [ -e " + marker.string() + " ]; then cat >> " + out.string() +
                              "; else touch " + marker.string() + "; dd bs=1 count=100000 status=none >> " +
                              out.string() + "; fi";
  PrinterUserConsole console;
  console.on_prompt = [](int) { return keys::kEnter; };
  EXPECT_FALSE(Print(console, command).program_ended);
  EXPECT_EQ(console.prompts.size(), 1u);
  const std::string got = ReadBytes(out);
  ASSERT_GE(got.size(), 100'000u);
  ASSERT_LE(got.size(), reference.size());
  // The bytes the pipe held when the command exited are lost with it;
  // everything after them arrives.
  const std::size_t lost = reference.size() - got.size();
  EXPECT_LE(lost, 1u << 20) << "no more than a pipe holds";
  EXPECT_TRUE(SameBytes(got.substr(0, 100'000), reference.substr(0, 100'000)));
  EXPECT_TRUE(SameBytes(got.substr(100'000), reference.substr(100'000 + lost)));
}

TEST_F(PrinterFaultTest, OutOfPaperStatus48IsSuccess) {
  const std::string reference = Reference();
  // A printer device whose lines say out of paper and selected, and
  // which takes every byte.
  SetLpStatusLines(LpLinesForBiosStatus(48));
  PrinterEnd reader(fifo(), PrinterEnd::Kind::kPty);
  PrinterUserConsole console;
  console.on_prompt = [](int) { return keys::kEnter; };
  EXPECT_FALSE(Print(console, reader.path().string()).program_ended);
  reader.Drain();
  EXPECT_TRUE(console.prompts.empty()) << "48 has no time-out bit: no prompt";
  EXPECT_TRUE(SameBytes(reader.bytes(), reference));
}

TEST_F(PrinterFaultTest, TimeOutWhileSelected17SendsTheWholeStringAgain) {
  const std::string reference = Reference();
  // The strings of the reference job as SendToPrinter hands them to the
  // target, each beginning where the one before it ended.
  test_support::CapturePrinter recorder;
  {
    host::ScriptedConsole console;
    console.set_polls_return_nothing(true);
    querno::Program program(console, {"TEXT.PRN"});
    querno::PrepareRecords(program);
    querno::PrintContext context = querno::ContextOf(program);
    context.printer = &recorder;
    querno::PrintRun(context);
  }
  ASSERT_TRUE(SameBytes(recorder.bytes, reference)) << "the job does not depend on its target";

  // A printer device that says it is selected and stops taking bytes in
  // the middle of an output string.
  SetLpStatusLines(LpLinesForBiosStatus(host::kStatusSelected | host::kStatusNotBusy));
  PrinterEnd reader(fifo(), PrinterEnd::Kind::kPty);
  reader.PauseAt(150'000);
  std::size_t at_prompt = 0;
  PrinterUserConsole console;
  console.on_prompt = [&](int) {
    reader.Drain();
    at_prompt = reader.count();
    reader.Resume();
    return keys::kEnter;
  };
  EXPECT_FALSE(Print(console, reader.path().string()).program_ended);
  reader.Drain();
  ASSERT_EQ(console.prompts.size(), 1u);
  EXPECT_TRUE(console.prompts[0].find("   17") != std::string::npos) << console.prompts[0];
  // After the prompt the string that timed out comes again from its first
  // byte: the received bytes are the reference up to the prompt, then the
  // reference again from the start of that string.
  const std::string got = reader.bytes();
  ASSERT_GT(got.size(), reference.size());
  const std::size_t again = got.size() - at_prompt;
  const std::size_t string_start = reference.size() - again;
  EXPECT_TRUE(SameBytes(got.substr(0, at_prompt), reference.substr(0, at_prompt)));
  EXPECT_TRUE(SameBytes(got.substr(at_prompt), reference.substr(string_start)));
  auto start = std::find(recorder.starts.begin(), recorder.starts.end(), string_start);
  ASSERT_NE(start, recorder.starts.end())
      << "sent again from byte " << string_start << ", not a string's start";
  ASSERT_NE(start + 1, recorder.starts.end());
  EXPECT_LT(at_prompt, *(start + 1)) << "the string that timed out";
}

TEST_F(PrinterFaultTest, EscAtThePromptEndsWithoutTheEndOfRun) {
  const std::string reference = Reference();
  PrinterEnd reader(fifo(), PrinterEnd::Kind::kFifo);
  reader.Open();
  reader.PauseAt(150'000);
  PrinterUserConsole console;
  console.on_prompt = [](int) { return keys::kEsc; };
  const RunEnd end = Print(console, fifo().string());
  reader.Resume();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  reader.Drain();
  EXPECT_TRUE(end.program_ended);
  EXPECT_EQ(end.status, 1);
  const std::string got = reader.bytes();
  ASSERT_LT(got.size(), reference.size());
  EXPECT_TRUE(SameBytes(got, reference.substr(0, got.size()))) << "no end-of-run bytes, no sheet eject";
}

// A "|command" printer that neither reads nor ends, or reads and does not
// end, must not keep the program: once the run ends or is given up, the
// pipe is closed, the command gets 2 seconds, then SIGTERM, then SIGKILL
// (its whole process group), and the program says it stopped it. Before,
// the program waited for such a command for as long as it ran.
TEST_F(PrinterFaultTest, PrinterCommandThatDoesNotEndIsStopped) {
  enum class How { kEscAtPrompt, kEnterThenEsc, kGo };
  struct Case {
    const char* what;
    std::string command;  // MARK stands for a sleep that no other process runs
    How how;
    const char* says;  // in the program's last word
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"reads nothing, Esc at the prompt",         "MARK",                              How::kEscAtPrompt,  "(SIGTERM)"},
      {"reads nothing, /GO gives up",              "MARK",                              How::kGo,           "(SIGTERM)"},
      {"ignores SIGTERM, /GO gives up",            "trap '' TERM; MARK",                How::kGo,           "(SIGKILL)"},
      {"a pipeline, /GO gives up",                 "MARK | MARK",                       How::kGo,           "(SIGTERM)"},
      {"closes its input and runs on, Enter, Esc", "exec 0<&-; MARK",                   How::kEnterThenEsc, "(SIGTERM)"},
      {"reads everything, does not end (/GO)",     "cat >/dev/null; MARK",              How::kGo,           "(SIGTERM)"},
      // The shell ends with its input (or on SIGTERM) and leaves a member of
      // its group that ignores SIGTERM: the group has not ended.
      {"reads everything, leaves one that ignores SIGTERM (/GO)",
       "(trap '' TERM INT HUP; exec MARK) & cat >/dev/null",                        How::kGo,           "(SIGKILL)"},
      {"reads nothing, one ignores SIGTERM, the shell not (/GO)",
       "(trap '' TERM INT HUP; exec MARK) & MARK",                                  How::kGo,           "(SIGKILL)"},
  };
  // clang-format on
  int number = 0;
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.what);
    const std::string marker = "3600." + std::to_string(::getpid()) + "0" + std::to_string(++number);
    std::string command = "|" + test_case.command;
    for (std::size_t at; (at = command.find("MARK")) != std::string::npos;) {
      command.replace(at, 4, "sleep " + marker);
    }
    PrinterUserConsole console;
    console.on_prompt = [&](int prompt) {
      return test_case.how == How::kEnterThenEsc && prompt == 1 ? keys::kEnter : keys::kEsc;
    };
    std::future<RunEnd> run = std::async(std::launch::async, [&] {
      return test_case.how == How::kGo ? PrintGo(command) : Print(console, command);
    });
    if (run.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      ADD_FAILURE() << "the program still waits for the command after 30 seconds";
      for (const pid_t pid : ProcessesWith(marker)) ::kill(pid, SIGKILL);
    }
    const RunEnd end = run.get();
    EXPECT_TRUE(end.program_ended);
    EXPECT_EQ(end.status, 1);
    EXPECT_NE(end.message.find("topped the printer command"), std::string::npos) << end.message;
    EXPECT_NE(end.message.find(test_case.says), std::string::npos) << end.message;
    EXPECT_TRUE(ProcessesWith(marker).empty()) << "a process of the command is left";
    if (test_case.how == How::kEnterThenEsc) {
      EXPECT_EQ(console.prompts.size(), 2u);
    }
    // One left would hold the test's output open.
    for (const pid_t pid : ProcessesWith(marker)) ::kill(pid, SIGKILL);
  }
}

// A "|command" runs in a process group of its own, so neither a terminal's
// Ctrl-C (SIGINT to the foreground group) nor a SIGTERM or SIGHUP that ends
// querno reached it: the command saw only the end of its input, and lp
// would have printed what it had as a whole job. The signal is passed on to
// the command's group while its input is still open, a command that ignores
// it is killed after the grace time (2 seconds), and querno ends by the
// signal. The command records the signal it got; "whole" would say it took
// its input for finished.
TEST(PrinterCommandSignalTest, ASignalThatEndsQuernoReachesTheCommandFirst) {
  struct Case {
    const char* what;
    int signal_number;
    std::string command;  // MARK stands for a sleep that no other process runs
    std::string recorded;
  };
  const std::string traps =
      "trap 'echo INT >> got; exit 0' INT; trap 'echo TERM >> got; exit 0' TERM; "
      "trap 'echo HUP >> got; exit 0' HUP; ";
  // It takes a little of the printout, then stops reading: querno
  // waits for it as for a busy printer.
  const std::string reads = "head -c 1000 >/dev/null; MARK; echo whole >> got";
  // clang-format off
  const std::vector<Case> cases = {
      {"Ctrl-C",                  SIGINT,  traps + reads,                 "INT\n"},
      {"SIGTERM",                 SIGTERM, traps + reads,                 "TERM\n"},
      {"SIGHUP",                  SIGHUP,  traps + reads,                 "HUP\n"},
      {"a command that ignores it", SIGINT, "trap '' INT; " + reads,       ""},
      {"a pipeline",              SIGTERM, "head -c 1000 >/dev/null; MARK | MARK; echo whole >> got", ""},
      // The shell ends on the signal; a member of its group ignores it.
      {"one that ignores it outlives the shell", SIGTERM,
       "(trap '' TERM INT HUP; exec MARK) & " + reads,                                ""},
  };
  // clang-format on
  test_support::TempDirectory dir("querno-command-signals");
  fs::copy_file(test_support::ShippedFont("NORMAL"), "NORMAL.FNT");
  std::string text;
  for (int i = 0; i < 20 * 60; ++i) text += std::string(132, static_cast<char>('A' + i % 26)) + "\r\n";
  test_support::WriteFile("LONG.PRN", text);
  int number = 0;
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.what);
    fs::remove("got");
    const std::string marker = "3600." + std::to_string(::getpid()) + "1" + std::to_string(++number);
    std::string command = "|" + test_case.command;
    std::size_t sleeps = 0;
    for (std::size_t at; (at = command.find("MARK")) != std::string::npos; ++sleeps) {
      command.replace(at, 4, "sleep " + marker);
    }
    test_support::ChildProcess querno(
        {QUERNO_PROGRAM, "LONG.PRN", "NORMAL", "/GO"},
        {"QUERNO_LPT1=" + command, "QUERNO_PRINTER_TIMEOUT=60", "HOME=" + fs::current_path().string()});
    // The signal comes once the command has taken its part of the printout
    // and each of its sleeps runs.
    const auto started_by = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (SleepsRunning(marker) < sleeps && std::chrono::steady_clock::now() < started_by) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(SleepsRunning(marker), sleeps) << "the command never started";
    ASSERT_FALSE(querno.WaitFor(std::chrono::milliseconds(0)).has_value())
        << "querno ended before the signal";
    const auto signalled = std::chrono::steady_clock::now();
    querno.Signal(test_case.signal_number);
    const std::optional<int> status = querno.WaitFor(std::chrono::seconds(10));
    ASSERT_TRUE(status.has_value()) << "querno still runs 10 seconds after the signal";
    const auto took = std::chrono::steady_clock::now() - signalled;
    EXPECT_EQ(test_support::ChildProcess::ShellStatus(*status), 128 + test_case.signal_number);
    EXPECT_EQ(fs::exists("got") ? test_support::ReadFile("got") : "", test_case.recorded);
    EXPECT_TRUE(ProcessesWith(marker).empty()) << "a process of the command is left";
    // One that ignores it has the grace time before it is killed.
    if (test_case.command.find("trap ''") != std::string::npos) {
      EXPECT_GE(took, std::chrono::milliseconds(1900));
    }
    for (const pid_t pid : ProcessesWith(marker)) ::kill(pid, SIGKILL);
  }
}

}  // namespace
}  // namespace faults
