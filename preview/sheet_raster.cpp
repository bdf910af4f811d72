#include "preview/sheet_raster.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

namespace preview {
namespace {

// Dot centres are placed to the nearest 1/8 pixel; each of the 64 phases
// has its own coverage stamp.
constexpr int kPhases = 8;

constexpr int kSingleStrikeInk = 215;

class DotStamps {
 public:
  explicit DotStamps(double radius) : radius_(radius), reach_(static_cast<int>(std::ceil(radius + 1.0))) {}

  int reach() const { return reach_; }
  int size() const { return 2 * reach_ + 1; }

  // Coverage (0..255) of the pixels from -reach to +reach around the pixel
  // at whose top left corner plus (phase_x, phase_y) / kPhases the centre
  // lies.
  const std::vector<std::uint8_t>& Stamp(int phase_x, int phase_y) {
    std::vector<std::uint8_t>& stamp = stamps_[static_cast<std::size_t>(phase_y * kPhases + phase_x)];
    if (!stamp.empty()) return stamp;
    stamp.resize(static_cast<std::size_t>(size() * size()));
    const double cx = static_cast<double>(phase_x) / kPhases;
    const double cy = static_cast<double>(phase_y) / kPhases;
    for (int j = -reach_; j <= reach_; ++j) {
      for (int i = -reach_; i <= reach_; ++i) {
        const double dx = i + 0.5 - cx;
        const double dy = j + 0.5 - cy;
        // Distance-based coverage: full inside the circle, falling off
        // linearly over one pixel at its edge.
        const double coverage = std::clamp(radius_ + 0.5 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
        stamp[static_cast<std::size_t>((j + reach_) * size() + (i + reach_))] =
            static_cast<std::uint8_t>(std::lround(coverage * 255.0));
      }
    }
    return stamp;
  }

 private:
  double radius_;
  int reach_;
  std::array<std::vector<std::uint8_t>, kPhases * kPhases> stamps_;
};

int PixelsFor(std::int64_t units, int dpi) {
  return static_cast<int>((units * dpi + kUnitsPerInch - 1) / kUnitsPerInch);
}

}  // namespace

InkImage RenderSheet(const Sheet& sheet, const RenderOptions& options) {
  assert(options.dpi >= kMinDpi && options.dpi <= kMaxDpi);
  const int dpi = std::clamp(options.dpi, kMinDpi, kMaxDpi);
  const int across = PixelsFor(std::max(sheet.width, 1), dpi);
  const int down = PixelsFor(std::max(sheet.length, 1), dpi);
  InkImage image;
  image.width = options.upright ? down : across;
  image.height = options.upright ? across : down;
  image.ink.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height), 0);

  const int diameter =
      options.dot_diameter > 0 ? options.dot_diameter : 3 * kUnitsPerInch / sheet.feed_units_per_inch;
  const double scale = static_cast<double>(dpi) / kUnitsPerInch;
  DotStamps stamps(diameter * scale / 2.0);
  const int reach = stamps.reach();
  const int size = stamps.size();

  for (const Dot& dot : sheet.dots) {
    // The print position is the dot's left (top) edge, so that a dot at the
    // edge of the paper lies on it.
    const double cx = (dot.x + diameter / 2.0) * scale;
    const double cy = (dot.y + diameter / 2.0) * scale;
    // Centres are placed on the 1/8-pixel grid of the unturned sheet and
    // then turned, so an upright picture is exactly the turned picture.
    const auto qx = static_cast<std::int64_t>(std::floor(cx * kPhases + 0.5));
    const auto qy = static_cast<std::int64_t>(std::floor(cy * kPhases + 0.5));
    const std::int64_t qu = options.upright ? qy : qx;
    const std::int64_t qv = options.upright ? std::int64_t{across} * kPhases - qx : qy;
    const int pixel_x = static_cast<int>(qu >= 0 ? qu / kPhases : (qu - kPhases + 1) / kPhases);
    const int pixel_y = static_cast<int>(qv >= 0 ? qv / kPhases : (qv - kPhases + 1) / kPhases);
    const int phase_x = static_cast<int>(qu - std::int64_t{pixel_x} * kPhases);
    const int phase_y = static_cast<int>(qv - std::int64_t{pixel_y} * kPhases);
    const std::vector<std::uint8_t>& stamp = stamps.Stamp(phase_x, phase_y);
    const int level = dot.strikes > 1 ? 255 : kSingleStrikeInk;

    for (int j = 0; j < size; ++j) {
      const int py = pixel_y - reach + j;
      if (py < 0 || py >= image.height) continue;
      for (int i = 0; i < size; ++i) {
        const int px = pixel_x - reach + i;
        if (px < 0 || px >= image.width) continue;
        const int coverage = stamp[static_cast<std::size_t>(j * size + i)];
        if (coverage == 0) continue;
        const int ink = coverage * level / 255;
        std::uint8_t& cell = image.ink[static_cast<std::size_t>(py) * static_cast<std::size_t>(image.width) +
                                       static_cast<std::size_t>(px)];
        // Overlapping dots add ink the way layers of ribbon ink do.
        cell = static_cast<std::uint8_t>(255 - (255 - cell) * (255 - ink) / 255);
      }
    }
  }
  return image;
}

}  // namespace preview
