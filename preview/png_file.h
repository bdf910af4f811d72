#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "preview/sheet_raster.h"

namespace preview {

// An 8-bit grey PNG of an ink picture (white paper, black ink) that says
// its resolution in a pHYs chunk. The same picture always gives the same
// bytes with the same libpng and zlib.
std::string EncodePng(const InkImage& image, int dpi);

// A grey picture read back from PNG bytes: 0 black, 255 white.
struct GreyPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> grey;
};

// Reads any PNG, turned to 8-bit grey; nothing when the bytes are not one.
std::optional<GreyPicture> DecodePng(std::string_view bytes);

}  // namespace preview
