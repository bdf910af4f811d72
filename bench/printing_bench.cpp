// The inner loops of the print run: building a pass, sending it in place,
// and reading a page of text.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "querno/printing/page_reader.h"
#include "querno/printing/pass_line.h"
#include "querno/printing/pass_plan.h"
#include "querno/printing/printer_commands.h"
#include "querno/printing/text_reader.h"

namespace {

querno::Font BenchFont() {
  querno::Font font;  // 15 rows x 6 columns, as the shipped NORMAL
  for (int i = 0; i < querno::kGlyphCount * querno::BytesPerGlyph(font.header); ++i) {
    font.glyph_data.push_back(static_cast<char>((i * 37) % 128));
  }
  return font;
}

querno::PrintLayout BenchLayout(const querno::Font& font) {
  querno::PrintLayout layout;
  layout.rows = querno::Rows(font.header);
  layout.columns = querno::Columns(font.header);
  layout.lines_per_page = 60;
  layout.between_lines = 1;
  layout.page_dots = 60 * 16;
  layout.lead_dots = 0;
  return layout;
}

std::string PageColumn() {
  std::string column;
  for (int v = 0; v < 60; ++v) column.push_back(static_cast<char>('A' + v % 26));
  return column;
}

void BM_BuildPassLine(benchmark::State& state) {
  const querno::Font font = BenchFont();
  const querno::PrintLayout layout = BenchLayout(font);
  const std::vector<querno::Pass> plan = querno::PassPlan(layout.columns, 1, 1);
  const querno::PassGlyphs glyphs(font, layout, plan);
  const std::string column = PageColumn();
  std::string out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        querno::BuildPassLine(out, column, glyphs, 0, layout, querno::kPassHeadroom, querno::kPassTailroom));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 960);
}
BENCHMARK(BM_BuildPassLine);

void BM_SendPassInPlace(benchmark::State& state) {
  const querno::Font font = BenchFont();
  const querno::PrintLayout layout = BenchLayout(font);
  const std::vector<querno::Pass> plan = querno::PassPlan(layout.columns, 1, 1);
  const querno::PassGlyphs glyphs(font, layout, plan);
  std::string out;
  const std::size_t size =
      querno::BuildPassLine(out, PageColumn(), glyphs, 0, layout, querno::kPassHeadroom, querno::kPassTailroom);
  std::int64_t counter = 0;
  std::size_t sent = 0;
  for (auto _ : state) {
    querno::SendPassInPlace([&sent](std::string_view bytes) { sent += bytes.size(); }, counter, 21, out, size, layout);
  }
  benchmark::DoNotOptimize(sent);
}
BENCHMARK(BM_SendPassInPlace);

void BM_ReadPage(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += std::string(132, static_cast<char>('a' + i % 26)) + "\r\n";
  querno::TextFile file(text, false);
  querno::PageLines page;
  for (auto _ : state) {
    benchmark::DoNotOptimize(querno::ReadStrip(file, 0, 1, 17'000, 60, {}, &page));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadPage);

}  // namespace

BENCHMARK_MAIN();
