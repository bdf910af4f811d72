#include "preview/sheet_raster.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <memory>

namespace preview {
namespace {

// Dot centres are placed to the nearest 1/8 pixel; each of the 64 phases
// has its own stamp.
constexpr int kPhases = 8;
constexpr int kBandRows = 32;
// The codes of one piece of a packed row (kPieceBytes bytes of 4 pixels).
constexpr std::size_t kBandPiece = kPieceBytes * 4;
// Dots are drawn at most 1/4 inch wide (a pin is about 1/70).
constexpr int kLargestDot = kUnitsPerInch / 4;

int PixelsFor(std::int64_t units, int dpi) {
  return static_cast<int>((units * dpi + kUnitsPerInch - 1) / kUnitsPerInch);
}

int FloorDiv(std::int64_t value, int divisor) {
  return static_cast<int>(value >= 0 ? value / divisor : (value - divisor + 1) / divisor);
}

// The ink level whose grey comes nearest to a pixel `coverage` (0 to 1)
// covered by a dot that leaves at most `full_level`: a dot struck once
// leaves 85 % of the ink of one struck again; a mark of the paper (a
// sprocket hole, a perforation) shows as the lightest grey.
std::uint8_t LevelOf(double coverage, int full_level) {
  if (full_level < kSingleStrikeInk) return coverage >= 0.25 ? static_cast<std::uint8_t>(full_level) : 0;
  const double ink = coverage * (full_level == kFullInk ? 255.0 : 215.0);
  const double grey = 255.0 - ink;
  int best = 0;
  for (int level = 1; level <= full_level; ++level) {
    if (std::abs(kInkGreys[static_cast<std::size_t>(level)] - grey) <
        std::abs(kInkGreys[static_cast<std::size_t>(best)] - grey)) {
      best = level;
    }
  }
  return static_cast<std::uint8_t>(best);
}

// Ink levels held as codes that combine by OR: level n is n low bits set
// (0, 1, 3, 7), so where dots overlap the darker one shows, and eight
// pixels are inked with one 64-bit OR.
constexpr std::uint8_t CodeOf(int level) {
  return static_cast<std::uint8_t>((1 << level) - 1);
}

// The codes of one dot size and strength, for each of the 64 places of its
// centre within a pixel. Each stamp row is padded to whole 8-byte words.
class DotStamps {
 public:
  DotStamps(double radius, int full_level)
      : reach_(static_cast<int>(std::ceil(radius + 1.0))), size_(2 * reach_ + 1), words_((size_ + 7) / 8) {
    codes_.resize(static_cast<std::size_t>(kPhases * kPhases * size_ * words_));
    inked_rows_.resize(static_cast<std::size_t>(kPhases * kPhases));
    for (int phase_y = 0; phase_y < kPhases; ++phase_y) {
      for (int phase_x = 0; phase_x < kPhases; ++phase_x) {
        const int phase = phase_y * kPhases + phase_x;
        const double cx = static_cast<double>(phase_x) / kPhases;
        const double cy = static_cast<double>(phase_y) / kPhases;
        for (int j = 0; j < size_; ++j) {
          auto* row = reinterpret_cast<std::uint8_t*>(
              &codes_[static_cast<std::size_t>((phase * size_ + j) * words_)]);
          bool inked = false;
          for (int i = 0; i < size_; ++i) {
            const double dx = i - reach_ + 0.5 - cx;
            const double dy = j - reach_ + 0.5 - cy;
            // Distance-based coverage: full inside the circle, falling off
            // linearly over one pixel at its edge.
            const double coverage = std::clamp(radius + 0.5 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
            row[i] = CodeOf(LevelOf(coverage, full_level));
            inked = inked || row[i] != 0;
          }
          // A disc's rows with ink follow one another.
          Rows& rows = inked_rows_[static_cast<std::size_t>(phase)];
          if (inked && rows.first == rows.end) rows.first = static_cast<std::uint8_t>(j);
          if (inked) rows.end = static_cast<std::uint8_t>(j + 1);
        }
      }
    }
  }

  int reach() const { return reach_; }
  int size() const { return size_; }
  int words() const { return words_; }
  const std::uint64_t* Row(int phase, int row) const {
    return &codes_[static_cast<std::size_t>((phase * size_ + row) * words_)];
  }
  // The rows of a phase's stamp that hold ink.
  struct Rows {
    std::uint8_t first = 0;
    std::uint8_t end = 0;
  };
  Rows InkedRows(int phase) const { return inked_rows_[static_cast<std::size_t>(phase)]; }

 private:
  int reach_;
  int size_;
  int words_;
  std::vector<std::uint64_t> codes_;
  std::vector<Rows> inked_rows_;
};

// One dot where the picture gets it: the top left pixel of its stamp.
struct Placement {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::uint16_t stamp = 0;
  std::uint8_t phase = 0;
};

}  // namespace

class SheetPainter::Painter {
 public:
  void Draw(const Sheet& sheet, const RenderOptions& options, PictureRows& out);

