#include "querno/printing/pass_line.h"

#include <gtest/gtest.h>

#include <array>

#include "print_test_support.h"

namespace {

TEST(PassLineTest, LastLineFirstWithLeadAndGaps) {
  const querno::Font font = printing_test::CodeFont();  // rows: top = code, bottom = 1
  querno::PrintLayout layout;
  layout.lines_per_page = 3;
  layout.lead_dots = 5;
  layout.between_lines = 2;
  layout.rows = 2;
  layout.columns = 7;
  const std::array<std::string, 3> lines = {"AB", "C", ""};
  // Line 3 is empty, line 2 too short for column 2: both blank.
  EXPECT_EQ(querno::PassLine(lines, 1, 1, 1, layout, font),
            std::string(5, '\0') + std::string(4, '\0') + std::string({1, 'C', 0, 0}) + std::string({1, 'A', 0, 0}));
  EXPECT_EQ(querno::PassLine(lines, 2, 1, 1, layout, font),
            std::string(5 + 4 + 4, '\0') + std::string({1, 'B', 0, 0}));
}

TEST(PassLineTest, LengthIsLeadPlusPageDots) {
  const querno::Font font = printing_test::MakeFont(15, 10, [](int code, int, int) { return code; });
  querno::PrintLayout layout;
  layout.lines_per_page = 50;
  layout.height_magnification = 2;
  layout.between_lines = 1;
  layout.lead_dots = 160;
  const std::array<std::string, 2> lines = {"xyz", "q"};
  EXPECT_EQ(querno::PassLine(lines, 2, 2, 1, layout, font).size(), 160u + 50u * (2u * 15u + 1u));
}

}  // namespace
