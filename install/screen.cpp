/*
 * Draws into the cell grid in ui.video; the console sees nothing until Present hands over grid and
 * cursor together. Callers count rows and columns from 0, the grid and ui.cursor from 1, and
 * CellAt and SetCursor convert between them. DetectDisplay sets the size and colours the writers
 * rely on, so it belongs before them.
 */
#include "install/screen.h"

#include "install/text.h"

namespace install {

namespace {

// clang-format off
constexpr ColorSet kColorSet{/*text=*/0x1F, /*highlight=*/0x1E, /*input=*/0x0E, /*error=*/0x4F};
// MonoAttribute leaves each of these values unchanged, so the reduction in WriteText does not
// alter them.
constexpr ColorSet kMonoSet {/*text=*/0x07, /*highlight=*/0x0F, /*input=*/0x70, /*error=*/0x0F};
// clang-format on

host::Cell& CellAt(Ui& ui, int row, int column) {
  return ui.video.At(row + 1, column + 1);
}

bool OnScreen(const Ui& ui, int row, int column) {
  return row >= 0 && row < ui.rows && column >= 0 && column < ui.columns;
}

// Copies from the top down so that each row is read before it is overwritten; the top row is lost.
void ScrollUp(Ui& ui, int attribute) {
  for (int row = 0; row < ui.last_row(); ++row) {
    for (int column = 0; column < ui.columns; ++column) CellAt(ui, row, column) = CellAt(ui, row + 1, column);
  }
  for (int column = 0; column < ui.columns; ++column) {
    CellAt(ui, ui.last_row(), column) = host::Cell{' ', static_cast<std::uint8_t>(attribute)};
  }
}

}  // namespace

void DetectDisplay(Ui& ui) {
  // Stays fixed after this, while mono_colors can change from the menu; the cursor's scan lines
  // follow the hardware, not the colour set.
  ui.mono_hardware = !ui.console.HasColor();
  ui.rows = host::kScreenRows;
  ui.columns = host::kScreenColumns;
  if (ui.mono_hardware) {
    UseMonoColors(ui);
  } else {
    UseColorColors(ui);
  }
  HideCursor(ui);
}

void UseMonoColors(Ui& ui) {
  ui.colors = kMonoSet;
  ui.mono_colors = true;
}

void UseColorColors(Ui& ui) {
  ui.colors = kColorSet;
  ui.mono_colors = false;
}

int MonoAttribute(int attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  int reduced = 0x07;
  // Tested before brightness, so 7Fh gives 70h and not 0Fh. Bright yellow on blue, 1Eh, falls to
  // the second case and gives 0Fh; with the blink bit, 9Eh gives 8Fh.
  if (foreground == 0 || background == 7) {
    reduced = 0x70;
  } else if (foreground > 7) {
    reduced = 0x0F;
  }
  if (attribute > 0x7F) reduced += 0x80;
  return reduced;
}

void WriteText(Ui& ui, int row, int column, std::string_view text, int attribute) {
  if (ui.mono_colors) attribute = MonoAttribute(attribute);
  // One running offset makes the wrap come by itself: from row 6, column 78 of 80, the third
  // character has offset 560, which is row 7, column 0.
  int offset = row * ui.columns + column;
  for (const char c : text) {
    if (c == '\0') break;
    if (offset < 0 || offset >= ui.rows * ui.columns) break;
    CellAt(ui, offset / ui.columns, offset % ui.columns) =
        host::Cell{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(attribute)};
    ++offset;
  }
}

void BlankScreen(Ui& ui, int attribute) {
  // The BIOS scroll that clears takes the attribute as it is given.
  for (int row = 0; row <= ui.last_row(); ++row) {
    for (int column = 0; column < ui.columns; ++column) {
      CellAt(ui, row, column) = host::Cell{' ', static_cast<std::uint8_t>(attribute)};
    }
  }
}

void BlankRows(Ui& ui, int top, int left, int bottom, int right, int attribute) {
  // A right edge further left would make the length negative, and the cast would turn that into a
  // huge size.
  if (right < left) return;
  const std::string blanks(static_cast<std::size_t>(right - left + 1), ' ');
  for (int row = top; row <= bottom; ++row) WriteText(ui, row, left, blanks, attribute);
}

void BlankRow(Ui& ui, int row, int attribute) {
  BlankRows(ui, row, 0, row, 79, attribute);
}

void SetCursor(Ui& ui, int row, int column) {
  ui.cursor.row = row + 1;
  ui.cursor.column = column + 1;
}

void CursorShape(Ui& ui, Shape shape) {
  const bool mono = ui.mono_hardware;
  ui.cursor.visible = true;
  switch (shape) {
    case Shape::kUnderline:
      ui.cursor.start_line = mono ? 11 : 6;
      ui.cursor.end_line = mono ? 13 : 7;
      break;
    case Shape::kBlock:
      ui.cursor.start_line = 0;
      ui.cursor.end_line = mono ? 13 : 7;
      break;
    case Shape::kTopLines:
      ui.cursor.start_line = 1;
      ui.cursor.end_line = 2;
      break;
    case Shape::kHidden:
      // Start line with bit 5 set: the BIOS shows no cursor on any adapter.
      ui.cursor.visible = false;
      ui.cursor.start_line = 0x2F;
      ui.cursor.end_line = 0x0F;
      break;
  }
}

void ShowCursor(Ui& ui) {
  CursorShape(ui, Shape::kUnderline);
}
void HideCursor(Ui& ui) {
  CursorShape(ui, Shape::kHidden);
}

void Present(Ui& ui) {
  ui.console.Present(ui.video, ui.cursor, 0);
}

// Works on its own 0-based copy of the cursor and stores it at the end, so the next call goes on
// where this one stopped.
void WriteTeletype(Ui& ui, std::string_view utf8, int attribute) {
  if (ui.mono_colors) attribute = MonoAttribute(attribute);
  int row = ui.cursor.row - 1;
  int column = ui.cursor.column - 1;
  const auto new_line = [&] {
    column = 0;
    if (row < ui.last_row()) {
      ++row;
    } else {
      ScrollUp(ui, attribute);
    }
  };
  const auto put = [&](std::uint8_t character) {
    // The wrap waits for the next character, so a line feed right after a full row moves down one
    // row and not two.
    if (column >= ui.columns) new_line();
    if (OnScreen(ui, row, column)) {
      CellAt(ui, row, column) = host::Cell{character, static_cast<std::uint8_t>(attribute)};
    }
    ++column;
  };

  for (const char c : Cp437FromUtf8(utf8)) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code == '\n') {
      new_line();
    } else if (code == '\r') {
      column = 0;
    } else if (code == '\t') {
      // Puts at least one blank: column 5 goes to 8, and column 8 goes on to 16.
      do put(' ');
      while (column % 8 != 0 && column < ui.columns);
    } else if (code == '\b') {
      // Moves back without erasing; the next character overwrites the cell.
      if (column > 0) --column;
    } else if (code >= 0x20) {
      put(code);
    }
  }
  if (column >= ui.columns) new_line();
  SetCursor(ui, row, column);
}

}  // namespace install
