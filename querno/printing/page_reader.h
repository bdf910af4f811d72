#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "querno/printing/text_reader.h"

namespace querno {

constexpr int kMostLinesPerPage = 120;

// PageLines: the texts of the page being printed, line 1 first; each holds
// only the columns of the current strip. Entries past the page's last line
// are empty. The buffers are kept from page to page.
struct PageLines {
  std::array<std::string, kMostLinesPerPage> lines;
  void Clear() {
    for (std::string& line : lines) line.clear();
  }
};

// What reading one strip of a page found.
struct StripRead {
  std::int64_t page_end = 0;    // the position after the page's last line: the next page starts there
  int longest = 1;              // the longest line of the page, in characters (at least 1)
  int width = 0;                // w: the strip's text columns
  int lines = 0;                // lines of the page; 0: no page, the text ended with its form feed
  std::int64_t text_lines = 0;  // lines read, for the glue sections
};

// Reads the page that starts at `page_start`: up to P lines, fewer where a
// line begins with a form feed (it starts the next page, whose first line it
// is, without the form feed), after a line that holds a form feed, and at
// the end of the text. No lines at all where the page would be only the
// text's closing form feed: that page is not printed. Each line keeps its characters f .. f + B - 1
// (counted from 1) in `page` (nullptr: the lines are only counted). Reading
// the same page again for its next strip reads the same lines. The lines
// are read as the text is (TextFile::utf8, not options.utf8). `codes`, when
// given, gets the strip's codes as StripCodes makes them from `page`'s
// lines (lines_per_page rows of the strip's width), each line's codes
// copied there once.
StripRead ReadStrip(TextFile& text, std::int64_t page_start, std::int64_t f, std::int64_t budget,
                    int lines_per_page, const TextOptions& options, PageLines* page,
                    std::string* codes = nullptr);

// The start of every page of the text, as the print run reads them (page 1
// starts at 0), the number of text lines and the longest line (as
// LongestLine). PageIndex of the glued bands.
struct PageIndex {
  std::vector<std::int64_t> starts;
  std::int64_t line_count = 0;
  std::int64_t longest = 1;
  std::int64_t page_count() const { return static_cast<std::int64_t>(starts.size()); }
};
PageIndex IndexPages(TextFile& text, int lines_per_page, const TextOptions& options);

// The longest line of the whole text in characters as the print run prints
// them (at least 1; a piece of a longer line counts as a line).
std::int64_t LongestLine(TextFile& text, const TextOptions& options);

}  // namespace querno
