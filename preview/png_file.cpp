#include "preview/png_file.h"

#include <png.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <string>

#include "host/dos_error.h"

namespace preview {
namespace {

void AppendBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
}

// A pHYs chunk: pixels per metre across and down, unit 1 (metre).
std::string PhysChunk(int dpi) {
  const auto per_metre = static_cast<std::uint32_t>(std::lround(dpi / 0.0254));
  std::string body = "pHYs";
  AppendBigEndian(body, per_metre);
  AppendBigEndian(body, per_metre);
  body.push_back('\x01');
  std::string chunk;
  AppendBigEndian(chunk, 9);
  chunk += body;
  const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  AppendBigEndian(chunk, static_cast<std::uint32_t>(crc));
  return chunk;
}

}  // namespace

std::string EncodePng(const InkImage& image, int dpi) {
  std::vector<std::uint8_t> grey(image.ink.size());
  for (std::size_t i = 0; i < grey.size(); ++i) {
    grey[i] = static_cast<std::uint8_t>(255 - image.ink[i]);
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_GRAY;
  // Faster filtering and compression: for dot pictures the file comes out
  // about as small, in half the time.
  png.flags = PNG_IMAGE_FLAG_FAST;

  // One pass into a buffer of the largest size the picture can take.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, grey.data(), 0, nullptr)) {
    throw host::DosError(host::ErrorCode::kOutOfMemory, std::string("PNG picture: ") + png.message);
  }
  bytes.resize(size);
  // The signature (8 bytes) and the IHDR chunk (25 bytes) come first; the
  // resolution goes right after them.
  constexpr std::size_t kAfterHeader = 8 + 25;
  bytes.insert(kAfterHeader, PhysChunk(dpi));
  return bytes;
}

std::optional<GreyPicture> DecodePng(std::string_view bytes) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    png_image_free(&png);
    return std::nullopt;
  }
  png.format = PNG_FORMAT_GRAY;
  GreyPicture picture;
  picture.width = static_cast<int>(png.width);
  picture.height = static_cast<int>(png.height);
  picture.grey.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, picture.grey.data(), 0, nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  return picture;
}

}  // namespace preview
