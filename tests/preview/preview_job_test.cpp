#include "preview/preview_job.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace preview {
namespace {

TEST(PreviewJob, FormatOfFileName) {
  // clang-format off
  struct Case { const char* name; std::optional<PreviewFormat> format; };
  const Case cases[] = {
    {"out.pdf", PreviewFormat::kPdf}, {"OUT.PDF", PreviewFormat::kPdf},
    {"a/b.png", PreviewFormat::kPng}, {"x.PnG",   PreviewFormat::kPng},
    {".pdf",    std::nullopt},        {"out.ps",  std::nullopt},
    {"out",     std::nullopt},        {"pdf",     std::nullopt},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(FormatOfFileName(c.name), c.format) << c.name;
}

TEST(PreviewJob, PageFileNames) {
  EXPECT_EQ(PageFileName("out.png", 1), "out.png");
  EXPECT_EQ(PageFileName("out.png", 2), "out-2.png");
  EXPECT_EQ(PageFileName("dir.v1/Run.PNG", 12), "dir.v1/Run-12.PNG");
}

TEST(PreviewJob, TargetSpecs) {
  // clang-format off
  struct Case {
    const char* spec; int feed;
    const char* file; PreviewFormat format; bool upright; int dpi;
    double width; double length; int pages; int feed_out;
  };
  const Case cases[] = {
    {"out.pdf", 216, "out.pdf", PreviewFormat::kPdf, false, 240, 8.5, 11, 1000, 216},
    {"out.png", 180, "out.png", PreviewFormat::kPng, false, 120, 8.5, 11, 1000, 180},
    {"/tmp/A.PDF,upright", 216, "/tmp/A.PDF", PreviewFormat::kPdf, true, 240, 8.5, 11, 1000, 216},
    {"p.png,dpi=300,width=15,length=12,pages=5", 216,
         "p.png", PreviewFormat::kPng, false, 300, 15, 12, 5, 216},
    {"p.png,Upright,FEED=180", 216, "p.png", PreviewFormat::kPng, true, 120, 8.5, 11, 1000, 180},
  };
  // clang-format on
  for (const Case& c : cases) {
    auto parsed = ParsePreviewSpec(c.spec, c.feed);
    const PreviewJob* job = std::get_if<PreviewJob>(&parsed);
    ASSERT_NE(job, nullptr) << c.spec << ": " << std::get<std::string>(parsed);
    EXPECT_EQ(job->file, c.file) << c.spec;
    EXPECT_EQ(job->format, c.format) << c.spec;
    EXPECT_EQ(job->render.upright, c.upright) << c.spec;
    EXPECT_EQ(job->render.dpi, c.dpi) << c.spec;
    EXPECT_EQ(job->paper.width_inches, c.width) << c.spec;
    EXPECT_EQ(job->paper.form_length_inches, c.length) << c.spec;
    EXPECT_EQ(job->paper.max_sheets, c.pages) << c.spec;
    EXPECT_EQ(job->paper.feed_units_per_inch, c.feed_out) << c.spec;
  }
}

TEST(PreviewJob, BadTargetSpecsAreRefused) {
  for (const char* spec : {"", "out", "out.txt", "out.pdf,sideways", "out.pdf,dpi=", "out.pdf,dpi=12",
                           "out.pdf,dpi=2x", "out.pdf,width=20", "out.pdf,length=0.5", "out.pdf,feed=200",
                           "out.pdf,pages=0", "out.pdf,width=nan", "out.pdf,colour=red"}) {
    auto parsed = ParsePreviewSpec(spec, 216);
    EXPECT_TRUE(std::holds_alternative<std::string>(parsed)) << spec;
  }
}

TEST(PreviewJob, CommandLines) {
  // clang-format off
  struct Case {
    std::vector<std::string> args;
    const char* stream; const char* file; bool upright; int dpi;
    double width; double length; int feed;
  };
  const Case cases[] = {
    {{"run.prn", "-o", "run.pdf"}, "run.prn", "run.pdf", false, 240, 8.5, 11, 216},
    {{"-o", "x.png", "-"}, "-", "x.png", false, 120, 8.5, 11, 216},
    {{"s", "--output=x.png", "--dpi", "200", "--upright"}, "s", "x.png", true, 200, 8.5, 11, 216},
    {{"s", "-o", "x.pdf", "--paper-width", "15", "--form-length=12", "--feed", "180"},
         "s", "x.pdf", false, 240, 15, 12, 180},
  };
  // clang-format on
  for (const Case& c : cases) {
    auto parsed = ParsePreviewCommandLine(c.args);
    const auto* line = std::get_if<PreviewCommandLine>(&parsed);
    const std::string shown = ::testing::PrintToString(c.args);
    ASSERT_NE(line, nullptr) << shown << ": " << std::get<std::string>(parsed);
    EXPECT_FALSE(line->help);
    EXPECT_EQ(line->stream, c.stream) << shown;
    EXPECT_EQ(line->job.file, c.file) << shown;
    EXPECT_EQ(line->job.render.upright, c.upright) << shown;
    EXPECT_EQ(line->job.render.dpi, c.dpi) << shown;
    EXPECT_EQ(line->job.paper.width_inches, c.width) << shown;
    EXPECT_EQ(line->job.paper.form_length_inches, c.length) << shown;
    EXPECT_EQ(line->job.paper.feed_units_per_inch, c.feed) << shown;
  }
}

TEST(PreviewJob, HelpWinsOverEverythingElse) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"--bogus", "--help"}, {"s", "-h"}}) {
    auto parsed = ParsePreviewCommandLine(args);
    const auto* line = std::get_if<PreviewCommandLine>(&parsed);
    ASSERT_NE(line, nullptr) << ::testing::PrintToString(args);
    EXPECT_TRUE(line->help) << ::testing::PrintToString(args);
  }
  EXPECT_NE(PreviewUsage().find("--form-length"), std::string::npos);
}

TEST(PreviewJob, BadCommandLinesAreRefused) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"s"},
      {"-o", "x.pdf"},
      {"s", "-o"},
      {"s", "-o", "x.txt"},
      {"s", "t", "-o", "x.pdf"},
      {"s", "-o", "x.pdf", "--dpi", "1000"},
      {"s", "-o", "x.pdf", "--feed", "200"},
      {"s", "-o", "x.pdf", "--paper-width", "wide"},
      {"s", "-o", "x.pdf", "--form-length", "30"},
      {"s", "-o", "x.pdf", "--max-pages", "-1"},
      {"s", "-o", "x.pdf", "--colour"},
  };
  for (const auto& args : cases) {
    auto parsed = ParsePreviewCommandLine(args);
    EXPECT_TRUE(std::holds_alternative<std::string>(parsed)) << ::testing::PrintToString(args);
  }
}

}  // namespace
}  // namespace preview
