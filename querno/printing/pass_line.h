#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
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
  const char* Bytes(std::size_t pass, unsigned char code) const {
    return bytes_.data() + Slot(pass, code) * stride_;
  }
  // The index of the first of those bytes that is not 0; glyph_bytes()
  // when all are.
  std::size_t FirstDot(std::size_t pass, unsigned char code) const { return first_dot_[Slot(pass, code)]; }
  bool Blank(std::size_t pass, unsigned char code) const { return blank_[Slot(pass, code)] != 0; }
  // Blank() of the codes 0 to 255 in pass `pass`, 1 where blank.
  const std::uint8_t* BlankCodes(std::size_t pass) const { return blank_.data() + Slot(pass, 0); }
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
  std::vector<std::uint8_t> blank_;
};

// The pass data of one text column from the table (what PassLine makes),
// written at `at` from its byte `from` on (byte `from` at at[0]), for a
// column whose codes are `codes[0]` (line 1), `codes[step]` (line 2), ...,
// one for each of the P lines. Up to stride() zero bytes may be written past
// the data's end. Pre: the data's bytes before `from` are all 0.
inline void WritePassData(char* at, const char* codes, std::size_t step, const PassGlyphs& glyphs,
                          std::size_t pass, const PrintLayout& layout, std::size_t from = 0);

// The length of a pass's data, LeadDots + P x (H x R + N).
inline std::size_t PassDataBytes(const PassGlyphs& glyphs, const PrintLayout& layout);

// The index of the first byte of that data that is not 0 (PassDataBytes
// when the pass prints nothing), found from the codes.
inline std::size_t PassFirstDot(const char* codes, std::size_t step, const PassGlyphs& glyphs,
                                std::size_t pass, const PrintLayout& layout);

// PassLine from the table, into `out` after `headroom` bytes and with
// `tailroom` zero bytes after it; returns the length of the pass data.
std::size_t BuildPassLine(std::string& out, std::span<const std::string> lines, int k,
                          const PassGlyphs& glyphs, std::size_t pass, const PrintLayout& layout,
                          std::size_t headroom = 0, std::size_t tailroom = 0);
// The same from the codes of one text column, line 1 first (a code for
// each of the P lines: ' ' where a line is short).
std::size_t BuildPassLine(std::string& out, std::string_view column, const PassGlyphs& glyphs,
                          std::size_t pass, const PrintLayout& layout, std::size_t headroom = 0,
                          std::size_t tailroom = 0);

// The text columns of a strip, column k (from 1) at (k - 1) x P: each the
// codes of lines 1..P, ' ' where a line is short.
void TransposeStrip(std::span<const std::string> lines, int width, std::string& columns);

// The codes of a strip line by line, each line `width` codes (' ' where it
// is short): column k of line v at (v - 1) x width + k - 1, so that the
// column's codes are `width` apart (WritePassData's `step`).
void StripCodes(std::span<const std::string> lines, int width, std::string& codes);

// --- Implementation ------------------------------------------------------
// Here, so that the print run's loop over its passes inlines them.

namespace detail {

// Lines `first` .. P - 1 of a pass (line i is the page's line P - i), each
// as its whole table entry of kBlocks x 16 bytes (0: stride() bytes):
// glyph, gap and the zeros after them, which the next line's copy writes
// over.
template <std::size_t kBlocks>
inline void CopyLines(char* at, const char* codes, std::size_t step, const PassGlyphs& glyphs,
                      std::size_t pass, std::size_t first, std::size_t lines) {
  // Kept in locals: the stores through `at` may alias the table's fields.
  const std::size_t unit = glyphs.glyph_bytes() + glyphs.gap();
  const std::size_t stride = kBlocks > 0 ? kBlocks * 16 : glyphs.stride();
  const char* const table = glyphs.Bytes(pass, 0);
  const char* code = codes + (lines - 1 - first) * step;
  std::size_t i = first;
  if constexpr (kBlocks > 0) {
    // Four lines a turn: the loop's own work is less than the copies'.
    for (; i + 4 <= lines; i += 4, at += 4 * unit, code -= 4 * step) {
      const char* from0 = table + static_cast<unsigned char>(code[0]) * stride;
      const char* from1 = table + static_cast<unsigned char>(*(code - step)) * stride;
      const char* from2 = table + static_cast<unsigned char>(*(code - 2 * step)) * stride;
      const char* from3 = table + static_cast<unsigned char>(*(code - 3 * step)) * stride;
      std::memcpy(at, from0, kBlocks * 16);
      std::memcpy(at + unit, from1, kBlocks * 16);
      std::memcpy(at + 2 * unit, from2, kBlocks * 16);
      std::memcpy(at + 3 * unit, from3, kBlocks * 16);
    }
  }
  for (; i < lines; ++i, at += unit, code -= step) {
    const char* from = table + static_cast<unsigned char>(*code) * stride;
    if constexpr (kBlocks > 0) {
      std::memcpy(at, from, kBlocks * 16);
    } else {
      for (std::size_t b = 0; b < stride; b += 16) std::memcpy(at + b, from + b, 16);
    }
  }
}

}  // namespace detail

