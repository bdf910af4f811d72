/*
 * Builds the ordered list of folders searched for shared fonts, from an environment setting, the
 * home directory and the program's own location. AddFolder is the gate for all three sources: it
 * admits a folder only if it exists and is not yet listed, so the first mention fixes its place in
 * the order.
 */
#include "querno/fonts/font_folders.h"

#include <cstdlib>

#include "host/dos_files/dos_error.h"
#include "host/dos_files/dos_files.h"
#include "host/dos_files/process.h"

namespace querno {

namespace {

constexpr std::string_view kDataFolder = "/share/querno/fonts";
// P/lib/cups/filter is three levels below the prefix.
constexpr int kMostLevels = 3;

std::string Parent(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  // A path directly below the root has no parent here, so the climb in InstalledFontFolder ends
  // before it tries "/" itself.
  if (slash == std::string_view::npos || slash == 0) return {};
  return std::string(path.substr(0, slash));
}

bool IsDirectory(const std::string& path) {
  return !path.empty() && host::DirectoryExists(path);
}

// Trailing slashes go first, so "/a/" and "/a" count as one folder; otherwise the comparison is by
// spelling.
void AddFolder(std::vector<std::string>& folders, std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (!IsDirectory(folder)) return;
  for (const std::string& known : folders) {
    if (known == folder) return;
  }
  folders.push_back(std::move(folder));
}

}  // namespace

std::string InstalledFontFolder(std::string_view program_path) {
  // The first Parent drops the program's name, the loop then climbs: /usr/bin/querno tries /usr at
  // once, /usr/lib/cups/filter/x reaches it at the third level.
  std::string folder = Parent(program_path);
  for (int level = 0; level < kMostLevels; ++level) {
    folder = Parent(folder);
    if (folder.empty()) return {};
    std::string candidate = folder + std::string(kDataFolder);
    if (IsDirectory(candidate)) return candidate;
  }
  return {};
}

std::vector<std::string> SharedFontFolders(const char* querno_fonts, const char* home,
                                           std::string_view program_path) {
  std::vector<std::string> folders;
  if (querno_fonts != nullptr) {
    std::string_view list(querno_fonts);
    while (!list.empty()) {
      const std::size_t colon = list.find(':');
      const std::string_view part = list.substr(0, colon);
      if (!part.empty()) AddFolder(folders, std::string(part));
      if (colon == std::string_view::npos) break;
      list.remove_prefix(colon + 1);
    }
  }
  // A relative or empty home is ignored.
  if (home != nullptr && *home == '/') AddFolder(folders, std::string(home) + "/.local/share/querno/fonts");
  if (!program_path.empty()) AddFolder(folders, InstalledFontFolder(program_path));
  return folders;
}

std::vector<std::string> SharedFontFolders() {
  std::string program;
  try {
    program = host::OwnProgramPath();
  } catch (const host::DosError&) {
    // Without /proc there is no installed folder to find; the others stay.
  }
  return SharedFontFolders(std::getenv("QUERNO_FONTS"), std::getenv("HOME"), program);
}

}  // namespace querno
