#pragma once

#include <string>
#include <vector>

#include "querno/screen/file_list.h"

namespace querno {

// The file lists of the pickers: *.FNT names without ".FNT", and the text
// files of the PRN directory with their extension; at most 49 names each.
// The fonts of the current directory first, then those of each shared font
// folder in turn (a name found twice is the current directory's, or the
// first folder's), up to the list's room.
void BuildFontList(FileList& list, const std::vector<std::string>& shared_folders = {});
void BuildPrnList(FileList& list, const std::string& prn_directory);

// Ascending byte order of the 12-character entries (a Shell sort).
void SortList(FileList& list);

// Sorts the list and makes the entry equal to `name` (outer blanks ignored;
// spelled the same, else the same without regard to case) the selected one,
// shown on the last of the picker's `max_rows` rows; without a match the
// first entry.
void SelectEntry(FileList& list, const std::string& name, int max_rows);

}  // namespace querno
