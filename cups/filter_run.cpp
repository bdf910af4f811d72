/*
 * Runs one CUPS print job: turns the filter's arguments and the queue's PPD into settings, checks
 * them against the chosen font, then prints the text once per copy. RunFilter builds a Job for the
 * call, and Job::Run does the checks in order and hands the finished settings to PrintCopies.
 * Every refusal found before printing ends the job before the print run is given the printer.
 * Messages go to the log as lines with the scheduler's prefixes (ERROR, INFO, DEBUG, PAGE), and
 * the result is the exit status, 0 or 1.
 */
#include "cups/filter_run.h"

#include <cstdint>
#include <map>
#include <optional>

#include "cups/job_options.h"
#include "cups/queue_options.h"
#include "host/dos_files/dos_error.h"
#include "host/dos_files/dos_files.h"
#include "host/dos_files/text_stream.h"
#include "host/terminal/null_console.h"
#include "querno/fonts/font_file.h"
#include "querno/printing/print_run.h"
#include "querno/screen/program_end.h"
#include "querno/screen/text.h"

namespace querno::cups {

namespace {

constexpr int kFailed = 1;
constexpr int kMostCopies = 9999;

// Accepts digits only, so "+2", " 2" and "" give nullopt, while "0012" gives 12. The limit of four
// characters is checked first, which keeps the sum far from int overflow; "0" fails the range
// check at the end.
std::optional<int> Copies(std::string_view text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > kMostCopies) return std::nullopt;
  return value;
}

std::string FolderList(const std::vector<std::string>& folders) {
  if (folders.empty()) return "(no font folder was found)";
  std::string list;
  for (const std::string& folder : folders) list += (list.empty() ? "" : ", ") + folder;
  return list;
}

// Holds references to the environment, the printer and the log, so all three must outlive it. The
// sheet count and the spooled input last for the whole job, across its copies.
class Job {
 public:
  Job(const FilterEnvironment& environment, host::PrinterTarget& printer, std::ostream& log)
      : environment_(environment), printer_(printer), log_(log) {}

  int Run(const std::vector<std::string>& arguments, int input_fd);

 private:
  // Returns the failing status so that a caller can log and leave in one statement.
  int Fail(const std::string& reason) {
    log_ << "ERROR: " << reason << std::endl;
    return kFailed;
  }
  // Numbers sheets through the whole job, not per copy: a text of 3 sheets in 2 copies logs pages
  // 1 to 6, each with a count of 1. The flush after each line lets the scheduler follow the
  // progress during the run.
  void Sheets(std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) log_ << "PAGE: " << ++sheets_ << " 1" << std::endl;
  }
  int PrintCopies(const FilterSettings& settings, int copies);

  const FilterEnvironment& environment_;
  host::PrinterTarget& printer_;
  std::ostream& log_;
  std::int64_t sheets_ = 0;
  // Standard input, read once to its end: the copies read it from here.
  std::map<std::string, host::InputFile, std::less<>> texts_;
};

int Job::PrintCopies(const FilterSettings& settings, int copies) {
  host::NullConsole console;
  Ui ui(console);
  Font font;
  // The font and the sheet position are declared outside the loop, so each copy takes them as the
  // copy before left them.
  bool top_of_sheet = true;
  for (int copy = 1; copy <= copies; ++copy) {
    if (copies > 1) log_ << "INFO: Printing copy " << copy << " of " << copies << std::endl;
    // Each copy starts from the job's settings: a run writes its
    // corrections back into them.
    PrintSettings print = settings.print;
    SetupSettings setup = settings.setup;
    PrintContext context(print, setup, ui, font, top_of_sheet);
    context.printer = &printer_;
    context.opened_texts = &texts_;
    context.go = true;
    context.interactive = false;
    context.sheets_done = [this](std::int64_t count) { Sheets(count); };
    // A note does not stop the run (lines longer than the sheet): the
    // scheduler shows it as the job's state.
    if (copy == 1) context.note = [this](const std::string& note) { log_ << "INFO: " << note << std::endl; };
    // The first copy that fails ends the job: the remaining copies are not tried, and the sheets
    // already logged stay counted.
    try {
      if (PrintRun(context) != RunOutcome::kPrinted) return Fail("the text could not be printed");
    } catch (const ProgramEnd& end) {
      return Fail(end.message.empty() ? "the print run ended early" : end.message);
    } catch (const FontRefused& refused) {
      return Fail(refused.what());
    } catch (const host::DosError& error) {
      return Fail(error.what());
    }
  }
  return 0;
}

