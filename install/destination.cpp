// The destination dialogue: drive, subdirectory, its creation, and the
// summary before the installation starts.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/dos_files/dos_drives.h"
#include "host/dos_files/dos_error.h"
#include "host/dos_files/dos_files.h"
#include "host/terminal/keys.h"
#include "install/archive_listing.h"
#include "install/edit_line.h"
#include "install/installer.h"
#include "install/keyboard.h"
#include "install/screen.h"
#include "install/text.h"

namespace install {

namespace {

namespace keys = host::keys;

constexpr int kSubdirectoryWidth = 63;

bool IsFloppy(char letter) {
  return letter == 'A' || letter == 'B';
}

bool TryChangeDirectory(const std::string& dos_path) {
  try {
    host::ChangeDirectory(HostName(dos_path));
    return true;
  } catch (const host::DosError&) {
    return false;
  }
}

bool TryMakeDirectory(const std::string& dos_path) {
  try {
    host::MakeDirectory(HostName(dos_path));
    return true;
  } catch (const host::DosError&) {
    return false;
  }
}

// Waits for a key with the cursor at (row, column).
int WaitKeyAt(Ui& ui, int row, int column) {
  SetCursor(ui, row, column);
  ShowCursor(ui);
  const int key = ReadKey(ui);
  HideCursor(ui);
  return key;
}

// Y, N or Esc, other keys ignored.
int AskYesNo(Ui& ui, int row, int column) {
  SetCursor(ui, row, column);
  ShowCursor(ui);
  for (;;) {
    const int key = ReadKeyUpper(ui);
    if (key == 'Y' || key == 'N' || key == keys::kEsc) {
      HideCursor(ui);
      return key;
    }
  }
}

// Every prefix of the path that ends before a separator after the drive's
// own one, then the whole path: made current, or created when that fails.
// "/" separates as "\" does, as in the DOS file services. False when a
// level cannot be created.
bool CreatePath(const std::string& full) {
  for (std::size_t i = 3; i < full.size(); ++i) {
    if (full[i] != '\\' && full[i] != '/') continue;
    const std::string prefix = full.substr(0, i);
    if (!TryChangeDirectory(prefix) && !TryMakeDirectory(prefix)) return false;
  }
  return TryChangeDirectory(full) || TryMakeDirectory(full);
}

// The typed subdirectory as the installer uses it: upper case, "/" written
// as "\\", no blanks at the end of a component (the file services ignore
// them at the end of a whole name, so a level must not keep them either),
// no empty components, and "." and ".." taken as DOS takes them: "." is
// the directory itself, ".." its parent, and ".." at the root stays at the
// root, so that the destination never leaves the directory its drive
// letter stands for. `shortened` tells whether a ".." was dropped there.
std::string CleanSubdirectory(const std::string& typed, bool& shortened) {
  shortened = false;
  std::vector<std::string> components;
  std::string component;
  const auto take = [&] {
    const std::string name = TrimRight(component);
    component.clear();
    if (name.empty() || name == ".") return;
    if (name != "..") {
      components.push_back(name);
    } else if (components.empty()) {
      shortened = true;
    } else {
      components.pop_back();
    }
  };
  for (const char c : UpperCase(TrimRight(typed))) {
    if (c == '\\' || c == '/') {
      take();
    } else {
      component += c;
    }
  }
  take();
  std::string cleaned;
  for (const std::string& name : components) cleaned += (cleaned.empty() ? "" : "\\") + name;
  return cleaned;
}

void DrawExplanation(Installer& installer) {
  Ui& ui = installer.ui;
  Header(installer);
  const int text = ui.colors.text;
  WriteText(ui, 4, 4,
            std::string("Specify the destination subdirectory below.  ") + kProductName + " program", text);
  WriteText(ui, 5, 4, "files are stored in this location on your disk.  The default location", text);
  WriteText(
      ui, 6, 4,
      std::string("is \"\\") + kProductUpper + "\".  If the subdirectory does not currently exist, it can be",
      text);
  WriteText(ui, 7, 4, "created for you.", text);
  WriteText(ui, 9, 4, "If you are unfamiliar with DOS subdirectories, you can press [ENTER] to", text);
  WriteText(ui, 10, 4, "accept the default or you can refer to your DOS manual for more ", text);
  WriteText(ui, 11, 4, "information.", text);
  WriteText(ui, 13, 13, "Enter the complete name of the destination subdirectory:", ui.colors.highlight);
  WriteText(ui, 14, 8, installer.target_drive, ui.colors.highlight);
  WriteText(ui, 14, 10, "\\", ui.colors.highlight);
}

enum class Step { kDrive, kConfirmed, kMenu };

// Steps 5 to 8: the subdirectory, its creation and the summary.
Step AskSubdirectory(Installer& installer) {
  Ui& ui = installer.ui;
  std::string subdirectory = IsFloppy(installer.target_drive[0]) ? "" : std::string(kProductUpper) + "\\";
  for (;;) {
    PushBackKey(ui, keys::kEnd);
    std::string field = subdirectory;
    if (EditLine(ui, 14, 11, field, kSubdirectoryWidth, ui.colors.input) == keys::kEsc) return Step::kDrive;
    bool shortened = false;
    subdirectory = CleanSubdirectory(field, shortened);
    const std::string full = installer.target_drive + "\\" + subdirectory;

    if (!TryChangeDirectory(full)) {
      WriteText(ui, 18, 13, "The subdirectory you entered does not currently exist.", ui.colors.highlight);
      WriteText(ui, 19, 17, "Would you like to have it created [Y or N]?", ui.colors.highlight);
      const int answer = AskYesNo(ui, 19, 61);
      BlankRow(ui, 18, ui.colors.text);
      BlankRow(ui, 19, ui.colors.text);
      if (answer != 'Y') continue;
      if (!CreatePath(full)) {
        WriteText(ui, 24, 5, "Error creating new directory.  Press any key to enter a new one",
                  ui.colors.error);
        WaitKeyAt(ui, 24, 71);
        BlankRow(ui, 24, ui.colors.text);
        continue;
      }
      if (!TryChangeDirectory(full)) continue;
    }
    installer.target_dir = "\\" + subdirectory + (subdirectory.empty() ? "" : "\\");
    installer.target_host_dir = host::CurrentDirectory();
    if (installer.target_host_dir.empty()) installer.target_host_dir = "/";

    Header(installer);
    WriteText(ui, 4, 4, "Install From: " + Cp437FromUtf8(installer.source_drive + installer.source_dir),
              ui.colors.text);
    WriteText(ui, 5, 4, "Install To  : " + installer.target_drive + installer.target_dir, ui.colors.text);
    if (shortened) {
      WriteText(
          ui, 9, 4,
          "Note: \"..\" cannot go above " + installer.target_drive + "\\, so the path typed was shortened.",
          ui.colors.highlight);
    }
    WriteText(ui, 7, 2, "Press any key to begin Installation Process or <Esc> if changes are needed",
              ui.colors.highlight);
    return WaitKeyAt(ui, 7, 77) == keys::kEsc ? Step::kMenu : Step::kConfirmed;
  }
}

}  // namespace

std::int64_t RequiredBytes(const Installer& installer, char letter, DriveCheck mode) {
  const bool floppy = IsFloppy(letter);
  std::int64_t figure = kHardDiskBytes;
  if (floppy) figure = mode == DriveCheck::kSecondDisk ? kSecondFloppyBytes : kFloppyBytes;
  const auto on_disk = [](std::int64_t size) {
    return (std::max<std::int64_t>(size, 0) + kDiskBlockBytes - 1) / kDiskBlockBytes * kDiskBlockBytes;
  };
  std::int64_t bytes = 0;
  const auto count_archive = [&](const char* archive) {
    const std::optional<std::vector<ArchiveEntry>> listing = ArchiveListingOf(SourceFile(installer, archive));
    if (!listing) return;
    for (const ArchiveEntry& entry : *listing) bytes += on_disk(entry.size);
  };
  if (!floppy || mode == DriveCheck::kNormal) {
    try {
      const std::string readme = SourceFile(installer, "README");
      if (host::FileExists(readme)) bytes += on_disk(host::FileLength(readme));
    } catch (const host::DosError&) {
      // Unreadable: the copy will say so.
    }
    count_archive("QUERNO1.PAK");
    count_archive("QUERNOX.PAK");
  }
  if (!floppy || mode != DriveCheck::kNormal) count_archive("QUERNO2.PAK");
  return std::max(figure, bytes);
}

bool CheckDrive(Installer& installer, char letter, DriveCheck mode) {
  Ui& ui = installer.ui;
  if (!MakeDriveCurrent(installer, letter)) {
    WriteText(ui, 24, 6, "Invalid drive or Drive does not exist.  Press any key to try again",
              ui.colors.error);
    WaitKeyAt(ui, 24, 73);
    BlankRow(ui, 24, ui.colors.text);
    return false;
  }
  if (mode == DriveCheck::kNormal)
    installer.archives_counted = host::FileExists(SourceFile(installer, "QUERNO1.PAK"));
  const std::int64_t free_bytes = installer.free_space(letter - 'A' + 1);
  const std::int64_t required = RequiredBytes(installer, letter, mode);
  if (required <= free_bytes) return true;
  if (mode == DriveCheck::kSilent) return false;

  char message[96];
  std::snprintf(message, sizeof message, "%lld bytes disk space required.  Available %lld.",
                static_cast<long long>(required), static_cast<long long>(free_bytes));
  WriteText(ui, 22, 17, message, ui.colors.highlight);
  WriteText(ui, 24, 0, "You do not have enough disk space on this drive.  Select another or make room",
            ui.colors.error);
  WaitKeyAt(ui, 24, 79);
  BlankRow(ui, 22, ui.colors.text);
  BlankRow(ui, 24, ui.colors.text);
  return false;
}

bool DestinationDialogue(Installer& installer) {
  Ui& ui = installer.ui;
  for (;;) {
    std::string drive = "C";
    Header(installer);
    WriteText(ui, 4, 29, "Install to which drive?", ui.colors.text);
    char letter = 0;
    for (;;) {
      if (EditLine(ui, 4, 53, drive, 1, ui.colors.input) == keys::kEsc) return false;
      drive = UpperCase(drive);
      letter = drive[0];
      if (CheckDrive(installer, letter, DriveCheck::kNormal)) break;
    }
    installer.target_drive = std::string(1, letter) + ":";

    DrawExplanation(installer);
    switch (AskSubdirectory(installer)) {
      case Step::kDrive:
        continue;
      case Step::kMenu:
        return false;
      case Step::kConfirmed:
        return true;
    }
  }
}

// After the first floppy disk: the directory of the installation made
// current on the disk now in the drive, created there when it is missing.
bool MakeTargetOnNewDisk(Installer& installer) {
  const std::string full = installer.target_drive + installer.target_dir;
  if (installer.target_dir.size() <= 1) return true;
  std::string path = full;
  path.pop_back();
  if (!CreatePath(path) || !TryChangeDirectory(path)) return false;
  installer.target_host_dir = host::CurrentDirectory();
  return true;
}

}  // namespace install
