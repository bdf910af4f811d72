// A user who tries to break the files querno keeps: a settings file or a
// font made read-only or replaced by a symbolic link, then saved by Setup
// or changed by the font screens (querno's own Start with scripted keys, in
// a directory of the test's own).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/keys.h"
#include "host/scripted_console.h"
#include "querno/fonts/font_file.h"
#include "querno/screen/program_end.h"
#include "querno/shell/program.h"
#include "tests/faults/file_checks.h"
#include "tests/support/files.h"
#include "tests/support/temp_directory.h"

namespace faults {
namespace {

namespace fs = std::filesystem;
namespace keys = host::keys;
using test_support::ReadFile;
using test_support::WriteFile;

constexpr const char* kWriteProtected = "Disk not ready or write protected...Correct and press any key.";
constexpr const char* kMainMenu = "1 - Print sideways";
constexpr const char* kLetterSelection = "Select a letter with the arrow keys.";

// Records the screen at every key the program waits for.
class WatchingConsole : public host::ScriptedConsole {
 public:
  WatchingConsole() { set_polls_return_nothing(true); }
  int ReadKey(int timeout_ms) override {
    if (timeout_ms != 0) screens.push_back(host::ScreenText(presented()));
    return ScriptedConsole::ReadKey(timeout_ms);
  }
  bool Showed(const std::string& text) const {
    for (const std::string& screen : screens) {
      if (screen.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> screens;
};

// Runs querno until it ends (its status) or the keys run out (-1).
int RunQuerno(WatchingConsole& console, std::initializer_list<int> keys_in) {
  console.Push(keys_in);
  querno::Program program(console, {});
  try {
    querno::Start(program);
  } catch (const querno::ProgramEnd& end) {
    return end.status;
  } catch (const host::ScriptExhausted&) {
  }
  return -1;
}

// The keys of each way of writing a file.
// clang-format off
const std::initializer_list<int> kSetupSave   = {keys::kEnter, '4', keys::kF10, ' '};
// Change a font, F10 in field A: the same cell, only the font is written.
const std::initializer_list<int> kFontWrite   = {keys::kEnter, '2', keys::kF10, ' '};
// Change a font, caps height 14 instead of 12 (15 rows become 17), Enter at the question.
const std::initializer_list<int> kFontResize  = {keys::kEnter, '2', keys::kEnter, keys::kCtrlY, '1', '4',
                                                 keys::kF10, keys::kEnter, ' '};
// clang-format on

// A version-1 font of 15 x 6 (every dot set), as old copies hold them.
std::string Version1Font() {
  std::string data = "12  5   1   8   3       ";
  const std::size_t record = (5 + 1 + 2) * 15;
  data.resize(record, ' ');
  for (int glyph = 0; glyph < 222; ++glyph) {
    for (int row = 0; row < 15; ++row) data += "BBBBBB  ";
  }
  return data;
}

class FileAttackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(test_support::ShippedFont("NORMAL"), "NORMAL.FNT");
    WriteFile("QUERNO.PRO", "SOUND OFF\r\nLINES PER PAGE  50\r\nDEFAULT FONT NORMAL\r\nLPT1:\r\n");
    fs::create_directory("shared");
  }
  // A file's bytes made read-only (no write bit for anyone).
  static void MakeReadOnly(const fs::path& path) { fs::permissions(path, fs::perms(0444)); }
  // `name` replaced by a link to the same bytes in shared/.
  static void MakeLink(const std::string& name) {
    fs::rename(name, "shared/" + name);
    fs::create_symlink("shared/" + name, name);
  }

  test_support::TempDirectory dir_{"querno-file-attacks"};
  WatchingConsole console;
};

// The read-only and link table. Before: a read-only QUERNO.PRO or font was
// replaced without a word (the directory was writable), and a link became
// a plain file beside the bytes it led to.
TEST_F(FileAttackTest, ReadOnlyFilesAreNotReplacedAndLinksStayLinks) {
  struct Case {
    const char* row;
    const char* file;
    bool link;
    std::initializer_list<int> keys;
  };
  // clang-format off
  const Case cases[] = {
      {"read-only QUERNO.PRO, Setup saves",    "QUERNO.PRO", false, kSetupSave},
      {"read-only font, written",              "NORMAL.FNT", false, kFontWrite},
      {"read-only font, resized",              "NORMAL.FNT", false, kFontResize},
      {"read-only linked font, resized",       "NORMAL.FNT", true,  kFontResize},
  };
  // clang-format on
  for (const Case& c : cases) {
    test_support::TempDirectory dir("querno-read-only");
    SetUp();
    if (c.link) MakeLink(c.file);
    MakeReadOnly(fs::canonical(c.file));
    const std::string before = ReadFile(c.file);
    WatchingConsole watching;
    EXPECT_EQ(RunQuerno(watching, c.keys), -1) << c.row;
    EXPECT_TRUE(watching.Showed(kWriteProtected)) << c.row;
    EXPECT_NE(watching.screens.back().find(kMainMenu), std::string::npos) << c.row << "\n" << watching.screens.back();
    EXPECT_EQ(ReadFile(c.file), before) << c.row;
    EXPECT_EQ(fs::is_symlink(c.file), c.link) << c.row;
    EXPECT_FALSE(fs::exists("NORMAL.OLD")) << c.row;
    for (const std::string& problem : CheckWrittenFiles(dir.path())) ADD_FAILURE() << c.row << ": " << problem;
  }
}

TEST_F(FileAttackTest, ALinkedSettingsFileIsSavedThroughTheLink) {
  MakeLink("QUERNO.PRO");
  EXPECT_EQ(RunQuerno(console, kSetupSave), -1);
  EXPECT_FALSE(console.Showed(kWriteProtected));
  EXPECT_TRUE(fs::is_symlink("QUERNO.PRO"));
  EXPECT_NE(ReadFile("shared/QUERNO.PRO").find("PAPER WIDTH  8.5\r\n"), std::string::npos) << "saved by Setup";
  for (const std::string& problem : CheckWrittenFiles(dir_.path())) ADD_FAILURE() << problem;
}

TEST_F(FileAttackTest, ALinkedFontIsResizedThroughTheLinkAndKeptAsOld) {
  const std::string before = ReadFile("NORMAL.FNT");
  MakeLink("NORMAL.FNT");
  EXPECT_EQ(RunQuerno(console, kFontResize), -1);
  EXPECT_TRUE(console.Showed(kLetterSelection));
  EXPECT_TRUE(fs::is_symlink("NORMAL.FNT"));
  EXPECT_EQ(ReadFile("NORMAL.OLD"), before);
  const querno::ParsedFont resized = querno::ParseFont(ReadFile("shared/NORMAL.FNT"));
  ASSERT_TRUE(resized.ok()) << resized.refused;
  EXPECT_EQ(querno::Rows(resized.font.header), 17);
  for (const std::string& problem : CheckWrittenFiles(dir_.path())) ADD_FAILURE() << problem;
}

TEST_F(FileAttackTest, ALinkedVersion1FontIsConvertedThroughTheLink) {
  WriteFile("shared/OLDFONT.FNT", Version1Font());
  fs::create_symlink("shared/OLDFONT.FNT", "OLDFONT.FNT");
  fs::remove("NORMAL.FNT");
  // Change a font OLDFONT: F10 loads it, which converts it (a key after the
  // notice), and writes it.
  console.Push({keys::kEnter, '2', keys::kCtrlY});
  console.Type("OLDFONT");
  EXPECT_EQ(RunQuerno(console, {keys::kF10, ' '}), -1);
  EXPECT_TRUE(console.Showed("It is being converted to Version 2 now."));
  EXPECT_TRUE(fs::is_symlink("OLDFONT.FNT"));
  EXPECT_EQ(ReadFile("OLDFONT.V1"), Version1Font());
  const querno::ParsedFont converted = querno::ParseFont(ReadFile("shared/OLDFONT.FNT"));
  ASSERT_TRUE(converted.ok());
  EXPECT_EQ(converted.font.version, 2);
}

}  // namespace
}  // namespace faults
