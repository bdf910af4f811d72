#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "host/printer_ports/printer_target.h"
#include "querno/printing/output_strings.h"
#include "querno/screen/ui.h"

namespace querno {

// Exactly these two statuses mean the byte was not taken: 1 (time-out) and
// 17 (time-out with selected). Every other status, out of paper or I/O
// error without the time-out bit among them, counts as success.
inline bool IsPrinterTimeOut(int status) {
  return status == 1 || status == 17;
}

// The one-byte primitive: the byte to the target, its status byte back.
int PortWrite(host::PrinterTarget& target, std::uint8_t byte);

class GatheredWrites;
struct GatheredWritesDeleter {
  void operator()(GatheredWrites* writes) const;
};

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
  // For a target that takes large writes (GatherBytes): the output strings
  // gathered and not yet sent, and the write under way. Made at the first
  // string.
  std::unique_ptr<GatheredWrites, GatheredWritesDeleter> gathered{};
  // For a target that takes each string by itself: where StringRoom's
  // strings are written before they are sent.
  std::unique_ptr<char[]> room{};
  std::size_t room_bytes = 0;
  bool room_gathered = false;  // the last StringRoom was at the end of what is gathered
};

// Sends one output string; returns when every byte has been taken. After a
// time-out and Enter, status 17 sends the whole string again from its first
// byte and status 1 sends the byte that timed out again. Throws ProgramEnd
// when the user gives up (Esc) or nobody can answer.
//
// For a target that takes large writes, the string is gathered with those
// before it, and once they fill a write they are written while the run
// makes the next ones, by the same rules: a time-out is answered (before
// anything later is sent) for the byte where it happened, and after status
// 17 the string that byte belongs to is sent again from its first byte,
// and everything after it. FlushPrinter sends what is gathered.
void SendToPrinter(PrinterChannel& channel, std::string_view output_string);

// Each string of `strings` in turn.
void SendToPrinter(PrinterChannel& channel, const OutputStrings& strings);

// Room for output strings that the caller writes in place (`most` bytes at
// the most): at the end of what is gathered for a target that takes large
// writes, so that the strings are not copied again; else in a buffer of the
// channel's. Valid until the next call for the channel.
char* StringRoom(PrinterChannel& channel, std::size_t most);

// Sends the strings written into StringRoom's room, which end where `ends`
// say (counted from the room's first byte), one after another as
// SendToPrinter sends them.
void SendStringsInRoom(PrinterChannel& channel, std::span<const std::uint32_t> ends);

// How many more bytes of strings the gathered ones take before they fill a
// write (which SendStringsInRoom then makes): a caller that writes several
// passes into one room ends it there, so that the writes are the same as
// pass by pass. SIZE_MAX for a target that takes each string by itself.
std::size_t BytesBeforeWrite(const PrinterChannel& channel);

// Sends the gathered strings now (before a pause, at the end of a run), so
// that the printer stops only where the strings sent so far end.
void FlushPrinter(PrinterChannel& channel);

// The gathered strings are dropped once the write under way has ended: the
// run ends without them (Esc at the printer's prompt, a run given up).
void DropGathered(PrinterChannel& channel);

// The prompt's text for a status: the message, three blanks, the status
// with a leading blank.
std::string PrinterPromptText(int status);

}  // namespace querno
