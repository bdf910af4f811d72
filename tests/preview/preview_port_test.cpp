// The "preview:" printer port: querno-preview run through a pipe, found on
// PATH here (beside querno in a real run).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "host/dos_files/dos_error.h"
#include "host/printer_ports/printer_port.h"
#include "host/printer_ports/printer_port_preview.h"
#include "preview/preview_job.h"
#include "tests/preview/png_decode.h"
#include "tests/preview/printer_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/temp_directory.h"

namespace preview {
namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using testing::DecodePng;
using testing::EscL;
using testing::PathWithPreview;

int CountPdfPages(const std::string& pdf) {
  int pages = 0;
  for (std::size_t at = pdf.find("/Type /Page "); at != std::string::npos;
       at = pdf.find("/Type /Page ", at + 1)) {
    ++pages;
  }
  return pages;
}

class PreviewPortTest : public ::testing::Test {
 protected:
  static std::unique_ptr<host::PrinterTarget> Open(const std::string& spec) {
    return host::OpenHostPrinterTarget("preview:" + spec, 10'000);
  }
  static void Send(host::PrinterTarget& target, const std::string& bytes) {
    int status = 0;
    EXPECT_EQ(target.WriteSome(bytes, status), bytes.size());
    EXPECT_EQ(status, 144);
  }
  std::size_t Files() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()));
  }

  PathWithPreview path_;
  test_support::TempDirectory dir_{"querno-preview-port"};
};

TEST_F(PreviewPortTest, AnswersSelectedAndNotBusy) {
  auto target = Open("run.pdf");
  int status = 0;
  EXPECT_EQ(target->WriteSome("\x1b@abc", status), 5u);
  EXPECT_EQ(status, 144);
  EXPECT_EQ(target->Write('x'), 144);
  target->Finish();
}

TEST_F(PreviewPortTest, APdfAppearsWhenTheRunIsFinished) {
  auto target = Open("run.pdf,upright");
  Send(*target, "Sheet one\f" + EscL({0x7F}) + "\f");
  EXPECT_FALSE(fs::exists("run.pdf")) << "the PDF takes its place only at the end";
  target->Finish();
  const std::string pdf = ReadFile("run.pdf");
  ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_EQ(CountPdfPages(pdf), 2);
  // Upright pages of 8.5 x 11 inch sheets are 792 points wide.
  EXPECT_NE(pdf.find("/MediaBox [0 0 792 612]"), std::string::npos);
  EXPECT_EQ(Files(), 1u) << "only the PDF is left, no temporary file";
  EXPECT_EQ(target->Remarks(), "");
}

TEST_F(PreviewPortTest, PngPagesAreNumberedFromTheSecond) {
  auto target = Open("run.png,dpi=60");
  target->LoadPaper(host::PrinterPaper{8.5, 0, 180});
  Send(*target, "one\ftwo\fthree\f");
  target->Finish();
  EXPECT_TRUE(fs::exists("run.png"));
  EXPECT_TRUE(fs::exists("run-2.png"));
  EXPECT_TRUE(fs::exists("run-3.png"));
  EXPECT_FALSE(fs::exists("run-4.png"));
  const auto picture = DecodePng(ReadFile("run-2.png"));
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->width, 510);  // 8.5 inches at 60 dpi
  EXPECT_EQ(picture->height, 660);
}

// The whole fanfold as one PNG: the sheets one below the other, each as
// its own page would be, and a header that says the height of them all.
TEST_F(PreviewPortTest, AContinuousPictureHoldsEverySheet) {
  auto target = Open("fan.png,continuous,tractor,dpi=60");
  Send(*target, "one\ftwo\f" + EscL({0xFF, 0xFF}) + "\f");
  target->Finish();
  EXPECT_FALSE(fs::exists("fan-2.png"));
  const std::string fan = ReadFile("fan.png");
  EXPECT_TRUE(testing::PngChunksAreWhole(fan));
  const auto whole = DecodePng(fan);
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->width, 570);       // 8.5 + 1 inch of strips at 60 dpi
  EXPECT_EQ(whole->height, 3 * 660);  // three sheets of 11 inches
  auto pages = Open("page.png,tractor,dpi=60");
  Send(*pages, "one\ftwo\f" + EscL({0xFF, 0xFF}) + "\f");
  pages->Finish();
  for (int sheet = 1; sheet <= 3; ++sheet) {
    const auto page = DecodePng(ReadFile(sheet == 1 ? "page.png" : "page-" + std::to_string(sheet) + ".png"));
    ASSERT_TRUE(page.has_value());
    const std::size_t size = page->grey.size();
    EXPECT_TRUE(std::equal(page->grey.begin(), page->grey.end(),
                           whole->grey.begin() + static_cast<std::ptrdiff_t>(size) * (sheet - 1)))
        << "sheet " << sheet;
  }
}

