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

std::unique_ptr<host::PrinterTarget> OpenPrinterTarget(int port, int feed_units_per_inch) {
  return OpenPrinterTargetNamed(host::PrinterTargetName(port), feed_units_per_inch);
}

}  // namespace querno
