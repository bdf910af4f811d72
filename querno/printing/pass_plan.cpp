/*
 * Splits a text column into printhead passes band by band; only the last pass gets its own
 * spacing, so that the advances add up to the whole column.
 */
#include "querno/printing/pass_plan.h"

namespace querno {

namespace {

constexpr int kPinsPerPass = 7;
constexpr int kUnitsPerPin = 3;

}  // namespace

std::vector<Pass> PassPlan(int columns, int w, int between_letters) {
  std::vector<Pass> plan;
  if (columns < 1 || w < 1) return plan;
  const int bands = (columns - 1) / kPinsPerPass + 1;
  const int last_columns = columns - kPinsPerPass * (bands - 1);
  const int last_sub_passes = (last_columns * w + kPinsPerPass - 1) / kPinsPerPass;
  for (int b = 1; b <= bands; ++b) {
    const int sub_passes = b < bands ? w : last_sub_passes;
    for (int s = 1; s <= sub_passes; ++s) plan.push_back({b, s, kPinsPerPass * kUnitsPerPin});
  }
  const int pins = last_columns * w - kPinsPerPass * (last_sub_passes - 1);
  // For 10 columns, w 2 and between_letters 1, the last band has 3 columns, hence 6 pins in one
  // sub-pass: 18 units after two passes of 21, 60 in all.
  plan.back().spacing = kUnitsPerPin * pins + between_letters - 1;
  return plan;
}

}  // namespace querno
