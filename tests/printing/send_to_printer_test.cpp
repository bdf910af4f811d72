#include "querno/printing/send_to_printer.h"

#include <gtest/gtest.h>

#include "host/keys.h"
#include "print_test_support.h"
#include "querno/screen/program_end.h"

namespace {

using printing_test::CaptureTarget;
using printing_test::Records;

const std::string kPrompt = "Printer is not responding. Correct, and press <Enter>.   ";

TEST(SendToPrinterTest, Status17ResendsTheWholeString) {
  Records records;
  CaptureTarget target;
  const std::string graphics = std::string({27, 'L', static_cast<char>(900 - 4 - 256 * 3), 3}) + std::string(896, '\x55');
  ASSERT_EQ(graphics.size(), 900u);
  target.statuses[899] = 17;  // the last byte
  records.console.Push(host::keys::kEnter);
  querno::PrinterChannel channel{target, records.ui, true};
  querno::SendToPrinter(channel, graphics);
  EXPECT_EQ(target.bytes, graphics.substr(0, 899) + graphics);
  ASSERT_EQ(records.console.waits.size(), 1u);
  EXPECT_NE(records.console.waits[0].find(kPrompt + " 17"), std::string::npos) << records.console.waits[0];
}

TEST(SendToPrinterTest, Status1ResendsTheOneByte) {
  Records records;
  CaptureTarget target;
  target.statuses[2] = 1;  // the third byte of ESC 3 21
  records.console.Push({'x', host::keys::kF1, host::keys::kEnter});  // other keys are ignored
  querno::PrinterChannel channel{target, records.ui, true};
  const std::string spacing = {27, '3', 21};
  querno::SendToPrinter(channel, spacing);
  querno::SendToPrinter(channel, "\r\n");
  EXPECT_EQ(target.bytes, spacing + "\r\n");
  EXPECT_EQ(records.console.KeysLeft(), 0u);
  EXPECT_NE(records.console.waits.back().find(kPrompt + " 1"), std::string::npos);
}

TEST(SendToPrinterTest, OtherStatusesCountAsSent) {
  for (int status : {0, 8, 32, 48, 128, 144, 33, 16}) {
    Records records;
    CaptureTarget target;
    target.statuses[0] = status;
    querno::PrinterChannel channel{target, records.ui, true};
    querno::SendToPrinter(channel, "AB");
    // 0 counted as sent even when the status says out of paper; nothing is asked.
    EXPECT_EQ(target.bytes, status == 1 || status == 17 ? "B" : "AB") << status;
    EXPECT_TRUE(records.console.waits.empty()) << status;
  }
}

TEST(SendToPrinterTest, TheScreenUnderThePromptComesBack) {
  Records records;
  CaptureTarget target;
  target.statuses[0] = 1;
  records.console.Push(host::keys::kEnter);
  querno::PrintAtIn(records.ui, 12, 30, querno::Role::kMenu, "progress");
  const host::VideoMemory before = records.ui.video;
  querno::PrinterChannel channel{target, records.ui, true};
  querno::SendToPrinter(channel, "A");
  EXPECT_EQ(records.ui.video.cells, before.cells);
  EXPECT_EQ(target.bytes, "A");
}

TEST(SendToPrinterTest, EscEndsTheProgramAtOnce) {
  for (int key : {host::keys::kEsc, host::keys::kCtrlQ}) {
    Records records;
    CaptureTarget target;
    target.statuses[1] = 17;
    records.console.Push(key);
    querno::PrinterChannel channel{target, records.ui, true};
    try {
      querno::SendToPrinter(channel, "ABC");
      ADD_FAILURE() << "no end";
    } catch (const querno::ProgramEnd& end) {
      EXPECT_NE(end.status, 0);
    }
    EXPECT_EQ(target.bytes, "A");
    EXPECT_EQ(host::RowText(records.ui.video, 12), std::string(80, ' '));
  }
}

TEST(SendToPrinterTest, WithoutAScreenTheRunIsGivenUp) {
  Records records;
  CaptureTarget target;
  target.statuses[0] = 1;
  querno::PrinterChannel channel{target, records.ui, false};
  try {
    querno::SendToPrinter(channel, "A");
    ADD_FAILURE() << "no end";
  } catch (const querno::ProgramEnd& end) {
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.message, "Printer is not responding (status 1); printing given up.");
  }
}

TEST(SendToPrinterTest, AnEmptyStringSendsNothing) {
  Records records;
  CaptureTarget target;
  target.statuses[0] = 1;
  querno::PrinterChannel channel{target, records.ui, true};
  querno::SendToPrinter(channel, "");
  EXPECT_TRUE(target.bytes.empty());
}

TEST(PortWriteTest, GivesTheStatusByte) {
  CaptureTarget target;
  target.statuses[0] = 48;
  EXPECT_EQ(querno::PortWrite(target, 'A'), 48);
  EXPECT_EQ(querno::PortWrite(target, 'B'), 144);
  EXPECT_EQ(target.bytes, "AB");
}

}  // namespace
