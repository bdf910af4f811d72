#include "querno/printing/printer_commands.h"

#include <algorithm>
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

void SendPass(OutputStrings& out, std::int64_t& feed_counter, int n, std::string_view data, const PrintLayout& layout) {
  out.Add(LineSpacing(n));
  const bool fast = !layout.printhead_slow;
  std::size_t k = 0;
  if (fast) {
    const std::size_t first_dot = std::min(data.find_first_not_of('\0'), data.size());
    k = first_dot / kBlockDots;
  }
  const std::string_view rest = data.substr(k * kBlockDots);
  const bool blank = rest.find_first_not_of('\0') == std::string_view::npos;
  std::string graphics;
  if (!blank) {
    graphics = {kEsc, 'L', static_cast<char>(rest.size() & 0xFF), static_cast<char>((rest.size() >> 8) & 0xFF)};
  }
  const std::string spaces(k, ' ');
  out.Add(spaces);
  if (layout.double_strike) {
    out.Add(graphics, blank ? std::string_view() : rest, "\r");
    out.Add(spaces);
  }
  out.Add(graphics, blank ? std::string_view() : rest, "\r\n");
  feed_counter += n;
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
