/*
 * Checks how file names, target specs and command lines become a preview job, and how the
 * printer's counts become report lines. The two parsers return a variant that holds either the
 * parsed result or a string with the reason for refusal, so a test first finds out which
 * alternative it got and only then reads fields or text. Most tests walk a table and stream the
 * row's input into each check, so a failure names its row. The tests share no state, and each
 * parses or builds its own values.
 */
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
  // The ending is matched without regard to case, and it needs both a dot and a name before it:
  // ".pdf" has nothing before the dot and "pdf" has no dot, so neither yields a format.
  const Case cases[] = {
    {"out.pdf", PreviewFormat::kPdf}, {"OUT.PDF", PreviewFormat::kPdf},
    {"a/b.png", PreviewFormat::kPng}, {"x.PnG",   PreviewFormat::kPng},
    {".pdf",    std::nullopt},        {"out.ps",  std::nullopt},
    {"out",     std::nullopt},        {"pdf",     std::nullopt},
  };
  // clang-format on
  for (const Case& test_case : cases)
    EXPECT_EQ(FormatOfFileName(test_case.name), test_case.format) << test_case.name;
}

TEST(PreviewJob, PageFileNames) {
  // The first page keeps the name as given; later ones get "-" and their number before the
  // extension, so page 2 of out.png is out-2.png.
  EXPECT_EQ(PageFileName("out.png", 1), "out.png");
  EXPECT_EQ(PageFileName("out.png", 2), "out-2.png");
  // The split is at the dot of the extension, not the one in "dir.v1", and the extension keeps its
  // capitals.
  EXPECT_EQ(PageFileName("dir.v1/Run.PNG", 12), "dir.v1/Run-12.PNG");
}

TEST(PreviewJob, TargetSpecs) {
  // clang-format off
  struct Case {
    // The feed handed to the parser beside the spec; feed_out below is what the job must end up
    // with. They differ only where the spec has its own feed: 216 goes in, FEED=180 wins, 180
    // comes out.
    const char* spec; int feed;
    const char* file; PreviewFormat format; bool upright; int dpi;
    double width; double length; int pages; int feed_out;
  };
  // Without a dpi setting the resolution depends on the format: 240 for a PDF, 120 for a PNG. A
  // max_sheets of 0 stands for a spec without pages, which can't be mixed up with a given value
  // because pages=0 is refused. Setting names are taken in either case, as Upright and FEED show.
  const Case cases[] = {
    {"out.pdf", 216, "out.pdf", PreviewFormat::kPdf, false, 240, 8.5, 11, 0, 216},
    {"out.png", 180, "out.png", PreviewFormat::kPng, false, 120, 8.5, 11, 0, 180},
    {"/tmp/A.PDF,upright", 216, "/tmp/A.PDF", PreviewFormat::kPdf, true, 240, 8.5, 11, 0, 216},
    {"p.png,dpi=300,width=15,length=12,pages=5", 216,
         "p.png", PreviewFormat::kPng, false, 300, 15, 12, 5, 216},
    {"p.png,Upright,FEED=180", 216, "p.png", PreviewFormat::kPng, true, 120, 8.5, 11, 0, 180},
  };
  // clang-format on
  for (const Case& test_case : cases) {
    auto parsed = ParsePreviewSpec(test_case.spec, test_case.feed);
    const PreviewJob* job = std::get_if<PreviewJob>(&parsed);
    // An assertion that stops the test, since job is dereferenced below. The message is evaluated
    // only on failure, when the variant holds the string; on success std::get<std::string> would
    // throw.
    ASSERT_NE(job, nullptr) << test_case.spec << ": " << std::get<std::string>(parsed);
    EXPECT_EQ(job->file, test_case.file) << test_case.spec;
    EXPECT_EQ(job->format, test_case.format) << test_case.spec;
    EXPECT_EQ(job->render.upright, test_case.upright) << test_case.spec;
    EXPECT_EQ(job->render.dpi, test_case.dpi) << test_case.spec;
    // Exact comparison of doubles is sound here: 8.5, 11, 12 and 15 have exact binary forms.
    EXPECT_EQ(job->paper.width_inches, test_case.width) << test_case.spec;
    EXPECT_EQ(job->paper.form_length_inches, test_case.length) << test_case.spec;
    EXPECT_EQ(job->paper.max_sheets, test_case.pages) << test_case.spec;
    EXPECT_EQ(job->paper.feed_units_per_inch, test_case.feed_out) << test_case.spec;
  }
}

