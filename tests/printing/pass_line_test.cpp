/*
 * Checks the bytes that one print pass holds for one character position of a page. Small literal
 * cases fix what PassLine returns. PassLine then serves as the reference for BuildPassLine, which
 * works from glyphs prepared once per font, layout and plan. A last case covers turning lines into
 * columns.
 */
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
  // Each line takes 2 glyph rows and 2 gap dots, so a pass is 5 + 3 x 4 = 17 bytes. The bottom row
  // comes first, hence 1 before the letter.
  layout.between_lines = 2;
  layout.rows = 2;
  layout.columns = 7;
  const std::array<std::string, 3> lines = {"AB", "C", ""};
  // Line 3 is empty, line 2 too short for column 2: both blank.
  EXPECT_EQ(querno::PassLine(lines, 1, 1, 1, layout, font), std::string(5, '\0') + std::string(4, '\0') +
                                                                std::string({1, 'C', 0, 0}) +
                                                                std::string({1, 'A', 0, 0}));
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
  // Two lines are given, yet the length counts all 50: 160 + 50 x 31 = 1710.
  EXPECT_EQ(querno::PassLine(lines, 2, 2, 1, layout, font).size(), 160u + 50u * (2u * 15u + 1u));
}

}  // namespace

namespace {

// The print run builds its passes from a table made once per run; every
// pass must be the one PassLine defines.
TEST(PassGlyphsTest, TablePassesAreThePassLines) {
  using Case = printing_test::LayoutCase;
  // clang-format off
  const Case cases[] = {
      {15, 6, 1, 1, 1, 0, 60}, {15, 10, 1, 1, 1, 160, 50}, {2, 7, 2, 3, 0, 7, 5},
      {22, 22, 5, 5, 9, 13, 3}, {1, 1, 3, 1, 20, 1, 4}, {12, 9, 4, 2, 2, 100, 120},
  };
  // clang-format on
  std::vector<std::string> lines = {"Hello, world", "", "\x01\x1F !~\x7F\x80\xC4\xFE\xFF", "a",
                                    "sideways text"};
  // The span below takes lines_per_page elements without a bounds check, so there must be at least
  // that many strings.
  lines.resize(120, "xyz");
  for (const Case& test_case : cases) {
    const querno::Font font = printing_test::MakeFont(
        test_case.rows, test_case.columns, [](int code, int r, int b) { return code * 7 + r * 3 + b; });
    const querno::PrintLayout layout = printing_test::LayoutOf(test_case);
    const std::vector<querno::Pass> plan = querno::PassPlan(test_case.columns, test_case.w, 1);
    const querno::PassGlyphs glyphs(font, layout, plan);
    const std::span<const std::string> page(lines.data(), static_cast<std::size_t>(test_case.lines_per_page));
    std::string out;
    // The longest text has 13 letters, so positions 14 to 16 lie past the end of every line.
    for (int k = 1; k <= 16; ++k) {
      for (std::size_t pass = 0; pass < plan.size(); ++pass) {
        const std::string expected =
            querno::PassLine(page, k, plan[pass].band, plan[pass].sub_pass, layout, font);
        // The 4 and 2 are room before and after the pass, and the returned size counts neither.
        const std::size_t size = querno::BuildPassLine(out, page, k, glyphs, pass, layout, 4, 2);
        ASSERT_EQ(size, expected.size());
        EXPECT_TRUE(out.substr(4, size) == expected)
            << "rows " << test_case.rows << " W " << test_case.w << " H " << test_case.h << " k " << k;
        // Comparing the whole rest shows that out ends 2 bytes after the pass and that both are
        // zero, although out is reused between calls.
        EXPECT_EQ(out.substr(4 + size), std::string(2, '\0'));
      }
    }
  }
}

TEST(PassGlyphsTest, TransposedColumns) {
  const std::vector<std::string> lines = {"abc", "", "de"};
  std::string columns;
  // A line that is too short gives a space, so column 3 is "c" and two spaces.
  querno::TransposeStrip(lines, 3, columns);
  EXPECT_EQ(columns,
            "a d"
            "b e"
            "c  ");
}

}  // namespace
