/*
 * Feeds a run's bytes to a separate drawing program through a PipePrinter that is made at the
 * first write, from the paper loaded last. Finish, Abandon and Remarks go to that same pipe and do
 * nothing while there is none. LoadPaper belongs before the first byte of a run, since different
 * paper destroys the pipe. The free functions serve the time before a run: they find the program,
 * have it check a spec, and work out which picture files, numbered page files included, a run
 * would write over.
 */
#include "host/printer_ports/printer_port_preview.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/dos_files/dos_error.h"
#include "host/dos_files/dos_files.h"
#include "host/dos_files/process.h"

namespace host {

namespace {

// Also the prefix of the program's own messages, which PreviewRefusal strips.
constexpr const char* kProgramName = "querno-preview";
// The status querno-preview ends with when dots fell beyond the paper.
constexpr int kDotsLostStatus = 3;
// The ranges querno-preview takes (a run's settings hold no others).
constexpr double kLeastInches = 1.0;
constexpr double kWidestInches = 15.0;
constexpr double kLongestInches = 22.0;

// Drops trailing zeros: 8.5 gives "8.5" and 11.0 gives "11".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// The regular-file test matters because a directory with search permission passes access(X_OK)
// too.
bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // The max keeps the root: "/prog" has its slash at 0 and gives "/", not an empty text.
  return slash == std::string::npos ? std::string(".") : path.substr(0, std::max<std::size_t>(slash, 1));
}

std::string OwnDirectory() {
  try {
    return DirectoryOf(OwnProgramPath());
  } catch (const DosError&) {
    return {};  // no /proc (a chroot): only PATH is searched
  }
}

}  // namespace

std::string FindPreviewProgram() {
  const std::string own = OwnDirectory();
  if (!own.empty() && IsExecutableFile(own + "/" + kProgramName)) return own + "/" + kProgramName;
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    std::string directory(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    // An empty entry in PATH, as in "/bin::/usr/bin", stands for the current directory.
    if (directory.empty()) directory = ".";
    std::string candidate = directory + "/" + kProgramName;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

std::string PreviewRefusal(std::string_view spec) {
  const std::string shown = std::string(kPreviewPrefix) + std::string(spec);
  const std::string program = FindPreviewProgram();
  if (program.empty()) {
    const std::string own = OwnDirectory();
    return shown + ", but " + kProgramName + ", which draws it, is neither beside this program" +
           (own.empty() ? std::string() : " (" + own + ")") + " nor on PATH";
  }
  // The program judges the spec itself, so the rules for settings are kept in one place.
  const ProgramResult check = RunProgram({program, "--check", "--port", std::string(spec)});
  if (check.started && check.exit_status == 0) return {};
  if (!check.started) return shown + ", but " + program + " cannot be started";
  // Its first line, without its name: "querno-preview: preview:x.txt: the
  // picture file must end in .pdf or .png".
  std::string reason = check.output.substr(0, check.output.find('\n'));
  // The program's name goes first, because the port's text stands behind it. A prefix that is not
  // there is left alone, so an unexpected message is shown as it came.
  const std::string name = std::string(kProgramName) + ": ";
  if (reason.rfind(name, 0) == 0) reason.erase(0, name.size());
  if (reason.rfind(shown + ": ", 0) == 0) reason.erase(0, shown.size() + 2);
  return shown + ", whose settings " + kProgramName + " refuses: " + reason;
}

std::string PreviewFile(std::string_view spec) {
  // "listing.pdf,upright" gives "listing.pdf"; without a comma, find() returns npos and the whole
  // spec is the file.
  return ToHostPath(spec.substr(0, spec.find(',')));
}

std::int64_t PreviewPageOf(std::string_view file, std::string_view name) {
  // The casts to unsigned char are needed: tolower() is undefined for a negative char, which a
  // byte above 127 can be.
  const auto same = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) ==
                    std::tolower(static_cast<unsigned char>(y));
           });
  };
  if (same(file, name)) return 1;
  constexpr std::string_view kPng = ".png";
  // A file named just ".png" has no stem to number, so it has no later pages.
  if (file.size() <= kPng.size() || !same(file.substr(file.size() - kPng.size()), kPng)) return 0;
  const std::string_view stem = file.substr(0, file.size() - kPng.size());
  // Asks for at least one character between the "-" and ".png", so digits.front() below has
  // something to read. For "out.png" the name needs 9 characters or more, as "out-3.png" has.
  if (name.size() <= stem.size() + 1 + kPng.size() || !same(name.substr(0, stem.size()), stem) ||
      name[stem.size()] != '-' || !same(name.substr(name.size() - kPng.size()), kPng)) {
    return 0;
  }
  const std::string_view digits = name.substr(stem.size() + 1, name.size() - stem.size() - 1 - kPng.size());
  // As querno-preview writes them: no sign, no leading 0.
  if (digits.front() == '0' || digits.size() > 12) return 0;
  // Twelve digits at most reach this sum, so it stays below 10^12 and cannot overflow.
  std::int64_t page = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    page = page * 10 + (c - '0');
  }
  // "out-1.png" is no page of "out.png": page 1 is the plain file, matched at the top.
  return page >= 2 ? page : 0;
}

