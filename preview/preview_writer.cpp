#include "preview/preview_writer.h"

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
  const std::string name = PageFileName(job_.file, pages_);
  host::ReplacementFile file(name, host::OnEndingSignal::kRemoveFile);
  PngPicture png(job_.render.dpi, [&file](std::string_view bytes) { file.Write(bytes); });
  painter_.Draw(sheet, job_.render, png);
  png.End();
  file.Commit();
  files_.push_back(name);
}

void PreviewWriter::Commit() {
  if (fanfold_) {
    fanfold_->End();
    fanfold_file_->Commit();
    fanfold_.reset();
    fanfold_file_.reset();
    files_.push_back(job_.file);
  }
  if (!pdf_) return;
  pdf_->Commit();
  pdf_.reset();
  files_.push_back(job_.file);
}

}  // namespace preview
