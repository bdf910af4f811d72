#include "querno/printing/send_to_printer.h"

#include <string>

#include "host/keys.h"
#include "querno/screen/keyboard.h"
#include "querno/screen/program_end.h"
#include "querno/screen/screen.h"
#include "querno/screen/text.h"

namespace querno {

namespace {

constexpr int kGivenUpStatus = 1;

// The prompt; returns after Enter with the screen area restored. Esc (and
// Ctrl-Q, which reads as Esc) ends the program at once: no end-of-run bytes,
// no sheet eject.
void AskToCorrect(PrinterChannel& channel, int status) {
  const std::string printer = channel.port_name.empty() ? "Printer" : "Printer " + channel.port_name;
  if (!channel.interactive) {
    throw ProgramEnd{kGivenUpStatus, printer + " is not responding (status" + NumberText(status) + "); printing given up."};
  }
  Ui& ui = channel.ui;
  ShowMessage(ui, PrinterPromptText(status));
  for (;;) {
    // Waiting sleeps in the console; other keys are ignored.
    const int key = WaitForAnyKey(ui);
    if (key == host::keys::kEnter) break;
    if (key == host::keys::kEsc) {
      SetAttribute(ui, 7);
      ClearScreen(ui);
      throw ProgramEnd{kGivenUpStatus,
                       "Printing stopped at \"" + printer + " is not responding\" (status" + NumberText(status) + ")."};
    }
  }
  RestoreScreenArea(ui);
}

}  // namespace

int PortWrite(host::PrinterTarget& target, std::uint8_t byte) { return target.Write(byte) & 0xFF; }

std::string PrinterPromptText(int status) {
  return "Printer is not responding. Correct, and press <Enter>.   " + NumberText(status);
}

void SendToPrinter(PrinterChannel& channel, std::string_view output_string) {
  std::size_t i = 0;
  while (i < output_string.size()) {
    int status = 0;
    // The target takes what it can; the byte after those it took is the one
    // whose status is `status`.
    const std::size_t taken = channel.target.WriteSome(output_string.substr(i), status);
    status &= 0xFF;
    if (!IsPrinterTimeOut(status)) {
      // Any other status counts as success for the byte it answers.
      i += taken == 0 ? 1 : taken;
      continue;
    }
    i += taken;
    AskToCorrect(channel, status);
    if (status == 17) i = 0;
  }
}

void SendToPrinter(PrinterChannel& channel, const OutputStrings& strings) {
  for (std::size_t i = 0; i < strings.size(); ++i) SendToPrinter(channel, strings[i]);
}

}  // namespace querno
