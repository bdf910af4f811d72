#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/printer_target.h"
#include "querno/printing/output_strings.h"
#include "querno/screen/ui.h"

namespace querno {

// Exactly these two statuses mean the byte was not taken: 1 (time-out) and
// 17 (time-out with selected). Every other status, out of paper or I/O
// error without the time-out bit among them, counts as success.
inline bool IsPrinterTimeOut(int status) { return status == 1 || status == 17; }

// The one-byte primitive: the byte to the target, its status byte back.
int PortWrite(host::PrinterTarget& target, std::uint8_t byte);

// Where a print run's bytes go, and who answers a printer that does not.
struct PrinterChannel {
  host::PrinterTarget& target;
  Ui& ui;
  // With a screen and keyboard, a time-out shows "Printer is not
  // responding" and waits for Enter (Esc ends the program). Without them
  // (/GO from a script) nobody can answer: the run is given up and the
  // program ends with status 1 and a message.
  bool interactive = true;
  // "LPT1": named in the message of a run given up; empty for none.
  std::string port_name{};
};

// Sends one output string; returns when every byte has been taken. After a
// time-out and Enter, status 17 sends the whole string again from its first
// byte and status 1 sends the byte that timed out again. Throws ProgramEnd
// when the user gives up (Esc) or nobody can answer.
void SendToPrinter(PrinterChannel& channel, std::string_view output_string);

// Each string of `strings` in turn.
void SendToPrinter(PrinterChannel& channel, const OutputStrings& strings);

// The prompt's text for a status: the message, three blanks, the status
// with a leading blank.
std::string PrinterPromptText(int status);

}  // namespace querno