TEST_F(PreviewPortTest, EachRunWritesTheFileAnew) {
  auto target = Open("run.pdf");
  Send(*target, "a\fb\fc\f");
  target->Finish();
  EXPECT_EQ(CountPdfPages(ReadFile("run.pdf")), 3);
  Send(*target, "d\f");
  target->Finish();
  EXPECT_EQ(CountPdfPages(ReadFile("run.pdf")), 1);
  target->Finish();  // no bytes since: nothing changes
  EXPECT_EQ(CountPdfPages(ReadFile("run.pdf")), 1);
}

// The paper loaded is the run's; the port's own settings win over it.
TEST_F(PreviewPortTest, TheRunsPaperUnlessTheSpecSaysOtherwise) {
  // clang-format off
  struct Case { const char* spec; host::PrinterPaper paper; const char* media_box; };
  const Case cases[] = {
    {"run.pdf",           {15, 12, 180},  "[0 0 1080 864]"},
    {"run.pdf",           {13, 0, 216},   "[0 0 936 792]"},    // form feeds: the printer's 11 inches
    {"run.pdf,width=8.5", {15, 12, 216},  "[0 0 612 864]"},
    {"run.pdf,length=6",  {15, 12, 216},  "[0 0 1080 432]"},
  };
  // clang-format on
  for (const Case& test_case : cases) {
    auto target = Open(test_case.spec);
    target->LoadPaper(test_case.paper);
    Send(*target, "x\f");
    target->Finish();
    const std::string pdf = ReadFile("run.pdf");
    EXPECT_NE(pdf.find(std::string("/MediaBox ") + test_case.media_box), std::string::npos)
        << test_case.spec << ": " << pdf.substr(pdf.find("/MediaBox"), 30);
  }
}

// Dots past the edge of the paper: the run is printed, and the printer's
// remark says how many and where.
TEST_F(PreviewPortTest, DotsBeyondThePaperAreItsRemark) {
  auto target = Open("run.pdf,width=1");
  Send(*target, EscL(std::vector<std::uint8_t>(200, 0x80)) + "\r\n");
  target->Finish();
  EXPECT_EQ(target->Remarks(), "80 dots beyond the right edge of 1 in paper");
  EXPECT_TRUE(fs::exists("run.pdf"));
}

// A run that is never finished (given up, the program gone) leaves no
// PDF, and an earlier one as it was.
TEST_F(PreviewPortTest, ARunThatIsNeverFinishedLeavesTheEarlierPdf) {
  test_support::WriteFile("run.pdf", "earlier");
  {
    auto target = Open("run.pdf");
    Send(*target, "unfinished\f");
  }
  EXPECT_EQ(ReadFile("run.pdf"), "earlier");
  {
    auto target = Open("run.pdf");
    Send(*target, "given up\f");
    EXPECT_EQ(target->Abandon(), "");
  }
  EXPECT_EQ(ReadFile("run.pdf"), "earlier");
  EXPECT_EQ(Files(), 1u);
}

TEST_F(PreviewPortTest, BadSpecsAreRefusedBeforeAnyByte) {
  for (const std::string spec : {"", "run.txt", "run.pdf,sideways", "run.pdf,width=40"}) {
    const std::string refusal = host::PrinterTargetRefusal("preview:" + spec);
    EXPECT_NE(refusal, "") << spec;
    EXPECT_EQ(refusal.rfind("preview:" + spec + ", whose settings querno-preview refuses: ", 0), 0u)
        << refusal;
  }
  EXPECT_EQ(host::PrinterTargetRefusal("preview:run.pdf,upright,dpi=300"), "");
  EXPECT_EQ(Files(), 0u);
}

