/*
 * Each test draws through the screen routines into an in-memory console, then checks the cells,
 * the column counter, the cursor and the one-shot settings left in the shared Ui. Rows and columns
 * count from 1, and a cell pairs a character code with an attribute byte holding background in the
 * high four bits and foreground in the low four. Most tests first set an attribute and a position,
 * because printing takes both from the Ui rather than as arguments.
 */
#include "querno/screen/screen.h"

#include <gtest/gtest.h>

#include "host/terminal/scripted_console.h"

namespace querno {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  // Starts from the colour scheme; the mono tests apply the defaults again with true.
  ScreenTest() : ui(console) { ApplyColorDefaults(ui.colors, false); }
  host::Cell At(int row, int column) const { return ui.video.At(row, column); }
  // Must stay declared before ui: members are built in declaration order, and ui is constructed
  // from the console.
  host::ScriptedConsole console;
  Ui ui;
};

TEST_F(ScreenTest, EmptyTextWritesNothingAndKeepsColumn) {
  Locate(ui, 3, 7);
  PrintAt(ui, "");
  EXPECT_EQ(ui.print_column, 7);
  EXPECT_EQ(ui.video, host::VideoMemory{});
}

TEST_F(ScreenTest, TextWrapsAtColumn80InEveryMode) {
  for (DisplayMode mode : {DisplayMode::kFast, DisplayMode::kSlow, DisplayMode::kSnowCheck}) {
    // Clears the previous mode's text, which would otherwise satisfy the checks for this one.
    ui.video = {};
    ui.display_mode = mode;
    SetAttribute(ui, 0x1E);
    Locate(ui, 5, 75);
    PrintAt(ui, "ABCDEFGHIJ");
    // The column counter isn't wrapped: 75 + 10 = 85, although A to F fill columns 75..80 and G to
    // J land on row 6.
    EXPECT_EQ(ui.print_column, 85);
    EXPECT_EQ(host::RowText(ui.video, 5).substr(74), "ABCDEF");
    EXPECT_EQ(host::RowText(ui.video, 6).substr(0, 4), "GHIJ");
    EXPECT_EQ(At(6, 4).attribute, 0x1E);
    EXPECT_EQ(At(6, 5), host::Cell{});
  }
}

TEST_F(ScreenTest, SnowCheckStopsAtCodeZeroOthersWriteIt) {
  // The explicit length keeps the embedded zero; built from the bare literal, the string would end
  // after "AB".
  const std::string text("AB\0CD", 5);
  ui.display_mode = DisplayMode::kSnowCheck;
  Locate(ui, 1, 1);
  PrintAt(ui, text);
  EXPECT_EQ(host::RowText(ui.video, 1).substr(0, 5), "AB   ");
  // The column still advances by the full length, 1 + 5 = 6, though drawing stopped after two
  // characters.
  EXPECT_EQ(ui.print_column, 6);
  ui.display_mode = DisplayMode::kFast;
  Locate(ui, 2, 1);
  PrintAt(ui, text);
  EXPECT_EQ(At(2, 3).character, 0);
  EXPECT_EQ(At(2, 4).character, 'C');
}

TEST_F(ScreenTest, SlowModeAttributeZeroKeepsScreenAttributes) {
  SetAttribute(ui, 0x47);
  Locate(ui, 1, 1);
  PrintAt(ui, "xyz");
  ui.display_mode = DisplayMode::kSlow;
  // In slow mode attribute 0 means "keep what is there", so the new letters take over the 0x47 of
  // the old ones.
  SetAttribute(ui, 0);
  Locate(ui, 1, 1);
  PrintAt(ui, "abc");
  EXPECT_EQ(At(1, 2), (host::Cell{'b', 0x47}));
  // The BIOS cursor is left on the last character written.
  EXPECT_EQ(ui.cursor.column, 3);
}

TEST_F(ScreenTest, BrightNextAddsIntensityOnce) {
  SetAttribute(ui, 0x17);
  ui.bright_next = true;
  Locate(ui, 1, 1);
  PrintAt(ui, "a");
  // 0x17 with the intensity bit 0x08 added gives 0x1F.
  EXPECT_EQ(At(1, 1).attribute, 0x1F);
  EXPECT_FALSE(ui.bright_next);
}

