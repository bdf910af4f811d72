#include "querno/printing/text_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "host/dos_files/cp437.h"
#include "host/dos_files/utf8.h"

namespace querno {

namespace {

constexpr char kCr = 13;
constexpr char kLf = 10;
constexpr char kEndOfText = 26;
constexpr char kTab = 9;
// Bytes looked at past a block: a CR LF that follows a full block.
constexpr std::size_t kPeekBytes = 2;
// Blocks read from the file at once.
constexpr std::size_t kWindowBytes = 16 * kTextBlockBytes;
// Bytes read from the file at once for the look over many plain lines,
// which reads a text from its start to its end (fewer system calls; still
// within the processor's own cache when the look reaches them).
constexpr std::size_t kLookWindowBytes = 256 * 1024;
// The most bytes a UTF-8 character takes.
constexpr std::size_t kMaxUtf8Bytes = 4;

constexpr char kFormFeed = 12;

// Bytes looked at a time by the looks for line ends.
constexpr std::size_t kLookBlockBytes = 64;

// Bit i set for each byte at[i] of the 64 from `at` that is at or below CR
// or above 127, and with `stops` also for code 26.
template <bool kStops>
inline std::uint64_t LowOrHighBytes(const unsigned char* at) {
#ifdef __SSE2__
  const __m128i above_cr = _mm_set1_epi8(kCr + 1);
  const __m128i stop = _mm_set1_epi8(kEndOfText);
  std::uint64_t mask = 0;
  for (std::size_t part = 0; part < kLookBlockBytes / 16; ++part) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
    // Compared as signed bytes, those above 127 are below CR + 1 too.
    __m128i hits = _mm_cmplt_epi8(chunk, above_cr);
    if constexpr (kStops) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(chunk, stop));
    mask |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(hits))} << (16 * part);
  }
  return mask;
#else
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < kLookBlockBytes; ++i) {
    const unsigned char c = at[i];
    if (c <= kCr || c > 127 || (kStops && c == kEndOfText)) mask |= std::uint64_t{1} << i;
  }
  return mask;
#endif
}

// Looks at bytes [from, to) and stops at the first CR or LF (`end`), noting
// on the way the first code 0, form feed and tab before it and whether a
// byte above 127 is among them. Nearly all bytes of a text are above CR and
// below 128: 64 at a time are seen to be so.
struct LineScan {
  std::size_t end = std::string_view::npos;
  LineMarks marks;
};
void Scan(std::string_view bytes, std::size_t from, std::size_t to, LineScan& scan) {
  if (scan.end != std::string_view::npos) return;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // A byte at or below CR or above 127: true at the line's end.
  const auto look = [&](std::size_t i) {
    const unsigned char c = data[i];
    if (c > 127) {
      scan.marks.high_bytes = true;
    } else if (c == kCr || c == kLf) {
      scan.end = i;
      return true;
    } else if (c == 0) {
      if (scan.marks.first_nul == std::string_view::npos) scan.marks.first_nul = i;
    } else if (c == kFormFeed) {
      if (scan.marks.first_form_feed == std::string_view::npos) scan.marks.first_form_feed = i;
    } else if (c == kTab && scan.marks.first_tab == std::string_view::npos) {
      scan.marks.first_tab = i;
    }
    return false;
  };
  std::size_t i = from;
  for (; i < to && to - i >= kLookBlockBytes; i += kLookBlockBytes) {
    for (std::uint64_t mask = LowOrHighBytes<false>(data + i); mask != 0; mask &= mask - 1) {
      if (look(i + static_cast<std::size_t>(__builtin_ctzll(mask)))) return;
    }
  }
  for (; i < to; ++i) {
    const unsigned char c = data[i];
    if ((c <= kCr || c > 127) && look(i)) return;
  }
}

