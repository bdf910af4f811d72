#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "host/printer_ports/printer_port_stream.h"
#include "host/printer_ports/printer_target.h"

namespace host {

class ChildEndedWithProgram;

// The reading end of PipeCommand::end_mark, for the program fed: waits until
// the mark comes (true) or `fd` ends without it (false).
bool InputMarkedWhole(int fd);

// The program a PipePrinter feeds, and what it makes of the program's end.
struct PipeCommand {
  // The program and its arguments, run as given: no shell sees them.
  std::vector<std::string> argv;
  // How messages name it: "printer command lp -d epson -o raw".
  std::string name;
  // Its standard error is kept for the messages (in an anonymous file) and
  // its output goes to /dev/null; without, both reach this program's own
  // output unless that is the terminal.
  bool keeps_messages = false;
  // Descriptor 3 of the program is a pipe that gets one byte when the
  // input is whole (Finish), before the input ends: an input that ends
  // without it (the run given up, this program gone) was cut short.
  bool end_mark = false;
  // A program that ends before its input is an error (DosError with its
  // messages), not a printer switched off that the next write starts again.
  bool ends_only_at_end = false;
  // Exit statuses besides 0 that mean the job is done with something to
  // say: its messages are then the Remarks().
  std::vector<int> remark_statuses;
  // It gets this program's ending signals and is waited for, at most a
  // second (ChildEndedWithProgram::Register). Without, its process group
  // gets them, and SIGKILL after the grace time
  // (ChildEndedWithProgram::RegisterGroup). Either way it never takes this
  // program's end for the end of its input.
  bool ends_with_program = false;
};

// "|command": the bytes go to the standard input of a command that the user
// set, run by /bin/sh -c (for example "lp -d epson -o raw"). The command
// starts with the first byte of a run, in a process group of its own, to
// which a signal that ends this program is passed on (SIGINT from the
// terminal, SIGTERM, SIGHUP), with the grace time and SIGKILL after it. A
// command that stops reading is a time-out after timeout_ms; one that ends
// before the run does is a time-out too, and the next write starts it
// again. Its output reaches the program's own output unless that is the
// terminal, where it would spoil the screen.
//
// Once its input is closed, a command has a grace time to end; then its
// process group gets SIGTERM and, after the grace time again, SIGKILL, so
// that a command that neither reads nor ends cannot keep the program.
class PipePrinter : public PrinterTarget {
 public:
  // The grace time after the end of the input of a run that was given up.
  static constexpr int kGraceMs = 2000;

  PipePrinter(const std::string& command, int timeout_ms, int grace_ms = kGraceMs);
  PipePrinter(PipeCommand command, int timeout_ms, int grace_ms);
  ~PipePrinter() override;
  PipePrinter(const PipePrinter&) = delete;
  PipePrinter& operator=(const PipePrinter&) = delete;

  int Write(std::uint8_t byte) override { return WriteOneByte(byte); }
  std::size_t WriteSome(std::string_view bytes, int& status) override;
  // As much as the device or pipe has lately taken in one write.
  std::size_t GatherBytes() const override { return sizer_.bytes(); }
  // Waits while the command reads what the pipe still holds (as long as it
  // takes bytes within timeout_ms), ends its input and waits for it, at
  // least the grace time and at most timeout_ms. A command that fails, or
  // that had to be stopped, throws DosError 57 (device input/output error),
  // so the run is not taken for printed.
  void Finish() override;
  // Ends the command's input and stops the command after the grace time.
  std::string Abandon() override;
  std::string Remarks() const override { return remarks_; }

 private:
  void Start();
  // Pre: the program has ended. Its messages (standard error), a line each
  // without the program's name in front, joined with "; ".
  std::string Messages() const;
  // The error of a program that ended as `wait_status` says.
  [[noreturn]] void ThrowEnded(int wait_status) const;
  // Closes the pipe and brings the command to its end, waiting at most
  // grace_ms for each step. Returns how it ended (its wait status, and the
  // signal that had to be sent).
  struct Ending {
    int wait_status = 0;
    int signal_sent = 0;
  };
  Ending EndCommand(int grace_ms);
  // Drops the command's registration for this program's ending signals;
  // true when it may be collected now
  // (ChildEndedWithProgram::HandlerAtWork).
  bool ReleaseToCollect();
  // Why a stopped command was stopped, for the messages.
  std::string StoppedText(const Ending& ending, int grace_ms) const;

  PipeCommand command_;
  int timeout_ms_;
  int grace_ms_;
  int fd_ = -1;
  int mark_fd_ = -1;      // the end mark's pipe (end_mark)
  int messages_fd_ = -1;  // the anonymous file of its messages (keeps_messages)
  WriteSizer sizer_;
  PipeRoom room_;
  pid_t child_ = -1;
  std::unique_ptr<ChildEndedWithProgram> ends_with_program_;
  std::string remarks_;
};

}  // namespace host
