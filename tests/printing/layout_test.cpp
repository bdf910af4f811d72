/*
 * Checks the arithmetic that turns settings typed as text into printer distances. Text lines run
 * along the paper feed, so the line height uses up the paper's width, at 120 dots an inch, while
 * the line length uses up its height, in paper feed units, 216 an inch unless the setup says
 * otherwise. ComputePrintLayout produces the distances; LayoutRefusal and FitNote then read them
 * to report a page too wide for the paper or a line too long for the sheet.
 */
#include <gtest/gtest.h>

#include "querno/printing/print_layout.h"

namespace {

using querno::FontHeader;
using querno::PrintSettings;

// Gives 12 + 3 = 15 rows and 9 + 1 = 10 columns, the sizes the expected numbers below are built
// on.
FontHeader Font15x10() {
  FontHeader h;
  h.caps_height = 12;
  h.descender_height = 3;
  h.caps_width = 9;
  h.spacing = 1;
  return h;
}

TEST(PrintLayoutTest, WorkedTraceNumbers) {
  PrintSettings print;
  print.lines_per_page = " 50";
  const querno::PrintLayout layout = querno::ComputePrintLayout(print, querno::SetupSettings{}, Font15x10());
  EXPECT_EQ(layout.paper_width_dots, 1020);
  EXPECT_EQ(layout.page_length, 2376);
  EXPECT_EQ(layout.left_margin, 108);
  EXPECT_EQ(layout.top_margin_dots, 60);
  EXPECT_EQ(layout.page_dots, 800);
  EXPECT_EQ(layout.lead_dots, 160);
  EXPECT_EQ(layout.between_letters, 1);
  EXPECT_EQ(layout.between_lines, 1);
  EXPECT_TRUE(querno::LayoutRefusal(layout).empty());
}

// A paper height of 0 means pages end by form feed, so the page length stays 0. The left margin
// follows the feed setting: .5 x 180 = 90.
TEST(PrintLayoutTest, PaperFeedOf180AndFormFeedPages) {
  PrintSettings print;
  print.paper_height = "   0";
  querno::SetupSettings setup;
  setup.paper_feed = "180";
  const querno::PrintLayout layout = querno::ComputePrintLayout(print, setup, Font15x10());
  EXPECT_EQ(layout.page_length, 0);
  EXPECT_EQ(layout.left_margin, 90);
  EXPECT_EQ(layout.paper_feed, 180);
}

// Both products are needed: rounding halves up would give 3 and 4, cutting them off 2 and 3; only
// rounding to even gives 2 and 4.
TEST(PrintLayoutTest, ProductsRoundHalvesToEven) {
  PrintSettings print;
  print.left_margin = "  .5";
  querno::SetupSettings setup;
  setup.paper_feed = "  5";  // .5 x 5 = 2.5 -> 2
  EXPECT_EQ(querno::ComputePrintLayout(print, setup, Font15x10()).left_margin, 2);
  setup.paper_feed = "  7";  // 3.5 -> 4
  EXPECT_EQ(querno::ComputePrintLayout(print, setup, Font15x10()).left_margin, 4);
}

struct MaxLinesCase {
  const char* paper_width;
  const char* top_margin;
  const char* height_magnification;
  const char* between_lines;
  int rows;
  int expected;
};

// The result is the dots left below the top margin, divided by H x rows + the blank dots between
// lines, rounded down and held to 1..120. The fourth case has (3 - 2.5) x 120 = 60 dots for lines
// of 5 x 22 + 9 = 119. In the last case the divisor is 0, which must give the upper limit and not
// a division.
TEST(PrintLayoutTest, MaxLinesPerPage) {
  // clang-format off
  const MaxLinesCase cases[] = {
      {" 8.5", "  .5", "1", "1", 15,  60},   // 960 / 16
      {" 8.5", "  .5", "2", "1", 15,  30},   // 960 / 31
      {"15",   "   0", "1", "0",  2, 120},   // 1800 / 2 = 900, at most 120
      {" 3",   " 2.5", "5", "9", 22,   1},   // 60 / 119 = 0, at least 1
      {" 8.5", "  .5", "1", "0",  0, 120},   // no line height at all
  };
  // clang-format on
  for (const MaxLinesCase& test_case : cases) {
    PrintSettings print;
    print.paper_width = test_case.paper_width;
    print.top_margin = test_case.top_margin;
    print.height_magnification = test_case.height_magnification;
    print.between_lines = test_case.between_lines;
    FontHeader h;
    h.caps_height = test_case.rows;
    // The line height adds both heights, so a zero here makes caps_height alone the row count.
    h.descender_height = 0;
    EXPECT_EQ(querno::MaxLinesPerPage(print, h), test_case.expected)
        << test_case.paper_width << " " << test_case.top_margin << " H " << test_case.height_magnification
        << " rows " << test_case.rows;
  }
}

TEST(PrintLayoutTest, LinesPerPageBelowOneCountsAsOne) {
  // Zero, a negative number, a blank field and a fraction that comes to 0 all end at the same
  // lower limit.
  for (const char* text : {"  0", " -5", "   ", "  .4"}) {
    PrintSettings print;
    print.lines_per_page = text;
    EXPECT_EQ(querno::LinesPerPageValue(print), 1) << '"' << text << '"';
  }
}

TEST(PrintLayoutTest, ALineWiderThanThePaperIsRefused) {
  PrintSettings print;
  print.paper_width = " 3";
  print.top_margin = " 2.5";  // 60 dots left
  print.height_magnification = "5";
  print.lines_per_page = "  1";
  FontHeader h = Font15x10();  // 5 x 15 + 1 = 76 dots
  const querno::PrintLayout layout = querno::ComputePrintLayout(print, querno::SetupSettings{}, h);
  // The lead is what remains of the paper: 360 - 300 - 76 = -16 dots. A page that does not fit
  // shows up as a negative lead.
  EXPECT_LT(layout.lead_dots, 0);
  const std::string refusal = querno::LayoutRefusal(layout);
  EXPECT_EQ(refusal, "One line needs 76 dots across the paper; only 60 fit.");
  // The sentence has 53 characters, 66 with the 13 added here, so larger numbers have 8 characters
  // to spare.
  EXPECT_LE(refusal.size() + 13, 74u);
}

}  // namespace

