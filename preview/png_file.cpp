#include "preview/png_file.h"

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "host/dos_files/dos_error.h"

namespace preview {
namespace {

// The compressed pixels go out in IDAT chunks of about this size.
constexpr std::size_t kChunkBytes = 1 << 16;
// A PNG is at most 2^31 - 1 rows high.
constexpr std::int64_t kMostRows = 0x7FFFFFFF;

void AppendBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

}  // namespace

PngPicture::PngPicture(int dpi, Writer write, Overwriter overwrite)
    : dpi_(dpi), write_(std::move(write)), overwrite_(std::move(overwrite)) {}

std::string PngPicture::Header(std::uint32_t height) const {
  std::string header;
  AppendBigEndian(header, static_cast<std::uint32_t>(layout_.width));
  AppendBigEndian(header, height);
  // Bit depth 2, colour type 3 (palette), deflate, adaptive filters (each
  // row says "none"), no interlace.
  header.append("\x02\x03\x00\x00\x00", 5);
  return header;
}

void PngPicture::Chunk(std::string_view type, std::string_view body) {
  std::string chunk;
  chunk.reserve(body.size() + 12);
  AppendBigEndian(chunk, static_cast<std::uint32_t>(body.size()));
  chunk.append(type);
  chunk.append(body);
  uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type.data()), static_cast<uInt>(type.size()));
  // (zlib takes a null buffer for a request of the initial value.)
  if (!body.empty()) crc = crc32_z(crc, reinterpret_cast<const Bytef*>(body.data()), body.size());
  AppendBigEndian(chunk, static_cast<std::uint32_t>(crc));
  write_(chunk);
}

void PngPicture::Begin(const PictureLayout& layout) {
  if (started_) {
    // The next sheet of one picture, below the last.
    EndSheet();
    if (rows_done_ + layout.height > kMostRows) {
      throw host::DosError(
          host::ErrorCode::kDeviceIoError,
          "the fanfold is taller than a PNG can be (2,147,483,647 rows): fewer sheets, or a lower "
          "resolution");
    }
    layout_ = layout;
    sheet_rows_done_ = 0;
    BlankRows(layout.ink_top);
    return;
  }
  started_ = true;
  layout_ = layout;
  sheet_rows_done_ = 0;
  rows_done_ = 0;
  write_(std::string_view("\x89PNG\r\n\x1a\n", 8));
  Chunk("IHDR", Header(static_cast<std::uint32_t>(layout.height)));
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
  sheet_rows_done_ += count;
  rows_done_ += count;
  FlushPixels(false);
}

void PngPicture::InkedRows(const std::uint8_t* rows, int count, const std::uint64_t* pieces) {
  // Each row after its filter byte: none.
  deflate_.WriteRows(rows, count, layout_.row_bytes(), pieces, layout_.piece_words(), kPieceBytes, 1);
  sheet_rows_done_ += count;
  rows_done_ += count;
  FlushPixels(false);
}

void PngPicture::BlankRows(int count) {
  if (count <= 0) return;
  deflate_.WriteZeros(static_cast<std::uint64_t>(count) * (layout_.row_bytes() + 1));
  sheet_rows_done_ += count;
  rows_done_ += count;
  FlushPixels(false);
}

void PngPicture::EndSheet() {
  BlankRows(static_cast<int>(layout_.height - sheet_rows_done_));
}

void PngPicture::FlushPixels(bool all) {
  std::string& pixels = deflate_.output();
  if (pixels.empty() || (!all && pixels.size() < kChunkBytes)) return;
  Chunk("IDAT", pixels);
  pixels.clear();
}

void PngPicture::End() {
  EndSheet();
  deflate_.End();
  FlushPixels(true);
  Chunk("IEND", {});
  if (overwrite_ && rows_done_ != layout_.height) {
    // The height of all the sheets, and the header's checksum with it: the
    // signature is 8 bytes, then the IHDR chunk's length and type, 8 more.
    const std::string header = Header(static_cast<std::uint32_t>(rows_done_));
    std::string body = "IHDR" + header;
    std::string crc;
    AppendBigEndian(crc, static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(body.data()),
                                                          static_cast<uInt>(body.size()))));
    overwrite_(16, header);
    overwrite_(16 + static_cast<std::int64_t>(header.size()), crc);
  }
  started_ = false;
}

std::string PngOfSheet(const Sheet& sheet, const RenderOptions& options) {
  std::string bytes;
  PngPicture png(options.dpi, [&bytes](std::string_view piece) { bytes.append(piece); });
  DrawSheet(sheet, options, png);
  png.End();
  return bytes;
}

}  // namespace preview
