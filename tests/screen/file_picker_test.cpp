/*
 * Checks the picker in three layers: MoveSelection changes the selected and top places of a list,
 * the draw functions turn that list into a window in video memory, and PickerKey and FitFileName
 * turn the selected name into text for a field. Places in the list and screen rows and columns
 * count from 1. OpenPicker saves the screen area that ClosePicker puts back, so it has to run
 * before DrawPicker. The FitFileName tests work on real temporary directories, because the result
 * depends on the current directory.
 */
#include "querno/screen/file_picker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/dos_files/dos_files.h"
#include "host/terminal/keys.h"
#include "host/terminal/scripted_console.h"
#include "querno/screen/screen.h"
#include "querno/screen/text.h"
#include "tests/support/temp_directory.h"

namespace querno {
namespace {

namespace keys = host::keys;
namespace fs = std::filesystem;

// Names are padded to 12 columns, as the picker draws them. Selection and top keep their defaults,
// which are the first place.
FileList Names(int count) {
  FileList list;
  for (int i = 1; i <= count; ++i) list.entries.push_back(LeftAlign("F" + std::to_string(i) + ".PRN", 12));
  return list;
}

// n is the length of the list, v the number of rows shown, s the selected place and t the place in
// the top row. The selection has to stay within t to t + v - 1. Down from s 7 with t 1 and v 7
// selects 8, so the top becomes 8 - 7 + 1 = 2. Page keys shift both by v and then clamp: PgUp from
// s 10, t 4 gives 3 and, as 4 - 7 is below 1, top 1.
struct MoveCase {
  int n;
  int v;
  int s;
  int t;
  int key;
  int want_s;
  int want_t;
};

TEST(FilePickerMoves, FollowTheMoveTable) {
  // clang-format off
  const std::vector<MoveCase> cases = {
    // n   v   s   t  key           s   t
    {12,  7,  3,  1, keys::kDown,   4,  1},
    {12,  7,  7,  1, keys::kDown,   8,  2},   // past the bottom row: the window follows
    {12,  7, 12,  6, keys::kDown,  12,  6},   // at the last name nothing moves
    {12,  7,  4,  4, keys::kUp,     3,  3},   // above the top row: the window follows
    {12,  7,  1,  1, keys::kUp,     1,  1},
    {12,  7,  9,  5, keys::kHome,   1,  1},
    {12,  7,  2,  1, keys::kEnd,   12,  6},
    { 3,  3,  1,  1, keys::kEnd,    3,  1},
    {12,  7, 10,  4, keys::kPgUp,   3,  1},
    {12,  7,  3,  1, keys::kPgUp,   1,  1},
    {12,  7,  1,  1, keys::kPgDn,   8,  6},
    {12,  7, 10,  4, keys::kPgDn,  12,  6},   // stops at the last name, last v names shown
    {20,  5, 12,  8, keys::kPgDn,  17, 13},
    { 0,  0,  1,  1, keys::kDown,   1,  1},   // an empty list keeps its first place
    { 0,  0,  1,  1, keys::kEnd,    1,  1},
    { 0,  0,  1,  1, keys::kPgDn,   1,  1},
  };
  // clang-format on
  for (const MoveCase& test_case : cases) {
    FileList list = Names(test_case.n);
    list.selected = test_case.s;
    list.top = test_case.t;
    // True means the key is a move key, not that something moved: Down at the last name returns
    // true as well.
    EXPECT_TRUE(MoveSelection(list, test_case.v, test_case.key));
    EXPECT_EQ(list.selected, test_case.want_s)
        << "n=" << test_case.n << " s=" << test_case.s << " t=" << test_case.t << " key=" << test_case.key;
    EXPECT_EQ(list.top, test_case.want_t)
        << "n=" << test_case.n << " s=" << test_case.s << " t=" << test_case.t << " key=" << test_case.key;
  }
}

TEST(FilePickerMoves, OtherKeysAreTheOwners) {
  for (int key : {keys::kEnter, keys::kEsc, keys::kLeft, keys::kRight, keys::kF10, keys::kTab, int{'A'}}) {
    FileList list = Names(12);
    // Place 5 in a window showing 2 to 8 has room on both sides, so an unwanted move in either
    // direction would show.
    list.selected = 5;
    list.top = 2;
    EXPECT_FALSE(MoveSelection(list, 7, key)) << key;
    EXPECT_EQ(list.selected, 5);
    EXPECT_EQ(list.top, 2);
  }
}

class FilePickerScreen : public ::testing::Test {
 protected:
  FilePickerScreen() : ui(console) { ApplyColorDefaults(ui.colors, false); }
  // Columns count from 1 as on the screen, while substr counts from 0.
  std::string Text(int row, int column, int length) const {
    return host::RowText(ui.video, row)
        .substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(length));
  }
  int Attribute(int row, int column) const { return ui.video.At(row, column).attribute; }
  // Must stay declared before ui, which is constructed from it; members are initialised in
  // declaration order.
  host::ScriptedConsole console;
  Ui ui;
};

TEST_F(FilePickerScreen, TenthOfTwelveShowsNamesFourToTen) {
  FileList list = Names(12);
  list.selected = 10;
  // Puts the selected name in the bottom row: 10 - 7 + 1 = 4. The max keeps the top at 1 or more
  // for a selection near the start.
  list.top = std::max(1, 10 - PlaceOf(PickerInstance::kPrintFile).max_rows + 1);
  FilePicker picker{PickerInstance::kPrintFile, list, Role::kMenu, "/data"};
  DrawPicker(ui, picker);

  EXPECT_EQ(list.top, 4);
  for (int row = 10; row <= 16; ++row) {
    // Row 10 shows the name at the top place, 4, hence row - 6.
    const std::string name = "F" + std::to_string(row - 6) + ".PRN";
    EXPECT_EQ(Text(row, 60, 12), LeftAlign(name, 12)) << "row " << row;
    EXPECT_EQ(Attribute(row, 60), row == 16 ? ui.colors[Role::kCursor] : ui.colors[Role::kMessage]) << row;
  }
  // The window is 7 + 2 rows high, the hint centred in its bottom row.
  EXPECT_EQ(Text(9, 58, 16), std::string(16, ' '));
  EXPECT_EQ(Attribute(9, 58), ui.colors[Role::kMessage]);
  // Codes 0x18 and 0x19 are the up and down arrows of code page 437. The hint is 12 characters, so
  // a width of 16 leaves two blanks on each side.
  EXPECT_EQ(Text(17, 58, 16), "  <\x18>select<\x19>  ");
  EXPECT_EQ(Attribute(17, 60), ui.colors[Role::kMessage]);
  // The shadow takes the Menu role's background with a black foreground.
  EXPECT_EQ(ui.video.At(9, 74).character, 0xDC);
  EXPECT_EQ(ui.video.At(12, 74).character, 0xDB);
  // The mask keeps the background half of the attribute and sets the foreground to 0: 23 becomes
  // 16.
  EXPECT_EQ(Attribute(12, 74), ui.colors[Role::kMenu] & 0xF0);
  EXPECT_EQ(ui.video.At(18, 59).character, 0xDF);
  EXPECT_EQ(ui.video.At(19, 59).character, ' ');
}

TEST_F(FilePickerScreen, ThreeFontsInAWindowFiveRowsHigh) {
  FileList list;
  for (const char* name : {"BIG", "NORMAL", "SMALL"}) list.entries.push_back(LeftAlign(name, 12));
  list.selected = 2;
  FilePicker picker{PickerInstance::kPrintFont, list};
  // The window shrinks to a short list: three names plus the blank top row and the hint row take
  // rows 11 to 15.
  DrawPicker(ui, picker);

  EXPECT_EQ(Text(12, 64, 8), "BIG     ");
  EXPECT_EQ(Text(13, 64, 8), "NORMAL  ");
  EXPECT_EQ(Text(14, 64, 8), "SMALL   ");
  EXPECT_EQ(Attribute(13, 64), ui.colors[Role::kCursor]);
  EXPECT_EQ(Attribute(14, 64), ui.colors[Role::kMessage]);
  EXPECT_EQ(Text(15, 62, 12), "<\x18>select<\x19>");
  EXPECT_EQ(ui.video.At(16, 63).character, 0xDF);  // the shadow row under a 5-row window
}

TEST_F(FilePickerScreen, MonoLayoutMarksTheSelectionInTheBackgroundRole) {
  // The layout flag and the colours are set separately, and the fixture has already loaded the
  // colour set, so both are changed here.
  ui.mono_layout = true;
  ApplyColorDefaults(ui.colors, true);
  FileList list = Names(2);
  FilePicker picker{PickerInstance::kChangeFont, list, Role::kBackground};
  DrawPicker(ui, picker);
  EXPECT_EQ(Attribute(16, 62), ui.colors[Role::kBackground]);
  EXPECT_EQ(Attribute(17, 62), ui.colors[Role::kMessage]);
  EXPECT_EQ(ui.video.At(15, 72).character, ' ');  // a Message window has no frame, no shadow in mono
}

TEST_F(FilePickerScreen, ChangeFontPickerIsNotDrawnWhileANewFontIsMade) {
  FileList list = Names(4);
  FilePicker picker{PickerInstance::kChangeFont, list, Role::kBackground};
  picker.drawn = false;
  DrawPicker(ui, picker);
  // Compares with blank video memory, so a single written character or attribute would fail.
  EXPECT_EQ(ui.video, host::VideoMemory{});
}

TEST_F(FilePickerScreen, EmptyListDrawsNothingAndAMoveGivesTheDirectory) {
  FileList list;
  FilePicker picker{PickerInstance::kPrintFile, list, Role::kMenu, "/data/text"};
  OpenPicker(ui, picker);
  DrawPicker(ui, picker);
  EXPECT_EQ(ui.video, host::VideoMemory{});

  FieldName picked;
  // With no name to select, a move key still counts as handled and the field gets the directory
  // with a slash at its end, ready for a name to be typed.
  EXPECT_TRUE(PickerKey(picker, keys::kDown, picked));
  EXPECT_EQ(picked.text, "/data/text/");
  EXPECT_FALSE(PickerKey(picker, keys::kEnter, picked));
  ClosePicker(ui);
  EXPECT_EQ(ui.video, host::VideoMemory{});
}

TEST_F(FilePickerScreen, CloseRestoresTheWindowAndItsShadow) {
  // Gives the 25 rows different letters, from b to z, so a row restored in the wrong place is
  // noticed.
  for (int row = 1; row <= 25; ++row)
    PrintAtIn(ui, row, 1, Role::kMenu, std::string(80, static_cast<char>('a' + row % 26)));
  const host::VideoMemory before = ui.video;
  FileList list = Names(12);
  for (PickerInstance instance :
       {PickerInstance::kPrintFile, PickerInstance::kPrintFont, PickerInstance::kChangeFont}) {
    FilePicker picker{instance, list};
    OpenPicker(ui, picker);
    const PickerPlace& place = PlaceOf(instance);
    const int v = VisibleRows(picker);
    // One column past the window, where its shadow falls.
    EXPECT_EQ(ui.saved_area.right, place.left + place.width);
    // The print-font picker saves one row below its shadow as well.
    EXPECT_EQ(ui.saved_area.bottom, place.top + v + 2 + (instance == PickerInstance::kPrintFont ? 1 : 0));
    DrawPicker(ui, picker);
    // Without this, the restore check below would also pass if nothing had been drawn.
    EXPECT_NE(ui.video, before);
    ClosePicker(ui);
    EXPECT_EQ(ui.video, before) << static_cast<int>(instance);
  }
}

TEST_F(FilePickerScreen, MovesCopyTheSelectedNameIntoTheField) {
  FileList fonts;
  for (const char* name : {"BIG", "NORMAL", "SMALL"}) fonts.entries.push_back(LeftAlign(name, 12));
  FilePicker font_picker{PickerInstance::kPrintFont, fonts};
  FieldName picked;
  ASSERT_TRUE(PickerKey(font_picker, keys::kEnd, picked));
  // The padding of the list entry is dropped, and without a directory the name stands alone.
  EXPECT_EQ(picked.text, "SMALL");
  EXPECT_EQ(picked.path, "SMALL");

  FileList texts = Names(3);
  FilePicker text_picker{PickerInstance::kPrintFile, texts, Role::kMenu, "/data"};
  ASSERT_TRUE(PickerKey(text_picker, keys::kDown, picked));
  EXPECT_EQ(picked.text, "/data/F2.PRN");
  EXPECT_EQ(picked.path, "/data/F2.PRN");
}

// The file field is 47 columns; a path that does not fit must never be cut
// into the name of another file.
class FitFileNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(deep_ / "sub");
    fs::create_directories(root_.path() / std::string(25, 'o'));
    // The current directory belongs to the whole process, and FitFileName measures relative paths
    // from it.
    fs::current_path(deep_);
  }
  // Must be declared before deep_, whose initialiser reads its path.
  test_support::TempDirectory root_{"querno-picker"};
  // The two names take 40 + 1 + 20 = 61 characters, so a full path below here cannot fit in 47
  // columns.
  const fs::path deep_ = root_.path() / std::string(40, 'd') / std::string(20, 'e');
};

