#include "preview/escp_printer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/preview/printer_test_support.h"

namespace preview {
namespace {

using namespace std::string_literals;

using testing::Esc3;
using testing::EscL;
using testing::Print;
using testing::Spot;
using testing::Spots;

const std::string kDot = EscL({0x80});  // one dot from the top pin

TEST(EscpPrinter, EachBitOfAnEscLByteIsOnePinThreeFeedUnitsApart) {
  // clang-format off
  struct Case { std::uint8_t bit; int feed; };
  const Case cases[] = {
    {128, 0}, {64, 3}, {32, 6}, {16, 9}, {8, 12}, {4, 15}, {2, 18}, {1, 21},
  };
  // clang-format on
  for (const Case& test_case : cases) {
    const auto sheets = Print(EscL({0, test_case.bit}));
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(Spots(sheets[0]), (std::vector<Spot>{{1, test_case.feed}})) << "bit " << int{test_case.bit};
  }
}

TEST(EscpPrinter, OneEscLPassPutsEveryDotAtItsColumnAndPin) {
  const auto sheets = Print(EscL({0x41, 0x00, 0x7F, 0x80}) + "\r\n");
  ASSERT_EQ(sheets.size(), 1u);
  const std::vector<Spot> expected = {
      {3, 0},                                                       // 0x80
      {0, 3},  {2, 3},  {2, 6}, {2, 9}, {2, 12}, {2, 15}, {2, 18},  // 0x41 top, 0x7F
      {0, 21}, {2, 21},                                             // 0x41 bottom, 0x7F bottom
  };
  EXPECT_EQ(Spots(sheets[0]), expected);
}

TEST(EscpPrinter, LineFeedMovesDownByTheEscThreeSpacing) {
  // clang-format off
  struct Case { int feed_units_per_inch; int n; std::int32_t y_units; };
  const Case cases[] = {
    {216, 0, 0}, {216, 1, 10}, {216, 21, 210}, {216, 9, 90}, {216, 255, 2550},
    {180, 1, 12}, {180, 21, 252}, {180, 255, 3060},
  };
  // clang-format on
  for (const Case& test_case : cases) {
    PaperSettings paper;
    paper.feed_units_per_inch = test_case.feed_units_per_inch;
    const auto sheets = Print(Esc3(test_case.n) + "\r\n" + kDot, paper);
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_EQ(sheets[0].dots.size(), 1u);
    EXPECT_EQ(sheets[0].dots[0].y, test_case.y_units)
        << "ESC 3 " << test_case.n << " at " << test_case.feed_units_per_inch;
    EXPECT_EQ(sheets[0].dots[0].x, 0) << "LF returns to the left margin";
  }
}

TEST(EscpPrinter, TwentyFourPinEightDotGraphicsHaveOneSixtiethInchPins) {
  PaperSettings paper;
  paper.feed_units_per_inch = 180;
  const auto sheets = Print(EscL({0x81}), paper);
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(Spots(sheets[0]), (std::vector<Spot>{{0, 0}, {0, 21}}));
  EXPECT_EQ(sheets[0].dots[1].y, 7 * kUnitsPerInch / 60);
}

TEST(EscpPrinter, SevenPinPassesOfTwentyOneUnitsLeaveNoGap) {
  // Bit 128 is unused, as in the print run: pins 64..1 cover 3..21 units.
  std::string stream;
  for (int pass = 0; pass < 3; ++pass) stream += Esc3(21) + EscL({0x7F}) + "\r\n";
  const auto sheets = Print(stream);
  ASSERT_EQ(sheets.size(), 1u);
  const auto spots = Spots(sheets[0]);
  ASSERT_EQ(spots.size(), 21u);
  for (std::size_t i = 0; i < spots.size(); ++i) {
    EXPECT_EQ(spots[i].feed, 3 + 3 * static_cast<int>(i)) << "pin row " << i;
  }
}

TEST(EscpPrinter, EachSpaceMovesTheHeadTwelveDots) {
  for (int spaces : {0, 1, 2, 5, 20}) {
    const auto sheets = Print(std::string(static_cast<std::size_t>(spaces), ' ') + kDot);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(Spots(sheets[0]), (std::vector<Spot>{{12 * spaces, 0}})) << spaces << " spaces";
  }
}

TEST(EscpPrinter, DoubleStrikeLandsOnTheSameDots) {
  const std::string data = EscL({0x00, 0x7F, 0x55, 0x2A});
  const auto once = Print(Esc3(21) + "   " + data + "\r\n");
  // Spaces, G, CR, spaces again, G, CR LF: as a double-struck pass is sent.
  const auto twice = Print(Esc3(21) + "   " + data + "\r" + "   " + data + "\r\n");
  ASSERT_EQ(once.size(), 1u);
  ASSERT_EQ(twice.size(), 1u);
  std::vector<Spot> expected = Spots(once[0]);
  ASSERT_FALSE(expected.empty());
  for (Spot& spot : expected) spot.strikes = 2;
  EXPECT_EQ(Spots(twice[0]), expected);
}

TEST(EscpPrinter, FormFeedStartsTheNextSheet) {
  const auto sheets = Print(Esc3(100) + "\n" + kDot + "\f" + kDot + "\f");
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(Spots(sheets[0]), (std::vector<Spot>{{0, 100}}));
  EXPECT_EQ(Spots(sheets[1]), (std::vector<Spot>{{0, 0}})) << "FF returns the head to the margin";
  EXPECT_EQ(sheets[0].number, 1);
  EXPECT_EQ(sheets[1].number, 2);
  EXPECT_EQ(sheets[1].length, 11 * kUnitsPerInch);
}

TEST(EscpPrinter, FormLengthCommandsSetTheSheetLength) {
  // clang-format off
  struct Case { std::string command; std::int32_t length; };
  const Case cases[] = {
    {"\x1b" "C\x00\x05"s,     5 * kUnitsPerInch},   // ESC C NUL 5: inches
    {"\x1b" "C\x0c",                         2 * kUnitsPerInch},   // 12 lines of 1/6 inch
    {Esc3(108) + "\x1b" "C\x04",             2 * kUnitsPerInch},   // 4 lines of 1/2 inch
    {"\x1b" "C\x00\x63"s,     22 * kUnitsPerInch},  // 99 inches: at most 22
    {"\x1b" "C\x00\x00"s,     11 * kUnitsPerInch},  // invalid: ignored
    {Esc3(0) + "\x1b" "C\x05",               11 * kUnitsPerInch},  // no line spacing: ignored
  };
  // clang-format on
  for (const Case& test_case : cases) {
    const auto sheets = Print(test_case.command + kDot + "\f");
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].length, test_case.length) << ::testing::PrintToString(test_case.command);
  }
}

