// The installation: the program disk, the commands that copy README and
// unpack the archives, and the second floppy disk.
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_files/dos_error.h"
#include "host/dos_files/dos_files.h"
#include "host/dos_files/process.h"
#include "host/dos_files/staging_directory.h"
#include "host/terminal/keys.h"
#include "install/archive_listing.h"
#include "install/installer.h"
#include "install/keyboard.h"
#include "install/screen.h"
#include "install/text.h"

namespace install {

namespace {

namespace keys = host::keys;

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

bool IsProgram(std::string_view name) {
  return std::find(kProgramFiles.begin(), kProgramFiles.end(), name) != kProgramFiles.end();
}

// The entry of the listing that a file written by the archiver stands for:
// the same name, else the same name in another case (lhasa writes the
// all-capital names of DOS archives in small letters).
const ArchiveEntry* EntryFor(const std::vector<ArchiveEntry>& listing, const std::string& name) {
  const ArchiveEntry* found = nullptr;
  for (const ArchiveEntry& entry : listing) {
    if (entry.name == name) return &entry;
    if (found == nullptr && UpperCase(entry.name) == UpperCase(name)) found = &entry;
  }
  return found;
}

// What the files written fall short of the listing: a line for each file
// missing or of another size than listed.
std::vector<std::string> Shortfalls(const std::vector<ArchiveEntry>& listing,
                                    const std::vector<host::StagingDirectory::File>& files) {
  std::vector<std::string> lines;
  for (const ArchiveEntry& entry : listing) {
    const host::StagingDirectory::File* written = nullptr;
    for (const host::StagingDirectory::File& file : files) {
      if (file.name == entry.name) {
        written = &file;
        break;
      }
      if (written == nullptr && UpperCase(file.name) == UpperCase(entry.name)) written = &file;
    }
    if (written == nullptr) {
      lines.push_back(entry.name + ": not unpacked");
    } else if (written->size != entry.size) {
      lines.push_back(entry.name + ": " + std::to_string(written->size) + " of " +
                      std::to_string(entry.size) + " bytes unpacked");
    }
  }
  return lines;
}

// One step of the installation: the commands (the first that can be
// started runs) write the step's files into `directory`.
struct Step {
  std::string failure;  // the bottom-line message when the step fails
  std::function<std::vector<std::vector<std::string>>(const std::string& directory)> commands;
  // The files the step must leave, when known.
  std::optional<std::vector<ArchiveEntry>> listing;
};

// Runs a step into a staging directory inside the destination, the
// commands' own output shown from the cursor on. Only when the command
// succeeded and wrote every listed file whole are the files moved into the
// destination: under the names as shipped, programs 0755 and data 0644
// (less the user's umask). Otherwise the command's output stays on the
// screen with what fell short (and that the disk is full, when it is), the
// staging directory goes with everything in it, so the destination keeps
// what it held before the step, and the failure message waits for a key;
// the installation then ends as not completed, back at the menu, so that
// a failed unpacking is never reported as a successful installation.
bool RunStep(Installer& installer, const Step& step) {
  Ui& ui = installer.ui;
  Present(ui);
  std::optional<host::StagingDirectory> staging;
  try {
    staging.emplace(installer.target_host_dir);
  } catch (const host::DosError& error) {
    WriteTeletype(ui, std::string(error.what()) + "\n", ui.colors.text);
    ShowFailure(ui, step.failure);
    return false;
  }

  host::ProgramResult result;
  for (const std::vector<std::string>& argv : step.commands(staging->path())) {
    result = installer.run_program(argv, staging->path());
    if (result.started) break;
    WriteTeletype(ui, argv[0] + ": cannot be started: " + std::strerror(result.start_error) + "\n",
                  ui.colors.text);
  }
  WriteTeletype(ui, result.output, ui.colors.text);

  const std::vector<host::StagingDirectory::File> files = staging->Files();
  std::vector<std::string> shortfalls;
  if (step.listing) shortfalls = Shortfalls(*step.listing, files);
  if (result.started && result.exit_status == 0 && shortfalls.empty()) {
    try {
      for (const host::StagingDirectory::File& file : files) {
        const ArchiveEntry* entry = step.listing ? EntryFor(*step.listing, file.name) : nullptr;
        const std::string name = entry != nullptr ? entry->name : file.name;
        staging->MoveIntoParent(file.name, name, IsProgram(name));
      }
      return true;
    } catch (const host::DosError& error) {
      shortfalls.push_back(error.what());
    }
  }
  for (const std::string& line : shortfalls) WriteTeletype(ui, line + "\n", ui.colors.text);
  const std::int64_t free_bytes = host::FreeSpace(installer.target_host_dir);
  if (free_bytes >= 0 && free_bytes < kDiskBlockBytes) {
    WriteTeletype(ui, "Drive " + installer.target_drive + " is full.\n", ui.colors.text);
  }
  staging.reset();
  ShowFailure(ui, step.failure);
  return false;
}

bool CopyReadme(Installer& installer) {
  const std::string source = SourceFile(installer, "README");
  Step step;
  step.failure = "Error: README could not be copied.  Press any key to return";
  step.commands = [source](const std::string& directory) {
    return std::vector<std::vector<std::string>>{CopyCommand(source, directory)};
  };
  try {
    step.listing = std::vector<ArchiveEntry>{{"README", host::FileLength(source)}};
  } catch (const host::DosError&) {
    // cp says why it cannot read it.
  }
  return RunStep(installer, step);
}

bool Unpack(Installer& installer, const std::string& archive) {
  const std::string source = SourceFile(installer, archive);
  Step step;
  step.failure = "Error: " + archive + " could not be unpacked.  Press any key to return";
  step.commands = [source](const std::string&) { return LhaCommands(source); };
  step.listing = ArchiveListingOf(source);
  return RunStep(installer, step);
}

}  // namespace

std::string SourceFile(const Installer& installer, const std::string& name) {
  const std::string& dir = installer.source_host_dir;
  return host::ToHostPath(dir == "/" ? "/" + name : dir + "/" + name);
}

std::vector<std::vector<std::string>> LhaCommands(const std::string& archive_path) {
  return {{"lhasa", "-eifq1", archive_path}, {"lha", "-eifq1", archive_path}};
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
  const char letter = installer.target_drive[0];
  // The program disk came only now: what it unpacks to was not counted at
  // the drive prompt.
  if (!installer.archives_counted && !CheckDrive(installer, letter, DriveCheck::kNormal)) {
    return Outcome::kNotCompleted;
  }

  SetCursor(ui, 2, 0);
  if (!CopyReadme(installer)) return Outcome::kNotCompleted;
  if (!Unpack(installer, "QUERNO1.PAK")) return Outcome::kNotCompleted;

  if (host::FileExists(SourceFile(installer, "QUERNOX.PAK"))) {
    BlankOutputArea(ui);
    if (!Unpack(installer, "QUERNOX.PAK")) return Outcome::kNotCompleted;
  }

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
      WriteText(ui, 24, 5, "Error creating new directory.  Press any key to try another disk",
                ui.colors.error);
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
