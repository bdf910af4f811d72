#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace preview {

// Positions on the paper are kept in units of 1/2160 inch, the least common
// measure of every step an Epson printer takes: 1/60, 1/72, 1/80, 1/90,
// 1/120, 1/144, 1/180, 1/240 and 1/360 inch across, 1/216, 1/180 and 1/360
// inch down, and the 1/8 and 7/72 inch line spacings.
constexpr int kUnitsPerInch = 2160;

// One dot on the paper: where the pin struck, measured from the left edge
// and from the top of the sheet to the dot's left and top edge, how many
// times a pin struck it, and the dot's diameter in 1/2160 inch (0: the
// spacing of the pins of 8-dot graphics on the sheet's printer, 3 feed
// units).
struct Dot {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint16_t strikes = 1;
  std::uint16_t diameter = 0;

  friend bool operator==(const Dot&, const Dot&) = default;
};

// The most strikes a dot counts; more leave no more ink.
constexpr std::uint16_t kMaxStrikes = 0xFFFF;

// One finished sheet of the continuous paper.
struct Sheet {
  std::int64_t number = 1;        // 1 for the first sheet of the stream
  std::int32_t width = 0;         // paper width, in 1/2160 inch
  std::int32_t length = 0;        // form length, in 1/2160 inch
  int feed_units_per_inch = 216;  // 216 for a 9-pin printer, 180 for 24-pin
  // Sorted by y, then x; one entry per position (repeated strikes are
  // counted in `strikes`).
  std::vector<Dot> dots;
  // True when the sheet held more dots than the model keeps for one sheet
  // and the rest were left out.
  bool dots_dropped = false;
};

// Takes the sheets of a stream as the printer model finishes them. The
// sheet is the model's, valid during the call: its memory serves the next
// sheet, so that a long stream needs no more than its fullest sheet.
class SheetSink {
 public:
  virtual ~SheetSink() = default;
  virtual void TakeSheet(const Sheet& sheet) = 0;
};

// Keeps every sheet in memory (tests, small streams).
class SheetCollector : public SheetSink {
 public:
  void TakeSheet(const Sheet& sheet) override { sheets.push_back(sheet); }
  std::vector<Sheet> sheets;
};

}  // namespace preview
