#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "preview/printed_sheet.h"

namespace preview {

struct RenderOptions {
  int dpi = 120;
  // Turn the sheet a quarter turn anticlockwise, so that its right edge is
  // at the top: sideways printouts then read upright.
  bool upright = false;
  // Tractor paper: a strip of sprocket holes (kTractorStrip wide) on either
  // side of the sheet, and the perforations (between the strips and the
  // sheet, and at its top and foot, where it is torn from the next).
  bool tractor = false;
};

// The strips of tractor paper: 1/2 inch each, holes 5/32 inch across every
// 1/2 inch, their centres 1/4 inch from the paper's edge and from the top of
// the sheet.
constexpr std::int32_t kTractorStrip = kUnitsPerInch / 2;
constexpr std::int32_t kSprocketHole = kUnitsPerInch * 5 / 32;

// The width the picture of a sheet shows, in 1/2160 inch: the sheet's, and
// with tractor paper its strips.
std::int32_t PaperWidthOf(const Sheet& sheet, const RenderOptions& options);

constexpr int kMinDpi = 30;
constexpr int kMaxDpi = 600;

// The pictures have four levels of ink: 0 bare paper, 1 the rim of a dot,
// 2 a dot struck once, 3 a dot struck twice or more (the ribbon leaves more
// ink), so that double strike shows. kInkGreys are their greys, from white
// (255) to black (0).
constexpr int kFullInk = 3;
constexpr int kSingleStrikeInk = 2;
constexpr std::array<std::uint8_t, 4> kInkGreys = {255, 150, 40, 0};

// Packed rows are handed on with a note of which of their pieces of
// kPieceBytes bytes (64 pixels) may hold ink, so that a sheet with little
// on it is written for the cost of its ink, not of its width.
constexpr std::size_t kPieceBytes = 16;

// The size of a sheet's picture, and the rows that can hold ink: rows
// before `ink_top` and from `ink_bottom` on are bare paper.
struct PictureLayout {
  int width = 0;
  int height = 0;
  int ink_top = 0;
  int ink_bottom = 0;  // ink_top when the sheet is blank

  // Bytes of one packed row: 2 bits a pixel, 4 pixels a byte.
  std::size_t row_bytes() const { return (static_cast<std::size_t>(width) + 3) / 4; }
  // 64-bit words of a row's piece mask: piece q (bytes kPieceBytes * q
  // on) is bit q % 64 of word q / 64.
  std::size_t piece_words() const { return (row_bytes() + kPieceBytes * 64 - 1) / (kPieceBytes * 64); }
};

// Takes a picture row by row from its top. Rows are packed 2 bits a pixel,
// the leftmost pixel in the high bits of the first byte, ink levels 0 to
// kFullInk; bits past the last pixel of a row are 0.
class PictureRows {
 public:
  virtual ~PictureRows() = default;
  virtual void Begin(const PictureLayout& layout) = 0;
  // The next `count` rows, `row_bytes()` bytes each, one after another.
  virtual void Rows(const std::uint8_t* rows, int count) = 0;
  // The next `count` rows are bare paper.
  virtual void BlankRows(int count) = 0;
  // The next `count` rows, as Rows() takes them, with the pieces of each
  // that may hold ink: row r's mask is the piece_words() words from
  // pieces + r * piece_words(); the bytes of every other piece are 0.
  virtual void InkedRows(const std::uint8_t* rows, int count, const std::uint64_t* pieces) {
    (void)pieces;
    Rows(rows, count);
  }
};

// The picture of a sheet at options.dpi: the paper's width by its length,
// turned when upright.
PictureLayout PictureSizeOf(const Sheet& sheet, const RenderOptions& options);

// Draws the dots of a sheet as round printhead dots, anti-aliased in the
// four ink levels. After Begin(), exactly the rows from ink_top to
// ink_bottom are handed on (as InkedRows or BlankRows), from the top; no
// row outside them holds ink. The work is that of the dots and the pieces
// of rows they reach: bare paper, also beside the dots, costs next to
// nothing. Memory is a band of rows and one entry per dot,
// whatever the size of the picture. The result depends on nothing but the
// sheet and the options. A painter keeps its dot stamps and buffers from
// one sheet to the next.
// Pre: options.dpi is kMinDpi to kMaxDpi.
class SheetPainter {
 public:
  SheetPainter();
  ~SheetPainter();
  SheetPainter(const SheetPainter&) = delete;
  SheetPainter& operator=(const SheetPainter&) = delete;

  void Draw(const Sheet& sheet, const RenderOptions& options, PictureRows& out);

 private:
  class Painter;
  std::unique_ptr<Painter> painter_;
};

// One sheet with a painter of its own.
void DrawSheet(const Sheet& sheet, const RenderOptions& options, PictureRows& out);

// A whole picture, one byte of ink level per pixel, row by row from the top
// (tests and small pictures).
struct InkImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> ink;
};
InkImage RenderSheet(const Sheet& sheet, const RenderOptions& options);

}  // namespace preview