 private:
  // strength: a dot struck once (kSingleStrikeInk), again (kFullInk), or a
  // mark of the paper (1).
  std::uint16_t StampFor(int diameter, int strength);
  void Place(const Sheet& sheet, const RenderOptions& options, const PictureLayout& layout);
  // The holes and perforations of tractor paper around `sheet`, as dots of
  // strength 0.
  void MarkTractorPaper(const Sheet& sheet);
  void PaintBand(int band_top, int band_rows, std::size_t first, std::size_t end);
  // Packs the band's rows from `from` to `to`, clearing them for the next
  // band, and hands them on.
  void HandOn(int from, int to, PictureRows& out);
  // Makes the buffers fit a picture `width` wide, all bare.
  void PrepareBuffers(const PictureLayout& layout);

  struct StampKey {
    int diameter;
    int strength;
  };
  int dpi_ = 0;
  int width_ = 0;
  std::vector<StampKey> stamp_keys_;
  std::vector<std::unique_ptr<DotStamps>> stamps_;
  int largest_stamp_ = 1;
  std::vector<Placement> placements_;
  std::vector<Placement> sorted_;  // the counting sort's other half
  std::vector<Dot> marks_;         // of tractor paper
  std::vector<std::uint32_t> row_starts_;
  // No stamp at this resolution reaches further above its dot's row.
  int largest_possible_stamp_ = 0;
  // The band: one code per pixel, with room on both sides of each row for
  // the part of a stamp that lies beyond the picture's edge. Its rows are
  // cut into pieces of kBandPiece codes; band_pieces_ marks those a stamp
  // reached in any row (band_piece_words_ words), band_rows_ the rows.
  // Both margins are whole pieces, so the picture's pixel 0 starts a
  // piece.
  std::vector<std::uint8_t> band_;
  std::size_t stride_ = 0;
  std::size_t margin_ = 0;  // codes before a row's first pixel
  std::vector<std::uint64_t> band_pieces_;
  std::size_t band_piece_words_ = 0;
  std::uint64_t band_rows_ = 0;
  // The packed rows handed on, all 0 but while they are handed on, and
  // their piece masks.
  std::vector<std::uint8_t> packed_;
  std::size_t packed_row_bytes_ = 0;
  std::vector<std::uint64_t> packed_pieces_;
  std::size_t packed_piece_words_ = 0;
  // False from the first dot painted until the band is handed on: a sheet
  // cut short (a write that failed) leaves the buffers to be cleared.
  bool buffers_bare_ = false;
};

std::uint16_t SheetPainter::Painter::StampFor(int diameter, int strength) {
  for (std::size_t i = 0; i < stamp_keys_.size(); ++i) {
    if (stamp_keys_[i].diameter == diameter && stamp_keys_[i].strength == strength) {
      return static_cast<std::uint16_t>(i);
    }
  }
  const double radius = static_cast<double>(diameter) * dpi_ / kUnitsPerInch / 2.0;
  stamp_keys_.push_back(StampKey{diameter, strength});
  stamps_.push_back(std::make_unique<DotStamps>(radius, strength));
  largest_stamp_ = std::max(largest_stamp_, stamps_.back()->size());
  return static_cast<std::uint16_t>(stamps_.size() - 1);
}

void SheetPainter::Painter::Place(const Sheet& sheet, const RenderOptions& options,
                                  const PictureLayout& layout) {
  const std::int64_t across = options.upright ? layout.height : layout.width;
  const int default_diameter = 3 * kUnitsPerInch / sheet.feed_units_per_inch;
  const std::int64_t shift = options.tractor ? kTractorStrip : 0;  // the sheet lies between the strips
  std::uint16_t last_stamp = 0;
  StampKey last_key{-1, 0};
  // Where a dot goes, with its stamp; false when no pixel of it is on the
  // picture.
  auto place = [&](const Dot& dot, std::int64_t x, Placement& placement) {
    const int diameter = dot.diameter > 0 ? std::min<int>(dot.diameter, kLargestDot) : default_diameter;
    const int strength = dot.strikes == 0 ? 1 : dot.strikes > 1 ? kFullInk : kSingleStrikeInk;
    if (diameter != last_key.diameter || strength != last_key.strength) {
      last_key = StampKey{diameter, strength};
      last_stamp = StampFor(diameter, strength);
    }
    const DotStamps& stamp = *stamps_[last_stamp];
    // The print position is the dot's left (top) edge, so that a dot at the
    // edge of the paper lies on it; its centre is placed to the nearest
    // 1/8 pixel of the unturned sheet, and then turned, so an upright
    // picture is exactly the turned picture: q = round((x + d / 2) * dpi /
    // 2160 * 8), in whole numbers.
    const std::int64_t qx = FloorDiv((2 * x + diameter) * dpi_ * kPhases + kUnitsPerInch, 2 * kUnitsPerInch);
    const std::int64_t qy =
        FloorDiv((2 * std::int64_t{dot.y} + diameter) * dpi_ * kPhases + kUnitsPerInch, 2 * kUnitsPerInch);
    const std::int64_t qu = options.upright ? qy : qx;
    const std::int64_t qv = options.upright ? across * kPhases - qx : qy;
    const int pixel_x = FloorDiv(qu, kPhases);
    const int pixel_y = FloorDiv(qv, kPhases);
    placement.left = pixel_x - stamp.reach();
    placement.top = pixel_y - stamp.reach();
    placement.stamp = last_stamp;
    placement.phase = static_cast<std::uint8_t>((qv - std::int64_t{pixel_y} * kPhases) * kPhases +
                                                (qu - std::int64_t{pixel_x} * kPhases));
    return placement.left + stamp.size() > 0 && placement.left < layout.width &&
           placement.top + stamp.size() > 0 && placement.top < layout.height;
  };
  // By top row. The dots of a sheet come sorted by their row already, so
  // their placements mostly are too (not upright); otherwise (upright, the
  // rows turned into columns) they are sorted by counting.
  placements_.clear();
  placements_.reserve(sheet.dots.size());
  bool sorted = true;
  Placement placement;
  for (const Dot& dot : sheet.dots) {
    if (!place(dot, dot.x + shift, placement)) continue;
    sorted = sorted && (placements_.empty() || placements_.back().top <= placement.top);
    placements_.push_back(placement);
  }
  if (options.tractor) {
    MarkTractorPaper(sheet);
    for (const Dot& mark : marks_) {
      if (!place(mark, mark.x, placement)) continue;
      sorted = sorted && (placements_.empty() || placements_.back().top <= placement.top);
      placements_.push_back(placement);
    }
  }
  if (sorted) return;
  const int least_top = -largest_possible_stamp_;
  row_starts_.assign(static_cast<std::size_t>(layout.height - least_top) + 1, 0);
  for (const Placement& p : placements_) ++row_starts_[static_cast<std::size_t>(p.top - least_top) + 1];
  for (std::size_t row = 1; row < row_starts_.size(); ++row) row_starts_[row] += row_starts_[row - 1];
  sorted_.resize(placements_.size());
  for (const Placement& p : placements_)
    sorted_[row_starts_[static_cast<std::size_t>(p.top - least_top)]++] = p;
  placements_.swap(sorted_);
}

void SheetPainter::Painter::MarkTractorPaper(const Sheet& sheet) {
  marks_.clear();
  const std::int32_t width = std::max(sheet.width, 1) + 2 * kTractorStrip;
  // Sprocket holes down both strips.
  for (std::int32_t y = kTractorStrip / 2 - kSprocketHole / 2; y < sheet.length; y += kTractorStrip) {
    for (const std::int32_t centre : {kTractorStrip / 2, width - kTractorStrip / 2}) {
      marks_.push_back(Dot{centre - kSprocketHole / 2, y, 0, static_cast<std::uint16_t>(kSprocketHole)});
    }
  }
  // Perforations: dashes of 1/16 inch with gaps as long, of small dots.
  constexpr std::int32_t kDash = kUnitsPerInch / 16;
  constexpr std::int32_t kMark = kUnitsPerInch / 60;
  constexpr std::int32_t kStep = kMark / 2;
  for (std::int32_t along = 0; along < sheet.length; along += kStep) {
    if ((along / kDash) % 2 != 0) continue;
    for (const std::int32_t x : {kTractorStrip - kMark / 2, width - kTractorStrip - kMark / 2}) {
      marks_.push_back(Dot{x, along, 0, static_cast<std::uint16_t>(kMark)});
    }
  }
  for (std::int32_t along = 0; along < width; along += kStep) {
    if ((along / kDash) % 2 != 0) continue;
    for (const std::int32_t y : {-kMark / 2, sheet.length - kMark / 2}) {
      marks_.push_back(Dot{along, y, 0, static_cast<std::uint16_t>(kMark)});
    }
  }
}

void SheetPainter::Painter::PaintBand(int band_top, int band_rows, std::size_t first, std::size_t end) {
  // Locals: the stores into the band could alias any member.
  std::uint8_t* const band = band_.data();
  const std::size_t stride = stride_;
  const std::size_t margin = margin_;
  std::uint64_t* const band_pieces = band_pieces_.data();
  std::uint64_t band_rows_inked = band_rows_;
  const Placement* const placements = placements_.data();
  const std::unique_ptr<DotStamps>* const stamps = stamps_.data();
  const int band_bottom = band_top + band_rows;
  for (std::size_t index = first; index < end; ++index) {
    const Placement& p = placements[index];
    const DotStamps& stamp = *stamps[p.stamp];
    const DotStamps::Rows inked = stamp.InkedRows(p.phase);
    const int row_from = std::max<int>(inked.first, band_top - p.top);
    const int row_to = std::min<int>(inked.end, band_bottom - p.top);
    if (row_from >= row_to) continue;
    const auto band_row = static_cast<std::size_t>(p.top + row_from - band_top);
    const std::size_t column = margin + static_cast<std::size_t>(p.left);  // p.left >= -stamp.size()
    band_rows_inked |= ((std::uint64_t{2} << (row_to - row_from - 1)) - 1) << band_row;
    // The pieces its codes reach (the padding of its words is 0).
    const std::size_t first_piece = column / kBandPiece;
    const std::size_t last_piece = (column + static_cast<std::size_t>(stamp.size()) - 1) / kBandPiece;
    if (first_piece / 64 == last_piece / 64) {
      band_pieces[first_piece / 64] |= ((std::uint64_t{2} << (last_piece - first_piece)) - 1)
                                       << (first_piece % 64);
    } else {
      for (std::size_t piece = first_piece; piece <= last_piece; ++piece) {
        band_pieces[piece / 64] |= std::uint64_t{1} << (piece % 64);
      }
    }
    std::uint8_t* cells = band + band_row * stride + column;
    const std::uint64_t* codes = stamp.Row(p.phase, row_from);
    const int words = stamp.words();
    if (words == 1) {
      for (int j = row_from; j < row_to; ++j, cells += stride, ++codes) {
        std::uint64_t word = 0;
        std::memcpy(&word, cells, 8);
        word |= *codes;
        std::memcpy(cells, &word, 8);
      }
      continue;
    }
    for (int j = row_from; j < row_to; ++j, cells += stride, codes += words) {
      for (int w = 0; w < words; ++w) {
        std::uint64_t word = 0;
        std::memcpy(&word, cells + 8 * w, 8);
        word |= codes[w];
        std::memcpy(cells + 8 * w, &word, 8);
      }
    }
  }
  band_rows_ = band_rows_inked;
}

namespace {

// Packs `count` codes (a multiple of 4, at most 64) into 2-bit levels, the
// first pixel in the high bits.
void PackCodes(const std::uint8_t* codes, std::uint8_t* packed, std::size_t count) {
  for (std::size_t i = 0; i < count / 4; ++i) {
    std::uint32_t four = 0;
    std::memcpy(&four, codes + 4 * i, 4);
    // The level of each code is the number of its bits.
    four = (four & 0x01010101u) + ((four >> 1) & 0x01010101u) + ((four >> 2) & 0x01010101u);
    // Four levels (0..3) from four bytes into one, the first pixel in
    // the high bits: the product gathers b0 << 6 | b1 << 4 | b2 << 2 | b3
    // in bits 24..31, the other partial products staying clear of them.
    packed[i] = static_cast<std::uint8_t>((four * 0x40100401u) >> 24);
  }
}

}  // namespace

void SheetPainter::Painter::HandOn(int from, int to, PictureRows& out) {
  const std::size_t row_bytes = packed_row_bytes_;
  const std::size_t first_pixel_piece = margin_ / kBandPiece;
  const std::size_t pixel_pieces = (static_cast<std::size_t>(width_) + kBandPiece - 1) / kBandPiece;
  const std::uint8_t last_byte_mask =
      width_ % 4 == 0 ? std::uint8_t{0xFF} : static_cast<std::uint8_t>(0xFF << (2 * (4 - width_ % 4)));
  for (int row = from; row < to; ++row) {
    std::uint8_t* codes = &band_[static_cast<std::size_t>(row) * stride_];
    std::uint8_t* packed = &packed_[static_cast<std::size_t>(row - from) * row_bytes];
    std::uint64_t* packed_pieces =
        &packed_pieces_[static_cast<std::size_t>(row - from) * packed_piece_words_];
    for (std::size_t w = 0; w < band_piece_words_; ++w) {
      for (std::uint64_t bits = band_pieces_[w]; bits != 0; bits &= bits - 1) {
        const std::size_t piece = w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
        std::uint8_t* piece_codes = codes + piece * kBandPiece;
        // The band's pieces are those of all its rows: this row may have
        // nothing in this one.
        std::uint64_t any = 0;
        for (std::size_t i = 0; i < kBandPiece; i += 8) {
          std::uint64_t word = 0;
          std::memcpy(&word, piece_codes + i, 8);
          any |= word;
        }
        if (any == 0) continue;
        // Pieces of the margins hold the parts of stamps beyond the
        // picture's edges: cleared, not drawn.
        if (piece >= first_pixel_piece && piece < first_pixel_piece + pixel_pieces) {
          const std::size_t q = piece - first_pixel_piece;
          const std::size_t bytes = std::min(kPieceBytes, row_bytes - q * kPieceBytes);
          PackCodes(piece_codes, packed + q * kPieceBytes, bytes * 4);
          packed_pieces[q / 64] |= std::uint64_t{1} << (q % 64);
        }
        std::memset(piece_codes, 0, kBandPiece);
      }
    }
    // The pixels past the last one are 0.
    packed[row_bytes - 1] &= last_byte_mask;
  }
  out.InkedRows(packed_.data(), to - from, packed_pieces_.data());
  // The packed rows are bare again for the next.
  for (int row = from; row < to; ++row) {
    std::uint8_t* packed = &packed_[static_cast<std::size_t>(row - from) * row_bytes];
    std::uint64_t* packed_pieces =
        &packed_pieces_[static_cast<std::size_t>(row - from) * packed_piece_words_];
    for (std::size_t w = 0; w < packed_piece_words_; ++w) {
      for (std::uint64_t bits = packed_pieces[w]; bits != 0; bits &= bits - 1) {
        const std::size_t q = w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
        if (q * kPieceBytes + kPieceBytes <= row_bytes) {
          std::memset(packed + q * kPieceBytes, 0, kPieceBytes);
        } else {
          std::memset(packed + q * kPieceBytes, 0, row_bytes - q * kPieceBytes);
        }
      }
      packed_pieces[w] = 0;
    }
  }
}

void SheetPainter::Painter::PrepareBuffers(const PictureLayout& layout) {
  // A stamp starts at most its size before the first pixel and its words
  // end at most its size plus 7 bytes after the last.
  const std::size_t margin =
      (static_cast<std::size_t>(largest_stamp_) + 8 + kBandPiece - 1) / kBandPiece * kBandPiece;
  const std::size_t stride =
      margin + (static_cast<std::size_t>(layout.width) + kBandPiece - 1) / kBandPiece * kBandPiece + margin;
  if (!buffers_bare_ || margin != margin_ || stride != stride_) {
    margin_ = margin;
    stride_ = stride;
    band_piece_words_ = (stride_ / kBandPiece + 63) / 64;
    band_.assign(stride_ * kBandRows, 0);
    band_pieces_.assign(band_piece_words_, 0);
    band_rows_ = 0;
  }
  if (!buffers_bare_ || layout.row_bytes() != packed_row_bytes_) {
    packed_row_bytes_ = layout.row_bytes();
    packed_piece_words_ = layout.piece_words();
    packed_.assign(packed_row_bytes_ * kBandRows, 0);
    packed_pieces_.assign(packed_piece_words_ * kBandRows, 0);
  }
}

void SheetPainter::Painter::Draw(const Sheet& sheet, const RenderOptions& options, PictureRows& out) {
  assert(options.dpi >= kMinDpi && options.dpi <= kMaxDpi);
  PictureLayout layout = PictureSizeOf(sheet, options);
  if (const int dpi = std::clamp(options.dpi, kMinDpi, kMaxDpi); dpi != dpi_) {
    // Stamps are made for one resolution.
    dpi_ = dpi;
    stamp_keys_.clear();
    stamps_.clear();
    largest_stamp_ = 1;
    // A stamp reaches the radius of the largest dot and a pixel beyond.
    largest_possible_stamp_ =
        2 * (static_cast<int>(static_cast<double>(kLargestDot) * dpi / kUnitsPerInch / 2.0) + 2) + 1;
  }
  width_ = layout.width;
  Place(sheet, options, layout);
  if (!placements_.empty()) {
    layout.ink_top = std::max(0, placements_.front().top);
    int bottom = 0;
    for (const Placement& p : placements_) bottom = std::max(bottom, p.top + stamps_[p.stamp]->size());
    layout.ink_bottom = std::min(layout.height, bottom);
  }
  out.Begin(layout);
  if (layout.ink_bottom <= layout.ink_top) return;

  PrepareBuffers(layout);
  buffers_bare_ = false;
  std::size_t first = 0;
  std::size_t end = 0;
  int band_top = layout.ink_top;
  while (band_top < layout.ink_bottom) {
    const int band_rows = std::min(kBandRows, layout.ink_bottom - band_top);
    // The dots that reach into the band: sorted by their top row, from the
    // first whose stamp ends below the band's top to the last that starts
    // above its bottom.
    while (first < placements_.size() && placements_[first].top + largest_stamp_ <= band_top) ++first;
    end = std::max(end, first);
    while (end < placements_.size() && placements_[end].top < band_top + band_rows) ++end;
    if (first == end) {
      // No dot reaches these rows: bare paper down to the next dot.
      const int next =
          end < placements_.size() ? std::min(placements_[end].top, layout.ink_bottom) : layout.ink_bottom;
      out.BlankRows(next - band_top);
      band_top = next;
      continue;
    }
    PaintBand(band_top, band_rows, first, end);
    // Runs of rows with ink are packed and handed on; the rows between
    // them go on as bare paper.
    auto inked = [&](int row) { return ((band_rows_ >> row) & 1) != 0; };
    int row = 0;
    while (row < band_rows) {
      int run_end = row + 1;
      const bool run_inked = inked(row);
      while (run_end < band_rows && inked(run_end) == run_inked) ++run_end;
      if (run_inked) {
        HandOn(row, run_end, out);
      } else {
        out.BlankRows(run_end - row);
      }
      row = run_end;
    }
    std::fill(band_pieces_.begin(), band_pieces_.end(), 0);
    band_rows_ = 0;
    band_top += band_rows;
  }
  buffers_bare_ = true;
}

namespace {

// Unpacks the rows into one byte a pixel.
class ImageCollector : public PictureRows {
 public:
  explicit ImageCollector(InkImage& image) : image_(image) {}
  void Begin(const PictureLayout& layout) override {
    layout_ = layout;
    image_.width = layout.width;
    image_.height = layout.height;
    image_.ink.assign(static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height), 0);
    row_ = layout.ink_top;
  }
  void Rows(const std::uint8_t* rows, int count) override {
    const std::size_t row_bytes = layout_.row_bytes();
    for (int r = 0; r < count; ++r, ++row_) {
      for (int x = 0; x < layout_.width; ++x) {
        const std::uint8_t byte =
            rows[static_cast<std::size_t>(r) * row_bytes + static_cast<std::size_t>(x / 4)];
        image_.ink[static_cast<std::size_t>(row_) * static_cast<std::size_t>(layout_.width) +
                   static_cast<std::size_t>(x)] = static_cast<std::uint8_t>((byte >> (6 - 2 * (x % 4))) & 3);
      }
    }
  }
  void BlankRows(int count) override { row_ += count; }