// The index of the first byte of `bytes` above 127 or of the first code
// 26, whichever comes first; bytes.size() when there is neither. Sixteen
// bytes at a time.
std::size_t FirstHighByteOrStop(std::string_view bytes) {
  using Bytes16 = unsigned char __attribute__((vector_size(16)));
  constexpr auto kStop = static_cast<unsigned char>(kEndOfText);
  std::size_t i = 0;
  for (; bytes.size() - i >= 16; i += 16) {
    Bytes16 chunk;
    std::memcpy(&chunk, bytes.data() + i, 16);
    const auto stops = chunk == kStop;
    std::uint64_t high[2];
    std::uint64_t stop[2];
    std::memcpy(high, &chunk, 16);
    std::memcpy(stop, &stops, 16);
    if ((((high[0] | high[1]) & 0x8080808080808080) | stop[0] | stop[1]) != 0) break;
  }
  for (; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c > 127 || c == kStop) return i;
  }
  return bytes.size();
}

// What a look over the plain lines of bytes [from, to) found.
struct PlainLinesLook {
  std::size_t line = 0;     // where the first line that is not taken starts
  std::size_t longest = 0;  // the most bytes of a line taken
  bool stopped = false;     // that line is not a plain line (or may not be: see at_edge)
  bool at_edge = false;     // stopped at a CR that is the last of the bytes: an LF may follow
  bool text_ends = false;   // a code 26 follows the last line taken: the text ends there
};

// The plain lines from `from` on (see TextFile::LongestPlainLines), the
// special bytes of 64 at a time found at once; `take(start, length)` is
// told of each line and returns false to stop after it. `whole_lines`: a
// line is taken only when the byte after its end is among the bytes too,
// and a code 26 there ends the text (as ReadLine would find them).
template <bool kWholeLines, typename Take>
PlainLinesLook LookAtPlainLines(const unsigned char* bytes, std::size_t from, std::size_t to, Take&& take) {
  PlainLinesLook look;
  look.line = from;
  std::size_t next = from;  // where the look goes on (past an LF that belongs to a CR)
  // The special byte at `i`: a line's end, or the end of the lines taken
  // here (false).
  const auto special = [&](std::size_t i) {
    if (i < next) return true;
    const unsigned char c = bytes[i];
    if (c != kCr && c != kLf) {
      // Other control codes print as they stand (blank).
      return c != 0 && c != kTab && c != kFormFeed && c != kEndOfText && c <= 127;
    }
    const std::size_t length = i - look.line;
    std::size_t after = i + 1;
    if (c == kCr) {
      if (after >= to) {  // an LF may follow that is not read yet
        look.at_edge = true;
        return false;
      }
      if (bytes[after] == kLf) ++after;
    }
    if (length > kTextBlockBytes) return false;  // a piece of a long line
    if (kWholeLines && after >= to) {
      look.at_edge = true;
      return false;
    }
    look.longest = std::max(look.longest, length);
    const bool more = take(look.line, length);
    look.line = after;
    next = after;
    if (kWholeLines && bytes[after] == static_cast<unsigned char>(kEndOfText)) {
      look.text_ends = true;
      return false;
    }
    return more;
  };
  std::size_t i = from;
  for (; to - i >= kLookBlockBytes; i += kLookBlockBytes) {
    for (std::uint64_t mask = LowOrHighBytes<true>(bytes + i); mask != 0; mask &= mask - 1) {
      if (!special(i + static_cast<std::size_t>(__builtin_ctzll(mask)))) {
        look.stopped = true;
        return look;
      }
    }
    // No end within kTextBlockBytes + 1 bytes: a piece of a long line.
    if (i + kLookBlockBytes > look.line + kTextBlockBytes) {
      look.stopped = true;
      return look;
    }
  }
  for (; i < to; ++i) {
    const unsigned char c = bytes[i];
    if ((c <= kCr || c == kEndOfText || c > 127) && !special(i)) {
      look.stopped = true;
      return look;
    }
  }
  if (to > look.line + kTextBlockBytes) look.stopped = true;
  return look;
}

// Pieces a text is read in for a look of its own (the detector's).
constexpr std::int64_t kLookPieceBytes = std::int64_t{1} << 20;

// The bytes that the first 4000 characters of UTF-8 take (a malformed byte
// is one character, the "?" PrintableLine makes of it), so that a piece of
// a line without an end is 4000 characters and ends on a character
// boundary.
std::size_t Utf8PieceBytes(std::string_view bytes) {
  std::size_t at = 0;
  for (std::size_t characters = 0; characters < kTextBlockBytes && at < bytes.size(); ++characters) {
    host::NextUtf8(bytes, at);
  }
  return at;
}

}  // namespace

