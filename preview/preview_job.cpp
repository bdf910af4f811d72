/*
 * Turns the text of a preview request into a PreviewJob, and the counts of a printed stream into
 * report lines. A port's spec and a command line end in the same helpers: SetFile takes the file
 * and its format, ApplySetting the settings that have a value. Both parsers begin with a dpi of 0,
 * and once all text is read they call ChooseDpi and then CheckPreviewJob, in that order, since the
 * default resolution hangs on the final format. Errors travel as text: an empty optional means
 * success, and a parser returns the message in place of its result.
 */
#include "preview/preview_job.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace preview {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF, and a byte above 127 is negative where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A whole text that is a number, nothing otherwise.
std::optional<double> ReadNumber(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so "8.5in" leaves ptr short of end and
  // is refused. It does read "inf" and "nan", which the last test keeps out.
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Refuses an empty text, "12.5" (reading stops at the dot) and values too large for an int.
// Negative numbers pass, so callers check the range they need.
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
    // Only the form of the number is checked here; its range is left to CheckPreviewJob, which
    // hands the paper to CheckPaperSettings.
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
  if (name == "dpi") {
    std::optional<int> number = ReadWhole(value);
    if (!number) return "not a whole number: " + std::string(value);
    // The range is checked by CheckPreviewJob, after ChooseDpi has filled in a resolution that was
    // not given.
    job.render.dpi = *number;
    return std::nullopt;
  }
  if (name == "pages") {
    std::optional<int> number = ReadWhole(value);
    if (!number || *number < 1) return "the page limit must be a whole number from 1: " + std::string(value);
    job.paper.max_sheets = *number;
    return std::nullopt;
  }
  return "unknown setting: " + std::string(name);
}

// The format is found before the job is touched, so a refused name leaves the earlier file and
// format as they were, and the two change together.
std::optional<std::string> SetFile(PreviewJob& job, std::string_view file) {
  std::optional<PreviewFormat> format = FormatOfFileName(file);
  if (!format) {
    return "the picture file must end in .pdf or .png: " + std::string(file);
  }
  job.file = std::string(file);
  job.format = *format;
  return std::nullopt;
}

// A dpi of 0 means that none was given. Call this after the last SetFile: a later name can turn a
// PDF job (240) into a PNG one (120).
void ChooseDpi(PreviewJob& job) {
  if (job.render.dpi == 0) {
    job.render.dpi = job.format == PreviewFormat::kPng ? kDefaultPngDpi : kDefaultPdfDpi;
  }
}

}  // namespace

std::optional<PreviewFormat> FormatOfFileName(std::string_view name) {
  // The name needs at least one character before the extension, so ".pdf" alone is refused; the
  // test also keeps the subtraction below from wrapping.
  if (name.size() <= 4) return std::nullopt;
  const std::string extension = Lower(name.substr(name.size() - 4));
  if (extension == ".pdf") return PreviewFormat::kPdf;
  if (extension == ".png") return PreviewFormat::kPng;
  return std::nullopt;
}

std::string PageFileName(std::string_view file, std::int64_t page) {
  if (page <= 1) return std::string(file);
  // Relies on a name that FormatOfFileName accepted, thus longer than 4 characters. For "out.PNG"
  // and page 2 the dot is at 7 - 4 = 3, which gives "out-2.PNG" with the extension's case kept.
  const std::size_t dot = file.size() - 4;  // before ".png"
  return std::string(file.substr(0, dot)) + "-" + std::to_string(page) + std::string(file.substr(dot));
}

// The first failing check decides the message. The resolution must be chosen before this call, as
// a dpi still at 0 is out of range.
std::optional<std::string> CheckPreviewJob(const PreviewJob& job) {
  if (std::optional<std::string> error = CheckPaperSettings(job.paper)) return error;
  // PreviewWriter looks at the format before this flag, so without the refusal a PDF job would
  // silently lose the setting.
  if (job.continuous && job.format != PreviewFormat::kPng) return "the continuous picture is a PNG (.png)";
  if (job.continuous && job.render.upright) {
    return "the continuous picture runs down the fanfold and is not turned upright";
  }
  if (job.render.dpi < kMinDpi || job.render.dpi > kMaxDpi) {
    return "the resolution must be 30 to 600 dpi";
  }
  return std::nullopt;
}

