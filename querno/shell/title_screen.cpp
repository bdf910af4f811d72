/*
 * Paints the opening screen from fixed text: a block-character banner across the top, a sideways
 * sample of print at the lower right, and labels to its left. The three tables hold only
 * characters and, for the labels, positions; the colours come from the Menu and Message roles in
 * `ui` when the screen is drawn. A dark edge drawn around the blocks makes them look raised from
 * the background. Everything is placed by fixed coordinates, so a change to the size of one table
 * must be matched in the drawing code. No key is read here.
 */
#include "querno/shell/title_screen.h"

#include <array>
#include <string>

#include "querno/screen/keyboard.h"
#include "querno/screen/screen.h"

namespace querno {

namespace {

// clang-format off
// The product name in block characters (219 full, 220 lower half, 223 upper
// half), 71 columns, with "TM".
constexpr std::array<const char*, 6> kBanner = {
    "   \xDC\xDB\xDB\xDB\xDB\xDB\xDB\xDC  \xDB\xDB      \xDB\xDB \xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB \xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDC \xDB\xDB\xDB\xDC    \xDB\xDB  \xDC\xDB\xDB\xDB\xDB\xDB\xDB\xDC  TM ",
    "  \xDB\xDB\xDF    \xDF\xDB\xDB \xDB\xDB      \xDB\xDB \xDB\xDB         \xDB\xDB      \xDB\xDB \xDB\xDB \xDF\xDB\xDC  \xDB\xDB \xDB\xDB\xDF    \xDF\xDB\xDB    ",
    "  \xDB\xDB      \xDB\xDB \xDB\xDB      \xDB\xDB \xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB   \xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDF \xDB\xDB   \xDF\xDB\xDC\xDB\xDB \xDB\xDB      \xDB\xDB    ",
    "  \xDB\xDB   \xDC\xDC \xDB\xDB \xDB\xDB      \xDB\xDB \xDB\xDB         \xDB\xDB   \xDF\xDB\xDC   \xDB\xDB     \xDF\xDB\xDB \xDB\xDB      \xDB\xDB    ",
    "  \xDF\xDB\xDB\xDC\xDC\xDC\xDB\xDB\xDB\xDF \xDF\xDB\xDB\xDC\xDC\xDC\xDC\xDB\xDB\xDF \xDB\xDB\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC \xDB\xDB     \xDF\xDB\xDC \xDB\xDB      \xDB\xDB \xDF\xDB\xDB\xDC\xDC\xDC\xDC\xDB\xDB\xDF    ",
    "    \xDF\xDF\xDF\xDF\xDF\xDF\xDB\xDC   \xDF\xDF\xDF\xDF\xDF\xDF   \xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF \xDF\xDF      \xDF\xDF \xDF\xDF      \xDF\xDF   \xDF\xDF\xDF\xDF\xDF\xDF      ",
};

// Two lines of letters as they come out of the printer: turned through 90
// degrees, line 1 at the right, reading downwards.
constexpr std::array<const char*, 17> kSidewaysPicture = {
    "               ",
    "               ",
    "\xDC\xDC\xDC\xDC\xDC\xDC\xDC \xDC   \xDC\xDC ",
    " \xDF\xDC\xDC    \xDB  \xDB  \xDB",
    "\xDC\xDB\xDC\xDC\xDC\xDC\xDC \xDF\xDC\xDC\xDF  \xDB",
    "\xDC\xDC\xDC\xDC\xDC\xDC  \xDC     \xDC",
    "   \xDB  \xDB \xDB\xDC\xDC\xDC\xDC\xDC\xDB",
    "\xDC\xDC\xDC\xDB\xDC\xDC\xDF \xDB     \xDB",
    "     \xDC\xDC \xDC\xDC\xDC\xDC\xDC\xDC\xDC",
    "\xDC\xDC\xDC\xDC\xDF   \xDB     \xDB",
    "    \xDF\xDC\xDC \xDF\xDC\xDC\xDC\xDC\xDC\xDF",
    "\xDC   \xDC\xDC  \xDC\xDC\xDC\xDC\xDC\xDC\xDC",
    "\xDB  \xDB  \xDB \xDB  \xDB  \xDB",
    "\xDF\xDC\xDC\xDF  \xDB \xDB  \xDF  \xDB",
    "               ",
    "               ",
    "               ",
};

// Texts starting at column 4 may be at most 57 characters long, ending at column 60, because the
// sideways picture begins at column 61.
constexpr std::array<Label, 10> kTitleText = {{
    {10, 4,  "                SIDEWAYS PRINTING PROGRAM"},
    {12, 4,  "                       Version 2.0"},
    {14, 4,  "   Prints text files turned through 90 degrees on Epson"},
    {15, 4,  "   compatible dot-matrix printers, in fonts you can make"},
    {16, 4,  "   and edit dot by dot.  Free software for Linux."},
    {19, 4,  "   The Querno developers"},
    {20, 4,  "   Sideways printing for wide listings on tractor paper"},
    {21, 4,  "   querno --help lists the command-line options"},
    {22, 4,  "   See README.md for printers, fonts and settings"},
    {24, 10, "Press <Enter> to start, or <F1> to customize"},
}};
// clang-format on

}  // namespace

void DrawTitleScreen(Ui& ui) {
  UseRole(ui, Role::kMenu);
  ClearScreen(ui);
  // Clears the foreground bits and keeps the background, giving black on the Menu background: 23
  // (1 * 16 + 7) becomes 16. On a black Menu background the shadow cannot be seen, as 7 becomes 0.
  const int menu_dark = ui.colors[Role::kMenu] & ~0x0F;
  for (std::size_t i = 0; i < kBanner.size(); ++i) {
    PrintAtIn(ui, 2 + static_cast<int>(i), 5, Role::kMessage, kBanner[i]);
  }
  // The 17 picture rows fill rows 8 to 24, directly below the banner's rows 2 to 7, and columns 61
  // to 75, so both blocks end at the same right edge.
  for (std::size_t i = 0; i < kSidewaysPicture.size(); ++i) {
    PrintAtIn(ui, 8 + static_cast<int>(i), 61, Role::kMessage, kSidewaysPicture[i]);
  }
  SetAttribute(ui, menu_dark);
  Locate(ui, 8, 6);
  // Upper half blocks in columns 6 to 60 shade the banner's underside, stopping where the picture
  // takes over.
  PrintAt(ui, std::string(55, '\xDF'));
  PrintLabels(ui, Role::kMenu, kTitleText);
  // Chosen again because the labels were printed in the Menu role.
  SetAttribute(ui, menu_dark);
  Locate(ui, 25, 62);
  PrintAt(ui, std::string(15, '\xDF'));
  Locate(ui, 2, 76);
  // A lower half block starts the right-hand shadow half a row below the banner's top; full blocks
  // carry it down to row 24, where it meets the strip under the picture.
  PrintAt(ui, "\xDC");
  for (int row = 3; row <= 24; ++row) {
    Locate(ui, row, 76);
    PrintAt(ui, "\xDB");
  }
  HideCursor(ui);
}

}  // namespace querno
