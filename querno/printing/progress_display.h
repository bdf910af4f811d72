#pragma once

#include <chrono>

#include "querno/printing/page_reader.h"
#include "querno/screen/ui.h"

namespace querno {

// The print run's picture of the page on rows 1..23: up to 23 lines of the
// current strip, each as its first 80 characters, in the Menu role, with
// the character being printed on each line marked in the highlight role.
class ProgressDisplay {
 public:
  static constexpr int kWindowRows = 23;
  // The picture follows the printout at most this often: drawing it for
  // every pass would cost more than printing.
  static constexpr std::chrono::milliseconds kInterval{50};

  explicit ProgressDisplay(Ui& ui) : ui_(ui) {}

  // The first line of the window for a page of P lines: the window ends at
  // the last of lines 24..P whose first 80 characters are not all blank,
  // or is lines 1..23 when there is none.
  static int WindowFirstLine(const PageLines& page, int lines_per_page);

  // Draws the page's window and "Press any key to pause." on row 25.
  void ShowPage(const PageLines& page, int lines_per_page);

  // The print run is at text column k (of w in the strip): the picture is
  // brought up to it when kInterval has passed since it was last drawn, or
  // at once with `now_or_never`. Columns passed meanwhile are marked as
  // MarkColumn would have marked them one by one.
  void Follow(const PageLines& page, int k, int w, bool now_or_never = false);

  // Marks text column k (of w in the strip) on every visible line. Past
  // column 40 of a strip wider than 80 the window scrolls: the column stays
  // at screen column 40 with the 39 characters before it marked, until the
  // strip's last 40 columns, which take their own places at its right.
  void MarkColumn(const PageLines& page, int k, int w);

 private:
  int HighlightAttribute() const;
  void DrawRow(int row, const std::string& line, int from, int column, int count, int attribute);

  Ui& ui_;
  int first_line_ = 1;
  int lines_per_page_ = 1;
  int marked_ = 0;  // the last column marked since ShowPage
  host::Clock::time_point drawn_{};
  bool drawn_once_ = false;
};

}  // namespace querno
