#include "querno/font_screens/font_dimensions_screen.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "font_screens_harness.h"
#include "host/dos_files/dos_error.h"
#include "host/terminal/keys.h"
#include "querno/font_screens/letter_selection.h"

namespace querno {
namespace {

namespace fs = std::filesystem;
namespace keys = host::keys;
using test_support::ReadFile;
using test_support::WriteFile;
using testing::BuildTestFontList;
using testing::FontScreensTest;

constexpr char kDefaultHeaderBytes[] = "12  5   1   8   3   2   ";

std::string HeaderBytes(const FontHeader& h) {
  return FontFileBytes(Font{h, std::string(), 2}).substr(0, 24);
}

class DimensionsScreenTest : public FontScreensTest {
 protected:
  // The main menu never opens the font screens without a font on the disk.
  void SetUp() override {
    FontScreensTest::SetUp();
    MakeFontFile("OTHER", PatternFont(FontHeader{}));
  }
  // After the screen is finished: Esc in the letter selection (the font is
  // written), then Esc on the dimensions screen that opens again.
  void LeaveAfterFinishing() { Keys({keys::kEsc, keys::kEsc}); }
};

TEST_F(DimensionsScreenTest, MakeModeF10InFieldAGivesBlankDefaultFontAndOpensSelectionOnA) {
  Type("new");
  Keys({keys::kF10});
  LeaveAfterFinishing();
  FontScreens(context, true);

  const std::string bytes = ReadFile("NEW.FNT");
  ASSERT_EQ(bytes.size(), 3354u);
  EXPECT_EQ(bytes.substr(0, 24), kDefaultHeaderBytes);
  EXPECT_EQ(bytes.substr(24), std::string(3330, '\0'));
  EXPECT_EQ(print.font_name, "NEW");
  EXPECT_EQ(font.header, FontHeader{});
  // The fifth key read is the first of the letter selection: "A" blinks in
  // the Cursor role in the first cell.
  EXPECT_EQ(Row(1, 4).substr(1, 20), "Select a letter with");
  EXPECT_EQ(Row(3, 4).substr(2, 3), " A ");
  EXPECT_EQ(CellAt(3, 4, 4).attribute, ui.colors[Role::kCursor] | 0x80);
  EXPECT_EQ(editor.current_letter, 1);
  EXPECT_EQ(list_builds, 1);
  EXPECT_EQ(console.KeysLeft(), 0u);
}

TEST_F(DimensionsScreenTest, MakeModeScreenLayout) {
  Keys({keys::kEsc});
  EXPECT_FALSE(DimensionsScreen(context, true));
  EXPECT_EQ(Row(3, 0).substr(31, 16), " MAKE A NEW FONT");
  EXPECT_EQ(CellAt(3, 32, 0).attribute, ui.colors[Role::kHeading]);
  EXPECT_EQ(Row(7, 0).substr(6, 35), "A.  Name of the font to be created:");
  EXPECT_EQ(Row(25, 0).substr(3, 38), "<F10>Next Screen  <Esc>Previous Screen");
  // In colour the descriptions are bright, the key names not.
  EXPECT_EQ(CellAt(25, 4, 0).attribute, ui.colors[Role::kBackground]);
  EXPECT_EQ(CellAt(25, 9, 0).attribute, ui.colors[Role::kBackground] | 8);
  // No font list while a font is made.
  EXPECT_EQ(Row(15, 0).substr(59, 12), std::string(12, ' '));
  EXPECT_TRUE(Files() == std::vector<std::string>{"OTHER.FNT"});
}

// Which field of the dimensions screen a key is read in (by the cursor's
// row), or "finish" when the letter selection has opened.
std::string DimensionsPlace(const host::VideoMemory& shown, const host::CursorState& cursor) {
  if (host::RowText(shown, 1).find("Select a letter") != std::string::npos) return "finish";
  if (cursor.row >= 7 && cursor.row <= 12) return std::string(1, static_cast<char>('A' + cursor.row - 7));
  return "?";
}

TEST_F(DimensionsScreenTest, KeysThatLeaveAFieldMoveByTheNavigationTable) {
  const int kEnter = keys::kEnter;
  const int kEnd = keys::kEnd;
  struct Case {
    char from;
    std::vector<int> keys;  // End twice where the first only moves the cursor to the text's end
    std::string want;       // a field, or "finish" (the letter selection opens)
  };
  // clang-format off
  const std::vector<Case> cases = {
      // Field A is left with the cursor after the typed name: Home first
      // brings it to the first position, where Left leaves.
      {'A', {keys::kF10},  "finish"}, {'A', {keys::kUp},   "F"}, {'A', {keys::kHome, keys::kLeft}, "F"},
      {'A', {kEnd},        "F"},      {'A', {kEnter},      "B"}, {'A', {keys::kDown}, "B"},
      {'B', {keys::kUp},   "A"},      {'B', {keys::kLeft}, "A"}, {'B', {keys::kHome}, "A"},
      {'B', {kEnd, kEnd},  "F"},      {'B', {keys::kF10},  "finish"}, {'B', {kEnter}, "C"},
      {'C', {keys::kUp},   "B"},      {'C', {keys::kHome}, "A"}, {'C', {kEnd, kEnd},  "F"},
      {'C', {keys::kF10},  "finish"}, {'C', {keys::kDown}, "D"},
      {'D', {keys::kLeft}, "C"},      {'D', {keys::kHome}, "A"}, {'D', {kEnd, kEnd},  "F"},
      {'D', {keys::kF10},  "finish"}, {'D', {kEnter},      "E"},
      {'E', {keys::kUp},   "D"},      {'E', {keys::kHome}, "A"}, {'E', {kEnd, kEnd},  "F"},
      {'E', {keys::kF10},  "finish"}, {'E', {keys::kPgDn}, "F"},
      {'F', {keys::kUp},   "E"},      {'F', {keys::kHome}, "A"}, {'F', {kEnd, kEnd},  "F"},
      {'F', {keys::kF10},  "finish"}, {'F', {kEnter},      "finish"}, {'F', {keys::kDown}, "finish"},
  };
  // clang-format on
  for (const Case& test_case : cases) {
    console.Forget();
    fs::remove("NEW.FNT");
    BuildTestFontList(font_list, print.font_name);
    Type("new");
    const int to = test_case.from - 'A';
    for (int i = 0; i < to; ++i) Keys({kEnter});
    for (int key : test_case.keys) console.Push(key);
    // Esc leaves a field; the letter selection's Esc comes first after finishing.
    if (test_case.want == "finish") Keys({keys::kEsc});
    Keys({keys::kEsc});
    FontScreens(context, true);
    EXPECT_EQ(console.KeysLeft(), 0u) << test_case.from;
    const int typed = 3;
    EXPECT_EQ(DimensionsPlace(console.SeenAt(typed + to), console.CursorAt(typed + to)),
              std::string(1, test_case.from));
    const int arrived = typed + to + static_cast<int>(test_case.keys.size());
    ASSERT_LT(arrived, console.Reads()) << test_case.from;
    EXPECT_EQ(DimensionsPlace(console.SeenAt(arrived), console.CursorAt(arrived)), test_case.want)
        << "from " << test_case.from << " key " << test_case.keys.back();
  }
}

TEST_F(DimensionsScreenTest, RefusedNamesBeepAndEditAgain) {
  Keys({keys::kSpace, keys::kEnter});  // a blank name
  Type("a*b");                         // not a file name
  Keys({keys::kEnter, keys::kCtrlY});
  Type("other");  // exists
  Keys({keys::kEnter, 'x', keys::kEsc});
  EXPECT_FALSE(DimensionsScreen(context, true));
  EXPECT_EQ(console.bells(), 3);
  // The message is up when the key that dismisses it is read (read 14).
  EXPECT_NE(Row(12, 13).find(" A font file already exists with this name. Press a key. "), std::string::npos);
  EXPECT_EQ(print.font_name, "NORMAL");
  EXPECT_FALSE(fs::exists("OTHER.OLD"));
}

TEST_F(DimensionsScreenTest, ChangeModeRefusesAMissingFont) {
  print.font_name = "NOPE";
  Keys({keys::kEnter, 'x', keys::kEsc});
  EXPECT_FALSE(DimensionsScreen(context, false));
  EXPECT_NE(Row(12, 1).find(" Can't find NOPE.FNT. Press a key. "), std::string::npos);
  EXPECT_EQ(console.bells(), 1);
}

TEST_F(DimensionsScreenTest, ChangeModeListMovesTheSelectionIntoTheField) {
  MakeFontFile("BIG", PatternFont(FontHeader{}));
  print.font_name = "BIG";
  BuildTestFontList(font_list, print.font_name);
  Keys({keys::kDown, keys::kEsc});
  EXPECT_FALSE(DimensionsScreen(context, false));
  // First read: BIG selected in the list and in the field.
  EXPECT_EQ(Row(3, 0).substr(31, 16), "  CHANGE A FONT ");
  EXPECT_EQ(Row(16, 0).substr(61, 8), "BIG     ");
  EXPECT_EQ(CellAt(16, 62, 0).attribute, ui.colors[Role::kCursor]);
  EXPECT_EQ(Row(17, 0).substr(61, 8), "OTHER   ");
  EXPECT_EQ(CellAt(17, 62, 0).attribute, ui.colors[Role::kMessage]);
  EXPECT_EQ(Row(18, 0).substr(59, 12), "<\x18>select<\x19>");
  EXPECT_EQ(Row(7, 0).substr(66, 8), "BIG_____");
  // After Down: OTHER.
  EXPECT_EQ(Row(7, 1).substr(66, 8), "OTHER___");
  EXPECT_EQ(CellAt(17, 62, 1).attribute, ui.colors[Role::kCursor]);
}

struct BoundCase {
  std::string caps_width;          // typed into field C
  std::vector<std::string> tries;  // typed into field D, the last one accepted
  std::string bound;               // the bound at the end of prompt D
  int spacing;
};

TEST_F(DimensionsScreenTest, SpacingBoundFollowsCapsWidth) {
  const std::vector<BoundCase> cases = {
      {"20", {"3", "2"}, " 2", 2},
      {"12", {"9"}, " 9", 9},
      {"14", {"9", "8"}, " 8", 8},
      {"4", {"0"}, " 9", 0},
  };
  for (const BoundCase& test_case : cases) {
    SCOPED_TRACE("caps width " + test_case.caps_width);
    const int bells = console.bells();
    Type("x");
    Keys({keys::kEnter, keys::kEnter});
    Type(test_case.caps_width);
    Keys({keys::kEnter});
    const int first_d_read = console.Reads() + 4 + static_cast<int>(test_case.caps_width.size());
    for (const std::string& typed : test_case.tries) {
      Type(typed);
      Keys({keys::kEnter});
    }
    Keys({keys::kF10, keys::kEsc});  // F10 in field E, Esc in the selection
    ASSERT_TRUE(DimensionsScreen(context, true));
    LetterSelection(context);
    EXPECT_EQ(font.header.caps_width, std::stoi(test_case.caps_width));
    EXPECT_EQ(font.header.spacing, test_case.spacing);
    EXPECT_EQ(console.bells() - bells, static_cast<int>(test_case.tries.size()) - 1);
    EXPECT_EQ(
        Row(10, first_d_read).substr(6, 66),
        LeftAlign("D.  Minimum space between each character, in dots (0 to" + test_case.bound + "): ", 66));
    std::filesystem::remove("X.FNT");
  }
}

TEST_F(DimensionsScreenTest, CapsHeight20BoundsDescendersTo2) {
  Type("x");
  Keys({keys::kEnter});
  Type("20");
  Keys({keys::kEnter, keys::kEnter, keys::kEnter, keys::kEnter});
  Type("3");  // refused: at most 22 - 20
  Keys({keys::kEnter});
  Type("2");
  Keys({keys::kEnter, keys::kEsc});
  ASSERT_TRUE(DimensionsScreen(context, true));
  // The descenders were lowered from 3 to 2 and shown at once; the prompt
  // has its new bound.
  const int f_read = 2 + 3 + 3;  // x Enter, 2 0 Enter, then Enter Enter Enter
  EXPECT_EQ(Row(12, f_read).substr(6, 66), LeftAlign("F.  Height of descenders, in dots (0 to 2):  ", 66));
  EXPECT_EQ(Row(12, f_read).substr(72, 2), "2_");  // being edited
  EXPECT_EQ(Row(11, f_read).substr(6, 66),
            LeftAlign("E.  Height of lower case characters, in dots (4 to 20): ", 66));
  EXPECT_EQ(console.bells(), 1);
  LetterSelection(context);
  EXPECT_EQ(font.header, (FontHeader{20, 5, 1, 8, 2}));
  EXPECT_EQ(ReadFile("X.FNT").size(), 24u + 222u * 22u);
}

TEST_F(DimensionsScreenTest, LowerCapsHeightPullsLowerCaseHeightDown) {
  print.font_name = "OTHER";
  Keys({keys::kEnter});
  Type("6 ");  // the blank clears the rest of the field
  Keys({keys::kEnter, keys::kEsc});
  EXPECT_FALSE(DimensionsScreen(context, false));
  // In change mode the loaded values are shown; after B, E reads 6.
  EXPECT_EQ(Row(11, 2).substr(72, 2), " 8");
  EXPECT_EQ(Row(11, -1).substr(72, 2), " 6");
  EXPECT_EQ(Row(11, -1).substr(6, 66),
            LeftAlign("E.  Height of lower case characters, in dots (4 to 6): ", 66));
  // Esc: nothing was written.
  EXPECT_EQ(ReadFile("OTHER.FNT"), FontFileBytes(PatternFont(FontHeader{})));
}

TEST_F(DimensionsScreenTest, MarkersBlinkOverThePictureWhileAFieldIsEdited) {
  Type("x");
  Keys({keys::kEnter, keys::kEnter, keys::kEsc});
  EXPECT_FALSE(DimensionsScreen(context, true));
  const int blink = ui.colors[Role::kBackground] | 0x80;
  // Read 2: field B.
  for (int row : {15, 16, 17, 19, 20})
    EXPECT_EQ(CellAt(row, 7, 2), (host::Cell{0xB3, static_cast<std::uint8_t>(blink)}));
  EXPECT_EQ(CellAt(18, 7, 2).character, 'B');
  EXPECT_EQ(Row(22, 2).substr(10, 7), std::string(7, ' '));
  // Read 3: field C; B's marker is gone, the picture is back.
  EXPECT_EQ(Row(15, 3).substr(3, 10), "      \xDF\xDB\xDF ");
  EXPECT_EQ(Row(22, 3).substr(10, 7), "\xC3\xC4 C \xC4\xB4");
  EXPECT_EQ(CellAt(22, 11, 3).attribute, blink);
}

TEST_F(DimensionsScreenTest, SameRowsAndColumnsRewriteOnlyTheHeader) {
  const Font original = PatternFont(FontHeader{});
  MakeFontFile("TEST", original);
  print.font_name = "TEST";
  Keys({keys::kEnter});
  Type("13");
  Keys({keys::kEnter, keys::kEnter, keys::kEnter, keys::kEnter});
  Type("2");
  Keys({keys::kEnter});
  LeaveAfterFinishing();
  FontScreens(context, false);

  EXPECT_EQ(ReadFile("TEST.FNT"), std::string("13  5   1   8   2   2   ") + original.glyph_data);
  EXPECT_TRUE(Files() == (std::vector<std::string>{"OTHER.FNT", "TEST.FNT"}));
}

// A font of a shared folder is never written: a change of its header, and
// a resize, write the changed font into the current directory (no NAME.OLD:
// the shared font is the old one).
TEST_F(DimensionsScreenTest, ChangingASharedFontWritesItHere) {
  fs::create_directories("shared");
  const Font original = PatternFont(FontHeader{});
  WriteFile("shared/TEST.FNT", FontFileBytes(original));
  context.font_folders = {(fs::current_path() / "shared").string()};
  print.font_name = "TEST";
  // The header alone: caps height 13 and descender 2.
  Keys({keys::kEnter});
  Type("13");
  Keys({keys::kEnter, keys::kEnter, keys::kEnter, keys::kEnter});
  Type("2");
  Keys({keys::kEnter});
  LeaveAfterFinishing();
  FontScreens(context, false);
  EXPECT_EQ(ReadFile("TEST.FNT"), std::string("13  5   1   8   2   2   ") + original.glyph_data);
  EXPECT_EQ(ReadFile("shared/TEST.FNT"), FontFileBytes(original));

  // A resize of another shared font: 6 columns to 5.
  WriteFile("shared/WIDE.FNT", FontFileBytes(original));
  print.font_name = "WIDE";
  Keys({keys::kEnter, keys::kEnter, '4', keys::kEnter, keys::kF10, keys::kEnter});
  LeaveAfterFinishing();
  FontScreens(context, false);
  const std::string resized = ReadFile("WIDE.FNT");
  EXPECT_EQ(resized.substr(0, 24), "12  4   1   8   3   2   ");
  EXPECT_EQ(resized.size(), 24u + 222u * 15u);
  EXPECT_FALSE(fs::exists("WIDE.OLD"));
  EXPECT_FALSE(fs::exists("shared/WIDE.OLD"));
  EXPECT_EQ(ReadFile("shared/WIDE.FNT"), FontFileBytes(original));
}

TEST_F(DimensionsScreenTest, EscInFieldDOfChangeModeLeavesTheFileUntouched) {
  const Font original = PatternFont(FontHeader{});
  MakeFontFile("TEST", original);
  print.font_name = "TEST";
  Keys({keys::kEnter, keys::kEnter});
  Type("7");
  Keys({keys::kEnter});
  Type("9");
  Keys({keys::kEsc});
  FontScreens(context, false);
  EXPECT_EQ(ReadFile("TEST.FNT"), FontFileBytes(original));
  EXPECT_EQ(list_builds, 0);
}

// A change of size through the screen: the old font keeps its bytes under
// NAME.OLD, the new one has the bytes `expected` gives for each old letter.
struct ResizeCase {
  const char* what;
  FontHeader old_header;
  std::vector<int> keys;  // after Enter in field A
  FontHeader new_header;
  std::function<std::string(const std::string& old_letter)> expected;
};

TEST_F(DimensionsScreenTest, ResizingThroughTheScreen) {
  const std::vector<ResizeCase> cases = {
      {"6 to 5 columns: bit value 2 cleared in every byte",
       {12, 5, 1, 8, 3},
       {keys::kEnter, '4', keys::kEnter, keys::kF10},
       {12, 4, 1, 8, 3},
       [](const std::string& old_letter) {
         std::string out = old_letter;
         for (char& b : out) b = static_cast<char>(b & ~2);
         return out;
       }},
      {"7 to 8 columns: a zero byte after each row",
       {12, 6, 1, 8, 3},
       {keys::kEnter, '7', keys::kEnter, keys::kF10},
       {12, 7, 1, 8, 3},
       [](const std::string& old_letter) {
         std::string out;
         for (char b : old_letter) out += std::string{b, '\0'};
         return out;
       }},
      {"15 to 13 rows: the last two rows dropped",
       {12, 5, 1, 8, 3},
       {keys::kEnd, keys::kEnd, '1', keys::kEnter},
       {12, 5, 1, 8, 1},
       [](const std::string& old_letter) { return old_letter.substr(0, 13); }},
  };
  for (const ResizeCase& test_case : cases) {
    SCOPED_TRACE(test_case.what);
    const Font original = PatternFont(test_case.old_header);
    const std::string original_file = FontFileBytes(original);
    WriteFile("OLD.OLD", "an older backup");
    MakeFontFile("OLD", original);
    print.font_name = "OLD";
    const int warning_read = console.Reads() + 1 + static_cast<int>(test_case.keys.size());
    Keys({keys::kEnter});
    for (int key : test_case.keys) Keys({key});
    Keys({keys::kEnter});  // at the warning
    ASSERT_TRUE(DimensionsScreen(context, false));

    EXPECT_EQ(Row(14, warning_read).substr(6, 67),
              "The height or width of the letters is being changed. If the size is");
    EXPECT_EQ(Row(23, warning_read).substr(6, 61),
              "Press <Enter> to change dimensions, or any other key to exit.");
    EXPECT_EQ(CellAt(14, 7, warning_read).attribute, ui.colors[Role::kMessage]);

    std::string expected = HeaderBytes(test_case.new_header);
    const auto old_bytes = static_cast<std::size_t>(BytesPerGlyph(test_case.old_header));
    for (std::size_t slot = 0; slot < 222; ++slot) {
      expected += test_case.expected(original.glyph_data.substr(slot * old_bytes, old_bytes));
    }
    EXPECT_EQ(ReadFile("OLD.FNT"), expected);
    EXPECT_EQ(ReadFile("OLD.OLD"), original_file);
    EXPECT_FALSE(fs::exists(kTempFontName));
    EXPECT_EQ(font.header, test_case.new_header);
    EXPECT_EQ(font.glyph_data, expected.substr(24));
    std::filesystem::remove("OLD.FNT");
    std::filesystem::remove("OLD.OLD");
  }
}

TEST_F(DimensionsScreenTest, AnyOtherKeyAtTheResizeWarningGoesBackToFieldA) {
  const Font original = PatternFont(FontHeader{});
  MakeFontFile("TEST", original);
  print.font_name = "TEST";
  // End twice: to the end of the text, then out of the field.
  Keys({keys::kEnter, keys::kEnd, keys::kEnd});
  Type("5");
  Keys({keys::kF10, 'n', keys::kEsc});
  EXPECT_FALSE(DimensionsScreen(context, false));
  EXPECT_EQ(ReadFile("TEST.FNT"), FontFileBytes(original));
  EXPECT_FALSE(fs::exists("TEST.OLD"));
  // Field A again, on a screen drawn anew.
  EXPECT_EQ(Row(7, -1).substr(66, 8), "TEST____");
  EXPECT_EQ(Row(15, -1).substr(6, 10), std::string(10, ' '));
}

// ResizeFont on its own, for sizes the screen tests do not reach: every dot
// stays at its row and column from the top left, the rest is blank.
TEST_F(FontScreensTest, ResizeKeepsDotsFromTheTopLeft) {
  const std::vector<std::pair<FontHeader, FontHeader>> cases = {
      {{20, 20, 2, 8, 2}, {4, 4, 0, 4, 0}},  // 22 x 22, four bands, to 4 x 4
      {{4, 4, 0, 4, 0}, {20, 20, 2, 8, 2}},
      {{10, 12, 1, 5, 3}, {11, 14, 1, 5, 3}},  // 13 to 15 columns: a third band
      {{12, 9, 0, 6, 3}, {12, 6, 1, 6, 3}},    // 9 to 7 columns: a band less
  };
  for (const auto& [old_header, new_header] : cases) {
    SCOPED_TRACE(::testing::Message() << Rows(old_header) << "x" << Columns(old_header) << " to "
                                      << Rows(new_header) << "x" << Columns(new_header));
    const Font original = PatternFont(old_header);
    WriteFile("R.FNT", FontFileBytes(original));
    Font resized = original;
    ASSERT_TRUE(ResizeFont("R", resized, new_header));
    ASSERT_EQ(resized.glyph_data.size(), GlyphDataSize(new_header));
    for (int code = kFirstGlyphCode; code <= kLastGlyphCode; ++code) {
      for (int row = 0; row < Rows(new_header); ++row) {
        for (int column = 0; column < Columns(new_header); ++column) {
          ASSERT_EQ(DotAt(resized, code, row, column), DotAt(original, code, row, column))
              << "code " << code << " row " << row << " column " << column;
        }
      }
    }
    // No stray bits beyond the new width.
    EXPECT_EQ(PackGlyph(GetGlyph(resized, 'A')),
              resized.glyph_data.substr(GlyphOffset(new_header, 'A'),
                                        static_cast<std::size_t>(BytesPerGlyph(new_header))));
    EXPECT_EQ(ReadFile("R.OLD"), FontFileBytes(original));
    // The resized font is written under the resize's lock.
    EXPECT_EQ(ReadFile("R.FNT"), FontFileBytes(resized));
    EXPECT_FALSE(fs::exists(kTempFontName));
    std::filesystem::remove("R.OLD");
  }
}

// A full disk in the middle of a resize: the old font is whole under
// NAME.OLD, the error goes up to the error handler, and no scratch file is
// left. The file-size limit makes the scratch file's write fail as a full
// disk does.
TEST_F(FontScreensTest, FullDiskDuringResizeKeepsTheOldFontAndLeavesNoScratchFile) {
  const FontHeader small{4, 4, 0, 4, 0};
  const Font original = PatternFont(small);
  WriteFile("R.FNT", FontFileBytes(original));
  Font resized = original;

  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto old_handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  limited.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  int number = 0;
  try {
    ResizeFont("R", resized, FontHeader{20, 20, 2, 8, 2});
  } catch (const host::DosError& error) {
    number = error.number();
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);

  EXPECT_EQ(number, 61);
  EXPECT_EQ(ReadFile("R.OLD"), FontFileBytes(original));
  // R.FNT is given back as a second name of R.OLD, so the lists offer it.
  EXPECT_EQ(ReadFile("R.FNT"), FontFileBytes(original));
  EXPECT_TRUE((Files() == std::vector<std::string>{"R.FNT", "R.OLD"}));
  // The failure came before the old letters were dropped.
  EXPECT_EQ(resized.glyph_data, original.glyph_data);
  EXPECT_EQ(resized.header, small);
}

}  // namespace
}  // namespace querno
