#include "querno/printing/progress_display.h"

#include <algorithm>
#include <string>

#include "querno/screen/screen.h"

namespace querno {

namespace {

constexpr int kColumns = 80;
constexpr int kMiddleColumn = 40;

bool FirstColumnsBlank(const std::string& line) {
  const std::size_t shown = std::min<std::size_t>(line.size(), kColumns);
  for (std::size_t i = 0; i < shown; ++i) {
    if (line[i] != ' ') return false;
  }
  return true;
}

// Characters from..from+count-1 (1-based) of a line, blanks past its end.
std::string Slice(const std::string& line, int from, int count) {
  std::string text(static_cast<std::size_t>(count), ' ');
  for (int i = 0; i < count; ++i) {
    const auto at = static_cast<std::size_t>(from - 1 + i);
    if (from - 1 + i >= 0 && at < line.size()) text[static_cast<std::size_t>(i)] = line[at];
  }
  return text;
}

}  // namespace

// The window's lines are within 1..120: it ends at a line of the page or is
// lines 1..23.
int ProgressDisplay::WindowFirstLine(const PageLines& page, int lines_per_page) {
  for (int v = std::min(lines_per_page, kMostLinesPerPage); v > kWindowRows; --v) {
    if (!FirstColumnsBlank(page.lines[static_cast<std::size_t>(v - 1)])) return v - kWindowRows + 1;
  }
  return 1;
}

int ProgressDisplay::HighlightAttribute() const {
  return ui_.mono_layout ? ui_.colors[Role::kMessage] : ui_.colors[Role::kHeading];
}

void ProgressDisplay::DrawRow(int row, const std::string& line, int from, int column, int count,
                              int attribute) {
  Locate(ui_, row, column);
  SetAttribute(ui_, attribute);
  PrintAt(ui_, Slice(line, from, count));
}

void ProgressDisplay::ShowPage(const PageLines& page, int lines_per_page) {
  lines_per_page_ = std::clamp(lines_per_page, 1, kMostLinesPerPage);
  first_line_ = WindowFirstLine(page, lines_per_page_);
  const int menu = ui_.colors[Role::kMenu];
  for (int row = 1; row <= kWindowRows; ++row) {
    DrawRow(row, page.lines[static_cast<std::size_t>(first_line_ + row - 2)], 1, 1, kColumns, menu);
  }
  PrintAtIn(ui_, 25, 28, Role::kMenu, "Press any key to pause.");
  marked_ = 0;
}

void ProgressDisplay::Follow(const PageLines& page, int k, int w, bool now_or_never) {
  if (k <= marked_) return;
  const host::Clock::time_point now = ui_.console.Now();
  if (!now_or_never && drawn_once_ && now - drawn_ < kInterval) return;
  drawn_ = now;
  drawn_once_ = true;
  // A mark in the middle of a wide strip draws the whole window again, so
  // of the columns passed only the last such one and those after it show.
  const auto middle = [w](int column) {
    return column > kMiddleColumn && w > kColumns && column <= w - kMiddleColumn;
  };
  int from = marked_ + 1;
  for (int column = k; column >= from; --column) {
    if (middle(column)) {
      from = column;
      break;
    }
  }
  for (int column = from; column <= k; ++column) MarkColumn(page, column, w);
  marked_ = k;
}

void ProgressDisplay::MarkColumn(const PageLines& page, int k, int w) {
  const int highlight = HighlightAttribute();
  const int menu = ui_.colors[Role::kMenu];
  const int last_visible = std::min(first_line_ + kWindowRows - 1, lines_per_page_);
  for (int v = last_visible; v >= first_line_; --v) {
    const std::string& line = page.lines[static_cast<std::size_t>(v - 1)];
    int column = k;
    if (k > kMiddleColumn && w > kColumns) {
      if (k > w - kMiddleColumn) {
        column = k - w + kColumns;
      } else {
        column = kMiddleColumn;
        // The first line marked in a pass scrolls the whole window by one.
        // (With fewer than 23 lines the window's last row holds no line, so
        // the first visible line does it.)
        if (v == last_visible) {
          for (int row = 1; row <= kWindowRows; ++row) {
            const std::string& other = page.lines[static_cast<std::size_t>(first_line_ + row - 2)];
            DrawRow(row, other, k - (kMiddleColumn - 1), 1, kMiddleColumn - 1, highlight);
            DrawRow(row, other, k, kMiddleColumn, kColumns - kMiddleColumn + 1, menu);
          }
        }
      }
    }
    DrawRow(v - first_line_ + 1, line, k, column, 1, highlight);
  }
}

}  // namespace querno
