// querno-preview: pictures of what an ESC/P printer would print from a
// captured byte stream.
#include <exception>
#include <fstream>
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

// Feeds the stream to the printer in pieces; false when it cannot be read.
bool FeedStream(std::istream& in, preview::EscpPrinter& printer) {
  std::vector<char> buffer(1 << 16);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const std::streamsize got = in.gcount();
    if (got > 0) {
      printer.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
  }
  return in.eof() && !in.bad();
}

int Run(const preview::PreviewCommandLine& line) {
  // The pictures replace their files: never the stream they are drawn from.
  if (host::PreviewWouldWrite(line.job.file, line.job.paper.max_sheets, line.stream)) {
    std::cerr << "querno-preview: the pictures (-o " << line.job.file << ") would replace the stream "
              << (line.stream == "-" ? "on standard input" : line.stream) << "; nothing was written\n";
    return kExitFailure;
  }
  std::ifstream file;
  std::istream* in = &std::cin;
  if (line.stream != "-") {
    file.open(line.stream, std::ios::binary);
    if (!file) {
      std::cerr << "querno-preview: cannot open " << line.stream << "\n";
      return kExitFailure;
    }
    in = &file;
  }
  preview::PreviewWriter writer(line.job);
  preview::EscpPrinter printer(line.job.paper, writer);
  if (!FeedStream(*in, printer)) {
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
