#pragma once

#include <cstdint>
#include <vector>

#include "preview/printed_sheet.h"

namespace preview {

struct RenderOptions {
  int dpi = 120;
  // Turn the sheet a quarter turn anticlockwise, so that its right edge is
  // at the top: sideways printouts then read upright.
  bool upright = false;
  // Diameter of a printed dot in 1/2160 inch; 0 takes the spacing of the
  // pins of 8-dot graphics (3 feed units: 1/72 inch on a 9-pin printer,
  // 1/60 inch on a 24-pin one), so that neighbouring pins' dots touch as
  // they do on paper.
  int dot_diameter = 0;
};

constexpr int kMinDpi = 30;
constexpr int kMaxDpi = 600;

// An ink picture of a sheet, row by row from the top: 0 is bare paper, 255
// full ink.
struct InkImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> ink;
};

// Draws the dots of a sheet as round, anti-aliased printhead dots. A dot
// struck once leaves a little less ink than one struck again. The result
// depends on nothing but the sheet and the options.
// Pre: options.dpi is kMinDpi to kMaxDpi.
InkImage RenderSheet(const Sheet& sheet, const RenderOptions& options);

}  // namespace preview
