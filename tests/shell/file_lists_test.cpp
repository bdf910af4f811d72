/*
 * Builds lists of font and PRN files from real directories and checks their names, order and
 * selection. Files are created in a temporary directory that is also the current one, so relative
 * names and the font search meet there. A list is filled by one of the build functions, sorted
 * where needed, and then SelectEntry sets the chosen entry and the first visible one, both counted
 * from 1. Entries are 12 characters wide, padded with blanks, so the expected strings carry the
 * padding too.
 */
#include "querno/shell/file_lists.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/files.h"
#include "tests/support/temp_directory.h"

namespace querno {
namespace {

namespace fs = std::filesystem;

class FileListsTest : public ::testing::Test {
 protected:
  static void Touch(const std::string& name) { test_support::WriteFile(name, "x"); }
  test_support::TempDirectory dir_{"querno-lists"};
};

// Copies the entries into a plain vector, so that a whole list can be compared and printed in one
// step.
std::vector<std::string> Names(const FileList& list) {
  std::vector<std::string> names;
  for (const auto& e : list.entries) names.push_back(e);
  return names;
}

TEST_F(FileListsTest, FontNamesUpperCaseSortedWithoutExtension) {
  Touch("b.fnt");
  Touch("A.FNT");
  Touch("Z2.FNT");
  Touch("notes.txt");
  FileList list;
  BuildFontList(list);
  SelectEntry(list, "NORMAL", 5);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"A           ", "B           ", "Z2          "}));
  // NORMAL is preselected only when NORMAL.FNT exists.
  EXPECT_EQ(list.selected, 1);
  Touch("normal.fnt");
  BuildFontList(list);
  // The blanks around the name do not count. The list is now A, B, NORMAL, Z2, so NORMAL is entry
  // 3, and as it fits into five rows the window stays at the top.
  SelectEntry(list, "  NORMAL ", 5);
  EXPECT_EQ(list.selected, 3);
  EXPECT_EQ(list.top, 1);
}

TEST_F(FileListsTest, PrnFilesOfTheDataDirectoryKeepExtension) {
  fs::create_directory("text");
  Touch("text/report.prn");
  Touch("text/a.prn");
  Touch("top.prn");
  FileList list;
  BuildPrnList(list, (dir_.path() / "text").string());
  // Sorted here so that the comparison does not depend on the order in which the directory gives
  // its files.
  SortList(list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"A.PRN       ", "REPORT.PRN  "}));
  // Building again replaces the old entries, and a missing directory gives an empty list instead
  // of an error.
  BuildPrnList(list, (dir_.path() / "missing").string());
  EXPECT_EQ(list.count(), 0);
}

TEST_F(FileListsTest, NeverMoreThan49NamesAndNoOverlongOnes) {
  for (int i = 0; i < 60; ++i) Touch("F" + std::to_string(i) + ".FNT");
  Touch("A-VERY-LONG-NAME.FNT");
  FileList list;
  BuildFontList(list);
  EXPECT_EQ(list.count(), FileList::kMaxNames);
  for (const auto& e : list.entries) EXPECT_EQ(e.size(), 12u);
}

TEST_F(FileListsTest, FontNamesLongerThanTheFontFieldAreNotListed) {
  // Nine characters before the extension are one too many; the eight of EIGHTCHR just fit.
  Touch("NINECHARS.FNT");
  Touch("EIGHTCHR.FNT");
  FileList list;
  BuildFontList(list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"EIGHTCHR    "}));
}

// The shared folders' fonts follow the current directory's; a name found
// twice is listed once, and the current directory's come first when the
// list fills up.
TEST_F(FileListsTest, SharedFontsFollowTheCurrentDirectorysOwn) {
  Touch("HERE.FNT");
  Touch("normal.fnt");
  fs::create_directories("shared/a");
  fs::create_directories("shared/b");
  Touch("shared/a/NORMAL.FNT");
  Touch("shared/a/SMALL.FNT");
  Touch("shared/b/small.fnt");
  Touch("shared/b/LARGE.FNT");
  const std::vector<std::string> folders = {(dir_.path() / "shared/a").string(),
                                            (dir_.path() / "shared/b").string()};
  FileList list;
  BuildFontList(list, folders);
  // SMALL stands before LARGE because the folders keep their own order and are not sorted into one
  // list. NORMAL and SMALL are each found twice in different case and appear once.
  EXPECT_EQ(Names(list),
            (std::vector<std::string>{"HERE        ", "NORMAL      ", "SMALL       ", "LARGE       "}));
  BuildFontList(list, {});
  EXPECT_EQ(list.count(), 2);

  // With HERE and NORMAL these 48 make 50 names, one more than fits, so no shared font gets a
  // place.
  for (int i = 0; i < 48; ++i) Touch("F" + std::to_string(100 + i) + ".FNT");
  BuildFontList(list, folders);
  EXPECT_EQ(list.count(), 49);  // the current directory's 50 names fill it
  for (const std::string& entry : list.entries) EXPECT_NE(entry, "LARGE       ");
}

TEST(SortList, SortsEveryLengthByBytes) {
  // Lengths 5 to 9 are where the gap series would leave out its pass of 1.
  for (int n = 0; n <= 60; ++n) {
    FileList list;
    // Gives mixed names in a fixed order, without random numbers: i = 0 gives "A0" and i = 1 gives
    // "h14". Every third one is upper case, which by bytes sorts before all lower case.
    for (int i = 0; i < n; ++i) {
      std::string name =
          std::string(1, static_cast<char>('a' + (i * 7) % 26)) + std::to_string((i * 31) % 17);
      if (i % 3 == 0) name[0] = static_cast<char>(name[0] - 32);
      name.resize(12, ' ');
      list.entries.push_back(name);
    }
    auto expected = list.entries;
    std::sort(expected.begin(), expected.end());
    SortList(list);
    EXPECT_EQ(list.entries, expected) << "n = " << n;
  }
}

TEST(SelectEntry, WindowPutsSelectedOnLastRow) {
  FileList list;
  for (int i = 1; i <= 12; ++i) {
    std::string name = "N" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".PRN";
    name.resize(12, ' ');
    list.entries.push_back(name);
  }
  // Entry 10 lies below the first seven rows, so the window moves just far enough to show it last:
  // 10 - 7 + 1 = 4.
  SelectEntry(list, "N10.PRN", 7);
  EXPECT_EQ(list.selected, 10);
  EXPECT_EQ(list.top, 4);  // names 4 to 10 are shown
}

}  // namespace
}  // namespace querno
