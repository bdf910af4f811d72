#include "querno/printing/page_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>

namespace querno {

namespace {

constexpr char kFormFeed = 12;

// A strip's codes written as its lines are read, in StripCodes' layout, each
// line's codes copied once: row v (from 0) at v x stride, ' ' after the
// line's codes to the row's end. The stride is a guess (the width the buffer
// last held) until a line makes the strip wider: then the rows written are
// spread out, the stride growing by half at the least, so that the lines of
// a page that grow one by one are not spread out for each; the rows are
// closed up to the strip's width at the end.
class StripCodesWriter {
 public:
  StripCodesWriter(std::string& codes, int lines_per_page, std::int64_t budget)
      : codes_(codes),
        rows_(static_cast<std::size_t>(lines_per_page)),
        most_(static_cast<std::size_t>(budget)) {
    stride_ = std::min(codes.size() / rows_, most_);
    codes_.resize(rows_ * stride_);
  }

  // The next line's codes; `width` the strip's width with that line (at
  // least codes.size()).
  void Add(std::string_view codes, std::size_t width) {
    if (width > stride_) Widen(width);
    char* row = codes_.data() + written_ * stride_;
    if (!codes.empty()) std::memcpy(row, codes.data(), codes.size());
    std::memset(row + codes.size(), ' ', stride_ - codes.size());
    ++written_;
  }

  // The rows closed up to `width` (the strip's), those of no line blank.
  void Finish(std::size_t width) {
    if (width > stride_) Widen(width);
    if (width < stride_) {
      for (std::size_t v = 1; v < written_; ++v) {
        std::memmove(codes_.data() + v * width, codes_.data() + v * stride_, width);
      }
    }
    stride_ = width;
    codes_.resize(rows_ * width);
    std::memset(codes_.data() + written_ * width, ' ', (rows_ - written_) * width);
  }

 private:
  void Widen(std::size_t width) {
    const std::size_t stride = std::max(width, std::min(most_, stride_ + stride_ / 2));
    codes_.resize(rows_ * stride);
    // From the last row back: each moves to a place past its old one.
    for (std::size_t v = written_; v-- > 0;) {
      char* row = codes_.data() + v * stride;
      std::memmove(row, codes_.data() + v * stride_, stride_);
      std::memset(row + stride_, ' ', stride - stride_);
    }
    stride_ = stride;
  }

  std::string& codes_;
  std::size_t rows_;
  std::size_t most_;
  std::size_t stride_ = 0;
  std::size_t written_ = 0;
};

}  // namespace

StripRead ReadStrip(TextFile& text, std::int64_t page_start, std::int64_t f, std::int64_t budget,
                    int lines_per_page, const TextOptions& options, PageLines* page, std::string* codes) {
  StripRead read;
  std::int64_t position = page_start;
  std::string printable;
  TextOptions reading = options;
  const int most = std::clamp(lines_per_page, 1, kMostLinesPerPage);
  std::optional<StripCodesWriter> writer;
  if (codes != nullptr) writer.emplace(*codes, most, std::max<std::int64_t>(budget, 1));
  // A line of the page, as it prints.
  const auto take = [&](std::string_view line) {
    ++read.text_lines;
    const auto length = static_cast<std::int64_t>(line.size());
    if (length > read.longest) read.longest = static_cast<int>(length);
    read.width =
        static_cast<int>(budget >= read.longest ? read.longest : std::min(budget, read.longest - f + 1));
    if (page != nullptr || writer) {
      const std::string_view shown =
          length >= f ? line.substr(static_cast<std::size_t>(f - 1),
                                    static_cast<std::size_t>(std::min(budget, length - f + 1)))
                      : std::string_view();
      if (page != nullptr) page->lines[static_cast<std::size_t>(read.lines)].assign(shown);
      // (Past the first strip the width is below 0 until a line reaches it.)
      if (writer) writer->Add(shown, static_cast<std::size_t>(std::max(read.width, 0)));
    }
    ++read.lines;
  };
  std::array<std::string_view, kMostLinesPerPage> plain_lines;
  for (;;) {
    // Most lines print as their bytes stand, without a form feed: many of
    // them are taken at once.
    const std::size_t plain_count = text.ReadPlainLines(
        position, std::span(plain_lines.data(), static_cast<std::size_t>(most - read.lines)));
    for (std::size_t i = 0; i < plain_count; ++i) take(plain_lines[i]);
    if (plain_count > 0 && (position >= text.end() || read.lines >= most)) break;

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
    // A plain line is not copied to be read.
    std::string_view line = raw;
    if (!plain) {
      PrintableLine(raw, reading, printable);
      line = printable;
    }
    take(line);
    // A form feed inside the line ends the page after it (and prints blank).
    // The leading line of a page that began with a form feed is only taken
    // in: the page goes on with the lines read after it.
    if (!leading_line && marks.first_form_feed < raw.size()) break;
    if (position >= text.end() || read.lines >= most) break;
  }
  read.page_end = position;
  if (writer) writer->Finish(static_cast<std::size_t>(std::max(read.width, 0)));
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
  // Line by line, as ReadStrip reads them page after page: a form feed that
  // begins a line begins a page and is not among its characters; the
  // text's closing form feed is no line.
  std::int64_t longest = 1;
  std::int64_t position = 0;
  std::string printable;
  TextOptions reading = options;
  while (position < text.end()) {
    // Most lines are plain ASCII: sixteen bytes at a time.
    longest = std::max(longest, text.LongestPlainLines(position));
    if (position >= text.end()) break;
    LineMarks marks;
    std::string_view raw = text.ReadLine(position, &marks);
    raw = raw.substr(0, marks.first_nul);
    reading.utf8 = text.utf8();
    const bool plain = PlainLine(marks, raw.size(), reading);
    if (!raw.empty() && raw.front() == kFormFeed) raw.remove_prefix(1);
    std::size_t length = raw.size();
    if (!plain) {
      PrintableLine(raw, reading, printable);
      length = printable.size();
    }
    longest = std::max(longest, static_cast<std::int64_t>(length));
  }
  return longest;
}

}  // namespace querno
