// Pages per second (counter "pages") of the preview on sheets like those of
// a sideways print run: 8.5 x 11 inch paper filled with passes of 120-dpi
// graphics, 21 feed units apart, between a third and a half of the pins
// striking. With PREVIEW_BENCH_STREAM naming a file of printer bytes (the
// LPT1.OUT of a real run), that stream is used instead.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "preview/deflate_stream.h"
#include "preview/escp_printer.h"
#include "preview/pdf_document.h"
#include "preview/png_file.h"
#include "preview/preview_job.h"
#include "preview/sheet_raster.h"

namespace {

// One sheet's stream: a left-margin feed, then passes of 60 lines of 15
// glyph rows with one blank row between lines (960 dots) after 60 dots of
// lead, fed by 21 units, up to the foot of the sheet; then the sheet feed.
// The glyphs are 64 random patterns of 15 rows, about a third of the pins
// set, one chosen per line and pass as the characters of a text would be.
std::string SheetStream(std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::string> glyphs(64);
  for (std::string& glyph : glyphs) {
    for (int row = 0; row < 15; ++row) {
      glyph.push_back(static_cast<char>(random() & (random() | random()) & 0x7F));
    }
    glyph.push_back('\0');
  }
  std::string stream =
      "\x1bU\x01\x1bO\x1b"
      "3\x6c\n";
  for (int fed = 108; fed + 21 <= 11 * 216; fed += 21) {
    stream +=
        "\x1b"
        "3\x15     ";  // spaces for 60 lead dots
    const int count = 960;
    stream += "\x1bL";
    stream.push_back(static_cast<char>(count & 0xFF));
    stream.push_back(static_cast<char>(count >> 8));
    for (int line = 0; line < 60; ++line) stream += glyphs[random() % glyphs.size()];
    stream += "\r\n";
  }
  stream += "\f";
  return stream;
}

class CountingSink : public preview::SheetSink {
 public:
  void TakeSheet(const preview::Sheet& sheet) override { dots += sheet.dots.size(); }
  std::size_t dots = 0;
};

class PngSink : public preview::SheetSink {
 public:
  explicit PngSink(int dpi) : dpi_(dpi) {}
  void TakeSheet(const preview::Sheet& sheet) override {
    preview::RenderOptions options;
    options.dpi = dpi_;
    bytes += preview::PngOfSheet(sheet, options).size();
  }
  std::size_t bytes = 0;

 private:
  int dpi_;
};

class PdfSink : public preview::SheetSink {
 public:
  explicit PdfSink(preview::PdfDocument& pdf) : pdf_(pdf) {}
  void TakeSheet(const preview::Sheet& sheet) override {
    preview::RenderOptions options;
    options.dpi = preview::kDefaultPdfDpi;
    pdf_.AddPage(sheet, options);
  }

