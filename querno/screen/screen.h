#pragma once

#include <span>
#include <string_view>

#include "querno/screen/ui.h"

namespace querno {

// Text output. Rows 1..25, columns 1..80.
void Locate(Ui& ui, int row, int column);     // the print position
void SetAttribute(Ui& ui, int attribute);     // the current attribute
void UseRole(Ui& ui, Role role);              // current attribute = the role's value
void PrintAt(Ui& ui, std::string_view text);  // code page 437 bytes
void PrintInRole(Ui& ui, Role role, std::string_view text);
// Locate, then PrintInRole: the common "text at row r, column c in role".
void PrintAtIn(Ui& ui, int row, int column, Role role, std::string_view text);
// A text that stands at a fixed place of a screen.
struct Label {
  int row;
  int column;
  std::string_view text;
};
// PrintAtIn for each label of a table, in one role.
void PrintLabels(Ui& ui, Role role, std::span<const Label> labels);
void ClearScreen(Ui& ui);

// The text cursor.
void MoveCursor(Ui& ui);
void HideCursor(Ui& ui);
void ShowCursor(Ui& ui);

// Windows and message boxes.
void DrawWindow(Ui& ui, int top, int left, int width, int height, int window_attribute,
                int shadow_attribute = 0);
void ShowMessage(Ui& ui, std::string_view text);
// left > 0 saves the rectangle; left <= 0 restores the last saved one.
void SaveScreenArea(Ui& ui, int left, int top, int width, int height);
void RestoreScreenArea(Ui& ui);

// BIOS-style cell access at the cursor: character 0 keeps the character on
// the screen, attribute 0 keeps the attribute.
host::Cell ReadCell(const Ui& ui);
void WriteCell(Ui& ui, std::uint8_t character, std::uint8_t attribute);

// Shows the screen on the console now.
void Flush(Ui& ui);

}  // namespace querno
