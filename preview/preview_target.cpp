/*
 * Carries the bytes of a print run into the printer model and has the pictures put in place when
 * the run ends. The first byte creates a Run, later ones share it, and Finish() ends it. If the
 * model throws, the Run is dropped and the error passed on.
 */
#include "preview/preview_target.h"

#include <variant>

#include "host/dos_error.h"

namespace preview {

PreviewTarget::PreviewTarget(const PreviewJob& job) : job_(job) {}

PreviewTarget::~PreviewTarget() {
  try {
    Finish();
  } catch (...) {
    // Nothing can be reported from here; the earlier pictures stay.
  }
}

void PreviewTarget::Start() {
  if (!run_) run_ = std::make_unique<Run>(job_);
}

int PreviewTarget::Write(std::uint8_t byte) {
  Start();
  try {
    run_->printer.Put(byte);
  } catch (...) {
    run_.reset();  // the temporary file goes; the next byte starts anew
    throw;
  }
  return kPreviewReadyStatus;
}

std::size_t PreviewTarget::WriteSome(std::string_view bytes, int& status) {
  Start();
  try {
    run_->printer.Feed(bytes);
  } catch (...) {
    run_.reset();
    throw;
  }
  status = kPreviewReadyStatus;
  return bytes.size();
}

void PreviewTarget::Finish() {
  if (!run_) return;
  // Taking the run out first leaves run_ null even if a call below throws, so the destructor does
  // not finish a failed run a second time.
  std::unique_ptr<Run> run = std::move(run_);
  run->printer.Finish();
  run->writer.Commit();
}

std::unique_ptr<host::PrinterTarget> MakePreviewTarget(const std::string& spec_after_colon,
                                                       int feed_units_per_inch) {
  auto parsed = ParsePreviewSpec(spec_after_colon, feed_units_per_inch == 180 ? 180 : 216);
  if (const std::string* error = std::get_if<std::string>(&parsed)) {
    throw host::DosError(host::ErrorCode::kBadFileName, "preview:" + spec_after_colon + ": " + *error);
  }
  return std::make_unique<PreviewTarget>(std::get<PreviewJob>(parsed));
}

}  // namespace preview
