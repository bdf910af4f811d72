#include "host/terminal/terminal_profile.h"

#include <array>
#include <cstdlib>

namespace host {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool Contains(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}

// Terminals without colour: none given, the "dumb" terminal, the DEC VT
// terminals by name (vt52, vt100, vt220, ...) and terminfo's monochrome
// variants ("xterm-mono", "linux-m", "vt100-nav-m").
bool LacksColor(std::string_view term) {
  if (term.empty() || term == "dumb") return true;
  if (term.size() >= 3 && StartsWith(term, "vt") && term[2] >= '0' && term[2] <= '9') return true;
  return EndsWith(term, "-m") || Contains(term, "-mono") || Contains(term, "-m-");
}

// Terminal families known to show the bright foregrounds of SGR 90..97
// (all current emulators, the Linux console, and tmux and screen, which pass
// them on).
bool HasBrightColors(std::string_view term, std::string_view colorterm) {
  if (!colorterm.empty()) return true;
  // clang-format off
  constexpr std::array<std::string_view, 20> kFamilies = {
      "xterm", "screen", "tmux", "rxvt", "linux", "vte", "gnome", "konsole", "alacritty", "kitty",
      "foot", "st", "wezterm", "putty", "iterm", "contour", "eterm", "mlterm", "termite", "ms-terminal",
  };
  // clang-format on
  for (std::string_view family : kFamilies) {
    if (StartsWith(term, family)) return true;
  }
  return Contains(term, "256color") || Contains(term, "16color") || Contains(term, "direct");
}

}  // namespace

TerminalProfile ProfileFor(std::string_view term, std::string_view colorterm, bool no_color) {
  TerminalProfile profile;
  if (LacksColor(term)) {
    profile.color = ColorMode::kMonochrome;
    profile.cursor_shapes = CursorShapes::kNone;
    return profile;
  }
  if (StartsWith(term, "linux")) profile.cursor_shapes = CursorShapes::kLinuxConsole;
  if (no_color) {
    profile.color = ColorMode::kMonochrome;
  } else if (!HasBrightColors(term, colorterm)) {
    profile.color = ColorMode::kEightColors;
  }
  return profile;
}

TerminalProfile ProfileFromEnvironment() {
  const char* term = std::getenv("TERM");
  const char* colorterm = std::getenv("COLORTERM");
  const char* no_color = std::getenv("NO_COLOR");
  return ProfileFor(term ? term : "", colorterm ? colorterm : "", no_color && *no_color);
}

}  // namespace host
