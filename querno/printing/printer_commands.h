#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "querno/printing/output_strings.h"
#include "querno/printing/pass_line.h"
#include "querno/printing/print_layout.h"

namespace querno {

// The Epson ESC/P commands of the print run, grouped into output strings:
//   CAN DEL            24 127     clear the printer's line buffer (run start)
//   ESC U 1            27 85 1    unidirectional printing (every page, every strip)
//   ESC O              27 79      no skip over the perforation
//   ESC 3 n            27 51 n    line spacing of n feed units
//   ESC L nL nH data   27 76 ...  120-dpi graphics, nL + 256 nH bytes
//   spaces             32         blank lead of a pass at 10 per inch (12 dots each)
//   CR, LF, FF         13 10 12
//   ESC 2              27 50      1/6-inch line spacing (run end)
//
// `feed_counter` is the feed units advanced since the top of the current
// sheet. (32 bits on the original machine; 64 here, so that long glued runs
// cannot wrap it.)

// One pass: ESC 3 n; the leading whole blocks of 12 zero bytes of `data` as
// spaces (printhead fast only); ESC L with the rest, unless the rest is all
// zero; CR LF. Double strike prints the pass twice, a CR between. Adds n to
// the feed counter. The same encoder as EncodePass's, over the bytes
// `data` instead of the glyph table.
void SendPass(OutputStrings& out, std::int64_t& feed_counter, int n, std::string_view data,
              const PrintLayout& layout);

// The index of the first byte of `data` that is not 0, or its size.
std::size_t FirstNonZero(std::string_view data);

// The output strings of one pass (see SendPass), written one after
// another: what EncodePass wrote.
struct EncodedPass {
  static constexpr std::size_t kMostStrings = 6;
  std::uint32_t ends[kMostStrings] = {};  // where each string ends, from the first byte written
  std::size_t count = 0;
  std::size_t bytes() const { return count == 0 ? 0 : ends[count - 1]; }
  std::string_view String(const char* at, std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends[i - 1];
    return std::string_view(at + begin, ends[i] - begin);
  }
};

// The room EncodePass may write into: the strings of the longest pass, and
// the zeros a whole table entry's copy writes past the data.
std::size_t EncodedPassRoom(const PassGlyphs& glyphs, const PrintLayout& layout);

// The print run's encoder: the output strings of the pass `pass` of the
// text column whose codes are codes[0], codes[step], ... (lines 1 to P; see
// WritePassData), its data built from the table straight into the strings,
// written at `at` (EncodedPassRoom bytes) for the run to send from there.
// Adds `n` to the feed counter.
EncodedPass EncodePass(char* at, std::int64_t& feed_counter, int n, const char* codes, std::size_t step,
                       const PassGlyphs& glyphs, std::size_t pass, const PrintLayout& layout);

// To the top of the next sheet: FF when the page length is 0; otherwise
// line feeds of at most 255 units up to the page length, then ESC 3 21.
// The counter becomes 0.
void FeedToNextPage(OutputStrings& out, std::int64_t& feed_counter, const PrintLayout& layout);

// On a fresh sheet: feeds the left margin (against a sheet of 11 inches
// when the page length is 0) and sets the counter to it.
void FeedLeftMargin(OutputStrings& out, std::int64_t& feed_counter, const PrintLayout& layout);

// CAN DEL and the expanded printer start string, as one output string.
void StartOfRunBytes(OutputStrings& out, std::string_view printer_init);
// ESC U 1, then ESC O.
void StartOfPageBytes(OutputStrings& out);
// ESC 2 CR, then the expanded printer end string.
void EndOfRunBytes(OutputStrings& out, std::string_view printer_term);

}  // namespace querno