TEST(EscpPrinter, FeedingOneFormLengthReachesTheTopOfTheNextSheet) {
  // 11 inches at 1/216 = 2376 units: nine feeds of 255 and one of 81, as a
  // print run's sheet feed sends them.
  std::string stream = kDot + "\r";
  for (int i = 0; i < 9; ++i) stream += Esc3(255) + "\n";
  stream += Esc3(81) + "\n" + kDot + "\r";
  const auto sheets = Print(stream);
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(Spots(sheets[0]), (std::vector<Spot>{{0, 0}}));
  EXPECT_EQ(Spots(sheets[1]), (std::vector<Spot>{{0, 0}}));
}

TEST(EscpPrinter, APassOverThePerforationGoesOnOnTheNextSheet) {
  std::string stream =
      "\x1b"
      "C\x00\x01"s;            // 1-inch sheets
  stream += Esc3(210) + "\n";  // 6 units above the foot
  stream += EscL({0xFF}) + "\r\n";
  const auto sheets = Print(stream);
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(Spots(sheets[0]), (std::vector<Spot>{{0, 210}, {0, 213}}));
  // Pins 3..8 at 216..231 units are 0..15 units down the next sheet.
  EXPECT_EQ(Spots(sheets[1]), (std::vector<Spot>{{0, 0}, {0, 3}, {0, 6}, {0, 9}, {0, 12}, {0, 15}}));
}

