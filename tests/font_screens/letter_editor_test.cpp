#include "querno/font_screens/letter_editor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "font_screens_harness.h"
#include "host/terminal/keys.h"
#include "querno/font_screens/glyph_order.h"
#include "querno/font_screens/letter_selection.h"

namespace querno {
namespace {

namespace fs = std::filesystem;
namespace keys = host::keys;
using test_support::ReadFile;
using testing::FontScreensTest;

constexpr int kIdle = host::ScriptedConsole::kIdle;

class LetterEditorTest : public FontScreensTest {
 protected:
  void UseFont(const FontHeader& header) {
    font = Font{};
    font.header = header;
    font.glyph_data.assign(GlyphDataSize(header), '\0');
    print.font_name = "T";
  }
  // Letter `code` with the dots listed (row, column from 1).
  void SetLetter(int code, const std::vector<std::pair<int, int>>& dots) {
    Glyph glyph = BlankGlyph(font.header);
    for (auto [row, column] : dots) glyph.Set(row - 1, column - 1, true);
    PutGlyph(font, code, glyph);
  }
  std::vector<std::pair<int, int>> DotsOf(int code) const {
    std::vector<std::pair<int, int>> dots;
    for (int row = 0; row < Rows(font.header); ++row) {
      for (int column = 0; column < Columns(font.header); ++column) {
        if (DotAt(font, code, row, column)) dots.emplace_back(row + 1, column + 1);
      }
    }
    return dots;
  }
  using Dots = std::vector<std::pair<int, int>>;
};

TEST(GridGeometry, FollowsTheFontSize) {
  struct Case {
    FontHeader header;
    GridGeometry want;
  };
  const std::vector<Case> cases = {
      {{12, 5, 1, 8, 3}, {6, 34, 20, 45}},   // 15 x 6: 13 - 7.5 = 5.5 rounds to 6
      {{12, 20, 2, 8, 3}, {6, 31, 20, 74}},  // 22 columns: GridLeft at least 31
      {{20, 20, 2, 8, 2}, {2, 31, 23, 74}},  // 22 x 22
      {{13, 4, 0, 4, 0}, {6, 36, 18, 43}},   // 13 rows: 13 - 6.5 = 6.5 rounds to 6
      {{4, 4, 0, 4, 0}, {11, 36, 14, 43}},
  };
  for (const Case& test_case : cases) {
    const GridGeometry g = GridGeometryFor(test_case.header);
    EXPECT_EQ((std::vector<int>{g.top, g.left, g.bottom, g.right}),
              (std::vector<int>{test_case.want.top, test_case.want.left, test_case.want.bottom,
                                test_case.want.right}))
        << Rows(test_case.header) << " x " << Columns(test_case.header);
  }
}

TEST_F(LetterEditorTest, EditingScreenOfThe15By6Font) {
  UseFont(FontHeader{});
  SetLetter('A', {{8, 3}, {1, 1}});
  Keys({keys::kEsc});
  EditLetter(context);

  // Frame round the grid at rows 6..20, columns 34..45.
  EXPECT_EQ(Row(5, 0).substr(32, 14), "\xC9" + std::string(12, '\xCD') + "\xBB");
  EXPECT_EQ(CellAt(6, 33, 0).character, 0xBA);
  EXPECT_EQ(CellAt(20, 46, 0).character, 0xBA);
  EXPECT_EQ(Row(21, 0).substr(32, 14), "\xC8" + std::string(12, '\xCD') + "\xBC");
  // The letter above the frame, the cursor position below it.
  EXPECT_EQ(CellAt(4, 39, 0).character, 'A');
  EXPECT_EQ(Row(23, 0).substr(32, 4), "R=8 ");
  EXPECT_EQ(Row(23, 0).substr(39, 4), "C=3 ");
  // The cursor starts in the middle, row 8 and column 3, flashing as shaded
  // blocks over its set dot; the other dot is drawn as full blocks.
  EXPECT_EQ(Row(13, 0).substr(37, 2), "\xB1\xB1");
  EXPECT_EQ(Row(6, 0).substr(33, 4), "\xDB\xDB  ");
  // Guides: room 33 gives 12-long marks, the labels and the numbers.
  const std::string mark(12, '_');
  EXPECT_EQ(Row(20, 0).substr(47, 26), mark + "\xDB\xDB  Descenders");
  EXPECT_EQ(Row(17, 0).substr(47, 25), mark + "\xDB\xDB  Base line");
  EXPECT_EQ(Row(9, 0).substr(47, 13), mark + " ");
  EXPECT_EQ(Row(10, 0).substr(59, 12), "\xDB\xDB  x height");
  EXPECT_EQ(Row(5, 0).substr(47, 13), mark + " ");
  EXPECT_EQ(Row(6, 0).substr(59, 15), "\xDB\xDB  Caps height");
  EXPECT_EQ(Row(22, 0).substr(42, 28), "\xC0\xC4\xC4\xC1" + std::string(15, '\xC4') + "  Between");
  for (auto [row, number] :
       std::vector<std::pair<int, std::string>>{{20, "-3"}, {17, " 0"}, {10, " 8"}, {6, "12"}, {22, " 1"}}) {
    EXPECT_EQ(Row(row, 0).substr(76, 2), number) << "row " << row;
  }
  // Help at the left.
  EXPECT_EQ(Row(3, 0).substr(0, 22), "Use arrow keys to move");
  EXPECT_EQ(Row(14, 0).substr(0, 29), "L:  load letter over this one");
  EXPECT_EQ(Row(23, 0).substr(0, 26), "Esc:   Exit and don't save");
  EXPECT_EQ(CellAt(3, 1, 0).attribute, ui.colors[Role::kMenu]);
}

TEST_F(LetterEditorTest, ADescenderOfTenDotsShowsAllItsDigits) {
  // 18 rows x 6 columns: GridTop 4, GridBottom 21, GridRight 45, room 33.
  UseFont(FontHeader{8, 5, 1, 5, 10});
  Keys({keys::kEsc});
  EditLetter(context);
  EXPECT_EQ(Row(21, 0).substr(75, 3), "-10");
  EXPECT_EQ(Row(11, 0).substr(75, 3), "  0");  // the base line
  EXPECT_EQ(Row(4, 0).substr(75, 3), "  8");   // the caps height
}

TEST_F(LetterEditorTest, TwentyTwoColumnsLeaveRoomOnlyForShortMarks) {
  UseFont(FontHeader{12, 20, 2, 8, 3});
  Keys({keys::kEsc});
  EditLetter(context);
  for (int row : {20, 17, 9, 5}) EXPECT_EQ(Row(row, 0).substr(76, 4), "____") << "row " << row;
  EXPECT_EQ(Row(22, 0).substr(69, 11), "\xC0\xC4\xC4\xC4\xC4\xC1" + std::string(5, '\xC4'));
  EXPECT_EQ(Row(6, 0).find("Caps height"), std::string::npos);
  EXPECT_EQ(CellAt(5, 30, 0).character, 0xC9);
  EXPECT_EQ(CellAt(5, 75, 0).character, 0xBB);
  EXPECT_EQ(Row(13, 0).substr(50, 2), "\xB1\xB1");  // row 8, column 11
}

TEST(SelectionMoves, WrapWithinRowsAndColumns) {
  struct Case {
    int n;
    int key;
    int want;
  };
  // clang-format off
  const std::vector<Case> cases = {
      { 19, keys::kRight,     1},   // "S", last cell of the first row
      {  5, keys::kTab,       6},
      {222, keys::kRight,   210},   // last cell of the 13-cell row
      {  1, keys::kLeft,     19},
      {210, keys::kShiftTab, 222},
      { 40, keys::kBackspace, 39},
      {  1, keys::kUp,      210},   // "A" to the last row
      { 13, keys::kUp,      222},
      { 14, keys::kUp,      204},   // no cell below it in the last row
      { 40, keys::kUp,       21},
      {222, keys::kDown,     13},
      {210, keys::kDown,      1},
      {204, keys::kDown,     14},
      {209, keys::kDown,     19},
      {191, keys::kDown,    210},
      { 77, keys::kHome,      1},
      { 77, keys::kEnd,     222},
      { 77, 'x',              0},
  };
  // clang-format on
  for (const Case& test_case : cases)
    EXPECT_EQ(SelectionMove(test_case.n, test_case.key), test_case.want)
        << "n " << test_case.n << " key " << test_case.key;
}

TEST_F(LetterEditorTest, SelectionScreenAndMoves) {
  UseFont(FontHeader{});
  editor.current_letter = 19;
  Keys({keys::kRight, keys::kUp, keys::kDown, ' ', keys::kF1, 'z', keys::kEsc});
  LetterSelection(context);

  EXPECT_EQ(Row(1, 0).substr(1, 74),
            "Select a letter with the arrow keys. Press <Enter> to edit, <Esc> to exit.");
  EXPECT_EQ(
      Row(2, 0).substr(1, 77), "\xDA\xC4\xC4\xC4" + [] {
        std::string s;
        for (int i = 0; i < 18; ++i) s += "\xC2\xC4\xC4\xC4";
        return s;
      }() + "\xBF");
  EXPECT_EQ(Row(4, 0).substr(1, 9), "\xC3\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC5");
  EXPECT_EQ(CellAt(4, 78, 0).character, 0xB4);
  EXPECT_EQ(Row(24, 0).substr(53, 9), "\xC5\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC1");
  EXPECT_EQ(CellAt(24, 78, 0).character, 0xD9);
  EXPECT_EQ(Row(25, 0).substr(45, 10), "\xB3 \xFD \xB3 \xFE \xB3 ");
  EXPECT_EQ(Row(3, 0).substr(1, 9), "\xB3 A \xB3 B \xB3");

  const int blink = ui.colors[Role::kCursor] | 0x80;
  const int menu = ui.colors[Role::kMenu];
  // Read 0: "S" (19) current; read 1: Right went to "A"; read 2: Up to 210;
  // read 3: Down from 210 back to 1.
  EXPECT_EQ(CellAt(3, 75, 0).attribute, blink);
  EXPECT_EQ(CellAt(3, 75, 1).attribute, menu);
  EXPECT_EQ(CellAt(3, 4, 1).attribute, blink);
  EXPECT_EQ(CellAt(25, 4, 2).attribute, blink);
  EXPECT_EQ(CellAt(3, 4, 3).attribute, blink);
  // A blank and F1 beep; "z" is letter 52, in row 3.
  EXPECT_EQ(console.bells(), 2);
  EXPECT_EQ(editor.current_letter, 52);
  EXPECT_EQ(CellAt(7, 4 * 14 - 1, 6).attribute, blink);
  // Esc wrote the font.
  EXPECT_EQ(ReadFile("T.FNT"), FontFileBytes(font));
}

TEST_F(LetterEditorTest, BlinkOnTheMonotonicClock) {
  UseFont(FontHeader{});
  SetLetter('A', {{8, 3}});
  const auto start = console.Now();
  Keys({kIdle, kIdle, kIdle, keys::kEsc});
  EditLetter(context);
  // Shaded, dot, shaded, dot: each time-out of 0.2 seconds is one cycle.
  EXPECT_EQ(Row(13, 0).substr(37, 2), "\xB1\xB1");
  EXPECT_EQ(Row(13, 1).substr(37, 2), "\xDB\xDB");
  EXPECT_EQ(Row(13, 2).substr(37, 2), "\xB1\xB1");
  EXPECT_EQ(Row(13, 3).substr(37, 2), "\xDB\xDB");
  EXPECT_EQ(console.Now() - start, std::chrono::milliseconds(600));
}

TEST_F(LetterEditorTest, SpaceAndArrowsDrawAndEnterSavesWithoutWritingTheFile) {
  UseFont(FontHeader{});
  Keys({keys::kSpace, keys::kRight, keys::kSpace, keys::kUp, keys::kCtrlE, keys::kSpace, keys::kEnter});
  EditLetter(context);
  EXPECT_EQ(DotsOf('A'), (Dots{{6, 4}, {8, 3}, {8, 4}}));
  EXPECT_FALSE(fs::exists("T.FNT"));
}

TEST_F(LetterEditorTest, EscLeavesGlyphDataUnchanged) {
  UseFont(FontHeader{});
  SetLetter('A', {{1, 1}});
  const std::string before = font.glyph_data;
  Keys({keys::kSpace, keys::kHome, keys::kSpace, keys::kEsc});
  EditLetter(context);
  EXPECT_EQ(font.glyph_data, before);
  EXPECT_FALSE(fs::exists("T.FNT"));
}

TEST_F(LetterEditorTest, CursorWrapsAroundTheGrid) {
  UseFont(FontHeader{});
  Keys({keys::kHome, keys::kUp, keys::kSpace, keys::kLeft, keys::kSpace, keys::kEnd, keys::kDown,
        keys::kRight, keys::kCtrlD, keys::kSpace, keys::kCtrlS, keys::kCtrlX, keys::kSpace, keys::kEnter});
  EditLetter(context);
  // Up from row 1 to row 15; Left from column 1 to 6; Down from 15 to 1,
  // Right from 6 to 1 and on to 2; Left back to 1, Down to 2.
  EXPECT_EQ(DotsOf('A'), (Dots{{1, 2}, {2, 1}, {15, 1}, {15, 6}}));
}

TEST_F(LetterEditorTest, InsertAndDeleteRowAtTheLastRow) {
  UseFont(FontHeader{});
  SetLetter('A', {{14, 2}, {15, 1}, {15, 6}});
  // Insert at the last row changes nothing.
  Keys({keys::kEnd, keys::kCtrlN, keys::kEnter});
  EditLetter(context);
  EXPECT_EQ(DotsOf('A'), (Dots{{14, 2}, {15, 1}, {15, 6}}));
  // Delete at the last row only blanks it, through the question this time.
  Keys({keys::kEnd, 'd', kIdle, 'r', keys::kEnter});
  const int question_read = console.Reads() + 2;
  EditLetter(context);
  EXPECT_EQ(DotsOf('A'), (Dots{{14, 2}}));
  // The question crosses at the cursor (row 20, columns 44-45): COL down,
  // R O W across, flashing between the Message and Background roles.
  for (int n : {question_read, question_read + 1}) {
    EXPECT_EQ(Row(19, n).substr(43, 2), "C ");
    EXPECT_EQ(Row(20, n).substr(41, 6), "R O W ");
    EXPECT_EQ(Row(21, n).substr(43, 2), "L ");
  }
  EXPECT_NE(CellAt(20, 42, question_read).attribute, CellAt(20, 42, question_read + 1).attribute);
  for (int n : {question_read, question_read + 1}) {
    const int attribute = CellAt(20, 42, n).attribute;
    EXPECT_TRUE(attribute == ui.colors[Role::kMessage] || attribute == ui.colors[Role::kBackground]);
  }
  // The area is put back after the answer.
  EXPECT_EQ(Row(21, -1).substr(41, 6), "\xCD\xCD\xCD\xCD\xBC ");
}

TEST_F(LetterEditorTest, InsertAndDeleteInTheMiddle) {
  struct Case {
    const char* what;
    std::vector<int> keys;  // from the middle, row 8 and column 3
    Dots want;
  };
  const Dots start = {{7, 1}, {8, 3}, {9, 5}, {15, 6}};
  const std::vector<Case> cases = {
      {"insert row", {'i', 'r'}, {{7, 1}, {8, 3}, {9, 3}, {10, 5}}},
      {"insert row by Ctrl-N", {keys::kCtrlN}, {{7, 1}, {8, 3}, {9, 3}, {10, 5}}},
      {"delete row by Ctrl-Y", {keys::kCtrlY}, {{7, 1}, {8, 5}, {14, 6}}},
      {"insert column", {'I', 'c'}, {{7, 1}, {8, 3}, {8, 4}, {9, 6}}},
      {"delete column", {'d', 'C'}, {{7, 1}, {9, 4}, {15, 5}}},
      {"any other answer does nothing", {'d', 'x'}, start},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.what);
    UseFont(FontHeader{});
    SetLetter('A', start);
    for (int key : test_case.keys) Keys({key});
    Keys({keys::kEnter});
    EditLetter(context);
    EXPECT_EQ(DotsOf('A'), test_case.want);
  }
}

TEST_F(LetterEditorTest, LoadLetterThenEnterSetsTheSavedDotsAgain) {
  UseFont(FontHeader{});
  SetLetter('A', {{1, 1}, {2, 2}});
  // Clear (1,1), set (2,1), then L and Enter at once: A as saved is laid
  // over the grid.
  Keys({keys::kHome, keys::kSpace, keys::kDown, keys::kSpace, 'l', keys::kEnter, keys::kEnter});
  EditLetter(context);
  EXPECT_EQ(DotsOf('A'), (Dots{{1, 1}, {2, 1}, {2, 2}}));

  // The dialog as it waits for the key (read 5).
  EXPECT_EQ(Row(8, 5).substr(5, 67), "    This command loads another letter over the one currently       ");
  std::string last_row = LeftAlign("    To exit without loading, press <Esc>.", 67);
  last_row[65 - 6] = 'A';  // the candidate
  EXPECT_EQ(Row(17, 5).substr(5, 67), last_row);
  EXPECT_EQ(Row(18, 5).substr(5, 67), std::string(67, ' '));
  EXPECT_EQ(CellAt(7, 6, 5).attribute, ui.colors[Role::kMessage]);
  EXPECT_EQ(CellAt(17, 65, 5).attribute, ui.colors[Role::kMenu]);
  // Put back afterwards: the help text at the left shows again.
  EXPECT_EQ(Row(9, 6).substr(0, 26), "F:  Forward to next letter");
}

TEST_F(LetterEditorTest, LoadLetterDialogKeys) {
  UseFont(FontHeader{});
  SetLetter('B', {{3, 3}});
  SetLetter('C', {{4, 4}});
  SetLetter(254, {{5, 5}});
  // Typed "B", Tab to C, Shift-Tab back to B, a key not in the order and F1
  // beep, Enter loads B.
  Keys({'l', 'B', keys::kTab, keys::kShiftTab, 1, keys::kF1, keys::kEnter, keys::kEnter});
  EditLetter(context);
  EXPECT_EQ(DotsOf('A'), (Dots{{3, 3}}));
  EXPECT_EQ(CellAt(17, 65, 2).character, 'B');
  EXPECT_EQ(CellAt(17, 65, 3).character, 'C');
  EXPECT_EQ(console.bells(), 2);

  // Shift-Tab from "A" wraps to the last letter; Esc loads nothing.
  Keys({'l', keys::kShiftTab, keys::kEsc, 'L', keys::kShiftTab, keys::kEnter, keys::kEnter});
  const int first = console.Reads();
  EditLetter(context);
  EXPECT_EQ(CellAt(17, 65, first + 2).character, 254);
  EXPECT_EQ(DotsOf('A'), (Dots{{3, 3}, {5, 5}}));
}

TEST_F(LetterEditorTest, ForwardAndBackSaveAndKeepTheCursor) {
  UseFont(FontHeader{});
  Keys({keys::kSpace, 'f', keys::kRight, keys::kSpace, 'B', keys::kEsc});
  EditLetter(context);
  EXPECT_EQ(DotsOf('A'), (Dots{{8, 3}}));
  EXPECT_EQ(DotsOf('B'), (Dots{{8, 4}}));
  EXPECT_EQ(editor.current_letter, 1);
  // Back on A, its dot is shown again and the cursor stayed at column 4.
  EXPECT_EQ(Row(13, -1).substr(37, 2), "\xDB\xDB");
  EXPECT_EQ(Row(23, -1).substr(39, 4), "C=4 ");

  editor.current_letter = 222;
  const int first = console.Reads();
  Keys({'F', 'b', 'b', keys::kEsc});
  EditLetter(context);
  EXPECT_EQ(editor.current_letter, 221);
  EXPECT_EQ(CellAt(4, 39, first + 1).character, 'A');  // after 222 comes 1
}

TEST_F(LetterEditorTest, ContinuousDrawingLeavesATrailAndErasingClears) {
  UseFont(FontHeader{});
  SetLetter('A', {{8, 6}});
  Keys({'c', kIdle, keys::kRight, keys::kRight, keys::kSpace, 'E', keys::kRight, kIdle, 'e', keys::kEnter});
  EditLetter(context);
  // Drawing set 3, 4 and 5 (space on 5 cleared it only until the next
  // cycle); erasing then cleared 5 and 6.
  EXPECT_EQ(DotsOf('A'), (Dots{{8, 3}, {8, 4}}));
  EXPECT_EQ(Row(8, 1).substr(0, 24), "CONTINUOUS DRAWING IS ON");
  EXPECT_NE(CellAt(8, 1, 1).attribute, CellAt(8, 1, 2).attribute);
  EXPECT_EQ(Row(8, 6).substr(0, 24), "CONTINUOUS ERASING IS ON");
  EXPECT_EQ(Row(8, -1).substr(0, 24), std::string(24, ' '));
  // The modes outlive the editor; both are off again now.
  EXPECT_FALSE(editor.continuous_drawing);
  EXPECT_FALSE(editor.continuous_erasing);
}

TEST_F(LetterEditorTest, LeavingTheSelectionWritesTheFont) {
  UseFont(FontHeader{});
  Keys({keys::kEnter, keys::kSpace, keys::kEnter, keys::kEnd, keys::kEsc});
  LetterSelection(context);
  EXPECT_EQ(DotsOf('A'), (Dots{{8, 3}}));
  EXPECT_EQ(ReadFile("T.FNT"), FontFileBytes(font));
  EXPECT_EQ(editor.current_letter, 222);
  // Back from the editor the selection was drawn anew.
  EXPECT_EQ(Row(1, 3).substr(1, 6), "Select");
}

}  // namespace
}  // namespace querno