TEST(PreviewJob, BadTargetSpecsAreRefused) {
  // Feed is a choice of values and not a range: 200 is refused though it lies between the accepted
  // 180 and 216. The nan row matters because every ordered comparison with nan is false, so a
  // check for "too small or too large" alone would let it through.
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
  // The stream may stand before or after the options, "-" is accepted as a stream, and a value may
  // follow its option as the next argument or after "=". Rows without --feed expect 216.
  const Case cases[] = {
    {{"run.prn", "-o", "run.pdf"}, "run.prn", "run.pdf", false, 240, 8.5, 11, 216},
    {{"-o", "x.png", "-"}, "-", "x.png", false, 120, 8.5, 11, 216},
    {{"s", "--output=x.png", "--dpi", "200", "--upright"}, "s", "x.png", true, 200, 8.5, 11, 216},
    {{"s", "-o", "x.pdf", "--paper-width", "15", "--form-length=12", "--feed", "180"},
         "s", "x.pdf", false, 240, 15, 12, 180},
  };
  // clang-format on
  for (const Case& test_case : cases) {
    auto parsed = ParsePreviewCommandLine(test_case.args);
    const auto* line = std::get_if<PreviewCommandLine>(&parsed);
    const std::string shown = ::testing::PrintToString(test_case.args);
    ASSERT_NE(line, nullptr) << shown << ": " << std::get<std::string>(parsed);
    EXPECT_FALSE(line->help);
    EXPECT_EQ(line->stream, test_case.stream) << shown;
    EXPECT_EQ(line->job.file, test_case.file) << shown;
    EXPECT_EQ(line->job.render.upright, test_case.upright) << shown;
    EXPECT_EQ(line->job.render.dpi, test_case.dpi) << shown;
    EXPECT_EQ(line->job.paper.width_inches, test_case.width) << shown;
    EXPECT_EQ(line->job.paper.form_length_inches, test_case.length) << shown;
    EXPECT_EQ(line->job.paper.feed_units_per_inch, test_case.feed) << shown;
  }
}

// A printer port's spec after the run's paper: the spec's own settings win,
// the rest is the run's.
TEST(PreviewJob, PortSpecsWinOverThePaperBeforeThem) {
  // clang-format off
  struct Case {
    std::vector<std::string> args;
    const char* file; double width; double length; int feed; bool upright; std::int64_t pages; bool check;
  };
  // Row two traces the merge: the command line sets width 15 and length 12, then the spec's
  // width=8.5 replaces the first while the length stays 12. The last row has --check and no stream
  // argument, and still parses.
  const Case cases[] = {
    {{"-", "--paper-width", "15", "--form-length", "12", "--feed", "180", "--port", "x.pdf"},
         "x.pdf", 15, 12, 180, false, 0, false},
    {{"-", "--paper-width=15", "--form-length=12", "--port=x.png,width=8.5,upright,pages=3"},
         "x.png", 8.5, 12, 216, true, 3, false},
    {{"--check", "--paper-width", "13", "--port", "y.pdf,feed=180"}, "y.pdf", 13, 11, 180, false, 0, true},
  };
  // clang-format on
  for (const Case& test_case : cases) {
    auto parsed = ParsePreviewCommandLine(test_case.args);
    const auto* line = std::get_if<PreviewCommandLine>(&parsed);
    const std::string shown = ::testing::PrintToString(test_case.args);
    ASSERT_NE(line, nullptr) << shown << ": " << std::get<std::string>(parsed);
    EXPECT_EQ(line->job.file, test_case.file) << shown;
    EXPECT_EQ(line->job.paper.width_inches, test_case.width) << shown;
    EXPECT_EQ(line->job.paper.form_length_inches, test_case.length) << shown;
    EXPECT_EQ(line->job.paper.feed_units_per_inch, test_case.feed) << shown;
    EXPECT_EQ(line->job.render.upright, test_case.upright) << shown;
    EXPECT_EQ(line->job.paper.max_sheets, test_case.pages) << shown;
    EXPECT_EQ(line->check, test_case.check) << shown;
  }
  // A bad spec is named in the message.
  auto bad = ParsePreviewCommandLine({"-", "--port", "x.pdf,width=40"});
  ASSERT_TRUE(std::holds_alternative<std::string>(bad));
  // rfind with position 0 can match only at the very start, so a result of 0 means the message
  // begins with the spec as typed.
  EXPECT_EQ(std::get<std::string>(bad).rfind("preview:x.pdf,width=40: ", 0), 0u)
      << std::get<std::string>(bad);
  EXPECT_TRUE(std::holds_alternative<std::string>(ParsePreviewCommandLine({"-", "--port", "x.txt"})));
  // An -o file and a port can't be given together, even when each would be accepted alone.
  EXPECT_TRUE(
      std::holds_alternative<std::string>(ParsePreviewCommandLine({"-", "-o", "a.pdf", "--port", "x.pdf"})));
}

