/*
 * Drives a preview printer target from its file spec to the pictures it leaves on disk. Each test
 * builds a target from a path with optional settings after commas, sends it printer bytes and form
 * feeds, and calls Finish before reading the result. Finish closes one run, and later bytes begin
 * another on the same target. Bad specs fail while the target is made, but a path that cannot be
 * written fails only at the first byte.
 */
#include "preview/preview_target.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/dos_error.h"
#include "tests/preview/png_decode.h"
#include "tests/preview/printer_test_support.h"
#include "tests/support/files.h"
#include "tests/support/temp_directory.h"

namespace preview {
namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using testing::DecodePng;
using testing::EscL;

int CountPdfPages(const std::string& pdf) {
  int pages = 0;
  for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos;
       at = pdf.find("/Type /Page", at + 1)) {
    // The page tree's "/Type /Pages" also matches the search, so twelve characters are compared to
    // leave it out.
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
  }
  return pages;
}

class PreviewTargetTest : public ::testing::Test {
 protected:
  static void Send(host::PrinterTarget& target, const std::string& bytes) {
    for (char byte : bytes) {
      EXPECT_EQ(target.Write(static_cast<std::uint8_t>(byte)), kPreviewReadyStatus);
    }
  }

  // The framework builds a new fixture for each test, so counts of files here see only that test's
  // output.
  test_support::TempDirectory dir_{"querno-preview-test"};
};

TEST_F(PreviewTargetTest, AnswersSelectedAndNotBusy) {
  EXPECT_EQ(kPreviewReadyStatus, 144);
  auto target = MakePreviewTarget((dir_.path() / "run.pdf").string(), 216);
  int status = 0;
  // The "@" is no hex digit and ends the escape, so this is five bytes: ESC, "@" and three
  // letters.
  const std::string bytes = "\x1b@abc";
  EXPECT_EQ(target->WriteSome(bytes, status), bytes.size());
  EXPECT_EQ(status, 144);
  EXPECT_EQ(target->Write('x'), 144);
}

TEST_F(PreviewTargetTest, APdfAppearsWhenTheRunIsFinished) {
  const fs::path file = dir_.path() / "run.pdf";
  auto target = MakePreviewTarget(file.string() + ",upright", 216);
  Send(*target, "Sheet one\f" + EscL({0x7F}) + "\f");
  EXPECT_FALSE(fs::exists(file)) << "the PDF takes its place only at the end";
  target->Finish();
  const std::string pdf = ReadFile(file);
  ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
  // Two form feeds give two pages: the last one ends its sheet without starting an empty third.
  EXPECT_EQ(CountPdfPages(pdf), 2);
  // Upright pages of 8.5 x 11 inch sheets are 792 points wide.
  EXPECT_NE(pdf.find("/MediaBox [0 0 792 612]"), std::string::npos);
  // Only the PDF is left behind, no temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);
}

TEST_F(PreviewTargetTest, PngPagesAreNumberedFromTheSecond) {
  const fs::path file = dir_.path() / "run.png";
  auto target = MakePreviewTarget(file.string() + ",dpi=60", 180);
  Send(*target, "one\ftwo\fthree\f");
  target->Finish();
  EXPECT_TRUE(fs::exists(dir_.path() / "run.png"));
  EXPECT_TRUE(fs::exists(dir_.path() / "run-2.png"));
  EXPECT_TRUE(fs::exists(dir_.path() / "run-3.png"));
  EXPECT_FALSE(fs::exists(dir_.path() / "run-4.png"));
  const auto picture = DecodePng(ReadFile(dir_.path() / "run-2.png"));
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->width, 510);  // 8.5 inches at 60 dpi
  // 11 inches at 60 dpi; without ",upright" the sheet stays taller than wide.
  EXPECT_EQ(picture->height, 660);
}

TEST_F(PreviewTargetTest, EachRunWritesTheFileAnew) {
  const fs::path file = dir_.path() / "run.pdf";
  auto target = MakePreviewTarget(file.string(), 216);
  Send(*target, "a\fb\fc\f");
  target->Finish();
  EXPECT_EQ(CountPdfPages(ReadFile(file)), 3);
  Send(*target, "d\f");
  target->Finish();
  EXPECT_EQ(CountPdfPages(ReadFile(file)), 1);
  target->Finish();  // no bytes since: nothing changes
  EXPECT_EQ(CountPdfPages(ReadFile(file)), 1);
}

// The inner scope destroys the target before the file is read, and that alone must complete the
// PDF. The text has no form feed, so the part-filled sheet counts as the one page.
TEST_F(PreviewTargetTest, ARunThatIsNeverFinishedIsKept) {
  const fs::path file = dir_.path() / "run.pdf";
  {
    auto target = MakePreviewTarget(file.string(), 216);
    Send(*target, "unfinished");
  }
  EXPECT_EQ(CountPdfPages(ReadFile(file)), 1);
}

TEST_F(PreviewTargetTest, BadSpecsAreABadFileName) {
  for (const std::string spec : {"", "run.txt", "run.pdf,sideways"}) {
    try {
      MakePreviewTarget(spec, 216);
      // Reached only when nothing was thrown; the failure is not fatal, so the remaining specs are
      // still tried.
      ADD_FAILURE() << "accepted " << spec;
    } catch (const host::DosError& error) {
      EXPECT_EQ(error.code(), host::ErrorCode::kBadFileName) << spec;
    }
  }
}

TEST_F(PreviewTargetTest, AMissingDirectoryIsReportedAsADosError) {
  // Stands outside the expectation because making the target must succeed even though the
  // directory is missing.
  auto target = MakePreviewTarget((dir_.path() / "no" / "such" / "run.pdf").string(), 216);
  EXPECT_THROW(target->Write('a'), host::DosError);
}

}  // namespace
}  // namespace preview
