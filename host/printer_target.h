#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace host {

// BIOS printer status bits.
constexpr int kStatusTimeOut = 1;
constexpr int kStatusIoError = 8;
constexpr int kStatusSelected = 16;
constexpr int kStatusOutOfPaper = 32;
constexpr int kStatusAcknowledge = 64;
constexpr int kStatusNotBusy = 128;

// Where the bytes for LPT1..LPT3 go: a character device, a file, a
// "|command" pipe or a preview renderer. Write() takes one byte and gives
// back the status byte in the BIOS layout (1 or 17 mean time-out).
class PrinterTarget {
 public:
  virtual ~PrinterTarget() = default;
  virtual int Write(std::uint8_t byte) = 0;
  // Writes as many bytes as the target takes; returns how many were taken
  // and sets `status` to the status of the last byte tried. The default
  // calls Write() byte by byte.
  virtual std::size_t WriteSome(std::string_view bytes, int& status);
  // The bytes the target would like in one write. 0: each output string as
  // it comes (a file gathers its own; a preview and a test's capture see
  // the strings). More: the sender gathers output strings into writes of
  // about this size, which is cheaper for a device, a pipe or standard
  // output than a write (and a status query) per string.
  virtual std::size_t GatherBytes() const { return 0; }
  // End of a print run: pending bytes are delivered (a preview renders).
  virtual void Finish() {}
  // The run ends before its end (given up at a time-out, Esc at the
  // prompt): the target lets go of the printer without waiting for it.
  // Returns a sentence for the user when it had to do more than close it
  // (a printer command that had to be stopped), else the empty text.
  virtual std::string Abandon() { return {}; }

 protected:
  // Write() for a target whose own WriteSome() takes the bytes: the one
  // byte through it.
  int WriteOneByte(std::uint8_t byte);
};

}  // namespace host
