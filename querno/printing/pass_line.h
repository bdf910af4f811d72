#pragma once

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
  bool Blank(std::size_t pass, unsigned char code) const { return blank_[Slot(pass, code)] != 0; }
  std::size_t glyph_bytes() const { return glyph_bytes_; }
  // The glyph bytes rounded up to whole 16-byte blocks, which are copied whole.
  std::size_t stride() const { return stride_; }

 private:
  static std::size_t Slot(std::size_t pass, unsigned char code) { return pass * 256 + code; }

  std::size_t glyph_bytes_ = 0;
  std::size_t stride_ = 0;
  std::string bytes_;
  std::vector<char> blank_;
};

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

}  // namespace querno
