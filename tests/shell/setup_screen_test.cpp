/*
 * Drives the Setup screen with scripted keys and checks what it shows, what it leaves in the
 * records and what it writes to QUERNO.PRO. The fixture queues the keys on a scripted console,
 * runs Setup until it ends and keeps the records and the last presented screen for the checks. Two
 * tables cover moves between fields and the taking or refusing of typed values; both count Enters
 * from row 3, where editing begins. The round-trip tests read the saved file into fresh records
 * and compare. Screen rows and columns count from 1 but substr offsets from 0, so offset 36 is
 * column 37.
 */
#include "querno/shell/setup_screen.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "host/dos_files/dos_files.h"
#include "host/terminal/keys.h"
#include "querno/shell/settings_file.h"
#include "tests/shell/shell_records.h"
#include "tests/support/files.h"
#include "tests/support/table_case.h"
#include "tests/support/temp_directory.h"

namespace querno {
namespace {

namespace keys = host::keys;
using test_support::TempDirectory;
using testing::Records;

// GoogleTest builds a new fixture for each test, so keys, bell counts and settings do not carry
// over between tests. Within one test they do, which a second visit to Setup relies on.
class SetupScreenTest : public ::testing::Test {
 protected:
  // Setup is called directly, so the fixture itself gives the colours their defaults for the
  // colour layout. Expected values such as 48 for Background and 23 for Menu start from here.
  SetupScreenTest() { ApplyColorDefaults(r.ui.colors, false); }

  // Runs Setup on the scripted keys; every string is typed key by key.
  bool Run(const std::vector<std::variant<int, std::string>>& script, bool from_title = false) {
    // The whole script is queued before Setup starts, so it must hold a key that ends Setup, Esc
    // or F10.
    for (const auto& item : script) {
      if (const int* key = std::get_if<int>(&item)) {
        r.console.Push(*key);
      } else {
        r.console.Type(std::get<std::string>(item));
      }
    }
    const bool saved = SetupScreen(r.ui, r.print, r.setup, from_title);
    // A key left over means that Setup ended earlier than the script expected, and the checks
    // after it would then look at the wrong moment.
    EXPECT_EQ(r.console.KeysLeft(), 0u) << "keys left over";
    return saved;
  }
  // The field being edited when the last key was read.
  std::pair<int, int> Field() const {
    // The position comes from the presented screen, so it still tells the field after Setup has
    // returned.
    return {r.console.presented_cursor().row, r.console.presented_cursor().column};
  }
  // Reads the video memory in the records, not the screen last presented on the console.
  std::string Row(int row) const { return host::RowText(r.ui.video, row); }

