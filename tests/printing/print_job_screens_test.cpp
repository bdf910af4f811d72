#include "querno/printing/print_job_screens.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "host/dos_files/dos_files.h"
#include "host/terminal/keys.h"
#include "host/terminal/scripted_console.h"
#include "querno/fonts/font_file.h"
#include "querno/screen/screen.h"
#include "querno/screen/text.h"
#include "tests/support/key_read_console.h"
#include "tests/support/temp_directory.h"

namespace querno {
namespace {

namespace fs = std::filesystem;
namespace keys = host::keys;

constexpr int kCtrlY = keys::kCtrlY;  // blanks the whole field
const std::string kNotValid = "File name or directory name is not valid. Press any key.";

std::string Text(const host::VideoMemory& video, int row, int column, int length) {
  return host::RowText(video, row)
      .substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(length));
}

class PrintJobScreensTest : public ::testing::Test {
 protected:
  PrintJobScreensTest() : ui(console) { ApplyColorDefaults(ui.colors, false); }

  void SetUp() override {
    // Rows = CapsHeight + DescenderHeight = 15, as in the worked example.
    WriteTestFont("NORMAL", FontHeader{12, 5, 1, 8, 3});
    WriteTestFont("SMALL", FontHeader{7, 4, 1, 5, 2});
    std::ofstream("REPORT.PRN") << "first line\r\nsecond line\r\n";
    std::ofstream("OTHER.PRN") << "other\r\n";
    fs::create_directory("LISTINGS.PRN");
    for (const char* font : {"NORMAL", "SMALL"}) fonts.entries.push_back(LeftAlign(font, 12));
    for (const char* text : {"OTHER.PRN", "REPORT.PRN"}) prn_files.entries.push_back(LeftAlign(text, 12));
    setup.prn_directory = host::CurrentDirectory();
  }
  static void WriteTestFont(const std::string& name, const FontHeader& header) {
    Font font;
    font.header = header;
    font.glyph_data.assign(static_cast<std::size_t>(222 * BytesPerGlyph(header)), '\0');
    WriteFont(name, font);
  }

  void Keys(std::initializer_list<int> keys) { console.Push(keys); }
  void Type(const std::string& text) { console.Type(text); }

  // Runs the screens; `outcome` is what ReadyToPrint answers.
  void Run(RunOutcome outcome = RunOutcome::kTooLarge) {
    PrintJobScreens(ui, print, setup, fonts, prn_files, [&] {
      ++prints;
      printed = print;
      screen_at_print = ui.video;
      return outcome;
    });
    EXPECT_EQ(console.KeysLeft(), 0u) << "keys left unread";
  }

  bool SawText(const std::string& text) const {
    for (const host::VideoMemory& shot : console.shots) {
      if (host::ScreenText(shot).find(text) != std::string::npos) return true;
    }
    return false;
  }

