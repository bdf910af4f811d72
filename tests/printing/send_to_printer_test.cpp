/*
 * Checks how strings reach a printer that may refuse a byte, with targets that answer chosen write
 * attempts with chosen statuses and a console that plays back queued keys. On status 1 or 17 the
 * sender shows a prompt and waits; Enter resumes, Esc or Ctrl-Q ends the run with ProgramEnd, and
 * without a screen the run ends at once. Some targets gather strings into larger writes, which
 * FlushPrinter completes and DropGathered discards. The gathered runs are held against a run of
 * the same strings sent one at a time.
 */
#include "querno/printing/send_to_printer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "host/dos_files/dos_error.h"
#include "host/terminal/keys.h"
#include "print_test_support.h"
#include "querno/screen/program_end.h"

namespace {

using printing_test::CaptureTarget;
using printing_test::GatheringTarget;
using printing_test::Records;

const std::string kPrompt = "Printer is not responding. Correct, and press <Enter>.   ";

// A refused byte is not recorded by the target, so the bytes before it arrive twice and the byte
// itself once.
TEST(SendToPrinterTest, Status17ResendsTheWholeString) {
  Records records;
  CaptureTarget target;
  // The two count bytes are low, then high: 900 - 4 - 768 = 128, and 128 + 3 * 256 = 896 data
  // bytes.
  const std::string graphics =
      std::string({27, 'L', static_cast<char>(900 - 4 - 256 * 3), 3}) + std::string(896, '\x55');
  ASSERT_EQ(graphics.size(), 900u);
  // Attempts count from 0 and go on through a resend. The second copy starts at attempt 900, which
  // has no entry here, so a single Enter is enough.
  target.statuses[899] = 17;  // the last byte
  records.console.Push(host::keys::kEnter);
  querno::PrinterChannel channel{target, records.ui, true};
  querno::SendToPrinter(channel, graphics);
  // 899 bytes taken before the refusal and the 900 of the full string make 1799.
  EXPECT_EQ(target.bytes, graphics.substr(0, 899) + graphics);
  ASSERT_EQ(records.console.waits.size(), 1u);
  EXPECT_NE(records.console.waits[0].find(kPrompt + " 17"), std::string::npos) << records.console.waits[0];
}

// The refused byte goes out again as attempt 3 and the two before it are not repeated, so the
// printer sees the sequence once, with nothing doubled.
TEST(SendToPrinterTest, Status1ResendsTheOneByte) {
  Records records;
  CaptureTarget target;
  target.statuses[2] = 1;                                            // the third byte of ESC 3 21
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
  // 33 is 1 with another bit set and 16 is 17 without its lowest bit: the status must be compared
  // as a whole value, not tested bit by bit.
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
  // Puts something on the screen first, so that restoring it differs from merely blanking it.
  querno::PrintAtIn(records.ui, 12, 30, querno::Role::kMenu, "progress");
  // This copy has to be taken after the text is printed and before the send that brings up the
  // prompt.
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
    // A is taken at attempt 0 and B refused at attempt 1. Enter would send the string again from
    // A; ending the program must leave the target with that one A.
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
    // The prompt must be gone from the screen by the time the exception reaches the caller.
    EXPECT_EQ(host::RowText(records.ui.video, 12), std::string(80, ' '));
  }
}

// No key is queued, as the last member of the channel, false here, rules out asking. The printer's
// status is reported in the message instead.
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
  // The first attempt would be refused, and no key is queued to answer a prompt, so an empty
  // string must not lead to an attempt at all.
  target.statuses[0] = 1;
  querno::PrinterChannel channel{target, records.ui, true};
  querno::SendToPrinter(channel, "");
  EXPECT_TRUE(target.bytes.empty());
}

// 200 strings of 50 to 249 bytes, each a different byte.
std::vector<std::string> ManyStrings() {
  std::vector<std::string> strings;
  strings.reserve(200);
  // The lengths add up to 29,900 bytes, so the last byte is attempt 29899 when nothing is refused.
  // Fill characters run from '!' to 'z' and start over after 90 strings; neighbours always differ,
  // which makes a string resent from the wrong place visible.
  for (int i = 0; i < 200; ++i)
    strings.push_back(std::string(static_cast<std::size_t>(50 + i), static_cast<char>('!' + i % 90)));
  return strings;
}