// A picture file that cannot be written: the port's error says why, in
// querno-preview's words.
TEST_F(PreviewPortTest, APictureThatCannotBeWrittenIsAnErrorWithItsReason) {
  auto target = Open((dir_.path() / "no" / "such" / "run.pdf").string());
  try {
    int status = 0;
    // The first write may go into the pipe before the program has failed.
    for (int i = 0; i < 100; ++i) target->WriteSome(std::string(1 << 16, '\0'), status);
    target->Finish();
    ADD_FAILURE() << "no error";
  } catch (const host::DosError& error) {
    EXPECT_NE(std::string(error.what()).find("virtual printer preview:"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("run.pdf"), std::string::npos) << error.what();
  }
}

// Without querno-preview the port is refused with a message that says
// where it was looked for.
TEST_F(PreviewPortTest, AMissingProgramIsNamed) {
  PathWithPreview without(false);
  const std::string refusal = host::PrinterTargetRefusal("preview:run.pdf");
  EXPECT_NE(refusal.find("querno-preview, which draws it, is neither beside this program ("),
            std::string::npos)
      << refusal;
  EXPECT_NE(refusal.find("nor on PATH"), std::string::npos) << refusal;
  EXPECT_THROW(Open("run.pdf"), host::DosError);
}

// querno itself, where no querno-preview is beside it or on PATH: the run
// is refused before any byte, with where it was looked for.
TEST_F(PreviewPortTest, QuernoWithoutItsPreviewSaysSo) {
  fs::copy_file(QUERNO_PROGRAM, dir_.path() / "querno");
  fs::copy_file(test_support::ShippedFont("NORMAL"), dir_.path() / "NORMAL.FNT");
  test_support::WriteFile(dir_.path() / "A.PRN", "text\r\n");
  PathWithPreview without(false);
  test_support::ChildProcess querno({(dir_.path() / "querno").string(), "A.PRN", "NORMAL", "/GO"},
                                    {"QUERNO_LPT1=preview:out.pdf"});
  const std::optional<int> status = querno.WaitFor(std::chrono::seconds(30));
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(test_support::ChildProcess::ShellStatus(*status), 1);
  EXPECT_EQ(ReadFile("child.err"),
            "querno: LPT1 is preview:out.pdf, but querno-preview, which draws it, is neither "
            "beside this program (" +
                dir_.path().string() + ") nor on PATH\n");
  EXPECT_FALSE(fs::exists("out.pdf"));
}

TEST_F(PreviewPortTest, ThePictureIsTheFileTheTargetWrites) {
  EXPECT_EQ(host::PrinterTargetFile("preview:out.pdf,upright"), "out.pdf");
  EXPECT_EQ(host::PrinterTargetFile("preview:/tmp/x.png"), "/tmp/x.png");
}

// The inverse of querno-preview's page names, by which a print run finds a
// later PNG page that would replace its text or font.
TEST(PreviewPageOf, IsTheInverseOfThePageFileNames) {
  // clang-format off
  struct Case { const char* file; const char* name; std::int64_t page; };
  const Case cases[] = {
    {"out.png", "out.png",   1}, {"out.png", "OUT.PNG",    1}, {"out.pdf", "OUT.pdf", 1},
    {"out.png", "out-2.png", 2}, {"Run.PNG", "run-12.png", 12}, {"out.png", "out-100000.png", 100000},
    {"out.png", "out-1.png", 0}, {"out.png", "out-02.png", 0}, {"out.png", "out-0.png",  0},
    {"out.png", "out--2.png", 0}, {"out.png", "out-2x.png", 0}, {"out.png", "out-.png",  0},
    {"out.png", "out-2.pdf", 0}, {"out.png", "outx-2.png", 0}, {"out.png", "out2.png",  0},
    {"out.pdf", "out-2.pdf", 0}, {"out.png", "out-9999999999999.png", 0}, {"out.png", "", 0},
  };
  // clang-format on
  for (const Case& test_case : cases)
    EXPECT_EQ(host::PreviewPageOf(test_case.file, test_case.name), test_case.page)
        << test_case.file << " " << test_case.name;
  for (const std::int64_t page : {1, 2, 9, 10, 1000}) {
    EXPECT_EQ(host::PreviewPageOf("a.png", PageFileName("a.png", page)), page);
  }
}

}  // namespace
}  // namespace preview
