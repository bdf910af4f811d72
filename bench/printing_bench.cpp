// The inner loops of the print run: building a pass, encoding it, and
// reading a page of text.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "host/dos_files/dos_files.h"
#include "host/terminal/scripted_console.h"
#include "querno/fonts/font_file.h"
#include "querno/printing/page_reader.h"
#include "querno/printing/pass_line.h"
#include "querno/printing/pass_plan.h"
#include "querno/printing/print_layout.h"
#include "querno/printing/print_run.h"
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
    benchmark::DoNotOptimize(querno::BuildPassLine(out, column, glyphs, 0, layout));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 960);
}
BENCHMARK(BM_BuildPassLine);

// One pass of a page column of 60 lines, as the print run encodes it: the
// ESC/P strings straight from the glyph table.
void BM_EncodePass(benchmark::State& state) {
  const querno::Font font = BenchFont();
  const querno::PrintLayout layout = BenchLayout(font);
  const std::vector<querno::Pass> plan = querno::PassPlan(layout.columns, 1, 1);
  const querno::PassGlyphs glyphs(font, layout, plan);
  const std::string column = PageColumn();
  std::string room(querno::EncodedPassRoom(glyphs, layout), '\0');
  std::int64_t counter = 0;
  std::size_t sent = 0;
  for (auto _ : state) {
    const querno::EncodedPass encoded =
        querno::EncodePass(room.data(), counter, 21, column.data(), 1, glyphs, 0, layout);
    sent += encoded.bytes();
    benchmark::DoNotOptimize(room.data());
  }
  benchmark::DoNotOptimize(sent);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 960);
}
BENCHMARK(BM_EncodePass);

// Line `number` of the text of bench/print_pages.py: 132 columns.
std::string WideLine(int number) {
  const std::string words =
      " Sideways printing of a wide listing: the quick brown fox jumps over the lazy dog 0123456789 ";
  char digits[16];
  std::snprintf(digits, sizeof digits, "%07d", number);
  return (digits + words + digits + words).substr(0, 132);
}

// The repository's fonts/, which holds the shipped fonts.
std::string ShippedFonts() {
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "fonts").string();
}

// The shipped NORMAL, as a run loads it.
querno::Font ShippedNormal() {
  host::ScriptedConsole console;
  querno::Ui ui(console);
  return querno::LoadFont(ui, "NORMAL", {ShippedFonts()});
}