  TempDirectory dir;
  Records r;
};

// Each Enter accepts a field and moves on by one: from row 3, seven reach row 10 and ten reach row
// 13, the first colour. The parentheses matter, as braces could be taken for a list of elements
// instead of a count and a value.
std::vector<std::variant<int, std::string>> Enters(int n) {
  return std::vector<std::variant<int, std::string>>(static_cast<std::size_t>(n), keys::kEnter);
}

// The first script is taken by value, so a table row passed in stays unchanged.
std::vector<std::variant<int, std::string>> Then(std::vector<std::variant<int, std::string>> first,
                                                 const std::vector<std::variant<int, std::string>>& rest) {
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

TEST_F(SetupScreenTest, DrawsLabelsValuesAndColourTable) {
  EXPECT_FALSE(Run({keys::kEsc}));
  const host::VideoMemory& screen = r.console.presented();
  // Offset 31 is column 32, the cell whose attribute other tests use to see which colour the title
  // is drawn in.
  EXPECT_EQ(host::RowText(screen, 1).substr(31, 12), "Querno Setup");
  EXPECT_EQ(host::RowText(screen, 3).substr(0, 36), "Drive and/or Path for PRN files   : ");
  EXPECT_EQ(host::RowText(screen, 12).substr(0, 37), "Printer LPT<1>, LPT<2> or LPT<3>  : 1");
  EXPECT_EQ(host::RowText(screen, 13).substr(0, 38), "Background Color    : Black on Cyan   ");
  EXPECT_EQ(host::RowText(screen, 14).substr(22, 13), "White on Blue");
  // The ten values at column 37, empty texts given their defaults.
  std::string values;
  for (int row = 6; row <= 12; ++row) values += host::RowText(screen, row).substr(36, 3) + "|";
  EXPECT_EQ(values, "Y  |C  |F  |N  |216|F  |1  |");
  EXPECT_EQ(host::RowText(screen, 7).substr(54), "     Available Colors     ");
  // A colour's row in the table is 10 plus its number: Black (0) is on row 10, White (7) on row
  // 17, Gray (8) on row 18 and Lt White (15) on row 25. Backgrounds stop at 7, so the second
  // column is blank from row 18 on.
  EXPECT_EQ(host::RowText(screen, 10).substr(54), " Black         Black      ");
  EXPECT_EQ(host::RowText(screen, 17).substr(54), " White         White      ");
  EXPECT_EQ(host::RowText(screen, 18).substr(54), " Gray                     ");
  // The key help takes 46 characters; 8 blanks bring it to 54, and the last table row follows from
  // column 55 to column 80.
  EXPECT_EQ(host::RowText(screen, 25), std::string("<F10>Save Settings    <Esc>Exit Without Saving") +
                                           std::string(8, ' ') + " Lt White                 ");
  // An attribute is 16 times the background plus the foreground, so 23 is White (7) on Blue (1).
  // Adding 8 brightens the foreground, here for the key name; column 6 is the first letter after
  // it, in the plain colour.
  EXPECT_EQ(screen.At(25, 1).attribute, 23 | 8);
  EXPECT_EQ(screen.At(25, 6).attribute, 23);
  EXPECT_EQ(screen.At(10, 55).attribute, 4);  // the Cursor role
  EXPECT_EQ(screen.At(3, 37).attribute, 4);   // the field being edited
  EXPECT_FALSE(host::FileExists("QUERNO.PRO"));
}

struct NavigationCase {
  const char* name;
  // The keys before the closing Esc. Where End is pressed on row 8 or on the second colour the
  // cases press it twice, the first press staying in the field; on row 4 a single End already
  // leaves it.
  std::vector<std::variant<int, std::string>> keys;
  bool mono;
  // Where the cursor must be when Esc is read: column 37 for rows 3 to 12, column 23 for the
  // colours on rows 13 to 18.
  int row;
  int column;
};

using test_support::PrintTo;  // rows print as their names

class SetupNavigationTest : public SetupScreenTest, public ::testing::WithParamInterface<NavigationCase> {};

// The Esc added to the keys ends Setup without moving, so the cursor seen at that read is where
// the keys led. No move may beep, not even one that stays in place.
TEST_P(SetupNavigationTest, MovesToField) {
  const NavigationCase& test_case = GetParam();
  // Must be set before Setup runs, because the mono layout has no colour fields and row 12 is
  // followed by row 3.
  r.ui.mono_layout = test_case.mono;
  EXPECT_FALSE(Run(Then(test_case.keys, {keys::kEsc})));
  EXPECT_EQ(Field(), std::make_pair(test_case.row, test_case.column));
  EXPECT_EQ(r.console.bells(), 0);
}

// clang-format off
const NavigationCase kNavigationCases[] = {
    {"UpOnRow3StaysOnRow3",          {keys::kUp},                               false,  3, 37},
    {"EnterGoesToRow4",              {keys::kEnter},                            false,  4, 37},
    {"DownGoesToRow4",               {keys::kDown},                             false,  4, 37},
    {"TabGoesToRow4",                {keys::kTab},                              false,  4, 37},
    {"F1GoesToRow4",                 {keys::kF1},                               false,  4, 37},
    {"ShiftTabGoesBack",             {keys::kEnter, keys::kShiftTab},           false,  3, 37},
    {"LeftOnFirstPositionGoesBack",  {keys::kEnter, keys::kEnter, keys::kLeft}, false,  4, 37},
    {"EndOnRow4GoesToShadow",        {keys::kEnter, keys::kEnd},                false, 18, 23},
    {"EnterOnShadowWrapsToRow3",     {keys::kEnd, keys::kEnter},                false,  3, 37},
    {"UpOnShadowGoesToHeading",      {keys::kEnd, keys::kUp},                   false, 17, 23},
    {"HomeOnRow5GoesToRow3",         {keys::kEnter, keys::kEnter, keys::kHome}, false,  3, 37},
    {"AfterRow12ComesColour1",       Enters(10),                                false, 13, 23},
    {"UpOnColour1GoesToRow12",       Then(Enters(10), {keys::kUp}),             false, 12, 37},
    {"HomeOnColour3GoesToRow3",      Then(Enters(12), {keys::kHome}),           false,  3, 37},
    {"EndOnColour2GoesToShadow",     Then(Enters(11), {keys::kEnd, keys::kEnd}), false, 18, 23},
    {"MonoEndOnRow3StaysOnRow3",     {keys::kEnd},                              true,   3, 37},
    {"MonoAfterRow12ComesRow3",      Enters(10),                                true,   3, 37},
    {"MonoEndOnRow8GoesToRow3",      Then(Enters(5), {keys::kEnd, keys::kEnd}), true,   3, 37},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Keys, SetupNavigationTest, ::testing::ValuesIn(kNavigationCases),
                         test_support::CaseName<NavigationCase>);

// A value typed into one field (after blanking it) and what Setup makes of it.
struct EntryCase {
  const char* name;
  // The number of Enters, so the row is 3 plus this: 7 is the paper feed on row 10, 10 is
  // Background on row 13.
  int enters;  // from row 3 to the field
  std::string typed;
  // Picks out of the records what the case is about, so that one test body serves text, flag,
  // number and colour fields.
  std::string (*field)(const Records&);
  // After a refusal this is the value from before the typing, for example 216 after 99 was typed
  // as the paper feed.
  std::string expected;
  int beeps;
  int row_after;  // the field edited next (the same one after a refusal)
};

// clang-format off
std::string Feed(const Records& r)       { return r.setup.paper_feed; }
// Joins the text in the field with the flag the program acts on, so a case fails if only one of
// the two follows the key.
std::string Sound(const Records& r)      { return r.setup.sound_text + (r.ui.sound_on ? "|on" : "|off"); }
std::string Display(const Records& r)    { return r.setup.display_text + (r.ui.display_mode == DisplayMode::kSlow ? "|slow" : "|fast"); }
// The text and the number taken from it are checked together, for the same reason as with the
// sound.
std::string Port(const Records& r)       { return r.setup.port_text + "|" + std::to_string(r.setup.printer_port); }
// Gives the attribute as a number: "lt white on blue" is 1 * 16 + 15 = 31. A refused "blue on
// yellow" leaves 48, Black on Cyan, since Yellow is not among the eight backgrounds.
std::string Background(const Records& r) { return std::to_string(r.ui.colors[Role::kBackground]); }
std::string Drive(const Records& r)      { return r.setup.data_drive; }
std::string Init(const Records& r)       { return r.setup.printer_init; }
std::string Term(const Records& r)       { return r.setup.printer_term; }

// The paper feed cases fix its range at 100 to 300, both ends included. The text is read as a
// number with an exponent, so 2e2 counts as 200 and is kept as 2E2, while 1e3 is 1000 and is
// refused.
const EntryCase kEntryCases[] = {
    {"Feed180",          7, "180",              Feed,       "180",          0, 11},
    {"Feed216",          7, "216",              Feed,       "216",          0, 11},
    {"Feed100",          7, "100",              Feed,       "100",          0, 11},
    {"Feed300",          7, "300",              Feed,       "300",          0, 11},
    {"Feed99Beeps",      7, "99",               Feed,       "216",          1, 10},
    {"Feed301Beeps",     7, "301",              Feed,       "216",          1, 10},
    {"FeedAbcBeeps",     7, "abc",              Feed,       "216",          1, 10},
    {"Feed2E2IsTwoHundred", 7, "2e2",           Feed,       "2E2",          0, 11},
    {"Feed1E3Beeps",     7, "1e3",              Feed,       "216",          1, 10},
    {"SoundNo",          3, "n",                Sound,      "N|off",        0,  7},
    {"SoundXBeeps",      3, "x",                Sound,      "Y|on",         1,  6},
    {"DisplaySlowAtOnce", 5, "s",               Display,    "S|slow",       0,  9},
    {"PortThree",        9, "3",                Port,       "3|3",          0, 13},
    {"LtWhiteOnBlue",   10, "lt white on blue", Background, "31",           0, 14},
    {"BlueOnYellowBeeps", 10, "blue on yellow", Background, "48",           1, 13},
    {"DriveUpperCased",  0, "/home/me/text",    Drive,      "/HOME/ME/TEXT", 0, 4},
    // ESC/P tells commands apart by case: ESC x 1 is letter quality.
    {"InitKeepsItsCase", 1, "<esc>x1",          Init,       "<esc>x1",      0, 5},
    {"TermKeepsItsCase", 2, "<Esc>@<ff>",       Term,       "<Esc>@<ff>",   0, 6},
};
// clang-format on

class SetupEntryTest : public SetupScreenTest, public ::testing::WithParamInterface<EntryCase> {};

// Ctrl-Y blanks the field first, as otherwise the old text could mix with the typed one. Enter
// then accepts or refuses the value, and the Esc shows in which field that left the cursor.
TEST_P(SetupEntryTest, AcceptsOrRefuses) {
  const EntryCase& test_case = GetParam();
  EXPECT_FALSE(
      Run(Then(Enters(test_case.enters), {keys::kCtrlY, test_case.typed, keys::kEnter, keys::kEsc})));
  // The column follows from the row, since colour fields begin at column 23 and the others at 37.
  EXPECT_EQ(Field(), std::make_pair(test_case.row_after, test_case.row_after > 12 ? 23 : 37));
  EXPECT_EQ(test_case.field(r), test_case.expected);
  EXPECT_EQ(r.console.bells(), test_case.beeps);
}

INSTANTIATE_TEST_SUITE_P(Fields, SetupEntryTest, ::testing::ValuesIn(kEntryCases),
                         test_support::CaseName<EntryCase>);

// The printer strings as typed reach the settings file and come back from
// it; the print run expands "<esc>x1" to ESC "x" "1" (letter quality), not
// ESC "X" "1" (printer_codes_test).
TEST_F(SetupScreenTest, PrinterStringsKeepTheCaseTypedIntoTheSettingsFile) {
  // The first Enter passes over row 3. F10 is pressed while row 5 is still being edited, so saving
  // must also take the text of the current field.
  EXPECT_TRUE(Run({keys::kEnter, "<esc>x1", keys::kEnter, "<Esc>x0", keys::kF10}));
  const std::string file = host::ReadWholeFile("QUERNO.PRO");
  EXPECT_NE(file.find("PRINTER INIT <esc>x1\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("PRINTER TERM <Esc>x0\r\n"), std::string::npos) << file;
  // Fresh records, so that the strings checked below can only have come from the file.
  Records read;
  ReadSettingsFile(read.ui, read.print, read.setup);
  EXPECT_EQ(read.setup.printer_init, "<esc>x1");
  EXPECT_EQ(read.setup.printer_term, "<Esc>x0");
}

TEST_F(SetupScreenTest, AcceptedColourShowsAtOnce) {
  // Ten Enters lead to Background on row 13, which the screen presented at the closing Esc must
  // already name in its new colour.
  EXPECT_FALSE(Run(Then(Enters(10), {keys::kCtrlY, "lt white on blue", keys::kEnter, keys::kEsc})));
  const host::VideoMemory& screen = r.console.presented();
  EXPECT_EQ(host::RowText(screen, 13).substr(22, 16), "Lt White on Blue");
  EXPECT_EQ(r.ui.colors[Role::kBackground], 31);
}

// A new Menu or Cursor colour is kept aside and shows after Setup ends.
TEST_F(SetupScreenTest, MenuColourTakesEffectWhenSetupEnds) {
  EXPECT_FALSE(Run(Then(Enters(11), {keys::kCtrlY, "yellow on blue", keys::kEnter, keys::kEsc})));
  // The title still has the old 23 at the last key read, while the records hold 30 (1 * 16 + 14,
  // Yellow on Blue) once Setup has returned.
  EXPECT_EQ(r.console.presented().At(1, 32).attribute, 23);
  EXPECT_EQ(r.ui.colors[Role::kMenu], 30);
}

// Esc is taken on the port row only with a valid port, which is then kept.
TEST_F(SetupScreenTest, EscOnRow12NeedsAValidPort) {
  // Nine Enters reach row 12. The first Esc comes with port 4, is refused with one beep and leaves
  // Setup running; after the change to 2 the second Esc ends it.
  EXPECT_FALSE(Run(Then(Enters(9), {"4", keys::kEsc, keys::kCtrlY, "2", keys::kEsc})));
  EXPECT_EQ(r.console.bells(), 1);
  EXPECT_EQ(r.setup.port_text, "2");
  EXPECT_EQ(r.setup.printer_port, 2);
  EXPECT_FALSE(host::FileExists("QUERNO.PRO"));
}

TEST_F(SetupScreenTest, RefusalsAreSilentWithSoundOff) {
  EXPECT_FALSE(
      Run(Then(Enters(3), {"n", keys::kEnter, keys::kEnter, keys::kEnter, keys::kEnter, "x", keys::kEsc})));
  EXPECT_EQ(r.console.bells(), 0);
}

TEST_F(SetupScreenTest, FromTitleDrawsInGreyWithReverseFields) {
  // With Menu at 17 text and background are the same colour, so a screen drawn in it could not be
  // read.
  r.ui.colors[Role::kMenu] = 17;  // Blue on Blue
  EXPECT_FALSE(Run({keys::kEsc}, true));
  const host::VideoMemory& screen = r.console.presented();
  // 7 is grey on black and 112 (7 * 16 + 0) its reverse, used here in place of the Menu and Cursor
  // colours.
  EXPECT_EQ(screen.At(1, 32).attribute, 7);
  EXPECT_EQ(screen.At(3, 37).attribute, 112);
  EXPECT_EQ(host::RowText(screen, 14).substr(22, 12), "Blue on Blue");
  // The grey pair serves only for drawing: both roles have their own values again afterwards, and
  // row 14 names the real Menu colour throughout.
  EXPECT_EQ(r.ui.colors[Role::kMenu], 17);
  EXPECT_EQ(r.ui.colors[Role::kCursor], 4);
}

TEST_F(SetupScreenTest, MonoRedrawsWithoutColoursAndSavesNoColourLines) {
  // Four Enters reach row 7, where m chooses the mono layout. The colour fields and the colour
  // table must then vanish from the screen.
  EXPECT_TRUE(Run(Then(Enters(4), {"m", keys::kF10})));
  EXPECT_TRUE(r.ui.mono_layout);
  EXPECT_EQ(Row(13), std::string(80, ' '));
  EXPECT_EQ(Row(7).substr(54), std::string(26, ' '));
  const std::string file = host::ReadWholeFile("QUERNO.PRO");
  // Searching backwards from position 0 can match only at the start, so this says that the file
  // begins with these lines and has nothing between them.
  EXPECT_EQ(file.rfind("MONO\r\nPAPER WIDTH", 0), 0u) << file;
  EXPECT_EQ(file.find("COLOR"), std::string::npos) << file;
}

TEST_F(SetupScreenTest, EscKeepsTypedTextsButWritesNothing) {
  EXPECT_FALSE(Run(Then(Enters(3), {"n", keys::kEnter, keys::kEsc})));
  EXPECT_FALSE(host::FileExists("QUERNO.PRO"));
  // Esc gives up only the file; what was accepted in a field stays in the records, and the second
  // Run starts from them.
  EXPECT_EQ(r.setup.sound_text, "N");
  // The next visit shows the text as typed.
  EXPECT_FALSE(Run({keys::kEsc}));
  EXPECT_EQ(Row(6).substr(36, 1), "N");
}

TEST_F(SetupScreenTest, F10WithAllDefaultsWritesTheDefaultFile) {
  EXPECT_TRUE(Run({keys::kF10}));
  EXPECT_EQ(host::ReadWholeFile("QUERNO.PRO"),
            test_support::ReadFile(test_support::FixturePath("settings_all_defaults/QUERNO.PRO")));
}

// A short paper feed read from the file ("PAPER FEED", two blanks, 216
// gives 21) still leaves room for three digits, so it can be corrected.
TEST_F(SetupScreenTest, ShortPaperFeedCanBeCorrected) {
  r.setup.paper_feed = "21";
  // The third digit fits only if the field is wider than the two characters it was given.
  EXPECT_TRUE(Run(Then(Enters(7), {"216", keys::kF10})));
  EXPECT_EQ(r.setup.paper_feed, "216");
  EXPECT_EQ(r.console.bells(), 0);
}

// A path longer than the 40-character field survives a visit that does not
// change it.
TEST_F(SetupScreenTest, LongPathKeptWhenPassedOver) {
  // The path has 45 characters, so the field shows it up to "/PRINTING" and the last five are out
  // of sight. Storing the shown text back would lose them.
  const std::string path = "/HOME/SOMEONE/DOCUMENTS/REPORTS/PRINTING/2024";
  r.setup.data_drive = path;
  EXPECT_TRUE(Run({keys::kEnter, keys::kF10}));
  EXPECT_EQ(r.setup.data_drive, path);
  EXPECT_EQ(Row(3).substr(36, 44), path.substr(0, 40) + "    ");
}

// Everything that the program uses, for comparing two sets of records.
std::string Effective(const Records& r) {
  // The bars keep neighbouring values apart, so that "1" and "12" cannot look the same as "11" and
  // "2". The typed texts for sound, display and port are left out, since the flags and numbers
  // they lead to are compared instead.
  std::ostringstream out;
  const PrintSettings& p = r.print;
  const SetupSettings& s = r.setup;
  for (int role : r.ui.colors.roles) out << role << ' ';
  out << "|mono " << r.ui.mono_layout << "|sound " << r.ui.sound_on << "|mode "
      << static_cast<int>(r.ui.display_mode) << "|" << p.font_name << "|" << p.double_strike << "|"
      << p.paper_width << "|" << p.paper_height << "|" << p.width_magnification << "|"
      << p.height_magnification << "|" << p.left_margin << "|" << p.top_margin << "|" << p.between_letters
      << "|" << p.between_lines << "|" << p.lines_per_page << "|" << s.data_drive << "|" << s.printer_init
      << "|" << s.printer_term << "|" << s.paper_feed << "|slow head " << s.printhead_slow << "|port "
      << s.printer_port;
  return out.str();
}

// Written by Setup, read back by a fresh start: the same settings.
void ExpectRoundTrip(Records& written) {
  Records read;
  ReadSettingsFile(read.ui, read.print, read.setup);
  ApplyColorDefaults(read.ui.colors, read.ui.mono_layout);
  // This changes the caller's records too. Both sides must go through the same step, because a
  // mono file holds no colours that could be read back.
  ApplyColorDefaults(written.ui.colors, written.ui.mono_layout);
  EXPECT_EQ(Effective(read), Effective(written));
  // Compared apart from the rest, because the two sides hold it in different fields: a saved drive
  // becomes the PRN directory on reading, and an empty one leaves the "/WORK" that Records starts
  // with.
  EXPECT_EQ(read.setup.prn_directory, written.setup.data_drive.empty() ? "/WORK" : written.setup.data_drive);
}

TEST_F(SetupScreenTest, RoundTripInColour) {
  // Set directly in the print record. The padding blanks belong to the values, which are compared
  // as text, so the file must bring them back as well.
  r.print.paper_width = "  11";
  r.print.double_strike = "Y";
  r.print.font_name = "SMALL";
  r.print.lines_per_page = " 66";
  // clang-format off
  EXPECT_TRUE(Run({
      "/home/me/text", keys::kEnter,  // row 3
      "<27>@", keys::kEnter,          // row 4
      "<12>", keys::kEnter,           // row 5
      "n", keys::kEnter,              // row 6
      keys::kEnter,                   // row 7
      "s", keys::kEnter,              // row 8
      "y", keys::kEnter,              // row 9
      keys::kCtrlY, "180", keys::kEnter,  // row 10
      "s", keys::kEnter,              // row 11
      "2", keys::kEnter,              // row 12
      keys::kCtrlY, "lt cyan on magenta", keys::kEnter,  // Background
      keys::kCtrlY, "yellow on blue", keys::kEnter,      // Menu
      keys::kEnter, keys::kEnter,
      keys::kCtrlY, "black on brown", keys::kF10,        // Heading
  }));
  // clang-format on
  EXPECT_EQ(r.ui.colors.roles, (std::array<int, 6>{5 * 16 + 11, 30, 71, 4, 6 * 16, 48}));
  // The two Enters after Menu passed over rows 15 and 16, so 71 and 4 kept their defaults, while
  // Background became 5 * 16 + 11 = 91.
  ExpectRoundTrip(r);
  // Read back and shown by Setup again, the same file comes out.
  Records again;
  ReadSettingsFile(again.ui, again.print, again.setup);
  ApplyColorDefaults(again.ui.colors, again.ui.mono_layout);
  SetupColors colors;
  // Setup may draw in other colours than the real Menu and Cursor, so the real ones are handed
  // over separately.
  colors.saved_menu = again.ui.colors[Role::kMenu];
  colors.saved_cursor = again.ui.colors[Role::kCursor];
  // Drawing comes before the file text is made, so anything it filled in differently would show in
  // the comparison.
  DrawSetupScreen(again.ui, again.setup, colors);
  EXPECT_EQ(SettingsFileText(again.ui, again.print, again.setup), host::ReadWholeFile("QUERNO.PRO"));
}

TEST_F(SetupScreenTest, RoundTripInMono) {
  r.print.left_margin = "   1";
  // After the switch to mono on row 7 the script moves on three fields before saving, so the mono
  // layout is also used and not just chosen.
  EXPECT_TRUE(Run(Then(Enters(4), {"m", keys::kEnter, keys::kEnter, keys::kEnter, keys::kF10})));
  ExpectRoundTrip(r);
  // These are the mono defaults, checked after ExpectRoundTrip, which has applied them to r as
  // well.
  EXPECT_EQ(r.ui.colors.roles, (std::array<int, 6>{7, 7, 112, 112, 7, 112}));
}

}  // namespace
}  // namespace querno
