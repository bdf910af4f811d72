#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "host/scripted_console.h"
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

// Runs a test in a fresh temporary directory, so QUERNO.PRO is its own.
class TempDirectory {
 public:
  TempDirectory() {
    char name[] = "/tmp/querno-shell-XXXXXX";
    dir_ = ::mkdtemp(name);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  ~TempDirectory() {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

 private:
  std::filesystem::path dir_;
  std::filesystem::path old_;
};

}  // namespace querno::testing