TEST_F(ScreenTest, MessageBoxGeometryInColour) {
  UseRole(ui, Role::kBackground);
  ClearScreen(ui);
  const std::string message(20, 'm');
  ShowMessage(ui, message);
  // W = 22, L = 29: box on columns 29..50, rows 10..14; text from column 30 of row 12.
  for (int row = 10; row <= 14; ++row) {
    EXPECT_EQ(At(row, 29).attribute, 71) << row;
    EXPECT_EQ(At(row, 50).attribute, 71) << row;
    EXPECT_EQ(At(row, 51).attribute, 48) << row;
  }
  EXPECT_EQ(host::RowText(ui.video, 12).substr(28, 22), " " + message + " ");
  // The shadow is two columns wide and starts one row below the top of the box, so row 10 has
  // none.
  for (int row = 11; row <= 14; ++row) {
    EXPECT_EQ(At(row, 51), (host::Cell{0xDB, 48})) << row;
    EXPECT_EQ(At(row, 52), (host::Cell{0xDB, 48})) << row;
  }
  EXPECT_EQ(At(10, 51).character, ' ');
  EXPECT_EQ(At(15, 30).character, ' ');
  // The bottom shadow is shifted two columns right of the box: 29 + 2 = 31, through 50 + 2 = 52.
  EXPECT_EQ(At(15, 31).character, 0xDB);
  EXPECT_EQ(At(15, 52).character, 0xDB);
  EXPECT_EQ(At(15, 53).character, ' ');
  // The saved area is columns 28..52, rows 9..15.
  EXPECT_EQ(ui.saved_area.left, 28);
  EXPECT_EQ(ui.saved_area.right, 52);
  EXPECT_EQ(ui.saved_area.top, 9);
  EXPECT_EQ(ui.saved_area.bottom, 15);
  RestoreScreenArea(ui);
  for (int row = 9; row <= 15; ++row) EXPECT_EQ(host::RowText(ui.video, row), std::string(80, ' '));
  EXPECT_FALSE(ui.cursor.visible);
}

TEST_F(ScreenTest, MessageBoxInMonoHasFrameNoBlocks) {
  ui.mono_layout = true;
  ApplyColorDefaults(ui.colors, true);
  ui.message_row_offset = -3;
  ShowMessage(ui, "abc");
  // n = 3: W = 5, L = 37, rows 7..11 (offset -3).
  EXPECT_EQ(host::RowText(ui.video, 9).substr(36, 5), " abc ");
  // The text row moves with the offset: 12 - 3 = 9.
  EXPECT_EQ(At(9, 37).attribute, 112);
  // Mono replaces the block shadow with a single-line outline, shifted two columns right and one
  // row down.
  EXPECT_EQ(At(7, 42).character, 0xC4);
  EXPECT_EQ(At(7, 43).character, 0xBF);
  EXPECT_EQ(At(8, 43).character, 0xB3);
  EXPECT_EQ(host::RowText(ui.video, 12).substr(36, 7), " \xC0\xC4\xC4\xC4\xC4\xD9");
  // The offset applies to one message and is then reset.
  EXPECT_EQ(ui.message_row_offset, 0);
  for (const host::Cell& cell : ui.video.cells) EXPECT_NE(cell.character, 0xDB);
}

TEST_F(ScreenTest, WindowShadowAndOneShotShadowAttribute) {
  // Row 4, column 10, width 5, height 3: the window covers columns 10..14 and rows 4..6, with its
  // shadow in column 15 and row 7.
  DrawWindow(ui, 4, 10, 5, 3, 0x17, 0x30);
  EXPECT_EQ(At(4, 15), (host::Cell{0xDC, 0x30}));
  EXPECT_EQ(At(5, 15), (host::Cell{0xDB, 0x30}));
  EXPECT_EQ(At(7, 11), (host::Cell{0xDF, 0x30}));
  EXPECT_EQ(At(7, 15), (host::Cell{0xDF, 0x30}));  // overwrote the last full block
  EXPECT_EQ(At(6, 14), (host::Cell{' ', 0x17}));
  ui.colors[Role::kShadow] = 0x70;
  // Without a shadow argument the kShadow role is used, so the earlier 0x30 has not stuck.
  DrawWindow(ui, 12, 10, 5, 3, 0x17);
  EXPECT_EQ(At(13, 15).attribute, 0x70);
}

