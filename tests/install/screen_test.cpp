/*
 * Checks the text screen and key input against a scripted console, with no real terminal. Each
 * test builds a Ui on its own console, and the screen tests call DetectDisplay before drawing,
 * since it picks the colour set and cursor shapes from what the console reports. Drawing calls
 * take rows and columns from 0, while reading cells back, RowText and the cursor fields count from
 * 1.
 */
#include "install/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "host/terminal/scripted_console.h"
#include "install/keyboard.h"

namespace install {
namespace {

// An attribute and what the monochrome set must show for it. Blink (0x80) is kept and the rest
// falls to normal, bright or reverse: 0xC7 loses its background and gives 0x87, while 0x80 has
// foreground 0, so reverse 0x70 plus blink gives 0xF0.
struct ReductionCase {
  int attribute;
  int shown;
};

// clang-format off
const ReductionCase kReductions[] = {
  {0x4F, 0x0F},  // error attribute of the colour set
  {0x1F, 0x0F},  // text
  {0x1E, 0x0F},  // highlight
  {0x0E, 0x0F},  // input
  {0x70, 0x70},  // reverse stays reverse
  {0x07, 0x07},
  {0x00, 0x70},  // foreground 0 is reverse
  {0x17, 0x07},  // dim foreground on a colour
  {0x71, 0x70},  // background 7 is reverse whatever the foreground
  {0x8F, 0x8F},  // blink survives
  {0x80, 0xF0},  // blink on reverse
  {0xC7, 0x87},
};
// clang-format on

TEST(WriteText, MonochromeSetReducesAttributes) {
  for (const ReductionCase& test_case : kReductions) {
    host::ScriptedConsole console;
    Ui ui(console);
    DetectDisplay(ui);
    // The default console is detected as colour, so without this call 0x4F would reach the cell
    // unchanged.
    UseMonoColors(ui);
    WriteText(ui, 3, 5, "x", test_case.attribute);
    EXPECT_EQ(ui.video.At(4, 6).attribute, test_case.shown)
        << std::hex << "attribute " << test_case.attribute;
    EXPECT_EQ(MonoAttribute(test_case.attribute), test_case.shown)
        << std::hex << "attribute " << test_case.attribute;
  }
}

TEST(WriteText, ColourSetWritesAttributesAsGiven) {
  host::ScriptedConsole console;
  Ui ui(console);
  DetectDisplay(ui);
  WriteText(ui, 0, 0, "x", 0x4F);
  EXPECT_EQ(ui.video.At(1, 1).attribute, 0x4F);
}

TEST(WriteText, RunsOnToTheNextRowAndStopsAtTheScreenEnd) {
  host::ScriptedConsole console;
  Ui ui(console);
  DetectDisplay(ui);
  WriteText(ui, 2, 78, "abcd", 0x1F);
  // Rows are 80 cells wide, so a start at column 78 leaves room for two characters before the text
  // moves on.
  EXPECT_EQ(host::RowText(ui.video, 3).substr(78), "ab");
  EXPECT_EQ(host::RowText(ui.video, 4).substr(0, 2), "cd");
  WriteText(ui, 24, 78, "xyz", 0x1F);  // the third character has no cell
  EXPECT_EQ(host::RowText(ui.video, 25).substr(78), "xy");
  // Shows that the dropped character did not wrap round to the top row.
  EXPECT_EQ(host::RowText(ui.video, 1).substr(0, 1), " ");
}

TEST(Display, ATerminalWithoutColourIsTheMonochromeAdapter) {
  host::ScriptedConsole console;
  console.set_color(false);
  Ui ui(console);
  // Detection alone must select the monochrome set here; UseMonoColors is not called.
  DetectDisplay(ui);
  EXPECT_TRUE(ui.mono_hardware);
  EXPECT_TRUE(ui.mono_colors);
  EXPECT_EQ(ui.colors.text, 0x07);
  EXPECT_EQ(ui.colors.highlight, 0x0F);
  EXPECT_EQ(ui.colors.input, 0x70);
  EXPECT_EQ(ui.colors.error, 0x0F);
  EXPECT_FALSE(ui.cursor.visible);
  CursorShape(ui, Shape::kUnderline);
  EXPECT_EQ(ui.cursor.start_line, 11);
  EXPECT_EQ(ui.cursor.end_line, 13);
  CursorShape(ui, Shape::kBlock);
  EXPECT_EQ(ui.cursor.start_line, 0);
  EXPECT_EQ(ui.cursor.end_line, 13);
}

TEST(Display, ColourTerminalShapesAndTheHiddenCursor) {
  host::ScriptedConsole console;
  Ui ui(console);
  DetectDisplay(ui);
  EXPECT_FALSE(ui.mono_hardware);
  EXPECT_EQ(ui.colors.text, 0x1F);
  CursorShape(ui, Shape::kUnderline);
  EXPECT_TRUE(ui.cursor.visible);
  EXPECT_EQ(ui.cursor.start_line, 6);
  EXPECT_EQ(ui.cursor.end_line, 7);
  CursorShape(ui, Shape::kBlock);
  EXPECT_EQ(ui.cursor.end_line, 7);
  CursorShape(ui, Shape::kHidden);
  EXPECT_FALSE(ui.cursor.visible);
  EXPECT_EQ(ui.cursor.start_line, 0x2F);
}

TEST(BlankRows, FillOnlyTheGivenRectangle) {
  host::ScriptedConsole console;
  Ui ui(console);
  DetectDisplay(ui);
  BlankScreen(ui, 0x1F);
  WriteText(ui, 5, 0, std::string(80, 'x'), 0x1F);
  WriteText(ui, 6, 0, std::string(80, 'x'), 0x1F);
  // Both corners are inclusive: columns 10 to 19 are ten cells, read back as 11 to 20, so 21 is
  // the first one untouched.
  BlankRows(ui, 5, 10, 5, 19, 0x4F);
  BlankRow(ui, 6, 0x1F);
  EXPECT_EQ(host::RowText(ui.video, 6), std::string(10, 'x') + std::string(10, ' ') + std::string(60, 'x'));
  EXPECT_EQ(ui.video.At(6, 11).attribute, 0x4F);
  EXPECT_EQ(ui.video.At(6, 21).attribute, 0x1F);
  EXPECT_EQ(host::RowText(ui.video, 7), std::string(80, ' '));
}

TEST(Teletype, WritesLinesFromTheCursorAndScrollsAtTheBottom) {
  host::ScriptedConsole console;
  Ui ui(console);
  DetectDisplay(ui);
  BlankScreen(ui, 0x1F);
  SetCursor(ui, 23, 0);
  // Three lines starting on the second-last row force one scroll, which lifts the first from row
  // 24 to 23. The tab pads to column 8, and each multi-byte character takes a single cell, leaving
  // the cursor at column 6.
  WriteTeletype(ui, "one\ttab\ntwo\nthr\xC3\xA9\xE2\x82\xAC", 0x1F);  // é is in code page 437, € is not
  EXPECT_EQ(host::RowText(ui.video, 23).substr(0, 11), "one     tab");
  EXPECT_EQ(host::RowText(ui.video, 24).substr(0, 3), "two");
  EXPECT_EQ(host::RowText(ui.video, 25).substr(0, 5), "thr\x82?");
  EXPECT_EQ(ui.cursor.row, 25);
  EXPECT_EQ(ui.cursor.column, 6);
}

TEST(ReadKey, PushedBackKeysComeFirstNewestFirstAndAtMostTen) {
  host::ScriptedConsole console;
  Ui ui(console);
  for (int key = 1; key <= 11; ++key) PushBackKey(ui, 100 + key);
  console.Push('z');
  // Key 101 was pushed first and is dropped by the eleventh push, so 111 down to 102 remain before
  // the console is read.
  for (int key = 11; key >= 2; --key) EXPECT_EQ(ReadKey(ui), 100 + key);
  EXPECT_EQ(ReadKey(ui), 'z') << "the oldest of eleven was lost";
  console.Push('q');
  EXPECT_EQ(ReadKeyUpper(ui), 'Q');
}

}  // namespace
}  // namespace install
