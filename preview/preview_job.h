#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "preview/escp_printer.h"
#include "preview/sheet_raster.h"

namespace preview {

enum class PreviewFormat { kPdf, kPng };

constexpr int kDefaultPngDpi = 120;
constexpr int kDefaultPdfDpi = 240;

// What one preview makes: the file, its kind, the paper and the pictures.
struct PreviewJob {
  std::string file;
  PreviewFormat format = PreviewFormat::kPdf;
  PaperSettings paper;
  RenderOptions render;  // dpi 0: kDefaultPngDpi or kDefaultPdfDpi
  // PNG only: every sheet into the one picture `file`, one below the other
  // (the whole fanfold, for banners).
  bool continuous = false;
};

// The kind of file a name asks for, by its extension (.pdf or .png, in any
// case); nothing for another name.
std::optional<PreviewFormat> FormatOfFileName(std::string_view name);

// The file of page `page` (from 1) of a PNG preview named `file`: the first
// page is `file` itself, page n is "NAME-n.png" beside it ("out.png",
// "out-2.png", "out-3.png", ...).
std::string PageFileName(std::string_view file, std::int64_t page);

// An error text when the job's settings are out of range.
std::optional<std::string> CheckPreviewJob(const PreviewJob& job);

// The text after "preview:" in QUERNO_LPTn: a file name ending in .pdf or
// .png, then options separated by commas: "upright", "tractor",
// "continuous", "dpi=N", "width=INCHES", "length=INCHES", "pages=N",
// "feed=216|180". Example:
// "preview:listing.pdf,upright,length=12". The paper feed is
// `feed_units_per_inch` (216 or 180) unless the spec says otherwise.
std::variant<PreviewJob, std::string> ParsePreviewSpec(std::string_view spec, int feed_units_per_inch);

// Sets the file and the settings a spec names in `job`, over what it held
// (the run's paper); an error text when the spec is not good.
std::optional<std::string> ApplyPreviewSpec(PreviewJob& job, std::string_view spec);

// The command line of querno-preview (without the program name).
struct PreviewCommandLine {
  bool help = false;
  // --check: the settings are checked and nothing is drawn.
  bool check = false;
  // --mark-fd N: the stream is whole only when a byte comes on descriptor N
  // at its end; -1: every stream is.
  int mark_fd = -1;
  std::string stream;  // "-" reads standard input
  PreviewJob job;
};
std::variant<PreviewCommandLine, std::string> ParsePreviewCommandLine(const std::vector<std::string>& args);

// The text of querno-preview --help.
std::string PreviewUsage();

// What querno-preview says on standard error after a stream, a line each
// (without the program's name): dots beyond the right edge of the paper
// ("1,845,450 dots beyond the right edge of 8.5 in paper"), sheets past
// the user's limit, dots of overfull sheets, graphics past a right margin
// the stream set.
std::vector<std::string> PreviewReport(const PrinterStats& stats, const PaperSettings& paper);

// True when the pictures lack dots that the stream printed on the paper
// (querno-preview then ends with status 3): dots beyond the paper's edge,
// or of a sheet fuller than the model keeps.
bool PicturesLackDots(const PrinterStats& stats);

}  // namespace preview
