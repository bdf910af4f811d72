/*
 * Maps a port number to the host's target name and passes that name to the host's printer
 * functions. The name is looked up on each call, so nothing is stored here.
 */
#include "querno/shell/host_printer_ports.h"

#include <string>

#include "host/printer_ports/printer_port.h"

namespace querno {

std::unique_ptr<host::PrinterTarget> OpenPrinterTargetNamed(std::string_view name) {
  return host::OpenHostPrinterTarget(name, host::PrinterTimeoutMs());
}

std::string HostPrinterPorts::Refusal(int port) const {
  std::string refusal = host::PrinterTargetRefusal(host::PrinterTargetName(port));
  // Empty means no objection and is passed on bare, so callers can test for it; the port's name
  // goes only before a real reason.
  if (refusal.empty()) return refusal;
  return PrinterPortName(port) + " is " + refusal;
}

bool HostPrinterPorts::Writes(int port, std::string_view file) const {
  return host::PrinterTargetWrites(host::PrinterTargetName(port), file);
}

std::unique_ptr<host::PrinterTarget> HostPrinterPorts::Open(int port) {
  return OpenPrinterTargetNamed(host::PrinterTargetName(port));
}

std::string HostPrinterPorts::TargetName(int port) const {
  const std::string name = host::PrinterTargetName(port);
  if (name == host::kStandardOutputTarget) return PrinterPortName(port) + " (standard output)";
  return PrinterPortName(port) + " (" + name + ")";
}

}  // namespace querno
