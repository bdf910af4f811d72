#pragma once

#include <cstdint>
#include <string_view>

#include "querno/printing/output_strings.h"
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
// the feed counter.
void SendPass(OutputStrings& out, std::int64_t& feed_counter, int n, std::string_view data, const PrintLayout& layout);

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
