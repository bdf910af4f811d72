#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/printer_ports/printer_target.h"

namespace querno {

// "LPT1", "LPT2" or "LPT3": PrinterPort `port` as the user sees it (2 LPT2,
// 3 LPT3, any other value LPT1).
std::string PrinterPortName(int port);

// The printer ports LPT1..LPT3 as a print run sees them: each opens a
// printer target, or says first why a run may not print to it. What a
// port's target is (a file, a device, a command, the virtual printer) is
// for the program to decide (the shell's HostPrinterPorts); the run only
// writes bytes to what it is given, and loads the paper of its layout into
// it once it is open.
class PrinterPorts {
 public:
  virtual ~PrinterPorts() = default;
  // Empty when a run may open the target of `port`; otherwise the message
  // that refuses it ("LPT1 is standard output (-), which is a terminal:
  // ...").
  virtual std::string Refusal(int port) const = 0;
  // True when a run to the target of `port` would write the file that the
  // DOS or Linux name `file` finds ("-": the file standard input reads).
  virtual bool Writes(int port, std::string_view file) const = 0;
  // The target of `port`, opened (a "|command" starts). Throws
  // host::DosError when it cannot be opened at all.
  virtual std::unique_ptr<host::PrinterTarget> Open(int port) = 0;
  // The port and its target for a summary: "LPT1 (LPT1.OUT)", "LPT1
  // (standard output)".
  virtual std::string TargetName(int port) const = 0;
};

}  // namespace querno