// What a run did apart from the bytes sent, for comparing two runs.
struct Sent {
  int prompts = 0;
  bool ended = false;  // ProgramEnd
};

// Keys must be queued in the records beforehand. The flush belongs inside the try, since a refusal
// of gathered bytes may come to light only there.
Sent SendAll(host::PrinterTarget& target, const std::vector<std::string>& strings, Records& records) {
  Sent sent;
  querno::PrinterChannel channel{target, records.ui, true};
  try {
    for (const std::string& s : strings) querno::SendToPrinter(channel, s);
    querno::FlushPrinter(channel);
  } catch (const querno::ProgramEnd&) {
    // Strings gathered behind the refused byte may still be held; they must not go out once the
    // run has ended.
    querno::DropGathered(channel);
    sent.ended = true;
  }
  // Counts every wait these records have seen, so each run needs its own.
  sent.prompts = static_cast<int>(records.console.waits.size());
  return sent;
}

// Gathered into large writes, the printer receives exactly what it receives
// string by string: a time-out is answered for the byte where it happened;
// after status 17 the string holding that byte comes again from its first
// byte (also when it was gathered with others, and when it is the first or
// last of a write), after status 1 that byte alone; Esc sends nothing more.
TEST(SendToPrinterTest, GatheredStringsArriveAsStringByString) {
  struct Case {
    const char* what;
    // Refused and repeated attempts count too. With 17 at attempt 5000, the 62 strings before take
    // 4991 bytes, so byte 9 of a 112-byte string is refused; its first 9 bytes come twice and the
    // total is 29,909. In the case of 9000 and 9001, the second refusal meets the first byte of
    // the resend.
    std::map<std::int64_t, int> statuses;  // attempt -> status
    std::vector<int> keys;                 // at the prompts
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"no time-out",                           {},                            {}},
      {"17 in the middle of a string",          {{5000, 17}},                  {host::keys::kEnter}},
      {"17 on the first byte",                  {{0, 17}},                     {host::keys::kEnter}},
      {"17 on the last byte",                   {{29899, 17}},                 {host::keys::kEnter}},
      {"1 in the middle",                       {{7777, 1}},                   {host::keys::kEnter}},
      {"1, then 17 in the string sent again",   {{12000, 1}, {12010, 17}},     {host::keys::kEnter, host::keys::kEnter}},
      {"17 twice in a row",                     {{9000, 17}, {9001, 17}},      {host::keys::kEnter, host::keys::kEnter}},
      {"Esc at the prompt",                     {{15000, 17}},                 {host::keys::kEsc}},
  };
  // clang-format on
  const std::vector<std::string> strings = ManyStrings();
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.what);
    Records one_by_one_records;
    CaptureTarget one_by_one;
    one_by_one.statuses = test_case.statuses;
    for (int key : test_case.keys) one_by_one_records.console.Push(key);
    const Sent want = SendAll(one_by_one, strings, one_by_one_records);
    // The sizes run from less than any one string to more than all 29,900 bytes together, with two
    // between that hold several strings.
    for (const std::size_t gather :
         {std::size_t{1}, std::size_t{1000}, std::size_t{4096}, std::size_t{1} << 20}) {
      SCOPED_TRACE("gathered into " + std::to_string(gather));
      Records records;
      GatheringTarget target(gather);
      target.statuses = test_case.statuses;
      for (int key : test_case.keys) records.console.Push(key);
      const Sent got = SendAll(target, strings, records);
      // Compared inside EXPECT_TRUE so that a failure prints the two sizes rather than some 30,000
      // bytes twice.
      EXPECT_TRUE(target.bytes == one_by_one.bytes)
          << target.bytes.size() << " bytes for " << one_by_one.bytes.size();
      EXPECT_EQ(got.prompts, want.prompts);
      EXPECT_EQ(got.ended, want.ended);
      // 29,900 bytes need at least 8 writes of 4096; the limit leaves room for one more.
      if (test_case.statuses.empty() && gather == 4096) {
        EXPECT_LE(target.writes, 9) << "about 30,000 bytes in 4096-byte writes";
      }
    }
  }
}

