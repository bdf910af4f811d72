#include "preview/png_file.h"

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace preview {
namespace {

// The compressed pixels go out in IDAT chunks of about this size.
constexpr std::size_t kChunkBytes = 1 << 16;

void AppendBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

}  // namespace

PngPicture::PngPicture(int dpi, Writer write) : dpi_(dpi), write_(std::move(write)) {}

void PngPicture::Chunk(std::string_view type, std::string_view body) {
  std::string chunk;
  chunk.reserve(body.size() + 12);
  AppendBigEndian(chunk, static_cast<std::uint32_t>(body.size()));
  chunk.append(type);
  chunk.append(body);
  uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type.data()), static_cast<uInt>(type.size()));
  crc = crc32_z(crc, reinterpret_cast<const Bytef*>(body.data()), body.size());
  AppendBigEndian(chunk, static_cast<std::uint32_t>(crc));
  write_(chunk);
}

void PngPicture::Begin(const PictureLayout& layout) {
  layout_ = layout;
  rows_done_ = 0;
  write_(std::string_view("\x89PNG\r\n\x1a\n", 8));
  std::string header;
  AppendBigEndian(header, static_cast<std::uint32_t>(layout.width));
  AppendBigEndian(header, static_cast<std::uint32_t>(layout.height));
  // Bit depth 2, colour type 3 (palette), deflate, adaptive filters (each
  // row says "none"), no interlace.
  header.append("\x02\x03\x00\x00\x00", 5);
  Chunk("IHDR", header);
  // Pixels per metre across and down, unit 1 (metre).
  const auto per_metre = static_cast<std::uint32_t>(std::lround(dpi_ / 0.0254));
  std::string phys;
  AppendBigEndian(phys, per_metre);
  AppendBigEndian(phys, per_metre);
  phys.push_back('\x01');
  Chunk("pHYs", phys);
  // Ink levels 0 to 3 as their greys.
  std::string palette;
  for (const std::uint8_t grey : kInkGreys) palette.append(3, static_cast<char>(grey));
  Chunk("PLTE", palette);
  deflate_.output().clear();
  deflate_.Begin();
  // Bare rows above the ink: a filter byte 0 and zero pixels each.
  BlankRows(layout.ink_top);
}

void PngPicture::Rows(const std::uint8_t* rows, int count) {
  const std::size_t row_bytes = layout_.row_bytes();
  row_.resize(row_bytes + 1);
  row_[0] = '\0';
  for (int r = 0; r < count; ++r) {
    std::memcpy(row_.data() + 1, rows + static_cast<std::size_t>(r) * row_bytes, row_bytes);
    deflate_.Write(reinterpret_cast<const std::uint8_t*>(row_.data()), row_.size());
  }
  rows_done_ += count;
  FlushPixels(false);
}

void PngPicture::BlankRows(int count) {
  if (count <= 0) return;
  deflate_.WriteZeros(static_cast<std::uint64_t>(count) * (layout_.row_bytes() + 1));
  rows_done_ += count;
  FlushPixels(false);
}

void PngPicture::FlushPixels(bool all) {
  std::string& pixels = deflate_.output();
  if (pixels.empty() || (!all && pixels.size() < kChunkBytes)) return;
  Chunk("IDAT", pixels);
  pixels.clear();
}

void PngPicture::End() {
  BlankRows(layout_.height - rows_done_);
  deflate_.End();
  FlushPixels(true);
  Chunk("IEND", {});
}

std::string PngOfSheet(const Sheet& sheet, const RenderOptions& options) {
  std::string bytes;
  PngPicture png(options.dpi, [&bytes](std::string_view piece) { bytes.append(piece); });
  DrawSheet(sheet, options, png);
  png.End();
  return bytes;
}

}  // namespace preview
