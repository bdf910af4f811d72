/*
 * Runs one table of key sequences through the field editor twice: by EditField with a scripted
 * console and video memory, and by the step functions alone, where the test keeps the loop and
 * counts the beeps. A row therefore has to hold for both paths. Keys are queued before the call
 * under test, because EditField returns when a key or auto-exit ends the edit. The other tests
 * cover a field with no room, its look while a key is awaited, the bell and key polling.
 */
#include "querno/screen/field_editor.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/terminal/scripted_console.h"
#include "querno/screen/keyboard.h"
#include "querno/screen/screen.h"
#include "tests/support/table_case.h"

namespace querno {
namespace {

namespace keys = host::keys;

// The length of text is the width of the field, as EditField gets no separate width, so expected
// has the same length. last_key is the key after translation: the ctrl_q_is_esc row pushes kCtrlQ
// and expects kEsc.
struct EditCase {
  const char* name;
  std::string text;
  FieldOptions options;
  // Must end at the key that leaves the field, since both tests fail if keys remain unread.
  std::vector<int> keys;
  std::string expected;
  int last_key;
  int beeps;
};

using test_support::PrintTo;  // rows print as their names

class FieldEditorTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(FieldEditorTest, EditsAndLeaves) {
  const EditCase& test_case = GetParam();
  host::ScriptedConsole console;
  Ui ui(console);
  ApplyColorDefaults(ui.colors, false);
  for (int key : test_case.keys) console.Push(key);
  std::string text = test_case.text;
  // EditField takes its options from ui and clears them, so they have to be set before the call.
  ui.field = test_case.options;
  EditField(ui, text, 5, 10);
  EXPECT_EQ(text, test_case.expected);
  EXPECT_EQ(ui.last_key, test_case.last_key);
  EXPECT_EQ(console.bells(), test_case.beeps);
  EXPECT_EQ(console.KeysLeft(), 0u);
  // Options are one-shot; insert mode is off again.
  EXPECT_FALSE(ui.field.numeric || ui.field.upper_case || ui.field.auto_exit || ui.field.blank_ends);
  EXPECT_FALSE(ui.insert_mode);
  // Left drawn in the Menu role, blanks as blanks.
  EXPECT_EQ(host::RowText(ui.video, 5).substr(9, text.size()), text);
  // 23 is 0x17, light grey on blue in a text-mode attribute byte.
  EXPECT_EQ(ui.video.At(5, 10).attribute, 23);
}

// With decimals, leaving by Enter completes the fraction and then cuts to the width: "12.5" with
// two decimals would be "12.50", five characters in a field of four, so "12.5" stays. Surplus
// digits are cut, not rounded: 1.29 with one decimal gives 1.2. With 0 decimals the point key
// beeps.
FieldOptions Numeric(int decimals) {
  FieldOptions o;
  o.numeric = true;
  o.decimals = decimals;
  return o;
}

// Auto-exit reports Enter once the last column is filled: typing y into the one-column "N" gives
// "Y" and 13 with no Enter queued.
FieldOptions AutoUpper() {
  FieldOptions o;
  o.upper_case = true;
  o.auto_exit = true;
  return o;
}

// clang-format off
const EditCase kEditCases[] = {
  EditCase{"numeric_pads_decimals",      " 1.5", Numeric(2), {keys::kEnter},            "1.50", 13, 0},
  EditCase{"numeric_too_long_cut_right", "12.5", Numeric(2), {keys::kEnter},            "12.5", 13, 0},
  EditCase{"numeric_whole_right_align",  "7  ",  Numeric(0), {keys::kEnter},            "  7",  13, 0},
  EditCase{"numeric_empty_no_decimals",  "   ",  Numeric(0), {keys::kEnter},            "   ",  13, 0},
  EditCase{"numeric_empty_two_decimals", "    ", Numeric(2), {keys::kEnter},            " .00", 13, 0},
  EditCase{"numeric_cut_not_rounded",    "    ", Numeric(1), {'1', '.', '2', '9', keys::kEnter}, " 1.2", 13, 0},
  EditCase{"numeric_f10_no_tidy",        "  7",  Numeric(0), {keys::kF10},              "7  ",  keys::kF10, 0},
  EditCase{"numeric_ctrl_w_is_f10",      "  7",  Numeric(2), {keys::kCtrlW},            "7  ",  keys::kF10, 0},
  EditCase{"numeric_refuses_letters",    "   ",  Numeric(0), {'a', keys::kF2, '5', keys::kEnter}, "  5", 13, 1},
  EditCase{"numeric_point_needs_decimals", "  ", Numeric(0), {'.', '4', keys::kEnter},   " 4",   13, 1},
  EditCase{"numeric_space_blanks_to_end", "123", Numeric(0), {keys::kRight, ' ', keys::kEnter}, "  1", 13, 0},
  EditCase{"insert_drops_last_char",     "ABCD", {},         {keys::kIns, 'X', keys::kEnter}, "XABC", 13, 0},
  EditCase{"overwrite",                  "ABCD", {},         {'X', 'Y', keys::kEnter},   "XYCD", 13, 0},
  EditCase{"autoexit_uppercase_yes",     "N",    AutoUpper(), {'y'},                     "Y",    13, 0},
  EditCase{"right_on_last_leaves",       "AB",   {},         {keys::kRight, keys::kRight}, "AB", keys::kRight, 0},
  EditCase{"left_on_first_leaves",       "AB",   {},         {keys::kLeft},              "AB",   keys::kLeft, 0},
  EditCase{"home_on_first_leaves",       "AB",   {},         {keys::kHome},              "AB",   keys::kHome, 0},
  EditCase{"end_then_end_leaves",        "AB  ", {},         {keys::kEnd, keys::kEnd},   "AB  ", keys::kEnd, 0},
  EditCase{"backspace_first_beeps",      "AB",   {},         {keys::kBackspace, keys::kEnter}, "AB", 13, 1},
  EditCase{"backspace_closes_gap",       "ABC",  {},         {keys::kRight, keys::kBackspace, keys::kEnter}, "BC ", 13, 0},
  EditCase{"f2_beeps_in_text_field",     "AB",   {},         {keys::kF2, keys::kEnter},  "AB",   13, 1},
  EditCase{"ctrl_q_is_esc",              "AB",   {},         {keys::kCtrlQ},             "AB",   keys::kEsc, 0},
  EditCase{"tab_leaves_as_right",        "AB",   {},         {keys::kTab},               "AB",   keys::kRight, 0},
  EditCase{"shift_tab_leaves_as_left",   "AB",   {},         {keys::kShiftTab},          "AB",   keys::kLeft, 0},
  EditCase{"del_closes_gap",             "ABC",  {},         {keys::kDel, keys::kEnter}, "BC ",  13, 0},
  EditCase{"ctrl_y_blanks_all",          "ABC",  {},         {keys::kRight, keys::kCtrlY, 'Z', keys::kEnter}, "Z  ", 13, 0},
  EditCase{"ctrl_t_blanks_to_end",       "ABC",  {},         {keys::kRight, keys::kCtrlT, keys::kEnter}, "A  ", 13, 0},
  EditCase{"full_field_then_key_beeps",  "AB",   {},         {'X', 'Y', 'Z', keys::kEnter}, "XY", 13, 1},
  EditCase{"pgdn_leaves",                "AB",   {},         {keys::kPgDn},              "AB",   keys::kPgDn, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, FieldEditorTest, ::testing::ValuesIn(kEditCases));

// The same keys through the step alone: no console, no screen.
class FieldStepTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(FieldStepTest, EditsAndLeavesWithoutAConsole) {
  const EditCase& test_case = GetParam();
  FieldOptions options = test_case.options;
  // Numeric text is edited from the left edge, as the F10 rows show: "  7" comes out as "7  "
  // because F10 skips the right-aligning that Enter does.
  FieldState field = StartField(test_case.text, options, /*insert_mode=*/false);
  // Gives the loop its first step, so a field already full under auto-exit skips the loop.
  FieldStep step = AutoExitStep(field, options);
  int beeps = 0;
  std::size_t read = 0;
  while (!step.leave) {
    // Ends the test before the index runs past the keys when a sequence fails to leave the field.
    ASSERT_LT(read, test_case.keys.size()) << "the field is still being edited after the last key";
    step = ApplyFieldKey(field, test_case.keys[read++], options);
    // ApplyFieldKey has no Ui to ring, so it reports a beep in the step and the caller counts it.
    if (step.beep) ++beeps;
  }
  EXPECT_EQ(FinishedText(field, options), test_case.expected);
  EXPECT_EQ(step.key, test_case.last_key);
  EXPECT_EQ(beeps, test_case.beeps);
  EXPECT_EQ(read, test_case.keys.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldStepTest, ::testing::ValuesIn(kEditCases));

// A field that is full as it opens (a width of 0) with auto-exit is left
// before a key is read: a loop that read first would wait for a key.
TEST(FieldStep, AutoExitOnAFieldWithNoRoomLeavesBeforeAKey) {
  FieldOptions options = AutoUpper();
  const FieldState field = StartField("", options, false);
  const FieldStep step = AutoExitStep(field, options);
  EXPECT_TRUE(step.leave);
  EXPECT_EQ(step.key, keys::kEnter);
  // AutoExitStep changes the caller's options: auto-exit is cleared once used.
  EXPECT_FALSE(options.auto_exit);

  host::ScriptedConsole console;
  Ui ui(console);
  std::string text;
  // No key is queued here, so EditField has to come back through auto-exit.
  ui.field = AutoUpper();
  EditField(ui, text, 5, 10);
  EXPECT_EQ(ui.last_key, keys::kEnter);
}

TEST(FieldEditor, TrailingBlanksShowAsUnderscoresWhileEditing) {
  host::ScriptedConsole console;
  Ui ui(console);
  ApplyColorDefaults(ui.colors, false);
  std::string text = "A B  ";
  console.Push(keys::kEnter);
  EditField(ui, text, 3, 1);
  // The frame presented while waiting for the key.
  EXPECT_EQ(host::RowText(console.presented(), 3).substr(0, 5), "A B__");
  // 4 is red on black, unlike the 23 a field shows after it is left.
  EXPECT_EQ(console.presented().At(3, 1).attribute, 4);
  EXPECT_TRUE(console.presented_cursor().visible);
}

TEST(Beep, SilentWhenSoundOff) {
  host::ScriptedConsole console;
  Ui ui(console);
  Beep(ui);
  EXPECT_EQ(console.bells(), 1);
  ui.sound_on = false;
  // A muted beep must not take time on the console's clock either.
  const auto before = console.Now();
  Beep(ui);
  EXPECT_EQ(console.bells(), 1);
  EXPECT_EQ(console.Now(), before);
}

TEST(GetKey, PollsAndTranslates) {
  host::ScriptedConsole console;
  Ui ui(console);
  // With this set, GetKey on an empty queue returns 0 for no key. Code 255 gives the same 0, so a
  // caller cannot tell the two apart.
  console.set_polls_return_nothing(true);
  EXPECT_EQ(GetKey(ui), 0);
  console.Push({keys::kCtrlQ, 255, 'a'});
  EXPECT_EQ(GetKey(ui), keys::kEsc);
  EXPECT_EQ(GetKey(ui), 0);  // code 255 is consumed and lost
  // Upper-casing is applied as the key is read, from the options in ui.field.
  ui.field.upper_case = true;
  EXPECT_EQ(WaitKey(ui), 'A');
}

}  // namespace
}  // namespace querno
