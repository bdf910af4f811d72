#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_files/process.h"
#include "host/terminal/break_guard.h"
#include "install/ui.h"

namespace install {

// The product as the screens name it.
inline constexpr const char* kProductName = "Querno";
// The default directory and the name of the program that is installed.
inline constexpr const char* kProductUpper = "QUERNO";
inline constexpr const char* kProgramFile = "querno";
// Every program of the product (installed executable); the other files
// are data.
inline constexpr std::array<std::string_view, 3> kProgramFiles = {"querno", "querno-preview", "querno-font"};

// The least free space the destination needs, in bytes; more when the
// archives on the disk unpack to more (RequiredBytes).
inline constexpr long kHardDiskBytes = 405000;
inline constexpr long kFloppyBytes = 315000;
inline constexpr long kSecondFloppyBytes = 95000;
// Each unpacked file is counted in whole blocks of this size, the block of
// the usual Linux file systems.
inline constexpr std::int64_t kDiskBlockBytes = 4096;

// Runs one outside program in a directory (a Linux path), waiting for it;
// the real one is host::RunProgram, tests record the calls.
using ProgramRunner =
    std::function<host::ProgramResult(const std::vector<std::string>& argv, const std::string& directory)>;
// Free bytes of a drive (1 = A:); the real one is FreeSpace.
using SpaceQuery = std::function<std::int64_t(int drive_number)>;

enum class DriveCheck { kNormal, kSilent, kSecondDisk };
enum class Outcome { kCompleted, kNotCompleted };

// The installer's program-wide values, one instance built in main().
struct Installer {
  Installer(Ui& ui_ref, host::BreakGuard& guard_ref, ProgramRunner runner, SpaceQuery space_query,
            std::string own_program_path)
      : ui(ui_ref),
        break_guard(guard_ref),
        run_program(std::move(runner)),
        free_space(std::move(space_query)),
        own_path(std::move(own_program_path)) {}

  Ui& ui;
  host::BreakGuard& break_guard;
  ProgramRunner run_program;
  SpaceQuery free_space;
  // The installer's own file as an absolute Linux path.
  std::string own_path;

  // Start-up: the working directory (Linux path ending in "/"), the drive
  // it lies on (0 when on none), and the installer's own directory, both
  // as the screens show it (`SourceDrive`, `SourceDir`) and as a Linux path
  // for the commands.
  std::string starting_directory;
  char current_drive = 0;
  std::string source_drive;
  std::string source_dir;
  std::string source_host_dir;

  // The destination dialogue: "C:" and "\QUERNO\" (a root gives "\"),
  // and the Linux directory they name.
  std::string target_drive;
  std::string target_dir;
  std::string target_host_dir;

  // Set when the drive check could read the program disk's archives, so
  // that it counted what they unpack to.
  bool archives_counted = false;
};

// The whole run after the console exists: start-up, menu, dialogue,
// installation and closing screen. Returns the exit code: 0, or 1 when the
// installer was not started from its own directory.
int RunInstaller(Installer& installer);

// The parts, in the order the run takes them.
bool StartUp(Installer& installer);
// True when the user chose to install; false for Quit.
bool MainMenu(Installer& installer);
// True when a destination was chosen and confirmed; false for Esc.
bool DestinationDialogue(Installer& installer);
bool CheckDrive(Installer& installer, char letter, DriveCheck mode);
// The free space a check of `mode` on drive `letter` asks for: the figure
// of the drive's kind, or what the files of that disk unpack to when that
// is more (for A: and B: the first disk takes README, QUERNO1.PAK and
// QUERNOX.PAK, the second QUERNO2.PAK; another drive takes them all).
std::int64_t RequiredBytes(const Installer& installer, char letter, DriveCheck mode);
Outcome Installation(Installer& installer);
void Closing(Installer& installer, Outcome outcome);

// After a floppy disk change: the destination directory made current on the
// new disk, created there when missing. False when that fails.
bool MakeTargetOnNewDisk(Installer& installer);

// Draws the header that starts most screens.
void Header(Installer& installer);

// Makes the drive current, keeping the working directory when the drive
// already is. False for a drive that does not exist.
bool MakeDriveCurrent(Installer& installer, char letter);

// The two commands that unpack an archive into the current directory with
// Debian's LHA extractors, lhasa first and lha when lhasa cannot be
// started: extract ("e"), ignore stored directories ("i", as DOS LHA's e
// does), overwrite without asking ("f", DOS's /m and /c), and one line per
// file ("q1": its name and how it went, no progress bar).
std::vector<std::vector<std::string>> LhaCommands(const std::string& archive_path);
// COPY: the README beside the installer into the destination directory.
std::vector<std::string> CopyCommand(const std::string& source_path, const std::string& target_directory);

// The path of a file beside the installer.
std::string SourceFile(const Installer& installer, const std::string& name);

// The text as a Linux file name: code page 437 characters above 127 in
// their UTF-8 form.
std::string HostName(const std::string& dos_text);
// The path as one word for a POSIX shell: unchanged when it holds only
// characters no shell treats specially, else in single quotes.
std::string ShellWord(const std::string& path);

}  // namespace install
