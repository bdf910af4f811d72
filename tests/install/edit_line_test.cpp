/*
 * Drives EditLine with scripted keys and checks the key it returns, the edited buffer and the
 * cursor on the console. The table covers edits that finish with Enter or Esc. The single tests
 * instead let the script run dry, so that ScriptExhausted leaves EditLine in mid-edit and the last
 * presented screen can be examined. EditLine takes row and column counted from 0, while the
 * presented cursor and At() count from 1.
 */
#include "install/edit_line.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "host/terminal/keys.h"
#include "host/terminal/scripted_console.h"
#include "install/keyboard.h"
#include "install/screen.h"
#include "tests/support/table_case.h"

namespace install {
namespace {

namespace keys = host::keys;

// One edit from start to finish. The keys must end with the one that closes the field, since a
// script that runs out throws.
struct EditCase {
  const char* name;
  std::string text;
  int width;
  std::vector<int> pushed;  // pushed back before the call, last one read first
  std::vector<int> keys;    // from the console
  // 13 for Enter, 27 for Esc; both leave the typed text in the buffer.
  int ending;               // key EditLine returns
  // As long as `width` in each row, cut or padded with blanks. For "ABC" in width 4, two Del leave
  // "C", End moves behind it, x makes "Cx", and two blanks fill it up to "Cx  ".
  std::string result;       // the buffer afterwards
};

using test_support::PrintTo;  // rows print as their names

class EditLineTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditLineTest, EditsTheField) {
  const EditCase& test_case = GetParam();
  host::ScriptedConsole console;
  Ui ui(console);
  DetectDisplay(ui);
  // Pushed-back keys are read before the console's, so an End here moves the cursor behind the
  // text before the first scripted key arrives.
  for (const int key : test_case.pushed) PushBackKey(ui, key);
  for (const int key : test_case.keys) console.Push(key);
  std::string text = test_case.text;
  EXPECT_EQ(EditLine(ui, 4, 10, text, test_case.width, 0x0E), test_case.ending) << test_case.name;
  EXPECT_EQ(text, test_case.result) << test_case.name;
  // Nothing may remain: EditLine has to stop at the closing key and must not swallow or skip one
  // before it.
  EXPECT_EQ(console.KeysLeft(), 0u) << test_case.name;
  EXPECT_FALSE(ui.cursor.visible) << test_case.name << ": the cursor is hidden on return";
}

// clang-format off
const EditCase kEditCases[] = {
  {"width 1: d replaces C, Enter",        "C",      1, {},             {'d', keys::kEnter},                      13, "d"},
  {"width 1: typing after the end is ignored", "C", 1, {},             {'d', 'e', keys::kEnter},                 13, "d"},
  {"Esc keeps what was typed",             "C",      1, {},             {'x', keys::kEsc},                        27, "x"},
  {"pushed-back End: typing appends",      "QUERNO\\", 10, {keys::kEnd}, {'A', keys::kEnter},                    13, "QUERNO\\A  "},
  {"insert mode in a full field loses the last character",
                                           "ABCD",   4, {},             {keys::kIns, 'x', keys::kEnter},          13, "xABC"},
  {"insert in the middle of a short text", "AC",     4, {},             {keys::kRight, keys::kIns, 'B', keys::kEnd, 'D', keys::kEnter},
                                                                                                                  13, "ABCD"},
  {"overwrite is the mode on entry",       "ABCD",   4, {},             {'x', keys::kEnter},                      13, "xBCD"},
  {"Backspace after the end blanks the last character",
                                           "AB",     2, {keys::kEnd},   {keys::kBackspace, 'Z', keys::kEnter},    13, "AZ"},
  {"Backspace at the start does nothing",  "AB",     3, {},             {keys::kBackspace, keys::kEnter},         13, "AB "},
  {"Backspace pulls the rest left",        "ABC",    3, {},             {keys::kRight, keys::kRight, keys::kBackspace, keys::kEnter},
                                                                                                                  13, "AC "},
  {"Del removes the character under the cursor",
                                           "ABC",    3, {},             {keys::kDel, keys::kEnter},               13, "BC "},
  {"Del after Del shortens the text",      "ABC",    4, {},             {keys::kDel, keys::kDel, keys::kEnd, 'x', keys::kEnter},
                                                                                                                  13, "Cx  "},
  {"Right stops at the typed length",      "AB",     5, {},             {keys::kRight, keys::kRight, keys::kRight, 'x', keys::kEnter},
                                                                                                                  13, "ABx  "},
  {"Home goes back to the first place",    "ABC",    3, {keys::kEnd},   {keys::kHome, 'x', keys::kEnter},         13, "xBC"},
  {"Left after the end comes back into the field",
                                           "AB",     2, {keys::kEnd},   {keys::kLeft, 'x', keys::kEnter},         13, "Ax"},
  {"other keys are ignored",               "AB",     2, {},             {keys::kF1, keys::kUp, 'x', keys::kEnter}, 13, "xB"},
  {"a longer text is cut to the width",    "ABCDEF", 3, {},             {keys::kEnter},                           13, "ABC"},
  {"an empty text is padded",              "",       3, {},             {keys::kEnter},                           13, "   "},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, EditLineTest, ::testing::ValuesIn(kEditCases),
                         [](const ::testing::TestParamInfo<EditCase>& param) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, and they must differ within the suite. "width 1: d replaces C,
                           // Enter" becomes "width_1__d_replaces_C__Enter", so two rows that
                           // differ only in punctuation would collide.
                           std::string name = param.param.name;
                           for (char& c : name) {
                             // The cast is needed because isalnum is undefined for negative char
                             // values.
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

TEST(EditLine, WidthOneLeavesTheCursorAfterTheFieldInTheTopLinesShape) {
  host::ScriptedConsole console;
  Ui ui(console);
  DetectDisplay(ui);
  console.Push('d');
  std::string text = "C";
  // After 'd' the script is empty, so the wait for the next key throws while the cursor stands
  // behind the full field.
  EXPECT_THROW(EditLine(ui, 4, 53, text, 1, 0x0E), host::ScriptExhausted);
  const host::CursorState& cursor = console.presented_cursor();
  EXPECT_EQ(cursor.row, 5);
  EXPECT_EQ(cursor.column, 55) << "one column after the field (0-based 54)";
  EXPECT_EQ(cursor.start_line, 1);
  EXPECT_EQ(cursor.end_line, 2);
  // The field at row 4, column 53 from 0 is the cell (5, 54) here.
  EXPECT_EQ(console.presented().At(5, 54).character, 'd');
  EXPECT_EQ(console.presented().At(5, 54).attribute, 0x0E);
}

TEST(EditLine, PushedBackEndStartsTheCursorAfterTheText) {
  host::ScriptedConsole console;
  Ui ui(console);
  DetectDisplay(ui);
  PushBackKey(ui, keys::kEnd);
  std::string text = "QUERNO\\";
  EXPECT_THROW(EditLine(ui, 14, 11, text, 63, 0x0E), host::ScriptExhausted);
  EXPECT_EQ(console.presented_cursor().row, 15);
  // Column 11 from 0 is column 12 from 1, and the 7 characters of the text move the cursor on to
  // 19.
  EXPECT_EQ(console.presented_cursor().column, 12 + 7);
  // RowText takes the row from 1, but the string it returns is indexed from 0. The eighth
  // character is the blank that follows the text.
  EXPECT_EQ(host::RowText(console.presented(), 15).substr(11, 8), "QUERNO\\ ");
}

TEST(EditLine, InsTogglesBetweenTheBlockAndTheUnderline) {
  for (const int presses : {1, 2}) {
    // A new console and Ui for each count, so the mode left by one press cannot carry over into
    // the second pass.
    host::ScriptedConsole console;
    Ui ui(console);
    DetectDisplay(ui);
    for (int i = 0; i < presses; ++i) console.Push(keys::kIns);
    std::string text = "AB";
    EXPECT_THROW(EditLine(ui, 0, 0, text, 2, 0x0E), host::ScriptExhausted);
    // Colour hardware: block 0..7, underline 6..7.
    EXPECT_EQ(console.presented_cursor().start_line, presses == 1 ? 0 : 6) << presses << " presses of Ins";
  }
}

}  // namespace
}  // namespace install