bool PreviewWouldWrite(std::string_view file, std::int64_t most_pages, std::string_view name) {
  const std::string first = ToHostPath(file);
  if (WouldWrite(first, name)) return true;
  const std::size_t slash = first.rfind('/');
  const std::string last = slash == std::string::npos ? first : first.substr(slash + 1);
  // Later pages are looked for among the entries of the picture's directory, since their number is
  // not known beforehand.
  return AnyWouldWrite(
      slash == std::string::npos ? std::string(".") : first.substr(0, slash),
      [&](std::string_view entry) {
        const std::int64_t page = PreviewPageOf(last, entry);
        // With most_pages 3, "out-3.png" counts and "out-4.png" does not. Page 1 was tested above.
        return page >= 2 && (most_pages <= 0 || page <= most_pages);
      },
      name);
}

PreviewPrinter::PreviewPrinter(std::string program, std::string spec, int timeout_ms)
    : program_(std::move(program)), spec_(std::move(spec)), timeout_ms_(timeout_ms) {}

PreviewPrinter::~PreviewPrinter() = default;

void PreviewPrinter::LoadPaper(const PrinterPaper& paper) {
  // Must be compared before paper_ is overwritten. Equal paper keeps the pipe for the next run.
  const bool same = paper.width_inches == paper_.width_inches &&
                    paper.sheet_length_inches == paper_.sheet_length_inches &&
                    paper.feed_units_per_inch == paper_.feed_units_per_inch;
  paper_ = paper;
  // Between runs the program is started anew for the new paper.
  if (!same) pipe_.reset();
}

PipePrinter& PreviewPrinter::Pipe() {
  if (pipe_) return *pipe_;
  PipeCommand command;
  // The paper is brought into the program's ranges rather than refused: a width of 20 becomes
  // "15". Feed units other than 180 count as 216.
  command.argv = {program_,        "-",
                  "--paper-width", Number(std::clamp(paper_.width_inches, kLeastInches, kWidestInches)),
                  "--feed",        paper_.feed_units_per_inch == 180 ? "180" : "216"};
  // Without a sheet length the sheets end at form feeds, on the printer's
  // own form length (querno-preview's default, or what the stream sets).
  if (paper_.sheet_length_inches > 0) {
    command.argv.push_back("--form-length");
    command.argv.push_back(Number(std::clamp(paper_.sheet_length_inches, kLeastInches, kLongestInches)));
  }
  // The input is whole only when descriptor 3 says so (PipeCommand::end_mark).
  command.argv.push_back("--mark-fd");
  command.argv.push_back("3");
  // Last, so that the port's own settings win over the run's paper.
  command.argv.push_back("--port");
  command.argv.push_back(spec_);
  command.name = "virtual printer " + std::string(kPreviewPrefix) + spec_;
  command.keeps_messages = true;
  command.end_mark = true;
  command.ends_only_at_end = true;
  command.remark_statuses = {kDotsLostStatus};
  command.ends_with_program = true;
  // The paper is fixed in the arguments from here on, which is why LoadPaper has to drop the pipe
  // to change it.
  pipe_ = std::make_unique<PipePrinter>(std::move(command), timeout_ms_, kGraceMs);
  return *pipe_;
}

std::size_t PreviewPrinter::WriteSome(std::string_view bytes, int& status) {
  return Pipe().WriteSome(bytes, status);
}

std::size_t PreviewPrinter::GatherBytes() const {
  // Asking for the size must not make the pipe, so before the first write the answer is the
  // largest size, 512 KB.
  return pipe_ ? pipe_->GatherBytes() : WriteSizer::kLargest;
}

void PreviewPrinter::Finish() {
  if (pipe_) pipe_->Finish();
}

std::string PreviewPrinter::Abandon() {
  return pipe_ ? pipe_->Abandon() : std::string();
}

std::string PreviewPrinter::Remarks() const {
  // To be read before LoadPaper brings different paper, as the remarks go with the pipe.
  return pipe_ ? pipe_->Remarks() : std::string();
}

}  // namespace host