TEST(EscpPrinter, JFeedsWithoutReturningTheHead) {
  const auto sheets = Print(kDot + "\x1bJ\x07" + kDot);
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(Spots(sheets[0]), (std::vector<Spot>{{0, 0}, {1, 7}}));
}

TEST(EscpPrinter, LineSpacingCommands) {
  // clang-format off
  struct Case { std::string command; std::int32_t spacing; };
  const Case cases[] = {
    {"",                 kUnitsPerInch / 6},
    {"\x1b" "0",         kUnitsPerInch / 8},
    {"\x1b" "1",         7 * kUnitsPerInch / 72},
    {"\x1b" "3\x05\x1b" "2", kUnitsPerInch / 6},
    {"\x1b" "A\x0c",     12 * kUnitsPerInch / 72},
    {"\x1b" "+\x48",     kUnitsPerInch / 5},
    {Esc3(7) + "\x1b@",  kUnitsPerInch / 6},  // ESC @ restores 1/6 inch
  };
  // clang-format on
  for (const Case& test_case : cases) {
    const auto sheets = Print(test_case.command + "\n" + kDot);
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_EQ(sheets[0].dots.size(), 1u);
    EXPECT_EQ(sheets[0].dots[0].y, test_case.spacing) << ::testing::PrintToString(test_case.command);
  }
}

TEST(EscpPrinter, GraphicsDensities) {
  // clang-format off
  struct Case { std::string command; int pitch; };  // pitch in 1/2160 inch
  const Case cases[] = {
    {"\x1bK\x02\x00"s,          36},   // 60 dpi
    {"\x1bL\x02\x00"s,          18},   // 120 dpi
    {"\x1bY\x02\x00"s,          18},
    {"\x1bZ\x02\x00"s,           9},   // 240 dpi
    {"\x1b*\x05\x02\x00"s,      30},   // 72 dpi
    {"\x1b*\x06\x02\x00"s,      24},   // 90 dpi
    {"\x1b?K\x03\x1bK\x02\x00"s, 9},   // ESC K reassigned to 240 dpi
  };
  // clang-format on
  for (const Case& test_case : cases) {
    const auto sheets = Print(test_case.command + "\x80\x80" + kDot);
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_EQ(sheets[0].dots.size(), 3u) << ::testing::PrintToString(test_case.command);
    EXPECT_EQ(sheets[0].dots[1].x, test_case.pitch) << ::testing::PrintToString(test_case.command);
    EXPECT_EQ(sheets[0].dots[2].x, 2 * test_case.pitch) << "the head ends after the last column";
  }
}

TEST(EscpPrinter, TwentyFourDotGraphicsUseThreeBytesPerColumn) {
  PaperSettings paper;
  paper.feed_units_per_inch = 180;
  // ESC * 39: 180 dpi, 24 pins at 1/180 inch; top pin, pin 9 and pin 24.
  const auto sheets = Print("\x1b*\x27\x01\x00\x80\x80\x01"s, paper);
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(Spots(sheets[0]), (std::vector<Spot>{{0, 0}, {0, 8}, {0, 23}}));
}

