#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/printer_ports/printer_target.h"

namespace host {

// The printer targets that LPT1..LPT3 name on Linux.
//
// QUERNO_LPT1, QUERNO_LPT2 and QUERNO_LPT3 set them; without a variable,
// LPTn is the file LPTn.OUT in the current directory. A name is one of
//   "|command"      the bytes are piped to the command, run by /bin/sh -c;
//   a device/FIFO   a character device (/dev/usb/lp0, /dev/lp0) or a named
//                   pipe, written without blocking and with a time-out;
//   a file path     written anew from its first byte by every print run;
//   "-"             standard output (refused while it is a terminal);
//   "preview:SPEC"  the virtual printer, querno-preview, which draws the
//                   run into the picture file SPEC names (PreviewPrinter).

// The target name for PrinterPort `port`: 2 is LPT2, 3 is LPT3, any other
// value LPT1.
std::string PrinterTargetName(int port);

// How long a device or pipe may take no byte before the write is reported
// as a time-out: QUERNO_PRINTER_TIMEOUT in seconds (decimals allowed), or
// 10 seconds.
int PrinterTimeoutMs();

// The name of the standard-output target.
inline constexpr std::string_view kStandardOutputTarget = "-";

// Empty when a run may open the target `name`; otherwise why it may not:
// standard output ("-") while it is a terminal, where the bytes would
// spoil the screen; a preview whose program is missing or that refuses
// its settings (PreviewRefusal).
std::string PrinterTargetRefusal(std::string_view name);

// The file that the target `name` writes, as a Linux path, when it is a
// file (existing or not) or a preview (its picture file); empty for a
// "|command", a device, a FIFO or standard output.
std::string PrinterTargetFile(std::string_view name);

// True when a run to the target `name` would write the file that the DOS
// or Linux name `text` finds ("-": the file standard input reads), as
// WouldWrite tells: the file of a file target; for a preview its picture
// file, and for PNG pictures a later page's file that is there.
bool PrinterTargetWrites(std::string_view name, std::string_view text);

// Opens the host target that `name` describes. A file that cannot be
// created throws DosError; a device that is missing or does not answer is
// reported by its writes (status 1), so the user can connect it and retry.
std::unique_ptr<PrinterTarget> OpenHostPrinterTarget(std::string_view name, int timeout_ms);

}  // namespace host
