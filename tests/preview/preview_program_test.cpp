// querno-preview's pictures replace their files: never the stream they are
// drawn from. Before, `querno-preview s.pdf -o s.pdf` drew the stream and
// then put the PDF in its place, and so through a link, a later PNG page
// or standard input read from the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/preview/png_decode.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/temp_directory.h"

namespace preview {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::ReadFile;

// Every file of the current directory (a link as what it leads to).
std::vector<std::pair<std::string, std::string>> Snapshot() {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name == "child.out" || name == "child.err") continue;
    files.emplace_back(
        name, entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string() : ReadFile(entry.path()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(PreviewProgram, PicturesNeverReplaceTheirStream) {
  // Two sheets of a few letters: the stream any printer would take.
  const std::string stream = "\x1b@Sheet one\r\n\fSheet two\r\n\f";
  struct Case {
    const char* row;
    std::function<void()> set_up;
    std::vector<std::string> args;
    const char* standard_input;  // a file read as standard input, or nullptr
    bool refused;
  };
  // clang-format off
  const Case cases[] = {
    {"the stream as the PDF",       [] {},                                        {"s.pdf", "-o", "s.pdf"}, nullptr, true},
    {"the stream as the PNG, case", [] {},                                        {"s.png", "-o", "S.PNG"}, nullptr, true},
    {"a link to the stream",        [] { fs::create_symlink("s.prn", "l.pdf"); }, {"s.prn", "-o", "l.pdf"}, nullptr, true},
    {"a hard link to the stream",   [] { fs::create_hard_link("s.prn", "h.pdf"); }, {"s.prn", "-o", "h.pdf"}, nullptr, true},
    {"the stream as a later page",  [] {},                                        {"o-2.png", "-o", "o.png"}, nullptr, true},
    {"a later page a link",         [] { fs::create_symlink("s.prn", "o-7.png"); }, {"s.prn", "-o", "o.png"}, nullptr, true},
    {"standard input from the PDF", [] {},                                        {"-", "-o", "s.pdf"}, "s.pdf", true},
    {"a page past --max-pages",     [] { fs::create_symlink("s.prn", "o-3.png"); },
     {"s.prn", "-o", "o.png", "--max-pages", "2"}, nullptr, false},
    {"a copy of the stream",        [] { fs::copy_file("s.prn", "o.png"); },      {"s.prn", "-o", "o.png"}, nullptr, false},
    {"standard input from a copy",  [] {},                                        {"-", "-o", "s.pdf"}, "c.prn", false},
  };
  // clang-format on
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.row);
    test_support::TempDirectory dir("querno-preview-own");
    const std::string stream_file = test_case.args[0] == "-" ? test_case.standard_input : test_case.args[0];
    test_support::WriteFile(stream_file, stream);
    if (stream_file != "s.prn") test_support::WriteFile("s.prn", stream);
    test_case.set_up();
    const auto before = Snapshot();
    int input = -1;
    if (test_case.standard_input != nullptr) input = ::open(test_case.standard_input, O_RDONLY | O_CLOEXEC);
    std::vector<std::string> argv{QUERNO_PREVIEW_PROGRAM};
    argv.insert(argv.end(), test_case.args.begin(), test_case.args.end());
    ChildProcess child(argv, {}, input);
    if (input >= 0) ::close(input);
    const std::optional<int> status = child.WaitFor(30s);
    ASSERT_TRUE(status.has_value());
    if (test_case.refused) {
      EXPECT_EQ(ChildProcess::ShellStatus(*status), 1);
      EXPECT_NE(ReadFile("child.err").find("would replace the stream"), std::string::npos)
          << ReadFile("child.err");
      EXPECT_TRUE(Snapshot() == before);
    } else {
      EXPECT_EQ(ChildProcess::ShellStatus(*status), 0) << ReadFile("child.err");
      EXPECT_EQ(ReadFile(stream_file), stream);
    }
  }
}

// A stream of many sheets (more than are put in place at once): every page
// is a whole picture in its place, a page that exists in another case is
// replaced where it is, a page past the last stays, and no temporary file
// is left.
TEST(PreviewProgram, ManyPngPagesAreEachWholeInTheirPlaces) {
  test_support::TempDirectory dir("querno-preview-pages");
  constexpr int kSheets = 130;
  std::string stream;
  for (int sheet = 1; sheet <= kSheets; ++sheet) stream += "Sheet " + std::to_string(sheet) + "\r\n\f";
  test_support::WriteFile("s.prn", stream);
  test_support::WriteFile("OUT-7.PNG", "old");
  test_support::WriteFile("out-200.png", "keep");
  ChildProcess child({QUERNO_PREVIEW_PROGRAM, "s.prn", "-o", "out.png", "--dpi", "30"});
  const std::optional<int> status = child.WaitFor(60s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(ChildProcess::ShellStatus(*status), 0) << ReadFile("child.err");
  EXPECT_EQ(ReadFile("child.out"), "130 pages written to out.png ... out-130.png\n");
  for (int sheet = 1; sheet <= kSheets; ++sheet) {
    const std::string name = sheet == 1   ? "out.png"
                             : sheet == 7 ? "OUT-7.PNG"
                                          : "out-" + std::to_string(sheet) + ".png";
    const auto picture = testing::DecodePng(ReadFile(name));
    ASSERT_TRUE(picture.has_value()) << name;
    EXPECT_EQ(picture->width, 255) << name;  // 8.5 by 11 inches at 30 dpi
    EXPECT_EQ(picture->height, 330) << name;
  }
  EXPECT_FALSE(fs::exists("out-7.png"));
  EXPECT_FALSE(fs::exists("out-131.png"));
  EXPECT_EQ(ReadFile("out-200.png"), "keep");
  for (const auto& entry : fs::directory_iterator(".")) {
    EXPECT_NE(entry.path().filename().string().front(), '.') << "left " << entry.path();
  }
}

// Pages of a stream that comes slowly take their places as the stream
// comes, not when it ends.
TEST(PreviewProgram, PngPagesOfASlowStreamAppearAsTheyEnd) {
  test_support::TempDirectory dir("querno-preview-slow");
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);  // the child holds no writing end of its own
  ChildProcess child({QUERNO_PREVIEW_PROGRAM, "-", "-o", "out.png", "--dpi", "30"}, {}, ends[0]);
  ::close(ends[0]);
  const std::string sheets = "one\ftwo\f";
  ASSERT_EQ(::write(ends[1], sheets.data(), sheets.size()), static_cast<ssize_t>(sheets.size()));
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!fs::exists("out-2.png") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(fs::exists("out.png"));
  EXPECT_TRUE(fs::exists("out-2.png"));
  EXPECT_FALSE(child.WaitFor(0ms).has_value()) << "ended before its stream";
  ::close(ends[1]);
  const std::optional<int> status = child.WaitFor(30s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(ChildProcess::ShellStatus(*status), 0) << ReadFile("child.err");
  EXPECT_TRUE(testing::DecodePng(ReadFile("out-2.png")).has_value());
}

}  // namespace
}  // namespace preview
