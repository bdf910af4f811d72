#include "host/dos_files/text_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "host/dos_files/dos_error.h"
#include "host/dos_files/dos_files.h"
#include "tests/support/files.h"
#include "tests/support/temp_directory.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// TMPDIR set to `value` for the life of the object.
class TmpdirAs {
 public:
  explicit TmpdirAs(const std::string& value) {
    if (const char* old = std::getenv("TMPDIR")) saved_ = old;
    had_ = std::getenv("TMPDIR") != nullptr;
    ::setenv("TMPDIR", value.c_str(), 1);
  }
  ~TmpdirAs() {
    if (had_) {
      ::setenv("TMPDIR", saved_.c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  TmpdirAs(const TmpdirAs&) = delete;
  TmpdirAs& operator=(const TmpdirAs&) = delete;

 private:
  std::string saved_;
  bool had_ = false;
};

// Standard input replaced by `fd` for the life of the object.
class StandardInputAs {
 public:
  explicit StandardInputAs(int fd) : saved_(::dup(STDIN_FILENO)) { ::dup2(fd, STDIN_FILENO); }
  ~StandardInputAs() {
    ::dup2(saved_, STDIN_FILENO);
    ::close(saved_);
  }
  StandardInputAs(const StandardInputAs&) = delete;
  StandardInputAs& operator=(const StandardInputAs&) = delete;

 private:
  int saved_;
};

// A text of `size` bytes that differ from one position to the next.
std::string Text(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i * 7 % 26);
  return text;
}

// A FIFO is read once, to its end, into a file without a name: every byte
// can be read at its position, as often as wanted, and nothing is left in
// TMPDIR.
TEST(SpoolText, AStreamIsReadToItsEndAndLeavesNothingBehind) {
  test_support::TempDirectory dir{"text_stream_test"};
  fs::create_directory("scratch");
  const TmpdirAs tmpdir((dir.path() / "scratch").string());
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  EXPECT_TRUE(IsStreamText("fifo"));
  const std::string text = Text(300'000);  // more than one read of the copy
  std::thread writer([&] { test_support::WriteFile("fifo", text); });
  const InputFile file = SpoolText("fifo");
  writer.join();
  ASSERT_EQ(file.Length(), static_cast<std::int64_t>(text.size()));
  EXPECT_EQ(file.ReadAt(299'990, 100), text.substr(299'990));
  EXPECT_EQ(file.ReadAt(0, 10), text.substr(0, 10));
  EXPECT_EQ(file.ReadAt(65'530, 20), text.substr(65'530, 20));
  EXPECT_TRUE(fs::is_empty(dir.path() / "scratch"));
}

// Standard input that is a regular file read from its start is read where
// it is (what is added to the file later is there too); one read from
// elsewhere is copied from where it stands.
TEST(SpoolText, StandardInputThatIsAFileAtItsStartIsReadWhereItIs) {
  test_support::TempDirectory dir{"text_stream_test"};
  test_support::WriteFile("text", "0123456789");
  const int fd = ::open("text", O_RDONLY);
  ASSERT_GE(fd, 0);
  {
    const StandardInputAs redirect(fd);
    EXPECT_TRUE(IsStreamText(kStandardInputName));
    const InputFile file = SpoolText(kStandardInputName);
    {
      std::FILE* append = std::fopen("text", "ab");
      std::fputs("+more", append);
      std::fclose(append);
    }
    EXPECT_EQ(file.ReadAt(0, 100), "0123456789+more");
    ASSERT_EQ(::lseek(STDIN_FILENO, 4, SEEK_SET), 4);
    const InputFile rest = SpoolText(kStandardInputName);
    EXPECT_EQ(rest.ReadAt(0, 100), "456789+more");
  }
  ::close(fd);
}

// A descriptor (the CUPS filter's standard input) where TMPDIR can hold no
// file: the copy is kept in memory, and the descriptor stays open.
TEST(SpoolText, WhereTmpdirHoldsNoFileADescriptorIsCopiedIntoMemory) {
  test_support::TempDirectory dir{"text_stream_test"};
  const TmpdirAs tmpdir((dir.path() / "no such folder").string());
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string text = Text(200'000);
  std::thread writer([&] {
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t put = ::write(ends[1], text.data() + done, text.size() - done);
      if (put <= 0) break;
      done += static_cast<std::size_t>(put);
    }
    ::close(ends[1]);
  });
  const InputFile file = SpoolDescriptor(ends[0], "standard input");
  writer.join();
  EXPECT_EQ(file.ReadAt(0, text.size() + 1), text);
  EXPECT_NE(::fcntl(ends[0], F_GETFD), -1);
  ::close(ends[0]);
}

TEST(SpoolText, WhatCannotBeReadIsAnError) {
  test_support::TempDirectory dir{"text_stream_test"};
  fs::create_directory("folder");
  EXPECT_FALSE(IsStreamText("folder"));
  EXPECT_FALSE(IsStreamText("missing"));
  EXPECT_THROW(SpoolText("folder"), DosError);
  EXPECT_THROW(SpoolText("missing"), DosError);
}

}  // namespace
}  // namespace host
