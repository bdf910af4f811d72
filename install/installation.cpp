// The installation: the program disk, the commands that copy README and
// unpack the archives, and the second floppy disk.
#include <cstring>
#include <string>

#include "host/dos_error.h"
#include "host/dos_files.h"
#include "host/process.h"
#include "host/keys.h"
#include "install/installer.h"
#include "install/keyboard.h"
#include "install/screen.h"
#include "install/text.h"

namespace install {

namespace {

namespace keys = host::keys;

std::string SourceFile(const Installer& installer, const std::string& name) {
  const std::string& dir = installer.source_host_dir;
  return host::ToHostPath(dir == "/" ? "/" + name : dir + "/" + name);
}

void BlankOutputArea(Ui& ui) {
  BlankRows(ui, 2, 0, ui.last_row(), 79, ui.colors.text);
  SetCursor(ui, 2, 0);
}

// While the archive is missing beside the installer, asks for the disk
// that holds it. False for Esc.
bool AskForDisk(Installer& installer, const std::string& archive, const std::string& label) {
  Ui& ui = installer.ui;
  while (!host::FileExists(SourceFile(installer, archive))) {
    WriteText(ui, 4, 16, "Please insert disk labeled '" + label + "' and", ui.colors.highlight);
    WriteText(ui, 5, 16, "then press any key to continue or <Esc> to quit.", ui.colors.highlight);
    SetCursor(ui, 5, 65);
    ShowCursor(ui);
    const int key = ReadKey(ui);
    HideCursor(ui);
    BlankRow(ui, 4, ui.colors.text);
    BlankRow(ui, 5, ui.colors.text);
    if (key == keys::kEsc) return false;
  }
  return true;
}

// A failure message on the bottom row until a key is pressed.
void ShowFailure(Ui& ui, const std::string& message) {
  WriteText(ui, 24, 0, message, ui.colors.error);
  SetCursor(ui, 24, static_cast<int>(message.size()) + 1);
  ShowCursor(ui);
  ReadKey(ui);
  HideCursor(ui);
}

// Runs one command (the first of the alternatives that can be started),
// its output shown from the cursor on. A command that cannot be started or
// ends with an error leaves its output on the screen and the failure
// message below it; the installation then ends as not completed, so that a
// failed unpacking is never reported as a successful installation.
bool RunCommand(Installer& installer, const std::vector<std::vector<std::string>>& alternatives,
                const std::string& failure_message) {
  Ui& ui = installer.ui;
  Present(ui);
  host::ProgramResult result;
  for (const std::vector<std::string>& argv : alternatives) {
    result = installer.run_program(argv);
    if (result.started) break;
    WriteTeletype(ui, argv[0] + ": cannot be started: " + std::strerror(result.start_error) + "\n", ui.colors.text);
  }
  WriteTeletype(ui, result.output, ui.colors.text);
  if (result.started && result.exit_status == 0) return true;
  ShowFailure(ui, failure_message);
  return false;
}

bool Unpack(Installer& installer, const std::string& archive) {
  const std::string failure = "Error: " + archive + " could not be unpacked.  Press any key to return";
  if (!RunCommand(installer, LhaCommands(SourceFile(installer, archive)), failure)) return false;
  // The archives carry no Unix modes: the program needs its execute bit.
  try {
    if (host::FileExists(kProgramFile)) host::MakeExecutable(kProgramFile);
  } catch (const host::DosError& error) {
    WriteTeletype(installer.ui, std::string(error.what()) + "\n", installer.ui.colors.text);
    ShowFailure(installer.ui, failure);
    return false;
  }
  return true;
}

}  // namespace

std::vector<std::vector<std::string>> LhaCommands(const std::string& archive_path) {
  return {{"lhasa", "-eifq", archive_path}, {"lha", "-eifq", archive_path}};
}

std::vector<std::string> CopyCommand(const std::string& source_path, const std::string& target_directory) {
  return {"cp", "--", source_path, target_directory + (target_directory == "/" ? "." : "/.")};
}

Outcome Installation(Installer& installer) {
  Ui& ui = installer.ui;
  BlankScreen(ui, ui.colors.text);
  WriteText(ui, 0, 0, std::string("Installing ") + kProductName, ui.colors.text);
  WriteText(ui, 1, 0, "=======================", ui.colors.text);

  if (!AskForDisk(installer, "QUERNO1.PAK", "PROGRAM DISK")) return Outcome::kNotCompleted;

  SetCursor(ui, 2, 0);
  if (!RunCommand(installer, {CopyCommand(SourceFile(installer, "README"), installer.target_host_dir)},
                  "Error: README could not be copied.  Press any key to return")) {
    return Outcome::kNotCompleted;
  }
  if (!Unpack(installer, "QUERNO1.PAK")) return Outcome::kNotCompleted;

  if (host::FileExists(SourceFile(installer, "QUERNOX.PAK"))) {
    BlankOutputArea(ui);
    if (!Unpack(installer, "QUERNOX.PAK")) return Outcome::kNotCompleted;
  }

  const char letter = installer.target_drive[0];
  if ((letter == 'A' || letter == 'B') && !CheckDrive(installer, letter, DriveCheck::kSilent)) {
    BlankOutputArea(ui);
    for (;;) {
      WriteText(ui, 4, 20, "Please insert another floppy disk and then", ui.colors.highlight);
      WriteText(ui, 5, 20, "press any key to continue or <Esc> to quit.", ui.colors.highlight);
      // Out of the disk's directories while the user changes it: a working
      // directory on a mounted medium keeps it from being unmounted.
      host::ChangeDirectory("/");
      installer.current_drive = 0;
      SetCursor(ui, 5, 65);
      ShowCursor(ui);
      const int key = ReadKey(ui);
      HideCursor(ui);
      if (key == keys::kEsc) {
        MakeDriveCurrent(installer, letter);
        return Outcome::kCompleted;
      }
      if (!CheckDrive(installer, letter, DriveCheck::kSecondDisk)) continue;
      if (MakeTargetOnNewDisk(installer)) break;
      WriteText(ui, 24, 5, "Error creating new directory.  Press any key to try another disk", ui.colors.error);
      SetCursor(ui, 24, 70);
      ShowCursor(ui);
      ReadKey(ui);
      HideCursor(ui);
      BlankRow(ui, 24, ui.colors.text);
    }
  }

  BlankOutputArea(ui);
  if (!Unpack(installer, "QUERNO2.PAK")) return Outcome::kNotCompleted;
  return Outcome::kCompleted;
}

}  // namespace install
