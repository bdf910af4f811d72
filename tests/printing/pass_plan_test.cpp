/*
 * Checks how the columns of a character are split into print passes and which spacing each pass
 * carries. A table compares whole plans, order included, and a sweep then checks the sum of the
 * spacings. In the table a band covers up to 7 columns, and a full pass of 7 pins counts 21 units,
 * 3 per pin.
 */
#include "querno/printing/pass_plan.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using querno::Pass;

std::string Show(const std::vector<Pass>& plan) {
  std::ostringstream out;
  // A plan with one full band reads "(1,1 n21)" in the failure message.
  for (const Pass& p : plan) out << "(" << p.band << "," << p.sub_pass << " n" << p.spacing << ")";
  return out.str();
}

struct PlanCase {
  int columns, w, l;
  std::vector<Pass> expected;
};

TEST(PassPlanTest, PassesAndSpacings) {
  // clang-format off
  const PlanCase cases[] = {
      {10, 1, 1, {{1, 1, 21}, {2, 1, 9}}},                            // 30 units per character
      {10, 2, 1, {{1, 1, 21}, {1, 2, 21}, {2, 1, 18}}},               // c = 3: one sub-pass of 6 pins
      {10, 1, 4, {{1, 1, 21}, {2, 1, 12}}},                           // L - 1 more units
      { 7, 1, 1, {{1, 1, 21}}},                                       // one full band, one pass
      {14, 1, 1, {{1, 1, 21}, {2, 1, 21}}},
      {14, 2, 1, {{1, 1, 21}, {1, 2, 21}, {2, 1, 21}, {2, 2, 21}}},   // last band: two sub-passes, 21 + L - 1
      {14, 2, 3, {{1, 1, 21}, {1, 2, 21}, {2, 1, 21}, {2, 2, 23}}},
      { 6, 5, 1, {{1, 1, 21}, {1, 2, 21}, {1, 3, 21}, {1, 4, 21}, {1, 5, 6}}},  // 30 pins: 4 x 7 + 2
      {22, 3, 1, {{1, 1, 21}, {1, 2, 21}, {1, 3, 21}, {2, 1, 21}, {2, 2, 21}, {2, 3, 21},
                  {3, 1, 21}, {3, 2, 21}, {3, 3, 21}, {4, 1, 9}}},   // last band: 1 column x 3
  };
  // clang-format on
  for (const PlanCase& test_case : cases) {
    const std::vector<Pass> plan = querno::PassPlan(test_case.columns, test_case.w, test_case.l);
    EXPECT_EQ(plan, test_case.expected)
        << "C " << test_case.columns << " W " << test_case.w << " L " << test_case.l << ": " << Show(plan);
  }
}

TEST(PassPlanTest, EveryColumnAdvancesThreeUnitsPerPinRow) {
  // The range takes in 7, 14 and 21, where the last band is full, as well as every shorter
  // remainder.
  for (int columns = 1; columns <= 22; ++columns) {
    for (int w = 1; w <= 5; ++w) {
      for (int l = 1; l <= 9; ++l) {
        int total = 0;
        for (const Pass& p : querno::PassPlan(columns, w, l)) total += p.spacing;
        // L - 1 is added once per plan, not once per pass: C 14, W 2, L 3 gives 21 + 21 + 21 + 23
        // = 86 = 84 + 2.
        EXPECT_EQ(total, 3 * columns * w + l - 1) << "C " << columns << " W " << w << " L " << l;
      }
    }
  }
}

}  // namespace
