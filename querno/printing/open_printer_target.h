#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/printer_ports/printer_target.h"

namespace querno {

// The printer target of PrinterPort for one print run (2 LPT2, 3 LPT3, any
// other value LPT1), as QUERNO_LPTn names it (LPTn.OUT in the current
// directory without it): whatever the host's port is (host/printer_port.h).
// Throws host::DosError when the target cannot be opened at all.
std::unique_ptr<host::PrinterTarget> OpenPrinterTarget(int port);

// Empty when a run may open the target of PrinterPort `port`; otherwise
// the message that refuses it ("LPT1 is standard output (-), which is a
// terminal: ...").
std::string PrinterTargetRefusal(int port);

// True when a run to the target of PrinterPort `port` would write the file
// that the DOS or Linux name `name` finds ("-": the file standard input
// reads): host::PrinterTargetWrites.
bool PrinterTargetWrites(int port, std::string_view name);

// "LPT1", "LPT2" or "LPT3": the port's name as the user sees it.
std::string PrinterPortName(int port);

// The same for a target name as QUERNO_LPTn holds it.
std::unique_ptr<host::PrinterTarget> OpenPrinterTargetNamed(std::string_view name);

}  // namespace querno
