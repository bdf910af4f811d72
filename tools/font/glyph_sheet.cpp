/*
 * Draws a font as one RGB picture and packs such a picture into PNG bytes in memory. RenderSheet
 * sizes the image, floods it with the gutter color, then paints each cell dot by dot through Fill,
 * so whatever no cell covers stays visible as grid lines. EncodePng takes a finished Image and
 * relies on rgb holding width * height * 3 bytes with no padding between rows.
 */
#include "tools/font/glyph_sheet.h"

#include <png.h>

#include <array>

namespace querno::font_tool {

namespace {

using Color = std::array<std::uint8_t, 3>;

// clang-format off
constexpr Color kGutter     = {160, 160, 160};
constexpr Color kCell       = {255, 255, 255};
constexpr Color kDescender  = {232, 238, 255};
constexpr Color kSpacing    = {255, 236, 228};
constexpr Color kBoth       = {236, 228, 240};
constexpr Color kNoGlyph    = {208, 208, 208};
constexpr Color kDot        = {0,   0,   0};
// clang-format on

constexpr int kCellsAcross = 16;
constexpr int kFirstCode = 32;
// (256 - 32) / 16 = 14 rows. The division has to stay exact, or the last codes would be painted
// below the image.
constexpr int kCellsDown = (256 - kFirstCode) / kCellsAcross;
constexpr int kGutterPixels = 2;

// Does no clipping: the rectangle must lie wholly inside the image, because the index goes
// straight into rgb. In an image 100 wide, pixel x = 2, y = 1 starts at byte (1 * 100 + 2) * 3 =
// 306.
void Fill(Image& image, int left, int top, int width, int height, const Color& color) {
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      const auto at = static_cast<std::size_t>((y * image.width + x) * 3);
      image.rgb[at] = color[0];
      image.rgb[at + 1] = color[1];
      image.rgb[at + 2] = color[2];
    }
  }
}

}  // namespace

Image RenderSheet(const Font& font, int scale) {
  const FontHeader& h = font.header;
  const int rows = Rows(h);
  const int columns = Columns(h);
  const int cell_width = columns * scale;
  const int cell_height = rows * scale;
  Image image;
  // One gutter more than there are cells, so the outer edges get one too: 8 columns at scale 2
  // give 16 * (16 + 2) + 2 = 290 pixels.
  image.width = kCellsAcross * (cell_width + kGutterPixels) + kGutterPixels;
  image.height = kCellsDown * (cell_height + kGutterPixels) + kGutterPixels;
  image.rgb.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3, 0);
  Fill(image, 0, 0, image.width, image.height, kGutter);
  for (int code = kFirstCode; code < 256; ++code) {
    // Code 65 is slot 33, so it lands in column 1 of row 2, both counted from 0.
    const int slot = code - kFirstCode;
    const int left = kGutterPixels + (slot % kCellsAcross) * (cell_width + kGutterPixels);
    const int top = kGutterPixels + (slot / kCellsAcross) * (cell_height + kGutterPixels);
    const bool has_glyph = code >= kFirstGlyphCode && code <= kLastGlyphCode;
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        const bool descender = row >= h.caps_height;
        const bool spacing = column >= h.caps_width;
        Color color = descender && spacing ? kBoth : descender ? kDescender : spacing ? kSpacing : kCell;
        // Later choices override earlier ones: grey replaces the tints, and a set dot replaces the
        // background. DotAt is asked only about codes that have a glyph.
        if (!has_glyph) color = kNoGlyph;
        if (has_glyph && DotAt(font, code, row, column)) color = kDot;
        Fill(image, left + column * scale, top + row * scale, scale, scale, color);
      }
    }
  }
  return image;
}

std::optional<std::string> EncodePng(const Image& image, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  // The first call measures, the second writes.
  png_alloc_size_t size = 0;
  if (png_image_write_to_memory(&png, nullptr, &size, 0, image.rgb.data(), image.width * 3, nullptr) == 0) {
    error = png.message;
    png_image_free(&png);
    return std::nullopt;
  }
  std::string bytes(size, '\0');
  if (png_image_write_to_memory(&png, bytes.data(), &size, 0, image.rgb.data(), image.width * 3, nullptr) ==
      0) {
    error = png.message;
    png_image_free(&png);
    return std::nullopt;
  }
  // The second call leaves the count of bytes written in size, so the string is cut to exactly the
  // PNG data.
  bytes.resize(size);
  return bytes;
}

}  // namespace querno::font_tool
