#pragma once

// Where fonts are found besides the current directory: shared folders, so
// that every folder of texts need not hold its own copy of the fonts.

#include <string>
#include <string_view>
#include <vector>

namespace querno {

// The shared font folders in the order they are searched: each folder of
// `querno_fonts` (QUERNO_FONTS, colon-separated; empty parts skipped),
// `home`/.local/share/querno/fonts (when home is set), and the installed
// data folder of the program at `program_path`. Folders that do not exist
// are left out.
std::vector<std::string> SharedFontFolders(const char* querno_fonts, const char* home,
                                           std::string_view program_path);
// The same from the environment and the running program's own path.
std::vector<std::string> SharedFontFolders();

// The data folder of a program installed under a prefix P (P/bin/querno, or
// the CUPS filter P/lib/cups/filter/texttoquerno): the nearest of the
// program's folder's parent, grandparent and great-grandparent that holds
// share/querno/fonts, that folder. A build tree holds share/querno/fonts
// too (the repository's fonts/), so a build finds the shipped fonts the
// same way. Empty when there is none.
std::string InstalledFontFolder(std::string_view program_path);

}  // namespace querno
