#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/dos_files/dos_files.h"
#include "preview/pdf_document.h"
#include "preview/png_file.h"
#include "preview/preview_job.h"
#include "preview/printed_sheet.h"
#include "preview/sheet_raster.h"

namespace preview {

// Renders the sheets of a stream into the job's file as they are finished.
// A PDF (and a continuous PNG) is written aside and takes its place at
// Commit(); PNG pages are written one by one as their sheets end. Failures
// throw host::DosError.
class PreviewWriter : public SheetSink {
 public:
  explicit PreviewWriter(const PreviewJob& job);
  ~PreviewWriter() override;

  void TakeSheet(const Sheet& sheet) override;
  void Commit();

  std::int64_t pages() const { return pages_; }
  bool any_dots_dropped() const { return any_dots_dropped_; }
  // The files written so far (the PDF only after Commit()).
  const std::vector<std::string>& files() const { return files_; }

 private:
  PreviewJob job_;
  std::unique_ptr<PdfDocument> pdf_;
  SheetPainter painter_;  // PNG pages
  // The one PNG of a continuous picture.
  std::unique_ptr<host::ReplacementFile> fanfold_file_;
  std::unique_ptr<PngPicture> fanfold_;
  std::int64_t pages_ = 0;
  bool any_dots_dropped_ = false;
  std::vector<std::string> files_;
};

}  // namespace preview
