#include "querno/printing/pass_line.h"

#include <algorithm>

#include "querno/printing/glyph_pass.h"

namespace querno {

void BuildPassLine(std::string& out, std::span<const std::string> lines, int k, int b, int s,
                   const PrintLayout& layout, const Font& font) {
  out.clear();
  out.append(static_cast<std::size_t>(std::max(0, layout.lead_dots)), '\0');
  const auto column = static_cast<std::size_t>(k - 1);
  const auto gap = static_cast<std::size_t>(std::max(0, layout.between_lines));
  for (int v = layout.lines_per_page; v >= 1; --v) {
    const auto index = static_cast<std::size_t>(v - 1);
    int code = ' ';
    if (k >= 1 && index < lines.size() && column < lines[index].size()) {
      code = static_cast<unsigned char>(lines[index][column]);
    }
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

}  // namespace querno