// Every pass of the first page of that text (a strip of 132 columns, as
// the print run encodes it: one column's codes 132 bytes apart) in the
// shipped NORMAL with the settings of `querno TEXT NORMAL /GO`, into a
// buffer of argument 0 bytes filled from its start again when full, as the
// gathered buffer is (0: one pass's room, used again for every pass).
void BM_EncodeStrip(benchmark::State& state) {
  const querno::Font font = ShippedNormal();
  const querno::PrintLayout layout = querno::ComputePrintLayout({}, {}, font.header);
  const std::vector<querno::Pass> plan =
      querno::PassPlan(layout.columns, layout.width_magnification, layout.between_letters);
  const querno::PassGlyphs glyphs(font, layout, plan);
  std::vector<std::string> lines(static_cast<std::size_t>(layout.lines_per_page));
  for (std::size_t v = 0; v < lines.size(); ++v) lines[v] = WideLine(static_cast<int>(v));
  std::string codes;
  querno::StripCodes(lines, 132, codes);
  const std::size_t room = querno::EncodedPassRoom(glyphs, layout);
  std::string buffer(std::max<std::size_t>(room, static_cast<std::size_t>(state.range(0))), '\0');
  std::size_t used = 0;
  std::int64_t counter = 0;
  std::size_t sent = 0;
  for (auto _ : state) {
    for (std::size_t k = 0; k < 132; ++k) {
      for (std::size_t pass = 0; pass < plan.size(); ++pass) {
        if (state.range(0) == 0 || used + room > buffer.size()) used = 0;
        const querno::EncodedPass encoded = querno::EncodePass(
            buffer.data() + used, counter, plan[pass].spacing, codes.data() + k, 132, glyphs, pass, layout);
        used += encoded.bytes();
        sent += encoded.bytes();
      }
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  benchmark::DoNotOptimize(sent);
  state.SetBytesProcessed(static_cast<std::int64_t>(sent));
}
BENCHMARK(BM_EncodeStrip)->Arg(0)->Arg(512 << 10)->Unit(benchmark::kMicrosecond);

// The first page of 60 lines of 132 columns of a longer text, with the line
// ends of argument 0: CR LF (DOS), LF (Linux), CR (old Macintosh).
void BM_ReadPage(benchmark::State& state) {
  const char* const ends[] = {"\r\n", "\n", "\r"};
  state.SetLabel(state.range(0) == 0 ? "CR LF" : state.range(0) == 1 ? "LF" : "CR");
  std::string text;
  for (int i = 0; i < 10 * 60; ++i)
    text += std::string(132, static_cast<char>('a' + i % 26)) + ends[state.range(0)];
  querno::TextFile file(text, false);
  querno::PageLines page;
  std::int64_t page_bytes = 0;
  for (auto _ : state) {
    const querno::StripRead read = querno::ReadStrip(file, 0, 1, 17'000, 60, {}, &page);
    page_bytes = read.page_end;
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * page_bytes);
}
BENCHMARK(BM_ReadPage)->Arg(0)->Arg(1)->Arg(2);

// A printer that takes every byte at once, in writes of `gather` bytes (0:
// string by string): the run's own work alone. Gathered, it is /dev/null
// as a device: each write takes no time, so the run writes them itself.
class NullPrinter : public host::PrinterTarget {
 public:
  explicit NullPrinter(std::size_t gather = 0) : gather_(gather) {}
  int Write(std::uint8_t) override { return host::kStatusSelected | host::kStatusNotBusy; }
  std::size_t WriteSome(std::string_view bytes, int& status) override {
    status = host::kStatusSelected | host::kStatusNotBusy;
    taken += bytes.size();
    return bytes.size();
  }
  std::size_t GatherBytes() const override { return gather_; }
  std::size_t taken = 0;

 private:
  std::size_t gather_;
};

// What a /GO run reads before its first page: the whole text once to
// decide its reading (UTF-8 or code page 437), and once more for its
// longest line (the note on lines longer than the sheet). 1,000 pages of 60
// lines of 132 columns, in bytes per second.
std::string ThousandPages() {
  std::string text;
  for (int line = 0; line < 60'000; ++line) {
    for (int c = 0; c < 132; ++c) text.push_back(static_cast<char>('a' + (line + c) % 26));
    text += "\r\n";
  }
  return text;
}

void BM_DecideTheReading(benchmark::State& state) {
  const std::string text = ThousandPages();
  for (auto _ : state) benchmark::DoNotOptimize(querno::IsUtf8Text(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_DecideTheReading)->Unit(benchmark::kMillisecond);

void BM_LongestLine(benchmark::State& state) {
  const std::string text = ThousandPages();
  for (auto _ : state) {
    querno::TextFile file(text, false);
    benchmark::DoNotOptimize(querno::LongestLine(file, {}));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LongestLine)->Unit(benchmark::kMillisecond);

// The same from a file (in the page cache), as the run reads it: in windows
// read at explicit positions.
class TextOnDisk {
 public:
  explicit TextOnDisk(const std::string& text) {
    char name[] = "/tmp/querno-bench-XXXXXX";
    dir_ = ::mkdtemp(name);
    path_ = dir_ / "WIDE.PRN";
    std::ofstream(path_, std::ios::binary) << text;
  }
  ~TextOnDisk() { std::filesystem::remove_all(dir_); }
  TextOnDisk(const TextOnDisk&) = delete;
  TextOnDisk& operator=(const TextOnDisk&) = delete;
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path dir_;
  std::filesystem::path path_;
};

void BM_LongestLineFromFile(benchmark::State& state) {
  const std::string text = ThousandPages();
  const TextOnDisk disk(text);
  const host::InputFile input(disk.path());
  for (auto _ : state) {
    querno::TextFile file(input, input.Length(), querno::TextReading::kByContent);
    benchmark::DoNotOptimize(querno::LongestLine(file, {}));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LongestLineFromFile)->Unit(benchmark::kMillisecond);

// The page reader's work for 1,000 pages of 60 lines of 132 columns from
// a file: each page's strip read and its codes made, as the run does
// between the pages' passes. (The run's reading of
// such a text is decided by the fit note's look before the pages: code
// page 437 here.)
void BM_ReadStrips1000Pages(benchmark::State& state) {
  const std::string text = ThousandPages();
  const TextOnDisk disk(text);
  const host::InputFile input(disk.path());
  std::string codes;
  for (auto _ : state) {
    querno::TextFile file(input, input.Length(), querno::TextReading::kCp437);
    std::int64_t position = 0;
    while (position < file.end()) {
      const querno::StripRead read = querno::ReadStrip(file, position, 1, 17'000, 60, {}, nullptr, &codes);
      benchmark::DoNotOptimize(codes.data());
      position = read.page_end;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadStrips1000Pages)->Unit(benchmark::kMillisecond);

// A whole /GO run of argument 0 pages of 60 lines of 132 columns, in the
// process, to a NullPrinter that takes argument 1 bytes a write (0: each
// output string by itself, as a test's capture takes them; 512 KB: as
// /dev/null as a device).
void BM_PrintRun(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  char name[] = "/tmp/querno-bench-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(name);
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  // The shipped NORMAL and the text of bench/print_pages.py: the run's
  // blank passes and dots as in a real one.
  std::filesystem::copy_file(std::filesystem::path(ShippedFonts()) / "NORMAL.FNT", "NORMAL.FNT");
  {
    std::ofstream text("WIDE.PRN", std::ios::binary);
    for (int i = 0; i < pages * 60; ++i) text << WideLine(i) << "\r\n";
  }
  host::ScriptedConsole console;
  querno::Ui ui(console);
  querno::PrintSettings print;
  print.print_file = "WIDE.PRN";
  querno::SetupSettings setup;
  querno::Font font;
  bool top_of_sheet = true;
  NullPrinter printer(static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) {
    querno::PrintContext context(print, setup, ui, font, top_of_sheet);
    context.printer = &printer;
    context.go = true;
    context.interactive = false;
    benchmark::DoNotOptimize(querno::PrintRun(context));
  }
  const double printed = pages * static_cast<double>(state.iterations());
  state.counters["pages/s"] = benchmark::Counter(printed, benchmark::Counter::kIsRate);
  state.counters["bytes/page"] = static_cast<double>(printer.taken) / printed;
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PrintRun)
    ->Args({100, 0})
    ->Args({100, 512 << 10})
    ->Args({1000, 0})
    ->Args({1000, 512 << 10})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