// Changes the job as it reads, so after an error some settings may already be applied; both
// callers then give up the job.
std::optional<std::string> ApplyPreviewSpec(PreviewJob& job, std::string_view spec) {
  std::size_t comma = spec.find(',');
  // Without a comma, substr(0, npos) takes the whole spec as the file name. A name that holds a
  // comma is cut at it.
  if (std::optional<std::string> error = SetFile(job, spec.substr(0, comma))) return error;
  while (comma != std::string_view::npos) {
    const std::size_t start = comma + 1;
    // For "a.png,dpi=90" the first comma is at 5, so start is 6; no further comma is found, the
    // option is "dpi=90" and the loop ends after it. A comma at the very end gives an empty
    // option, refused as unknown.
    comma = spec.find(',', start);
    // Options are lowered, so "DPI=90" works; the file name keeps its case.
    const std::string option =
        Lower(spec.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (option == "upright" || option == "tractor" || option == "continuous") {
      (option == "upright"   ? job.render.upright
       : option == "tractor" ? job.render.tractor
                             : job.continuous) = true;
      continue;
    }
    const std::size_t equals = option.find('=');
    if (equals == std::string::npos) return "unknown preview option: " + option;
    // The views point into option, which lives until the end of this pass; ApplySetting copies
    // what it puts in an error.
    if (std::optional<std::string> error = ApplySetting(job, std::string_view(option).substr(0, equals),
                                                        std::string_view(option).substr(equals + 1))) {
      return error;
    }
  }
  return std::nullopt;
}

std::variant<PreviewJob, std::string> ParsePreviewSpec(std::string_view spec, int feed_units_per_inch) {
  PreviewJob job;
  // Set before the spec is applied, so that "feed=180" in the spec replaces the caller's value.
  job.paper.feed_units_per_inch = feed_units_per_inch;
  job.render.dpi = 0;
  if (std::optional<std::string> error = ApplyPreviewSpec(job, spec)) return *error;
  ChooseDpi(job);
  if (std::optional<std::string> error = CheckPreviewJob(job)) return *error;
  return job;
}

// Reads the arguments from left to right, a later value replacing an earlier one, and leaves the
// checks that need the whole line until the loop is over.
std::variant<PreviewCommandLine, std::string> ParsePreviewCommandLine(const std::vector<std::string>& args) {
  PreviewCommandLine line;
  line.job.render.dpi = 0;
  bool have_output = false;
  // Kept as text until the loop ends, so the spec also wins over options that stand after --port.
  std::optional<std::string> port_spec;
  // clang-format off
  struct ValueOption { const char* flag; const char* setting; };
  // Maps flags to the names ApplySetting knows, so the command line and the specs share one set of
  // checks. A setting name that ApplySetting lacks would be refused as unknown.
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
    // Help wins over errors elsewhere on the line. The job is unfinished here, with no file and a
    // dpi of 0, so the caller must look at help before using it.
    line.help = true;
    return line;
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--upright") {
      line.job.render.upright = true;
      continue;
    }
    if (arg == "--check") {
      line.check = true;
      continue;
    }
    if (arg == "--tractor") {
      line.job.render.tractor = true;
      continue;
    }
    if (arg == "--continuous") {
      line.job.continuous = true;
      continue;
    }
    std::string flag = arg;
    std::optional<std::string> inline_value;
    // "--dpi=90" becomes "--dpi" and "90", cut at the first '=', so a value may hold more of them.
    // Short options are not cut: "-o=a.pdf" ends as an unknown option.
    if (const std::size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string::npos) {
      flag = arg.substr(0, equals);
      inline_value = arg.substr(equals + 1);
    }
    const bool output = flag == "-o" || flag == "--output";
    const bool port = flag == "--port";
    const bool mark = flag == "--mark-fd";
    const auto known = std::find_if(std::begin(kValueOptions), std::end(kValueOptions),
                                    [&](const ValueOption& option) { return flag == option.flag; });
    // When output, port and mark are all false, known points into the table, so the last case
    // below may read it.
    if (output || port || mark || known != std::end(kValueOptions)) {
      std::string value;
      if (inline_value) {
        value = *inline_value;
      } else if (i + 1 < args.size()) {
        // Takes the next argument as it stands, even one that begins with a dash, and moves i past
        // it so that it is not read again as an option.
        value = args[++i];
      } else {
        return flag + " needs a value";
      }
      if (output) {
        if (std::optional<std::string> error = SetFile(line.job, value)) return *error;
        have_output = true;
      } else if (port) {
        port_spec = value;
      } else if (mark) {
        const std::optional<int> fd = ReadWhole(value);
        // Negative numbers are refused because a mark_fd of -1 stands for no mark.
        if (!fd || *fd < 0) return "--mark-fd: not a descriptor: " + value;
        line.mark_fd = *fd;
      } else if (std::optional<std::string> error = ApplySetting(line.job, known->setting, value)) {
        return flag + ": " + *error;
      }
      continue;
    }
    // The length test lets a lone "-" through as the stream name for standard input.
    if (arg.size() > 1 && arg[0] == '-') return "unknown option: " + arg;
    if (!line.stream.empty()) return "more than one stream given: " + arg;
    line.stream = arg;
  }
  if (port_spec) {
    // The settings of the port's own spec win over the run's paper given
    // before it.
    if (have_output) return "--port names the picture file; -o is not given with it";
    if (std::optional<std::string> error = ApplyPreviewSpec(line.job, *port_spec)) {
      return "preview:" + *port_spec + ": " + *error;
    }
    have_output = true;
  }
  // --check lifts the need for a stream, but a picture file must still be named.
  if (line.stream.empty() && !line.check) return "no stream file given";
  if (!have_output) return "no picture file given (-o FILE.pdf or -o FILE.png)";
  ChooseDpi(line.job);
  if (std::optional<std::string> error = CheckPreviewJob(line.job)) {
    return port_spec ? "preview:" + *port_spec + ": " + *error : *error;
  }
  return line;
}