TEST(PreviewJob, ReportNamesWhatIsNotOnThePictures) {
  PrinterStats stats;
  PaperSettings paper;
  EXPECT_TRUE(PreviewReport(stats, paper).empty());
  EXPECT_FALSE(PicturesLackDots(stats));
  stats.dots_beyond_edge = 1845450;
  stats.dots_past_margin = 1;
  // The order of the lines is part of the check, as are the digit grouping (1845450 becomes
  // 1,845,450) and the singular "1 dot".
  EXPECT_EQ(PreviewReport(stats, paper),
            (std::vector<std::string>{
                "1,845,450 dots beyond the right edge of 8.5 in paper",
                "1 dot of graphics past the right margin the stream set (ESC Q) were dropped, "
                "as the printer drops them"}));
  EXPECT_TRUE(PicturesLackDots(stats));
  paper.width_inches = 13;
  paper.max_sheets = 1000;
  // Clears the dot counts set above; otherwise their lines would appear beside the one about
  // sheets.
  stats = PrinterStats{};
  stats.sheets_left_out = 31;
  EXPECT_EQ(PreviewReport(stats, paper),
            (std::vector<std::string>{"31 sheets past the limit of 1,000 were not drawn (--max-pages)"}));
  EXPECT_FALSE(PicturesLackDots(stats)) << "a limit the user set is no loss";
}

TEST(PreviewJob, TractorPaperAndTheContinuousPicture) {
  auto spec = ParsePreviewSpec("fan.png,tractor,continuous", 216);
  ASSERT_TRUE(std::holds_alternative<PreviewJob>(spec)) << std::get<std::string>(spec);
  // The tractor setting belongs to the render settings, while continuous sits on the job itself.
  EXPECT_TRUE(std::get<PreviewJob>(spec).render.tractor);
  EXPECT_TRUE(std::get<PreviewJob>(spec).continuous);
  auto line = ParsePreviewCommandLine({"s", "-o", "f.png", "--tractor", "--continuous"});
  ASSERT_TRUE(std::holds_alternative<PreviewCommandLine>(line)) << std::get<std::string>(line);
  EXPECT_TRUE(std::get<PreviewCommandLine>(line).job.render.tractor);
  EXPECT_TRUE(std::get<PreviewCommandLine>(line).job.continuous);
  // One picture of the fanfold is a PNG, and runs down it.
  EXPECT_TRUE(std::holds_alternative<std::string>(ParsePreviewSpec("fan.pdf,continuous", 216)));
  EXPECT_TRUE(std::holds_alternative<std::string>(ParsePreviewSpec("fan.png,continuous,upright", 216)));
  // Tractor paper alone goes with both PDF and upright, so the two refusals above come from
  // continuous.
  EXPECT_TRUE(std::holds_alternative<PreviewJob>(ParsePreviewSpec("fan.pdf,tractor,upright", 216)));
}

TEST(PreviewJob, HelpWinsOverEverythingElse) {
  // Help must win even after an error: "--bogus" comes before "--help", and "s" without an output
  // is refused when "-h" is absent. The parser therefore can't give up at the first bad argument
  // without regard to a later help option.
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
  // The rows that test an option's value begin with a complete "s -o x.pdf", so the refusal can
  // only come from what follows. The shorter rows lack a stream, an output or the value of -o, and
  // one names two streams.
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
    // Only the kind of result is checked, so the wording of these messages may change without
    // breaking the test.
    EXPECT_TRUE(std::holds_alternative<std::string>(parsed)) << ::testing::PrintToString(args);
  }
}

}  // namespace
}  // namespace preview
