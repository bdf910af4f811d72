// The monkey: 100,000 seeded random keys (QUERNO_MONKEY_KEYS) typed into
// querno headless from its title screen on, over every screen the keys
// lead to, restarting the program whenever it ends. No crash, no sanitizer
// report, no escaping exception, no hang (the watchdog), and afterwards
// every file the program wrote loads. QUERNO_MONKEY_SEED picks another
// stream; the seed is printed so that a failure can be run again.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "host/dos_files/dos_error.h"
#include "querno/screen/program_end.h"
#include "querno/shell/program.h"
#include "tests/faults/file_checks.h"
#include "tests/faults/monkey_console.h"
#include "tests/faults/sandbox.h"

namespace faults {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kDefaultSeed = 20261220;

// The screens the monkey is counted on, by a text each shows.
// clang-format off
constexpr const char* kScreenMarks[][2] = {
  {"title",              "Press <Enter> to start, or <F1> to customize"},
  {"main menu",          "1 - Print sideways"},
  {"exit question",      "Do you want to exit from Querno?"},
  {"print: file",        "File to be printed:"},
  {"print: magnify",     "Width magnification (1 to 5)"},
  {"print: margins",     "Number of glue lines"},
  {"ready to print",     "Ready to start printing"},
  {"print paused",       "Printing interrupted."},
  {"setup",              "Querno Setup"},
  {"font dimensions",    "Height of capital letters"},
  {"letter selection",   "Select a letter with the arrow keys."},
  {"letter editor",      "Enter: Exit and save letter"},
  {"font refused",       "is not a usable font"},
  {"version-1 notice",   "This font is still in the Version 1 format."},
  {"message box",        "Press a key."},
  {"message box",        "...Press any key."},
  {"message box",        "Correct and press any key."},
  {"printer prompt",     "Printer is not responding"},
};
// clang-format on

// Counts, at every key the program waits for, the screen it shows.
class CountingConsole : public MonkeyConsole {
 public:
  using MonkeyConsole::MonkeyConsole;
  int ReadKey(int timeout_ms) override {
    if (timeout_ms < 0) {
      const std::string screen = ScreenLines(presented());
      for (const auto& mark : kScreenMarks) {
        if (ScreenShows(screen, mark[1])) ++seen[mark[0]];
      }
    }
    return MonkeyConsole::ReadKey(timeout_ms);
  }
  std::map<std::string, long> seen;
};

void WriteText(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A version-1 font of 15 rows and 6 columns: records of 6 + 2 bytes a row,
// the header first, then one record per letter with "B" for a dot.
std::string Version1Font() {
  constexpr int kRows = 15;
  constexpr int kRecord = (6 + 2) * kRows;
  std::string bytes = "12  5   1   8   3   1   ";
  bytes.resize(kRecord, ' ');
  for (int code = 33; code <= 254; ++code) {
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < 6; ++column) bytes += ((code + row * column) % 3 == 0) ? 'B' : ' ';
      bytes += "\r\n";
    }
  }
  return bytes;
}

// The working directory the program starts in: the shipped fonts, a
// version-1 font (converted when first loaded) and one whose header is
// refused, and a few small text files of different shapes (short, wide,
// with form feeds and the end-of-file code, empty), small so that a print
// run under the sanitizers takes milliseconds. Returns the files that
// need not load afterwards as long as the program left them alone.
std::map<fs::path, std::string> PrepareWorkDirectory(const fs::path& work) {
  fs::create_directories(work);
  std::map<fs::path, std::string> planted;
  planted[work / "OLDSTYLE.FNT"] = Version1Font();
  planted[work / "BROKEN.FNT"] = "12  99  1   8   3   2   " + std::string(3000, '\x7f');
  for (const auto& [path, bytes] : planted) WriteText(path, bytes);
  for (const char* font : {"NORMAL.FNT", "SMALL.FNT", "MEDIUM.FNT", "LARGE.FNT"}) {
    fs::copy_file(fs::path(QUERNO_SOURCE_DIR) / "fonts" / font, work / font);
  }
  WriteText(work / "A.PRN", "Querno monkey test\r\nsecond line\r\n\tthird\r\n");
  std::string wide;
  for (int line = 0; line < 6; ++line) wide += std::string(190, static_cast<char>('a' + line)) + "\r\n";
  WriteText(work / "WIDE.PRN", wide);
  // Form feeds, a code 0 and the end-of-file code 26 (a std::string
  // literal: the code 0 is part of the text).
  using namespace std::string_literals;
  WriteText(work / "PAGES.PRN",
            "page one\r\n\x0cpage two\r\n\x0c\x0cpage four\x00 after nul\r\n\x1anot printed\r\n"s);
  WriteText(work / "EMPTY.PRN", "");
  WriteText(work / "HIGH.PRN", "\x80\x81\xb0\xb1\xdb\xfe\xff\x01\x02\x1b\x7f\r\n");
  // LPT2 is a printer that is switched off: Setup's port 2 leads to the
  // printer's prompt (port 3 to the error handler, see RunMonkey).
  ::mkfifo((work / "LPT2.FIFO").c_str(), 0600);
  return planted;
}

