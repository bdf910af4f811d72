/*
 * A printer's name is turned into the object that prints to it. The name comes from the
 * environment or a default, and its form picks the kind: "-", the preview prefix, a leading "|",
 * and otherwise a path, which is a device or a plain file. The questions asked before printing (is
 * the target refused, which file is it, would it overwrite a text) sort names the same way as
 * OpenHostPrinterTarget(), so a new kind of name has to be added to them together.
 */
#include "host/printer_ports/printer_port.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "host/dos_files/dos_error.h"
#include "host/dos_files/dos_files.h"
#include "host/printer_ports/printer_port_device.h"
#include "host/printer_ports/printer_port_file.h"
#include "host/printer_ports/printer_port_pipe.h"
#include "host/printer_ports/printer_port_preview.h"
#include "host/printer_ports/printer_port_stdout.h"

namespace host {

namespace {

constexpr int kDefaultTimeoutMs = 10'000;

// The SPEC of "preview:SPEC", or nothing for another name.
std::optional<std::string_view> PreviewSpec(std::string_view name) {
  // substr() stops at the end of a short name, which then simply does not match.
  if (name.substr(0, kPreviewPrefix.size()) != kPreviewPrefix) return std::nullopt;
  return name.substr(kPreviewPrefix.size());
}

bool IsDevicePath(const std::string& path) {
  struct stat st {};
  // What exists is judged by its type, wherever it lies; the directory test below is for a path
  // that stat() cannot look up.
  if (::stat(path.c_str(), &st) == 0) return S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode);
  // A printer's node (/dev/lp0, /dev/usb/lp0) is missing while it is
  // unplugged: wait for it rather than create a plain file there. Other
  // places under /dev (/dev/shm) hold files.
  const std::size_t slash = path.rfind('/');
  // "/dev/lp0" gives "/dev" and counts as a device; "/dev/shm/out" gives "/dev/shm" and does not.
  const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash);
  return directory == "/dev" || directory == "/dev/usb";
}

}  // namespace

std::string PrinterTargetName(int port) {
  // A port other than 2 or 3 is treated as port 1.
  const int lpt = port == 2 || port == 3 ? port : 1;
  const std::string variable = "QUERNO_LPT" + std::to_string(lpt);
  if (const char* value = std::getenv(variable.c_str()); value != nullptr && *value != '\0') return value;
  return "LPT" + std::to_string(lpt) + ".OUT";
}

int PrinterTimeoutMs() {
  const char* value = std::getenv("QUERNO_PRINTER_TIMEOUT");
  if (value == nullptr || *value == '\0') return kDefaultTimeoutMs;
  char* end = nullptr;
  const double seconds = std::strtod(value, &end);
  // Text that does not start with a number, an infinity, a NaN, zero and negative values fall back
  // to the default. Text after a number is ignored, so "5s" is 5 seconds.
  if (end == value || !std::isfinite(seconds) || seconds <= 0) return kDefaultTimeoutMs;
  // Capped at a day before the conversion, so the milliseconds fit an int.
  if (seconds > 86'400) return 86'400'000;
  // 2.5 becomes 2500; 0.0001 rounds to 0 and is raised to 1.
  return std::max(1, static_cast<int>(std::lround(seconds * 1000)));
}

// An empty result means no objection.
std::string PrinterTargetRefusal(std::string_view name) {
  if (name == kStandardOutputTarget && StandardOutputIsTerminal()) {
    return "standard output (-), which is a terminal: use > FILE or | COMMAND";
  }
  if (const auto spec = PreviewSpec(name)) return PreviewRefusal(*spec);
  return {};
}

// An empty result means that the target is not a file: standard output, a command or a device.
std::string PrinterTargetFile(std::string_view name) {
  if (const auto spec = PreviewSpec(name)) return PreviewFile(*spec);
  if (name == kStandardOutputTarget || (!name.empty() && name.front() == '|')) return {};
  std::string path = ToHostPath(name);
  if (IsDevicePath(path)) return {};
  return path;
}

bool PrinterTargetWrites(std::string_view name, std::string_view text) {
  // Any page: a page limit (",pages=") is querno-preview's to read.
  if (const auto spec = PreviewSpec(name)) return PreviewWouldWrite(PreviewFile(*spec), 0, text);
  const std::string file = PrinterTargetFile(name);
  return !file.empty() && WouldWrite(file, text);
}

std::unique_ptr<PrinterTarget> OpenHostPrinterTarget(std::string_view name, int timeout_ms) {
  if (name == kStandardOutputTarget) return std::make_unique<StdoutPrinter>();
  if (const auto spec = PreviewSpec(name)) {
    std::string program = FindPreviewProgram();
    // The program is looked for again at opening, and a missing one is reported in the words of
    // the refusal.
    if (program.empty()) throw DosError(ErrorCode::kFileNotFound, PreviewRefusal(*spec));
    return std::make_unique<PreviewPrinter>(std::move(program), std::string(*spec), timeout_ms);
  }
  if (!name.empty() && name.front() == '|') {
    std::string command(name.substr(1));
    // With nothing but spaces, find_first_not_of() returns npos and erase() clears the whole text,
    // so "|  " ends in the error below.
    command.erase(0, command.find_first_not_of(' '));
    if (command.empty()) throw DosError(ErrorCode::kBadFileName, "printer command after \"|\" is empty");
    return std::make_unique<PipePrinter>(std::move(command), timeout_ms);
  }
  const std::string path = ToHostPath(name);
  if (IsDevicePath(path)) return std::make_unique<DevicePrinter>(path, timeout_ms);
  return std::make_unique<FilePrinter>(path);
}

}  // namespace host
