/*
 * Runs the whole program on a scripted console, from the title screen through the main menu to
 * Setup, the font message or the exit, and checks the screen and the settings it ends up with.
 * Start leaves by an exception in these tests: one carries the exit status, the other says that
 * the script has run dry. A script that stops short therefore halts the program at its next wait
 * for a key, and the screen presented there can be examined. Keys must be pushed before each run,
 * and a second run of the same Program begins at the title again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/terminal/keys.h"
#include "host/terminal/scripted_console.h"
#include "querno/screen/program_end.h"
#include "querno/shell/program.h"
#include "tests/support/files.h"
#include "tests/support/temp_directory.h"

namespace querno {
namespace {

namespace fs = std::filesystem;
namespace keys = host::keys;

class SpineTest : public ::testing::Test {
 protected:
  // The program refuses to work without a font file, so each test starts with one; the tests of
  // that refusal remove it again before they create the Program.
  void SetUp() override { fs::copy_file(test_support::ShippedFont("NORMAL"), dir_.path() / "NORMAL.FNT"); }

  // Runs the program until it ends (its status) or the script runs dry (-1).
  int Run(Program& program) {
    try {
      // A result of -1 is no failure: it means that the program was still running and wanted
      // another key.
      Start(program);
    } catch (const ProgramEnd& end) {
      return end.status;
    } catch (const host::ScriptExhausted&) {
      return -1;
    }
  }

  // Reads what was last presented, which stays in the console after the exception has left the
  // program.
  std::string Row(int row) const { return host::RowText(console.presented(), row); }
  host::Cell Cell(int row, int column) const { return console.presented().At(row, column); }

  test_support::TempDirectory dir_{"querno-spine"};
  host::ScriptedConsole console;
};

TEST_F(SpineTest, TitleThenMenuThenExitWithY) {
  Program program(console, {});
  // Enter leaves the title, 5 chooses Quit and the second Enter answers the exit question.
  console.Push({keys::kEnter, '5', keys::kEnter});
  EXPECT_EQ(Run(program), 0);
  // The terminal is left clean: grey on black, cursor shown at the top left.
  EXPECT_EQ(Cell(12, 40), (host::Cell{' ', 7}));
  EXPECT_TRUE(console.presented_cursor().visible);
  EXPECT_EQ(console.presented_cursor().row, 1);
  EXPECT_EQ(console.presented_cursor().column, 1);
  // With no settings file in this test these are the defaults; the font is the one that SetUp
  // copied.
  EXPECT_EQ(program.print.font_name, "NORMAL");
  EXPECT_EQ(program.print.paper_width, " 8.5");
}

TEST_F(SpineTest, MainMenuInColour) {
  Program program(console, {});
  console.Push(keys::kEnter);
  EXPECT_EQ(Run(program), -1);
  EXPECT_EQ(Row(5).substr(36, 9), "MAIN MENU");
  // Column 37 is the first letter of the heading: 112 is 7 * 16 + 0, against 23 for the entries
  // and 48 for the background.
  EXPECT_EQ(Cell(5, 37).attribute, 112);
  EXPECT_EQ(Row(12).substr(28, 20), "  1 - Print sideways");
  EXPECT_EQ(Row(16).substr(28, 17), "  5 - Quit - Exit");
  EXPECT_EQ(Cell(12, 30).attribute, 23);
  EXPECT_EQ(Cell(1, 1).attribute, 48);
  EXPECT_EQ(Cell(11, 63), (host::Cell{0xDB, 48}));  // the window's shadow
  EXPECT_FALSE(console.presented_cursor().visible);
}

TEST_F(SpineTest, MonochromeTerminalGetsMonoMenu) {
  // Must come before the run, because the layout is chosen from what the console says about
  // colour.
  console.set_color(false);
  Program program(console, {});
  console.Push(keys::kEnter);
  EXPECT_EQ(Run(program), -1);
  EXPECT_TRUE(program.ui.mono_layout);
  EXPECT_EQ(Cell(1, 1), (host::Cell{0xB1, 7}));
  EXPECT_EQ(Row(5).substr(32, 15), "   MAIN MENU   ");
  EXPECT_EQ(Cell(12, 30).attribute, 112);  // entries in the Message role
  EXPECT_EQ(Cell(11, 62), (host::Cell{0xDB, 112}));
  // One row higher the same column still shows the background pattern, which fixes the upper edge
  // of the shadow at row 11.
  EXPECT_EQ(Cell(10, 62), (host::Cell{0xB1, 7}));
}

TEST_F(SpineTest, UnknownKeyBeepsAndLeavesMenu) {
  Program program(console, {});
  console.Push({keys::kEnter, 'x'});
  // The program waits for another key after the beep, so the menu is still in use and x has chosen
  // nothing.
  EXPECT_EQ(Run(program), -1);
  EXPECT_EQ(console.bells(), 1);
  EXPECT_EQ(Row(5).substr(36, 9), "MAIN MENU");
}

TEST_F(SpineTest, ExitQuestionNReturnsToMenu) {
  Program program(console, {});
  console.Push({keys::kEnter, 'q', 'n'});
  EXPECT_EQ(Run(program), -1);
  EXPECT_EQ(Row(5).substr(36, 9), "MAIN MENU");
}

TEST_F(SpineTest, EscOnTitleEnds) {
  Program program(console, {});
  console.Push(keys::kEsc);
  EXPECT_EQ(Run(program), 0);
}

TEST_F(SpineTest, TitleScreenShowsBannerAndPrompt) {
  Program program(console, {});
  // No key is pushed, so the run stops at the first wait, which is the title screen.
  EXPECT_EQ(Run(program), -1);
  EXPECT_NE(Row(24).find("Press <Enter> to start, or <F1> to customize"), std::string::npos);
  EXPECT_EQ(Cell(2, 76).character, 0xDC);
  EXPECT_EQ(Cell(10, 76).character, 0xDB);
  EXPECT_EQ(Cell(2, 5).attribute, 71);
}

TEST_F(SpineTest, NoFontFilesEndsTheProgram) {
  fs::remove(dir_.path() / "NORMAL.FNT");
  Program program(console, {});
  // The x answers the message about missing fonts, and only then does the program end, with status
  // 1.
  console.Push({keys::kEnter, '3', 'x'});
  EXPECT_EQ(Run(program), 1);
}

TEST_F(SpineTest, NoFontFilesMessage) {
  fs::remove(dir_.path() / "NORMAL.FNT");
  Program program(console, {});
  // No key follows the 2, so the run stops while the message is still on the screen.
  console.Push({keys::kEnter, '2'});
  EXPECT_EQ(Run(program), -1);
  bool found = false;
  for (int row = 1; row <= 25; ++row) {
    found |= Row(row).find("There are no font files on the disk. At least one .FNT file is required.") !=
             std::string::npos;
  }
  EXPECT_TRUE(found);
}

TEST_F(SpineTest, SetupThenEscShowsTitleAgainAndRereadsSettings) {
  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before the program reads it.
  std::ofstream("QUERNO.PRO") << "SOUND OFF\r\nLINES PER PAGE 50\r\n";
  Program program(console, {});
  console.Push({keys::kEnter, '4'});
  EXPECT_EQ(Run(program), -1);
  EXPECT_FALSE(program.ui.sound_on);
  EXPECT_NE(Row(1).find("Querno Setup"), std::string::npos);
  // Changed behind the program's back: the Restart after Setup reads it.
  std::ofstream("QUERNO.PRO") << "LINES PER PAGE 40\r\n";
  // A value found in neither file, so that " 40" below proves a new reading and not a leftover.
  // The second file has no SOUND line, and the sound must go back to its default, on.
  program.print.lines_per_page = "  7";
  console.Push({keys::kEnter, '4', keys::kEsc});
  EXPECT_EQ(Run(program), -1);
  EXPECT_EQ(program.print.lines_per_page, " 40");
  EXPECT_TRUE(program.ui.sound_on);
  EXPECT_NE(Row(24).find("Press <Enter> to start"), std::string::npos);
}

TEST_F(SpineTest, CommandLineMonoOption) {
  // The console still reports colour here, so the mono layout can come only from the option.
  Program program(console, {"/m"});
  console.Push(keys::kEnter);
  EXPECT_EQ(Run(program), -1);
  EXPECT_TRUE(program.ui.mono_layout);
  EXPECT_EQ(program.ui.colors[Role::kMessage], 112);
}

// A word that looks like an option but is none is named once, before the
// first title screen, and is no file or font name.
TEST_F(SpineTest, UnknownOptionsAreShownBeforeTheTitleAndIgnored) {
  // The screen of every wait for a key.
  class WaitsConsole : public host::ScriptedConsole {
   public:
    // The screen is stored before the base class is asked for a key, so the last wait is kept too,
    // although that call throws when the script is dry. Only waits without a time limit, given as
    // a negative timeout, are stored.
    int ReadKey(int timeout_ms) override {
      if (timeout_ms < 0) waits.push_back(host::ScreenText(presented()));
      return ScriptedConsole::ReadKey(timeout_ms);
    }
    std::vector<std::string> waits;
  } waits_console;
  Program program(waits_console, {"T.PRN", "/lmx=1", "/Q"});
  waits_console.Push({'x', keys::kF1, keys::kEsc});  // the message, Setup from the title, back to the title
  EXPECT_EQ(Run(program), -1);
  // An assertion that stops the test, as the lines below index into the list.
  ASSERT_GE(waits_console.waits.size(), 3u);
  EXPECT_NE(waits_console.waits[0].find("Unknown options /LMX=1 /Q ignored; see querno --help."),
            std::string::npos)
      << waits_console.waits[0];
  EXPECT_NE(waits_console.waits[1].find("Press <Enter> to start"), std::string::npos);
  EXPECT_EQ(program.print.print_file, "T.PRN");
  EXPECT_EQ(program.print.font_name, "NORMAL");
  // Setup is followed by a Restart: the message is not shown again.
  for (std::size_t i = 1; i < waits_console.waits.size(); ++i) {
    EXPECT_EQ(waits_console.waits[i].find("Unknown option"), std::string::npos) << i;
  }
}

}  // namespace
}  // namespace querno