int Job::Run(const std::vector<std::string>& arguments, int input_fd) {
  if (arguments.size() != 5 && arguments.size() != 6) {
    return Fail("usage: texttoquerno job-id user title copies options [file] (run by the CUPS scheduler)");
  }
  const std::optional<int> copies = Copies(arguments[3]);
  if (!copies)
    return Fail("copies " + arguments[3] + ": a whole number from 1 to " + std::to_string(kMostCopies));

  std::string ppd_text;
  // Without a PPD path the text stays empty and the job goes on; a path that cannot be read fails
  // it.
  if (!environment_.ppd_path.empty()) {
    try {
      ppd_text = host::ReadWholeFile(environment_.ppd_path);
    } catch (const host::DosError& error) {
      return Fail(std::string("the queue's PPD cannot be read: ") + error.what());
    }
  }
  FilterSettings settings = BuildFilterSettings(PpdAttributes(ppd_text), ParseJobOptions(arguments[4]));
  if (!settings.ok()) return Fail(settings.error);

  // Set before the font lookup, so that the lookup, the dimension check and the print runs all
  // search the same folders.
  settings.setup.font_folders = environment_.font_folders;
  const std::string font = FontFilePath(settings.font_name, settings.setup.font_folders);
  if (font.empty()) {
    return Fail("font " + settings.font_name + " (" + settings.font_name +
                ".FNT) is in none of the font folders: " + FolderList(environment_.font_folders));
  }
  try {
    const FontHeader header = ReadFontDimensions(settings.font_name, settings.setup.font_folders);
    if (const std::string misfit = CheckAgainstFont(settings, header); !misfit.empty()) {
      return Fail(misfit);
    }
  } catch (const FontRefused& refused) {
    return Fail(refused.what());
  } catch (const host::DosError& error) {
    return Fail(error.what());
  }

  std::string text_file;
  try {
    std::int64_t length = 0;
    // With a sixth argument the text is a named file. Otherwise standard input, which can be read
    // only once, is spooled under the name that print_file then carries, and PrintCopies passes
    // the map on to every run.
    if (arguments.size() == 6) {
      text_file = arguments[5];
      length = host::FileLength(text_file);
    } else {
      text_file = host::kStandardInputName;
      length =
          texts_.emplace(text_file, host::SpoolDescriptor(input_fd, "standard input")).first->second.Length();
    }
    // An empty document counts as success: nothing is sent to the printer, not even a sheet feed.
    if (length == 0) {
      log_ << "INFO: The document is empty: nothing to print" << std::endl;
      return 0;
    }
  } catch (const host::DosError& error) {
    return Fail(error.what());
  }
  settings.print.print_file = text_file;

  const PrintSettings& p = settings.print;
  log_ << "DEBUG: texttoquerno: font " << settings.font_name << " from " << font << ", paper "
       << Trim(p.paper_width) << " x " << Trim(p.paper_height) << " in, feed " << settings.setup.paper_feed
       << ", magnification " << p.width_magnification << " x " << p.height_magnification << ", margins "
       << Trim(p.left_margin) << " / " << Trim(p.top_margin) << " in, " << Trim(p.lines_per_page)
       << " lines per page, from page " << Trim(p.start_page) << ", double strike " << p.double_strike << ", "
       << *copies << (*copies == 1 ? " copy" : " copies") << std::endl;
  log_ << "INFO: Printing sideways with font " << settings.font_name << std::endl;
  if (const int status = PrintCopies(settings, *copies); status != 0) return status;
  log_ << "INFO: Printed " << sheets_ << (sheets_ == 1 ? " sheet" : " sheets") << std::endl;
  return 0;
}

}  // namespace

int RunFilter(const std::vector<std::string>& arguments, const FilterEnvironment& environment, int input_fd,
              host::PrinterTarget& printer, std::ostream& log) {
  Job job(environment, printer, log);
  return job.Run(arguments, input_fd);
}

}  // namespace querno::cups
