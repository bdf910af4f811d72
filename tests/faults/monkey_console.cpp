/*
 * Draws random key codes from one seeded engine and feeds them to a console that keeps simulated
 * time, while a second thread looks for a standstill in real time. ReadKey decides whether a read
 * finds a key; if so, it takes one from Next, which empties a queue of planned keys before drawing
 * afresh. Callers' own chances come from the same engine, so one extra draw anywhere changes
 * everything after it for a given seed. The counters and the ring of recent keys are atomic
 * because the watchdog thread reads them during play.
 */
#include "tests/faults/monkey_console.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/terminal/keys.h"

namespace faults {

namespace keys = host::keys;

namespace {

// A new kind needs both a row in kMix, or it is never drawn, and a case in Draw, or it comes out
// as Enter.
enum class Kind {
  kEnter,
  kEsc,
  kF10,
  kF1,
  kMenuDigit,
  kYesNo,
  kEditing,
  kPrintable,
  kControl,
  kHigh,
  kFunction,
  kAnyCode
};

// Weights are relative to the sum of the table, which Draw adds up itself; at present they sum to
// 100, so each reads as a percentage.
struct Weighted {
  Kind kind;
  int weight;
};

// Enter and F10 lead forwards, Esc back: Esc is rarer than the two, so
// that the monkey gets past the first screens, and common enough that it
// comes back to the menu and tries the other entries.
// clang-format off
constexpr Weighted kMix[] = {
  {Kind::kEnter,      13},
  {Kind::kEsc,         5},
  {Kind::kF10,         8},
  {Kind::kF1,          2},
  {Kind::kMenuDigit,   6},
  {Kind::kYesNo,       3},
  {Kind::kEditing,    20},
  {Kind::kPrintable,  25},
  {Kind::kControl,     6},
  {Kind::kHigh,        4},
  {Kind::kFunction,    4},
  {Kind::kAnyCode,     4},
};

constexpr int kEditingKeys[] = {
  keys::kUp, keys::kDown, keys::kLeft, keys::kRight, keys::kHome, keys::kEnd, keys::kPgUp, keys::kPgDn,
  keys::kIns, keys::kDel, keys::kBackspace, keys::kTab, keys::kShiftTab, keys::kCtrlHome, keys::kCtrlEnd,
  keys::kSpace,
};

// Habits, each from the main menu (0 pads the rows).
constexpr int kF10 = keys::kF10;
constexpr int kEnter = keys::kEnter;
constexpr int kEsc = keys::kEsc;
constexpr int kDown = keys::kDown;
// A row must begin with a real key and contain no 0 before its last key: Next strips zeros from
// the end only. The longest rows use 18 of the 20 places.
constexpr std::array<int, 20> kHabits[] = {
  {'1', kF10, kF10, kF10, kEnter},                                // print the offered file
  {'1', keys::kDown, kEnter, kF10, kF10, kF10, kEnter},           // print the next file of the list
  {'2', kEnter, kF10, kEnter, keys::kSpace, kEnter, kEsc},        // change a font: one dot, save
  {'2', kEnter, '1', '4', kF10, kEnter, kEsc},                    // resize: caps height 14
  {'2', keys::kDown, kEnter, kEnter, '7', kF10, kEnter, kEsc},    // resize another: caps width 7
  {'2', kEnter, kF10, kEnter, 'P', kEnter},                       // print the font sample
  {'3', 'Q', 'Z', kF10, kEnter, keys::kSpace, kEnter, kEsc},      // make a font QZ
  {'4', kF10},                                                    // save the settings
  {'4', kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, '2', kF10,
   kEnter, '1', kF10, kF10, kF10, kEnter},                        // print on LPT2
  {'4', kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, '3', kF10,
   kEnter, '1', kF10, kF10, kF10, kEnter},                        // print on LPT3
  {'4', kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, '1', kF10},  // back to LPT1
};
// clang-format on

int Pick(std::mt19937_64& random, int low, int high) {
  // Both ends are included. The standard leaves the distribution's algorithm to the library, so a
  // seed repeats a run only with the same standard library.
  return std::uniform_int_distribution<int>(low, high)(random);
}

}  // namespace

bool MonkeyKeys::Chance(int percent) {
  return Pick(random_, 0, 99) < percent;
}

// Planned keys go out first, so a habit or a repeat is never interrupted by a fresh draw.
int MonkeyKeys::Next() {
  if (!pending_.empty()) {
    const int key = pending_.front();
    pending_.pop_front();
    return key;
  }
  if (Chance(2)) {
    const auto& habit =
        kHabits[static_cast<std::size_t>(Pick(random_, 0, static_cast<int>(std::size(kHabits)) - 1))];
    pending_.assign(habit.begin(), habit.end());
    while (!pending_.empty() && pending_.back() == 0) pending_.pop_back();
    // Goes only one level deep, since the queue now holds at least the habit's first key.
    return Next();
  }
  const int key = Draw();
  const bool moves = key == keys::kEnter || key == keys::kF10 || key == keys::kEsc || key == keys::kDown ||
                     key == keys::kUp || key == keys::kTab;
  // The queue gets the further presses, on top of the one returned now: Esc comes 2 or 3 times in
  // all, the others 2 to 7 times.
  if (moves && Chance(15))
    pending_.assign(static_cast<std::size_t>(Pick(random_, 1, key == keys::kEsc ? 2 : 6)), key);
  return key;
}

// Walks the table, taking each weight off the roll until the rest falls inside a row. A roll of 30
// becomes 17, 12, 4 and 2 after the first four rows, and 2 is below 6, so a menu digit is drawn.
int MonkeyKeys::Draw() {
  int total = 0;
  for (const Weighted& w : kMix) total += w.weight;
  int roll = Pick(random_, 0, total - 1);
  Kind kind = Kind::kEnter;
  for (const Weighted& w : kMix) {
    if (roll < w.weight) {
      kind = w.kind;
      break;
    }
    roll -= w.weight;
  }
  switch (kind) {
    case Kind::kEnter:
      return keys::kEnter;
    case Kind::kEsc:
      return keys::kEsc;
    case Kind::kF10:
      return keys::kF10;
    case Kind::kF1:
      return keys::kF1;
    case Kind::kMenuDigit:
      return '1' + Pick(random_, 0, 4);
    case Kind::kYesNo: {
      constexpr char kAnswers[] = "YyNn";
      // Stops at index 3 to leave out the string's terminating zero.
      return kAnswers[Pick(random_, 0, 3)];
    }
    case Kind::kEditing:
      return kEditingKeys[Pick(random_, 0, static_cast<int>(std::size(kEditingKeys)) - 1)];
    case Kind::kPrintable: {
      // Redrawing uses up more of the stream, so a seed gives different keys with and without
      // exclude_dot once a dot comes up.
      int c = Pick(random_, 32, 126);
      while (mix_.exclude_dot && c == '.') c = Pick(random_, 32, 126);
      return c;
    }
    case Kind::kControl:
      // Starts at 1 because ReadKey returns 0 for "no key".
      return Pick(random_, 1, 31);
    case Kind::kHigh:
      return Pick(random_, 127, 255);
    case Kind::kFunction:
      return keys::FunctionKey(Pick(random_, 1, 12));
    case Kind::kAnyCode:
      return 256 + Pick(random_, 0, 255);
  }
  return keys::kEnter;
}

std::string KeyName(int key) {
  // clang-format off
  struct Named { int key; const char* name; };
  static constexpr Named kNames[] = {
    {keys::kEnter, "Enter"}, {keys::kEsc, "Esc"}, {keys::kTab, "Tab"}, {keys::kBackspace, "Backspace"},
    {keys::kShiftTab, "Shift-Tab"}, {keys::kHome, "Home"}, {keys::kEnd, "End"}, {keys::kUp, "Up"},
    {keys::kDown, "Down"}, {keys::kLeft, "Left"}, {keys::kRight, "Right"}, {keys::kPgUp, "PgUp"},
    {keys::kPgDn, "PgDn"}, {keys::kIns, "Ins"}, {keys::kDel, "Del"}, {keys::kCtrlEnd, "Ctrl-End"},
    {keys::kCtrlHome, "Ctrl-Home"}, {keys::kSpace, "Space"},
  };
  // clang-format on
  for (const Named& n : kNames) {
    // Names are tried before the ranges below, so a key with a name is not shown as a control code
    // or a quoted character.
    if (n.key == key) return n.name;
  }
  if (key == 0) return "none";
  for (int f = 1; f <= 12; ++f) {
    if (key == keys::FunctionKey(f)) return "F" + std::to_string(f);
  }
  // Adding the code to '@' gives the letter: 17 becomes "Ctrl-Q".
  if (key < 32) return "Ctrl-" + std::string(1, static_cast<char>('@' + key));
  if (key < 127) return "'" + std::string(1, static_cast<char>(key)) + "'";
  return "#" + std::to_string(key);
}

int MonkeyConsole::ReadKey(int timeout_ms) {
  ++reads_;
  // After 40 empty reads in a row the 41st gets a key without a chance being drawn. A negative
  // timeout skips this branch altogether.
  if (timeout_ms >= 0 && empty_in_a_row_ < kEmptyReadsBeforeKey && !keys_.Chance(8)) {
    ++empty_in_a_row_;
    now_ += std::chrono::milliseconds(timeout_ms > 0 ? timeout_ms : 40);
    return 0;
  }
  empty_in_a_row_ = 0;
  // Tested only when a key is due, so polls can still come back empty after the budget is spent.
  if (given_.load() >= budget_) throw host::ScriptExhausted();
  now_ += std::chrono::milliseconds(40);
  const int key = keys_.Next();
  // Stored before given_ goes up, so that a count seen by the watchdog covers only slots already
  // filled.
  recent_[static_cast<std::size_t>(given_.load()) % kRecent].store(key);
  ++given_;
  return key;
}

std::string MonkeyConsole::RecentKeys() const {
  const std::int64_t given = given_.load();
  // With 100 keys given, the ring holds keys 52 to 99, and key 52 sits in slot 4.
  const std::int64_t first =
      given > static_cast<std::int64_t>(kRecent) ? given - static_cast<std::int64_t>(kRecent) : 0;
  std::string text;
  for (std::int64_t i = first; i < given; ++i) {
    if (!text.empty()) text += ' ';
    text += KeyName(recent_[static_cast<std::size_t>(i) % kRecent].load());
  }
  return text;
}

// The thread starts inside the initialiser list, so thread_ must stay the last member declared:
// Watch uses all the others at once. The console must outlive the watchdog.
HangWatchdog::HangWatchdog(const MonkeyConsole& console, std::uint64_t seed, int seconds)
    : console_(console), seed_(seed), seconds_(seconds), thread_([this] { Watch(); }) {}

// Joining can take about 100 ms, until Watch wakes and sees the flag.
HangWatchdog::~HangWatchdog() {
  stop_ = true;
  thread_.join();
}

void HangWatchdog::Watch() {
  using Wall = std::chrono::steady_clock;
  std::int64_t last_reads = console_.reads();
  Wall::time_point last_change = Wall::now();
  while (!stop_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::int64_t reads = console_.reads();
    // Reads are compared, not keys, so a program that polls and finds nothing still counts as
    // alive.
    if (reads != last_reads) {
      last_reads = reads;
      last_change = Wall::now();
      continue;
    }
    if (Wall::now() - last_change < std::chrono::seconds(seconds_)) continue;
    // The screen is read from this thread while the stuck one may still
    // write it: good enough for a report just before the abort.
    std::fprintf(
        stderr, "monkey: no key read for %d s: hang after key %lld (seed %llu)\nlast keys: %s\nscreen:\n%s\n",
        seconds_, static_cast<long long>(console_.keys_given()), static_cast<unsigned long long>(seed_),
        console_.RecentKeys().c_str(), host::ScreenText(console_.presented()).c_str());
    std::abort();
  }
}

// The text starts as all newlines and each row overwrites all but its last character. The cell
// pointer runs on from row to row, so the cells must lie row after row without gaps.
std::string ScreenLines(const host::VideoMemory& video) {
  constexpr std::size_t kLine = host::kScreenColumns + 1;
  std::string text(kLine * host::kScreenRows, '\n');
  const host::Cell* cell = video.cells.data();
  for (char* line = text.data(); line < text.data() + text.size(); line += kLine) {
    for (char* c = line; c < line + host::kScreenColumns; ++c) *c = static_cast<char>((cell++)->character);
  }
  return text;
}

// Lengths are passed explicitly, so a zero character on the screen does not end the search. A text
// broken over two rows is not found, because of the newline between them.
bool ScreenShows(const std::string& screen, const char* text) {
  return ::memmem(screen.data(), screen.size(), text, std::strlen(text)) != nullptr;
}

// The whole value must be a number: "50k", "0" and "-5" all give the fallback, as does an empty
// value.
std::int64_t EnvironmentNumber(const char* name, std::int64_t fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return fallback;
  char* end = nullptr;
  const long long number = std::strtoll(value, &end, 10);
  return end != value && *end == '\0' && number > 0 ? number : fallback;
}

}  // namespace faults
