// The printer ports of the program: what a port's name (QUERNO_LPTn)
// opens, refuses, writes and is called in a summary.

#include "querno/shell/host_printer_ports.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host/dos_files/dos_error.h"
#include "host/printer_ports/printer_port_device.h"
#include "host/printer_ports/printer_port_file.h"
#include "host/printer_ports/printer_port_pipe.h"
#include "host/printer_ports/printer_port_stdout.h"
#include "tests/support/files.h"
#include "tests/support/standard_output.h"
#include "tests/support/temp_directory.h"

namespace {

using test_support::StandardOutputAs;
using test_support::TempDirectory;
using test_support::WriteFile;

TEST(OpenPrinterTargetTest, KindByName) {
  // Becomes the current directory, so the relative names below are created there and go with it.
  TempDirectory dir;
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  // The kind is told by the class of the object returned. The object lives until the end of the
  // statement, so one target is gone before the next is opened.
  EXPECT_NE(dynamic_cast<host::PipePrinter*>(querno::OpenPrinterTargetNamed("|cat >/dev/null").get()),
            nullptr);
  EXPECT_NE(dynamic_cast<host::DevicePrinter*>(querno::OpenPrinterTargetNamed("fifo").get()), nullptr);
  EXPECT_NE(dynamic_cast<host::DevicePrinter*>(querno::OpenPrinterTargetNamed("/dev/null").get()), nullptr);
  EXPECT_NE(dynamic_cast<host::FilePrinter*>(querno::OpenPrinterTargetNamed("out.prn").get()), nullptr);
  EXPECT_NE(dynamic_cast<host::StdoutPrinter*>(querno::OpenPrinterTargetNamed("-").get()), nullptr);
  // A lone "-" means standard output; with a path in front it is an ordinary file of that name.
  EXPECT_NE(dynamic_cast<host::FilePrinter*>(querno::OpenPrinterTargetNamed("./-").get()), nullptr);
  // An unplugged printer's node is waited for; a file elsewhere under /dev is a file.
  EXPECT_NE(dynamic_cast<host::DevicePrinter*>(querno::OpenPrinterTargetNamed("/dev/usb/lp9").get()),
            nullptr);
  if (std::filesystem::is_directory("/dev/shm")) {
    // The process number keeps two runs at the same time apart. The file lies outside the
    // temporary directory, so it is removed by hand below.
    const std::string name = "/dev/shm/querno-test-" + std::to_string(::getpid());
    EXPECT_NE(dynamic_cast<host::FilePrinter*>(querno::OpenPrinterTargetNamed(name).get()), nullptr);
    std::filesystem::remove(name);
  }
  // A bar with nothing but blanks after it names no command and is refused.
  EXPECT_THROW(querno::OpenPrinterTargetNamed("|  "), host::DosError);
  ::unsetenv("QUERNO_LPT3");
  // With the variable unset, port 3 falls back to LPT3.OUT, and opening it creates the file
  // although nothing is printed.
  querno::HostPrinterPorts().Open(3);
  EXPECT_TRUE(std::filesystem::exists("LPT3.OUT"));
}

TEST(HostPrinterPortsTest, StandardOutputThatIsATerminalIsRefused) {
  // A pseudo-terminal gives a real terminal even where the tests run without one. O_NOCTTY keeps
  // it from becoming the controlling terminal of the process.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) GTEST_SKIP() << "no pseudo-terminal";
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  TempDirectory dir;
  ::setenv("QUERNO_LPT2", "-", 1);
  // The answers are kept and checked later, because a failure message written during the
  // redirection would go to the redirected output.
  std::string on_terminal, on_file, other_port;
  {
    const StandardOutputAs redirect(terminal);
    on_terminal = querno::HostPrinterPorts().Refusal(2);
    // Port 3 is not sent to standard output, so the terminal does not matter to it.
    other_port = querno::HostPrinterPorts().Refusal(3);
  }
  // The counter-case: with the same "-", standard output that is a file is accepted.
  const int file = ::open("out", O_WRONLY | O_CREAT, 0600);
  {
    const StandardOutputAs redirect(file);
    on_file = querno::HostPrinterPorts().Refusal(2);
  }
  ::unsetenv("QUERNO_LPT2");
  ::close(file);
  ::close(terminal);
  ::close(master);
  EXPECT_EQ(on_terminal, "LPT2 is standard output (-), which is a terminal: use > FILE or | COMMAND");
  EXPECT_EQ(other_port, "");
  EXPECT_EQ(on_file, "");
}

// The port and its target as the summary of a run names them, and the
// files a port's target would write, as QUERNO_LPTn says at the time.
TEST(HostPrinterPortsTest, TargetNamesAndTheFilesTheyWrite) {
  TempDirectory dir;
  WriteFile("TEXT.PRN", "abc");
  ::unsetenv("QUERNO_LPT1");
  ::setenv("QUERNO_LPT2", "-", 1);
  ::setenv("QUERNO_LPT3", "text.prn", 1);
  const querno::HostPrinterPorts ports;
  EXPECT_EQ(ports.TargetName(1), "LPT1 (LPT1.OUT)");
  // Port 0 stands for port 1.
  EXPECT_EQ(ports.TargetName(0), "LPT1 (LPT1.OUT)");
  EXPECT_EQ(ports.TargetName(2), "LPT2 (standard output)");
  EXPECT_EQ(ports.TargetName(3), "LPT3 (text.prn)");
  // The variable says text.prn and the file is TEXT.PRN, so names are compared without regard to
  // case.
  EXPECT_TRUE(ports.Writes(3, "TEXT.PRN"));
  // LPT1.OUT need not exist yet: the default name alone decides.
  EXPECT_TRUE(ports.Writes(1, "lpt1.out"));
  EXPECT_FALSE(ports.Writes(1, "TEXT.PRN"));
  // Standard output has no file name to compare, so it matches none.
  EXPECT_FALSE(ports.Writes(2, "TEXT.PRN"));
  ::unsetenv("QUERNO_LPT2");
  ::unsetenv("QUERNO_LPT3");
}

}  // namespace
