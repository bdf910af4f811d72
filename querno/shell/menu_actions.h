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

// "/GO" on the screen: prints PrintFile at once; returns the program's exit
// status. What the run says besides its screen goes to `messages`.
int RunGo(Program& program, std::ostream& messages);

}  // namespace querno
