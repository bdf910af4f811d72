#pragma once

#include <cstdint>
#include <string_view>

#include "install/ui.h"

namespace install {

// Cursor shapes of CursorShape.
enum class Shape { kUnderline = 1, kBlock = 2, kTopLines = 3, kHidden = 4 };

// Start-up: reads the display's kind from the console, sets rows, columns
// and the colour set that goes with it, and hides the cursor.
void DetectDisplay(Ui& ui);

void UseMonoColors(Ui& ui);
void UseColorColors(Ui& ui);

// The attribute a monochrome screen shows for `attribute`: foreground 0 or
// background 7 gives reverse (70h), a bright foreground 0Fh, anything else
// 07h; the blink bit is kept.
int MonoAttribute(int attribute);

// Writes the text's code page 437 characters from (row, column) on, each
// with the attribute (reduced under the monochrome set); a text that runs
// past the end of a row goes on at the start of the next. Nothing is
// written past the last cell of the screen.
void WriteText(Ui& ui, int row, int column, std::string_view text, int attribute);

// The whole screen blank in the attribute.
void BlankScreen(Ui& ui, int attribute);
// Blanks on rows top..bottom, columns left..right.
void BlankRows(Ui& ui, int top, int left, int bottom, int right, int attribute);
// One row blank from column 0.
void BlankRow(Ui& ui, int row, int attribute);

void SetCursor(Ui& ui, int row, int column);
void CursorShape(Ui& ui, Shape shape);
// The cursor where it is, in the underline shape.
void ShowCursor(Ui& ui);
void HideCursor(Ui& ui);

// Shows the screen on the console now.
void Present(Ui& ui);

// Writes what an outside program printed (UTF-8, Unix line ends) from the
// cursor on, as a teletype does: a line feed starts the next row, the
// screen scrolls up at the bottom, tabs go to the next multiple of 8.
// Characters without a code page 437 form show as "?".
void WriteTeletype(Ui& ui, std::string_view utf8, int attribute);

}  // namespace install
