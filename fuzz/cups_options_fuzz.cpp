// Any bytes as a job's options string and as a queue's PPD: the readers
// never throw, and settings they accept are always ones the print run can
// take (every value within its option's range, a paper the queue offers,
// a paper feed of 216 or 180).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cups/job_options.h"
#include "cups/queue_options.h"
#include "fuzz/fuzz_check.h"
#include "querno/screen/text.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace querno;
  using namespace querno::cups;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first part is the options string, the rest (after a NUL) the PPD.
  const std::size_t split = bytes.find('\0');
  const std::string_view options_text = bytes.substr(0, split);
  const std::string_view ppd_text = split == std::string_view::npos ? bytes : bytes.substr(split + 1);

  const std::vector<JobOption> options = ParseJobOptions(options_text);
  for (const JobOption& option : options) Check(!option.name.empty());
  const FilterSettings settings = BuildFilterSettings(PpdAttributes(ppd_text), options);
  if (!settings.ok()) return 0;

  const PrintSettings& print = settings.print;
  const auto within = [](const std::string& text, double low, double high) {
    const double value = NumericValue(text);
    return value >= low && value <= high;
  };
  Check(within(print.width_magnification, 1, 5) && within(print.height_magnification, 1, 5));
  Check(within(print.paper_width, 3, 15) && within(print.paper_height, 3, 20));
  Check(within(print.left_margin, 0, 20) && within(print.top_margin, 0, NumericValue(print.paper_width) - 1));
  Check(within(print.between_letters, 1, 9) && within(print.between_lines, 0, 9));
  Check(within(print.lines_per_page, 1, 999) && within(print.start_page, 1, 99));
  Check(print.double_strike == "Y" || print.double_strike == "N");
  Check(print.end_page >= 0 && print.end_page <= 9999);
  Check(print.tab_stops >= 0 && print.tab_stops <= 32);
  Check(!settings.font_name.empty() && settings.font_name.size() <= 8);
  Check(settings.setup.paper_feed == "216" || settings.setup.paper_feed == "180");
  return 0;
}
