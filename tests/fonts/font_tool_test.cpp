// querno-font's command line, run in the test process in a directory of
// its own: what it writes, refuses and leaves behind.

#include "tools/font/font_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "querno/fonts/font_file.h"
#include "querno/screen/text.h"
#include "tests/support/files.h"
#include "tests/support/temp_directory.h"
#include "tools/font/bdf_export.h"

namespace querno::font_tool {
namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::ShippedFont;

struct ToolRun {
  int status = 0;
  std::string out;       // standard output
  std::string messages;  // standard error
};

ToolRun FontTool(const std::vector<std::string>& words) {
  std::ostringstream out;
  std::ostringstream messages;
  const int status = RunFontTool(words, out, messages);
  return {status, out.str(), messages.str()};
}

class FontToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(ShippedFont("NORMAL"), "NORMAL.FNT");
    fs::copy_file(ShippedFont("SMALL"), "SMALL.FNT");
    // A source that is not NORMAL: SMALL as a BDF font.
    ASSERT_EQ(FontTool({"export-bdf", "SMALL", "small.bdf"}).status, 0);
    normal_ = ReadFile("NORMAL.FNT");
    small_ = ReadFile("SMALL.FNT");
  }
  test_support::TempDirectory dir_{"querno-font-tool"};
  std::string normal_;
  std::string small_;
};

// An import over an existing font: refused without --force (nothing
// written), and with it the old font is kept as NAME.OLD. Before, the
// font was replaced without a word.
TEST_F(FontToolTest, ImportOverAnExistingFont) {
  struct Case {
    std::vector<std::string> words;
    int status;
    const char* says;
    bool replaced;  // NORMAL.FNT holds the import, NORMAL.OLD the old font
  };
  // clang-format off
  const std::vector<Case> cases = {
      {{"import", "small.bdf", "NORMAL"},            1, "NORMAL.FNT exists: nothing was written", false},
      {{"import", "small.bdf", "normal"},            1, "NORMAL.FNT exists: nothing was written", false},
      {{"import", "small.bdf", "NORMAL", "--force"}, 0, "the old NORMAL.FNT is kept as NORMAL.OLD", true},
      {{"import", "small.bdf", "--force", "normal"}, 2, "the font name must be", false},
  };
  // clang-format on
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.words[2] + " " + test_case.words.back());
    fs::remove("NORMAL.OLD");
    test_support::WriteFile("NORMAL.FNT", normal_);
    const ToolRun run = FontTool(test_case.words);
    EXPECT_EQ(run.status, test_case.status) << run.messages;
    EXPECT_NE(run.messages.find(test_case.says), std::string::npos) << run.messages;
    EXPECT_TRUE(ReadFile("NORMAL.FNT") == (test_case.replaced ? small_ : normal_));
    EXPECT_EQ(fs::exists("NORMAL.OLD"), test_case.replaced);
    if (test_case.replaced) {
      EXPECT_TRUE(ReadFile("NORMAL.OLD") == normal_);
    }
  }
  // An older NORMAL.OLD makes way, as at a resize.
  test_support::WriteFile("NORMAL.OLD", "older");
  EXPECT_EQ(FontTool({"import", "small.bdf", "NORMAL", "--force"}).status, 0);
  EXPECT_TRUE(ReadFile("NORMAL.OLD") == normal_);
}

// The name of a new font: a leading "-" (or other sign) was taken although
// the message asks for letters or digits.
TEST_F(FontToolTest, FontNames) {
  struct Case {
    const char* name;
    bool taken;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"-dash", false}, {"_x", false}, {"#1", false}, {"", false}, {"NINECHARS", false}, {"A B", false},
      {"A-B", true},    {"x_1", true}, {"8", true},   {"lower", true},
  };
  // clang-format on
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    const ToolRun run = FontTool({"import", "small.bdf", test_case.name});
    EXPECT_EQ(run.status, test_case.taken ? 0 : 2) << run.messages;
    const std::string file = FontFileName(ToUpper(test_case.name));
    EXPECT_EQ(fs::exists(file), test_case.taken);
    if (!test_case.taken) {
      EXPECT_NE(run.messages.find("the font name must be 1 to 8 letters or digits"), std::string::npos);
    }
  }
}

