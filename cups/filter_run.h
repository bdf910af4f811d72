#pragma once

// The CUPS filter texttoquerno: plain text in, the ESC/P stream of Querno's
// sideways print run out, as `querno FILE FONT options /GO` prints it.
//
//   texttoquerno job-id user title copies options [file]
//
// The text is the file, or standard input without one. The options are the
// job's (lp -o QuernoFont=SMALL ...; see queue_options.h) over the queue's
// PPD defaults. Messages go to the log with CUPS's prefixes: "ERROR:" for
// a job that cannot be printed (nothing is printed), "INFO:" for the state
// of the job, "DEBUG:" for the settings used, and one "PAGE: n 1" for each
// sheet fed out, so the scheduler counts the sheets. With copies n the
// whole run is printed n times.

#include <ostream>
#include <string>
#include <vector>

#include "host/printer_ports/printer_target.h"

namespace querno::cups {

struct FilterEnvironment {
  std::string ppd_path;                   // PPD: the queue's PPD file (may be empty)
  std::vector<std::string> font_folders;  // where fonts are looked up
};

// Runs one job: `arguments` are argv[1..]; the text comes from the file
// named by the sixth argument, or else from `input_fd`; the printer bytes
// go to `printer`. Returns the exit status: 0 when every copy printed, 1
// when the job failed (its reason logged as "ERROR: ...").
int RunFilter(const std::vector<std::string>& arguments, const FilterEnvironment& environment, int input_fd,
              host::PrinterTarget& printer, std::ostream& log);

}  // namespace querno::cups
