#pragma once

#include <cairo.h>

#include <exception>
#include <string>
#include <string_view>

#include "host/dos_files.h"
#include "preview/sheet_raster.h"

namespace preview {

// A PDF file of pages that each show one ink picture (cairo's PDF surface).
// The file is written into a temporary file beside its place and renamed
// into place by Commit(), so that an unfinished document never replaces an
// earlier one. Failures throw host::DosError.
class PdfDocument {
 public:
  explicit PdfDocument(std::string_view file_name);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // One page of width x height inches showing `image` at `dpi` pixels per
  // inch from its top left corner.
  void AddPage(const InkImage& image, int dpi, double width_inches, double height_inches);
  int pages() const { return pages_; }
  void Commit();

 private:
  static cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length);
  void CheckStatus(const char* step);

  std::string name_;
  host::ReplacementFile file_;
  cairo_surface_t* surface_ = nullptr;
  std::exception_ptr write_error_;
  int pages_ = 0;
};

}  // namespace preview