 private:
  InkImage& image_;
  PictureLayout layout_;
  int row_ = 0;
};

}  // namespace

std::int32_t PaperWidthOf(const Sheet& sheet, const RenderOptions& options) {
  return std::max(sheet.width, 1) + (options.tractor ? 2 * kTractorStrip : 0);
}

PictureLayout PictureSizeOf(const Sheet& sheet, const RenderOptions& options) {
  const int dpi = std::clamp(options.dpi, kMinDpi, kMaxDpi);
  const int across = PixelsFor(PaperWidthOf(sheet, options), dpi);
  const int down = PixelsFor(std::max(sheet.length, 1), dpi);
  PictureLayout layout;
  layout.width = options.upright ? down : across;
  layout.height = options.upright ? across : down;
  return layout;
}

SheetPainter::SheetPainter() : painter_(std::make_unique<Painter>()) {}
SheetPainter::~SheetPainter() = default;

void SheetPainter::Draw(const Sheet& sheet, const RenderOptions& options, PictureRows& out) {
  painter_->Draw(sheet, options, out);
}

void DrawSheet(const Sheet& sheet, const RenderOptions& options, PictureRows& out) {
  SheetPainter painter;
  painter.Draw(sheet, options, out);
}

InkImage RenderSheet(const Sheet& sheet, const RenderOptions& options) {
  InkImage image;
  ImageCollector collector(image);
  DrawSheet(sheet, options, collector);
  return image;
}

}  // namespace preview
