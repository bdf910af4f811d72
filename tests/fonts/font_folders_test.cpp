#include "querno/fonts/font_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/dos_files/dos_files.h"
#include "host/terminal/null_console.h"
#include "querno/fonts/font_file.h"
#include "tests/support/files.h"
#include "tests/support/temp_directory.h"

namespace querno {
namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::WriteFile;

// A scratch directory with folders made on demand.
class FontFoldersTest : public ::testing::Test {
 protected:
  std::string Folder(const std::string& relative) {
    const fs::path path = dir_.path() / relative;
    fs::create_directories(path);
    return path.string();
  }
  std::string Path(const std::string& relative) const { return (dir_.path() / relative).string(); }
  // The names of every file below the scratch directory.
  std::vector<std::string> AllFiles() const {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
      if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), dir_.path()).string());
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  test_support::TempDirectory dir_{"querno-folders"};
};

TEST_F(FontFoldersTest, FoldersComeInTheirOrderAndOnlyWhenTheyExist) {
  const std::string a = Folder("a");
  const std::string b = Folder("b");
  const std::string home = Folder("home");
  const std::string share = Folder("home/.local/share/querno/fonts");
  const std::string data = Folder("prefix/share/querno/fonts");
  Folder("prefix/bin");
  const std::string list = a + "::" + Path("missing") + ":" + b + "/:" + a;
  EXPECT_EQ(SharedFontFolders(list.c_str(), home.c_str(), Path("prefix/bin/querno")),
            (std::vector<std::string>{a, b, share, data}));
  EXPECT_EQ(SharedFontFolders(nullptr, nullptr, ""), std::vector<std::string>{});
  EXPECT_EQ(SharedFontFolders(nullptr, Path("nobody").c_str(), Path("nowhere/bin/querno")),
            std::vector<std::string>{});
}

// The programs of an installation (bin/) and the CUPS filter
// (lib/cups/filter/) find the same data folder; deeper, nothing.
TEST_F(FontFoldersTest, TheInstalledFolderIsFoundFromTheProgramsOwnPlace) {
  const std::string data = Folder("usr/share/querno/fonts");
  Folder("usr/bin");
  Folder("usr/lib/cups/filter");
  Folder("usr/a/b/c/d");
  EXPECT_EQ(InstalledFontFolder(Path("usr/bin/querno")), data);
  EXPECT_EQ(InstalledFontFolder(Path("usr/lib/cups/filter/texttoquerno")), data);
  EXPECT_EQ(InstalledFontFolder(Path("usr/a/b/c/d/querno")), "");
  EXPECT_EQ(InstalledFontFolder("querno"), "");
}

TEST_F(FontFoldersTest, TheCurrentDirectoryWinsThenTheFoldersInOrder) {
  const std::string normal = ReadFile(test_support::SourcePath("fonts/NORMAL.FNT"));
  const std::string first = Folder("first");
  const std::string second = Folder("second");
  WriteFile(second + "/SMALL.FNT", "second's");
  WriteFile(second + "/normal.fnt", normal);
  WriteFile(first + "/Small.Fnt", "first's");
  const std::vector<std::string> folders = {first, second};
  EXPECT_EQ(FontFilePath("SMALL", folders), first + "/SMALL.FNT");
  // The path names the font the DOS way: the host layer opens Small.Fnt.
  EXPECT_EQ(host::ReadWholeFile(FontFilePath("SMALL", folders)), "first's");
  EXPECT_EQ(host::ReadWholeFile(FontFilePath("NORMAL", folders)), normal);
  EXPECT_EQ(FontFilePath("NORMAL", {}), "");
  EXPECT_EQ(FontFilePath("LARGE", folders), "");

  WriteFile("SMALL.FNT", "here");
  EXPECT_EQ(FontFilePath("SMALL", folders), "SMALL.FNT");
  EXPECT_EQ(FontNotFoundMessage("LARGE", {}), "LARGE.FNT font file is not on the disk.");
  EXPECT_EQ(FontNotFoundMessage("LARGE", folders),
            "LARGE.FNT font file is not on the disk. Searched: the current directory, " + first + ", " +
                second + ".");
}

// A shared font is read, never written: a version-1 font there is
// converted in memory only, and no file appears anywhere.
TEST_F(FontFoldersTest, ASharedFontIsReadAndNeverWritten) {
  const std::string shared = Folder("shared");
  const std::string normal = ReadFile(test_support::SourcePath("fonts/NORMAL.FNT"));
  WriteFile(shared + "/NORMAL.FNT", normal);
  // A version-1 font of 15 x 6 dots: records of 8 x 15 bytes, every dot of
  // the letter of code 65 set.
  std::string v1 = "12  5   1   8   3       ";
  const std::size_t record = 8 * 15;
  v1.resize(record, ' ');
  for (int code = 33; code <= 254; ++code) {
    for (int row = 0; row < 15; ++row) v1 += code == 65 ? std::string("BBBBBB  ") : std::string("        ");
  }
  WriteFile(shared + "/OLDSTYLE.FNT", v1);
  const std::vector<std::string> before = AllFiles();

  host::NullConsole console;
  Ui ui(console);
  const Font loaded = LoadFont(ui, "NORMAL", {shared});
  EXPECT_EQ(FontFileBytes(loaded), normal);
  EXPECT_EQ(ReadFontDimensions("NORMAL", {shared}).caps_height, 12);

  const Font converted = LoadFont(ui, "OLDSTYLE", {shared});
  EXPECT_EQ(converted.version, 2);
  EXPECT_EQ(converted.glyph_data.size(), 222u * 15u);
  EXPECT_EQ(converted.glyph_data.substr(32 * 15, 15), std::string(15, '\x7E'));  // columns 1..6 of "A"
  EXPECT_EQ(AllFiles(), before);
  EXPECT_EQ(ReadFile(shared + "/OLDSTYLE.FNT"), v1);

  // Changing it writes the current directory's own copy.
  WriteFont("NORMAL", loaded);
  EXPECT_EQ(ReadFile("NORMAL.FNT"), normal);
  EXPECT_EQ(FontFilePath("NORMAL", {shared}), "NORMAL.FNT");
}

}  // namespace
}  // namespace querno
