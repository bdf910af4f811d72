#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/printer_target.h"
#include "preview/escp_printer.h"
#include "preview/preview_job.h"
#include "preview/preview_writer.h"

namespace preview {

// The status a preview printer answers every byte with: selected and not
// busy. It never times out, is never out of paper.
constexpr int kPreviewReadyStatus = host::kStatusSelected | host::kStatusNotBusy;

// A printer port whose printer is the preview model: the bytes of a print
// run go through the printer model as they arrive, and the pictures of the
// run are in the job's file when Finish() has returned (PNG pages appear as
// their sheets are finished). The next byte after Finish() starts a new run
// that writes the file anew. A run that is never finished is finished when
// the target is destroyed, so that its pages are not lost.
class PreviewTarget : public host::PrinterTarget {
 public:
  explicit PreviewTarget(const PreviewJob& job);
  ~PreviewTarget() override;

  int Write(std::uint8_t byte) override;
  std::size_t WriteSome(std::string_view bytes, int& status) override;
  // Throws host::DosError when the pictures cannot be written.
  void Finish() override;

  const PreviewJob& job() const { return job_; }

 private:
  struct Run {
    explicit Run(const PreviewJob& job) : writer(job), printer(job.paper, writer) {}
    PreviewWriter writer;
    EscpPrinter printer;
  };
  void Start();

  PreviewJob job_;
  std::unique_ptr<Run> run_;
};

// The target for QUERNO_LPTn="preview:SPEC" (SPEC as ParsePreviewSpec takes
// it), for a printer with `feed_units_per_inch` 216 or 180. Throws
// host::DosError (bad file name) for a SPEC it cannot use.
std::unique_ptr<host::PrinterTarget> MakePreviewTarget(const std::string& spec_after_colon,
                                                       int feed_units_per_inch);

}  // namespace preview