TEST_F(FitFileNameTest, FullThenRelativeThenNameAlone) {
  const std::string deep = deep_.string();
  const std::string other = (root_.path() / std::string(25, 'o')).string();
  struct Case {
    std::string directory;
    std::string want_text;
    std::string want_path;
  };
  // The full path is tried first, then the one relative to the current directory. For other, the
  // relative form is 6 + 25 + 11 = 42 characters and fits in 47.
  const std::vector<Case> cases = {
      {"/data", "/data/REPORT.PRN", "/data/REPORT.PRN"},
      {"", "/REPORT.PRN", "/REPORT.PRN"},  // the root directory
      {"C:\\TEXT", "C:\\TEXT\\REPORT.PRN", "C:\\TEXT\\REPORT.PRN"},
      {deep, "REPORT.PRN", "REPORT.PRN"},  // the current directory itself
      {deep + "/sub", "sub/REPORT.PRN", "sub/REPORT.PRN"},
      {other, "../../" + std::string(25, 'o') + "/REPORT.PRN",
       "../../" + std::string(25, 'o') + "/REPORT.PRN"},
      {"sub", "sub/REPORT.PRN", "sub/REPORT.PRN"},
  };
  for (const Case& test_case : cases) {
    const FieldName fitted = FitFileName(test_case.directory, "REPORT.PRN", 47);
    EXPECT_EQ(fitted.text, test_case.want_text) << test_case.directory;
    EXPECT_EQ(fitted.path, test_case.want_path) << test_case.directory;
    EXPECT_LE(fitted.text.size(), 47u);
  }
}

TEST_F(FitFileNameTest, NameAloneStillNamesTheFileInItsDirectory) {
  const std::string far = (root_.path() / std::string(40, 'f')).string();
  fs::create_directories(far);
  // From the root, the relative path saves just the leading slash. The 40-letter directory and
  // "/REPORT.PRN" alone need 51 characters, so neither form fits.
  fs::current_path("/");
  const FieldName fitted = FitFileName(far, "REPORT.PRN", 47);
  EXPECT_EQ(fitted.text, "REPORT.PRN");
  // Here text and path differ: the field shows the bare name, while path keeps the full location,
  // as the bare name would point into the current directory.
  EXPECT_EQ(fitted.path, far + "/REPORT.PRN");
}

}  // namespace
}  // namespace querno
