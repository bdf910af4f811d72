// A user who tries to break the files querno keeps: a settings file or a
// font made read-only or replaced by a symbolic link, then saved by Setup
// or changed by the font screens; two resizes at once in one directory; a
// resize cut short by SIGTERM or kill -9 at each of its steps (querno's own
// Start with scripted keys, or its resize in a child process, in a
// directory of the test's own).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/terminal/keys.h"
#include "host/terminal/scripted_console.h"
#include "querno/font_screens/font_dimensions_screen.h"
#include "querno/fonts/font_file.h"
#include "querno/printing/print_run.h"
#include "querno/screen/program_end.h"
#include "querno/shell/menu_actions.h"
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
  for (const Case& test_case : cases) {
    test_support::TempDirectory dir("querno-read-only");
    SetUp();
    if (test_case.link) MakeLink(test_case.file);
    MakeReadOnly(fs::canonical(test_case.file));
    const std::string before = ReadFile(test_case.file);
    WatchingConsole watching;
    EXPECT_EQ(RunQuerno(watching, test_case.keys), -1) << test_case.row;
    EXPECT_TRUE(watching.Showed(kWriteProtected)) << test_case.row;
    EXPECT_NE(watching.screens.back().find(kMainMenu), std::string::npos) << test_case.row << "\n"
                                                                          << watching.screens.back();
    EXPECT_EQ(ReadFile(test_case.file), before) << test_case.row;
    EXPECT_EQ(fs::is_symlink(test_case.file), test_case.link) << test_case.row;
    EXPECT_FALSE(fs::exists("NORMAL.OLD")) << test_case.row;
    for (const std::string& problem : CheckWrittenFiles(dir.path()))
      ADD_FAILURE() << test_case.row << ": " << problem;
  }
}

