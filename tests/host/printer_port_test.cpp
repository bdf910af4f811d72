// The host printer targets against real files, FIFOs and commands.

#include "host/printer_ports/printer_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/dos_files/dos_error.h"
#include "host/printer_ports/printer_port_device.h"
#include "host/printer_ports/printer_port_file.h"
#include "host/printer_ports/printer_port_pipe.h"
#include "host/printer_ports/printer_port_stdout.h"
#include "host/printer_ports/printer_port_stream.h"
#include "tests/support/fifo_reader.h"
#include "tests/support/files.h"
#include "tests/support/standard_output.h"
#include "tests/support/temp_directory.h"

namespace {

using test_support::FifoReader;
using test_support::ReadFile;
using test_support::StandardOutputAs;
using test_support::TempDirectory;
using test_support::WriteFile;

int WriteAll(host::PrinterTarget& target, const std::string& bytes) {
  int status = 0;
  const std::size_t taken = target.WriteSome(bytes, status);
  EXPECT_EQ(taken, bytes.size());
  return status;
}

TEST(BiosStatusTest, LpStatusLinesInTheBiosLayout) {
  // clang-format off
  const std::pair<int, int> cases[] = {
      {0x80 | 0x40 | 0x10 | 0x08, 144},  // not busy, selected, no error, no ack: ready
      {0x80 | 0x40 | 0x20 | 0x10 | 0x08, 176},  // paper out
      {0x80 | 0x40 | 0x10, 152},         // error line low: I/O error
      {0x00, 72},                        // busy, ack and error asserted
      {0xFF, 0xB0},                      // the low bits are no status lines
  };
  // clang-format on
  for (const auto& [lp, bios] : cases) EXPECT_EQ(host::BiosStatusFromLp(lp), bios) << std::hex << lp;
}

TEST(PrinterTargetNameTest, VariablesAndTheDefaultFiles) {
  ::unsetenv("QUERNO_LPT1");
  ::unsetenv("QUERNO_LPT2");
  ::unsetenv("QUERNO_LPT3");
  EXPECT_EQ(host::PrinterTargetName(1), "LPT1.OUT");
  EXPECT_EQ(host::PrinterTargetName(2), "LPT2.OUT");
  EXPECT_EQ(host::PrinterTargetName(3), "LPT3.OUT");
  EXPECT_EQ(host::PrinterTargetName(0), "LPT1.OUT");
  EXPECT_EQ(host::PrinterTargetName(4), "LPT1.OUT");
  ::setenv("QUERNO_LPT2", "|lp -d epson -o raw", 1);
  EXPECT_EQ(host::PrinterTargetName(2), "|lp -d epson -o raw");
  ::unsetenv("QUERNO_LPT2");
}

TEST(PrinterTimeoutTest, Variable) {
  ::unsetenv("QUERNO_PRINTER_TIMEOUT");
  EXPECT_EQ(host::PrinterTimeoutMs(), 10'000);
  ::setenv("QUERNO_PRINTER_TIMEOUT", "2.5", 1);
  EXPECT_EQ(host::PrinterTimeoutMs(), 2'500);
  ::setenv("QUERNO_PRINTER_TIMEOUT", "soon", 1);
  EXPECT_EQ(host::PrinterTimeoutMs(), 10'000);
  ::unsetenv("QUERNO_PRINTER_TIMEOUT");
}

TEST(FilePrinterTest, EachRunWritesTheFileAnew) {
  TempDirectory dir;
  WriteFile("LPT1.OUT", "an older and longer printout");
  host::FilePrinter file("LPT1.OUT");
  EXPECT_EQ(WriteAll(file, "first run"), 144);
  file.Finish();
  EXPECT_EQ(ReadFile("LPT1.OUT"), "first run");
  WriteAll(file, "2nd");
  file.Finish();
  EXPECT_EQ(ReadFile("LPT1.OUT"), "2nd");
}

TEST(FilePrinterTest, LargeRunsAndEndingWithoutFinish) {
  TempDirectory dir;
  std::string big(200'000, 'x');
  {
    host::FilePrinter file("OUT.PRN");
    for (int i = 0; i < 10; ++i) WriteAll(file, big.substr(0, 12'345));
    WriteAll(file, big);
  }  // the program ended in the middle of a run: the bytes are kept
  EXPECT_EQ(ReadFile("OUT.PRN").size(), 10u * 12'345u + big.size());
}

TEST(FilePrinterTest, ManyBuffersArriveInOrder) {
  TempDirectory dir;
  std::string expected;
  {
    host::FilePrinter file("OUT.PRN");
    for (int i = 0; expected.size() < 5'000'000; ++i) {
      const std::string piece(static_cast<std::size_t>(1 + (i * 7919) % 20'000), static_cast<char>(i % 251));
      WriteAll(file, piece);
      expected += piece;
    }
    file.Finish();
  }
  EXPECT_TRUE(ReadFile("OUT.PRN") == expected);
}

TEST(FilePrinterTest, AFullDiskIsReported) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  host::FilePrinter file("/dev/full");
  try {
    for (int i = 0; i < 10; ++i) WriteAll(file, std::string(1'000'000, 'x'));
    file.Finish();
    ADD_FAILURE() << "no error";
  } catch (const host::DosError& error) {
    EXPECT_EQ(error.number(), 61);
  }
}

TEST(FilePrinterTest, AFileThatCannotBeCreatedIsAnError) {
  try {
    host::FilePrinter file("/nonexistent-dir/LPT1.OUT");
    ADD_FAILURE() << "opened";
  } catch (const host::DosError& error) {
    EXPECT_EQ(error.number(), 76);
  }
}

// "-" writes where standard output stands and never truncates it, so that
// the runs of one program (several files, copies) follow one another.
TEST(StdoutPrinterTest, RunsFollowOneAnotherWhereStandardOutputStands) {
  TempDirectory dir;
  WriteFile("out", "head:");
  const int fd = ::open("out", O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  {
    const StandardOutputAs redirect(fd);
    host::StdoutPrinter printer;
    EXPECT_EQ(WriteAll(printer, "first"), host::kStatusSelected | host::kStatusNotBusy);
    printer.Finish();
    WriteAll(printer, std::string(200000, 'x'));
    WriteAll(printer, "last");
    printer.Finish();
  }
  ::close(fd);
  EXPECT_EQ(ReadFile("out"), "head:first" + std::string(200000, 'x') + "last");
}

// A reader that goes away (| head -c 10) is a time-out, so a run nobody can
// answer is given up; a run that seemed to end is not taken for printed.
TEST(StdoutPrinterTest, AReaderThatWentAwayIsATimeOutAndAFailedFinish) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  {
    const StandardOutputAs redirect(ends[1]);
    host::StdoutPrinter printer;
    int status = 0;
    EXPECT_EQ(printer.WriteSome("short", status), 5u);
    EXPECT_THROW(printer.Finish(), host::DosError);
    EXPECT_EQ(printer.WriteSome(std::string(100000, 'x'), status), 0u);
    EXPECT_EQ(status, host::kStatusTimeOut);
  }
  ::close(ends[1]);
}

TEST(DevicePrinterTest, AFifoWithoutAReaderTimesOutUntilOneComes) {
  TempDirectory dir;
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  host::DevicePrinter device("fifo", 50);
  int status = 0;
  EXPECT_EQ(device.WriteSome("abc", status), 0u);
  EXPECT_EQ(status, 1);
  FifoReader reader("fifo");
  EXPECT_EQ(WriteAll(device, "abc"), 144);
  device.Finish();
  EXPECT_EQ(reader.Bytes(), "abc");
}

TEST(DevicePrinterTest, AReaderThatStopsReadingIsATimeOutOnTheByteWhereItHappened) {
  TempDirectory dir;
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  FifoReader reader("fifo");
  host::DevicePrinter device("fifo", 50);
  std::string bytes;
  for (int i = 0; i < 300'000; ++i) bytes += static_cast<char>(i % 251);
  int status = 0;
  const std::size_t taken = device.WriteSome(bytes, status);
  EXPECT_EQ(status, 1);
  ASSERT_LT(taken, bytes.size());
  reader.Start();
  EXPECT_EQ(device.WriteSome(std::string_view(bytes).substr(taken), status), bytes.size() - taken);
  device.Finish();
  EXPECT_EQ(reader.Bytes(), bytes);
}

TEST(DevicePrinterTest, AVanishedReaderIsATimeOut) {
  TempDirectory dir;
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  host::DevicePrinter device("fifo", 50);
  {
    FifoReader reader("fifo");
    EXPECT_EQ(WriteAll(device, "one"), 144);
    EXPECT_EQ(reader.TakeAndClose(), "one");
  }
  // The reader is gone: EPIPE, reported as a time-out, not a crash (SIGPIPE).
  int status = 0;
  EXPECT_EQ(device.WriteSome("two", status), 0u);
  EXPECT_EQ(status, 1);
  FifoReader again("fifo");
  EXPECT_EQ(WriteAll(device, "three"), 144);
  device.Finish();
  EXPECT_EQ(again.Bytes(), "three");
}

TEST(PipePrinterTest, BytesGoToTheCommand) {
  TempDirectory dir;
  host::PipePrinter pipe("cat > piped.out", 5000);
  WriteAll(pipe, "hello ");
  WriteAll(pipe, std::string(100'000, 'z'));
  pipe.Finish();
  EXPECT_EQ(ReadFile("piped.out"), "hello " + std::string(100'000, 'z'));
  // A further run starts the command again.
  WriteAll(pipe, "again");
  pipe.Finish();
  EXPECT_EQ(ReadFile("piped.out"), "again");
}

TEST(PipePrinterTest, ACommandThatFailsIsAnError) {
  TempDirectory dir;
  host::PipePrinter pipe("cat > /dev/null; exit 3", 5000);
  WriteAll(pipe, "abc");
  try {
    pipe.Finish();
    ADD_FAILURE() << "no error";
  } catch (const host::DosError& error) {
    EXPECT_EQ(error.number(), 57);
  }
}

TEST(PipePrinterTest, ACommandThatEndsEarlyIsATimeOutAndStartsAgain) {
  TempDirectory dir;
  host::PipePrinter pipe("head -c 3 >> piped.out", 2000);
  std::string bytes(200'000, 'q');
  int status = 0;
  std::size_t taken = pipe.WriteSome(bytes, status);
  EXPECT_EQ(status, 1);
  EXPECT_LT(taken, bytes.size());
  // The command is started again for the next bytes.
  taken = pipe.WriteSome("xyz", status);
  pipe.Finish();
  EXPECT_EQ(ReadFile("piped.out").substr(0, 3), "qqq");
}

// A write that fails for another reason than a reader gone (a full disk
// behind "> FILE") is an error that names standard output.
TEST(StdoutPrinterTest, AFailedWriteIsAnError) {
  const int full = ::open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  {
    const StandardOutputAs redirect(full);
    host::StdoutPrinter printer;
    int status = 0;
    try {
      printer.WriteSome(std::string(1 << 17, 'x'), status);
      ADD_FAILURE() << "no error";
    } catch (const host::DosError& error) {
      EXPECT_NE(std::string(error.what()).find("standard output"), std::string::npos) << error.what();
    }
  }
  ::close(full);
}

// The bytes handed over are kept when the run ends before Finish (the
// program ends on an error), and standard output stays open for what the
// program writes after them.
TEST(StdoutPrinterTest, BytesHandedOverStayWhenTheRunEndsEarly) {
  TempDirectory dir;
  const int fd = ::open("out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  {
    const StandardOutputAs redirect(fd);
    {
      host::StdoutPrinter printer;
      WriteAll(printer, "begun");
    }
    EXPECT_EQ(::write(STDOUT_FILENO, "+after", 6), 6);
  }
  ::close(fd);
  EXPECT_EQ(ReadFile("out"), "begun+after");
}

// A reader that is slow to take the bytes (a CUPS backend waiting for its
// printer) is waited for: every byte is taken, none is a time-out.
TEST(StdoutPrinterTest, ASlowReaderIsWaitedFor) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::string received;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    char buffer[65536];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
      received.append(buffer, static_cast<std::size_t>(got));
    }
  });
  const std::string bytes(1 << 20, 'q');
  {
    const StandardOutputAs redirect(ends[1]);
    ::close(ends[1]);
    host::StdoutPrinter printer;
    EXPECT_EQ(WriteAll(printer, bytes.substr(0, 1000)), host::kStatusSelected | host::kStatusNotBusy);
    EXPECT_EQ(WriteAll(printer, bytes.substr(1000)), host::kStatusSelected | host::kStatusNotBusy);
    printer.Finish();
  }
  reader.join();
  ::close(ends[0]);
  EXPECT_EQ(received.size(), bytes.size());
  EXPECT_TRUE(received == bytes);
}

// A pipe's room grows for a reader that takes 512 KB within 25 ms and comes
// back to 64 KB once it is slower, never while the pipe holds more than that.
TEST(PipeRoomTest, GrowsForAFastReaderOnly) {
  using std::chrono::milliseconds;
  constexpr std::size_t kLarge = host::WriteSizer::kLargest;
  struct Write {
    std::size_t offered;
    milliseconds took;
    bool whole;
    int room_after;
  };
  struct Case {
    const char* name;
    std::vector<Write> writes;
  };
  constexpr int kUsual = static_cast<int>(host::PipeRoom::kUsual);
  constexpr int kFast = static_cast<int>(host::PipeRoom::kFast);
  const Case cases[] = {
      {"fast", {{kLarge, milliseconds(2), true, kFast}}},
      {"small writes say nothing", {{kLarge / 2, milliseconds(1), true, kUsual}}},
      {"slow from the start", {{kLarge, milliseconds(30), true, kUsual}}},
      {"a time-out is not fast", {{kLarge, milliseconds(1), false, kUsual}}},
      {"fast, then slow",
       {{kLarge, milliseconds(2), true, kFast},
        {kLarge, milliseconds(40), true, kFast},
        {kLarge, milliseconds(60), true, kUsual}}},
      {"fast, then a time-out",
       {{kLarge, milliseconds(2), true, kFast}, {4096, milliseconds(0), false, kUsual}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    host::PipeRoom room;
    for (const Write& write : c.writes) {
      room.Learn(ends[1], write.offered, write.took, write.whole);
      EXPECT_EQ(::fcntl(ends[1], F_GETPIPE_SZ), write.room_after);
    }
    ::close(ends[0]);
    ::close(ends[1]);
  }
}

TEST(PipeRoomTest, ShrinksOnlyOnceThePipeHoldsLessThanTheUsualRoom) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  host::PipeRoom room;
  room.Learn(ends[1], host::WriteSizer::kLargest, std::chrono::milliseconds(1), true);
  ASSERT_EQ(::fcntl(ends[1], F_GETPIPE_SZ), static_cast<int>(host::PipeRoom::kFast));
  const std::string held(host::PipeRoom::kUsual * 2, 'x');
  ASSERT_EQ(::write(ends[1], held.data(), held.size()), static_cast<ssize_t>(held.size()));
  room.Learn(ends[1], 4096, std::chrono::milliseconds(0), false);
  EXPECT_EQ(::fcntl(ends[1], F_GETPIPE_SZ), static_cast<int>(host::PipeRoom::kFast));
  std::string drained(held.size(), '\0');
  ASSERT_EQ(::read(ends[0], drained.data(), drained.size()), static_cast<ssize_t>(held.size()));
  EXPECT_TRUE(drained == held);
  room.Learn(ends[1], 4096, std::chrono::milliseconds(0), false);
  EXPECT_EQ(::fcntl(ends[1], F_GETPIPE_SZ), static_cast<int>(host::PipeRoom::kUsual));
  ::close(ends[0]);
  ::close(ends[1]);
}

}  // namespace
