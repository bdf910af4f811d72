/*
 * Draws text, windows and messages into a grid of character cells held in memory; the console
 * shows them once Flush presents the grid. The Ui keeps two places: the print position, set by
 * Locate and advanced by PrintAt, and the cursor, which MoveCursor brings to the print position.
 * Text goes out in the current attribute, so a role or attribute must be set before printing. One
 * saved area holds what lies under a window, and restoring it empties the slot.
 */
#include "querno/screen/screen.h"

#include <algorithm>

namespace querno {

namespace {

constexpr int kCells = host::kScreenRows * host::kScreenColumns;

// Linear cell index of a print position; a column past 80 continues on the
// next row, as video memory does.
int CellIndex(int row, int column) {
  return (row - 1) * host::kScreenColumns + (column - 1);
}

void SetCursorToIndex(Ui& ui, int index) {
  ui.cursor.row = index / host::kScreenColumns + 1;
  ui.cursor.column = index % host::kScreenColumns + 1;
}

}  // namespace

void Locate(Ui& ui, int row, int column) {
  ui.print_row = row;
  ui.print_column = column;
}

void SetAttribute(Ui& ui, int attribute) {
  ui.attribute = attribute;
}

void UseRole(Ui& ui, Role role) {
  ui.attribute = ui.colors[role];
}

void PrintAt(Ui& ui, std::string_view text) {
  if (text.empty()) return;
  if (ui.bright_next) {
    // The flag works once, but the bit stays in the attribute until a role or attribute is set
    // again: 23 becomes 31. Empty text has returned above and leaves the flag waiting.
    ui.attribute |= 8;
    ui.bright_next = false;
  }
  const int start = CellIndex(ui.print_row, ui.print_column);
  const auto attribute = static_cast<std::uint8_t>(ui.attribute & 0xFF);
  int index = start;
  for (char c : text) {
    const auto character = static_cast<std::uint8_t>(c);
    // Callers keep their text on the screen; anything beyond it is dropped
    // rather than written past the video memory.
    if (index < 0 || index >= kCells) break;
    host::Cell& cell = ui.video.cells[static_cast<std::size_t>(index)];
    if (ui.display_mode == DisplayMode::kSnowCheck) {
      if (character == 0) break;
      cell = {character, attribute};
    } else if (ui.display_mode == DisplayMode::kSlow) {
      // Through the BIOS: attribute 0 writes the character alone.
      cell.character = character;
      if (attribute != 0) cell.attribute = attribute;
      SetCursorToIndex(ui, index);
    } else {
      cell = {character, attribute};
    }
    ++index;
  }
  // Counts the whole text, even if the loop stopped early, and may pass the last column, which
  // CellIndex carries into the next row.
  ui.print_column += static_cast<int>(text.size());
}

void PrintInRole(Ui& ui, Role role, std::string_view text) {
  UseRole(ui, role);
  PrintAt(ui, text);
}

void PrintAtIn(Ui& ui, int row, int column, Role role, std::string_view text) {
  Locate(ui, row, column);
  PrintInRole(ui, role, text);
}

void PrintLabels(Ui& ui, Role role, std::span<const Label> labels) {
  for (const Label& label : labels) PrintAtIn(ui, label.row, label.column, role, label.text);
}

void ClearScreen(Ui& ui) {
  Locate(ui, 1, 1);
  PrintAt(ui, std::string(kCells, ' '));
  Locate(ui, 1, 1);
  ui.border_color = (ui.attribute & 0xFF) / 16;
}

void MoveCursor(Ui& ui) {
  // The print position may lie past the last cell, as after a full line at the bottom; the cursor
  // then rests on the last cell.
  const int index = std::clamp(CellIndex(ui.print_row, ui.print_column), 0, kCells - 1);
  SetCursorToIndex(ui, index);
}

void HideCursor(Ui& ui) {
  ui.cursor.visible = false;
}

void ShowCursor(Ui& ui) {
  // The scan lines of the cursor shape; a monochrome layout uses the tall
  // cell's lines even on a colour display.
  const bool tall = ui.mono_monitor || ui.mono_layout;
  if (tall) {
    ui.cursor.start_line = ui.insert_mode ? 0 : 11;
    ui.cursor.end_line = 12;
  } else {
    ui.cursor.start_line = ui.insert_mode ? 4 : 6;
    ui.cursor.end_line = ui.insert_mode ? 9 : 7;
  }
  ui.cursor.visible = true;
}

void DrawWindow(Ui& ui, int top, int left, int width, int height, int window_attribute,
                int shadow_attribute) {
  SetAttribute(ui, window_attribute);
  // Compares attribute values, not roles, so in mono a window drawn in the Message colour, such as
  // a picker, has no frame.
  const bool framed = ui.mono_layout && window_attribute != ui.colors[Role::kMessage];
  for (int i = 1; i <= height; ++i) {
    std::string row;
    if (framed) {
      const int inner = std::max(width - 2, 0);
      // Tested before the top row, so a window of one row gets its bottom edge.
      if (i == height) {
        row = "\xC8" + std::string(static_cast<std::size_t>(inner), '\xCD') + "\xBC";
      } else if (i == 1) {
        row = "\xC9" + std::string(static_cast<std::size_t>(inner), '\xCD') + "\xBB";
      } else {
        row = "\xBA" + std::string(static_cast<std::size_t>(inner), ' ') + "\xBA";
      }
    } else {
      row = std::string(static_cast<std::size_t>(width), ' ');
    }
    Locate(ui, top + i - 1, left);
    PrintAt(ui, row);
  }
  if (ui.mono_layout) return;
  SetAttribute(ui, shadow_attribute != 0 ? shadow_attribute : ui.colors[Role::kShadow]);
  // The shadow takes one column and one row beyond the window, so a caller has to save width + 1
  // by height + 1 cells. The bottom strip overwrites the lowest cell of this column.
  for (int row = top; row <= top + height; ++row) {
    Locate(ui, row, left + width);
    PrintAt(ui, row == top ? "\xDC" : "\xDB");
  }
  Locate(ui, top + height, left + 1);
  PrintAt(ui, std::string(static_cast<std::size_t>(width), '\xDF'));
}

void ShowMessage(Ui& ui, std::string_view text) {
  const int length = static_cast<int>(text.size());
  const int width = length + 2;
  const int left = (78 - length) / 2;
  const int offset = ui.message_row_offset;
  HideCursor(ui);
  // Takes in the margin on the left and the two shadow columns: 20 characters give left 29 and
  // width 22, so columns 28 to 52 are saved. Texts of up to 74 characters keep left - 1 at 1 or
  // more, which a save needs.
  if (!ui.keep_screen) SaveScreenArea(ui, left - 1, offset + 9, width + 3, 7);
  if (ui.mono_layout) {
    for (int row = offset + 9; row <= offset + 15; ++row)
      PrintAtIn(ui, row, left - 1, Role::kBackground, " ");
    PrintAtIn(ui, offset + 9, left, Role::kBackground, std::string(static_cast<std::size_t>(width + 1), ' '));
  }
  for (int row = offset + 10; row <= offset + 14; ++row) {
    const std::string line = row == offset + 12 ? " " + std::string(text) + " "
                                                : std::string(static_cast<std::size_t>(width), ' ');
    PrintAtIn(ui, row, left, Role::kMessage, line);
  }
  for (int row = offset + 10; row <= offset + 14; ++row) {
    if (ui.mono_layout) {
      PrintAtIn(ui, row, left + width, Role::kBackground, row == offset + 10 ? "\xC4\xBF" : " \xB3");
    } else if (row > offset + 10) {
      PrintAtIn(ui, row, left + width, Role::kShadow, "\xDB\xDB");
    }
  }
  if (ui.mono_layout) {
    PrintAtIn(ui, offset + 15, left, Role::kBackground,
              " \xC0" + std::string(static_cast<std::size_t>(width - 1), '\xC4') + "\xD9");
  } else {
    PrintAtIn(ui, offset + 15, left + 2, Role::kShadow, std::string(static_cast<std::size_t>(width), '\xDB'));
  }
  // Both settings last for one message, so the caller sets them again for the next.
  ui.message_row_offset = 0;
  ui.keep_screen = false;
}

void SaveScreenArea(Ui& ui, int left, int top, int width, int height) {
  if (left <= 0) {
    RestoreScreenArea(ui);
    return;
  }
  SavedArea& area = ui.saved_area;
  area.left = left;
  area.top = top;
  area.right = left + width - 1;
  area.bottom = top + height - 1;
  area.cells.clear();
  for (int row = area.top; row <= area.bottom; ++row) {
    for (int column = area.left; column <= area.right; ++column) {
      const int index = CellIndex(row, column);
      // Cells off the screen are stored as zeros to keep one entry for each position, so that
      // RestoreScreenArea can count along. The column test stops column 81 from reading the next
      // row.
      area.cells.push_back(index >= 0 && index < kCells && column <= host::kScreenColumns
                               ? ui.video.cells[static_cast<std::size_t>(index)]
                               : host::Cell{0, 0});
    }
  }
  area.valid = true;
  HideCursor(ui);
}

void RestoreScreenArea(Ui& ui) {
  SavedArea& area = ui.saved_area;
  HideCursor(ui);
  // Nothing saved: nothing to put back.
  if (!area.valid) return;
  std::size_t i = 0;
  for (int row = area.top; row <= area.bottom; ++row) {
    for (int column = area.left; column <= area.right; ++column) {
      const host::Cell cell = area.cells[i++];
      const int index = CellIndex(row, column);
      if (index < 0 || index >= kCells || column > host::kScreenColumns) continue;
      // WriteCell works at the cursor, so the cursor ends on the last cell restored; a caller that
      // needs it elsewhere must place it again.
      SetCursorToIndex(ui, index);
      WriteCell(ui, cell.character, cell.attribute);
    }
  }
  area.cells.clear();
  area.valid = false;
}

host::Cell ReadCell(const Ui& ui) {
  return ui.video.At(ui.cursor.row, ui.cursor.column);
}

void WriteCell(Ui& ui, std::uint8_t character, std::uint8_t attribute) {
  host::Cell& cell = ui.video.At(ui.cursor.row, ui.cursor.column);
  // Zero means leave that half of the cell as it is.
  if (character != 0) cell.character = character;
  if (attribute != 0) cell.attribute = attribute;
}

void Flush(Ui& ui) {
  ui.console.Present(ui.video, ui.cursor, ui.border_color);
  // GetKey compares against this time to limit how often it flushes.
  ui.last_present = ui.console.Now();
}

}  // namespace querno