std::size_t TextReadBytes(bool utf8) {
  return (utf8 ? kMaxUtf8Bytes : 1) * kTextBlockBytes + kPeekBytes;
}

LineBounds FindLine(std::string_view bytes, bool file_ends, bool utf8) {
  return FindLine(bytes, file_ends, utf8, bytes.find(kEndOfText));
}

LineBounds FindLine(std::string_view bytes, bool file_ends, bool utf8, std::size_t first_stop) {
  LineBounds bounds;
  // One look over the line: its first 4000 bytes, up to a code 26; and a
  // UTF-8 line without an end in them on to its 4000th character. (A line
  // end within 4000 bytes ends a line of fewer than 4000 characters.)
  const std::size_t stop = std::min(first_stop, bytes.size());
  LineScan scan;
  Scan(bytes, 0, std::min(kTextBlockBytes, stop), scan);
  std::size_t limit = kTextBlockBytes;
  if (scan.end == std::string_view::npos && utf8 && bytes.size() > kTextBlockBytes) {
    limit = Utf8PieceBytes(bytes);
    Scan(bytes, std::min(kTextBlockBytes, stop), std::min(limit, stop), scan);
  }
  bounds.marks = scan.marks;
  std::string_view block = bytes.substr(0, limit);
  const bool block_reaches_end = file_ends && bytes.size() <= limit;
  if (first_stop < block.size()) {
    block = block.substr(0, first_stop);
    bounds.text_ends = true;
    bounds.text_end = first_stop;
  } else if (block_reaches_end) {
    bounds.text_ends = true;
    bounds.text_end = block.size();
  }
  // A code 26 just where the next line would start (past a full piece, or
  // past a CR LF at the block's end) ends the text there: no empty line is
  // read at it, so no empty page or sheet follows the last line.
  const auto ends_at_next_line = [&] {
    if (!bounds.text_ends && first_stop == bounds.advance) {
      bounds.text_ends = true;
      bounds.text_end = bounds.advance;
    }
    return bounds;
  };

  // The first CR or LF, from the look above: within the block.
  if (const std::size_t brk = scan.end; brk != std::string_view::npos) {
    bounds.length = brk;
    bounds.advance = brk + 1;
    // The LF of a CR LF may lie just past the block; a code 26 never does
    // (the block would have been cut before it).
    if (block[brk] == kCr && brk + 1 < bytes.size() && bytes[brk + 1] == kLf) ++bounds.advance;
    return ends_at_next_line();
  }

  bounds.length = block.size();
  bounds.advance = block.size();
  if (block.size() < limit || bytes.size() <= limit) return bounds;

  // A full piece without a line end: a part of a longer line. A line of
  // exactly 4000 characters keeps its own line end, rather than leaving an
  // empty line behind it.
  const char next = bytes[limit];
  if (next == kLf) {
    ++bounds.advance;
  } else if (next == kCr) {
    ++bounds.advance;
    if (bytes.size() > limit + 1 && bytes[limit + 1] == kLf) ++bounds.advance;
  }
  return ends_at_next_line();
}

bool PlainLine(const LineMarks& marks, std::size_t length, const TextOptions& options) {
  const bool tabs = options.tab_stops > 0 && marks.first_tab < length;
  const bool changed_high_bytes = marks.high_bytes && (options.utf8 || options.strip_high_bit);
  return !tabs && !changed_high_bytes && marks.first_nul >= length;
}

