#include "preview/preview_job.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace preview {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A whole text that is a number, nothing otherwise.
std::optional<double> ReadNumber(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int> ReadWhole(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Applies one named setting; an error text when the value is not good.
std::optional<std::string> ApplySetting(PreviewJob& job, std::string_view name, std::string_view value) {
  if (name == "width" || name == "length") {
    std::optional<double> inches = ReadNumber(value);
    if (!inches) return "not a number of inches: " + std::string(value);
    (name == "width" ? job.paper.width_inches : job.paper.form_length_inches) = *inches;
    return std::nullopt;
  }
  if (name == "feed") {
    std::optional<int> feed = ReadWhole(value);
    if (!feed || (*feed != 216 && *feed != 180)) {
      return "the paper feed must be 216 or 180: " + std::string(value);
    }
    job.paper.feed_units_per_inch = *feed;
    return std::nullopt;
  }
  if (name == "dpi" || name == "pages") {
    std::optional<int> number = ReadWhole(value);
    if (!number) return "not a whole number: " + std::string(value);
    (name == "dpi" ? job.render.dpi : job.paper.max_sheets) = *number;
    return std::nullopt;
  }
  return "unknown setting: " + std::string(name);
}

std::optional<std::string> SetFile(PreviewJob& job, std::string_view file) {
  std::optional<PreviewFormat> format = FormatOfFileName(file);
  if (!format) {
    return "the picture file must end in .pdf or .png: " + std::string(file);
  }
  job.file = std::string(file);
  job.format = *format;
  return std::nullopt;
}

void ChooseDpi(PreviewJob& job) {
  if (job.render.dpi == 0) {
    job.render.dpi = job.format == PreviewFormat::kPng ? kDefaultPngDpi : kDefaultPdfDpi;
  }
}

}  // namespace

std::optional<PreviewFormat> FormatOfFileName(std::string_view name) {
  if (name.size() <= 4) return std::nullopt;
  const std::string extension = Lower(name.substr(name.size() - 4));
  if (extension == ".pdf") return PreviewFormat::kPdf;
  if (extension == ".png") return PreviewFormat::kPng;
  return std::nullopt;
}

std::string PageFileName(std::string_view file, int page) {
  if (page <= 1) return std::string(file);
  const std::size_t dot = file.size() - 4;  // before ".png"
  return std::string(file.substr(0, dot)) + "-" + std::to_string(page) + std::string(file.substr(dot));
}

std::optional<std::string> CheckPreviewJob(const PreviewJob& job) {
  if (std::optional<std::string> error = CheckPaperSettings(job.paper)) return error;
  if (job.render.dpi < kMinDpi || job.render.dpi > kMaxDpi) {
    return "the resolution must be 30 to 600 dpi";
  }
  return std::nullopt;
}

std::variant<PreviewJob, std::string> ParsePreviewSpec(std::string_view spec, int feed_units_per_inch) {
  PreviewJob job;
  job.paper.feed_units_per_inch = feed_units_per_inch;
  job.render.dpi = 0;
  std::size_t comma = spec.find(',');
  if (std::optional<std::string> error = SetFile(job, spec.substr(0, comma))) {
    return *error;
  }
  while (comma != std::string_view::npos) {
    const std::size_t start = comma + 1;
    comma = spec.find(',', start);
    const std::string option =
        Lower(spec.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (option == "upright") {
      job.render.upright = true;
      continue;
    }
    const std::size_t equals = option.find('=');
    if (equals == std::string::npos) return "unknown preview option: " + option;
    if (std::optional<std::string> error = ApplySetting(job, std::string_view(option).substr(0, equals),
                                                        std::string_view(option).substr(equals + 1))) {
      return *error;
    }
  }
  ChooseDpi(job);
  if (std::optional<std::string> error = CheckPreviewJob(job)) return *error;
  return job;
}

std::variant<PreviewCommandLine, std::string> ParsePreviewCommandLine(const std::vector<std::string>& args) {
  PreviewCommandLine line;
  line.job.render.dpi = 0;
  bool have_output = false;
  // clang-format off
  struct ValueOption { const char* flag; const char* setting; };
  constexpr ValueOption kValueOptions[] = {
    {"--paper-width", "width"},
    {"--form-length", "length"},
    {"--feed",        "feed"},
    {"--dpi",         "dpi"},
    {"--max-pages",   "pages"},
  };
  // clang-format on
  if (std::find_if(args.begin(), args.end(),
                   [](const std::string& arg) { return arg == "-h" || arg == "--help"; }) != args.end()) {
    line.help = true;
    return line;
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--upright") {
      line.job.render.upright = true;
      continue;
    }
    std::string flag = arg;
    std::optional<std::string> inline_value;
    if (const std::size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string::npos) {
      flag = arg.substr(0, equals);
      inline_value = arg.substr(equals + 1);
    }
    const bool output = flag == "-o" || flag == "--output";
    const auto known = std::find_if(std::begin(kValueOptions), std::end(kValueOptions),
                                    [&](const ValueOption& option) { return flag == option.flag; });
    if (output || known != std::end(kValueOptions)) {
      std::string value;
      if (inline_value) {
        value = *inline_value;
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return flag + " needs a value";
      }
      if (output) {
        if (std::optional<std::string> error = SetFile(line.job, value)) return *error;
        have_output = true;
      } else if (std::optional<std::string> error = ApplySetting(line.job, known->setting, value)) {
        return flag + ": " + *error;
      }
      continue;
    }
    if (arg.size() > 1 && arg[0] == '-') return "unknown option: " + arg;
    if (!line.stream.empty()) return "more than one stream given: " + arg;
    line.stream = arg;
  }
  if (line.stream.empty()) return "no stream file given";
  if (!have_output) return "no picture file given (-o FILE.pdf or -o FILE.png)";
  ChooseDpi(line.job);
  if (std::optional<std::string> error = CheckPreviewJob(line.job)) return *error;
  return line;
}

std::string PreviewUsage() {
  return R"(Usage: querno-preview STREAM -o FILE.pdf|FILE.png [options]

Shows what an Epson ESC/P dot-matrix printer would print from the byte stream
in STREAM ("-" for standard input): every sheet of the continuous paper as a
page of a PDF file, or as PNG pictures (FILE.png for the first sheet,
FILE-2.png, FILE-3.png, ... for the next ones). The paper is taken to be at
the top of a sheet when the stream begins.

Options:
  -o, --output FILE     the PDF or PNG file to write
  --paper-width IN      paper width in inches, 1 to 15 (default 8.5)
  --form-length IN      sheet length in inches, 1 to 22 (default 11);
                        ESC C in the stream changes it
  --feed 216|180        feed units per inch: 216 for a 9-pin printer
                        (default), 180 for a 24-pin one
  --upright             turn the pages a quarter turn so that sideways
                        printouts read upright (the paper's right edge on top)
  --dpi N               picture resolution, 30 to 600 (default 120 for PNG,
                        240 for PDF)
  --max-pages N         keep at most N sheets (default 1000); the rest of a
                        longer stream is read but not drawn
  -h, --help            show this text

Exit status: 0 when the pictures were written, 1 when the stream could not be
read or the pictures not written, 2 for a wrong command line, 128 + n when
signal n ended it (the picture being written is removed, an earlier PDF
stays).
)";
}

}  // namespace preview
