#include "preview/pdf_document.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstring>

#include "host/dos_error.h"

namespace preview {
namespace {

constexpr double kPointsPerInch = 72.0;

}  // namespace

PdfDocument::PdfDocument(std::string_view file_name) : name_(file_name), file_(file_name) {
  // cairo wants a size at creation; every page sets its own.
  surface_ = cairo_pdf_surface_create_for_stream(&PdfDocument::WriteToFile, this, 612.0, 792.0);
  CheckStatus("create");
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "querno-preview");
}

PdfDocument::~PdfDocument() {
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

cairo_status_t PdfDocument::WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
  auto* self = static_cast<PdfDocument*>(closure);
  if (self->write_error_) return CAIRO_STATUS_WRITE_ERROR;
  try {
    self->file_.Write(std::string_view(reinterpret_cast<const char*>(data), length));
  } catch (...) {
    self->write_error_ = std::current_exception();
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

void PdfDocument::CheckStatus(const char* step) {
  if (write_error_) std::rethrow_exception(write_error_);
  const cairo_status_t status = cairo_surface_status(surface_);
  if (status == CAIRO_STATUS_SUCCESS) return;
  const host::ErrorCode code =
      status == CAIRO_STATUS_NO_MEMORY ? host::ErrorCode::kOutOfMemory : host::ErrorCode::kDeviceIoError;
  throw host::DosError(code,
                       std::string("PDF ") + step + " " + name_ + ": " + cairo_status_to_string(status));
}

void PdfDocument::AddPage(const InkImage& image, int dpi, double width_inches, double height_inches) {
  cairo_pdf_surface_set_size(surface_, width_inches * kPointsPerInch, height_inches * kPointsPerInch);
  // The picture is the mask through which black is painted, so the page
  // carries one grey image and the paper stays the PDF's own white.
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, image.width, image.height);
  if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(mask);
    throw host::DosError(host::ErrorCode::kOutOfMemory, "PDF page image");
  }
  cairo_surface_flush(mask);
  unsigned char* pixels = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  for (int row = 0; row < image.height; ++row) {
    std::memcpy(pixels + static_cast<std::ptrdiff_t>(row) * stride,
                image.ink.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(image.width),
                static_cast<std::size_t>(image.width));
  }
  cairo_surface_mark_dirty(mask);

  cairo_t* cr = cairo_create(surface_);
  cairo_scale(cr, kPointsPerInch / dpi, kPointsPerInch / dpi);
  cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  cairo_mask(cr, pattern);
  cairo_pattern_destroy(pattern);
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(mask);
  ++pages_;
  CheckStatus("page of");
}

void PdfDocument::Commit() {
  cairo_surface_finish(surface_);
  CheckStatus("write");
  file_.Commit();
}

}  // namespace preview
