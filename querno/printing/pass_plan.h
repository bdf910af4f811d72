#pragma once

#include <vector>

namespace querno {

// One printhead pass of a text column: band b (1 = the glyph's leftmost
// seven columns), sub-pass s (1..W), and the line spacing n (feed units)
// sent in front of it with ESC 3.
struct Pass {
  int band = 1;
  int sub_pass = 1;
  int spacing = 21;
  bool operator==(const Pass&) const = default;
};

// The passes of one text column for a font of C columns, width
// magnification W and between-letters L: bands 1..B in order, W sub-passes
// each, except the last band, whose c = C - 7 (B - 1) columns need
// ceil(c x W / 7) sub-passes. Every pass advances 21 units (seven pins of 3
// units) except the column's last, which advances 3 d + L - 1 for the d pins
// it uses; a column thus advances 3 x C x W + L - 1 units.
std::vector<Pass> PassPlan(int columns, int w, int between_letters);

}  // namespace querno