TEST(SendToPrinterTest, GatheredStringsWaitForAFlush) {
  Records records;
  GatheringTarget target(1000);
  querno::PrinterChannel channel{target, records.ui, true};
  querno::SendToPrinter(channel, "ESC");
  querno::SendToPrinter(channel, "AB");
  // Five bytes are far below the 1000 this target gathers, so nothing has been written yet.
  EXPECT_EQ(target.writes, 0);
  querno::FlushPrinter(channel);
  EXPECT_EQ(target.bytes, "ESCAB");
  EXPECT_EQ(target.writes, 1);
  // With nothing gathered, a flush must not make an empty write.
  querno::FlushPrinter(channel);
  EXPECT_EQ(target.writes, 1);
  querno::SendToPrinter(channel, "C");
  querno::DropGathered(channel);
  querno::FlushPrinter(channel);
  EXPECT_EQ(target.bytes, "ESCAB") << "dropped";
}

// Without a screen the writes are made on the caller's thread for as long
// as they are quick; after a slow one the next goes to the thread that
// writes. With a screen the first write is already that thread's.
TEST(SendToPrinterTest, WithoutAScreenQuickWritesStayOnTheRunsThread) {
  class SlowThirdWrite : public GatheringTarget {
   public:
    SlowThirdWrite() : GatheringTarget(1000) {}
    std::size_t WriteSome(std::string_view some, int& status) override {
      // Noted before the size is looked at, so the count includes the present write and the pause
      // falls in the third.
      threads.push_back(std::this_thread::get_id());
      if (threads.size() == 3) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return GatheringTarget::WriteSome(some, status);
    }
    std::vector<std::thread::id> threads;
  };
  const std::vector<std::string> strings = ManyStrings();
  std::string all;
  for (const std::string& s : strings) all += s;
  for (const bool interactive : {false, true}) {
    SCOPED_TRACE(interactive ? "with a screen" : "without one");
    Records records;
    SlowThirdWrite target;
    querno::PrinterChannel channel{target, records.ui, interactive};
    for (const std::string& s : strings) querno::SendToPrinter(channel, s);
    querno::FlushPrinter(channel);
    EXPECT_TRUE(target.bytes == all);
    // Also guards the indexing below, which reaches the fourth write.
    ASSERT_GT(target.threads.size(), 5u);
    const std::thread::id run = std::this_thread::get_id();
    if (interactive) {
      EXPECT_NE(target.threads[0], run);
      continue;
    }
    // The slow write is itself still on the run's thread: how long it takes is known only once it
    // is done.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(target.threads[i], run) << "write " << i;
    EXPECT_NE(target.threads[3], run) << "the write after the slow one";
  }
}

// A target that fails in the thread that writes: the failure reaches the
// run at its next hand-over or flush.
TEST(SendToPrinterTest, AFailedGatheredWriteIsReported) {
  // With a screen the write runs on another thread, and an exception that left that thread's
  // function would end the process, so it has to be carried over to the caller.
  class FailingTarget : public GatheringTarget {
   public:
    FailingTarget() : GatheringTarget(100) {}
    std::size_t WriteSome(std::string_view, int&) override {
      throw host::DosError(host::ErrorCode::kDeviceIoError, "write to printer");
    }
  };
  Records records;
  FailingTarget target;
  querno::PrinterChannel channel{target, records.ui, true};
  // Two strings of 60 bytes already exceed the 100 gathered, so a write starts within the loop.
  // Which later call throws depends on timing, hence the loop and the flush are both inside.
  EXPECT_THROW(
      {
        for (int i = 0; i < 10; ++i) querno::SendToPrinter(channel, std::string(60, 'x'));
        querno::FlushPrinter(channel);
      },
      host::DosError);
}

// PortWrite hands back even a status such as 48 as it is, with no prompt or resend; 144 is what
// this target answers for an attempt without an entry.
TEST(PortWriteTest, GivesTheStatusByte) {
  CaptureTarget target;
  target.statuses[0] = 48;
  EXPECT_EQ(querno::PortWrite(target, 'A'), 48);
  EXPECT_EQ(querno::PortWrite(target, 'B'), 144);
  EXPECT_EQ(target.bytes, "AB");
}

}  // namespace
