// What the terminal backend writes: bytes (counter "bytes") and time for a
// full-screen redraw and for a screen with one changed cell, on a screen
// that looks like the program's (a menu box on a coloured background) and
// on a worst case (every cell a different character and colour).
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "host/terminal/console.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/terminal_renderer.h"

namespace {

using host::VideoMemory;

constexpr host::TerminalProfile kXterm{host::ColorMode::kSixteenColors, host::CursorShapes::kDecscusr};

void Print(VideoMemory& video, int row, int column, const std::string& text, std::uint8_t attribute) {
  for (char c : text) video.At(row, column++) = {static_cast<std::uint8_t>(c), attribute};
}

// A menu screen: light grey on blue, a double-framed box in yellow on red
// with a shadow, a title bar, and some lines of text.
VideoMemory MenuScreen() {
  VideoMemory video;
  for (host::Cell& cell : video.cells) cell = {176, 0x17};
  for (int column = 1; column <= 80; ++column) video.At(1, column) = {' ', 0x70};
  Print(video, 1, 30, "Querno  main menu", 0x70);
  const int top = 7, left = 20, bottom = 17, right = 60;
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      std::uint8_t c = ' ';
      if (row == top || row == bottom) c = 205;
      if (column == left || column == right) c = 186;
      if (row == top && column == left) c = 201;
      if (row == top && column == right) c = 187;
      if (row == bottom && column == left) c = 200;
      if (row == bottom && column == right) c = 188;
      video.At(row, column) = {c, 0x4E};
    }
    video.At(row, right + 1) = {video.At(row, right + 1).character, 0x08};
  }
  const char* entries[] = {"1  Print sideways", "2  Change a font", "3  Make a new font", "4  Setup",
                           "5  Quit"};
  for (int i = 0; i < 5; ++i) Print(video, top + 2 + 2 * i - (i > 2 ? 1 : 0), left + 8, entries[i], 0x4F);
  return video;
}

VideoMemory NoisyScreen() {
  VideoMemory video;
  std::mt19937 rng(1);
  std::uniform_int_distribution<int> byte(0, 255);
  for (host::Cell& cell : video.cells) {
    cell = {static_cast<std::uint8_t>(byte(rng)), static_cast<std::uint8_t>(byte(rng))};
  }
  return video;
}

void FullRedraw(benchmark::State& state, const VideoMemory& video) {
  host::TerminalRenderer renderer(kXterm);
  std::size_t bytes = 0;
  for (auto _ : state) {
    renderer.Invalidate();
    const std::string out = renderer.Render(video, host::CursorState{});
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// Renders `a` and `b` in turn, so that every frame differs from the one
// before in exactly what the two differ in; reports the bytes per frame.
void Alternate(benchmark::State& state, const VideoMemory& a, const host::CursorState& cursor_a,
               const VideoMemory& b, const host::CursorState& cursor_b) {
  host::TerminalRenderer renderer(kXterm);
  renderer.Render(b, cursor_b);
  std::size_t bytes = 0;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    const std::string out = flip ? renderer.Render(a, cursor_a) : renderer.Render(b, cursor_b);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

// A character typed into a field: one cell changes, the cursor moves on.
void SingleCell(benchmark::State& state, const VideoMemory& video) {
  host::CursorState before;
  before.row = 12;
  before.column = 30;
  VideoMemory typed = video;
  typed.At(12, 30) = {'A', 0x4F};
  host::CursorState after = before;
  after.column = 31;
  Alternate(state, typed, after, video, before);
}

// One cell away from the cursor changes (a page number, a progress figure);
// the cursor is hidden.
void SingleCellElsewhere(benchmark::State& state, const VideoMemory& video) {
  host::CursorState hidden;
  hidden.visible = false;
  VideoMemory changed = video;
  changed.At(20, 70) = {'7', 0x17};
  Alternate(state, changed, hidden, video, hidden);
}

void BM_FullRedrawMenu(benchmark::State& state) {
  FullRedraw(state, MenuScreen());
}
void BM_FullRedrawNoisy(benchmark::State& state) {
  FullRedraw(state, NoisyScreen());
}
void BM_SingleCellMenu(benchmark::State& state) {
  SingleCell(state, MenuScreen());
}
void BM_SingleCellNoisy(benchmark::State& state) {
  SingleCell(state, NoisyScreen());
}
void BM_SingleCellElsewhereMenu(benchmark::State& state) {
  SingleCellElsewhere(state, MenuScreen());
}

void BM_NothingChanged(benchmark::State& state) {
  host::TerminalRenderer renderer(kXterm);
  const VideoMemory video = MenuScreen();
  renderer.Render(video, host::CursorState{});
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string out = renderer.Render(video, host::CursorState{});
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// Decoding a burst of typed keys and escape sequences (a paste, key repeat).
void BM_DecodeKeys(benchmark::State& state) {
  std::string burst;
  for (int i = 0; i < 100; ++i) burst += "abc\x1B[A\x1B[1;5H\xC3\xA9\r";
  for (auto _ : state) benchmark::DoNotOptimize(host::DecodeKeys(burst));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(burst.size()));
}

BENCHMARK(BM_FullRedrawMenu);
BENCHMARK(BM_FullRedrawNoisy);
BENCHMARK(BM_SingleCellMenu);
BENCHMARK(BM_SingleCellNoisy);
BENCHMARK(BM_SingleCellElsewhereMenu);
BENCHMARK(BM_NothingChanged);
BENCHMARK(BM_DecodeKeys);

}  // namespace

BENCHMARK_MAIN();
