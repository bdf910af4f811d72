#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_files/dos_files.h"
#include "preview/deflate_stream.h"
#include "preview/sheet_raster.h"

namespace preview {

// A PDF file (written by this program, PDF 1.4) of pages that each show
// one sheet's picture: a 2-bit grey image of the rows that hold ink, placed
// on a page of the sheet's size, the paper being the page's own white.
// Pages go into the file as they are added, so memory holds one band of a
// picture and a few numbers per page, however many pages there are.
//
// The file is written into a temporary file beside its place and renamed
// into place by Commit(), so that an unfinished document never replaces an
// earlier one; a signal that ends the program removes the temporary file.
// Failures throw host::DosError.
class PdfDocument {
 public:
  explicit PdfDocument(std::string_view file_name);
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  void AddPage(const Sheet& sheet, const RenderOptions& options);
  int pages() const { return static_cast<int>(page_objects_.size()); }
  void Commit();

 private:
  class ImageRows;
  int NewObject();
  void BeginObject(int number);
  void Put(std::string_view text);
  void Flush();

  host::ReplacementFile file_;
  SheetPainter painter_;
  DeflateStream deflate_;
  std::string buffer_;
  std::int64_t written_ = 0;           // bytes handed to the file before buffer_
  std::vector<std::int64_t> offsets_;  // of objects 1, 2, ...
  std::vector<int> page_objects_;
};

}  // namespace preview
