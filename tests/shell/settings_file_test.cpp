/*
 * Checks both directions of the settings file: text read into the records for screen, print and
 * setup, and the records written back as text. Most reading rules sit in one table, where a row
 * applies its text to fresh records and compares a single field, so a line that is ignored shows
 * the default. The other tests cover the colour parser, the mono override, the exact bytes written
 * and the search for the file. Colour defaults are a separate step: reading does not apply them,
 * and a caller runs ApplyColorDefaults afterwards.
 */
#include "querno/shell/settings_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/shell/shell_records.h"
#include "tests/support/files.h"
#include "tests/support/temp_directory.h"

namespace querno {
namespace {

using test_support::TempDirectory;
using testing::Records;

// This and Flag turn numbers and switches into text, so that the table can hold one type of
// expected value for all fields.
std::string Number(int value) {
  return std::to_string(value);
}
std::string Flag(bool value) {
  return value ? "set" : "clear";
}

// One settings file (its lines) and one field it must give.
struct LineCase {
  const char* text;
  // A plain function pointer picks the field out of the records, which lets rows for different
  // fields share one test body.
  std::string (*field)(const Records&);
  std::string expected;
};

// GoogleTest finds this by its name and the type of its argument, so it has to stay in the
// namespace of LineCase. Failures then show the settings text and not the raw bytes of the row.
void PrintTo(const LineCase& row, std::ostream* os) {
  *os << '"' << row.text << '"';
}

// clang-format off
std::string PaperWidth(const Records& r)    { return r.print.paper_width; }
std::string PaperHeight(const Records& r)   { return r.print.paper_height; }
std::string WidthMag(const Records& r)      { return r.print.width_magnification; }
std::string HeightMag(const Records& r)     { return r.print.height_magnification; }
std::string LeftMargin(const Records& r)    { return r.print.left_margin; }
std::string TopMargin(const Records& r)     { return r.print.top_margin; }
std::string Letters(const Records& r)       { return r.print.between_letters; }
std::string Lines(const Records& r)         { return r.print.between_lines; }
std::string PerPage(const Records& r)       { return r.print.lines_per_page; }
std::string Font(const Records& r)          { return r.print.font_name; }
std::string Strike(const Records& r)        { return r.print.double_strike; }
std::string Tabs(const Records& r)          { return Number(r.print.tab_stops); }
// The bar joins two fields that one line sets together, so a row checks both. An ignored line
// leaves "|/WORK": no drive text and the default directory.
std::string Drive(const Records& r)         { return r.setup.data_drive + "|" + r.setup.prn_directory; }
std::string Init(const Records& r)          { return r.setup.printer_init; }
std::string Term(const Records& r)          { return r.setup.printer_term; }
std::string Feed(const Records& r)          { return r.setup.paper_feed; }
// The number is what the program uses, the text what the Setup screen shows. "1|" therefore means
// port 1 by default, with no line accepted.
std::string Port(const Records& r)          { return Number(r.setup.printer_port) + "|" + r.setup.port_text; }
std::string Mono(const Records& r)          { return Flag(r.ui.mono_layout) + "|" + r.setup.mono_text; }
std::string Sound(const Records& r)         { return Flag(r.ui.sound_on) + "|" + r.setup.sound_text; }
std::string Printhead(const Records& r)     { return Flag(r.setup.printhead_slow) + "|" + r.setup.printhead_text; }
std::string Display(const Records& r) {
  // Indexed by the value of the display mode, so the order here must follow the order of its
  // enumerators.
  const char* mode[] = {"fast", "slow", "snow"};
  // The two texts follow each other without a bar: "SY" is S for slow and Y for snow, both kept
  // although slow decides the mode.
  return std::string(mode[static_cast<int>(r.ui.display_mode)]) + "|" + r.setup.display_text + r.setup.snow_text;
}
// The six colour fields are compared as attribute numbers. Fresh records hold 0, so 0 in the table
// can mean black on black or a refused line.
std::string Background(const Records& r)    { return Number(r.ui.colors[Role::kBackground]); }
std::string Menu(const Records& r)          { return Number(r.ui.colors[Role::kMenu]); }
std::string Message(const Records& r)       { return Number(r.ui.colors[Role::kMessage]); }
std::string Cursor(const Records& r)        { return Number(r.ui.colors[Role::kCursor]); }
std::string Heading(const Records& r)       { return Number(r.ui.colors[Role::kHeading]); }
std::string Shadow(const Records& r)        { return Number(r.ui.colors[Role::kShadow]); }

// Values are cut to the width of their field: 14.875 becomes "14.8" in four places, 1000 becomes
// "100" in three. PAPER FEED takes four characters as they stand, so " 216" from 21600 gives 216,
// while two blanks before 216 leave room for just 21. Colours are computed: Yellow on Blue is 1 x
// 16 + 14 = 30, Lt Cyan on Brown 6 x 16 + 11 = 107. Blue on Yellow stays 0, as 14 is above the
// highest background, 7.
const LineCase kLineCases[] = {
    // Fixed-width print settings: right-aligned, cut to the width.
    {"PAPER WIDTH 14.875",                  PaperWidth,  "14.8"},
    {"paper width 11",                      PaperWidth,  "  11"},
    {"PAPER WIDTH abc",                     PaperWidth,  " ABC"},  // kept for the print-job screens to check
    {"PAPER WIDTH",                         PaperWidth,  "    "},
    {"PAPER HEIGHT 0",                      PaperHeight, "   0"},
    // Sizes no screen would take are clamped as /PW and /PH clamp them
    // (PAPER WIDTH 9999 used to reach a /GO run as it stood).
    {"PAPER WIDTH 9999",                    PaperWidth,  "  15"},
    {"PAPER WIDTH 1",                       PaperWidth,  "   3"},
    {"PAPER WIDTH -5",                      PaperWidth,  "   3"},
    {"PAPER WIDTH 0",                       PaperWidth,  "   3"},
    {"PAPER WIDTH 15",                      PaperWidth,  "  15"},
    {"PAPER WIDTH 3",                       PaperWidth,  "   3"},
    {"PAPER HEIGHT 9999",                   PaperHeight, "  20"},
    {"PAPER HEIGHT 2",                      PaperHeight, "   3"},
    {"PAPER HEIGHT 20",                     PaperHeight, "  20"},
    {"PAPER HEIGHT xyz",                    PaperHeight, " XYZ"},
    {"WIDTH MAGNIFICATION 3",               WidthMag,    "3"},
    {"HEIGHT MAGNIFICATION   2  ",          HeightMag,   "2"},
    {"LEFT MARGIN 0",                       LeftMargin,  "   0"},
    {"TOP MARGIN .25",                      TopMargin,   " .25"},
    {"BETWEEN LETTERS 12",                  Letters,     "1"},
    {"BETWEEN LINES 2",                     Lines,       "2"},
    {"LINES PER PAGE 1000",                 PerPage,     "100"},
    {"LINES PER PAGE 66",                   PerPage,     " 66"},
    {"DEFAULT FONT small",                  Font,        "SMALL"},
    {"DEFAULT FONT AVERYLONGFONTNAME",      Font,        "AVERYLONGFONTNAME"},
    {"DEFAULT FONT",                        Font,        "NORMAL"},
    {"DOUBLE STRIKE",                       Strike,      "Y"},
    // Data drive: one final backslash removed; needs its blank and a value.
    {"DATA DRIVE C:\\TEXT\\",               Drive,       "C:\\TEXT|C:\\TEXT"},
    {"data drive /home/me/text",            Drive,       "/HOME/ME/TEXT|/HOME/ME/TEXT"},
    {"DATA DRIVE /home/me/text/",           Drive,       "/HOME/ME/TEXT|/HOME/ME/TEXT"},
    {"DATA DRIVE /",                        Drive,       "/|/"},
    {"DATA DRIVE",                          Drive,       "|/WORK"},
    {"DATA DRIVE    ",                      Drive,       "|/WORK"},
    // Printer strings keep their case, in any case of the key.
    {"printer init <27>@Hello",             Init,        "<27>@Hello"},
    {"PRINTER TERM   <12>  ",               Term,        "<12>"},
    // Paper feed: exactly the four characters after the key.
    {"PAPER FEED 180",                      Feed,        "180"},
    {"PAPER FEED 21600",                    Feed,        "216"},
    {"PAPER FEED  216",                     Feed,        "21"},
    // Tab stops: a whole number 0 to 32, or the line is ignored.
    {"TAB STOPS 4",                         Tabs,        "4"},
    {"tab stops   0  ",                     Tabs,        "0"},
    {"TAB STOPS 32",                        Tabs,        "32"},
    {"TAB STOPS 33",                        Tabs,        "8"},
    {"TAB STOPS -1",                        Tabs,        "8"},
    {"TAB STOPS 4.5",                       Tabs,        "8"},
    {"TAB STOPS",                           Tabs,        "8"},
    {"TAB STOPS X",                         Tabs,        "8"},
    // Bare keywords.
    {"MONO",                                Mono,        "set|M"},
    {"  mono  ",                            Mono,        "set|M"},
    {"MONO PLEASE",                         Mono,        "clear|"},
    {"SOUND OFF",                           Sound,       "clear|N"},
    {"PRINT SLOW",                          Printhead,   "set|S"},
    {"PRINT FAST",                          Printhead,   "clear|"},
    {"SLOW",                                Display,     "slow|S"},
    {"SNOW",                                Display,     "snow|Y"},
    {"SNOW\r\nSLOW\r\n",                    Display,     "slow|SY"},  // slow wins
    {"LPT2:",                               Port,        "2|2"},
    {"lpt3 on the left",                    Port,        "3|3"},
    {"LPT4",                                Port,        "1|"},
    // Colours: background x 16 + foreground, backgrounds only 0..7.
    {"menu color  yellow on blue",          Menu,        "30"},
    {"MENU COLOR Blue on Yellow",           Menu,        "0"},
    {"BACKGROUND COLOR Lt White on Blue",   Background,  "31"},
    {"MESSAGE COLOR    White on Red",       Message,     "71"},
    {"CURSOR COLOR Purple on Black",        Cursor,      "0"},
    {"HEADING COLOR Black on White",        Heading,     "112"},
    {"SHADOW COLOR White",                  Shadow,      "0"},
    {"SHADOW COLORLT CYAN ON BROWN",        Shadow,      "107"},
    // The last of several lines wins; LF and lone CR end lines too.
    {"MENU COLOR White on Blue\nMENU COLOR Red on Black\n", Menu, "4"},
    {"PAPER WIDTH 9\rPAPER WIDTH 10",       PaperWidth,  "  10"},
    {"MONO\x1A",                            Mono,        "set|M"},  // code 26 ends the file
    {"LPT2:\r\n\x1ALPT3:\r\n",              Port,        "2|2"},
    {"\xEF\xBB\xBFMONO\r\n",                  Mono,        "set|M"},  // a byte-order mark
};
// clang-format on

class SettingsLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(SettingsLineTest, GivesField) {
  const LineCase& test_case = GetParam();
  // New records for each row, so no row can see what another one set.
  Records r;
  ApplySettingsText(test_case.text, r.ui, r.print, r.setup);
  EXPECT_EQ(test_case.field(r), test_case.expected);
}

// Makes a separate test of each row, numbered by its place in the table, so one wrong row does not
// hide the others.
INSTANTIATE_TEST_SUITE_P(Lines, SettingsLineTest, ::testing::ValuesIn(kLineCases));

// The two halves are judged separately, and -1 marks one that was not accepted. PINK ON BLACK
// still gives background 0, and GRAY ON GRAY keeps 8 in front but refuses it behind, where 7 is
// the limit. Without " ON " both halves are -1.
TEST(ParseColorTest, NamesAndRefusals) {
  struct Case {
    const char* text;
    int foreground;
    int background;
  };
  // clang-format off
  const Case cases[] = {
      {"WHITE ON BLUE",        7,  1},
      {"  LT MAGENTA   ON   RED ", 13, 4},
      {"BLUE ON YELLOW",       1, -1},  // Yellow is not a background
      {"GRAY ON GRAY",         8, -1},
      {"WHITE ON",            -1, -1},  // no " ON " with a blank after it
      {"WHITEONBLUE",         -1, -1},
      {"White on Blue",       -1, -1},  // the caller upper-cases
      {"PINK ON BLACK",       -1,  0},
      {"",                    -1, -1},
  };
  // clang-format on
  for (const Case& test_case : cases) {
    const ParsedColor parsed = ParseColor(test_case.text);
    EXPECT_EQ(parsed.foreground, test_case.foreground) << '"' << test_case.text << '"';
    EXPECT_EQ(parsed.background, test_case.background) << '"' << test_case.text << '"';
  }
}

// With MONO the colour lines are read, but the mono values replace them.
TEST(SettingsFileTest, MonoOverridesColourLines) {
  Records r;
  ApplySettingsText("MENU COLOR Yellow on Blue\r\nMONO\r\n", r.ui, r.print, r.setup);
  // Still the value from the colour line, 1 x 16 + 14, although MONO was read as well. The
  // override happens in the call below, so that call has to come after reading.
  EXPECT_EQ(r.ui.colors[Role::kMenu], 30);
  ApplyColorDefaults(r.ui.colors, r.ui.mono_layout);
  // Two attributes are left: 7 is white on black, and 112 is 7 x 16 + 0, black on white.
  EXPECT_EQ(r.ui.colors.roles, (std::array<int, 6>{7, 7, 112, 112, 7, 112}));
}

// The records as the Setup screen leaves them when nothing was changed.
void SetupDefaults(Records& r) {
  // The writer is tested with these short texts filled in, because fresh records leave them empty.
  // They are the same letters that reading a line stores, with Y, C, F and N for the settings that
  // are not changed.
  r.setup.sound_text = "Y";
  r.setup.mono_text = "C";
  r.setup.display_text = "F";
  r.setup.snow_text = "N";
  r.setup.printhead_text = "F";
  r.setup.port_text = "1";
  // Fresh records have all colours at 0, so they must be filled before the file text is made.
  ApplyColorDefaults(r.ui.colors, false);
}

TEST(SettingsFileTest, AllDefaultsFileIsByteExact) {
  Records r;
  SetupDefaults(r);
  const std::string expected =
      test_support::ReadFile(test_support::FixturePath("settings_all_defaults/QUERNO.PRO"));
  // An empty result would mean that the fixture was not read, and the comparison below would then
  // mislead.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(SettingsFileText(r.ui, r.print, r.setup), expected);
}

TEST(SettingsFileTest, OptionalLinesInOrder) {
  Records r;
  SetupDefaults(r);
  // The flag and the letter are set together, as reading a MONO line does. The expected text has
  // no colour lines, although SetupDefaults filled the colours.
  r.ui.mono_layout = true;
  r.setup.mono_text = "M";
  r.setup.data_drive = "C:\\TEXT";
  r.setup.printer_init = "<27>@";
  r.setup.printer_term = "  ";  // blank: left out
  r.setup.sound_text = "N";
  // Both SLOW and SNOW are expected, which a single display mode could not give: the lines follow
  // the two texts, and ui.display_mode is left alone here.
  r.setup.display_text = "S";
  r.setup.snow_text = "Y";
  r.setup.printhead_text = "S";
  r.setup.port_text = "3";
  r.setup.paper_feed = "180";
  r.print.double_strike = "Y";
  // The value is written with its padding: the key, one blank and the four characters give "LEFT
  // MARGIN    0". Reading it back yields the same field.
  r.print.left_margin = "   0";
  r.print.tab_stops = 4;
  // The order of the lines is part of the check, as is the CR LF after each of them. PRINTER TERM
  // is missing between INIT and SOUND OFF because its text is blank.
  EXPECT_EQ(SettingsFileText(r.ui, r.print, r.setup),
            "DATA DRIVE   C:\\TEXT\r\n"
            "PRINTER INIT <27>@\r\n"
            "SOUND OFF\r\n"
            "MONO\r\n"
            "SLOW\r\n"
            "SNOW\r\n"
            "PAPER WIDTH  8.5\r\n"
            "PAPER HEIGHT 11.0\r\n"
            "WIDTH MAGNIFICATION 1\r\n"
            "HEIGHT MAGNIFICATION 1\r\n"
            "LEFT MARGIN    0\r\n"
            "TOP MARGIN   .5\r\n"
            "BETWEEN LETTERS 1\r\n"
            "BETWEEN LINES 1\r\n"
            "LINES PER PAGE  60\r\n"
            "DEFAULT FONT NORMAL\r\n"
            "DOUBLE STRIKE\r\n"
            "TAB STOPS 4\r\n"
            "PAPER FEED 180\r\n"
            "PRINT SLOW\r\n"
            "LPT3:\r\n");
}

TEST(SettingsFileTest, MissingFileKeepsDefaults) {
  // A new, empty directory becomes the current one, so a settings file lying where the tests were
  // started cannot be picked up.
  TempDirectory dir;
  Records r;
  ReadSettingsFile(r.ui, r.print, r.setup);
  EXPECT_EQ(r.print.paper_width, " 8.5");
  // The colours are still 0: reading fills in no colour defaults, not even when there is no file.
  EXPECT_EQ(r.ui.colors.roles, (std::array<int, 6>{}));
}

TEST(SettingsFileTest, FileIsFoundWithoutRegardToCase) {
  TempDirectory dir;
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before it is read below.
  std::ofstream("querno.pro") << "PAPER WIDTH 12\r\n";
  Records r;
  ReadSettingsFile(r.ui, r.print, r.setup);
  EXPECT_EQ(r.print.paper_width, "  12");
}

}  // namespace
}  // namespace querno
