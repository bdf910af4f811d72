// Signals that end the program while a preview is drawn: the preview
// (querno-preview, and querno printing to a "preview:" port) stops at once,
// leaves no temporary file and ends with the signal (a shell sees 128 + the
// signal), however long the stream.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/temp_directory.h"

namespace preview {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_literals;
using test_support::ChildProcess;

// Names in the directory that start with "." (the temporary files of the
// program's own pattern, ".NAME.XXXXXX").
std::vector<std::string> HiddenFiles(const fs::path& dir) {
  std::vector<std::string> hidden;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.front() == '.') hidden.push_back(name);
  }
  return hidden;
}

// A text of `pages` pages of 60 lines of 132 columns.
std::string LongText(int pages) {
  std::string line;
  for (int i = 0; line.size() < 132; ++i) line += "Sideways " + std::to_string(i) + " ";
  line.resize(132);
  line += "\r\n";
  std::string text;
  for (int i = 0; i < pages * 60; ++i) text += line;
  return text;
}

struct Case {
  const char* what;
  bool querno;       // querno /GO to a "preview:" port, else querno-preview
  const char* file;  // the picture file
};

class PreviewSignalsTest : public ::testing::TestWithParam<int> {
 protected:
  test_support::TempDirectory dir_{"querno-preview-signals"};
};

TEST_P(PreviewSignalsTest, EndsAtOnceWithNoTemporaryFileLeft) {
  const int signal_number = GetParam();
  // clang-format off
  const Case cases[] = {
    {"querno-preview on a stream that never ends, PDF", false, "x.pdf"},
    {"querno-preview on a stream that never ends, PNG", false, "x.png"},
    {"querno /GO to preview:x.pdf",                     true,  "x.pdf"},
    {"querno /GO to preview:x.png",                     true,  "x.png"},
  };
  // clang-format on
  fs::copy_file(test_support::ShippedFont("NORMAL"), dir_.path() / "NORMAL.FNT");
  test_support::WriteFile(dir_.path() / "LONG.PRN", LongText(500));
  for (const Case& test_case : cases) {
    SCOPED_TRACE(::testing::Message() << test_case.what << ", signal " << signal_number);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::optional<ChildProcess> child;
    if (test_case.querno) {
      child.emplace(std::vector<std::string>{QUERNO_PROGRAM, "LONG.PRN", "NORMAL", "/GO"},
                    std::vector<std::string>{std::string("QUERNO_LPT1=preview:") + test_case.file});
    } else {
      // The stream: a few sheets, then nothing more for as long as the
      // pipe stays open.
      child.emplace(std::vector<std::string>{QUERNO_PREVIEW_PROGRAM, "-", "-o", test_case.file},
                    std::vector<std::string>{}, ends[0]);
      const std::string sheets = "one\ftwo\f\x1bL\x03\x00\x7f\x7f\x7f\r\n"s;
      ASSERT_EQ(::write(ends[1], sheets.data(), sheets.size()), static_cast<ssize_t>(sheets.size()));
    }
    ::close(ends[0]);
    std::this_thread::sleep_for(300ms);
    ASSERT_FALSE(child->WaitFor(0ms).has_value()) << "ended before the signal";
    child->Signal(signal_number);
    const std::optional<int> status = child->WaitFor(1000ms);
    ::close(ends[1]);
    ASSERT_TRUE(status.has_value()) << "still running a second after the signal";
    EXPECT_EQ(ChildProcess::ShellStatus(*status), 128 + signal_number);
    EXPECT_EQ(HiddenFiles(dir_.path()), std::vector<std::string>{});
    // An unfinished PDF never takes the place of a file.
    if (fs::path(test_case.file).extension() == ".pdf") {
      EXPECT_FALSE(fs::exists(dir_.path() / test_case.file));
    }
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      if (entry.path().extension() == ".png") fs::remove(entry.path());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, PreviewSignalsTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& signal) {
                           return std::string(sigabbrev_np(signal.param));
                         });

// querno killed outright (SIGKILL, which it cannot see): querno-preview
// finds its input ended without the mark that the run was whole, and
// leaves no PDF (an earlier one stays) and no temporary file.
TEST(PreviewSignals, QuernoKilledLeavesNoPdf) {
  test_support::TempDirectory dir("querno-preview-kill");
  fs::copy_file(test_support::ShippedFont("NORMAL"), dir.path() / "NORMAL.FNT");
  test_support::WriteFile(dir.path() / "LONG.PRN", LongText(500));
  test_support::WriteFile(dir.path() / "x.pdf", "earlier");
  {
    ChildProcess querno({QUERNO_PROGRAM, "LONG.PRN", "NORMAL", "/GO"}, {"QUERNO_LPT1=preview:x.pdf"});
    std::this_thread::sleep_for(300ms);
    querno.Signal(SIGKILL);
    ASSERT_TRUE(querno.WaitFor(1000ms).has_value());
  }
  // querno-preview ends on its own once it has read what the pipe held.
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (!HiddenFiles(dir.path()).empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(HiddenFiles(dir.path()), std::vector<std::string>{});
  EXPECT_EQ(test_support::ReadFile(dir.path() / "x.pdf"), "earlier");
}

// The stream of the issue: /dev/zero is read for ever (NUL prints
// nothing), so only a signal ends it.
TEST(PreviewSignals, DevZeroStopsOnSigterm) {
  test_support::TempDirectory dir("querno-preview-zero");
  ChildProcess child({QUERNO_PREVIEW_PROGRAM, "/dev/zero", "-o", "x.pdf"});
  std::this_thread::sleep_for(300ms);
  child.Signal(SIGTERM);
  const std::optional<int> status = child.WaitFor(1000ms);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(ChildProcess::ShellStatus(*status), 143);
  EXPECT_EQ(HiddenFiles(dir.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace preview
