// querno-preview: pictures of what an ESC/P printer would print from a
// captured byte stream.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <variant>
#include <vector>

#include "host/dos_files/dos_error.h"
#include "host/dos_files/memory.h"
#include "host/printer_ports/printer_port_pipe.h"
#include "host/printer_ports/printer_port_preview.h"
#include "host/terminal/printable_text.h"
#include "preview/escp_printer.h"
#include "preview/preview_job.h"
#include "preview/preview_writer.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitDotsLost = 3;

// Feeds the stream to the printer in pieces, as they come; the pages of
// each piece take their places before the next is waited for. False when
// the stream cannot be read.
bool FeedStream(int fd, preview::EscpPrinter& printer, preview::PreviewWriter& writer) {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    printer.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    writer.PutPagesInPlace();
  }
}

// Closes the stream's descriptor (not standard input) when the run ends.
class InputClosed {
 public:
  explicit InputClosed(int fd) : fd_(fd) {}
  ~InputClosed() {
    if (fd_ != STDIN_FILENO) ::close(fd_);
  }
  InputClosed(const InputClosed&) = delete;
  InputClosed& operator=(const InputClosed&) = delete;

 private:
  int fd_;
};

int Run(const preview::PreviewCommandLine& line) {
  // The pictures replace their files: never the stream they are drawn from.
  if (host::PreviewWouldWrite(line.job.file, line.job.paper.max_sheets, line.stream)) {
    std::cerr << "querno-preview: the pictures (-o " << line.job.file << ") would replace the stream "
              << (line.stream == "-" ? "on standard input" : line.stream) << "; nothing was written\n";
    return kExitFailure;
  }
  int in = STDIN_FILENO;
  if (line.stream != "-") {
    in = ::open(line.stream.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
      std::cerr << "querno-preview: cannot open " << line.stream << "\n";
      return kExitFailure;
    }
  }
  const InputClosed closed(in);
  preview::PreviewWriter writer(line.job);
  preview::EscpPrinter printer(line.job.paper, writer);
  if (!FeedStream(in, printer, writer)) {
    std::cerr << "querno-preview: cannot read " << line.stream << "\n";
    return kExitFailure;
  }
  if (line.mark_fd >= 0 && !host::InputMarkedWhole(line.mark_fd)) {
    // The writer goes without Commit(): its temporary file with it.
    std::cerr << "querno-preview: the stream was cut short (no mark on descriptor " << line.mark_fd
              << "); no PDF written\n";
    return kExitFailure;
  }
  printer.Finish();
  writer.Commit();

  for (const std::string& report : preview::PreviewReport(printer.stats(), line.job.paper)) {
    std::cerr << "querno-preview: " << report << "\n";
  }
  const std::vector<std::string>& files = writer.files();
  std::cout << writer.pages() << (writer.pages() == 1 ? " page" : " pages") << " written to "
            << files.front();
  if (files.size() > 1) std::cout << " ... " << files.back();
  std::cout << "\n";
  return preview::PicturesLackDots(printer.stats()) ? kExitDotsLost : 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Every sheet makes and frees buffers of its size: their memory goes
  // back, so that a run of any length needs what its fullest sheet needs.
  host::GiveLargeBlocksBack();
  // Messages name files: a name never acts on the terminal.
  const host::PrintableStream printable_messages(std::cerr);
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = preview::ParsePreviewCommandLine(args);
    if (const std::string* error = std::get_if<std::string>(&parsed)) {
      std::cerr << "querno-preview: " << *error << "\n"
                << "Try 'querno-preview --help'.\n";
      return kExitUsage;
    }
    const auto& line = std::get<preview::PreviewCommandLine>(parsed);
    if (line.help) {
      std::cout << preview::PreviewUsage();
      return 0;
    }
    if (line.check) return 0;
    return Run(line);
  } catch (const host::DosError& error) {
    std::cerr << "querno-preview: " << error.what() << "\n";
  } catch (const std::bad_alloc&) {
    std::cerr << "querno-preview: out of memory\n";
  } catch (const std::exception& error) {
    std::cerr << "querno-preview: " << error.what() << "\n";
  }
  return kExitFailure;
}
