#pragma once

// The options of a Querno print queue: what its PPD offers as choices and
// what the filter takes from the job (lp -o NAME=VALUE), one table for both,
// so that the PPDs and the filter cannot drift apart. Each option sets one
// field of the print settings, with the range the print-job screens and the
// command line allow; the defaults are those of a run without QUERNO.PRO.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cups/job_options.h"
#include "querno/fonts/font.h"
#include "querno/printing/print_settings.h"

namespace querno::cups {

// A sheet the queue knows: its PPD name, the text shown for it, and its
// width across the tractor and its length, in inches (PaperWidth and
// PaperHeight of the run).
struct PaperSize {
  std::string_view name;
  std::string_view text;
  std::string_view width;   // as the run's PaperWidth takes it
  std::string_view height;  // as PaperHeight takes it
};
std::span<const PaperSize> PaperSizes();
const PaperSize* FindPaperSize(std::string_view name);  // without regard to case

enum class OptionKind {
  kFont,     // a font name
  kWhole,    // a whole number from low to high
  kDecimal,  // a decimal number from low to high (inches)
  kBoolean,  // True or False
};

struct QueueOption {
  std::string_view keyword;  // the PPD keyword and -o name: "QuernoLeftMargin"
  std::string_view alias;    // the command line's name for it: "LM" (/LM)
  std::string_view text;     // shown by print dialogs
  OptionKind kind;
  double low = 0;
  double high = 0;
  std::string_view fallback;                    // the default of a run without QUERNO.PRO
  std::vector<std::string_view> choices;        // offered in the PPD (kWhole, kDecimal)
  std::string PrintSettings::*field = nullptr;  // the setting it sets
  std::size_t width = 0;                        // the setting's text width
  int PrintSettings::*number = nullptr;         // or the number it sets
};
std::span<const QueueOption> QueueOptions();

// The two printers a queue can drive.
struct PrinterModel {
  std::string_view nick_name;   // "Querno sideways text, Epson ESC/P 9-pin"
  std::string_view short_name;  // at most 31 characters
  std::string_view file_name;   // the PPD's PCFileName and installed name stem
  std::string_view paper_feed;  // "216" or "180"
  std::string_view pins;        // "9" or "24"
};
std::span<const PrinterModel> PrinterModels();
// The installed name of the model's PPD: "querno-9pin.ppd", "querno-24pin.ppd".
std::string PpdFileName(const PrinterModel& model);

// The settings of one job, built from the defaults, the queue's PPD and the
// job's options, or the reason it cannot be printed.
struct FilterSettings {
  PrintSettings print{};
  SetupSettings setup{};
  std::string font_name = "NORMAL";   // as given, in upper case
  bool lines_per_page_asked = false;  // the job itself set QuernoLinesPerPage
  std::vector<std::string> notes;     // options taken, for the log
  std::string error;                  // empty when the job can be printed
  bool ok() const { return error.empty(); }
};

// Defaults, then the PPD's defaults (*DefaultQuernoFont and the like, and
// *QuernoPaperFeed), then the job's options in order. Of the scheduler's
// own options, PageSize, PageRegion and media choose the paper, and
// page-ranges (lp -P N-M, one range) the start and end page. A Querno option (by
// keyword or alias, without regard to case) with a value that is not one
// its range allows, or an unknown option whose name starts with "Querno",
// sets `error`; other options (the scheduler's own) are left alone.
FilterSettings BuildFilterSettings(const std::map<std::string, std::string>& ppd_attributes,
                                   const std::vector<JobOption>& job_options);

// The reason a job's settings do not fit its font, or empty: the job asked
// for more lines per page than fit across the paper. Lines per page that
// come from the queue's defaults are corrected by the print run instead,
// as a querno run corrects them, so that a larger magnification chosen in
// a dialog prints with as many lines as fit.
std::string CheckAgainstFont(const FilterSettings& settings, const FontHeader& font);

// The PPD of `model`, with the fonts `font_names` offered (the first font
// among them that is NORMAL, or else the first, is the default).
std::string PpdText(const PrinterModel& model, const std::vector<std::string>& font_names);

}  // namespace querno::cups