TEST_F(FileAttackTest, ALinkedSettingsFileIsSavedThroughTheLink) {
  MakeLink("QUERNO.PRO");
  EXPECT_EQ(RunQuerno(console, kSetupSave), -1);
  EXPECT_FALSE(console.Showed(kWriteProtected));
  EXPECT_TRUE(fs::is_symlink("QUERNO.PRO"));
  EXPECT_NE(ReadFile("shared/QUERNO.PRO").find("PAPER WIDTH  8.5\r\n"), std::string::npos)
      << "saved by Setup";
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

// --- Two resizes at once -----------------------------------------------

// Another program holds the directory's resize lock. Before, both resizes
// wrote TEMPFONT.$$$ and one font could end with the other's letters.
TEST_F(FileAttackTest, AResizeWhileAnotherHoldsTheLockChangesNothing) {
  const int other = ::open("TEMPFONT.$$$", O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  const std::string before = ReadFile("NORMAL.FNT");
  EXPECT_EQ(RunQuerno(console, kFontResize), -1);
  ::close(other);
  EXPECT_TRUE(console.Showed("Another Querno is changing a font in this directory. Press a key."));
  // After the key, the dimensions screen starts again at field A.
  EXPECT_NE(console.screens.back().find("Name of the font to be modified"), std::string::npos);
  EXPECT_EQ(ReadFile("NORMAL.FNT"), before);
  EXPECT_FALSE(fs::exists("NORMAL.OLD"));
}

// Waits for one byte on `fd`.
void Await(int fd) {
  char byte = 0;
  while (::read(fd, &byte, 1) < 0) {
  }
}
void Signal(int fd) {
  (void)::write(fd, "x", 1);
}

// Two processes in one directory: the first stops in the middle of its
// resize (NAME.FNT already set aside), the second tries to resize another
// font meanwhile and is refused; the first then finishes with its own
// letters.
TEST_F(FileAttackTest, TwoProcessesResizeOneAfterTheOther) {
  fs::copy_file(test_support::ShippedFont("SMALL"), "SMALL.FNT");
  const std::string small_before = ReadFile("SMALL.FNT");
  const querno::Font normal = querno::ParseFont(ReadFile("NORMAL.FNT")).font;
  int to_parent[2];
  int to_child[2];
  ASSERT_EQ(::pipe(to_parent), 0);
  ASSERT_EQ(::pipe(to_child), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    querno::Font font = normal;
    const bool done =
        querno::ResizeFont("NORMAL", font, querno::FontHeader{14, 5, 1, 8, 3}, [&](querno::ResizeStep step) {
          if (step != querno::ResizeStep::kSetAside) return;
          Signal(to_parent[1]);
          Await(to_child[0]);
        });
    ::_exit(done ? 0 : 3);
  }
  Await(to_parent[0]);
  querno::Font small = querno::ParseFont(small_before).font;
  EXPECT_FALSE(querno::ResizeFont("SMALL", small, querno::FontHeader{9, 4, 1, 5, 2}));
  EXPECT_EQ(ReadFile("SMALL.FNT"), small_before);
  EXPECT_FALSE(fs::exists("SMALL.OLD"));
  Signal(to_child[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const querno::ParsedFont resized = querno::ParseFont(ReadFile("NORMAL.FNT"));
  ASSERT_TRUE(resized.ok());
  EXPECT_EQ(querno::Rows(resized.font.header), 17);
  // Its own letters: the top rows of every letter as they were.
  const querno::Glyph a_before = querno::GetGlyph(normal, 'A');
  const querno::Glyph a_after = querno::GetGlyph(resized.font, 'A');
  for (int row = 0; row < 15; ++row) {
    for (int column = 0; column < 6; ++column) {
      EXPECT_EQ(a_after.At(row, column), a_before.At(row, column)) << row << "," << column;
    }
  }
  // The second resize, now that the first is done, goes through.
  EXPECT_TRUE(querno::ResizeFont("SMALL", small, querno::FontHeader{9, 4, 1, 5, 2}));
  for (const std::string& problem : CheckWrittenFiles(dir_.path())) ADD_FAILURE() << problem;
  ::close(to_parent[0]);
  ::close(to_parent[1]);
  ::close(to_child[0]);
  ::close(to_child[1]);
}

// --- A resize cut short ---------------------------------------------------

const char* StepName(querno::ResizeStep step) {
  switch (step) {
    case querno::ResizeStep::kLocked:
      return "locked";
    case querno::ResizeStep::kSetAside:
      return "NAME.FNT set aside as NAME.OLD";
    case querno::ResizeStep::kScratchWritten:
      return "TEMPFONT.$$$ written";
    case querno::ResizeStep::kReadBack:
      return "letters read back";
    case querno::ResizeStep::kFontWriting:
      return "new NAME.FNT being written";
    case querno::ResizeStep::kFontWritten:
      return "new NAME.FNT in place";
  }
  return "?";
}

// The signal table: SIGTERM and kill -9 at each step of a resize, which runs
// in a child process. SIGTERM waits until the resize is whole; kill -9
// cannot wait, and what it leaves is put right at the next start-up. Before:
// SIGTERM between the rename and the new NAME.FNT left only NAME.OLD, so
// the font dropped out of every list, and kill -9 left the hidden
// temporary file of the new font.
TEST_F(FileAttackTest, SignalsAtEveryStepOfAResize) {
  const std::string original = ReadFile("NORMAL.FNT");
  const querno::Font normal = querno::ParseFont(original).font;
  const querno::FontHeader bigger{14, 5, 1, 8, 3};
  std::string resized_bytes;
  {
    test_support::TempDirectory plain("querno-resize-plain");
    WriteFile("NORMAL.FNT", original);
    querno::Font font = normal;
    ASSERT_TRUE(querno::ResizeFont("NORMAL", font, bigger));
    resized_bytes = ReadFile("NORMAL.FNT");
  }
  const querno::ResizeStep steps[] = {
      querno::ResizeStep::kLocked,   querno::ResizeStep::kSetAside,    querno::ResizeStep::kScratchWritten,
      querno::ResizeStep::kReadBack, querno::ResizeStep::kFontWriting, querno::ResizeStep::kFontWritten,
  };
  for (const int signal_number : {SIGTERM, SIGKILL}) {
    for (const querno::ResizeStep at : steps) {
      const std::string row =
          std::string(signal_number == SIGTERM ? "SIGTERM" : "kill -9") + " at " + StepName(at);
      test_support::TempDirectory dir("querno-resize-signal");
      WriteFile("NORMAL.FNT", original);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        querno::Font font = normal;
        querno::ResizeFont("NORMAL", font, bigger, [&](querno::ResizeStep step) {
          if (step == at) ::raise(signal_number);
        });
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << row << ": status " << status;
      if (signal_number == SIGTERM) {
        // The resize finished before the signal took effect.
        EXPECT_EQ(ReadFile("NORMAL.FNT"), resized_bytes) << row;
        EXPECT_EQ(ReadFile("NORMAL.OLD"), original) << row;
        for (const std::string& problem : CheckWrittenFiles(dir.path()))
          ADD_FAILURE() << row << ": " << problem;
        continue;
      }
      // The next start-up puts right what the killed resize left.
      querno::TidyWorkDirectory();
      const std::string font_now = ReadFile("NORMAL.FNT");
      EXPECT_TRUE(font_now == original || font_now == resized_bytes) << row << ": NORMAL.FNT is neither font";
      EXPECT_TRUE(!fs::exists("NORMAL.OLD") || ReadFile("NORMAL.OLD") == original) << row;
      for (const std::string& problem : CheckWrittenFiles(dir.path()))
        ADD_FAILURE() << row << ": " << problem;
    }
  }
}

// A font left only as NAME.OLD (a resize killed between its rename and its
// new NAME.FNT) is given back at start-up and when a font is looked up.
// Before: the font was in no list, and /GO said it was not on the disk.
TEST_F(FileAttackTest, ALoneOldFontIsGivenBack) {
  const std::string original = ReadFile("NORMAL.FNT");
  struct Case {
    const char* row;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"start-up, Change a font",
       [this] {
         EXPECT_EQ(RunQuerno(console, {keys::kEnter, '2', keys::kF10}), -1);
         EXPECT_TRUE(console.Showed(kLetterSelection));
       }},
      {"font look-up of a /GO print run",
       [] {
         WriteFile("T.PRN", "abc\r\n");
         ::setenv("QUERNO_LPT1", "OUT.BIN", 1);
         host::ScriptedConsole quiet;
         querno::Program program(quiet, {"T.PRN", "NORMAL", "/GO"});
         querno::PrepareRecords(program);
         querno::PrintContext context = querno::ContextOf(program);
         std::ostringstream messages;
         EXPECT_EQ(querno::RunGo(context, false, messages), 0) << messages.str();
         ::unsetenv("QUERNO_LPT1");
         EXPECT_FALSE(ReadFile("OUT.BIN").empty());
       }},
  };
  for (const Case& test_case : cases) {
    test_support::TempDirectory dir("querno-lone-old");
    WriteFile("NORMAL.OLD", original);
    test_case.run();
    EXPECT_EQ(ReadFile("NORMAL.FNT"), original) << test_case.row;
    EXPECT_EQ(ReadFile("NORMAL.OLD"), original) << test_case.row;
  }
}

// Hidden temporary files of the program's own pattern that no live process
// holds are removed at start-up; one still being written (held) stays, and
// so do files of other patterns. Before: they stayed for ever.
TEST_F(FileAttackTest, StaleTemporaryFilesAreRemovedAtStartUp) {
  const std::vector<std::string> stale = {".NORMAL.FNT.Ab12Cd", ".QUERNO.PRO.zz99YY", ".NORMAL.OLD.q1w2e3",
                                          "TEMPFONT.$$$"};
  const std::vector<std::string> kept = {".NORMAL.FNT.Held00", ".notes.txt.Ab12Cd", ".NORMAL.FNT.toolong7",
                                         "notes.FNT.Ab12Cd"};
  for (const std::string& name : stale) WriteFile(name, "half");
  for (const std::string& name : kept) WriteFile(name, "mine");
  const int held = ::open(".NORMAL.FNT.Held00", O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(RunQuerno(console, {keys::kEsc}), 0);
  ::close(held);
  for (const std::string& name : stale) EXPECT_FALSE(fs::exists(name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(name)) << name;
}

}  // namespace
}  // namespace faults
