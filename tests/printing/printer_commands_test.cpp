#include "querno/printing/printer_commands.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

std::string Esc3(int n) { return std::string({27, '3', static_cast<char>(n)}); }
std::string Graphics(const std::string& data) {
  return std::string({27, 'L', static_cast<char>(data.size() & 0xFF), static_cast<char>(data.size() >> 8)}) + data;
}

querno::PrintLayout Fast() { return {}; }

TEST(SendPassTest, WholeBlocksOfTwelveZerosBecomeSpaces) {
  // 30 lead zeros then a dot: two whole blocks, ESC L keeps the other 6 zeros.
  const std::string data = std::string(30, '\0') + "\x7F" + std::string(5, '\0');
  querno::OutputStrings out;
  std::int64_t counter = 100;
  querno::SendPass(out, counter, 21, data, Fast());
  EXPECT_EQ(out.ToVector(), (Strings{Esc3(21), "  ", Graphics(std::string(6, '\0') + "\x7F" + std::string(5, '\0')) + "\r\n"}));
  EXPECT_EQ(counter, 121);
}

TEST(SendPassTest, AllZeroPassSendsNoGraphics) {
  querno::OutputStrings out;
  std::int64_t counter = 0;
  querno::SendPass(out, counter, 9, std::string(960, '\0'), Fast());
  EXPECT_EQ(out.ToVector(), (Strings{Esc3(9), std::string(80, ' '), "\r\n"}));
  // An incomplete last block stays in the pass, and is still all zero.
  out.Clear();
  querno::SendPass(out, counter, 9, std::string(30, '\0'), Fast());
  EXPECT_EQ(out.ToVector(), (Strings{Esc3(9), "  ", "\r\n"}));
  EXPECT_EQ(counter, 18);
}

TEST(SendPassTest, DoubleStrikeWithPrintheadFast) {
  querno::PrintLayout layout;
  layout.double_strike = true;
  const std::string data = std::string(24, '\0') + "\x01\x02";
  querno::OutputStrings out;
  std::int64_t counter = 0;
  querno::SendPass(out, counter, 21, data, layout);
  const std::string g = Graphics("\x01\x02");
  EXPECT_EQ(out.ToVector(), (Strings{Esc3(21), "  ", g + "\r", "  ", g + "\r\n"}));
}

TEST(SendPassTest, PrintheadSlowSendsNoSpaces) {
  querno::PrintLayout layout;
  layout.printhead_slow = true;
  layout.double_strike = true;
  const std::string data = std::string(24, '\0') + "\x05";
  querno::OutputStrings out;
  std::int64_t counter = 0;
  querno::SendPass(out, counter, 21, data, layout);
  EXPECT_EQ(out.ToVector(), (Strings{Esc3(21), Graphics(data) + "\r", Graphics(data) + "\r\n"}));
}

TEST(FeedTest, ToTheNextSheetInStepsOfAtMost255) {
  querno::PrintLayout layout;
  layout.page_length = 2376;
  querno::OutputStrings out;
  std::int64_t counter = 108 + 30 * 2;  // left margin and two columns of the worked trace
  querno::FeedToNextPage(out, counter, layout);
  Strings expected(8, Esc3(255) + "\n");
  expected.push_back(Esc3(2376 - 168 - 8 * 255) + "\n");
  expected.push_back(Esc3(21));
  EXPECT_EQ(out.ToVector(), expected);
  EXPECT_EQ(counter, 0);
}

TEST(FeedTest, ACounterOfExactlyOnePageFeedsNothing) {
  querno::PrintLayout layout;
  layout.page_length = 2376;
  querno::OutputStrings out;
  std::int64_t counter = 2376;
  querno::FeedToNextPage(out, counter, layout);
  EXPECT_EQ(out.ToVector(), (Strings{Esc3(0) + "\n", Esc3(21)}));
}

