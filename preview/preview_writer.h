#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/dos_files/dos_files.h"
#include "host/dos_files/signal_cleanup.h"
#include "preview/pdf_document.h"
#include "preview/png_file.h"
#include "preview/preview_job.h"
#include "preview/printed_sheet.h"
#include "preview/sheet_raster.h"

namespace preview {

// Renders the sheets of a stream into the job's file as they are finished.
// A PDF (and a continuous PNG) is written aside and takes its place at
// Commit(); PNG pages are written aside one by one as their sheets end and
// take their places together (PutPagesInPlace(), by Commit() and after
// kPagesPutTogether of them), so that the pages of a stretch of the stream
// wait for the disk once, not each on its own. Failures throw
// host::DosError.
class PreviewWriter : public SheetSink {
 public:
  explicit PreviewWriter(const PreviewJob& job);
  ~PreviewWriter() override;

  // The most PNG pages that wait, written, for their place.
  static constexpr std::size_t kPagesPutTogether = 48;

  void TakeSheet(const Sheet& sheet) override;
  // The PNG pages written so far take their names (their bytes are on the
  // disk first). Called when a piece of the stream has been drawn, so that
  // no finished page waits for more of the stream.
  void PutPagesInPlace();
  void Commit();

  std::int64_t pages() const { return pages_; }
  bool any_dots_dropped() const { return any_dots_dropped_; }
  // The files written so far (the PDF only after Commit()).
  const std::vector<std::string>& files() const { return files_; }

 private:
  PreviewJob job_;
  std::unique_ptr<PdfDocument> pdf_;
  SheetPainter painter_;  // PNG pages
  // The directory of the PNG pages, read at the first page; the signal
  // handler that removes a page's temporary file, kept on from then on.
  std::unique_ptr<host::FilesInOneDirectory> page_directory_;
  std::unique_ptr<host::RemovalHandlerKept> removal_handler_;
  // Written pages not yet in their places, and their names.
  std::vector<std::unique_ptr<host::ReplacementFile>> written_pages_;
  std::vector<std::string> written_names_;
  // The one PNG of a continuous picture.
  std::unique_ptr<host::ReplacementFile> fanfold_file_;
  std::unique_ptr<PngPicture> fanfold_;
  std::int64_t pages_ = 0;
  bool any_dots_dropped_ = false;
  std::vector<std::string> files_;
};

}  // namespace preview
