#pragma once

// What a run may leave in a directory, checked file by file: the files the
// program writes load again exactly as they were written, and no scratch
// or half-written file is left.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace faults {

// The problems found in `dir` and the directories below it, one line each
// (empty when everything is whole):
//   QUERNO.PRO    reads without failing and is exactly the file that the
//                 settings it gives would be written as;
//   NAME.FNT      LoadFont loads it, and its bytes are exactly the version-2
//                 file of the font loaded (header, "2", every letter);
//   NAME.OLD/.V1  backups: a header LoadFont would take;
//   EXAMPLE.$$$   the whole sample text of the font it names, if present;
//   TEMPFONT.$$$  and the hidden ".NAME.XXXXXX" files of an unfinished
//                 replacement: never left behind.
// Other files are not looked at. Font and settings names are matched
// without regard to case, as the program matches them.
// Files of `planted` (path and bytes) that still hold those bytes were put
// there by the test, not written by the program, and are passed over (a
// font with a refused header, say).
std::vector<std::string> CheckWrittenFiles(const std::filesystem::path& dir,
                                           const std::map<std::filesystem::path, std::string>& planted = {});

// How many files of each kind CheckWrittenFiles looked at, for reports.
struct FileCounts {
  int settings = 0;
  int fonts = 0;
  int backups = 0;
  int samples = 0;
};
FileCounts CountWrittenFiles(const std::filesystem::path& dir);

// The bytes of a file ("" when it cannot be read).
std::string ReadBytes(const std::filesystem::path& path);

}  // namespace faults
