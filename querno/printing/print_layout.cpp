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
  const std::int64_t rounded = RoundHalfEven(value);
  return static_cast<int>(std::clamp<std::int64_t>(rounded, -1'000'000, 1'000'000));
}

int Value(const std::string& text) { return Whole(NumericValue(text)); }

}  // namespace

int LinesPerPageValue(const PrintSettings& print) { return std::max(1, Value(print.lines_per_page)); }

PrintLayout ComputePrintLayout(const PrintSettings& print, const SetupSettings& setup, const FontHeader& font) {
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
  layout.page_dots = layout.lines_per_page * (layout.height_magnification * layout.rows + layout.between_lines);
  layout.lead_dots = layout.paper_width_dots - layout.top_margin_dots - layout.page_dots;
  layout.printhead_slow = setup.printhead_slow;
  layout.double_strike = print.double_strike == "Y";
  return layout;
}

int MaxLinesPerPage(const PrintSettings& print, const FontHeader& font) {
  const int paper_dots = Whole(NumericValue(print.paper_width) * kDotsPerInch);
  const int usable = Whole(paper_dots - NumericValue(print.top_margin) * kDotsPerInch);
  const int line = Whole(Rows(font) * NumericValue(print.height_magnification) + NumericValue(print.between_lines));
  if (line <= 0) return kMostLinesPerPage;
  return std::clamp(usable / line, 1, kMostLinesPerPage);
}

std::string LayoutRefusal(const PrintLayout& layout) {
  if (layout.lead_dots < 0) {
    const int line_dots = layout.height_magnification * layout.rows + layout.between_lines;
    return "One line needs " + std::to_string(line_dots) + " dots across the paper; only " +
           std::to_string(std::max(0, layout.paper_width_dots - layout.top_margin_dots)) + " fit.";
  }
  if (layout.page_length < 0 || layout.paper_feed < 0) return "The paper height or the paper feed is below 0.";
  if (layout.rows < 1 || layout.columns < 1) return "The font has no letter cell to print.";
  return {};
}

}  // namespace querno
