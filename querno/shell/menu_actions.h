#pragma once

#include "querno/printing/print_run.h"
#include "querno/shell/program.h"

namespace querno {

// The subsystems behind the main menu's entries, called with the program's
// records.
void RunPrintJob(Program& program);
void RunFontScreens(Program& program, bool make_new);
void RunSetup(Program& program, bool from_title);

// The print run's view of the program's records.
PrintContext ContextOf(Program& program);

// "/GO": prints the text files of the command line (SortNames) at once, the
// whole /COPIES times; returns the program's exit status. A name that is
// neither a font nor a text file stops it before anything is printed. What
// the run says goes to `messages`: standard error without a screen, the
// report shown after the screen with one (`interactive`).
int RunGo(Program& program, bool interactive, std::ostream& messages);

// The warnings about the unknown options of the command line, one line
// each: "querno: unknown option /LMX=1 ignored; querno --help lists the
// options".
std::string UnknownOptionLines(const Program& program);

}  // namespace querno