void PrintableLine(std::string_view raw, const TextOptions& options, std::string& out) {
  out.clear();
  raw = raw.substr(0, raw.find('\0'));
  if (!options.utf8) {
    out.assign(raw);
  } else {
    for (std::size_t i = 0; i < raw.size();) {
      const std::optional<char32_t> code_point = host::NextUtf8(raw, i);
      // Bytes that are not UTF-8, and characters that code page 437 does
      // not have, both print as '?'.
      if (!code_point) {  // NOLINT(bugprone-branch-clone)
        out.push_back('?');
      } else if (*code_point < 0x80) {
        // Control characters keep their codes (they print blank).
        out.push_back(static_cast<char>(*code_point));
      } else if (*code_point == 0xFEFF) {
        // A byte-order mark is not a character of the text.
      } else if (const auto code = host::UnicodeToCp437(*code_point)) {
        out.push_back(static_cast<char>(*code));
      } else {
        out.push_back('?');
      }
    }
  }
  if (options.strip_high_bit) {
    for (char& c : out) c = static_cast<char>(c & 0x7F);
  }
  if (options.tab_stops > 0 && out.find(kTab) != std::string::npos) {
    const auto stop = static_cast<std::size_t>(options.tab_stops);
    std::string expanded;
    expanded.reserve(out.size() + 4 * stop);
    for (const char c : out) {
      if (c != kTab) {
        expanded.push_back(c);
      } else {
        expanded.append(stop - expanded.size() % stop, ' ');
      }
    }
    out.swap(expanded);
  }
}

namespace {

// Bytes of the UTF-8 sequence that `lead` begins; 0 when no sequence
// begins so.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

}  // namespace

bool Utf8Detector::Feed(std::string_view bytes) {
  if (invalid_ || ended_) return false;
  if (!carry_.empty()) {
    // The rest of a character cut between two pieces.
    const std::size_t length = SequenceLength(static_cast<unsigned char>(carry_[0]));
    const std::size_t take = std::min(length - carry_.size(), bytes.size());
    carry_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (carry_.size() < length) return true;
    std::size_t at = 0;
    if (!host::NextUtf8(carry_, at)) return Invalid();
    multibyte_ = true;
    carry_.clear();
  }
  for (std::size_t i = 0; i < bytes.size();) {
    // Eight bytes at a time while they are ASCII without a code 26: most of
    // a text (a zero byte of x ^ 26 shows a 26, by the usual bit trick).
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    while (bytes.size() - i >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes.data() + i, 8);
      const std::uint64_t stops = word ^ (kOnes * static_cast<unsigned char>(kEndOfText));
      if (((word | ((stops - kOnes) & ~stops)) & kHighs) != 0) break;
      i += 8;
    }
    if (i >= bytes.size()) break;
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      if (c == kEndOfText) {
        ended_ = true;
        return false;
      }
      ++i;
      continue;
    }
    const std::size_t length = SequenceLength(c);
    if (length == 0) return Invalid();
    if (bytes.size() - i < length) {
      carry_.assign(bytes.substr(i));
      return true;
    }
    if (!host::NextUtf8(bytes, i)) return Invalid();
    multibyte_ = true;
  }
  return true;
}

bool IsUtf8Text(std::string_view text) {
  Utf8Detector detector;
  detector.Feed(text);
  return detector.IsUtf8();
}

TextFile::TextFile(const host::InputFile& file, std::int64_t length, bool utf8)
    : file_(&file), length_(std::max<std::int64_t>(length, 0)), end_(length_), utf8_(utf8) {}

TextFile::TextFile(std::string_view bytes, bool utf8)
    : memory_(bytes), length_(static_cast<std::int64_t>(bytes.size())), end_(length_), utf8_(utf8) {}

TextFile::TextFile(const host::InputFile& file, std::int64_t length, TextReading reading)
    : TextFile(file, length, reading == TextReading::kUtf8) {
  deciding_ = reading == TextReading::kByContent;
}

TextFile::TextFile(std::string_view bytes, TextReading reading)
    : TextFile(bytes, reading == TextReading::kUtf8) {
  deciding_ = reading == TextReading::kByContent;
}

void TextFile::Decide(std::int64_t at) {
  deciding_ = false;
  Utf8Detector detector;
  if (file_ == nullptr) {
    detector.Feed(memory_.substr(static_cast<std::size_t>(std::clamp<std::int64_t>(at, 0, length_))));
  } else {
    for (std::int64_t from = at; from < length_; from += kLookPieceBytes) {
      const std::string piece =
          file_->ReadAt(from, static_cast<std::size_t>(std::min(kLookPieceBytes, length_ - from)));
      if (piece.empty() || !detector.Feed(piece)) break;
    }
  }
  utf8_ = detector.IsUtf8();
}

