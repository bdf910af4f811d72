/*
 * Draws finished sheets into picture files in one of three ways: into pdf_, into fanfold_, or,
 * with neither set, into a PNG file per sheet. The constructor makes the choice, TakeSheet follows
 * it, and Commit completes the output after the last sheet.
 */
#include "preview/preview_writer.h"

#include "host/dos_files/dos_error.h"
#include "host/dos_files/dos_files.h"
#include "preview/png_file.h"

namespace preview {

PreviewWriter::PreviewWriter(const PreviewJob& job) : job_(job) {
  if (job_.render.dpi == 0) {
    job_.render.dpi = job_.format == PreviewFormat::kPng ? kDefaultPngDpi : kDefaultPdfDpi;
  }
  if (job_.format == PreviewFormat::kPdf) {
    pdf_ = std::make_unique<PdfDocument>(job_.file);
  } else if (job_.continuous) {
    fanfold_file_ = std::make_unique<host::ReplacementFile>(job_.file, host::OnEndingSignal::kRemoveFile);
    // The callbacks refer to the file object itself, so it must outlive fanfold_; the member order
    // and the resets in Commit see to that.
    host::ReplacementFile& file = *fanfold_file_;
    fanfold_ = std::make_unique<PngPicture>(
        job_.render.dpi, [&file](std::string_view bytes) { file.Write(bytes); },
        [&file](std::int64_t offset, std::string_view bytes) { file.WriteAt(offset, bytes); });
  }
}

PreviewWriter::~PreviewWriter() = default;

void PreviewWriter::TakeSheet(const Sheet& sheet) {
  any_dots_dropped_ = any_dots_dropped_ || sheet.dots_dropped;
  ++pages_;
  if (pdf_) {
    pdf_->AddPage(sheet, job_.render);
    return;
  }
  if (fanfold_) {
    painter_.Draw(sheet, job_.render, *fanfold_);
    return;
  }
  if (!page_directory_) {
    removal_handler_ = std::make_unique<host::RemovalHandlerKept>();
    page_directory_ = std::make_unique<host::FilesInOneDirectory>(job_.file);
  }
  std::string name = PageFileName(job_.file, pages_);
  try {
    auto file =
        std::make_unique<host::ReplacementFile>(*page_directory_, name, host::OnEndingSignal::kRemoveFile);
    host::ReplacementFile& page = *file;
    PngPicture png(job_.render.dpi, [&page](std::string_view bytes) { page.Write(bytes); });
    painter_.Draw(sheet, job_.render, png);
    png.End();
    // Reached only after End(), so the list holds no half-drawn page.
    written_pages_.push_back(std::move(file));
    written_names_.push_back(std::move(name));
  } catch (const host::DosError&) {
    // The pages written whole before this one still take their places.
    try {
      // A second failure is swallowed so that the first one is passed on.
      PutPagesInPlace();
    } catch (const host::DosError&) {
    }
    throw;
  }
  if (written_pages_.size() >= kPagesPutTogether) PutPagesInPlace();
}

void PreviewWriter::PutPagesInPlace() {
  if (written_pages_.empty()) return;
  std::vector<std::string> names;
  // Taken out before the commit: if that throws, these names never reach files_.
  names.swap(written_names_);
  host::ReplacementFile::CommitAll(written_pages_);
  files_.insert(files_.end(), std::make_move_iterator(names.begin()), std::make_move_iterator(names.end()));
}

void PreviewWriter::Commit() {
  PutPagesInPlace();
  if (fanfold_) {
    fanfold_->End();
    fanfold_file_->Commit();
    fanfold_.reset();
    fanfold_file_.reset();
    files_.push_back(job_.file);
  }
  if (!pdf_) return;
  pdf_->Commit();
  // A sheet taken after this would be drawn as a PNG page, so a writer serves one run.
  pdf_.reset();
  files_.push_back(job_.file);
}

}  // namespace preview
