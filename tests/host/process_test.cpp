/*
 * Runs real child programs such as printf and sh through RunProgram and compares the captured
 * output, exit status and start error with known values. Two further tests check the execute bits
 * set by MakeExecutable and the path found by OwnProgramPath. The tests do not depend on one
 * another, but they need the usual POSIX shell tools.
 */
#include "host/dos_files/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace host {
namespace {

namespace fs = std::filesystem;

TEST(RunProgram, ArgumentsReachTheProgramUntouchedByAnyShell) {
  // Each of these would make a shell run something or split the word.
  const std::vector<std::string> hostile = {
      "a b", "x; touch /tmp/pwned_process_test", "$(id)", "`id`", "'\"", "*", "~", "-n"};
  // printf reuses its format until its arguments run out, so the one format puts each argument in
  // brackets on a line of its own. The doubled backslash leaves the newline escape for printf
  // itself to expand.
  std::vector<std::string> argv = {"printf", "[%s]\\n"};
  argv.insert(argv.end(), hostile.begin(), hostile.end());
  const ProgramResult result = RunProgram(argv);
  ASSERT_TRUE(result.started);
  EXPECT_EQ(result.exit_status, 0);
  std::string expected;
  for (const std::string& arg : hostile) expected += "[" + arg + "]\n";
  EXPECT_EQ(result.output, expected);
  EXPECT_FALSE(fs::exists("/tmp/pwned_process_test"));
}

TEST(RunProgram, CapturesBothStreamsAndTheExitCode) {
  const ProgramResult result = RunProgram({"sh", "-c", "echo out; echo err >&2; exit 3"});
  ASSERT_TRUE(result.started);
  EXPECT_EQ(result.exit_status, 3);
  EXPECT_EQ(result.output, "out\nerr\n");
}

TEST(RunProgram, RunsInTheWorkingDirectoryGivenWithNoInput) {
  const ProgramResult result = RunProgram({"sh", "-c", "pwd; cat; echo end"}, "/");
  ASSERT_TRUE(result.started);
  EXPECT_EQ(result.output, "/\nend\n") << "standard input is /dev/null";
}

TEST(RunProgram, AProgramThatDoesNotExistIsNotStarted) {
  const ProgramResult result = RunProgram({"querno-no-such-program"});
  EXPECT_FALSE(result.started);
  EXPECT_NE(result.start_error, 0);
}

TEST(RunProgram, ASignalEndingTheProgramIsReported) {
  const ProgramResult result = RunProgram({"sh", "-c", "kill -TERM $$"});
  ASSERT_TRUE(result.started);
  // A death by signal is reported in the shell's manner as 128 plus the signal number; SIGTERM is
  // 15, so 143.
  EXPECT_EQ(result.exit_status, 128 + 15);
}

TEST(MakeExecutable, AddsExecuteWhereReadIs) {
  const fs::path file = fs::temp_directory_path() / "querno_make_executable_test";
  std::ofstream(file) << "x";
  for (const auto& [before, after] :
       std::vector<std::pair<int, int>>{{0644, 0755}, {0600, 0700}, {0640, 0750}}) {
    fs::permissions(file, fs::perms(before));
    // Execute is the read bits shifted right by two: 0640 has the read bits 0440, which give 0110
    // and so 0750.
    MakeExecutable(file.string());
    EXPECT_EQ(static_cast<int>(fs::status(file).permissions()), after) << std::oct << before;
  }
  fs::remove(file);
}

TEST(OwnProgramPath, IsThisTestProgram) {
  const std::string path = OwnProgramPath();
  EXPECT_TRUE(path.starts_with("/"));
  EXPECT_TRUE(path.ends_with("/host_tests")) << path;
}

}  // namespace
}  // namespace host
