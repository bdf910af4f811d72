#include "querno/printing/print_layout.h"

#include <gtest/gtest.h>

namespace {

using querno::FontHeader;
using querno::PrintSettings;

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
  for (const MaxLinesCase& c : cases) {
    PrintSettings print;
    print.paper_width = c.paper_width;
    print.top_margin = c.top_margin;
    print.height_magnification = c.height_magnification;
    print.between_lines = c.between_lines;
    FontHeader h;
    h.caps_height = c.rows;
    h.descender_height = 0;
    EXPECT_EQ(querno::MaxLinesPerPage(print, h), c.expected) << c.paper_width << " " << c.top_margin << " H "
                                                            << c.height_magnification << " rows " << c.rows;
  }
}

TEST(PrintLayoutTest, LinesPerPageBelowOneCountsAsOne) {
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
  EXPECT_LT(layout.lead_dots, 0);
  const std::string refusal = querno::LayoutRefusal(layout);
  EXPECT_EQ(refusal, "One line needs 76 dots across the paper; only 60 fit.");
  EXPECT_LE(refusal.size() + 13, 74u);
}

}  // namespace
