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
};

// The kind of file a name asks for, by its extension (.pdf or .png, in any
// case); nothing for another name.
std::optional<PreviewFormat> FormatOfFileName(std::string_view name);

// The file of page `page` (from 1) of a PNG preview named `file`: the first
// page is `file` itself, page n is "NAME-n.png" beside it ("out.png",
// "out-2.png", "out-3.png", ...).
std::string PageFileName(std::string_view file, int page);

// An error text when the job's settings are out of range.
std::optional<std::string> CheckPreviewJob(const PreviewJob& job);

// The text after "preview:" in QUERNO_LPTn: a file name ending in .pdf or
// .png, then options separated by commas: "upright", "dpi=N",
// "width=INCHES", "length=INCHES", "pages=N". Example:
// "preview:listing.pdf,upright,length=12". The paper feed comes from the
// printer setup (216 or 180).
std::variant<PreviewJob, std::string> ParsePreviewSpec(std::string_view spec, int feed_units_per_inch);

// The command line of querno-preview (without the program name).
struct PreviewCommandLine {
  bool help = false;
  std::string stream;  // "-" reads standard input
  PreviewJob job;
};
std::variant<PreviewCommandLine, std::string> ParsePreviewCommandLine(const std::vector<std::string>& args);

// The text of querno-preview --help.
std::string PreviewUsage();

}  // namespace preview
