// Bitmap and outline fonts through FreeType: PCF, BDF, OpenType bitmap
// (OTB), TrueType and OpenType, rendered one bit per dot.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include FT_BITMAP_H
#include FT_FONT_FORMATS_H

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "tools/font/source_font.h"

namespace querno::font_tool {

namespace {

struct LibraryCloser {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using LibraryHandle = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryCloser>;
using FaceHandle = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceCloser>;

// A glyph bitmap wider or taller than this many dots is not rendered: four
// times the largest letter cell.
constexpr long long kFarBeyondCell = 4 * 22;

// A glyph as rendered.
struct Rendered {
  int left = 0;  // columns from the pen position to the bitmap
  int top = 0;   // rows from the baseline up to the bitmap's top row
  int rows = 0;
  int columns = 0;
  std::vector<std::uint8_t> dots;
};

std::optional<int> IntegerProperty(FT_Face face, const char* name) {
  BDF_PropertyRec property{};
  if (FT_Get_BDF_Property(face, name, &property) != 0) return std::nullopt;
  if (property.type == BDF_PROPERTY_TYPE_INTEGER) return static_cast<int>(property.u.integer);
  if (property.type == BDF_PROPERTY_TYPE_CARDINAL) return static_cast<int>(property.u.cardinal);
  // Properties FreeType does not know (QUERNO_SPACING) come as text.
  if (property.type == BDF_PROPERTY_TYPE_ATOM && property.u.atom != nullptr) {
    const std::string_view text = property.u.atom;
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string_view::npos) {
      return std::nullopt;
    }
    return std::stoi(std::string(text));
  }
  return std::nullopt;
}

int Ceil26Dot6(FT_Pos value) {
  return static_cast<int>((value + 63) >> 6);
}

std::string StrikeList(FT_Face face) {
  std::string list;
  for (int i = 0; i < face->num_fixed_sizes; ++i) {
    if (!list.empty()) list += ", ";
    list += std::to_string(face->available_sizes[i].height);
  }
  return list;
}

// Picks the size: a scalable font needs a pixel size; a bitmap font has
// strikes, chosen by their height.
std::string SelectSize(FT_Face face, int pixel_size) {
  if (FT_IS_SCALABLE(face) && !FT_HAS_FIXED_SIZES(face)) {
    if (pixel_size <= 0) return "a scalable font needs --pixel-size";
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size)) != 0)
      return "the pixel size is not usable";
    return {};
  }
  if (face->num_fixed_sizes < 1) return "the font has no size to render";
  int chosen = pixel_size <= 0 ? 0 : -1;
  for (int i = 0; chosen < 0 && i < face->num_fixed_sizes; ++i) {
    const FT_Bitmap_Size& size = face->available_sizes[i];
    if (size.height == pixel_size || Ceil26Dot6(size.y_ppem) == pixel_size) chosen = i;
  }
  if (chosen < 0) {
    if (FT_IS_SCALABLE(face)) {
      if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size)) != 0)
        return "the pixel size is not usable";
      return {};
    }
    return "no strike of " + std::to_string(pixel_size) + " pixels; the font has " + StrikeList(face);
  }
  if (FT_Select_Size(face, chosen) != 0) return "the font's size cannot be selected";
  return {};
}

// Pre: the glyph has been loaded into the face's slot (LoadWanted).
bool RenderLoaded(FT_Library library, FT_Face face, Rendered& out) {
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return false;
  FT_Bitmap converted;
  FT_Bitmap_Init(&converted);
  if (FT_Bitmap_Convert(library, &slot->bitmap, &converted, 1) != 0) {
    FT_Bitmap_Done(library, &converted);
    return false;
  }
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.rows = static_cast<int>(converted.rows);
  out.columns = static_cast<int>(converted.width);
  const auto columns = static_cast<std::size_t>(out.columns);
  out.dots.assign(static_cast<std::size_t>(out.rows) * columns, 0);
  const int grays = std::max(2, static_cast<int>(converted.num_grays));
  for (int r = 0; r < out.rows; ++r) {
    const unsigned char* line = converted.buffer + static_cast<std::ptrdiff_t>(r) * converted.pitch;
    for (std::size_t c = 0; c < columns; ++c) {
      out.dots[static_cast<std::size_t>(r) * columns + c] = line[c] * 2 >= grays ? 1 : 0;
    }
  }
  FT_Bitmap_Done(library, &converted);
  return true;
}

// Loads the glyph into the face's slot as it will be rendered (hinted for
// one bit per dot), without rendering it.
bool LoadGlyph(FT_Face face, FT_UInt index) {
  return FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) == 0;
}