TEST(FeedTest, TextPastTheFootOfASheetContinuesOnTheNext) {
  querno::PrintLayout layout;
  layout.page_length = 1000;
  querno::OutputStrings out;
  std::int64_t counter = 2900;  // 900 units down the third sheet
  querno::FeedToNextPage(out, counter, layout);
  EXPECT_EQ(out.ToVector(), (Strings{Esc3(100) + "\n", Esc3(21)}));
}

TEST(FeedTest, PageLengthZeroEndsEverySheetWithFormFeed) {
  querno::PrintLayout layout;
  layout.page_length = 0;
  layout.paper_feed = 216;
  layout.left_margin = 108;
  querno::OutputStrings out;
  std::int64_t counter = 5000;
  querno::FeedToNextPage(out, counter, layout);
  EXPECT_EQ(out.ToVector(), (Strings{"\f"}));
  EXPECT_EQ(counter, 0);
  // The left margin is fed as on a sheet of 11 inches.
  out.Clear();
  querno::FeedLeftMargin(out, counter, layout);
  EXPECT_EQ(out.ToVector(), (Strings{Esc3(108) + "\n", Esc3(21)}));
  EXPECT_EQ(counter, 108);
}

TEST(FeedTest, LeftMarginLongerThan255UnitsIsFedInSteps) {
  querno::PrintLayout layout;
  layout.page_length = 2376;
  layout.left_margin = 600;
  querno::OutputStrings out;
  std::int64_t counter = 0;
  querno::FeedLeftMargin(out, counter, layout);
  EXPECT_EQ(out.ToVector(), (Strings{Esc3(255) + "\n", Esc3(255) + "\n", Esc3(90) + "\n", Esc3(21)}));
  EXPECT_EQ(counter, 600);
}

TEST(SequencesTest, StartPageAndEndOfRun) {
  querno::OutputStrings out;
  querno::StartOfRunBytes(out, "<ESC>@");
  EXPECT_EQ(out.ToVector(), (Strings{std::string({24, 127, 27, '@'})}));
  out.Clear();
  querno::StartOfPageBytes(out);
  EXPECT_EQ(out.ToVector(), (Strings{std::string({27, 'U', 1}), std::string({27, 'O'})}));
  out.Clear();
  querno::EndOfRunBytes(out, "<FF>");
  EXPECT_EQ(out.ToVector(), (Strings{std::string({27, '2', 13}), "\f"}));
  out.Clear();
  querno::EndOfRunBytes(out, "");
  EXPECT_EQ(out.ToVector(), (Strings{std::string({27, '2', 13})}));
}

}  // namespace

namespace {

// The print run sends passes without copying them; the strings must be the
// ones SendPass makes.
TEST(SendPassInPlaceTest, SameStringsAsSendPass) {
  const std::string datas[] = {
      std::string(960, '\0'),
      std::string(30, '\0') + "\x7F" + std::string(5, '\0'),
      "\x01" + std::string(959, '\0'),
      std::string(11, '\0') + "\x02",
      std::string(12, '\0') + "\x02",
      std::string(1800, '\x55'),
      "",
  };
  for (const std::string& data : datas) {
    for (int flags = 0; flags < 4; ++flags) {
      querno::PrintLayout layout;
      layout.printhead_slow = (flags & 1) != 0;
      layout.double_strike = (flags & 2) != 0;
      querno::OutputStrings out;
      std::int64_t counter = 0;
      querno::SendPass(out, counter, 17, data, layout);
      std::string buffer = std::string(querno::kPassHeadroom, '\0') + data + std::string(querno::kPassTailroom, '\0');
      std::vector<std::string> sent;
      std::int64_t in_place_counter = 0;
      querno::SendPassInPlace([&sent](std::string_view bytes) { sent.emplace_back(bytes); }, in_place_counter, 17,
                              buffer, data.size(), layout);
      EXPECT_EQ(sent, out.ToVector()) << "data of " << data.size() << " flags " << flags;
      EXPECT_EQ(in_place_counter, counter);
    }
  }
}

}  // namespace
