#include "querno/shell/file_lists.h"

#include <algorithm>
#include <array>
#include <vector>

#include "host/dos_files/dos_files.h"
#include "querno/fonts/font_file.h"
#include "querno/screen/text.h"

namespace querno {

constexpr std::size_t kEntryWidth = 12;
// The font fields are 8 wide: a longer font name could never be typed or
// picked whole (and its first 8 characters might name another font).
constexpr std::size_t kFontNameWidth = 8;

namespace {

void AddEntries(FileList& list, const std::vector<std::string>& names, bool keep_extension,
                std::size_t longest) {
  list.entries.clear();
  for (const std::string& name : names) {
    if (list.count() >= FileList::kMaxNames) break;
    const std::string stored = keep_extension ? name : name.substr(0, name.find('.'));
    // A longer Linux name could not be opened again from its entry, so it is
    // not listed (a text file's name can still be typed).
    if (stored.empty() || stored.size() > longest) continue;
    list.entries.push_back(LeftAlign(stored, kEntryWidth));
  }
  list.selected = 1;
  list.top = 1;
}

}  // namespace

void BuildFontList(FileList& list, const std::vector<std::string>& shared_folders) {
  // A font that a resize cut short left only as NAME.OLD is listed again.
  RestoreFontNames();
  std::vector<std::string> names = host::FindFiles("*.FNT");
  for (const std::string& folder : shared_folders) {
    for (const std::string& name : host::FindFiles(folder + "/*.FNT")) {
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
  }
  AddEntries(list, names, false, kFontNameWidth);
}

void BuildPrnList(FileList& list, const std::string& prn_directory) {
  AddEntries(list, host::FindFiles(prn_directory + "\\*.PRN"), true, kEntryWidth);
}

void SortList(FileList& list) {
  auto& entries = list.entries;
  const int count = list.count();
  if (count <= 1) return;
  std::array<int, 6> gaps = {1, 5, 21, 85, 341, 1365};
  int top = 0;
  while (top + 1 < static_cast<int>(gaps.size()) && gaps[static_cast<std::size_t>(top + 1)] * 2 <= count)
    ++top;
  gaps[static_cast<std::size_t>(top)] = count / 5 + 1;
  auto pass = [&entries, count](int gap) {
    for (int j = gap; j < count; ++j) {
      std::string entry = std::move(entries[static_cast<std::size_t>(j)]);
      int k = j;
      while (k >= gap && entries[static_cast<std::size_t>(k - gap)] >= entry) {
        entries[static_cast<std::size_t>(k)] = std::move(entries[static_cast<std::size_t>(k - gap)]);
        k -= gap;
      }
      entries[static_cast<std::size_t>(k)] = std::move(entry);
    }
  };
  for (int i = top; i >= 0; --i) pass(gaps[static_cast<std::size_t>(i)]);
  // When the replaced gap was the series' 1 itself (5 to 9 names), a last
  // pass with gap 1 is still owed, or the list could stay unsorted.
  if (gaps[0] != 1) pass(1);
}

void SelectEntry(FileList& list, const std::string& name, int max_rows) {
  SortList(list);
  list.selected = 1;
  const std::string wanted = Trim(name);
  // The name as spelled first; else, as the files are found, without
  // regard to case (a font typed as "small" on the command line is SMALL).
  int found = 0;
  for (int i = 0; i < list.count() && found == 0; ++i) {
    if (Trim(list.entries[static_cast<std::size_t>(i)]) == wanted) found = i + 1;
  }
  for (int i = 0; i < list.count() && found == 0; ++i) {
    if (ToUpper(Trim(list.entries[static_cast<std::size_t>(i)])) == ToUpper(wanted)) found = i + 1;
  }
  if (found > 0) list.selected = found;
  list.top = std::max(1, list.selected - max_rows + 1);
}

}  // namespace querno
