#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "preview/deflate_stream.h"
#include "preview/sheet_raster.h"

namespace preview {

// A PNG picture (written by this program, RFC 2083) made from the rows of
// a sheet's picture: 2 bits a pixel with a palette of four greys, from
// white paper to black ink, and the resolution in a pHYs chunk. The bytes
// go to `write` as they are made, so memory holds a band of the picture.
//
// With `overwrite`, the pictures of several sheets of one width go into one
// PNG, one below the other (the whole fanfold: each Begin() starts the next
// sheet); its height, known only at the end, is written into the header by
// `overwrite` (offset, bytes).
class PngPicture : public PictureRows {
 public:
  using Writer = std::function<void(std::string_view)>;
  using Overwriter = std::function<void(std::int64_t offset, std::string_view)>;
  PngPicture(int dpi, Writer write, Overwriter overwrite = nullptr);

  void Begin(const PictureLayout& layout) override;
  void Rows(const std::uint8_t* rows, int count) override;
  void BlankRows(int count) override;
  void InkedRows(const std::uint8_t* rows, int count, const std::uint64_t* pieces) override;
  // The bare rows below the ink and the end of the file.
  void End();

 private:
  void Chunk(std::string_view type, std::string_view body);
  void FlushPixels(bool all);
  std::string Header(std::uint32_t height) const;
  // The bare rows to the foot of the sheet begun last.
  void EndSheet();

  int dpi_;
  Writer write_;
  Overwriter overwrite_;
  bool started_ = false;
  PictureLayout layout_;
  std::int64_t sheet_rows_done_ = 0;
  std::int64_t rows_done_ = 0;  // of the whole picture
  DeflateStream deflate_;
  std::string row_;  // a filter byte and one packed row
};

// The whole PNG file of a sheet (tests, small pictures).
std::string PngOfSheet(const Sheet& sheet, const RenderOptions& options);

}  // namespace preview