namespace {

// 1845450 -> "1,845,450".
std::string WithThousands(std::int64_t value) {
  std::string digits = std::to_string(value);
  // Works from the right, so each comma leaves the positions still to come unchanged: "1845450"
  // gets one at 4, then one at 1. Values must not be negative, as a minus sign would count as a
  // digit.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// 8.5 -> "8.5", 15 -> "15".
std::string Inches(double inches) {
  // to_string writes six decimals, so there is a dot at which the removal of zeros stops: 10 goes
  // from "10.000000" to "10." and then "10", keeping its own zero.
  std::string text = std::to_string(std::round(inches * 100) / 100);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

std::string Counted(std::int64_t count, const char* one, const char* many) {
  return WithThousands(count) + " " + (count == 1 ? one : many);
}

}  // namespace

// Adds a line for each count above 0, so an empty result means there is nothing to tell.
std::vector<std::string> PreviewReport(const PrinterStats& stats, const PaperSettings& paper) {
  std::vector<std::string> lines;
  if (stats.dots_beyond_edge > 0) {
    lines.push_back(Counted(stats.dots_beyond_edge, "dot", "dots") + " beyond the right edge of " +
                    Inches(paper.width_inches) + " in paper");
  }
  if (stats.dots_dropped > 0) {
    lines.push_back(Counted(stats.dots_dropped, "dot", "dots") + " of sheets holding more than " +
                    WithThousands(static_cast<std::int64_t>(kMaxSheetDots)) + " were not drawn");
  }
  if (stats.sheets_left_out > 0) {
    lines.push_back(Counted(stats.sheets_left_out, "sheet", "sheets") + " past the limit of " +
                    WithThousands(paper.max_sheets) + " were not drawn (--max-pages)");
  }
  if (stats.dots_past_margin > 0) {
    lines.push_back(
        Counted(stats.dots_past_margin, "dot", "dots") +
        " of graphics past the right margin the stream set (ESC Q) were dropped, as the printer drops "
        "them");
  }
  return lines;
}

bool PicturesLackDots(const PrinterStats& stats) {
  // Sheets past the limit and dots past the margin are left out on purpose: the user set the
  // first, and the printer itself drops the second.
  return stats.dots_beyond_edge > 0 || stats.dots_dropped > 0;
}

std::string PreviewUsage() {
  // The numbers in this text are written by hand, so a change to kDefaultPngDpi, kDefaultPdfDpi or
  // the accepted ranges must be repeated here.
  return R"(Usage: querno-preview STREAM -o FILE.pdf|FILE.png [options]
       querno-preview STREAM --port FILE.pdf|FILE.png[,SETTING...] [options]

Shows what an Epson ESC/P dot-matrix printer would print from the byte stream
in STREAM ("-" for standard input): every sheet of the continuous paper as a
page of a PDF file, or as PNG pictures (FILE.png for the first sheet,
FILE-2.png, FILE-3.png, ... for the next ones). The paper is taken to be at
the top of a sheet when the stream begins. Pictures that would replace the
stream itself (by any name or link) are refused, and nothing is drawn.

Options:
  -o, --output FILE     the PDF or PNG file to write
  --paper-width IN      paper width in inches, 1 to 15 (default 8.5)
  --form-length IN      sheet length in inches, 1 to 22 (default 11);
                        ESC C in the stream changes it
  --feed 216|180        feed units per inch: 216 for a 9-pin printer
                        (default), 180 for a 24-pin one
  --upright             turn the pages a quarter turn so that sideways
                        printouts read upright (the paper's right edge on top)
  --tractor             tractor paper: the strips of sprocket holes on both
                        sides and the perforations around each sheet
  --continuous          PNG: every sheet in the one picture FILE.png, one
                        below the other (the whole fanfold, for banners)
  --dpi N               picture resolution, 30 to 600 (default 120 for PNG,
                        240 for PDF)
  --max-pages N         draw at most N sheets (without it, every sheet); the
                        rest of a longer stream is read, counted and not
                        drawn
  --port SPEC           the picture file and settings as a printer port
                        names them: the text after "preview:" in QUERNO_LPTn
                        ("listing.pdf,upright,length=12"); its settings win
                        over the options before it
  --check               check the options and draw nothing (no STREAM)
  --mark-fd N           the stream is whole only when one byte comes on
                        descriptor N as it ends (a program that feeds the
                        stream says so); one that ends without it was cut
                        short: no PDF is written, status 1
  -h, --help            show this text

Dots that fall beyond the right edge of the paper (a layout wider than the
paper) are counted and reported on standard error.

Exit status: 0 when the pictures were written, 3 when they were written but
dots fell beyond the edge of the paper (or a sheet held more dots than are
drawn), 1 when the stream could not be read or the pictures not written, 2
for a wrong command line, 128 + n when signal n ended it (the picture being
written is removed, an earlier PDF stays).
)";
}

}  // namespace preview