// Each dot is as large as its pins lie apart: 24-pin graphics at 1/180
// inch, 8-dot graphics at 3 feed units (1/72 inch on a 9-pin printer, 1/60
// on a 24-pin one), 48-dot ones at 1/360, text at 3 feed units.
TEST(EscpPrinter, DotsHaveTheSizeOfTheirPins) {
  // clang-format off
  struct Case { int feed; std::string stream; std::int32_t pin_step; int diameter; };
  const Case cases[] = {
    {180, "\x1b*\x27\x01\x00\xC0\x00\x00"s,          12, kUnitsPerInch / 180},  // ESC * 39, 24 pins
    {180, "\x1b*\x28\x01\x00\xC0\x00\x00"s,          12, kUnitsPerInch / 180},  // ESC * 40, 360 dpi across
    {180, "\x1bL\x01\x00\xC0"s,                       36, kUnitsPerInch / 60},   // ESC L on a 24-pin printer
    {216, "\x1bL\x01\x00\xC0"s,                       30, kUnitsPerInch / 72},   // ESC L on a 9-pin printer
    {216, "\x1bK\x01\x00\xC0"s,                       30, kUnitsPerInch / 72},
    {180, "\x1b*\x48\x01\x00\xC0\x00\x00\x00\x00\x00"s, 6, kUnitsPerInch / 360},  // ESC * 72, 48 pins
    {216, "\x1b^\x01\x01\x00\xC0\x00"s,               30, kUnitsPerInch / 72},   // 9-dot graphics
    {180, "l",                                          36, kUnitsPerInch / 60},   // text: one column of pins
  };
  // clang-format on
  for (const Case& test_case : cases) {
    SCOPED_TRACE(::testing::PrintToString(test_case.stream));
    PaperSettings paper;
    paper.feed_units_per_inch = test_case.feed;
    const auto sheets = Print(test_case.stream, paper);
    ASSERT_EQ(sheets.size(), 1u);
    // The rows of the dots lie one pin step apart.
    std::vector<std::int32_t> rows;
    for (const Dot& dot : sheets[0].dots) {
      if (rows.empty() || rows.back() != dot.y) rows.push_back(dot.y);
      EXPECT_EQ(dot.diameter, test_case.diameter);
    }
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1] - rows[0], test_case.pin_step);
  }
}

TEST(EscpPrinter, NineDotGraphicsDriveTheNinthPinFromTheSecondByte) {
  const auto sheets = Print("\x1b^\x01\x01\x00\x80\x80"s);
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(Spots(sheets[0]), (std::vector<Spot>{{0, 0}, {0, 24}}));
}

TEST(EscpPrinter, SkipsCommandsByTheirParameterCounts) {
  // Each command is followed by a dot at the left margin; a parameter left
  // over would print as a character and add dots.
  // clang-format off
  const std::string cases[] = {
    "\x1b~",                                 // no such command: ESC and one byte
    "\x1bx\x31",                             // letter quality
    "\x1bU\x01",                             // unidirectional
    "\x1bO",                                 // cancel skip-over-perforation
    "\x1bN\x06",                             // skip-over-perforation
    "\x1bt\x01",
    "\x1bk\x02",
    "\x1bR\x05",
    "\x1b:\x00\x41\x00"s,
    "\x1bX\x01\x20\x00"s,
    "\x1b(U\x01\x00\x0a"s,                    // ESC ( U nL nH data
    "\x1b(c\x04\x00\x41\x41\x41\x41"s,
    "\x1b" "D\x08\x10\x18\x00"s,  // tab stops
    "\x1b" "B\x05\x0a\x00"s,      // vertical tab stops
    "\x1b" "b\x01\x05\x0a\x00"s,  // channel tab stops
    "\x1b&\x00\x41\x42"s + std::string(24, 'A'),  // two 9-pin glyphs
    "\x1b.\x00\x0a\x0a\x01\x10\x00\x41\x41"s,      // raster, 2 bytes
    "\x1b.\x01\x0a\x0a\x01\x18\x00\x01\x41\x41\xff\x41"s,  // RLE 2 + 2
    "\x1b*\x09\x01\x00"s,                     // undefined mode: the head only
    "\x07\x11\x13\x00"s,                      // BEL, DC1, DC3, NUL
    "\x1b@",
  };
  // clang-format on
  for (const std::string& prefix : cases) {
    SheetCollector collector;
    EscpPrinter printer(PaperSettings{}, collector);
    printer.Feed(prefix + "\r" + kDot);
    printer.Finish();
    ASSERT_EQ(collector.sheets.size(), 1u);
    EXPECT_EQ(Spots(collector.sheets[0]), (std::vector<Spot>{{0, 0}})) << ::testing::PrintToString(prefix);
  }
}

