#pragma once

#include "host/terminal/scripted_console.h"
#include "querno/printing/print_settings.h"
#include "querno/screen/ui.h"

namespace querno::testing {

// The program-wide records as Restart leaves them before the settings file
// is read: defaults, and the current directory as the PRN directory.
struct Records {
  Records() : ui(console) { setup.prn_directory = "/WORK"; }
  host::ScriptedConsole console;
  Ui ui;
  PrintSettings print;
  SetupSettings setup;
};

}  // namespace querno::testing
