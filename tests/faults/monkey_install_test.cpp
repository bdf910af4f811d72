// The installer's monkey: seeded random keys (QUERNO_MONKEY_INSTALL_KEYS,
// 50,000 by default) typed into `install` headless, restarted from its own
// directory whenever it ends. The commands it runs are recorded and
// answered (mostly success, sometimes a failure or a program that cannot
// be started), free space is sometimes too little, and the destinations
// typed are made for real inside the sandbox. No crash, no escaping
// exception, no hang, and the break guard is given back at every end.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "host/dos_files/dos_error.h"
#include "host/dos_files/process.h"
#include "host/terminal/break_guard.h"
#include "install/installer.h"
#include "tests/faults/monkey_console.h"
#include "tests/faults/sandbox.h"

namespace faults {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kDefaultSeed = 19890101;

void WriteText(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The sandbox: the distribution disk in /disk (the installer, README and
// the three archives), and the drives A to D as directories.
void PrepareDisk(const fs::path& root) {
  fs::create_directories(root / "disk");
  for (const char* name : {"install", "README", "QUERNO1.PAK", "QUERNO2.PAK", "QUERNOX.PAK"}) {
    WriteText(root / "disk" / name, std::string(name) + "\n");
  }
  for (const char* drive : {"a", "b", "c", "d"}) fs::create_directories(root / drive);
}

// The installer's screens, by a text each shows.
// clang-format off
constexpr const char* kScreenMarks[][2] = {
  {"menu",                 "Enter selection [1-2]?"},
  {"drive",                "Install to which drive?"},
  {"invalid drive",        "Invalid drive or Drive does not exist."},
  {"not enough space",     "You do not have enough disk space on this drive."},
  {"subdirectory",         "Enter the complete name of the destination subdirectory:"},
  {"create it?",           "Would you like to have it created [Y or N]?"},
  {"cannot create",        "Error creating new directory."},
  {"summary",              "Press any key to begin Installation Process"},
  {"insert a disk",        "Please insert"},
  {"command failed",       "could not be"},
  {"closing",              "Thank you for using"},
};
// clang-format on

class CountingConsole : public MonkeyConsole {
 public:
  using MonkeyConsole::MonkeyConsole;
  int ReadKey(int timeout_ms) override {
    const std::string screen = ScreenLines(presented());
    for (const auto& mark : kScreenMarks) {
      if (ScreenShows(screen, mark[1])) ++seen[mark[0]];
    }
    return MonkeyConsole::ReadKey(timeout_ms);
  }
  std::map<std::string, long> seen;
};

struct Tally {
  long runs = 0;
  long completed = 0;
  long commands = 0;
  long guard_left_in_force = 0;
};

// `base` is the sandbox's root. Unshut (without root), no "." is typed, so
// that no destination can climb out of its drive with "..".
int RunInstallMonkey(const fs::path& base, bool shut_in, std::uint64_t seed, std::int64_t key_count,
                     int hang_seconds) {
  const std::string drives = "A=" + (base / "a").string() + ",B=" + (base / "b").string() +
                             ",C=" + (base / "c").string() + ",D=" + (base / "d").string() +
                             ",E=" + (base / "disk").string();
  ::setenv("QUERNO_DRIVES", drives.c_str(), 1);
  CountingConsole console(seed, key_count, KeyMix{.exclude_dot = !shut_in});
  HangWatchdog watchdog(console, seed, hang_seconds);
  Tally tally;
  for (;;) {
    fs::current_path(base / "disk");
    console.set_color(!console.Chance(15));
    install::Ui ui(console);
    host::BreakGuard guard;
    install::Installer installer(
        ui, guard,
        [&](const std::vector<std::string>& argv, const std::string& directory) {
          ++tally.commands;
          host::ProgramResult result;
          if (console.Chance(4)) {
            result.start_error = ENOENT;
            return result;
          }
          result.started = true;
          result.exit_status = console.Chance(5) ? 1 : 0;
          result.output = argv[0] + ": done\n";
          // A copy leaves README where it runs, an unpacking the program.
          if (result.exit_status == 0) {
            if (argv[0] == "cp") {
              fs::copy_file(argv[2], fs::path(directory) / "README");
            } else {
              WriteText(fs::path(directory) / "querno", "program\n");
            }
          }
          return result;
        },
        [&](int) -> std::int64_t {
          // clang-format off
          constexpr std::int64_t kFree[] = {1'000'000'000, 405'000, 404'999, 315'000, 95'000, 0, -1};
          // clang-format on
          std::size_t pick = 0;
          while (pick + 1 < std::size(kFree) && console.Chance(30)) ++pick;
          return kFree[pick];
        },
        (base / "disk" / "install").string());
    ++tally.runs;
    try {
      install::RunInstaller(installer);
      if (fs::exists(installer.target_host_dir + "/querno")) ++tally.completed;
    } catch (const host::ScriptExhausted&) {
      break;
    } catch (const std::exception& error) {
      std::fprintf(stderr,
                   "install monkey: an exception left the installer after key %lld (seed %llu): %s\n"
                   "last keys: %s\n%s\n",
                   static_cast<long long>(console.keys_given()), static_cast<unsigned long long>(seed),
                   error.what(), console.RecentKeys().c_str(), host::ScreenText(console.presented()).c_str());
      return 1;
    }
    if (guard.in_force()) ++tally.guard_left_in_force;
  }
  std::printf(
      "install monkey: %lld keys, %ld runs, %ld commands answered, %ld runs with the program in place\n",
      static_cast<long long>(console.keys_given()), tally.runs, tally.commands, tally.completed);
  std::printf("install monkey: keys read per screen:");
  for (const auto& mark : kScreenMarks) std::printf(" %s %ld;", mark[0], console.seen[mark[0]]);
  std::printf("\n");
  if (tally.guard_left_in_force > 0) {
    std::fprintf(stderr, "install monkey: %ld runs ended with Ctrl-C still ignored\n",
                 tally.guard_left_in_force);
    return 1;
  }
  return 0;
}

TEST(MonkeyInstall, RandomKeysNeverCrashOrHang) {
  const auto seed = static_cast<std::uint64_t>(EnvironmentNumber("QUERNO_MONKEY_SEED", kDefaultSeed));
  const std::int64_t keys = EnvironmentNumber("QUERNO_MONKEY_INSTALL_KEYS", 50'000);
  const int hang_seconds = static_cast<int>(EnvironmentNumber("QUERNO_MONKEY_HANG_SECONDS", 60));
  std::printf("install monkey: seed %llu, %lld keys\n", static_cast<unsigned long long>(seed),
              static_cast<long long>(keys));

  char pattern[] = "/tmp/install-monkey-XXXXXX";
  const fs::path root = ::mkdtemp(pattern);
  PrepareDisk(root);
  const std::optional<int> status = RunInSandbox(root, [&](const fs::path& base, bool shut_in) {
    if (!shut_in) std::printf("install monkey: no sandbox (it needs root): no \".\" is typed\n");
    return RunInstallMonkey(base, shut_in, seed, keys, hang_seconds);
  });
  ASSERT_TRUE(status.has_value()) << "fork failed";
  EXPECT_EQ(*status, 0) << "seed " << seed << ": the installer failed (see the output above)";

  // Where the typed destinations went: each under a drive, never beside
  // them through "..", nor anywhere the sandbox does not reach; and no
  // staging directory of an unpacking is left anywhere.
  long directories = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_directory()) continue;
    ++directories;
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.starts_with(".staging.")) << entry.path();
    if (entry.path().parent_path() == root) {
      EXPECT_TRUE(name == "a" || name == "b" || name == "c" || name == "d" || name == "disk" ||
                  name == "proc")
          << "a destination left its drive: " << entry.path();
    }
  }
  std::printf("install monkey: %ld directories in the sandbox afterwards\n", directories);
  if (!HasFailure()) fs::remove_all(root);
}

}  // namespace
}  // namespace faults