namespace {

// A line too long for the sheet: the need rounded up, the room rounded
// down, nothing said when it fits or the paper has no fixed length.
struct FitCase {
  const char* left_margin;
  const char* paper_height;
  const char* width_magnification;
  const char* between_letters;
  int columns;
  std::int64_t longest;
  const char* note;
};

// The expected notes agree with 3 x W x columns + L - 1 units a letter, where L is
// between_letters: 5 columns at L = 4 make 18, and 132 x 18 = 2376 units, or 11.0 inches. The
// sheet holds its length less the left margin, (2376 - 108) / 216 = 10.5. A line exactly as long
// as the room gets no note.
TEST(PrintLayoutTest, FitNoteSaysWhenTheLongestLineRunsPastTheSheet) {
  // clang-format off
  const FitCase cases[] = {
      // NORMAL's 6 columns: 18 units a letter; 132 of them are 2376, 11 inches.
      {"  .5", "11.0", "1", "1", 6, 132, "lines of 132 letters need 11.0 in; a sheet holds 10.5 in: the rest goes on the next sheet"},
      {"   0", "11.0", "1", "1", 6, 132, ""},             // exactly the sheet
      {"   0", "11.0", "1", "1", 6, 133, "lines of 133 letters need 11.1 in; a sheet holds 11.0 in: the rest goes on the next sheet"},
      {"  .5", "11.0", "1", "1", 5, 132, ""},             // NARROW: 1980 units, 9.2 inches
      {"  .5", "11.0", "2", "1", 5, 132, "lines of 132 letters need 18.4 in; a sheet holds 10.5 in: the rest goes on the next sheet"},
      {"  .5", "11.0", "1", "3", 5, 132, ""},             // 17 units a letter: 2244 of 2268
      {"  .5", "11.0", "1", "4", 5, 132, "lines of 132 letters need 11.0 in; a sheet holds 10.5 in: the rest goes on the next sheet"},
      {"  .5", "   0", "1", "1", 6, 900, ""},             // form feed: no fixed length
      {"  .5", "11.0", "1", "1", 6, 1, ""},
  };
  // clang-format on
  for (const FitCase& test_case : cases) {
    PrintSettings print;
    print.left_margin = test_case.left_margin;
    print.paper_height = test_case.paper_height;
    print.width_magnification = test_case.width_magnification;
    print.between_letters = test_case.between_letters;
    FontHeader font;
    // The font's spacing supplies the remaining column, so 6 columns need a caps_width of 5.
    font.caps_width = test_case.columns - 1;
    const querno::PrintLayout layout = querno::ComputePrintLayout(print, querno::SetupSettings{}, font);
    EXPECT_EQ(querno::FitNote(layout, test_case.longest), test_case.note)
        << test_case.left_margin << " " << test_case.paper_height << " W" << test_case.width_magnification
        << " L" << test_case.between_letters << " C" << test_case.columns << " x" << test_case.longest;
  }
}

// With 22 columns, W = 5 and L = 9 a letter takes 330 + 8 = 338 units, so 4000 letters need
// 1,352,000 / 216, rounded up to 6259.3 inches. The brief ending keeps the note at 78 characters;
// the full one would make it 91.
TEST(PrintLayoutTest, BriefFitNoteFitsTheScreenForTheLongestLines) {
  PrintSettings print;
  print.paper_height = " 3.0";
  print.width_magnification = "5";
  print.between_letters = "9";
  FontHeader font;
  font.caps_width = 21;
  const querno::PrintLayout layout = querno::ComputePrintLayout(print, querno::SetupSettings{}, font);
  const std::string note = querno::FitNote(layout, 4000, /*brief=*/true);
  EXPECT_EQ(note, "lines of 4000 letters need 6259.3 in; a sheet holds 2.5 in: rest on next sheet");
  EXPECT_LE(note.size(), 79u);
}

}  // namespace
