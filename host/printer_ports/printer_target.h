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

// The paper a print run is laid out for, as its settings give it.
struct PrinterPaper {
  double width_inches = 8.5;
  double sheet_length_inches = 0;  // 0: sheets end at a form feed
  int feed_units_per_inch = 216;   // 216 for a 9-pin printer, 180 for a 24-pin one
};

// Where the bytes for LPT1..LPT3 go: a character device, a file, a
// "|command" pipe or a preview renderer. Write() takes one byte and gives
// back the status byte in the BIOS layout (1 or 17 mean time-out).
class PrinterTarget {
 public:
  virtual ~PrinterTarget() = default;
  // Before the first byte of a run: the paper it is laid out for. A target
  // that draws what it prints (a preview) loads it, as a user loads paper;
  // a real printer has its own, and the others pay it no heed.
  virtual void LoadPaper(const PrinterPaper&) {}
  virtual int Write(std::uint8_t byte) = 0;
  // Writes as many bytes as the target takes; returns how many were taken
  // and sets `status` to the status of the last byte tried. The default
  // calls Write() byte by byte.
  virtual std::size_t WriteSome(std::string_view bytes, int& status);
  // The bytes the target would like in one write. 0: each output string as
  // it comes (a test's capture sees the strings). More: the sender gathers
  // output strings into writes of about this size, which is cheaper for a
  // device, a pipe, standard output or a file than a write (and a status
  // query) per string.
  virtual std::size_t GatherBytes() const { return 0; }
  // End of a print run: pending bytes are delivered (a preview renders).
  virtual void Finish() {}
  // The run ends before its end (given up at a time-out, Esc at the
  // prompt): the target lets go of the printer without waiting for it.
  // Returns a sentence for the user when it had to do more than close it
  // (a printer command that had to be stopped), else the empty text.
  virtual std::string Abandon() { return {}; }
  // After Finish(): what the printer has to say about the run for the user
  // (a preview: "1,845,450 dots beyond the right edge of 8.5 in paper"),
  // the empty text when nothing.
  virtual std::string Remarks() const { return {}; }

 protected:
  // Write() for a target whose own WriteSome() takes the bytes: the one
  // byte through it.
  int WriteOneByte(std::uint8_t byte);
};

}  // namespace host
