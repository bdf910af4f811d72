#include "preview/preview_writer.h"

#include "host/dos_files.h"
#include "preview/png_file.h"

namespace preview {

PreviewWriter::PreviewWriter(const PreviewJob& job) : job_(job) {
  if (job_.render.dpi == 0) {
    job_.render.dpi = job_.format == PreviewFormat::kPng ? kDefaultPngDpi : kDefaultPdfDpi;
  }
  if (job_.format == PreviewFormat::kPdf) {
    pdf_ = std::make_unique<PdfDocument>(job_.file);
  }
}

PreviewWriter::~PreviewWriter() = default;

void PreviewWriter::TakeSheet(Sheet&& sheet) {
  any_dots_dropped_ = any_dots_dropped_ || sheet.dots_dropped;
  const InkImage image = RenderSheet(sheet, job_.render);
  ++pages_;
  if (pdf_) {
    double across = static_cast<double>(sheet.width) / kUnitsPerInch;
    double down = static_cast<double>(sheet.length) / kUnitsPerInch;
    if (job_.render.upright) std::swap(across, down);
    pdf_->AddPage(image, job_.render.dpi, across, down);
  } else {
    const std::string name = PageFileName(job_.file, pages_);
    host::ReplaceFile(name, EncodePng(image, job_.render.dpi));
    files_.push_back(name);
  }
}

void PreviewWriter::Commit() {
  if (!pdf_) return;
  pdf_->Commit();
  pdf_.reset();
  files_.push_back(job_.file);
}

}  // namespace preview
