#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "preview/escp_printer.h"
#include "preview/printed_sheet.h"

namespace preview::testing {

// Runs a whole stream through a fresh printer model.
inline std::vector<Sheet> Print(std::string_view stream, PaperSettings paper = {}) {
  SheetCollector collector;
  EscpPrinter printer(paper, collector);
  printer.Feed(stream);
  printer.Finish();
  return std::move(collector.sheets);
}

// A dot in the printer's own units: 120-dpi columns across, feed units
// down, and its strikes.
struct Spot {
  int column = 0;
  int feed = 0;
  int strikes = 1;
  friend bool operator==(const Spot&, const Spot&) = default;
};

inline std::vector<Spot> Spots(const Sheet& sheet) {
  const int unit = kUnitsPerInch / sheet.feed_units_per_inch;
  std::vector<Spot> spots;
  for (const Dot& dot : sheet.dots) {
    spots.push_back(Spot{dot.x / (kUnitsPerInch / 120), dot.y / unit, dot.strikes});
  }
  return spots;
}

// ESC L with the given column bytes.
inline std::string EscL(const std::vector<std::uint8_t>& columns) {
  std::string bytes = "\x1bL";
  bytes.push_back(static_cast<char>(columns.size() & 0xFF));
  bytes.push_back(static_cast<char>(columns.size() >> 8));
  for (std::uint8_t column : columns) bytes.push_back(static_cast<char>(column));
  return bytes;
}

inline std::string Esc3(int n) {
  return std::string(
             "\x1b"
             "3") +
         static_cast<char>(n);
}

// Puts the build's querno-preview first on PATH while it lives (querno
// finds it beside itself; a test binary is not beside it), or, `with`
// false, leaves it off PATH. QUERNO_PREVIEW_PROGRAM is its path.
class PathWithPreview {
 public:
  explicit PathWithPreview(bool with = true) {
    const char* old = std::getenv("PATH");
    old_ = old != nullptr ? old : "";
    const std::string directory = std::filesystem::path(QUERNO_PREVIEW_PROGRAM).parent_path().string();
    const std::string path = (with ? directory + ":" : std::string()) + "/usr/bin:/bin";
    ::setenv("PATH", path.c_str(), 1);
  }
  ~PathWithPreview() { ::setenv("PATH", old_.c_str(), 1); }
  PathWithPreview(const PathWithPreview&) = delete;
  PathWithPreview& operator=(const PathWithPreview&) = delete;

 private:
  std::string old_;
};

inline std::ostream& operator<<(std::ostream& out, const Spot& spot) {
  return out << "(" << spot.column << "," << spot.feed << " x" << spot.strikes << ")";
}
}  // namespace preview::testing
