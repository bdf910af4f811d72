#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/printer_ports/printer_port_pipe.h"
#include "host/printer_ports/printer_target.h"

namespace host {

// "preview:SPEC": the virtual printer. The bytes of a run go through a pipe
// to querno-preview, a program of its own (so that this one links no
// graphics library), which draws them into the picture file SPEC names:
// "listing.pdf,upright" (see querno-preview --help). The program is the one
// beside this program, else the first on PATH.
//
// It draws on the paper of the run (LoadPaper: its width, its sheet length
// or sheets that end at a form feed, its feed units), where SPEC names no
// other (",width=" and the like win). It answers every byte with status
// 144 (selected, not busy); it is a pipe port with the pipe's gathering and
// clean-up, except that:
//   - its messages (standard error) are kept, and its output dropped;
//   - a PDF takes its place only when the run is whole: Finish() tells it
//     so before the input ends, so a run given up, or this program ended
//     by a signal or killed, leaves an earlier PDF as it was;
//   - a signal that ends this program is sent on to it, and it is waited
//     for, so that it has removed its temporary file when this program is
//     gone;
//   - it ending early is an error with its own words (a picture file that
//     cannot be written), not a printer switched off;
//   - dots that fell beyond the paper's edge are its Remarks() after
//     Finish() ("1,845,450 dots beyond the right edge of 8.5 in paper").
class PreviewPrinter : public PrinterTarget {
 public:
  // The time querno-preview has, once its input has ended, to write its
  // files and end.
  static constexpr int kGraceMs = 60'000;

  PreviewPrinter(std::string program, std::string spec, int timeout_ms);
  ~PreviewPrinter() override;
  PreviewPrinter(const PreviewPrinter&) = delete;
  PreviewPrinter& operator=(const PreviewPrinter&) = delete;

  void LoadPaper(const PrinterPaper& paper) override;
  int Write(std::uint8_t byte) override { return WriteOneByte(byte); }
  std::size_t WriteSome(std::string_view bytes, int& status) override;
  std::size_t GatherBytes() const override;
  void Finish() override;
  std::string Abandon() override;
  std::string Remarks() const override;

  const PrinterPaper& paper() const { return paper_; }

 private:
  PipePrinter& Pipe();

  std::string program_;
  std::string spec_;
  int timeout_ms_;
  PrinterPaper paper_;
  std::unique_ptr<PipePrinter> pipe_;
};

// The text in front of a preview port's SPEC.
inline constexpr std::string_view kPreviewPrefix = "preview:";

// The querno-preview beside this program, else the first on PATH; empty
// when there is none.
std::string FindPreviewProgram();

// Empty when the port "preview:SPEC" can be used; otherwise why not:
// querno-preview is missing ("preview:x.pdf, but querno-preview, which
// draws it, is neither beside querno (/usr/bin) nor on PATH"), or it
// refuses SPEC (in its own words). Runs querno-preview --check.
std::string PreviewRefusal(std::string_view spec);

// The picture file that SPEC names (for PNG, the first page's), as a Linux
// path.
std::string PreviewFile(std::string_view spec);

// The page whose picture file is `name` when the first page's is `file`
// (both last components of a path, compared without regard to case): 1 for
// `file` itself, n for the n-th page of PNG pictures, which querno-preview
// names "FILE-n.png" ("OUT-3.PNG" is page 3 of "out.png"); 0 for none.
std::int64_t PreviewPageOf(std::string_view file, std::string_view name);

// True when a preview that draws at most `most_pages` pages (0: any
// number, as querno-preview's --max-pages) into the picture file `file`
// would write the file that the DOS or Linux name
// `name` finds ("-": the file standard input reads), as WouldWrite tells:
// `file` itself, or for PNG pictures a later page's file that is there (a
// page not there yet is a new file).
bool PreviewWouldWrite(std::string_view file, std::int64_t most_pages, std::string_view name);

}  // namespace host
