#include "querno/printing/printer_commands.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "querno/printing/printer_codes.h"

namespace querno {

namespace {

// clang-format off
constexpr char kEsc   = 27;
constexpr char kCr    = 13;
constexpr char kLf    = 10;
constexpr char kFf    = 12;
constexpr char kCan   = 24;
constexpr char kDel   = 127;
constexpr int kBlockDots     = 12;   // one space at 10 cpi over 120-dpi graphics
constexpr int kLongestFeed   = 255;  // ESC 3 takes one byte
constexpr int kPassSpacing   = 21;
// clang-format on

std::string LineSpacing(std::int64_t n) {
  return {kEsc, '3', static_cast<char>(std::clamp<std::int64_t>(n, 0, kLongestFeed))};
}

// Feeds from the counter's place on a sheet of `page` units to the top of
// the next sheet.
void FeedTo(OutputStrings& out, std::int64_t& feed_counter, std::int64_t page) {
  // Text that ran past the foot of a sheet continues on the next ones.
  if (page > 0 && feed_counter > page) feed_counter = (feed_counter - 1) % page + 1;
  const std::string step = LineSpacing(kLongestFeed) + kLf;
  while (feed_counter < page - kLongestFeed) {
    out.Add(step);
    feed_counter += kLongestFeed;
  }
  out.Add(LineSpacing(page - feed_counter) + kLf);
  out.Add(LineSpacing(kPassSpacing));
  feed_counter = 0;
}

}  // namespace

std::size_t FirstNonZero(std::string_view data) {
  std::size_t i = 0;
  // Eight bytes at a time over the long blank lead of a pass.
  for (; i + 8 <= data.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, data.data() + i, 8);
    if (word != 0) break;
  }
  while (i < data.size() && data[i] == '\0') ++i;
  return i;
}

namespace detail {

std::string_view Spaces(std::size_t count) {
  // The widest paper, 15 inches, is 150 blocks of 12 dots.
  static const std::string kSpaces(256, ' ');
  if (count <= kSpaces.size()) return std::string_view(kSpaces).substr(0, count);
  static thread_local std::string more;
  more.assign(count, ' ');
  return more;
}

std::string_view LineSpacingBytes(int n) {
  static const std::string kAll = [] {
    std::string all;
    for (int i = 0; i < 256; ++i) all += {kEsc, '3', static_cast<char>(i)};
    return all;
  }();
  return std::string_view(kAll).substr(static_cast<std::size_t>(std::clamp(n, 0, kLongestFeed)) * 3, 3);
}

}  // namespace detail

void SendPass(OutputStrings& out, std::int64_t& feed_counter, int n, std::string_view data, const PrintLayout& layout) {
  out.Add(LineSpacing(n));
  const std::size_t first_dot = FirstNonZero(data);
  // Every byte before the first dot is zero, so the data after the spaces
  // is blank exactly when the pass has no dot at all.
  const bool blank = first_dot == data.size();
  const std::size_t k = layout.printhead_slow ? 0 : first_dot / kBlockDots;
  const std::string_view rest = data.substr(k * kBlockDots);
  char graphics[4] = {kEsc, 'L', static_cast<char>(rest.size() & 0xFF), static_cast<char>((rest.size() >> 8) & 0xFF)};
  const std::string_view command = blank ? std::string_view() : std::string_view(graphics, 4);
  const std::string_view dots = blank ? std::string_view() : rest;
  const std::string spaces(k, ' ');
  out.Add(spaces);
  if (layout.double_strike) {
    out.Add(command, dots, "\r");
    out.Add(spaces);
  }
  out.Add(command, dots, "\r\n");
  feed_counter += n;
}

std::size_t EncodedPassRoom(const PassGlyphs& glyphs, const PrintLayout& layout) {
  const std::size_t size = PassDataBytes(glyphs, layout);
  // Twice (double strike): ESC L, its count, the data, CR, and the spaces;
  // the line spacing and LF once.
  return 2 * (4 + size + 1 + size / kBlockDots) + 3 + 1 + glyphs.stride();
}

EncodedPass EncodePass(char* at, std::int64_t& feed_counter, int n, const char* codes, std::size_t step,
                       const PassGlyphs& glyphs, std::size_t pass, const PrintLayout& layout) {
  EncodedPass encoded;
  char* const start = at;
  const auto end_string = [&] { encoded.ends[encoded.count++] = static_cast<std::uint32_t>(at - start); };
  const std::size_t size = PassDataBytes(glyphs, layout);
  const std::size_t first_dot = PassFirstDot(codes, step, glyphs, pass, layout);
  const bool blank = first_dot >= size;
  const std::size_t k = layout.printhead_slow ? 0 : std::min(first_dot, size) / kBlockDots;
  const std::size_t count = size - k * kBlockDots;

  at[0] = kEsc;
  at[1] = '3';
  at[2] = static_cast<char>(std::clamp(n, 0, kLongestFeed));
  at += 3;
  end_string();
  const auto spaces = [&] {
    if (k == 0) return;
    std::memset(at, ' ', k);
    at += k;
    end_string();
  };
  // ESC L, the count and the data from the first block that is not
  // spaces; `then` after it (CR, or CR LF).
  const auto graphics = [&](std::string_view then) {
    at[0] = kEsc;
    at[1] = 'L';
    at[2] = static_cast<char>(count & 0xFF);
    at[3] = static_cast<char>((count >> 8) & 0xFF);
    WritePassData(at + 4, codes, step, glyphs, pass, layout, k * kBlockDots);
    at += 4 + count;
    std::memcpy(at, then.data(), then.size());
    at += then.size();
    end_string();
  };
  spaces();
  if (blank) {
    if (layout.double_strike) {
      *at++ = kCr;
      end_string();
      spaces();
    }
    *at++ = kCr;
    *at++ = kLf;
    end_string();
  } else {
    if (layout.double_strike) {
      graphics("\r");
      spaces();
    }
    graphics("\r\n");
  }
  feed_counter += n;
  return encoded;
}

void FeedToNextPage(OutputStrings& out, std::int64_t& feed_counter, const PrintLayout& layout) {
  if (layout.page_length == 0) {
    out.Add(std::string_view(&kFf, 1));
    feed_counter = 0;
    return;
  }
  FeedTo(out, feed_counter, layout.page_length);
}

void FeedLeftMargin(OutputStrings& out, std::int64_t& feed_counter, const PrintLayout& layout) {
  const std::int64_t page = layout.page_length != 0 ? layout.page_length : std::int64_t{11} * layout.paper_feed;
  feed_counter = page - layout.left_margin;
  FeedTo(out, feed_counter, page);
  feed_counter = layout.left_margin;
}

void StartOfRunBytes(OutputStrings& out, std::string_view printer_init) {
  const char cancel[] = {kCan, kDel};
  out.Add(std::string_view(cancel, 2), ExpandPrinterCodes(printer_init));
}

void StartOfPageBytes(OutputStrings& out) {
  out.Add(std::string{kEsc, 'U', 1});
  out.Add(std::string{kEsc, 'O'});
}

void EndOfRunBytes(OutputStrings& out, std::string_view printer_term) {
  out.Add(std::string{kEsc, '2', kCr});
  out.Add(ExpandPrinterCodes(printer_term));
}

}  // namespace querno
