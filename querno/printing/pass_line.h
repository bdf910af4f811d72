#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "querno/fonts/font.h"
#include "querno/printing/pass_plan.h"
#include "querno/printing/print_layout.h"

namespace querno {

// The graphics bytes of one pass across the paper: lead dots zero bytes,
// then for each page line V from LinesPerPage down to 1 the pass bytes of
// its k-th character (a space when the line is shorter, or missing from
// `lines`) followed by N zero bytes. The last line comes first and the
// glyph rows are reversed, which turns the page through 90 degrees.
// `lines[0]` is line 1; k counts from 1.
std::string PassLine(std::span<const std::string> lines, int k, int b, int s, const PrintLayout& layout,
                     const Font& font);
// The same into `out`, for a reused buffer.
void BuildPassLine(std::string& out, std::span<const std::string> lines, int k, int b, int s,
                   const PrintLayout& layout, const Font& font);

// The GlyphPassBytes of every character code for every pass of a plan,
// made once per print run: the print run builds each PassLine from them,
// which is the same as asking GlyphPassBytes line by line.
class PassGlyphs {
 public:
  PassGlyphs(const Font& font, const PrintLayout& layout, const std::vector<Pass>& plan);

  // The R x H bytes of `code` in pass number `pass` (0-based index into
  // the plan), followed by zeros up to stride().
  const char* Bytes(std::size_t pass, unsigned char code) const { return bytes_.data() + Slot(pass, code) * stride_; }
  // The index of the first of those bytes that is not 0; glyph_bytes()
  // when all are.
  std::size_t FirstDot(std::size_t pass, unsigned char code) const { return first_dot_[Slot(pass, code)]; }
  bool Blank(std::size_t pass, unsigned char code) const { return FirstDot(pass, code) == glyph_bytes_; }
  std::size_t glyph_bytes() const { return glyph_bytes_; }
  // The blank dots between two lines (PrintLayout::between_lines).
  std::size_t gap() const { return gap_; }
  // The glyph bytes and the gap after them rounded up to whole 16-byte
  // blocks, which are copied whole: a glyph's copy writes the gap too.
  std::size_t stride() const { return stride_; }

 private:
  static std::size_t Slot(std::size_t pass, unsigned char code) { return pass * 256 + code; }

  std::size_t glyph_bytes_ = 0;
  std::size_t gap_ = 0;
  std::size_t stride_ = 0;
  std::string bytes_;
  std::vector<std::uint32_t> first_dot_;
};

// The pass data of one text column from the table (what PassLine makes),
// written at `at` from its byte `from` on (byte `from` at at[0]), for a
// column whose codes are `codes[0]` (line 1), `codes[step]` (line 2), ...,
// one for each of the P lines. Up to stride() zero bytes may be written past
// the data's end. Pre: the data's bytes before `from` are all 0.
void WritePassData(char* at, const char* codes, std::size_t step, const PassGlyphs& glyphs, std::size_t pass,
                   const PrintLayout& layout, std::size_t from = 0);

// The length of a pass's data, LeadDots + P x (H x R + N).
std::size_t PassDataBytes(const PassGlyphs& glyphs, const PrintLayout& layout);

// The index of the first byte of that data that is not 0 (PassDataBytes
// when the pass prints nothing), found from the codes.
std::size_t PassFirstDot(const char* codes, std::size_t step, const PassGlyphs& glyphs, std::size_t pass,
                         const PrintLayout& layout);

// PassLine from the table, into `out` after `headroom` bytes and with
// `tailroom` zero bytes after it; returns the length of the pass data.
std::size_t BuildPassLine(std::string& out, std::span<const std::string> lines, int k, const PassGlyphs& glyphs,
                          std::size_t pass, const PrintLayout& layout, std::size_t headroom = 0,
                          std::size_t tailroom = 0);
// The same from the codes of one text column, line 1 first (a code for
// each of the P lines: ' ' where a line is short).
std::size_t BuildPassLine(std::string& out, std::string_view column, const PassGlyphs& glyphs, std::size_t pass,
                          const PrintLayout& layout, std::size_t headroom = 0, std::size_t tailroom = 0);

// The text columns of a strip, column k (from 1) at (k - 1) x P: each the
// codes of lines 1..P, ' ' where a line is short.
void TransposeStrip(std::span<const std::string> lines, int width, std::string& columns);

// The codes of a strip line by line, each line `width` codes (' ' where it
// is short): column k of line v at (v - 1) x width + k - 1, so that the
// column's codes are `width` apart (WritePassData's `step`).
void StripCodes(std::span<const std::string> lines, int width, std::string& codes);

}  // namespace querno
