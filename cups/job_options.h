#pragma once

// What a CUPS filter is handed besides the text: the job's options (the
// fifth argument) and the queue's PPD file. Both are outside bytes: these
// readers take any bytes and never throw.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace querno::cups {

struct JobOption {
  std::string name;
  std::string value;
  bool operator==(const JobOption&) const = default;
};

// The options string as the scheduler encodes it (cupsParseOptions): options
// separated by blanks; "name=value", the value ending at the next blank
// unless quoted ('...' or "...") or written as a collection {...}, a
// backslash taking the next character as it is; a bare "name" is
// name=true, a bare "noname" name=false. In the order given; a name given
// twice is there twice (the last one wins where they are used).
std::vector<JobOption> ParseJobOptions(std::string_view text);

// The main keywords of a PPD file that carry a value and no option part,
// such as "*DefaultQuernoFont: SMALL" or "*QuernoPaperFeed: "180"": keyword
// (without the "*") to value (quotes removed, blanks trimmed). A keyword
// given twice keeps its first value, as PPD readers do.
std::map<std::string, std::string> PpdAttributes(std::string_view ppd_text);

}  // namespace querno::cups
