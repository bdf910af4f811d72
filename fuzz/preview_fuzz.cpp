// Any byte stream goes through the ESC/P printer model without a crash, an
// unbounded allocation or a dot off the paper. The first byte chooses the
// printer and the paper, so small sheets and the sheet limit are reached.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "preview/escp_printer.h"
#include "preview/sheet_raster.h"

namespace {

class CheckingSink : public preview::SheetSink {
 public:
  void TakeSheet(const preview::Sheet& sheet) override {
    for (std::size_t i = 0; i < sheet.dots.size(); ++i) {
      const preview::Dot& dot = sheet.dots[i];
      if (dot.x < 0 || dot.x >= sheet.width || dot.y < 0 || dot.y >= sheet.length || dot.strikes < 1) {
        __builtin_trap();
      }
      if (i > 0) {
        const preview::Dot& before = sheet.dots[i - 1];
        if (before.y > dot.y || (before.y == dot.y && before.x >= dot.x)) __builtin_trap();
      }
    }
    if (++sheets_ > 4) return;  // drawing every sheet would only repeat itself
    preview::RenderOptions options;
    options.dpi = preview::kMinDpi;
    options.upright = (sheet.number & 1) != 0;
    options.tractor = (sheet.number & 2) != 0;
    const preview::InkImage image = preview::RenderSheet(sheet, options);
    if (image.ink.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
      __builtin_trap();
    }
    for (const std::uint8_t level : image.ink) {
      if (level > preview::kFullInk) __builtin_trap();
    }
  }

 private:
  int sheets_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  preview::PaperSettings paper;
  paper.feed_units_per_inch = (choice & 1) != 0 ? 180 : 216;
  paper.width_inches = (choice & 2) != 0 ? 1.0 : 8.5;
  paper.form_length_inches = (choice & 4) != 0 ? 1.0 : 11.0;
  paper.max_sheets = (choice & 8) != 0 ? 2 : 20;
  CheckingSink sink;
  preview::EscpPrinter printer(paper, sink);
  // Fed in two pieces, so that a command can be cut at any point.
  const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t cut = (choice >> 4) * stream.size() / 16;
  printer.Feed(stream.substr(0, cut));
  printer.Feed(stream.substr(cut));
  printer.Finish();
  return 0;
}