TEST(EscpPrinter, CountsUnknownCommands) {
  SheetCollector collector;
  EscpPrinter printer(PaperSettings{}, collector);
  printer.Feed("\x1b~\x1b\x7f\x1bL\x00\x00"s);
  EXPECT_EQ(printer.stats().unknown_commands, 2);
}

TEST(EscpPrinter, CancelAndDeleteTakeBackTheLineInTheBuffer) {
  const auto a = Print("A\r");
  const auto canceled = Print(
      "XYZ\x18"
      "A\r");
  const auto deleted = Print("AB\x7f\r");
  const auto deleted_once = Print("AB\x7f\x7f\r");  // only the last character
  ASSERT_EQ(a.size(), 1u);
  ASSERT_FALSE(a[0].dots.empty());
  EXPECT_EQ(canceled[0].dots, a[0].dots);
  EXPECT_EQ(deleted[0].dots, a[0].dots);
  EXPECT_EQ(deleted_once[0].dots, a[0].dots);
  // What has been printed by a CR stays.
  const auto printed = Print("A\r\x18\r");
  EXPECT_EQ(printed[0].dots, a[0].dots);
}

TEST(EscpPrinter, TextAtTenCharactersPerInch) {
  // 'I' has its three columns at the cell's 2nd, 3rd and 4th of 6 steps.
  const auto sheets = Print(" I");
  ASSERT_EQ(sheets.size(), 1u);
  std::vector<int> columns;
  for (const Spot& spot : Spots(sheets[0])) {
    if (spot.feed == 0) columns.push_back(spot.column);
  }
  EXPECT_EQ(columns, (std::vector<int>{14, 16, 18}));
}

TEST(EscpPrinter, PitchCommandsChangeTheCharacterWidth) {
  // clang-format off
  struct Case { std::string command; int dots; };  // 120-dpi columns per character
  const Case cases[] = {
    {"",            12},
    {"\x1bM",       10},
    {"\x1bg",        8},
    {"\x0f",         7},   // condensed 10 cpi: 17.1 cpi
    {"\x1bM\x0f",    6},   // condensed 12 cpi: 20 cpi
    {"\x0f\x12",    12},   // DC2 ends condensed
    {"\x1bW\x01",   24},
    {"\x0e",        24},   // SO: double width for the line
    {"\x0e\x14",    12},   // DC4 ends it
    {"\x1b!\x01",   10},
    {"\x1b!\x20",   24},
    {"\x1bM\x1bP",  12},
    {"\x1b \x06",   18},   // six dots of extra space
  };
  // clang-format on
  for (const Case& test_case : cases) {
    SheetCollector collector;
    EscpPrinter printer(PaperSettings{}, collector);
    printer.Feed(test_case.command + "ab");
    EXPECT_EQ(printer.head_x(), 2 * test_case.dots * (kUnitsPerInch / 120))
        << ::testing::PrintToString(test_case.command);
  }
}

TEST(EscpPrinter, EmphasizedAddsADotBesideEachDot) {
  const auto plain = Print("H");
  const auto bold = Print(
      "\x1b"
      "EH");
  ASSERT_EQ(bold[0].dots.size(), 2 * plain[0].dots.size());
}

TEST(EscpPrinter, TextWrapsAtTheRightEdge) {
  PaperSettings paper;
  paper.width_inches = 1.0;  // ten characters
  SheetCollector collector;
  EscpPrinter printer(paper, collector);
  printer.Feed("0123456789A");
  EXPECT_EQ(printer.paper_y(), kUnitsPerInch / 6);
  EXPECT_EQ(printer.head_x(), kUnitsPerInch / 10);
}

