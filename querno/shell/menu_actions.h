#pragma once

#include "querno/shell/program.h"

namespace querno {

// The subsystems behind the main menu's entries, called with the program's
// records.
void RunPrintJob(Program& program);
void RunFontScreens(Program& program, bool make_new);
void RunSetup(Program& program, bool from_title);

// "/GO": prints PrintFile at once; returns the program's exit status.
int RunGo(Program& program);

// After an error: the print run's page memory is given back.
void ReleasePrintMemory(Program& program);

}  // namespace querno
