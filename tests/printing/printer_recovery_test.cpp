// A print run against a printer target that stops taking bytes: the prompt,
// and the run completed after it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "host/printer_ports/printer_port_device.h"
#include "host/terminal/keys.h"
#include "print_test_support.h"
#include "tests/support/fifo_reader.h"
#include "tests/support/files.h"
#include "tests/support/temp_directory.h"

namespace {

using test_support::FifoReader;
using test_support::TempDirectory;
using test_support::WriteFile;

// The whole run against a FIFO whose reader stops reading: the prompt
// appears, and Enter after the reader goes on completes the run with the
// same bytes as a run that never stopped (status 1 resends only the byte
// that was not taken).
TEST(PrinterRecoveryTest, AStalledFifoPromptsAndTheRunCompletesAfterEnter) {
  TempDirectory dir;
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  printing_test::Records records;
  // Letters across the whole paper: passes of about 1000 bytes.
  querno::WriteFont("NORMAL", printing_test::MakeFont(15, 7, [](int code, int, int) { return code; }));
  records.print.print_file = "TEXT.PRN";
  std::string text;
  for (int i = 0; i < 60; ++i) text += std::string(132, static_cast<char>('A' + i % 26)) + "\r\n";
  WriteFile("TEXT.PRN", text);

  printing_test::CaptureTarget capture;
  querno::PrintContext plain = records.Context(&capture);
  ASSERT_EQ(querno::PrintRun(plain), querno::RunOutcome::kPrinted);
  ASSERT_GT(capture.bytes.size(), 100'000u);  // more than a pipe holds

  FifoReader reader("fifo");
  host::DevicePrinter device("fifo", 100);
  bool prompted = false;
  records.console.on_wait = [&](const std::string& screen) {
    if (screen.find("Printer is not responding. Correct, and press <Enter>.    1") != std::string::npos) {
      prompted = true;
      reader.Start();
      // Enter only now: a key waiting earlier would be taken by the
      // run's polls between passes.
      records.console.Push(host::keys::kEnter);
    }
  };
  querno::PrintContext context = records.Context(&device);
  EXPECT_EQ(querno::PrintRun(context), querno::RunOutcome::kPrinted);
  EXPECT_TRUE(prompted);
  const std::string received = reader.Bytes();
  EXPECT_EQ(received.size(), capture.bytes.size());
  EXPECT_TRUE(received == capture.bytes);
}

}  // namespace
