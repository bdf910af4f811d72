/*
 * Turns a port number into the host's name for its target, and uses that name to open the target
 * or to ask the host about it.
 */
#include "querno/printing/open_printer_target.h"

#include <string>

#include "host/printer_ports/printer_port.h"

namespace querno {

std::unique_ptr<host::PrinterTarget> OpenPrinterTargetNamed(std::string_view name) {
  return host::OpenHostPrinterTarget(name, host::PrinterTimeoutMs());
}

bool PrinterTargetWrites(int port, std::string_view name) {
  return host::PrinterTargetWrites(host::PrinterTargetName(port), name);
}

std::string PrinterPortName(int port) { return "LPT" + std::to_string(port == 2 || port == 3 ? port : 1); }

std::string PrinterTargetRefusal(int port) {
  std::string refusal = host::PrinterTargetRefusal(host::PrinterTargetName(port));
  // Empty means not refused and must stay empty, as the port's name put before it would look like
  // a refusal.
  if (refusal.empty()) return refusal;
  return PrinterPortName(port) + " is " + refusal;
}

std::unique_ptr<host::PrinterTarget> OpenPrinterTarget(int port) {
  return OpenPrinterTargetNamed(host::PrinterTargetName(port));
}

}  // namespace querno