void TextFile::LookAhead(std::int64_t needed) {
  if (needed <= checked_) return;
  const std::string_view source = file_ == nullptr ? memory_ : std::string_view(window_);
  const std::int64_t source_start = file_ == nullptr ? 0 : window_start_;
  const std::int64_t source_end = source_start + static_cast<std::int64_t>(source.size());
  if (checked_ < source_start || checked_ > source_end) {
    // Bytes before these were not looked at: the detector looks from the
    // first of them (which reads the same).
    Decide(checked_);
    return;
  }
  // A quarter of a window at a time, or what the line needs: the lines
  // that LongestPlainLines takes move the look on themselves.
  const std::int64_t to =
      std::min(source_end, std::max(needed, checked_ + static_cast<std::int64_t>(kWindowBytes / 4)));
  const std::string_view part = source.substr(static_cast<std::size_t>(checked_ - source_start),
                                              static_cast<std::size_t>(to - checked_));
  const std::size_t found = FirstHighByteOrStop(part);
  if (found < part.size()) {
    if (part[found] == kEndOfText) {
      // Plain ASCII to the text's end: not UTF-8.
      deciding_ = false;
      utf8_ = false;
    } else {
      Decide(checked_ + static_cast<std::int64_t>(found));
    }
    return;
  }
  checked_ = to;
  const bool whole = checked_ >= length_ || (file_ != nullptr && window_reaches_end_ && to == source_end);
  if (whole) {
    deciding_ = false;
    utf8_ = false;
  }
}

bool TextFile::DecideReading() {
  while (deciding_) {
    if (checked_ >= length_) {
      deciding_ = false;
      utf8_ = false;
      break;
    }
    if (file_ == nullptr) {
      LookAhead(length_);
      continue;
    }
    // The rest in pieces of its own, the window left as it is.
    const std::string piece =
        file_->ReadAt(checked_, static_cast<std::size_t>(std::min(kLookPieceBytes, length_ - checked_)));
    const std::size_t found = FirstHighByteOrStop(piece);
    if (found < piece.size()) {
      if (piece[found] == kEndOfText) {
        deciding_ = false;
        utf8_ = false;
      } else {
        Decide(checked_ + static_cast<std::int64_t>(found));
      }
      break;
    }
    checked_ += static_cast<std::int64_t>(piece.size());
    if (piece.empty() || checked_ >= length_) {
      deciding_ = false;
      utf8_ = false;
    }
  }
  return utf8_;
}

void TextFile::ReadWindow(std::int64_t position, std::size_t bytes) {
  const std::int64_t available = length_ - position;
  const auto want =
      static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(bytes), available));
  file_->ReadAt(position, want, window_);
  window_start_ = position;
  window_stop_source_ = nullptr;
  // A file that became shorter than it was at the start ends early.
  window_reaches_end_ = window_.size() < want || static_cast<std::int64_t>(want) == available;
}

std::string_view TextFile::Bytes(std::int64_t position, std::size_t count, bool& file_ends) {
  return Bytes(position, count, file_ends, kWindowBytes);
}

std::string_view TextFile::Bytes(std::int64_t position, std::size_t count, bool& file_ends,
                                 std::size_t window_bytes) {
  position = std::clamp<std::int64_t>(position, 0, length_);
  const std::int64_t available = length_ - position;
  if (file_ == nullptr) {
    const std::string_view bytes = memory_.substr(static_cast<std::size_t>(position), count);
    file_ends = static_cast<std::int64_t>(bytes.size()) == available;
    return bytes;
  }
  const std::int64_t window_end = window_start_ + static_cast<std::int64_t>(window_.size());
  const bool inside = position >= window_start_ && position <= window_end &&
                      (position + static_cast<std::int64_t>(count) <= window_end || window_reaches_end_);
  if (!inside) ReadWindow(position, std::max(window_bytes, count));
  const auto offset = static_cast<std::size_t>(position - window_start_);
  const std::string_view bytes = std::string_view(window_).substr(offset, count);
  file_ends = window_reaches_end_ && offset + bytes.size() == window_.size();
  return bytes;
}

