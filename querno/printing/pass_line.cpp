/*
 * Makes the data of one pass across the paper by two routes: straight from the font, or by block
 * copies from the table that PassGlyphs fills beforehand with an entry for each pass and code. On
 * the table route, the overload taking lines gathers one text column and hands it to the overload
 * taking codes, which sizes the buffer and lets WritePassData fill it. A table serves only the
 * layout and plan it was built with, since glyph size and gap are fixed then. TransposeStrip and
 * StripCodes lay out a whole strip's codes, by column or by line.
 */
#include "querno/printing/pass_line.h"

#include <algorithm>
#include <cstring>

#include "querno/printing/glyph_pass.h"

namespace querno {

namespace {

// The cast keeps codes above 127 positive where char is signed: byte 0x80 gives 128, not -128.
int CodeAt(std::span<const std::string> lines, std::size_t index, std::size_t column) {
  if (index < lines.size() && column < lines[index].size())
    return static_cast<unsigned char>(lines[index][column]);
  return ' ';
}

}  // namespace

void BuildPassLine(std::string& out, std::span<const std::string> lines, int k, int b, int s,
                   const PrintLayout& layout, const Font& font) {
  out.clear();
  out.append(static_cast<std::size_t>(std::max(0, layout.lead_dots)), '\0');
  // A k below 1 would wrap round as an unsigned index; it is held at column 0 here, and the loop
  // then takes spaces instead of text.
  const auto column = static_cast<std::size_t>(std::max(k, 1) - 1);
  const auto gap = static_cast<std::size_t>(std::max(0, layout.between_lines));
  for (int v = layout.lines_per_page; v >= 1; --v) {
    const int code = k >= 1 ? CodeAt(lines, static_cast<std::size_t>(v - 1), column) : ' ';
    AppendGlyphPassBytes(out, font, code, b, s, layout.width_magnification, layout.height_magnification);
    out.append(gap, '\0');
  }
}

std::string PassLine(std::span<const std::string> lines, int k, int b, int s, const PrintLayout& layout,
                     const Font& font) {
  std::string out;
  BuildPassLine(out, lines, k, b, s, layout, font);
  return out;
}

PassGlyphs::PassGlyphs(const Font& font, const PrintLayout& layout, const std::vector<Pass>& plan) {
  glyph_bytes_ =
      static_cast<std::size_t>(std::max(0, Rows(font.header)) * std::max(0, layout.height_magnification));
  gap_ = static_cast<std::size_t>(std::max(0, layout.between_lines));
  // With 16 glyph bytes and a gap of 2 this is (18 + 15) / 16 * 16 = 32.
  stride_ = (glyph_bytes_ + gap_ + 15) / 16 * 16;
  bytes_.reserve(plan.size() * 256 * stride_);
  first_dot_.reserve(plan.size() * 256);
  blank_.reserve(plan.size() * 256);
  for (const Pass& pass : plan) {
    for (int code = 0; code < 256; ++code) {
      const std::size_t before = bytes_.size();
      AppendGlyphPassBytes(bytes_, font, code, pass.band, pass.sub_pass, layout.width_magnification,
                           layout.height_magnification);
      // Pads the entry to the full stride, so that entry pass * 256 + code starts at that number
      // times stride_.
      bytes_.resize(before + stride_, '\0');
      const auto glyph = std::string_view(bytes_).substr(before, glyph_bytes_);
      // An all-zero glyph makes the search return npos, which min turns into glyph_bytes_; the
      // blank flag below tests for just that value.
      first_dot_.push_back(static_cast<std::uint32_t>(std::min(glyph.find_first_not_of('\0'), glyph_bytes_)));
      blank_.push_back(first_dot_.back() == glyph_bytes_ ? 1 : 0);
    }
  }
}

std::size_t BuildPassLine(std::string& out, std::string_view column, const PassGlyphs& glyphs,
                          std::size_t pass, const PrintLayout& layout, std::size_t headroom,
                          std::size_t tailroom) {
  const auto lines_per_page = static_cast<std::size_t>(std::max(0, layout.lines_per_page));
  std::string padded;
  if (column.size() < lines_per_page) {
    // WritePassData reads a code for each line without checking a length, so a short column is
    // filled up with spaces first. `padded` must outlive the view that now points at it.
    padded.assign(column);
    padded.resize(lines_per_page, ' ');
    column = padded;
  }
  const std::size_t size = PassDataBytes(glyphs, layout);
  // Every byte of the data is written; the copies of whole table entries
  // may reach stride() bytes past it.
  out.resize(headroom + size + std::max(glyphs.stride(), tailroom));
  WritePassData(out.data() + headroom, column.data(), 1, glyphs, pass, layout);
  // Cuts off the room lent to the block copies. The headroom is not written here: in a reused
  // buffer it may still hold old bytes, which the caller has to set.
  out.resize(headroom + size + tailroom);
  std::memset(out.data() + headroom + size, 0, tailroom);
  return size;
}

std::size_t BuildPassLine(std::string& out, std::span<const std::string> lines, int k,
                          const PassGlyphs& glyphs, std::size_t pass, const PrintLayout& layout,
                          std::size_t headroom, std::size_t tailroom) {
  std::string column;
  const auto lines_per_page = static_cast<std::size_t>(std::max(0, layout.lines_per_page));
  const auto index = static_cast<std::size_t>(std::max(k, 1) - 1);
  for (std::size_t v = 0; v < lines_per_page; ++v) {
    column.push_back(k >= 1 ? static_cast<char>(CodeAt(lines, v, index)) : ' ');
  }
  return BuildPassLine(out, column, glyphs, pass, layout, headroom, tailroom);
}

// Lines "ab" and "c" at width 2 give "acb ": column 1 is "ac", column 2 is "b ". The distance
// between columns is lines.size(), and text beyond `width` is dropped.
void TransposeStrip(std::span<const std::string> lines, int width, std::string& columns) {
  const std::size_t p = lines.size();
  const auto w = static_cast<std::size_t>(std::max(0, width));
  columns.assign(w * p, ' ');
  for (std::size_t v = 0; v < p; ++v) {
    const std::string& line = lines[v];
    const std::size_t shown = std::min(line.size(), w);
    for (std::size_t k = 0; k < shown; ++k) columns[k * p + v] = line[k];
  }
}

}  // namespace querno

namespace querno {

void StripCodes(std::span<const std::string> lines, int width, std::string& codes) {
  const auto w = static_cast<std::size_t>(std::max(0, width));
  // The resize leaves old codes in place; the copy and the fill below together overwrite all `w`
  // positions of each line. Lines "ab" and "c" at width 2 give "abc ".
  codes.resize(w * lines.size());
  char* at = codes.data();
  for (const std::string& line : lines) {
    const std::size_t shown = std::min(line.size(), w);
    std::copy_n(line.data(), shown, at);
    std::fill_n(at + shown, w - shown, ' ');
    at += w;
  }
}

}  // namespace querno