// Graphics past the paper's right edge are not on the paper: they are
// counted as such (querno-preview reports them). Past a right margin that
// the stream set inside the paper (ESC Q), the printer drops them itself.
TEST(EscpPrinter, GraphicsPastTheRightEdgeOrMarginAreCountedApart) {
  // clang-format off
  struct Case { std::string margin; std::size_t kept; std::int64_t beyond_edge; std::int64_t past_margin; };
  const Case cases[] = {
    {"",              240, 20,  0},  // 120 columns on 1-inch paper, 130 sent
    {"\x1bQ\x05",       120,  0, 140},  // a margin of 5 characters: 60 columns
  };
  // clang-format on
  for (const Case& test_case : cases) {
    // Fed whole (the columns straight from the buffer) and byte by byte.
    for (const bool whole : {true, false}) {
      PaperSettings paper;
      paper.width_inches = 1.0;
      SheetCollector collector;
      EscpPrinter printer(paper, collector);
      const std::string stream = test_case.margin + EscL(std::vector<std::uint8_t>(130, 0x81));
      if (whole) {
        printer.Feed(stream);
      } else {
        for (const char byte : stream) printer.Put(static_cast<std::uint8_t>(byte));
      }
      printer.Finish();
      SCOPED_TRACE(::testing::PrintToString(test_case.margin) + (whole ? " whole" : " byte by byte"));
      ASSERT_EQ(collector.sheets.size(), 1u);
      EXPECT_EQ(collector.sheets[0].dots.size(), test_case.kept);
      EXPECT_EQ(printer.stats().dots_beyond_edge, test_case.beyond_edge);
      EXPECT_EQ(printer.stats().dots_past_margin, test_case.past_margin);
    }
  }
  // 24-dot columns (three bytes) and 9-dot ones (the ninth pin in the
  // second byte's top bit): 130 columns at 1/120 inch, 10 past the edge.
  // clang-format off
  struct Wide { std::string command; std::string column; std::int64_t beyond_edge; };
  const Wide wide[] = {
    {"\x1b*\x21\x82\x00"s, "\x81\x00\x03"s, 40},
    {"\x1b^\x01\x82\x00"s,  "\x01\x80"s,     20},
  };
  // clang-format on
  for (const Wide& wide_case : wide) {
    PaperSettings paper;
    paper.width_inches = 1.0;
    paper.feed_units_per_inch = 180;
    SheetCollector collector;
    EscpPrinter printer(paper, collector);
    std::string stream = wide_case.command;
    for (int column = 0; column < 130; ++column) stream += wide_case.column;
    printer.Feed(stream);
    printer.Finish();
    EXPECT_EQ(printer.stats().dots_beyond_edge, wide_case.beyond_edge)
        << ::testing::PrintToString(wide_case.command);
  }
}