TEST_F(ScreenTest, MonoWindowFramedUnlessMessageRole) {
  ui.mono_layout = true;
  ApplyColorDefaults(ui.colors, true);
  DrawWindow(ui, 2, 2, 4, 3, 7);
  EXPECT_EQ(host::RowText(ui.video, 2).substr(1, 5), "\xC9\xCD\xCD\xBB ");
  EXPECT_EQ(host::RowText(ui.video, 3).substr(1, 4), "\xBA  \xBA");
  EXPECT_EQ(host::RowText(ui.video, 4).substr(1, 4), "\xC8\xCD\xCD\xBC");
  // With height 1 both edges fall on the same row, and the bottom edge is the one left showing.
  DrawWindow(ui, 10, 2, 4, 1, 7);
  EXPECT_EQ(host::RowText(ui.video, 10).substr(1, 4), "\xC8\xCD\xCD\xBC");
  // The frame is dropped because the attribute equals the message role's value, 112 in mono.
  DrawWindow(ui, 20, 2, 4, 2, ui.colors[Role::kMessage]);
  EXPECT_EQ(host::RowText(ui.video, 20).substr(1, 5), "     ");
  EXPECT_EQ(At(20, 2).attribute, 112);
}

TEST_F(ScreenTest, RestoreSkipsZeroCharactersAndAttributes) {
  ui.video.At(1, 1) = {0, 0x22};
  ui.video.At(1, 2) = {'q', 0};
  SaveScreenArea(ui, 1, 1, 2, 1);
  SetAttribute(ui, 0x55);
  Locate(ui, 1, 1);
  PrintAt(ui, "XY");
  // All-zero coordinates put the saved area back instead of saving: a saved 0 leaves that half of
  // the cell as it is now.
  SaveScreenArea(ui, 0, 0, 0, 0);
  EXPECT_EQ(At(1, 1), (host::Cell{'X', 0x22}));
  EXPECT_EQ(At(1, 2), (host::Cell{'q', 0x55}));
}

TEST_F(ScreenTest, ClearScreenSetsBorderFromBackground) {
  SetAttribute(ui, 48);
  ClearScreen(ui);
  // 48 is 0x30, whose background half is 3.
  EXPECT_EQ(ui.border_color, 3);
  EXPECT_EQ(At(25, 80), (host::Cell{' ', 48}));
}

TEST(Colors, DescribeAndDefaults) {
  // 71 is 0x47: background 4 is red, foreground 7 is white.
  EXPECT_EQ(DescribeColor(71), "White on Red");
  EXPECT_EQ(DescribeColor(112), "Black on White");
  EXPECT_EQ(DescribeColor(4), "Red on Black");
  EXPECT_EQ(DescribeColor(31), "Lt White on Blue");
  ColorScheme colors;
  colors[Role::kMenu] = 0x1E;
  ApplyColorDefaults(colors, false);
  // The menu colour chosen beforehand survives the colour defaults, whereas the mono defaults
  // below overwrite it with 7.
  EXPECT_EQ(colors.roles, (std::array<int, 6>{48, 0x1E, 71, 4, 112, 48}));
  ApplyColorDefaults(colors, true);
  EXPECT_EQ(colors.roles, (std::array<int, 6>{7, 7, 112, 112, 7, 112}));
}

TEST_F(ScreenTest, CursorShapes) {
  struct Case {
    bool mono_layout, insert;
    int start, end;
  };
  for (const Case& test_case : {Case{false, false, 6, 7}, Case{false, true, 4, 9}, Case{true, false, 11, 12},
                                Case{true, true, 0, 12}}) {
    ui.mono_layout = test_case.mono_layout;
    ui.insert_mode = test_case.insert;
    ShowCursor(ui);
    EXPECT_EQ(ui.cursor.start_line, test_case.start);
    EXPECT_EQ(ui.cursor.end_line, test_case.end);
    EXPECT_TRUE(ui.cursor.visible);
  }
}

}  // namespace
}  // namespace querno
