#include "host/printer_ports/printer_target.h"

namespace host {

namespace {

bool IsTimeOut(int status) {
  return status == kStatusTimeOut || status == (kStatusTimeOut | kStatusSelected);
}

}  // namespace

std::size_t PrinterTarget::WriteSome(std::string_view bytes, int& status) {
  status = kStatusSelected | kStatusNotBusy;
  std::size_t taken = 0;
  for (const char c : bytes) {
    status = Write(static_cast<std::uint8_t>(c));
    // A timed-out byte was not taken; the caller decides what to send again.
    if (IsTimeOut(status)) break;
    ++taken;
  }
  return taken;
}

int PrinterTarget::WriteOneByte(std::uint8_t byte) {
  const char c = static_cast<char>(byte);
  int status = 0;
  WriteSome(std::string_view(&c, 1), status);
  return status;
}

}  // namespace host
