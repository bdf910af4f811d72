#pragma once

// PNG pictures read back with libpng, a decoder independent of the one
// that wrote them.

#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace preview::testing {

// A grey picture: 0 black, 255 white.
struct GreyPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> grey;
};

// Reads any PNG, turned to 8-bit grey; nothing when the bytes are not one.
inline std::optional<GreyPicture> DecodePng(std::string_view bytes) {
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

// True when every chunk of the PNG bytes carries its right CRC (libpng
// forgives a wrong one in some chunks, IEND among them).
inline bool PngChunksAreWhole(std::string_view bytes) {
  if (bytes.substr(0, 8) != std::string_view("\x89PNG\r\n\x1a\n", 8)) return false;
  std::size_t at = 8;
  bool ended = false;
  while (at + 12 <= bytes.size()) {
    auto word = [&](std::size_t offset) {
      std::uint32_t value = 0;
      for (int i = 0; i < 4; ++i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[offset + static_cast<std::size_t>(i)]);
      return value;
    };
    const std::uint32_t length = word(at);
    if (at + 12 + length > bytes.size()) return false;
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.data() + at + 4), 4 + length);
    if (crc != word(at + 8 + length)) return false;
    ended = bytes.substr(at + 4, 4) == "IEND";
    at += 12 + length;
  }
  return ended && at == bytes.size();
}

}  // namespace preview::testing