// The command line of the next start, from the key stream: mostly none,
// sometimes names and options, now and then /GO, which prints and ends.
std::vector<std::string> NextCommandLine(MonkeyConsole& console) {
  // clang-format off
  static const std::vector<std::vector<std::string>> kLines = {
    {"/m"}, {"A.PRN"}, {"WIDE.PRN", "SMALL", "/LM=0.2"}, {"PAGES.PRN", "/go"}, {"A.PRN", "LARGE", "/WM=2", "/GO"},
    {"/pw=abc", "/zz", "NOSUCH.PRN"}, {"/HM=9", "/LPP=300", "/DS"}, {"MISSING.PRN", "/go"},
  };
  // clang-format on
  if (console.Chance(75)) return {};
  std::size_t pick = 0;
  while (pick + 1 < kLines.size() && console.Chance(60)) ++pick;
  return kLines[pick];
}

// `base` is the sandbox's root. Shut in, every name resolves inside it;
// unshut, the work directory lies three levels below the test's own
// temporary directory and every drive letter maps into it, so that the
// names the monkey can type (eight characters for a font: "..\..\XX",
// "C:..\X") stay inside that directory too.
int RunMonkey(const fs::path& base, bool shut_in, std::uint64_t seed, std::int64_t key_count,
              int hang_seconds) {
  const fs::path work = base / "work";
  ::setenv("QUERNO_LPT1", (work / "LPT1.BIN").c_str(), 1);
  ::setenv("QUERNO_LPT2", (work / "LPT2.FIFO").c_str(), 1);
  // LPT3 names a file in a directory that does not exist: a print run
  // there ends in the error handler.
  ::setenv("QUERNO_LPT3", (base / "nonexistent" / "LPT3.OUT").c_str(), 1);
  if (shut_in) {
    ::unsetenv("QUERNO_DRIVES");
  } else {
    std::string drives;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      drives += std::string(drives.empty() ? "" : ",") + letter + "=" + (base / "drive").string();
    }
    fs::create_directories(base / "drive");
    ::setenv("QUERNO_DRIVES", drives.c_str(), 1);
  }
  fs::current_path(work);

  CountingConsole console(seed, key_count);
  console.set_polls_return_nothing(true);
  HangWatchdog watchdog(console, seed, hang_seconds);
  long starts = 0;
  std::map<int, long> ends;
  for (;;) {
    console.set_color(!console.Chance(10));
    // Now and then little memory for page text: wide pages print in
    // strips, or are too large to print.
    if (console.Chance(20)) {
      ::setenv("QUERNO_TEXT_MEMORY", console.Chance(50) ? "25000" : "19100", 1);
    } else {
      ::unsetenv("QUERNO_TEXT_MEMORY");
    }
    querno::Program program(console, NextCommandLine(console));
    ++starts;
    try {
      querno::Start(program);
    } catch (const querno::ProgramEnd& end) {
      ++ends[end.status];
      continue;
    } catch (const host::ScriptExhausted&) {
      break;
    } catch (const std::exception& error) {
      std::fprintf(
          stderr, "monkey: an exception left the program after key %lld (seed %llu): %s\nlast keys: %s\n%s\n",
          static_cast<long long>(console.keys_given()), static_cast<unsigned long long>(seed), error.what(),
          console.RecentKeys().c_str(), host::ScreenText(console.presented()).c_str());
      return 1;
    }
  }
  std::printf("monkey: %lld keys, %lld reads, %ld starts;", static_cast<long long>(console.keys_given()),
              static_cast<long long>(console.reads()), starts);
  for (const auto& [status, count] : ends) std::printf(" %ld ended with status %d;", count, status);
  std::printf("\nmonkey: keys read per screen:");
  std::string last;
  for (const auto& mark : kScreenMarks) {
    if (mark[0] != last) std::printf(" %s %ld;", mark[0], console.seen[mark[0]]);
    last = mark[0];
  }
  std::printf("\n");
  return 0;
}

TEST(MonkeyQuerno, RandomKeysLeaveEveryFileWhole) {
  const auto seed = static_cast<std::uint64_t>(EnvironmentNumber("QUERNO_MONKEY_SEED", kDefaultSeed));
  const std::int64_t keys = EnvironmentNumber("QUERNO_MONKEY_KEYS", 100'000);
  const int hang_seconds = static_cast<int>(EnvironmentNumber("QUERNO_MONKEY_HANG_SECONDS", 60));
  std::printf("monkey: seed %llu, %lld keys\n", static_cast<unsigned long long>(seed),
              static_cast<long long>(keys));

  char pattern[] = "/tmp/querno-monkey-XXXXXX";
  const fs::path top = ::mkdtemp(pattern);
  const fs::path root = top / "a" / "b" / "c";
  const std::map<fs::path, std::string> planted = PrepareWorkDirectory(root / "work");
  const std::optional<int> status = RunInSandbox(root, [&](const fs::path& base, bool shut_in) {
    if (!shut_in) std::printf("monkey: no sandbox (it needs root): the run stays in %s\n", base.c_str());
    return RunMonkey(base, shut_in, seed, keys, hang_seconds);
  });
  ASSERT_TRUE(status.has_value()) << "fork failed";
  EXPECT_EQ(*status, 0) << "seed " << seed << ": the program failed (see the output above)";

  const std::vector<std::string> problems = CheckWrittenFiles(top, planted);
  for (const std::string& problem : problems) ADD_FAILURE() << "seed " << seed << ": " << problem;
  const FileCounts counts = CountWrittenFiles(top);
  std::printf("monkey: left %d settings files, %d fonts, %d backups, %d samples\n", counts.settings,
              counts.fonts, counts.backups, counts.samples);
  if (!HasFailure()) fs::remove_all(top);
}

}  // namespace
}  // namespace faults