// However a stream goes back over the paper (a reverse feed, a backspace,
// lines closer than they are high, a line that reaches over the
// perforation), each sheet holds every place once, sorted by place, with its
// strikes added up: the sheets of the same marks printed from the top down.
TEST(EscpPrinter, TheOrderOfPrintingLeavesTheSameSheets) {
  struct Mark {
    int feed;  // 1/216 inch down the first sheet
    std::string bytes;
  };
  // Each mark from the top of the sheet: ESC j stops there.
  auto stream_of = [](const std::vector<Mark>& marks, int feed_units_per_inch = 216) {
    std::string stream;
    for (const Mark& mark : marks) {
      stream += "\r";
      for (int i = 0; i < 12; ++i) stream += "\x1bj\xff";
      for (int left = mark.feed * feed_units_per_inch / 216; left > 0; left -= std::min(left, 255)) {
        stream += "\x1bJ";
        stream.push_back(static_cast<char>(std::min(left, 255)));
      }
      stream += mark.bytes + "\r";
    }
    return stream;
  };
  auto top_down = [](std::vector<Mark> marks) {
    std::stable_sort(marks.begin(), marks.end(),
                     [](const Mark& a, const Mark& b) { return a.feed < b.feed; });
    return marks;
  };
  // clang-format off
  const std::vector<Mark> marks = {
    {40, "Hello"},
    {42, "  Hello"},                                        // rows between the rows of the line above
    {40, "H"},                                              // struck again
    {60, "\x1b-\x01under\x1b-\x00 \x1b" "Ebold\x1b" "F \x1bGtwice\x1bH"s},
    {61, EscL(std::vector<std::uint8_t>(700, 0xFF))},       // many dots, then a mark far above them
    {0, "top"},
    {1, "AB\b\bCD"},                                        // back over the line itself
    {2000, "\x1b$\x20\x00" "abc\x1b\\\xd0\xff" "def"s},   // a position to the right, then back
    {2370, "over the perforation"},                         // its lower rows on the next sheet
  };
  // clang-format on
  std::vector<Mark> reversed(marks.rbegin(), marks.rend());
  for (const int feed : {216, 180}) {
    PaperSettings paper;
    paper.feed_units_per_inch = feed;
    const auto expected = Print(stream_of(top_down(marks), feed), paper);
    ASSERT_EQ(expected.size(), 2u);
    for (const Sheet& sheet : expected) {
      for (std::size_t i = 1; i < sheet.dots.size(); ++i) {
        const Dot& a = sheet.dots[i - 1];
        const Dot& b = sheet.dots[i];
        ASSERT_TRUE(a.y < b.y || (a.y == b.y && a.x < b.x)) << "sheet " << sheet.number << " dot " << i;
      }
    }
    EXPECT_TRUE(std::any_of(expected[0].dots.begin(), expected[0].dots.end(),
                            [](const Dot& d) { return d.strikes == 2; }));
    EXPECT_FALSE(expected[1].dots.empty());
    for (const auto& order : {marks, reversed}) {
      const auto sheets = Print(stream_of(order, feed), paper);
      ASSERT_EQ(sheets.size(), expected.size()) << feed;
      for (std::size_t i = 0; i < sheets.size(); ++i) {
        EXPECT_TRUE(sheets[i].dots == expected[i].dots) << "sheet " << i + 1 << " at " << feed;
      }
    }
  }
  // A backspace over a line prints what two passes over it print.
  EXPECT_EQ(Print(stream_of({{1, "AB\b\bCD"}}))[0].dots, Print(stream_of({{1, "AB"}, {1, "CD"}}))[0].dots);
}

TEST(EscpPrinter, MarginsAndPositions) {
  // clang-format off
  struct Case { std::string command; int column; };
  const Case cases[] = {
    {"\x1bl\x03",          36},   // left margin 3 characters
    {"\x1bl\x03\r",        36},   // CR returns to it
    {"\x1b$\x0a\x00"s,      20},   // absolute 10/60 inch
    {"  \x1b\\\xfa\xff",   18},   // 24 columns, 6 back
    {"\x1b\\\xfa\xff",      0},   // left of the margin: ignored
    {"\t",                 96},   // first default tab: 8 characters
    {"\x1b" "D\x03\x00\t"s, 36},
    {"abc\x08",            24},   // BS
  };
  // clang-format on
  for (const Case& test_case : cases) {
    SheetCollector collector;
    EscpPrinter printer(PaperSettings{}, collector);
    printer.Feed(test_case.command);
    EXPECT_EQ(printer.head_x(), test_case.column * (kUnitsPerInch / 120))
        << ::testing::PrintToString(test_case.command);
  }
}

TEST(EscpPrinter, AnyPiecesGiveTheSameSheets) {
  std::string stream = "\x18\x7f\x1bU\x01\x1bO" + Esc3(21) + "  " + EscL({1, 2, 3, 0x7F}) + "\r\n" +
                       "Text\x1b"
                       "E bold\r\n" +
                       "\x1b(U\x01\x00\x0a\x1b*\x27\x02\x00"s + std::string(6, '\x55') + "\f" + kDot +
                       "\x1b"
                       "C";
  stream.push_back('\0');
  stream += "\x02\n\n\n";
  const auto whole = Print(stream);
  SheetCollector collector;
  EscpPrinter printer(PaperSettings{}, collector);
  for (char byte : stream) printer.Put(static_cast<std::uint8_t>(byte));
  printer.Finish();
  ASSERT_EQ(collector.sheets.size(), whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    EXPECT_EQ(collector.sheets[i].dots, whole[i].dots) << "sheet " << i + 1;
  }
}