  test_support::KeyReadConsole console;
  Ui ui;
  PrintSettings print{};
  SetupSettings setup{};
  FileList fonts{};
  FileList prn_files{};
  int prints = 0;
  PrintSettings printed{};
  host::VideoMemory screen_at_print{};
  test_support::TempDirectory dir_{"querno-jobs"};
};

TEST_F(PrintJobScreensTest, FirstScreenLayout) {
  Keys({keys::kEsc});
  Run();
  const host::VideoMemory& shown = console.shots.front();
  EXPECT_EQ(Text(shown, 3, 32, 14), "PRINT SIDEWAYS");
  EXPECT_EQ(shown.At(3, 32).attribute, ui.colors[Role::kHeading]);
  EXPECT_EQ(Text(shown, 7, 7, 20), "File to be printed: ");
  EXPECT_EQ(Text(shown, 15, 70, 4), " 8.5");
  EXPECT_EQ(Text(shown, 17, 70, 4), "11.0");
  // The text-file picker and its shadow stand over the font, the start page
  // and the end of the double-strike label until the file field is left.
  EXPECT_EQ(Text(ui.video, 9, 66, 8), "  NORMAL");
  EXPECT_EQ(Text(ui.video, 11, 72, 2), " 1");
  EXPECT_EQ(Text(ui.video, 13, 7, 55), "Double strike (Makes characters darker):  <Y>es or <N>o");
  EXPECT_EQ(Text(ui.video, 13, 73, 1), "N");
  EXPECT_EQ(Text(shown, 25, 38, 38), "<F10>Next Screen  <Esc>Previous Screen");
  // In colour the descriptions are bright, the key names are not.
  EXPECT_EQ(shown.At(25, 38).attribute, ui.colors[Role::kBackground]);
  EXPECT_EQ(shown.At(25, 43).attribute, ui.colors[Role::kBackground] | 8);
  // The file field starts with the text-file directory and the selected name.
  const std::string start = setup.prn_directory + "/OTHER.PRN";
  EXPECT_EQ(Text(shown, 7, 27, static_cast<int>(start.size())), start);
  EXPECT_EQ(Text(shown, 10, 60, 12), "OTHER.PRN   ");  // the text-file picker
  EXPECT_EQ(prints, 0);
}

TEST_F(PrintJobScreensTest, MonoTitleIsThreeLinesInTheBackgroundRole) {
  ui.mono_layout = true;
  ApplyColorDefaults(ui.colors, true);
  Keys({keys::kEsc});
  Run();
  const host::VideoMemory& shown = console.shots.front();
  EXPECT_EQ(Text(shown, 3, 30, 18), "  PRINT SIDEWAYS  ");
  EXPECT_EQ(Text(shown, 2, 30, 18), std::string(18, ' '));
  EXPECT_EQ(shown.At(25, 38).attribute, ui.colors[Role::kBackground] | 8);  // key names bright
  EXPECT_EQ(shown.At(25, 43).attribute, ui.colors[Role::kBackground]);
}

TEST_F(PrintJobScreensTest, PaperSizesAreClampedAndStartPageZeroIsOne) {
  struct Case {
    std::string width;
    std::string height;
    std::string start;
    std::string want_width;
    std::string want_height;
    std::string want_start;
  };
  const std::vector<Case> cases = {
      {"20", "25", "0", "15  ", "20  ", " 1"},
      {"2", "", "", "3   ", " .00", " 1"},
      {"14.5", "0", "12", "14.5", "0.00", "12"},
  };
  for (const Case& test_case : cases) {
    print = PrintSettings{};
    console.shots.clear();
    // File (accepted as offered), font, then start page, double strike,
    // paper width and height; Esc from the height field.
    Keys({keys::kEnter, keys::kEnter, kCtrlY});
    Type(test_case.start);
    Keys({keys::kEnter, keys::kEnter, kCtrlY});
    Type(test_case.width);
    Keys({keys::kEnter, kCtrlY});
    Type(test_case.height);
    Keys({keys::kEnter});
    // Enter on the height goes on to the second screen; Esc there and Esc on
    // the first screen's file field leave.
    Keys({keys::kEsc, keys::kEsc});
    Run();
    EXPECT_EQ(print.paper_width, test_case.want_width) << test_case.width;
    EXPECT_EQ(print.paper_height, test_case.want_height) << test_case.height;
    EXPECT_EQ(print.start_page, test_case.want_start) << test_case.start;
    EXPECT_EQ(Text(ui.video, 15, 70, 4), RightAlign(Trim(test_case.want_width), 4)) << test_case.width;
    EXPECT_EQ(Text(ui.video, 17, 70, 4), RightAlign(Trim(test_case.want_height), 4)) << test_case.height;
    EXPECT_EQ(Text(ui.video, 11, 72, 2), test_case.want_start);
  }
}

TEST_F(PrintJobScreensTest, LowerCaseFontIsFoundAndUnknownFontBeeps) {
  Keys({keys::kEnter, kCtrlY});
  Type("nosuch");
  Keys({keys::kEnter, kCtrlY});
  Type("small");
  Keys({keys::kEnter, keys::kLeft, keys::kEsc});
  Run();
  EXPECT_EQ(print.font_name, "SMALL");
  EXPECT_EQ(console.bells(), 1);
  EXPECT_EQ(fonts.selected, 2);  // the picker now offers the font in use
  // Keys read: Enter, Ctrl-Y, six letters, Enter, Ctrl-Y, five letters, Enter,
  // then Left on the start page: that screen shows the accepted font.
  ASSERT_EQ(console.shots.size(), 18u);
  EXPECT_EQ(Text(console.shots[16], 9, 66, 8), "   SMALL");
}

TEST_F(PrintJobScreensTest, PickerMovesFillTheFileField) {
  Keys({keys::kDown, keys::kEnter, keys::kEsc});
  Run();
  EXPECT_EQ(print.print_file, setup.prn_directory + "/REPORT.PRN");
  EXPECT_EQ(prn_files.selected, 2);
  // The picker's area is restored when the field is left.
  const host::VideoMemory& on_font = console.shots[2];
  EXPECT_EQ(Text(on_font, 10, 60, 12), std::string(12, ' '));
  EXPECT_EQ(Text(on_font, 12, 64, 8), "NORMAL  ");  // the font picker beside the font field
  EXPECT_EQ(Text(on_font, 7, 27, 47), RightAlign(print.print_file, 47));
}

TEST_F(PrintJobScreensTest, MissingFileDirectoryAndPatternAreNotValid) {
  for (const char* name : {"MISSING.PRN", "LISTINGS.PRN", "*.PRN"}) {
    print = PrintSettings{};
    console.shots.clear();
    Keys({kCtrlY});
    Type(name);
    Keys({keys::kEnter, 'x', kCtrlY});
    Type("report.prn");
    Keys({keys::kEnter, keys::kEsc});
    Run();
    EXPECT_TRUE(SawText(kNotValid)) << name;
    // A typed name keeps its spelling and finds REPORT.PRN without regard to case.
    EXPECT_EQ(print.print_file, "report.prn") << name;
  }
}

// The file field used to upper-case what was typed, so with report.prn and
// REPORT.PRN side by side "report.prn" opened REPORT.PRN.
TEST_F(PrintJobScreensTest, TypedNameOpensTheFileSpelledSo) {
  std::ofstream("report.prn") << "lower\r\n";
  for (const char* name : {"report.prn", "REPORT.PRN"}) {
    print = PrintSettings{};
    Keys({kCtrlY});
    Type(name);
    Keys({keys::kEnter, keys::kEsc});
    Run();
    EXPECT_EQ(print.print_file, name);
    EXPECT_EQ(host::ReadWholeFile(print.print_file).substr(0, 5), name[0] == 'r' ? "lower" : "first") << name;
  }
}

TEST_F(PrintJobScreensTest, FileThatCannotBeReadIsNotValid) {
  std::ofstream("SECRET.PRN") << "no reading";
  ::chmod("SECRET.PRN", 0);
  ::chmod(dir_.path().c_str(), 0755);
  const auto run = [this] {
    Keys({kCtrlY});
    Type("SECRET.PRN");
    Keys({keys::kEnter, 'x', keys::kEsc});
    Run();
    return SawText(kNotValid) && Trim(print.print_file).empty();
  };
  if (::geteuid() != 0) {
    EXPECT_TRUE(run());
    return;
  }
  // Root reads every file; a child that gave up root meets the permission.
  EXPECT_EXIT(
      {
        if (::setuid(65534) != 0) ::_exit(2);
        ::_exit(run() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(PrintJobScreensTest, MagnificationFieldsTakeOneToFive) {
  Keys({keys::kF10});                          // first screen: to the second
  Keys({'7', '2', '0', '3'});                  // width: 7 refused, 2 taken; height: 0 refused, 3 taken
  Keys({keys::kEsc, keys::kEsc, keys::kEsc});  // third, second and first screen
  Run();
  EXPECT_EQ(print.width_magnification, "2");
  EXPECT_EQ(print.height_magnification, "3");
  EXPECT_EQ(console.bells(), 2);
  EXPECT_TRUE(SawText("Width magnification (1 to 5): 2  Height magnification (1 to 5): 3  "));
  EXPECT_TRUE(SawText("Width 3,"));
}

// Esc leaves a screen without the field's check, but never keeps a value
// outside the field's range: the field gets back what it held. A kept 6
// made the third screen compute its maximum with it and Setup's F10 wrote
// HEIGHT MAGNIFICATION 6 into QUERNO.PRO.
TEST_F(PrintJobScreensTest, EscNeverKeepsAValueOutsideItsRange) {
  struct Case {
    const char* what;
    std::vector<int> keys;  // from the first screen back to the main menu
    std::string PrintSettings::*field;
    std::string kept;
  };
  const int esc = keys::kEsc;
  const int f10 = keys::kF10;
  const int enter = keys::kEnter;
  // The one-digit fields end by themselves when typed into: a refused
  // digit is edited again, and there Esc is pressed.
  // clang-format off
  const Case cases[] = {
    {"height 6",             {f10, enter, '6', esc, esc},                          &PrintSettings::height_magnification, "1"},
    {"height 0",             {f10, enter, '0', esc, esc},                          &PrintSettings::height_magnification, "1"},
    {"width 9",              {f10, '9', esc, esc},                                 &PrintSettings::width_magnification,  "1"},
    {"double strike X",      {enter, enter, enter, 'x', esc},                      &PrintSettings::double_strike,        "N"},
    {"paper width 20",       {keys::kLeft, keys::kUp, kCtrlY, '2', '0', esc},      &PrintSettings::paper_width,          "15  "},
    {"top margin 9",         {f10, f10, enter, kCtrlY, '9', esc, esc, esc},        &PrintSettings::top_margin,           "  .5"},
    {"top margin 7.5 kept",  {f10, f10, enter, kCtrlY, '7', '.', '5', esc, esc, esc},
                                                                                   &PrintSettings::top_margin,           " 7.5"},
    {"between letters 0",    {f10, f10, enter, enter, '0', esc, esc, esc},         &PrintSettings::between_letters,      "1"},
    {"glue lines 600",       {f10, f10, keys::kEnd, keys::kUp, kCtrlY, '6', '0', '0', esc, esc, esc},
                                                                                   &PrintSettings::glue_lines,           "   "},
  };
  // clang-format on
  for (const Case& test_case : cases) {
    print = PrintSettings{};
    for (const int key : test_case.keys) Keys({key});
    Run();
    EXPECT_EQ(print.*test_case.field, test_case.kept) << test_case.what;
  }
}

// The third screen after an Esc on the magnification screen: its maximum
// is computed with the height kept, not with the 6 typed.
TEST_F(PrintJobScreensTest, AnInvalidHeightLeftWithEscDoesNotReachTheThirdScreen) {
  Keys({keys::kF10, keys::kEnter, '6', keys::kEsc});  // the second screen, Esc to the first
  Keys({keys::kF10, keys::kF10, keys::kF10});         // first, second, third screen: print
  Run(RunOutcome::kTooLarge);
  ASSERT_EQ(prints, 1);
  EXPECT_EQ(printed.height_magnification, "1");
  EXPECT_EQ(Text(screen_at_print, 8, 7, 34), "F. Lines per page (maximum of 60):");
}

TEST_F(PrintJobScreensTest, MaximumLinesOfTheWorkedExample) {
  struct Case {
    std::string height_magnification;
    std::string lines_per_page;
    std::string want_maximum;
    std::string want_lines;
  };
  const std::vector<Case> cases = {
      {"1", " 66", "60):", " 60"},
      {"2", " 66", "30):", " 30"},
      {"1", " 50", "60):", " 50"},
  };
  for (const Case& test_case : cases) {
    print = PrintSettings{};
    print.height_magnification = test_case.height_magnification;
    print.lines_per_page = test_case.lines_per_page;
    // To the third screen with F10 twice, F10 there prints.
    Keys({keys::kF10, keys::kF10, keys::kF10});
    Run(RunOutcome::kTooLarge);
    ASSERT_EQ(prints, 1);
    prints = 0;
    EXPECT_EQ(Text(screen_at_print, 8, 7, 34), "F. Lines per page (maximum of " + test_case.want_maximum);
    EXPECT_EQ(Text(screen_at_print, 8, 71, 3), test_case.want_lines);
    EXPECT_EQ(printed.lines_per_page, test_case.want_lines)
        << test_case.height_magnification << test_case.lines_per_page;
  }
}

TEST_F(PrintJobScreensTest, NarrowerPaperLowersTheMaximumNextTime) {
  Keys({keys::kF10, keys::kF10});  // to the third screen: maximum 60
  Keys({keys::kEsc, keys::kEsc});  // back to the first screen
  // File field Left to the paper height, Up to the width: 4.5 inches, then on.
  Keys({keys::kLeft, keys::kUp, kCtrlY, '4', '.', '5', keys::kF10, keys::kF10, keys::kF10});
  Run(RunOutcome::kTooLarge);
  ASSERT_EQ(prints, 1);
  // shots: 0 file, 1 second screen, 2 field A with the first maximum.
  EXPECT_EQ(Text(console.shots[2], 8, 37, 4), "60):");
  // 4.5 x 120 less the top margin's 60 dots, over 15 rows + 1 dot: 30 lines.
  EXPECT_EQ(Trim(printed.paper_width), "4.5");
  EXPECT_EQ(Text(screen_at_print, 8, 37, 4), "30):");
  EXPECT_EQ(printed.lines_per_page, " 30");
}

TEST_F(PrintJobScreensTest, ThirdScreenChecks) {
  Keys({keys::kF10, keys::kF10});
  Keys({keys::kEnter});                                                         // A
  Keys({kCtrlY, '8', keys::kEnter, kCtrlY, '7', '.', '5', keys::kEnter});       // B: 8 > 8.5 - 1
  Keys({'0', '3'});                                                             // C: 0 refused
  Keys({'2'});                                                                  // D
  Keys({kCtrlY, '5', '0', '1', keys::kEnter, kCtrlY, '2', '0', keys::kEnter});  // E: 501 refused
  // F: the maximum is now (1020 - 900) / 17 = 7; 0 is refused, and so is
  // Esc with 0 in the field; 5 is taken and the job goes to print.
  Keys({kCtrlY, '0', keys::kEnter, kCtrlY, '0', keys::kEsc, kCtrlY, '5', keys::kEnter});
  Run(RunOutcome::kTooLarge);
  ASSERT_EQ(prints, 1);
  EXPECT_EQ(printed.top_margin, " 7.5");
  EXPECT_EQ(printed.between_letters, "3");
  EXPECT_EQ(printed.between_lines, "2");
  EXPECT_EQ(printed.glue_lines, " 20");
  EXPECT_EQ(printed.lines_per_page, "  5");
  EXPECT_EQ(Text(screen_at_print, 8, 37, 3), "7):");
  EXPECT_EQ(console.bells(), 5);
}

// A text whose lines are longer than the sheet below the left margin: the
// third screen says so at row 10, and says nothing once the margin leaves
// room for them. 132 letters of 6 columns feed 132 x 18 = 2376 units (11.0
// inches); an 11-inch sheet holds 2376 - 108 below the half-inch margin.
TEST_F(PrintJobScreensTest, ThirdScreenSaysWhenTheLongestLineDoesNotFitTheSheet) {
  std::ofstream("REPORT.PRN", std::ios::trunc) << "short\r\n" << std::string(132, 'x') << "\r\nend\r\n";
  print.print_file = "REPORT.PRN";
  Keys({keys::kF10, keys::kF10});                 // to field A
  Keys({kCtrlY, '0', keys::kEnter, keys::kF10});  // no left margin, then print
  Run(RunOutcome::kTooLarge);
  ASSERT_EQ(prints, 1);
  // shots: 0 file, 1 second screen, 2 field A.
  ASSERT_GE(console.shots.size(), 3u);
  EXPECT_EQ(Trim(host::RowText(console.shots[2], 10)),
            "Lines of 132 letters need 11.0 in; a sheet holds 10.5 in: rest on next sheet");
  EXPECT_EQ(Trim(host::RowText(screen_at_print, 10)), "");
}

TEST_F(PrintJobScreensTest, EscFromTheLastFieldWithAnAcceptedValueGoesBack) {
  // On the third screen End goes to field F once the cursor stands at the
  // end of field A's text; Esc there goes back.
  Keys({keys::kF10, keys::kF10, keys::kEnd, keys::kEnd, keys::kEsc});
  Keys({keys::kEsc, keys::kEsc});  // second screen, first screen
  Run();
  EXPECT_EQ(prints, 0);
  // shots: 0 file, 1 second, 2 and 3 field A, 4 field F, 5 the second screen again.
  ASSERT_EQ(console.shots.size(), 7u);
  EXPECT_NE(host::ScreenText(console.shots[4]).find("The maximum number of lines per page is"),
            std::string::npos);
  EXPECT_NE(host::ScreenText(console.shots[5]).find("Width magnification"), std::string::npos);
}

TEST_F(PrintJobScreensTest, MarkersBlinkWhileFieldsAToDAreEdited) {
  Keys({keys::kF10, keys::kF10});
  Keys({keys::kEnter, keys::kEnter, keys::kEnter, keys::kEnter, keys::kEsc, keys::kEsc, keys::kEsc});
  Run();
  // shots: 0 file field, 1 second screen, 2..5 fields A to D, 6 field E.
  ASSERT_GE(console.shots.size(), 7u);
  const int blink = ui.colors[Role::kBackground] | 0x80;
  struct Mark {
    int row;
    int column;
    int character;
  };
  const std::vector<Mark> marks = {{12, 43, 0x1E}, {15, 55, 'B'}, {20, 24, 'C'}, {20, 34, 'D'}};
  for (std::size_t field = 0; field < marks.size(); ++field) {
    for (std::size_t other = 0; other < marks.size(); ++other) {
      const host::Cell cell = console.shots[2 + field].At(marks[other].row, marks[other].column);
      if (other == field) {
        EXPECT_EQ(cell.character, marks[other].character) << "field " << field;
        EXPECT_EQ(cell.attribute, blink) << "field " << field;
      } else {
        EXPECT_EQ(cell.attribute & 0x80, 0) << "marker " << other << " still shown on field " << field;
      }
    }
  }
  EXPECT_EQ(console.shots[6].At(12, 43).attribute & 0x80, 0);
}

TEST_F(PrintJobScreensTest, LinesPerPageHelpWindowAndTheRedrawnPicture) {
  Keys({keys::kF10, keys::kF10});
  Keys({keys::kEnd, keys::kEnd, keys::kUp, keys::kEsc, keys::kEsc, keys::kEsc});
  Run();
  // shots: 0 file, 1 second screen, 2 and 3 field A, 4 field F, 5 field E.
  ASSERT_GE(console.shots.size(), 6u);
  const host::VideoMemory& help = console.shots[4];
  EXPECT_EQ(Text(help, 16, 9, 61), "The maximum number of lines per page is 60. If more lines are");
  EXPECT_EQ(Text(help, 17, 9, 42), "required, do one or more of the following:");
  EXPECT_EQ(Text(help, 22, 22, 21), "  * Use wider paper  ");
  EXPECT_EQ(help.At(16, 9).attribute, ui.colors[Role::kMessage]);
  EXPECT_EQ(host::RowText(help, 13), std::string(80, ' '));
  EXPECT_EQ(host::RowText(help, 24).find("<F10>"), std::string::npos);
  // Afterwards the wider copy of the picture, at column 3 from row 12 to
  // row 25: the paper's top edge from column 3, the tractor strip with its
  // holes down to the last row, nothing of the help window left.
  const host::VideoMemory& after = console.shots[5];
  for (const int column : {3, 10, 11, 66}) EXPECT_EQ(after.At(12, column).character, 0xDC) << column;
  EXPECT_EQ(after.At(12, 67).character, ' ');
  for (int row = 13; row <= 25; ++row) {
    EXPECT_EQ(after.At(row, 61).character, 0xB3) << row;
    EXPECT_EQ(after.At(row, 66).character, 0xB3) << row;
    EXPECT_EQ(after.At(row, 64).character, row % 2 == 1 ? 'o' : ' ') << row;
    for (const int column : {3, 4, 77, 78, 80}) {
      EXPECT_EQ(after.At(row, column).character, ' ') << row << "," << column;
      EXPECT_EQ(after.At(row, column).attribute, ui.colors[Role::kBackground]) << row << "," << column;
    }
  }
  EXPECT_EQ(after.At(16, 9).attribute, ui.colors[Role::kBackground]);
  EXPECT_EQ(Text(after, 24, 11, 38), "<F10>Next Screen  <Esc>Previous Screen");
}

TEST_F(PrintJobScreensTest, AfterReadyToPrintTheFirstScreenAgain) {
  Keys({keys::kF10, keys::kF10, keys::kF10});  // print, ReadyToPrint answers "not started"
  Keys({keys::kEsc});                          // the first screen's file field
  Run(RunOutcome::kNotStarted);
  EXPECT_EQ(prints, 1);
  EXPECT_EQ(Text(console.shots.back(), 3, 32, 14), "PRINT SIDEWAYS");
}

// Where the screens stand while a key is read: the screen by its text, the
// field by the row (and on the second screen the column) of the cursor.
std::string Place(const host::VideoMemory& shown, const host::CursorState& cursor) {
  const std::string text = host::ScreenText(shown);
  if (text.find("PRINT SIDEWAYS") != std::string::npos) {
    const std::vector<std::pair<int, std::string>> fields = {{7, "file"},    {9, "font"},   {11, "start"},
                                                             {13, "strike"}, {15, "width"}, {17, "height"}};
    for (const auto& [row, name] : fields) {
      if (cursor.row == row) return "1:" + name;
    }
  } else if (text.find("Width magnification") != std::string::npos) {
    if (cursor.row == 10) return cursor.column < 60 ? "2:width" : "2:height";
  } else if (text.find("A. Left margin") != std::string::npos) {
    if (cursor.row >= 3 && cursor.row <= 8) {
      return "3:" + std::string(1, static_cast<char>('A' + cursor.row - 3));
    }
  }
  return "?";
}

TEST_F(PrintJobScreensTest, KeysThatLeaveAFieldMoveByTheNavigationTables) {
  using KeyList = std::vector<int>;
  const int kEnter = keys::kEnter;
  const int kF10 = keys::kF10;
  // The keys that reach each field from the first screen's file field.
  const std::map<std::string, KeyList> reach = {
      {"1:file", {}},
      {"1:font", {kEnter}},
      {"1:start", {kEnter, kEnter}},
      {"1:strike", {kEnter, kEnter, kEnter}},
      {"1:width", {kEnter, kEnter, kEnter, kEnter}},
      {"1:height", {kEnter, kEnter, kEnter, kEnter, kEnter}},
      {"2:width", {kF10}},
      {"2:height", {kF10, kEnter}},
      {"3:A", {kF10, kF10}},
      {"3:B", {kF10, kF10, kEnter}},
      {"3:C", {kF10, kF10, kEnter, kEnter}},
      {"3:D", {kF10, kF10, kEnter, kEnter, kEnter}},
      {"3:E", {kF10, kF10, kEnter, kEnter, kEnter, kEnter}},
      {"3:F", {kF10, kF10, kEnter, kEnter, kEnter, kEnter, kEnter}},
  };
  struct Case {
    std::string from;
    KeyList keys;      // End twice where the first only moves the cursor to the text's end
    std::string want;  // a field, "print" (ReadyToPrint) or "menu"
  };
  const int kEnd = keys::kEnd;
  // clang-format off
  const std::vector<Case> cases = {
      // First screen. Up, Home and End are the pickers' keys in the file and
      // font fields.
      {"1:file",   {keys::kLeft},     "1:height"}, {"1:file",   {kEnter},         "1:font"},
      {"1:file",   {keys::kTab},      "1:font"},   {"1:file",   {kF10},           "2:width"},
      {"1:file",   {keys::kEsc},      "menu"},
      {"1:font",   {keys::kLeft},     "1:file"},   {"1:font",   {kEnter},         "1:start"},
      {"1:font",   {kF10},            "2:width"},
      {"1:start",  {keys::kUp},       "1:font"},   {"1:start",  {keys::kLeft},    "1:font"},
      {"1:start",  {keys::kHome},     "1:file"},   {"1:start",  {kEnd, kEnd},     "1:height"},
      {"1:start",  {keys::kDown},     "1:strike"}, {"1:start",  {keys::kPgDn},   "1:strike"},
      {"1:start",  {kF10},            "2:width"},  {"1:start",  {keys::kEsc},     "menu"},
      {"1:strike", {keys::kUp},       "1:start"},  {"1:strike", {keys::kHome},    "1:file"},
      {"1:strike", {kEnter},          "1:width"},  {"1:strike", {kF10},           "2:width"},
      {"1:width",  {keys::kUp},       "1:strike"}, {"1:width",  {keys::kLeft},    "1:strike"},
      {"1:width",  {keys::kHome},     "1:file"},   {"1:width",  {kEnd, kEnd},     "1:height"},
      {"1:width",  {keys::kDown},     "1:height"}, {"1:width",  {kF10},           "2:width"},
      {"1:height", {keys::kUp},       "1:width"},  {"1:height", {keys::kLeft},    "1:width"},
      {"1:height", {keys::kHome},     "1:file"},   {"1:height", {kEnd, kEnd},     "1:height"},
      {"1:height", {kEnter},          "2:width"},  {"1:height", {keys::kDown},    "2:width"},
      {"1:height", {kF10},            "2:width"},  {"1:height", {keys::kEsc},     "menu"},
      // Second screen.
      {"2:width",  {keys::kUp},       "2:width"},  {"2:width",  {keys::kLeft},    "2:width"},
      {"2:width",  {keys::kHome},     "2:width"},  {"2:width",  {kEnter},         "2:height"},
      {"2:width",  {kF10},            "3:A"},      {"2:width",  {keys::kEsc},     "1:file"},
      {"2:height", {keys::kUp},       "2:width"},  {"2:height", {keys::kLeft},    "2:width"},
      {"2:height", {keys::kHome},     "2:width"},  {"2:height", {kEnter},         "3:A"},
      {"2:height", {keys::kDown},     "3:A"},      {"2:height", {kF10},           "3:A"},
      {"2:height", {keys::kEsc},      "1:file"},
      // Third screen.
      {"3:A",      {keys::kUp},       "3:A"},      {"3:A",      {keys::kLeft},    "3:A"},
      {"3:A",      {keys::kHome},     "3:A"},      {"3:A",      {kEnd, kEnd},     "3:F"},
      {"3:A",      {kEnter},          "3:B"},      {"3:A",      {kF10},           "print"},
      {"3:A",      {keys::kEsc},      "2:width"},
      {"3:B",      {keys::kUp},       "3:A"},      {"3:B",      {kEnd, kEnd},     "3:F"},
      {"3:B",      {keys::kDown},     "3:C"},      {"3:B",      {kF10},           "print"},
      {"3:C",      {keys::kUp},       "3:B"},      {"3:C",      {keys::kHome},    "3:A"},
      {"3:C",      {kEnter},          "3:D"},      {"3:C",      {kF10},           "print"},
      // End in a full one-character field with AutoExit moves the cursor
      // past its last position, which leaves the field as Enter does.
      {"3:C",      {kEnd},            "3:D"},      {"1:strike", {kEnd},           "1:width"},
      {"2:width",  {kEnd},            "2:height"}, {"2:height", {kEnd},           "3:A"},
      {"3:D",      {keys::kUp},       "3:C"},      {"3:D",      {kEnter},         "3:E"},
      {"3:D",      {kF10},            "print"},    {"3:D",      {keys::kEsc},     "2:width"},
      {"3:E",      {keys::kUp},       "3:D"},      {"3:E",      {keys::kHome},    "3:A"},
      {"3:E",      {kEnd},            "3:F"},      {"3:E",      {kEnter},         "3:F"},
      {"3:E",      {kF10},            "print"},
      {"3:F",      {keys::kUp},       "3:E"},      {"3:F",      {keys::kLeft},    "3:E"},
      {"3:F",      {keys::kHome},     "3:A"},      {"3:F",      {kEnd, kEnd},     "print"},
      {"3:F",      {kEnter},          "print"},    {"3:F",      {keys::kDown},    "print"},
      {"3:F",      {kF10},            "print"},    {"3:F",      {keys::kEsc},     "2:width"},
  };
  // clang-format on
  for (const Case& test_case : cases) {
    print = PrintSettings{};
    console.shots.clear();
    console.cursors.clear();
    prints = 0;
    const KeyList& to = reach.at(test_case.from);
    for (int key : to) Keys({key});
    for (int key : test_case.keys) Keys({key});
    // Leave from where the keys lead: one Esc per screen back to the menu.
    const int escapes = test_case.want[0] == '1'   ? 1
                        : test_case.want[0] == '2' ? 2
                        : test_case.want[0] == '3' ? 3
                                                   : 0;
    for (int i = 0; i < escapes; ++i) Keys({keys::kEsc});
    Run();
    const std::size_t arrived = to.size() + test_case.keys.size();
    ASSERT_GT(console.shots.size(), to.size()) << test_case.from;
    EXPECT_EQ(Place(console.shots[to.size()], console.cursors[to.size()]), test_case.from) << test_case.from;
    std::string got = "menu";
    if (prints > 0) {
      got = "print";
    } else if (arrived < console.shots.size()) {
      got = Place(console.shots[arrived], console.cursors[arrived]);
    }
    EXPECT_EQ(got, test_case.want) << test_case.from << " key " << test_case.keys.back();
  }
}

TEST_F(PrintJobScreensTest, ShowMaxLinesWritesTheMaximumAndLowersLinesPerPage) {
  print.lines_per_page = "100";
  UseRole(ui, Role::kMenu);
  ClearScreen(ui);
  PrintAtIn(ui, 8, 37, Role::kMenu, "120):");
  EXPECT_EQ(ShowMaxLines(ui, print, FontHeader{12, 5, 1, 8, 3}), 60);
  EXPECT_EQ(Text(ui.video, 8, 37, 5), "60): ");
  EXPECT_EQ(print.lines_per_page, " 60");
  EXPECT_EQ(Text(ui.video, 8, 71, 3), " 60");
}

}  // namespace
}  // namespace querno
