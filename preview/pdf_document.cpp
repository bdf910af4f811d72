/*
 * Writes each page's image, contents and page object as the page arrives, and leaves the page
 * tree, catalog, info and cross-reference table to the closing step. Output collects in buffer_,
 * and written_ plus the buffer's size gives the current file offset, on which object positions and
 * stream lengths rest. SheetPainter draws a sheet into ImageRows, which passes the rows through
 * the shared deflate stream and moves the compressed bytes into the buffer. An image must
 * therefore be ended before another object is begun.
 */
#include "preview/pdf_document.h"

#include <cstdio>

namespace preview {
namespace {

constexpr double kPointsPerInch = 72.0;
constexpr int kCatalogObject = 1;
constexpr int kPagesObject = 2;
constexpr int kInfoObject = 3;
constexpr int kFirstFreeObject = 4;
constexpr std::size_t kFlushBytes = 1 << 16;

// A number of points as PDF writes a real: no exponent, at most three
// decimals, no trailing zeros.
std::string Points(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.3f", value);
  // Three decimals are present here, so the loop stops at the point at the latest: "612.000"
  // becomes "612." and then "612", while "0.500" becomes "0.5".
  std::string out = text;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  return out;
}

std::string Reference(int object) {
  return std::to_string(object) + " 0 R";
}

}  // namespace

// The picture of one page as the rows come: the image object, written
// into the file as it is compressed.
class PdfDocument::ImageRows : public PictureRows {
 public:
  explicit ImageRows(PdfDocument& document) : document_(document) {}

  void Begin(const PictureLayout& layout) override {
    layout_ = layout;
    // Without ink no object is reserved: image_object_ stays 0, and End() returns before it
    // touches the deflate stream.
    if (layout.ink_bottom <= layout.ink_top) return;
    image_object_ = document_.NewObject();
    // The compressed length is unknown until the rows have passed, so the dictionary refers to a
    // second object that End() writes after the stream.
    length_object_ = document_.NewObject();
    document_.BeginObject(image_object_);
    // Ink levels 0 (paper) to 3 (black) as their greys.
    std::string greys;
    for (const std::uint8_t grey : kInkGreys) {
      const char hex[] = "0123456789ABCDEF";
      greys += {hex[grey >> 4], hex[grey & 15]};
    }
    document_.Put("<< /Type /XObject /Subtype /Image /Width " + std::to_string(layout.width) + " /Height " +
                  std::to_string(layout.ink_bottom - layout.ink_top) +
                  " /ColorSpace [/Indexed /DeviceGray 3 <" + greys +
                  ">] /BitsPerComponent 2 /Filter /FlateDecode /Length " + Reference(length_object_) +
                  " >>\nstream\n");
    stream_start_ = document_.written_ + static_cast<std::int64_t>(document_.buffer_.size());
    document_.deflate_.output().clear();
    document_.deflate_.Begin();
  }
  void Rows(const std::uint8_t* rows, int count) override {
    document_.deflate_.Write(rows, static_cast<std::size_t>(count) * layout_.row_bytes());
    Drain();
  }
  void InkedRows(const std::uint8_t* rows, int count, const std::uint64_t* pieces) override {
    // The last argument is 0 because no predictor is declared: each row starts directly with its
    // pixels, with no filter byte as in a PNG.
    document_.deflate_.WriteRows(rows, count, layout_.row_bytes(), pieces, layout_.piece_words(), kPieceBytes,
                                 0);
    Drain();
  }
  void BlankRows(int count) override {
    document_.deflate_.WriteZeros(static_cast<std::uint64_t>(count) * layout_.row_bytes());
    Drain();
  }
  // Ends the image; returns its object number, 0 for a page without ink.
  int End() {
    if (image_object_ == 0) return 0;
    document_.deflate_.End();
    Drain();
    // Measured after the last Drain() and before the newline that precedes endstream, which is not
    // part of the stream's length.
    const std::int64_t length =
        document_.written_ + static_cast<std::int64_t>(document_.buffer_.size()) - stream_start_;
    document_.Put("\nendstream\nendobj\n");
    document_.BeginObject(length_object_);
    document_.Put(std::to_string(length) + "\nendobj\n");
    return image_object_;
  }
  const PictureLayout& layout() const { return layout_; }

 private:
  void Drain() {
    std::string& compressed = document_.deflate_.output();
    document_.Put(compressed);
    compressed.clear();
  }

