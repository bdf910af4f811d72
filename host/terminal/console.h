#pragma once

#include <array>
#include <chrono>
#include <cstdint>

namespace host {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

// One cell of the text screen: a code page 437 character and a PC attribute
// (foreground bits 0-3, background bits 4-6, bit 7 blink).
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 7;
  bool operator==(const Cell&) const = default;
};

// The in-process stand-in for text video memory: 80 x 25 cells.
struct VideoMemory {
  std::array<Cell, kScreenRows * kScreenColumns> cells{};

  // Pre: 1 <= row <= 25, 1 <= column <= 80.
  Cell& At(int row, int column) { return cells[Index(row, column)]; }
  const Cell& At(int row, int column) const { return cells[Index(row, column)]; }
  static std::size_t Index(int row, int column) {
    return static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1));
  }
  bool operator==(const VideoMemory&) const = default;
};

// The text cursor as the BIOS keeps it: position, visibility and the start
// and end scan lines of its shape.
struct CursorState {
  int row = 1;
  int column = 1;
  bool visible = true;
  int start_line = 6;
  int end_line = 7;
  bool operator==(const CursorState&) const = default;
};

using Clock = std::chrono::steady_clock;

// What the program's screens talk to: the terminal for users, a scripted
// console for tests. Key codes are those of the keyboard layer: the character
// code, or 256 + the PC scan code; 0 means no key.
class Console {
 public:
  virtual ~Console() = default;

  // Show the video memory and the cursor. Called before the program waits
  // for a key and from time to time during long output.
  virtual void Present(const VideoMemory& video, const CursorState& cursor, int border_color) = 0;

  // The next key, waiting at most timeout_ms for it (0 polls, a negative
  // value waits until a key arrives). 0 when no key came.
  virtual int ReadKey(int timeout_ms) = 0;

  // The bell, and a pause of the given length (the beep's two clock ticks).
  virtual void Bell() = 0;
  virtual void Pause(int milliseconds) = 0;

  // False on a terminal without colour: the program treats it as the
  // monochrome adapter (video mode 7).
  virtual bool HasColor() const = 0;

  // A monotonic clock for the time-outs of the screens.
  virtual Clock::time_point Now() = 0;
};

}  // namespace host
