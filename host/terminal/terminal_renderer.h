#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/terminal/console.h"
#include "host/terminal/terminal_profile.h"

namespace host {

// Turns frames of the 80 x 25 video memory into the bytes that show them on
// an ANSI/VT terminal, sending only what changed since the frame before:
// changed cells, SGR codes only where the colour changes, the shortest cursor
// move. Pure: the caller writes the bytes (in one write) and tells it when
// the terminal's contents were lost (resize, notice, suspend).
//
// Pre for the bytes to be right: the terminal is in raw mode without output
// processing (LF moves down only) and autowrap is off (EnterSequence does
// that), so that writing the last column never scrolls.
class TerminalRenderer {
 public:
  explicit TerminalRenderer(TerminalProfile profile);

  // The bytes that turn what the terminal shows into this frame and cursor.
  // Empty when nothing changed. The first frame, and the first after
  // Invalidate, clears the terminal and draws every cell.
  std::string Render(const VideoMemory& video, const CursorState& cursor);

  // The terminal no longer shows the last frame; the next Render redraws all.
  void Invalidate() { valid_ = false; }

  // Clears the terminal and shows one line saying that it is too small
  // (cut to `columns`). The next Render redraws all.
  std::string SizeNotice(int columns, int rows);

  // Taking over the terminal (alternate screen, autowrap off) and giving it
  // back (attributes, cursor shape and visibility, autowrap, main screen).
  std::string EnterSequence() const;
  std::string LeaveSequence() const;

  struct Style {
    std::uint8_t foreground = 7;  // ANSI colour number; 8..15 bright
    std::uint8_t background = 0;  // ANSI colour number 0..7
    bool bold = false;
    bool blink = false;
    bool underline = false;
    bool reverse = false;
    bool invisible = false;  // monochrome: nothing shows (attribute 0, 8, 80h, 88h)
    bool operator==(const Style&) const = default;
  };

  // The style that shows a PC attribute in a colour mode. The PC numbers its
  // colours blue = 1, green = 2, red = 4; ANSI red = 1, green = 2, blue = 4.
  static Style StyleFor(std::uint8_t attribute, ColorMode mode);

 private:
  enum class Shape : std::uint8_t { kUnknown, kBlock, kUnderline };
  enum class Visibility : std::uint8_t { kUnknown, kShown, kHidden };

  std::uint8_t Glyph(const Cell& cell) const;
  bool SameLook(const Cell& a, const Cell& b) const;
  // The style to send for a cell: a blank needs only its background right.
  Style Wanted(const Cell& cell) const;
  void MoveTo(std::string& out, int row, int column, const VideoMemory& video);
  void Put(std::string& out, const Cell& cell);
  void SetStyle(std::string& out, const Style& style);
  void ShowCursor(std::string& out, const CursorState& cursor, const VideoMemory& video);

  TerminalProfile profile_;
  std::array<Style, 256> styles_{};

  // What the terminal shows.
  bool valid_ = false;
  VideoMemory shown_{};
  Visibility visibility_ = Visibility::kUnknown;
  Shape shape_ = Shape::kUnknown;

  // Where the terminal's cursor stands and which style is set while bytes
  // are built; 0 and !style_known_ when not known.
  int row_ = 0;
  int column_ = 0;
  bool style_known_ = false;
  Style style_{};
};

}  // namespace host