std::int64_t TextFile::LongestPlainLines(std::int64_t& position) {
  if (position < 0 || position >= end_) return 0;
  const std::int64_t look_start = position;
  std::size_t longest = 0;
  // Window after window: the bytes in memory from `position`, read from
  // there when the window does not hold a line at it.
  bool refill = false;
  for (;;) {
    if (refill) {
      ReadWindow(position, kLookWindowBytes);
    } else {
      bool file_ends = false;
      Bytes(position, TextReadBytes(utf8_), file_ends, kLookWindowBytes);
    }
    const std::string_view source = file_ == nullptr ? memory_ : std::string_view(window_);
    const std::int64_t source_start = file_ == nullptr ? 0 : window_start_;
    const auto from = static_cast<std::size_t>(position - source_start);
    const std::size_t to = std::min(source.size(), static_cast<std::size_t>(end_ - source_start));
    const PlainLinesLook look =
        LookAtPlainLines<false>(reinterpret_cast<const unsigned char*>(source.data()), from, to,
                                [](std::size_t, std::size_t) { return true; });
    longest = std::max(longest, look.longest);
    position = source_start + static_cast<std::int64_t>(look.line);
    // The look goes on in the next window from the line that the window's
    // end cut, unless these bytes reach the text's end.
    const bool last = file_ == nullptr || window_reaches_end_ ||
                      source_start + static_cast<std::int64_t>(to) >= end_ || position >= end_;
    if (last || (look.stopped && !look.at_edge)) break;
    refill = true;
  }
  // What was passed is plain ASCII: the reading by content need not look at
  // it again.
  if (deciding_ && position > checked_ && checked_ >= look_start) checked_ = position;
  return static_cast<std::int64_t>(longest);
}

std::size_t TextFile::ReadPlainLines(std::int64_t& position, std::span<std::string_view> lines) {
  if (lines.empty() || position < 0 || position >= end_) return 0;
  bool file_ends = false;
  Bytes(position, TextReadBytes(utf8_), file_ends);
  const std::string_view source = file_ == nullptr ? memory_ : std::string_view(window_);
  const std::int64_t source_start = file_ == nullptr ? 0 : window_start_;
  const auto from = static_cast<std::size_t>(position - source_start);
  const std::size_t to = std::min(source.size(), static_cast<std::size_t>(end_ - source_start));
  std::size_t count = 0;
  const PlainLinesLook look = LookAtPlainLines<true>(reinterpret_cast<const unsigned char*>(source.data()),
                                                     from, to, [&](std::size_t start, std::size_t length) {
                                                       lines[count++] = source.substr(start, length);
                                                       return count < lines.size();
                                                     });
  const std::int64_t look_start = position;
  position = source_start + static_cast<std::int64_t>(look.line);
  if (look.text_ends) end_ = position;
  if (deciding_ && position > checked_ && checked_ >= look_start) checked_ = position;
  return count;
}

std::string_view TextFile::ReadLine(std::int64_t& position, LineMarks* marks) {
  bool file_ends = false;
  std::string_view bytes = Bytes(position, TextReadBytes(utf8_), file_ends);
  if (deciding_) {
    // All that the look for this line's end can reach is looked at first:
    // plain ASCII reads the same either way.
    LookAhead(position + static_cast<std::int64_t>(bytes.size()));
    if (utf8_) bytes = Bytes(position, TextReadBytes(utf8_), file_ends);
  }
  // Where the first code 26 is: searched once per window, not per line.
  const std::string_view source = file_ == nullptr ? memory_ : std::string_view(window_);
  const auto offset = static_cast<std::size_t>(bytes.data() - source.data());
  if (window_stop_source_ != source.data() || offset < window_stop_from_ ||
      (window_stop_ != std::string::npos && window_stop_ < offset)) {
    window_stop_ = source.find(kEndOfText, offset);
    window_stop_from_ = offset;
    window_stop_source_ = source.data();
  }
  const std::size_t first_stop =
      window_stop_ == std::string::npos ? std::string::npos : window_stop_ - offset;
  const LineBounds bounds = FindLine(bytes, file_ends, utf8_, first_stop);
  if (bounds.text_ends) end_ = position + static_cast<std::int64_t>(bounds.text_end);
  position += static_cast<std::int64_t>(bounds.advance);
  if (marks != nullptr) *marks = bounds.marks;
  return bytes.substr(0, bounds.length);
}

}  // namespace querno
