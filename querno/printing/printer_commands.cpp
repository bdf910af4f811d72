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
constexpr char kSpace = ' ';
// The letters of the commands after ESC.
constexpr char kLineSpacing       = '3';  // ESC 3 n: line spacing of n feed units
constexpr char kGraphics          = 'L';  // ESC L nL nH data: 120-dpi graphics
constexpr char kUnidirectional    = 'U';  // ESC U 1
constexpr char kNoPerforationSkip = 'O';  // ESC O
constexpr char kSixthInchSpacing  = '2';  // ESC 2
constexpr std::size_t kLineSpacingBytes  = 3;  // ESC 3 n
constexpr std::size_t kGraphicsHeadBytes = 4;  // ESC L nL nH
constexpr int kBlockDots     = 12;   // one space at 10 cpi over 120-dpi graphics
constexpr int kLongestFeed   = 255;  // ESC 3 takes one byte
constexpr int kPassSpacing   = 21;
// clang-format on

std::string LineSpacing(std::int64_t n) {
  return {kEsc, kLineSpacing, static_cast<char>(std::clamp<std::int64_t>(n, 0, kLongestFeed))};
}

// The room the strings of a pass of `size` data bytes take at most: twice
// (double strike) ESC L, its count, the data, CR and the spaces; the line
// spacing and LF once.
std::size_t PassStringsRoom(std::size_t size) {
  return 2 * (kGraphicsHeadBytes + size + 1 + size / kBlockDots) + kLineSpacingBytes + 1;
}

// The one encoder of a pass: its output strings, written at `at`
// (PassStringsRoom of `size`, and whatever more `write_data` writes past
// the data), for a pass of `size` data bytes whose first dot is at
// `first_dot` (`size` or more: none). `write_data(to, from)` writes the
// data from byte `from` to its end at `to`. Adds `n` to the feed counter.
template <typename WriteData>
EncodedPass EncodePassOf(char* at, std::int64_t& feed_counter, int n, std::size_t size, std::size_t first_dot,
                         const PrintLayout& layout, WriteData&& write_data) {
  EncodedPass encoded;
  char* const start = at;
  const auto end_string = [&] { encoded.ends[encoded.count++] = static_cast<std::uint32_t>(at - start); };
  // Every byte before the first dot is zero, so the data after the spaces
  // is blank exactly when the pass has no dot at all.
  const bool blank = first_dot >= size;
  const std::size_t k = layout.printhead_slow ? 0 : std::min(first_dot, size) / kBlockDots;
  const std::size_t count = size - k * kBlockDots;

  at[0] = kEsc;
  at[1] = kLineSpacing;
  at[2] = static_cast<char>(std::clamp(n, 0, kLongestFeed));
  at += kLineSpacingBytes;
  end_string();
  const auto spaces = [&] {
    if (k == 0) return;
    std::memset(at, kSpace, k);
    at += k;
    end_string();
  };
  // ESC L, the count and the data from the first block that is not
  // spaces; `then` after it (CR, or CR LF).
  const auto graphics = [&](std::string_view then) {
    at[0] = kEsc;
    at[1] = kGraphics;
    at[2] = static_cast<char>(count & 0xFF);
    at[3] = static_cast<char>((count >> 8) & 0xFF);
    write_data(at + kGraphicsHeadBytes, k * kBlockDots);
    at += kGraphicsHeadBytes + count;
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

void SendPass(OutputStrings& out, std::int64_t& feed_counter, int n, std::string_view data,
              const PrintLayout& layout) {
  std::string strings(PassStringsRoom(data.size()), '\0');
  const EncodedPass encoded = EncodePassOf(
      strings.data(), feed_counter, n, data.size(), FirstNonZero(data), layout,
      [data](char* to, std::size_t from) { std::memcpy(to, data.data() + from, data.size() - from); });
  for (std::size_t i = 0; i < encoded.count; ++i) out.Add(encoded.String(strings.data(), i));
}

std::size_t EncodedPassRoom(const PassGlyphs& glyphs, const PrintLayout& layout) {
  return PassStringsRoom(PassDataBytes(glyphs, layout)) + glyphs.stride();
}

EncodedPass EncodePass(char* at, std::int64_t& feed_counter, int n, const char* codes, std::size_t step,
                       const PassGlyphs& glyphs, std::size_t pass, const PrintLayout& layout) {
  return EncodePassOf(
      at, feed_counter, n, PassDataBytes(glyphs, layout), PassFirstDot(codes, step, glyphs, pass, layout),
      layout,
      [&](char* to, std::size_t from) { WritePassData(to, codes, step, glyphs, pass, layout, from); });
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
  const std::int64_t page =
      layout.page_length != 0 ? layout.page_length : std::int64_t{11} * layout.paper_feed;
  feed_counter = page - layout.left_margin;
  FeedTo(out, feed_counter, page);
  feed_counter = layout.left_margin;
}

void StartOfRunBytes(OutputStrings& out, std::string_view printer_init) {
  const char cancel[] = {kCan, kDel};
  out.Add(std::string_view(cancel, 2), ExpandPrinterCodes(printer_init));
}

void StartOfPageBytes(OutputStrings& out) {
  out.Add(std::string{kEsc, kUnidirectional, 1});
  out.Add(std::string{kEsc, kNoPerforationSkip});
}

void EndOfRunBytes(OutputStrings& out, std::string_view printer_term) {
  out.Add(std::string{kEsc, kSixthInchSpacing, kCr});
  out.Add(ExpandPrinterCodes(printer_term));
}

}  // namespace querno