// No sheet is left out unless the user sets a limit: 100,000 lines of 1/6
// inch are 1,516 sheets of 11 inches.
TEST(EscpPrinter, EverySheetIsKept) {
  class Counter : public SheetSink {
   public:
    void TakeSheet(const Sheet& sheet) override {
      if (!sheet.dots.empty()) ++inked;
      ++sheets;
    }
    int sheets = 0;
    int inked = 0;
  };
  Counter counter;
  EscpPrinter printer(PaperSettings{}, counter);
  for (int i = 0; i < 100000; ++i) printer.Feed("x\n");
  printer.Finish();
  EXPECT_EQ(counter.sheets, 1516);
  EXPECT_EQ(counter.inked, 1516);
  EXPECT_EQ(printer.stats().sheets_left_out, 0);
}

TEST(EscpPrinter, ARunawayStreamEndsAtTheSheetLimit) {
  PaperSettings paper;
  paper.max_sheets = 3;
  SheetCollector collector;
  EscpPrinter printer(paper, collector);
  const std::string line = "x\n";
  for (int i = 0; i < 100000; ++i) printer.Feed(line);  // 66 lines a sheet
  printer.Finish();
  EXPECT_EQ(collector.sheets.size(), 3u);
  EXPECT_GT(printer.stats().sheets_left_out, 1000);
}

TEST(EscpPrinter, AnEmptyStreamGivesOneBlankSheet) {
  const auto sheets = Print("");
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_TRUE(sheets[0].dots.empty());
  EXPECT_EQ(sheets[0].width, 8 * kUnitsPerInch + kUnitsPerInch / 2);
}

TEST(EscpPrinter, AStreamEndingAtTheTopOfASheetLeavesNoBlankSheet) {
  const auto sheets = Print(kDot +
                            "\f\x1b"
                            "2\r");
  EXPECT_EQ(sheets.size(), 1u);
}

TEST(EscpPrinter, ReverseFeedStopsAtTheTopOfTheSheet) {
  const auto sheets = Print(Esc3(30) + "\n\x1bj\x0a" + kDot + "\r\x1bj\xff" + kDot);
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(Spots(sheets[0]), (std::vector<Spot>{{0, 0}, {0, 20}}));
}

TEST(EscpPrinter, VerticalTabs) {
  // Without stops VT is a line feed; past the last stop it is a form feed.
  EXPECT_EQ(Spots(Print("\x0b" + kDot)[0]), (std::vector<Spot>{{0, 36}}));
  const auto sheets = Print(
      "\x1b"
      "B\x03\x00"s +
      "\x0b" + kDot + "\x0b" + kDot);
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(Spots(sheets[0]), (std::vector<Spot>{{0, 108}}));
  EXPECT_EQ(Spots(sheets[1]), (std::vector<Spot>{{0, 0}}));
}

TEST(EscpPrinter, CheckPaperSettings) {
  // clang-format off
  struct Case { int feed; double width; double length; std::int64_t pages; bool good; };
  const Case cases[] = {
    {216, 8.5, 11, 1000, true}, {180, 15, 22, 1, true}, {216, 1, 1, 100000, true},
    {216, 8.5, 11, 0, true},  // no limit
    {200, 8.5, 11, 10, false}, {216, 0.5, 11, 10, false}, {216, 16, 11, 10, false},
    {216, 8.5, 23, 10, false}, {216, 8.5, 11, -1, false},
  };
  // clang-format on
  for (const Case& test_case : cases) {
    PaperSettings paper{test_case.feed, test_case.width, test_case.length, test_case.pages};
    EXPECT_EQ(!CheckPaperSettings(paper).has_value(), test_case.good)
        << test_case.feed << " " << test_case.width << " " << test_case.length << " " << test_case.pages;
  }
}

}  // namespace
}  // namespace preview
