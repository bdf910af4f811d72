/*
 * Carries the program from start to exit as a small state machine: Start calls Restart or
 * MainMenu, and each returns which of the two runs next. Both work on the one Program record,
 * which Restart prepares anew and the menu entries pass to their subsystems. A numbered error
 * raised below comes back to Start, which shows it and goes on at the main menu. The way out is a
 * thrown ProgramEnd, which Start lets through, so the console is destroyed before main writes the
 * last report.
 */
#include "querno/shell/program.h"

#include <new>
#include <sstream>
#include <string>
#include <utility>

#include "host/dos_files/dos_error.h"
#include "host/dos_files/dos_files.h"
#include "querno/fonts/font_file.h"
#include "querno/screen/field_editor.h"
#include "querno/screen/keyboard.h"
#include "querno/screen/program_end.h"
#include "querno/screen/screen.h"
#include "querno/screen/text.h"
#include "querno/shell/command_line.h"
#include "querno/shell/error_trap.h"
#include "querno/shell/file_lists.h"
#include "querno/shell/menu_actions.h"
#include "querno/shell/settings_file.h"
#include "querno/shell/title_screen.h"

namespace querno {

namespace keys = host::keys;

namespace {

// Flushes before throwing, since nothing draws once the stack unwinds. The message stays empty, so
// main writes only the report.
[[noreturn]] void EndWithCleanScreen(Program& program, int status, std::string report = {}) {
  Ui& ui = program.ui;
  SetAttribute(ui, 7);
  ClearScreen(ui);
  ui.border_color = 0;
  Locate(ui, 1, 1);
  MoveCursor(ui);
  ShowCursor(ui);
  Flush(ui);
  throw ProgramEnd{status, {}, std::move(report)};
}

// What every restart sets back: the print settings (but the file name), the
// shell's flags and the port. The printer strings, the data directory, the
// Setup texts and the colours keep their values.
void ResetDefaults(Program& program) {
  PrintSettings& print = program.print;
  const std::string print_file = print.print_file;
  print = PrintSettings{};
  print.print_file = print_file;

  SetupSettings& setup = program.setup;
  // Set field by field, not by a new record: font_folders is filled once before Start and would be
  // lost at the first restart.
  setup.paper_feed = "216";
  setup.slow_display = false;
  setup.snow_check = false;
  setup.printhead_slow = false;
  setup.printer_port = 1;

  Ui& ui = program.ui;
  ui.mono_layout = false;
  ui.display_mode = DisplayMode::kFast;
  ui.sound_on = true;
  program.top_of_sheet = true;
}

// Before the first title screen: the words that looked like options but
// were none, in one message that waits for a key.
void ShowUnknownOptions(Program& program) {
  const std::vector<std::string> unknown = program.command_line.UnknownOptions();
  if (unknown.empty()) return;
  std::string words;
  for (const std::string& word : unknown) words += (words.empty() ? "" : " ") + word;
  // The fixed text takes 44 of the 74 columns, leaving 30 for the words; a longer list keeps 27
  // characters and gets three points.
  constexpr std::size_t kRoom = 74 - std::string_view("Unknown options  ignored; see querno --help.").size();
  if (words.size() > kRoom) words = words.substr(0, kRoom - 3) + "...";
  Ui& ui = program.ui;
  UseRole(ui, Role::kBackground);
  ClearScreen(ui);
  Beep(ui);
  ShowMessage(ui, std::string(unknown.size() > 1 ? "Unknown options " : "Unknown option ") + words +
                      " ignored; see querno --help.");
  HideCursor(ui);
  WaitForAnyKey(ui);
  RestoreScreenArea(ui);
}

enum class TitleChoice { kEnd, kSetup, kMenu };

TitleChoice TitleScreen(Program& program) {
  Ui& ui = program.ui;
  DrawTitleScreen(ui);
  const int key = WaitForAnyKey(ui);
  if (key == keys::kEsc) return TitleChoice::kEnd;
  if (key == keys::kF1) return TitleChoice::kSetup;
  return TitleChoice::kMenu;
}

void DrawMainMenu(Ui& ui) {
  if (!ui.mono_layout) {
    UseRole(ui, Role::kBackground);
    ClearScreen(ui);
    DrawWindow(ui, 4, 34, 15, 3, ui.colors[Role::kHeading], ui.colors[Role::kShadow]);
    PrintAtIn(ui, 5, 37, Role::kHeading, "MAIN MENU");
    DrawWindow(ui, 10, 20, 43, 9, ui.colors[Role::kMenu], ui.colors[Role::kShadow]);
    UseRole(ui, Role::kMenu);
  } else {
    PrintAtIn(ui, 1, 1, Role::kHeading, std::string(2000, '\xB1'));
    PrintAtIn(ui, 4, 33, Role::kHeading, std::string(15, ' '));
    PrintAtIn(ui, 5, 33, Role::kHeading, "   MAIN MENU   ");
    PrintAtIn(ui, 6, 33, Role::kHeading, std::string(15, ' '));
    // Lowered for the one DrawWindow call and raised again at once, because the choice of the
    // entries' role below depends on it.
    ui.mono_layout = false;
    DrawWindow(ui, 10, 20, 43, 9, ui.colors[Role::kMessage], ui.colors[Role::kShadow]);
    ui.mono_layout = true;
    PrintAtIn(ui, 10, 62, Role::kBackground, "\xB1\xB1");
    for (int row = 11; row <= 19; ++row) PrintAtIn(ui, row, 62, Role::kShadow, "\xDB\xDB");
    PrintAtIn(ui, 19, 20, Role::kMenu, "\xB1\xB1");
    PrintInRole(ui, Role::kShadow, std::string(42, '\xDB'));
  }
  // The entries take the role whose colour the box was drawn in: kMessage in the mono layout, else
  // kMenu.
  const Role entries = ui.mono_layout ? Role::kMessage : Role::kMenu;
  PrintAtIn(ui, 12, 29, entries, "  1 - Print sideways");
  PrintAtIn(ui, 13, 29, entries, "  2 - Change a font");
  PrintAtIn(ui, 14, 29, entries, "  3 - Make a new font");
  PrintAtIn(ui, 15, 29, entries, "  4 - Querno Setup");
  PrintAtIn(ui, 16, 29, entries, "  5 - Quit - Exit");
  HideCursor(ui);
}

// Ends the program when there is no font at all: every menu entry that
// reaches here needs one.
void RequireFonts(Program& program) {
  // Must follow BuildFontList, as the count is that of the last build. With an empty list this
  // function does not return.
  if (program.font_list.count() > 0) return;
  Ui& ui = program.ui;
  ShowMessage(ui, "There are no font files on the disk. At least one .FNT file is required.");
  HideCursor(ui);
  WaitForAnyKey(ui);
  EndWithCleanScreen(program, 1);
}

void PreparePrintLists(Program& program) {
  Ui& ui = program.ui;
  Locate(ui, 1, 1);
  ClearScreen(ui);
  BuildFontList(program.font_list, program.setup.font_folders);
  BuildPrnList(program.prn_list, program.setup.prn_directory);
  RequireFonts(program);
  // Also sorts the list. The last argument is the picker's rows: with 5 rows and entry 9 selected,
  // the top is 9 - 5 + 1 = 5, so entries 5 to 9 show.
  SelectEntry(program.font_list, program.print.font_name, 5);
  SelectEntry(program.prn_list, program.print.print_file, 7);
  // Comes after the selections, which therefore go by the names the settings held on entry.
  ApplyCommandLineNames(program.command_line, program.print, program.setup.font_folders);
}

}  // namespace

// The font screens call this too, so the program can end from inside them when no font is left.
void PrepareFontList(Program& program) {
  Locate(program.ui, 1, 1);
  BuildFontList(program.font_list, program.setup.font_folders);
  RequireFonts(program);
  SelectEntry(program.font_list, program.print.font_name, 8);
}

// Kept out of PrepareRecords, so it runs once at the start and not at each restart.
void TidyWorkDirectory() {
  host::RemoveStaleTemporaries();
  RestoreFontNames();
}

// Has no normal return: the loop ends only by an exception it does not catch, such as ProgramEnd.
void Start(Program& program) {
  TidyWorkDirectory();
  Next next = Next::kRestart;
  for (;;) {
    try {
      next = next == Next::kRestart ? Restart(program) : MainMenu(program);
    } catch (const host::DosError& error) {
      // The print run's page memory went with the unwinding of the run;
      // files opened by the failed screen are closed the same way.
      ErrorTrap(program.ui, error);
      // Set here because a throw skips the assignment above; without it, an error in Restart would
      // run Restart again.
      next = Next::kMainMenu;
    } catch (const std::bad_alloc& failure) {
      // Becomes error 7, which ErrorTrap answers with ProgramEnd instead of returning to the menu.
      ErrorTrap(program.ui, OutOfMemoryError(failure));
      next = Next::kMainMenu;
    }
  }
}

// Later steps override earlier ones: defaults, then the settings file, then the command line. What
// is derived from them has to wait until all three are in.
void PrepareRecords(Program& program) {
  Ui& ui = program.ui;
  ResetDefaults(program);
  program.setup.prn_directory = host::CurrentDirectory();
  program.video_mode = ui.console.HasColor() ? 3 : 7;
  // No EGA monochrome probe on a terminal: the tall cursor of a 14-line
  // cell never applies.
  ui.mono_monitor = false;
  ui.video = host::VideoMemory{};
  HideCursor(ui);

  ReadSettingsFile(ui, program.print, program.setup);
  ApplyCommandLine(program.command_line, ui, program.print, program.setup);
  // Follows the options, so a console without colour gets the mono layout whatever they say; the
  // colour defaults on the next line need the final layout.
  if (program.video_mode == 7) ui.mono_layout = true;
  ApplyColorDefaults(ui.colors, ui.mono_layout);
  ui.display_mode = DisplayModeFor(program.setup);
}

Next Restart(Program& program) {
  PrepareRecords(program);
  if (HasGoOption(program.command_line)) {
    // What the run has to say waits until the terminal is given back.
    std::ostringstream report;
    report << UnknownOptionLines(program);
    const int status = RunGo(program, /*interactive=*/true, report);
    // Does not return, so a /GO run never reaches the title screen, and its status and report
    // travel in ProgramEnd.
    EndWithCleanScreen(program, status, report.str());
  }
  if (!program.options_warned) {
    // Set before the message is shown, so neither a later restart nor an error during the message
    // brings it up twice.
    program.options_warned = true;
    ShowUnknownOptions(program);
  }

  switch (TitleScreen(program)) {
    case TitleChoice::kEnd:
      EndWithCleanScreen(program, 0);
    case TitleChoice::kSetup:
      RunSetup(program, /*from_title=*/true);
      // The restart runs ResetDefaults, so a setting it resets keeps a change made in Setup only
      // if the settings file or the command line supplies it again.
      return Next::kRestart;
    case TitleChoice::kMenu:
      break;
  }
  return Next::kMainMenu;
}

// Handles one choice per call and returns, so the menu is redrawn by the next call; the loop
// repeats only for keys without an entry.
Next MainMenu(Program& program) {
  Ui& ui = program.ui;
  DrawMainMenu(ui);
  for (;;) {
    const int key = WaitForAnyKey(ui);
    switch (key) {
      case '1':
      case 'P':
      case 'p':
        PreparePrintLists(program);
        RunPrintJob(program);
        return Next::kMainMenu;
      case '2':
      case 'C':
      case 'c':
      case '3':
      case 'M':
      case 'm':
        PrepareFontList(program);
        RunFontScreens(program, /*make_new=*/key == '3' || key == 'M' || key == 'm');
        return Next::kMainMenu;
      case '4':
      case 'O':
      case 'o':
        RunSetup(program, /*from_title=*/false);
        return Next::kRestart;
      case keys::kEsc:
      case '5':
      case 'Q':
      case 'q':
        UseRole(ui, Role::kMenu);
        ClearScreen(ui);
        ConfirmExit(program);
        // Reached only when the exit was not confirmed; the screen is already cleared, so the menu
        // has to be drawn again.
        return Next::kMainMenu;
      default:
        Beep(ui);
        break;
    }
  }
}

void ConfirmExit(Program& program) {
  Ui& ui = program.ui;
  ui.keep_screen = true;
  ShowMessage(ui, "  Do you want to exit from Querno?    ");
  std::string answer = "Y";
  ui.field.upper_case = true;
  ui.field.auto_exit = true;
  // The answer sits in the question's trailing blanks: 38 centred characters start at column (78 -
  // 38) / 2 + 1 = 21, so the four blanks are columns 55 to 58.
  EditField(ui, answer, 12, 56);
  // Both tests must hold: Y is preset, so leaving the field by a key such as Esc would otherwise
  // count as a yes.
  if (answer == "Y" && ui.last_key == keys::kEnter) ExitProgram(program);
}

void ExitProgram(Program& program, int status) {
  EndWithCleanScreen(program, status);
}

}  // namespace querno
