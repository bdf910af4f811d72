#include "querno/printing/open_printer_target.h"

#include <string>

#include "host/printer_port.h"
#include "preview/preview_target.h"

namespace querno {

namespace {

constexpr std::string_view kPreviewPrefix = "preview:";

}  // namespace

std::unique_ptr<host::PrinterTarget> OpenPrinterTargetNamed(std::string_view name, int feed_units_per_inch) {
  if (name.substr(0, kPreviewPrefix.size()) == kPreviewPrefix) {
    return preview::MakePreviewTarget(std::string(name.substr(kPreviewPrefix.size())), feed_units_per_inch);
  }
  return host::OpenHostPrinterTarget(name, host::PrinterTimeoutMs());
}

std::string PrinterTargetFileOf(int port) {
  const std::string name = host::PrinterTargetName(port);
  if (name.substr(0, kPreviewPrefix.size()) == kPreviewPrefix) return {};
  return host::PrinterTargetFile(name);
}

std::string PrinterPortName(int port) { return "LPT" + std::to_string(port == 2 || port == 3 ? port : 1); }

std::string PrinterTargetRefusal(int port) {
  const std::string refusal = host::PrinterTargetRefusal(host::PrinterTargetName(port));
  if (refusal.empty()) return refusal;
  return PrinterPortName(port) + " is " + refusal;
}

std::unique_ptr<host::PrinterTarget> OpenPrinterTarget(int port, int feed_units_per_inch) {
  return OpenPrinterTargetNamed(host::PrinterTargetName(port), feed_units_per_inch);
}

}  // namespace querno
