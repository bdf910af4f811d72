#pragma once

#include <string>
#include <vector>

#include "querno/font_screens/font_screens.h"
#include "querno/fonts/font.h"
#include "querno/printing/print_settings.h"
#include "querno/screen/file_list.h"
#include "querno/screen/ui.h"
#include "querno/shell/command_line.h"
#include "querno/shell/host_printer_ports.h"

namespace querno {

// Everything the program keeps for the whole run, one instance, built in
// main() and passed by reference.
struct Program {
  Program(host::Console& console, const std::vector<std::string>& arguments)
      : ui(console), command_line(arguments) {}

  Ui ui;
  PrintSettings print{};
  SetupSettings setup{};
  Font font{};
  FileList font_list{};
  FileList prn_list{};
  CommandLine command_line;
  int video_mode = 3;                 // 7: a monochrome terminal
  bool top_of_sheet = true;           // the paper stands at the top of a sheet
  LetterEditorState letter_editor{};  // the editor's modes, kept from font to font
  bool options_warned = false;        // the unknown options were shown, before the first title
  HostPrinterPorts printer_ports{};   // what LPT1..LPT3 print to, for every print run
};

// The screens' entry points in the order the program runs them. Each
// returns where the program goes next.
enum class Next { kRestart, kMainMenu };

// Puts right what a run that was killed left in the current directory: its
// hidden temporary files and a TEMPFONT.$$$ that no live program holds are
// removed, and a font left only as NAME.OLD by a resize cut short is given
// back as NAME.FNT. Run once at start-up. Never throws.
void TidyWorkDirectory();

// Runs the program from its start to its end; the end comes as ProgramEnd.
[[noreturn]] void Start(Program& program);

Next Restart(Program& program);
// Restart up to the title screen: defaults, the settings file, the command
// line and the colour roles.
void PrepareRecords(Program& program);
Next MainMenu(Program& program);
void ConfirmExit(Program& program);  // ends the program or returns to the menu
[[noreturn]] void ExitProgram(Program& program, int status = 0);

// The font list as the font screens need it, built anew from the current
// directory; the program ends when there is no font at all.
void PrepareFontList(Program& program);

}  // namespace querno
