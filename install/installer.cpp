/*
 * Runs the installation from the first check to the closing screen, with RunInstaller as the path
 * through it. StartUp prepares display and break guard and stops the run when the installer's file
 * is not in the working directory. MainMenu and the destination dialogue then alternate until an
 * installation completes or the user quits. The steps hand results on through the one Installer,
 * whose current_drive has to follow each drive change made here. A break guard installed in
 * StartUp is restored either there on failure or in Closing.
 */
#include "install/installer.h"

#include <string>

#include "host/dos_files/cp437.h"
#include "host/dos_files/dos_drives.h"
#include "host/dos_files/dos_error.h"
#include "host/dos_files/dos_files.h"
#include "host/terminal/keys.h"
#include "install/keyboard.h"
#include "install/screen.h"
#include "install/text.h"

namespace install {

namespace {

std::string FileNamePart(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/opt/q/install" gives "/opt/q", and a bare "install" gives "."; for "/install" the slash itself
// is kept, as cutting there would leave an empty path.
std::string DirectoryPart(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The drive a DOS-form path names, 0 for none.
char DriveOf(const std::string& dos_path) {
  return dos_path.size() >= 2 && dos_path[1] == ':' ? dos_path[0] : 0;
}

// SourceDrive and SourceDir from the installer's own path: the directory
// part, split after a drive's colon; a non-empty directory ends in its
// separator.
void SplitOwnPath(Installer& installer) {
  installer.source_host_dir = DirectoryPart(installer.own_path);
  // The file name is joined on before the conversion so that the last backslash marks the end of
  // the directory. A DOS form of C:\Q\INSTALL is cut to C:\Q and gives "C:" and "\Q\"; C:\INSTALL
  // is cut to C: and leaves source_dir empty.
  const std::string dos = host::ToDosPath(installer.source_host_dir + "/" + FileNamePart(installer.own_path));
  if (DriveOf(dos) != 0) {
    const std::string directory = dos.substr(0, dos.find_last_of('\\'));
    installer.source_drive = directory.substr(0, 2);
    installer.source_dir = directory.substr(2);
    if (!installer.source_dir.empty()) installer.source_dir += '\\';
  } else {
    installer.source_drive.clear();
    installer.source_dir = installer.source_host_dir == "/" ? "/" : installer.source_host_dir + "/";
  }
}

// Swallowing the DosError lets Closing go on to draw its screen and restore the break guard.
void ChangeBackTo(const std::string& directory) {
  try {
    host::ChangeDirectory(directory);
  } catch (const host::DosError&) {
    // The directory went away meanwhile; the run ends here all the same.
  }
}

}  // namespace

void Header(Installer& installer) {
  Ui& ui = installer.ui;
  BlankScreen(ui, ui.colors.text);
  WriteText(ui, 0, 28, UpperCase(kProductName) + " INSTALLATION", ui.colors.highlight);
  WriteText(ui, 1, 28, "=========================", ui.colors.highlight);
}

bool MakeDriveCurrent(Installer& installer, char letter) {
  letter = UpperCase(std::string(1, letter))[0];
  // Tested before the shortcut below, so a drive that no longer exists gives false even when it is
  // the current one.
  if (!host::DriveExists(letter)) return false;
  if (installer.current_drive == letter) return true;
  try {
    // This moves to the root of the drive, which is why a drive that is already current must
    // return earlier: its working directory would be lost.
    host::ChangeDirectory(std::string(1, letter) + ":\\");
  } catch (const host::DosError&) {
    return false;
  }
  // Recorded only once the change has succeeded; after a failure the field still names the old
  // drive.
  installer.current_drive = letter;
  return true;
}

bool StartUp(Installer& installer) {
  Ui& ui = installer.ui;
  // Comes first because the error screen below already needs the screen size and colour set.
  DetectDisplay(ui);
  installer.break_guard.Install();

  const std::string cwd = host::CurrentDirectory();
  // An empty cwd stands for the root, so adding the slash gives "/" there and "/home/u/" for
  // "/home/u".
  installer.starting_directory = cwd + "/";
  installer.current_drive = DriveOf(host::ToDosPath(cwd.empty() ? "/" : cwd));

  // The installer finds its archives beside itself; started from elsewhere
  // it would look in the wrong place for README and the archives.
  const std::string own_name = FileNamePart(installer.own_path);
  if (!host::FileExists(installer.starting_directory + own_name)) {
    BlankScreen(ui, 7);
    WriteText(ui, 21, 0, "Error: You must start " + own_name + " from drive and path its located in.", 7);
    SetCursor(ui, 22, 0);
    ShowCursor(ui);
    Present(ui);
    // RunInstaller returns without calling Closing after a false result, so this path has to show
    // its own screen and restore the guard itself.
    installer.break_guard.Restore();
    return false;
  }
  SplitOwnPath(installer);
  return true;
}

// The outer loop redraws the whole menu, needed after a colour change because the cells keep the
// attributes they were written with. The inner loop reads keys, and an unknown key leaves the
// screen as it is.
bool MainMenu(Installer& installer) {
  Ui& ui = installer.ui;
  for (;;) {
    Header(installer);
    WriteText(ui, 4, 18, "1", ui.colors.highlight);
    WriteText(ui, 5, 18, "2", ui.colors.highlight);
    WriteText(ui, 4, 20, std::string("- Install ") + kProductName, ui.colors.text);
    WriteText(ui, 5, 20, "- Quit", ui.colors.text);
    WriteText(ui, 7, 30, "Enter selection [1-2]?", ui.colors.highlight);
    WriteText(ui, 20, 4, "Installation to a 360K floppy disk drive will require 2 blank diskettes",
              ui.colors.text);
    if (!ui.mono_colors) WriteText(ui, 23, 20, "If you do not have a color monitor press <M>", 7);

    bool redraw = false;
    while (!redraw) {
      // The prompt starts at column 30 and is 22 characters long, so column 53 leaves one blank
      // before the cursor.
      SetCursor(ui, 7, 53);
      ShowCursor(ui);
      const int key = ReadKeyUpper(ui);
      HideCursor(ui);
      switch (key) {
        case 'M':
          UseMonoColors(ui);
          redraw = true;
          break;
        case 'C':
          UseColorColors(ui);
          redraw = true;
          break;
        case '1':
          return true;
        case '2':
        case 'Q':
        case host::keys::kEsc:
          return false;
        default:
          break;
      }
    }
  }
}

void Closing(Installer& installer, Outcome outcome) {
  Ui& ui = installer.ui;
  BlankScreen(ui, ui.colors.text);
  if (outcome == Outcome::kCompleted) {
    std::string directory = installer.target_dir;
    // "\QUERNO\" becomes "\QUERNO", while the root "\" keeps its only character.
    if (directory.size() > 1 && directory.back() == '\\') directory.pop_back();
    // target_drive must not be empty here. The drive change may land in the root, so the change to
    // the full directory has to follow it.
    MakeDriveCurrent(installer, installer.target_drive[0]);
    ChangeBackTo(HostName(installer.target_drive + directory));
    // The commands that start the program, as a Linux shell takes them.
    const std::string cwd = host::CurrentDirectory();
    // Converted to code page 437 before it is measured, so that one byte is one screen cell and
    // the sizes below are right for accented names too.
    const std::string cd_line = "cd " + Cp437FromUtf8(ShellWord(cwd.empty() ? "/" : cwd)) + "  [Enter]";
    // With 80 columns, a line of 60 characters fits at column 10; one of 75 would end past the
    // edge and starts at column 0 instead.
    const int cd_column = 10 + static_cast<int>(cd_line.size()) <= ui.columns ? 10 : 0;
    // Rounds up to whole rows: 170 characters from column 0 give (170 + 79) / 80 = 3, so the
    // program line moves down to row 9 and does not overwrite the wrapped path.
    const int cd_rows = (cd_column + static_cast<int>(cd_line.size()) + ui.columns - 1) / ui.columns;
    WriteText(ui, 4, 8, std::string(kProductName) + " has been successfully installed.  To begin type:",
              ui.colors.text);
    WriteText(ui, 6, cd_column, cd_line, ui.colors.highlight);
    WriteText(ui, 6 + cd_rows, 10, std::string("./") + kProgramFile + " [Enter]", ui.colors.highlight);
    WriteText(ui, 11, 20, "For important information read 'README'", ui.colors.text);
  } else {
    ChangeBackTo(installer.starting_directory);
  }
  WriteText(ui, 15, 24, std::string("Thank you for using ") + kProductName, ui.colors.highlight);
  WriteText(ui, 16, 33, "The Querno Project", ui.colors.highlight);
  SetCursor(ui, 22, 0);
  ShowCursor(ui);
  Present(ui);
  installer.break_guard.Restore();
}

int RunInstaller(Installer& installer) {
  if (!StartUp(installer)) return 1;
  Outcome outcome = Outcome::kNotCompleted;
  while (MainMenu(installer)) {
    // Esc in the dialogue leads back to the menu and leaves outcome untouched. An installation
    // that did not complete returns there as well, so the user can try again or quit; quitting
    // still gives exit code 0.
    if (!DestinationDialogue(installer)) continue;
    outcome = Installation(installer);
    if (outcome == Outcome::kCompleted) break;
  }
  Closing(installer, outcome);
  return 0;
}

// Only the character set changes: a drive letter, colon and backslashes pass through as they are.
std::string HostName(const std::string& dos_text) {
  std::string name;
  for (const char c : dos_text) {
    // Where char is signed, a byte such as 84h is negative and would pass the test below as ASCII;
    // the cast makes it 132, which becomes the two UTF-8 bytes of "ä".
    const auto code = static_cast<std::uint8_t>(c);
    if (code < 128) {
      name += c;
    } else {
      name += host::Cp437Utf8(code);
    }
  }
  return name;
}

// An empty path counts as not plain and gives '', since an unquoted empty word would vanish from
// the command. Bytes of UTF-8 characters are outside the plain set, so such paths are quoted too.
std::string ShellWord(const std::string& path) {
  bool plain = !path.empty();
  for (const char c : path) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      std::string_view("/._-+,:@%").find(c) != std::string_view::npos;
    if (!safe) plain = false;
  }
  if (plain) return path;
  std::string word = "'";
  for (const char c : path) {
    if (c == '\'') {
      // A single quote cannot stand inside single quotes, so the word is closed, an escaped quote
      // added and the word reopened: it's becomes 'it'\''s'.
      word += "'\\''";
    } else {
      word += c;
    }
  }
  return word + "'";
}

}  // namespace install
