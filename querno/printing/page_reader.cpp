#include "querno/printing/page_reader.h"

#include <algorithm>

namespace querno {

namespace {

constexpr char kFormFeed = 12;

}  // namespace

StripRead ReadStrip(TextFile& text, std::int64_t page_start, std::int64_t f, std::int64_t budget, int lines_per_page,
                    const TextOptions& options, PageLines* page) {
  StripRead read;
  std::int64_t position = page_start;
  std::string printable;
  TextOptions reading = options;
  const int most = std::clamp(lines_per_page, 1, kMostLinesPerPage);
  for (;;) {
    const std::int64_t line_start = position;
    LineMarks marks;
    std::string_view raw = text.ReadLine(position, &marks);
    raw = raw.substr(0, marks.first_nul);
    // As the text is read (by content, decided at its first byte above 127).
    reading.utf8 = text.utf8();
    const bool plain = PlainLine(marks, raw.size(), reading);
    bool leading_line = false;
    if (!raw.empty() && raw.front() == kFormFeed) {
      // A form feed at the start of a line starts a new page, unless the
      // page has no line yet: then the line is the page's first line. (The
      // first line of a page that follows a full page of P lines may well
      // begin with the text's own form feed; it must not leave a blank
      // sheet behind.)
      if (read.lines > 0) {
        position = line_start;
        break;
      }
      raw.remove_prefix(1);
      leading_line = true;
      // The text's last line, a form feed with nothing after it (the usual
      // end of a DOS report): it starts no page, so no blank sheet follows.
      if (raw.empty() && position >= text.end()) break;
    }
    ++read.text_lines;
    // Most lines print as their bytes stand: they are not copied to be read.
    std::string_view line = raw;
    if (!plain) {
      PrintableLine(raw, reading, printable);
      line = printable;
    }
    const auto length = static_cast<std::int64_t>(line.size());
    if (length > read.longest) read.longest = static_cast<int>(length);
    read.width = static_cast<int>(budget >= read.longest ? read.longest : std::min(budget, read.longest - f + 1));
    if (page != nullptr) {
      std::string& entry = page->lines[static_cast<std::size_t>(read.lines)];
      if (length >= f) {
        entry.assign(line.substr(static_cast<std::size_t>(f - 1), static_cast<std::size_t>(std::min(budget, length - f + 1))));
      } else {
        entry.clear();
      }
    }
    ++read.lines;
    // A form feed inside the line ends the page after it (and prints blank).
    // The leading line of a page that began with a form feed is only taken
    // in: the page goes on with the lines read after it.
    if (!leading_line && marks.first_form_feed < raw.size()) break;
    if (position >= text.end() || read.lines >= most) break;
  }
  read.page_end = position;
  return read;
}

PageIndex IndexPages(TextFile& text, int lines_per_page, const TextOptions& options) {
  PageIndex index;
  std::int64_t start = 0;
  do {
    const StripRead read = ReadStrip(text, start, 1, 1, lines_per_page, options, nullptr);
    if (read.lines == 0) break;  // the closing form feed: no page
    index.starts.push_back(start);
    index.line_count += read.text_lines;
    index.longest = std::max<std::int64_t>(index.longest, read.longest);
    start = read.page_end;
  } while (start < text.end());
  return index;
}

std::int64_t LongestLine(TextFile& text, const TextOptions& options) {
  std::int64_t longest = 1;
  std::int64_t start = 0;
  do {
    const StripRead read = ReadStrip(text, start, 1, 1, kMostLinesPerPage, options, nullptr);
    longest = std::max<std::int64_t>(longest, read.longest);
    start = read.page_end;
  } while (start < text.end());
  return longest;
}

}  // namespace querno
