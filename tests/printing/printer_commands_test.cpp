#include "querno/printing/printer_commands.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "print_test_support.h"
#include "querno/printing/pass_line.h"
#include "querno/printing/pass_plan.h"

namespace {

using Strings = std::vector<std::string>;

std::string Esc3(int n) {
  return std::string({27, '3', static_cast<char>(n)});
}
std::string Graphics(const std::string& data) {
  return std::string({27, 'L', static_cast<char>(data.size() & 0xFF), static_cast<char>(data.size() >> 8)}) +
         data;
}

querno::PrintLayout Fast() {
  return {};
}

TEST(SendPassTest, WholeBlocksOfTwelveZerosBecomeSpaces) {
  // 30 lead zeros then a dot: two whole blocks, ESC L keeps the other 6 zeros.
  const std::string data = std::string(30, '\0') + "\x7F" + std::string(5, '\0');
  querno::OutputStrings out;
  std::int64_t counter = 100;
  querno::SendPass(out, counter, 21, data, Fast());
  EXPECT_EQ(
      out.ToVector(),
      (Strings{Esc3(21), "  ", Graphics(std::string(6, '\0') + "\x7F" + std::string(5, '\0')) + "\r\n"}));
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

// The strings of a pass, whatever its data: all blank, a first dot in the
// first byte, just before and at the end of the first block, no whole
// block at all, a pass longer than 255 bytes, none.
TEST(SendPassTest, EveryWayAPassStartsAndEnds) {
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
      const std::size_t first = data.find_first_not_of('\0');
      const std::size_t blocks = layout.printhead_slow ? 0 : std::min(first, data.size()) / 12;
      const std::string spaces(blocks, ' ');
      const std::string rest = first == std::string::npos ? "" : Graphics(data.substr(blocks * 12));
      Strings expected{Esc3(17)};
      if (!spaces.empty()) expected.push_back(spaces);
      if (layout.double_strike) {
        expected.push_back(rest + "\r");
        if (!spaces.empty()) expected.push_back(spaces);
      }
      expected.push_back(rest + "\r\n");
      querno::OutputStrings out;
      std::int64_t counter = 4;
      querno::SendPass(out, counter, 17, data, layout);
      EXPECT_EQ(out.ToVector(), expected) << "data of " << data.size() << " flags " << flags;
      EXPECT_EQ(counter, 21);
    }
  }
}

}  // namespace

namespace {

// The print run makes each pass's strings straight from the glyph table
// into the printer's buffer; they must be the ones SendPass makes of the
// pass's PassLine, and must stay within the room they are given. The cases
// reach every way a pass starts: lead dots before the first glyph, a first
// dot inside a glyph or in the gap after it (spaces that end mid-line),
// blank lines first, a wholly blank column, table entries of one to five
// blocks and wider, and gaps wider than a glyph.
TEST(EncodePassTest, SameStringsAsSendPassWithinTheRoom) {
  using Case = printing_test::LayoutCase;
  // clang-format off
  const Case cases[] = {
      {12, 6, 1, 1, 4, 0, 60},  {15, 6, 1, 1, 1, 0, 60},   {15, 10, 1, 1, 1, 160, 50}, {2, 7, 2, 3, 0, 7, 5},
      {22, 22, 5, 5, 9, 13, 3}, {1, 1, 3, 1, 20, 1, 4},    {12, 9, 4, 2, 2, 100, 120}, {16, 8, 1, 4, 0, 5, 7},
      {15, 6, 1, 5, 30, 23, 9}, {3, 7, 1, 1, 0, 0, 1},
  };
  // clang-format on
  // Line 1 first; the pass begins with the last line. Blank glyphs: codes
  // below 33 and the space.
  const std::vector<std::string> texts[] = {
      {"Hello, world", "", "\x01\x1F !~\x7F\x80\xC4\xFE\xFF", "a", "sideways text"},
      {"a", "  b", "   ", ""},
      {"", "", ""},
  };
  for (const Case& test_case : cases) {
    // Row r of a glyph is dark from column `code % 5` on, so that the first
    // dot of a pass falls in every place of a glyph.
    const querno::Font font = printing_test::MakeFont(
        test_case.rows, test_case.columns,
        [](int code, int r, int b) { return (r + b + code) % 5 == 0 ? 0 : (code * 7 + r * 3 + b) | 1; });
    querno::PrintLayout layout = printing_test::LayoutOf(test_case);
    const std::vector<querno::Pass> plan = querno::PassPlan(test_case.columns, test_case.w, 1);
    const querno::PassGlyphs glyphs(font, layout, plan);
    const std::size_t room = querno::EncodedPassRoom(glyphs, layout);
    for (const std::vector<std::string>& text : texts) {
      std::vector<std::string> lines = text;
      lines.resize(static_cast<std::size_t>(test_case.lines_per_page));
      constexpr int kWidth = 14;
      std::string codes;
      querno::StripCodes(lines, kWidth, codes);
      for (int flags = 0; flags < 4; ++flags) {
        layout.printhead_slow = (flags & 1) != 0;
        layout.double_strike = (flags & 2) != 0;
        for (int k = 1; k <= kWidth; ++k) {
          for (std::size_t pass = 0; pass < plan.size(); ++pass) {
            SCOPED_TRACE(::testing::Message()
                         << "rows " << test_case.rows << " W " << test_case.w << " H " << test_case.h << " N "
                         << test_case.between_lines << " lead " << test_case.lead << " k " << k << " pass "
                         << pass << " flags " << flags);
            const std::string data =
                querno::PassLine(lines, k, plan[pass].band, plan[pass].sub_pass, layout, font);
            querno::OutputStrings out;
            std::int64_t counter = 5;
            querno::SendPass(out, counter, plan[pass].spacing, data, layout);
            // The room, and sentinel bytes after it that must stay as they are.
            std::string buffer(room + 64, '\xAA');
            std::int64_t encoded_counter = 5;
            const querno::EncodedPass encoded =
                querno::EncodePass(buffer.data(), encoded_counter, plan[pass].spacing, codes.data() + (k - 1),
                                   kWidth, glyphs, pass, layout);
            std::vector<std::string> strings;
            for (std::size_t i = 0; i < encoded.count; ++i)
              strings.emplace_back(encoded.String(buffer.data(), i));
            ASSERT_EQ(strings, out.ToVector());
            EXPECT_EQ(encoded_counter, counter);
            EXPECT_LE(encoded.bytes(), room);
            EXPECT_EQ(buffer.substr(room), std::string(64, '\xAA')) << "written past the room";
          }
        }
      }
    }
  }
}

}  // namespace