inline std::size_t PassDataBytes(const PassGlyphs& glyphs, const PrintLayout& layout) {
  return static_cast<std::size_t>(std::max(0, layout.lead_dots)) +
         static_cast<std::size_t>(std::max(0, layout.lines_per_page)) * (glyphs.glyph_bytes() + glyphs.gap());
}

inline std::size_t PassFirstDot(const char* codes, std::size_t step, const PassGlyphs& glyphs,
                                std::size_t pass, const PrintLayout& layout) {
  const std::size_t lead = static_cast<std::size_t>(std::max(0, layout.lead_dots));
  const std::size_t unit = glyphs.glyph_bytes() + glyphs.gap();
  const auto lines = static_cast<std::size_t>(std::max(0, layout.lines_per_page));
  if (lines == 0) return lead;
  const std::uint8_t* const blank = glyphs.BlankCodes(pass);
  const char* code = codes + (lines - 1) * step;
  // Most passes print on their first line.
  if (const std::size_t dot = glyphs.FirstDot(pass, static_cast<unsigned char>(*code));
      dot < glyphs.glyph_bytes())
    return lead + dot;
  std::size_t i = 1;
  code -= step;
  // Then eight lines a look, without a branch for each: a pass may print
  // nothing on most of its lines, or on all of them.
  for (; i + 8 <= lines; i += 8, code -= 8 * step) {
    unsigned all = 1;
    for (std::size_t j = 0; j < 8; ++j) all &= blank[static_cast<unsigned char>(*(code - j * step))];
    if (all == 0) break;
  }
  for (; i < lines; ++i, code -= step) {
    const std::size_t dot = glyphs.FirstDot(pass, static_cast<unsigned char>(*code));
    if (dot < glyphs.glyph_bytes()) return lead + i * unit + dot;
  }
  return lead + lines * unit;
}

inline void WritePassData(char* at, const char* codes, std::size_t step, const PassGlyphs& glyphs,
                          std::size_t pass, const PrintLayout& layout, std::size_t from) {
  const std::size_t lead = static_cast<std::size_t>(std::max(0, layout.lead_dots));
  const std::size_t unit = glyphs.glyph_bytes() + glyphs.gap();
  const auto lines = static_cast<std::size_t>(std::max(0, layout.lines_per_page));
  const std::size_t size = lead + lines * unit;
  if (from >= size) return;
  std::size_t first = 0;
  if (from < lead) {
    std::memset(at, 0, lead - from);
    at += lead - from;
  } else if (unit > 0) {
    // From the middle of a line: the rest of its entry.
    first = (from - lead) / unit;
    const std::size_t offset = (from - lead) % unit;
    if (offset > 0) {
      const char* entry = glyphs.Bytes(pass, static_cast<unsigned char>(codes[(lines - 1 - first) * step]));
      std::memcpy(at, entry + offset, unit - offset);
      at += unit - offset;
      ++first;
    }
  }
  if (unit == 0) return;
  switch (glyphs.stride() / 16) {
    case 1:
      detail::CopyLines<1>(at, codes, step, glyphs, pass, first, lines);
      break;
    case 2:
      detail::CopyLines<2>(at, codes, step, glyphs, pass, first, lines);
      break;
    case 3:
      detail::CopyLines<3>(at, codes, step, glyphs, pass, first, lines);
      break;
    case 4:
      detail::CopyLines<4>(at, codes, step, glyphs, pass, first, lines);
      break;
    default:
      detail::CopyLines<0>(at, codes, step, glyphs, pass, first, lines);
      break;
  }
}

}  // namespace querno