 private:
  preview::PdfDocument& pdf_;
};

int stream_sheets = 4;  // the sheets of Stream()

std::string Stream() {
  if (const char* file = std::getenv("PREVIEW_BENCH_STREAM"); file != nullptr && *file != '\0') {
    std::ifstream in(file, std::ios::binary);
    std::string stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CountingSink sheets;
    preview::EscpPrinter printer(preview::PaperSettings{}, sheets);
    printer.Feed(stream);
    printer.Finish();
    stream_sheets = static_cast<int>(printer.stats().sheets);
    return stream;
  }
  std::string stream;
  for (int sheet = 0; sheet < stream_sheets; ++sheet)
    stream += SheetStream(static_cast<std::uint32_t>(sheet));
  return stream;
}

void BM_PrinterModel(benchmark::State& state) {
  const std::string stream = Stream();
  for (auto _ : state) {
    CountingSink sink;
    preview::EscpPrinter printer(preview::PaperSettings{}, sink);
    printer.Feed(stream);
    printer.Finish();
    benchmark::DoNotOptimize(sink.dots);
  }
  state.counters["pages"] = benchmark::Counter(static_cast<double>(state.iterations()) * stream_sheets,
                                               benchmark::Counter::kIsRate);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}
BENCHMARK(BM_PrinterModel)->Unit(benchmark::kMillisecond);

void BM_Png(benchmark::State& state) {
  const std::string stream = Stream();
  const int dpi = static_cast<int>(state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    PngSink sink(dpi);
    preview::EscpPrinter printer(preview::PaperSettings{}, sink);
    printer.Feed(stream);
    printer.Finish();
    bytes = sink.bytes;
  }
  state.counters["png_bytes_per_page"] = static_cast<double>(bytes) / stream_sheets;
  state.counters["pages"] = benchmark::Counter(static_cast<double>(state.iterations()) * stream_sheets,
                                               benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Png)->Arg(120)->Arg(240)->Unit(benchmark::kMillisecond);

// Counts the rows of a picture.
class RowCounter : public preview::PictureRows {
 public:
  void Begin(const preview::PictureLayout&) override {}
  void Rows(const std::uint8_t* packed, int count) override {
    benchmark::DoNotOptimize(packed);
    rows += count;
  }
  void BlankRows(int count) override { rows += count; }
  int rows = 0;
};

// The drawing and the PNG encoding of one sheet alone.
void BM_RenderSheet(benchmark::State& state) {
  preview::SheetCollector collector;
  preview::EscpPrinter printer(preview::PaperSettings{}, collector);
  printer.Feed(SheetStream(7));
  printer.Finish();
  preview::RenderOptions options;
  options.dpi = static_cast<int>(state.range(0));
  const bool encode = state.range(1) != 0;
  preview::SheetPainter painter;
  for (auto _ : state) {
    if (encode) {
      benchmark::DoNotOptimize(preview::PngOfSheet(collector.sheets[0], options));
    } else {
      RowCounter counter;
      painter.Draw(collector.sheets[0], options, counter);
      benchmark::DoNotOptimize(counter.rows);
    }
  }
  state.counters["pages"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderSheet)->Args({120, 0})->Args({120, 1})->Args({240, 0})->Unit(benchmark::kMillisecond);

// The rows of the pictures as the painter hands them on: packed rows, and
// counts of bare rows.
class RowRecorder : public preview::PictureRows {
 public:
  void Begin(const preview::PictureLayout& layout) override { row_bytes = layout.row_bytes(); }
  void Rows(const std::uint8_t* rows, int count) override {
    pieces.push_back(Piece{
        std::string(reinterpret_cast<const char*>(rows), row_bytes * static_cast<std::size_t>(count)), 0});
  }
  void BlankRows(int count) override {
    pieces.push_back(Piece{{}, static_cast<std::uint64_t>(count) * row_bytes});
  }
  struct Piece {
    std::string rows;
    std::uint64_t zeros = 0;
  };
  std::vector<Piece> pieces;
  std::size_t row_bytes = 0;
};

// The floor of the PDF: only compressing the rows of the sheets (240 dpi),
// without the printer model, the drawing or the file.
void BM_CompressOnly(benchmark::State& state) {
  const std::string stream = Stream();
  preview::SheetCollector collector;
  preview::EscpPrinter printer(preview::PaperSettings{}, collector);
  printer.Feed(stream);
  printer.Finish();
  std::vector<RowRecorder> sheets(collector.sheets.size());
  preview::RenderOptions options;
  options.dpi = preview::kDefaultPdfDpi;
  for (std::size_t i = 0; i < sheets.size(); ++i) preview::DrawSheet(collector.sheets[i], options, sheets[i]);
  preview::DeflateStream deflate;
  for (auto _ : state) {
    for (const RowRecorder& sheet : sheets) {
      deflate.output().clear();
      deflate.Begin();
      for (const RowRecorder::Piece& piece : sheet.pieces) {
        if (piece.rows.empty()) {
          deflate.WriteZeros(piece.zeros);
        } else {
          deflate.Write(reinterpret_cast<const std::uint8_t*>(piece.rows.data()), piece.rows.size());
        }
      }
      deflate.End();
      benchmark::DoNotOptimize(deflate.output().size());
    }
  }
  state.counters["pages"] = benchmark::Counter(static_cast<double>(state.iterations()) * stream_sheets,
                                               benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CompressOnly)->Unit(benchmark::kMillisecond);

void BM_Pdf(benchmark::State& state) {
  const std::string stream = Stream();
  const std::string file = "/tmp/querno-preview-bench-" + std::to_string(::getpid()) + ".pdf";
  for (auto _ : state) {
    preview::PdfDocument pdf(file);
    PdfSink sink(pdf);
    preview::EscpPrinter printer(preview::PaperSettings{}, sink);
    printer.Feed(stream);
    printer.Finish();
    pdf.Commit();
  }
  std::remove(file.c_str());
  state.counters["pages"] = benchmark::Counter(static_cast<double>(state.iterations()) * stream_sheets,
                                               benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Pdf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