// Dots, rounded, of a 26.6 length, held within int.
long long Dots(FT_Pos value) {
  return (static_cast<long long>(value) + 32) >> 6;
}

}  // namespace

SourceResult ReadFreeTypeFont(std::string_view bytes, int pixel_size, const std::vector<char32_t>& wanted,
                              CellLimit limit) {
  FT_Library raw_library = nullptr;
  if (FT_Init_FreeType(&raw_library) != 0) return {std::nullopt, "FreeType cannot start"};
  LibraryHandle library(raw_library);
  FT_Face raw_face = nullptr;
  if (FT_New_Memory_Face(library.get(), reinterpret_cast<const FT_Byte*>(bytes.data()),
                         static_cast<FT_Long>(bytes.size()), 0, &raw_face) != 0) {
    return {std::nullopt, "not a font file that can be read (PCF, BDF, OTB, TrueType, OpenType or PSF)"};
  }
  FaceHandle face(raw_face);
  if (FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE) != 0) {
    return {std::nullopt, "the font has no Unicode character map"};
  }
  if (std::string problem = SelectSize(face.get(), pixel_size); !problem.empty())
    return {std::nullopt, problem};

  SourceFont font;
  const char* format = FT_Get_Font_Format(face.get());
  font.format = format != nullptr ? format : "font";
  const FT_Size_Metrics& metrics = face->size->metrics;
  const long long ascent = IntegerProperty(face.get(), "FONT_ASCENT").value_or(Ceil26Dot6(metrics.ascender));
  const long long descent =
      IntegerProperty(face.get(), "FONT_DESCENT").value_or(Ceil26Dot6(-metrics.descender));
  // The cell's height is known before any glyph is loaded: a size that
  // cannot be printed (--pixel-size 5000) is refused here, at no cost.
  if (ascent < 0 || descent < 0 || ascent + descent < 1) {
    return {std::nullopt, "the font's ascent " + std::to_string(ascent) + " and descent " +
                              std::to_string(descent) + " give no letter cell"};
  }
  if (ascent + descent > limit.rows()) {
    return {std::nullopt, CellTooLarge(ascent + descent, Dots(metrics.max_advance), limit)};
  }
  font.ascent = static_cast<int>(ascent);
  font.descent = static_cast<int>(descent);
  font.x_height = IntegerProperty(face.get(), "X_HEIGHT");
  font.spacing = IntegerProperty(face.get(), "QUERNO_SPACING");

  // The width: the widest advance of the characters wanted, from the
  // glyphs loaded but not rendered. A glyph far larger than any letter
  // cell (only a damaged or hostile font has one) is not rendered at all.
  struct Found {
    char32_t code;
    FT_UInt index;
  };
  std::vector<Found> found;
  long long width = 0;
  for (char32_t code : wanted) {
    const FT_UInt index = FT_Get_Char_Index(face.get(), code);
    if (index == 0 || !LoadGlyph(face.get(), index)) continue;
    const FT_Glyph_Metrics& glyph = face->glyph->metrics;
    if (Dots(glyph.width) > kFarBeyondCell || Dots(glyph.height) > kFarBeyondCell) {
      ++font.oversized_glyphs;
      continue;
    }
    width = std::max(width, Dots(face->glyph->advance.x));
    found.push_back({code, index});
  }
  if (width <= 0) width = (static_cast<long long>(metrics.max_advance) + 63) >> 6;
  if (width > limit.columns()) return {std::nullopt, CellTooLarge(font.rows(), width, limit)};
  font.width = static_cast<int>(std::max<long long>(width, 0));

  for (const Found& wanted_glyph : found) {
    Rendered glyph;
    if (!LoadGlyph(face.get(), wanted_glyph.index) || !RenderLoaded(library.get(), face.get(), glyph))
      continue;
    CellBitmap cell(font.rows(), font.width);
    bool clipped = false;
    for (int r = 0; r < glyph.rows; ++r) {
      for (int c = 0; c < glyph.columns; ++c) {
        if (glyph.dots[static_cast<std::size_t>(r) * static_cast<std::size_t>(glyph.columns) +
                       static_cast<std::size_t>(c)] == 0) {
          continue;
        }
        const long long row = static_cast<long long>(font.ascent) - glyph.top + r;
        const long long column = static_cast<long long>(glyph.left) + c;
        if (row < 0 || row >= cell.rows || column < 0 || column >= cell.columns) {
          clipped = true;
        } else {
          cell.Set(static_cast<int>(row), static_cast<int>(column), true);
        }
      }
    }
    if (clipped) ++font.clipped_glyphs;
    font.glyphs.emplace(wanted_glyph.code, std::move(cell));
  }
  return {std::move(font), {}};
}

}  // namespace querno::font_tool
