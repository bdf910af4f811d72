/*
 * Turns a colour attribute into words and fills a scheme's roles with their default attributes,
 * where an attribute is background times 16 plus foreground.
 */
#include <array>
#include <string>

#include "querno/screen/ui.h"

namespace querno {

const std::array<std::string_view, 16>& ColorNames() {
  static constexpr std::array<std::string_view, 16> kNames = {
      "Black", "Blue",    "Green",    "Cyan",    "Red",    "Magenta",    "Brown",  "White",
      "Gray",  "Lt Blue", "Lt Green", "Lt Cyan", "Lt Red", "Lt Magenta", "Yellow", "Lt White"};
  return kNames;
}

std::string DescribeColor(int attribute) {
  const auto& names = ColorNames();
  // Attribute 23 gives 23 % 16 = 7 and 23 / 16 = 1, so it reads "White on Blue".
  const int foreground = attribute % 16;
  const int background = (attribute / 16) % 16;
  return std::string(names[static_cast<std::size_t>(foreground)]) + " on " +
         std::string(names[static_cast<std::size_t>(background)]);
}

void ApplyColorDefaults(ColorScheme& colors, bool mono_layout) {
  // clang-format off
  //                                       Background Menu Message Cursor Heading Shadow
  static constexpr std::array<int, 6> kColor = {48,        23,  71,     4,     112,    48};
  static constexpr std::array<int, 6> kMono  = { 7,         7, 112,   112,       7,   112};
  // clang-format on
  for (std::size_t i = 0; i < colors.roles.size(); ++i) {
    // Mono overwrites each role, while colour fills just the roles still at 0, so 0 means unset
    // and cannot be kept as a choice.
    if (mono_layout) {
      colors.roles[i] = kMono[i];
    } else if (colors.roles[i] == 0) {
      colors.roles[i] = kColor[i];
    }
  }
}

}  // namespace querno