  PdfDocument& document_;
  PictureLayout layout_;
  int image_object_ = 0;
  int length_object_ = 0;
  std::int64_t stream_start_ = 0;
};

// Objects 1 to 3 get their offset slots here although Commit() writes them last, so the first
// NewObject() returns 4.
PdfDocument::PdfDocument(std::string_view file_name)
    : file_(file_name, host::OnEndingSignal::kRemoveFile), offsets_(kFirstFreeObject - 1, 0) {
  // The second line's bytes above 127 tell file tools that the file is binary.
  Put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

int PdfDocument::NewObject() {
  offsets_.push_back(0);
  return static_cast<int>(offsets_.size());
}

void PdfDocument::BeginObject(int number) {
  // Taken before the object's header goes into the buffer. Object 4 uses slot 3.
  offsets_[static_cast<std::size_t>(number - 1)] = written_ + static_cast<std::int64_t>(buffer_.size());
  Put(std::to_string(number) + " 0 obj\n");
}

void PdfDocument::Put(std::string_view text) {
  buffer_.append(text);
  if (buffer_.size() >= kFlushBytes) Flush();
}

void PdfDocument::Flush() {
  file_.Write(buffer_);
  // The count grows by what the buffer loses, so a flush in the middle of an object leaves
  // computed offsets unchanged.
  written_ += static_cast<std::int64_t>(buffer_.size());
  buffer_.clear();
}

void PdfDocument::AddPage(const Sheet& sheet, const RenderOptions& options) {
  ImageRows image(*this);
  painter_.Draw(sheet, options, image);
  const int image_object = image.End();
  const PictureLayout& layout = image.layout();

  double across = static_cast<double>(PaperWidthOf(sheet, options)) / kUnitsPerInch * kPointsPerInch;
  double down = static_cast<double>(sheet.length) / kUnitsPerInch * kPointsPerInch;
  if (options.upright) std::swap(across, down);
  std::string contents;
  std::string resources = "<< >>";
  if (image_object != 0) {
    // The image's pixels are 1/dpi inch; its top row is ink_top rows below
    // the top of the page (PDF measures up from the foot).
    const double pixel = kPointsPerInch / options.dpi;
    const double height = (layout.ink_bottom - layout.ink_top) * pixel;
    // The matrix stretches the unit square to the inked rows and sets its lower left corner. At
    // 144 dpi a pixel is 0.5 points: ink rows 100 to 300 on a page 792 points high give a height
    // of 100 and a foot at 792 - 50 - 100 = 642.
    contents = "q " + Points(layout.width * pixel) + " 0 0 " + Points(height) + " 0 " +
               Points(down - layout.ink_top * pixel - height) + " cm /Sheet Do Q\n";
    resources = "<< /XObject << /Sheet " + Reference(image_object) + " >> >>";
  }
  const int contents_object = NewObject();
  BeginObject(contents_object);
  Put("<< /Length " + std::to_string(contents.size()) + " >>\nstream\n" + contents + "\nendstream\nendobj\n");
  const int page_object = NewObject();
  BeginObject(page_object);
  Put("<< /Type /Page /Parent " + Reference(kPagesObject) + " /MediaBox [0 0 " + Points(across) + " " +
      Points(down) + "] /Resources " + resources + " /Contents " + Reference(contents_object) +
      " >>\nendobj\n");
  page_objects_.push_back(page_object);
}

void PdfDocument::Commit() {
  BeginObject(kPagesObject);
  Put("<< /Type /Pages /Count " + std::to_string(page_objects_.size()) + " /Kids [");
  for (const int page : page_objects_) Put(" " + Reference(page));
  Put(" ] >>\nendobj\n");
  BeginObject(kCatalogObject);
  Put("<< /Type /Catalog /Pages " + Reference(kPagesObject) + " >>\nendobj\n");
  BeginObject(kInfoObject);
  Put("<< /Creator (querno-preview) /Producer (querno-preview) >>\nendobj\n");

  const std::int64_t xref = written_ + static_cast<std::int64_t>(buffer_.size());
  // The extra entry is object 0, the head of the free list. One inked page makes 7 objects, so the
  // table says "0 8".
  Put("xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n");
  for (const std::int64_t offset : offsets_) {
    char entry[24];
    // Each entry must be exactly 20 bytes, hence the space before the newline. An object right
    // after the 15-byte file header gives "0000000015 00000 n".
    std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(offset));
    Put(entry);
  }
  Put("trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root " + Reference(kCatalogObject) +
      " /Info " + Reference(kInfoObject) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
  // The tail of the document is still in the buffer and must reach the file before it is renamed.
  Flush();
  file_.Commit();
}

}  // namespace preview
