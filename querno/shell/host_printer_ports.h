#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/printer_ports/printer_target.h"
#include "querno/printing/printer_ports.h"

namespace querno {

// The printer ports as the host has them (host/printer_port.h): QUERNO_LPTn
// names the target of LPTn, the file LPTn.OUT in the current directory
// without it, and the host opens whatever the name describes.
class HostPrinterPorts : public PrinterPorts {
 public:
  std::string Refusal(int port) const override;
  bool Writes(int port, std::string_view file) const override;
  std::unique_ptr<host::PrinterTarget> Open(int port) override;
  std::string TargetName(int port) const override;
};

// The target for a name as QUERNO_LPTn holds it, with the host's printer
// time-out. Throws host::DosError when it cannot be opened at all.
std::unique_ptr<host::PrinterTarget> OpenPrinterTargetNamed(std::string_view name);

}  // namespace querno
