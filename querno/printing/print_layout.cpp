/*
 * Turns the text settings into whole dots and feed units, and judges whether the result can be
 * printed. Distances across the paper are in dots, 120 to the inch; those along it are in units of
 * the setup's paper feed. ComputePrintLayout does not reject bad settings: LayoutRefusal must be
 * asked afterwards, and an empty answer means no objection. MaxLinesPerPage works from the
 * settings alone, before a layout exists.
 */
#include "querno/printing/print_layout.h"

#include <algorithm>
#include <cstdint>

#include "querno/screen/text.h"

namespace querno {

namespace {

constexpr int kDotsPerInch = 120;
constexpr int kMostLinesPerPage = 120;

// Layout numbers stay far inside int; a nonsensical setting (1E30 inches)
// must not overflow the arithmetic that follows.
int Whole(double value) {
  // The clamp is done in 64 bits, before the narrowing to int.
  const std::int64_t rounded = RoundHalfEven(value);
  return static_cast<int>(std::clamp<std::int64_t>(rounded, -1'000'000, 1'000'000));
}

int Value(const std::string& text) {
  return Whole(NumericValue(text));
}

// Tenths of an inch as text: 105 -> "10.5".
std::string Tenths(std::int64_t tenths) {
  // Holds for values from 0 up; a negative one would get a second minus sign after the point.
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

}  // namespace

// Gives at least 1 but sets no upper limit; ComputePrintLayout applies that itself.
int LinesPerPageValue(const PrintSettings& print) {
  return std::max(1, Value(print.lines_per_page));
}

PrintLayout ComputePrintLayout(const PrintSettings& print, const SetupSettings& setup,
                               const FontHeader& font) {
  PrintLayout layout;
  layout.paper_feed = Value(setup.paper_feed);
  layout.paper_width_dots = Whole(NumericValue(print.paper_width) * kDotsPerInch);
  layout.page_length = Whole(NumericValue(print.paper_height) * layout.paper_feed);
  // One-digit fields; a blank or "-" reads as 0, never below.
  layout.between_letters = std::max(0, Value(print.between_letters));
  layout.between_lines = std::max(0, Value(print.between_lines));
  layout.left_margin = Whole(NumericValue(print.left_margin) * layout.paper_feed);
  layout.top_margin_dots = Whole(NumericValue(print.top_margin) * kDotsPerInch);
  layout.width_magnification = std::clamp(Value(print.width_magnification), 1, 5);
  layout.height_magnification = std::clamp(Value(print.height_magnification), 1, 5);
  layout.lines_per_page = std::min(LinesPerPageValue(print), kMostLinesPerPage);
  layout.rows = Rows(font);
  layout.columns = Columns(font);
  layout.page_dots =
      layout.lines_per_page * (layout.height_magnification * layout.rows + layout.between_lines);
  // What is left of the width after margin and text: 960 paper dots, a margin of 60 and 60 lines
  // of 10 dots leave 300. A negative result is kept on purpose, as LayoutRefusal recognises an
  // overfull page by it.
  layout.lead_dots = layout.paper_width_dots - layout.top_margin_dots - layout.page_dots;
  layout.printhead_slow = setup.printhead_slow;
  layout.double_strike = print.double_strike == "Y";
  return layout;
}

int MaxLinesPerPage(const PrintSettings& print, const FontHeader& font) {
  const int paper_dots = Whole(NumericValue(print.paper_width) * kDotsPerInch);
  const int usable = Whole(paper_dots - NumericValue(print.top_margin) * kDotsPerInch);
  const int line =
      Whole(Rows(font) * NumericValue(print.height_magnification) + NumericValue(print.between_lines));
  // Guards the division below against a line height of zero or less, which blank or negative
  // settings can give.
  if (line <= 0) return kMostLinesPerPage;
  // 900 usable dots at 10 a line give 90 lines. The result is 1 even where not one line fits; that
  // case is left to LayoutRefusal, which sees the negative lead_dots.
  return std::clamp(usable / line, 1, kMostLinesPerPage);
}

std::string LayoutRefusal(const PrintLayout& layout) {
  if (layout.lead_dots < 0) {
    const int line_dots = layout.height_magnification * layout.rows + layout.between_lines;
    return "One line needs " + std::to_string(line_dots) + " dots across the paper; only " +
           std::to_string(std::max(0, layout.paper_width_dots - layout.top_margin_dots)) + " fit.";
  }
  if (layout.page_length < 0 || layout.paper_feed < 0)
    return "The paper height or the paper feed is below 0.";
  if (layout.rows < 1 || layout.columns < 1) return "The font has no letter cell to print.";
  return {};
}

// Equals the sum of the spacings PassPlan gives one text column, so the two must change together.
// 10 columns at width 2 with between_letters 1 make 60 units.
int LetterFeedUnits(const PrintLayout& layout) {
  return 3 * layout.columns * layout.width_magnification + layout.between_letters - 1;
}

std::string FitNote(const PrintLayout& layout, std::int64_t longest_line, bool brief) {
  // Without a positive feed the divisions below have no meaning, so there is no note then.
  if (layout.page_length <= 0 || layout.paper_feed <= 0 || longest_line < 1) return {};
  const std::int64_t need = longest_line * LetterFeedUnits(layout);
  const std::int64_t room = std::max(0, layout.page_length - layout.left_margin);
  if (need <= room) return {};
  const auto feed = static_cast<std::int64_t>(layout.paper_feed);
  // The need is rounded up and the room down, so the note cannot show two equal lengths for lines
  // that do not fit. At a feed of 180, a need of 1000 units reads 5.6 and a room of 999 reads 5.5.
  const std::int64_t need_tenths = (need * 10 + feed - 1) / feed;
  const std::int64_t room_tenths = room * 10 / feed;
  return "lines of " + std::to_string(longest_line) + " letters need " + Tenths(need_tenths) +
         " in; a sheet holds " + Tenths(room_tenths) +
         " in: " + (brief ? "rest on next sheet" : "the rest goes on the next sheet");
}

}  // namespace querno
