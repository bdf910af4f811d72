#pragma once

#include <string_view>

namespace host {

// How a PC attribute's colours reach the terminal.
enum class ColorMode {
  kMonochrome,     // no colour: the attribute is read as on the monochrome adapter
  kEightColors,    // SGR 30..37 / 40..47; a bright foreground is shown bold
  kSixteenColors,  // SGR 90..97 for the bright foregrounds as well
};

// How the cursor's shape is set.
enum class CursorShapes {
  kNone,          // not at all
  kDecscusr,      // DECSCUSR, "CSI Ps SP q" (xterm, VTE, tmux, ...)
  kLinuxConsole,  // "CSI ? Ps c" of the Linux console, which misreads DECSCUSR
};

struct TerminalProfile {
  ColorMode color = ColorMode::kSixteenColors;
  CursorShapes cursor_shapes = CursorShapes::kDecscusr;
  bool operator==(const TerminalProfile&) const = default;
};

// What the terminal named by TERM and COLORTERM can show. `no_color` is
// true when NO_COLOR is set to a non-empty value (no-color.org); it turns
// colour off whatever the terminal can do.
TerminalProfile ProfileFor(std::string_view term, std::string_view colorterm, bool no_color);

// The profile of the environment this process runs in.
TerminalProfile ProfileFromEnvironment();

}  // namespace host
