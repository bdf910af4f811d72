#pragma once

#include <string>
#include <vector>

namespace querno {

// A list of file names as the main menu builds it for the pickers: entries of
// 12 characters, blank padded, sorted; at most kMaxNames names (the last of
// the 50 places is the list's end mark).
struct FileList {
  static constexpr int kPlaces = 50;
  static constexpr int kMaxNames = kPlaces - 1;

  std::vector<std::string> entries;  // count() names, each 12 characters
  int selected = 1;                  // 1-based selected entry
  int top = 1;                       // 1-based first visible entry
  int count() const { return static_cast<int>(entries.size()); }
};

}  // namespace querno