// "-" as the output is standard output; before, a file named "-" was made.
TEST_F(FontToolTest, DashIsStandardOutput) {
  const ToolRun bdf = FontTool({"export-bdf", "SMALL", "-"});
  EXPECT_EQ(bdf.status, 0) << bdf.messages;
  EXPECT_EQ(bdf.out, ReadFile("small.bdf"));
  const ToolRun sheet = FontTool({"sheet", "SMALL", "-", "--scale", "1"});
  EXPECT_EQ(sheet.status, 0) << sheet.messages;
  ASSERT_EQ(FontTool({"sheet", "SMALL", "small.png", "--scale", "1"}).status, 0);
  EXPECT_TRUE(sheet.out == ReadFile("small.png"));
  EXPECT_EQ(sheet.out.substr(0, 4), "\x89PNG");
  EXPECT_FALSE(fs::exists("-"));
}

// A command whose output is its own input: export-bdf and sheet replaced
// the font they read (NORMAL.FNT became a BDF or a PNG), and an import
// from NAME.OLD with --force put the old font over its own source. Each is
// refused, under every name of the file, and nothing changes.
TEST_F(FontToolTest, AnOutputThatIsItsOwnInputIsRefused) {
  struct Case {
    const char* row;
    std::vector<std::string> words;
    std::string says;
  };
  fs::copy_file("small.bdf", "SRC.OLD");
  fs::copy_file("small.bdf", "SRC.FNT");
  fs::create_symlink("NORMAL.FNT", "link.bdf");
  fs::create_hard_link("NORMAL.FNT", "hard.png");
  fs::copy_file("small.bdf", "LATE.OLD");
  fs::copy_file("NORMAL.FNT", "LATE.FNT");
  // clang-format off
  const std::string made_from = "the output would replace the font file it is made from";
  const std::vector<Case> cases = {
      {"export-bdf over its font",      {"export-bdf", "NORMAL", "NORMAL.FNT"},      made_from + " (NORMAL.FNT)"},
      {"export-bdf, case variant",      {"export-bdf", "NORMAL", "normal.fnt"},      made_from + " (NORMAL.FNT)"},
      {"export-bdf through a link",     {"export-bdf", "NORMAL", "link.bdf"},        made_from},
      {"export-bdf of a path",          {"export-bdf", "./NORMAL.FNT", "hard.png"},  made_from},
      {"sheet over its font",           {"sheet", "NORMAL", "NORMAL.FNT"},           made_from + " (NORMAL.FNT)"},
      {"sheet through a hard link",     {"sheet", "NORMAL", "hard.png", "--scale", "1"}, made_from},
      {"import from NAME.FNT",          {"import", "SRC.FNT", "SRC"},
       "the source is the font file the import writes (SRC.FNT)"},
      {"import from NAME.FNT, --force", {"import", "src.fnt", "src", "--force"},
       "the source is the font file the import writes (SRC.FNT)"},
      {"import from NAME.OLD, --force", {"import", "LATE.OLD", "LATE", "--force"},
       "the source is where the import keeps the old LATE.FNT (LATE.OLD)"},
  };
  // clang-format on
  const auto snapshot = [] {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::directory_iterator(".")) {
      files.emplace_back(entry.path().filename().string(),
                         entry.is_symlink() ? "link" : ReadFile(entry.path()));
    }
    std::sort(files.begin(), files.end());
    return files;
  };
  const auto before = snapshot();
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.row);
    const ToolRun run = FontTool(test_case.words);
    EXPECT_EQ(run.status, 1) << run.messages;
    EXPECT_NE(run.messages.find(test_case.says), std::string::npos) << run.messages;
    EXPECT_NE(run.messages.find("nothing was written"), std::string::npos) << run.messages;
    EXPECT_TRUE(snapshot() == before);
  }
  // An import from NAME.OLD where there is no NAME.FNT yet writes no
  // NAME.OLD: it goes on, and its source stays.
  fs::copy_file("small.bdf", "NEW.OLD");
  EXPECT_EQ(FontTool({"import", "NEW.OLD", "NEW"}).status, 0);
  EXPECT_TRUE(ReadFile("NEW.FNT") == small_);
  EXPECT_TRUE(ReadFile("NEW.OLD") == ReadFile("small.bdf"));
}

}  // namespace
}  // namespace querno::font_tool
