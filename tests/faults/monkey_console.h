#pragma once

// The monkey: a headless console whose keys come from a seeded random
// stream instead of a script. The stream is a pure function of the seed, so
// a failing run is reproduced by running the same seed again; time is
// simulated, so a run takes the same path on a slow (sanitizer) build as on
// a fast one.

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <thread>

#include "host/terminal/scripted_console.h"

namespace faults {

// What kinds of key the monkey presses, and how often (weights out of the
// sum of the table). `exclude_dot` leaves "." out of the typed characters
// (see MonkeyKeys).
struct KeyMix {
  bool exclude_dot = false;
};

// The seeded key stream. Keys are drawn from a weighted table of kinds:
// the keys that move between screens (Enter, Esc, F10, F1, the menu
// digits), the field editor's keys (arrows, Home, End, PgUp, PgDn, Ins, Del,
// Backspace, Tab, Shift-Tab, Ctrl-Home, Ctrl-End), printable characters,
// every control code 1..31 (Ctrl-Q reads as Esc, Ctrl-Y blanks a field...),
// the codes 127..255, every function key F1..F12 and any other key code up
// to 256 + 255 (Alt letters, keys no screen knows). Now and then a key that
// moves between fields or screens comes several times in a row (F10 F10
// F10, Esc Esc), as users press them, and now and then a short habit of a
// user starts (from the main menu: print the offered file; change a font,
// draw a dot and save; resize a font; print a font sample; make a font;
// choose another printer port in Setup and print there).
// Wherever the monkey stands when a habit starts, its keys are just more
// keys; from the menu they take it to the print run and the font writes
// far more often than single keys would.
class MonkeyKeys {
 public:
  explicit MonkeyKeys(std::uint64_t seed, KeyMix mix = {}) : random_(seed), mix_(mix) {}
  int Next();
  // True with probability `percent` / 100, from the same stream.
  bool Chance(int percent);

 private:
  int Draw();

  std::mt19937_64 random_;
  KeyMix mix_;
  std::deque<int> pending_;
};

// A short, readable name of a key code for failure output ("F10", "'a'",
// "Ctrl-Q", "#400").
std::string KeyName(int key);

// The console of the monkey. Waiting reads (timeout -1) always get a key;
// polls and timed reads (the print run between passes, the letter editor's
// blinking) mostly find none, as a user who is not typing, so that print
// runs and blinking can go on; every 40th empty read in a row gets a key,
// so no screen can poll for ever without one. Each read moves the
// simulated clock on by 40 ms (or the time-out of a timed read that found
// nothing).
//
// When `key_budget` keys have been handed out the next read throws
// host::ScriptExhausted, which ends the run.
class MonkeyConsole : public host::ScriptedConsole {
 public:
  MonkeyConsole(std::uint64_t seed, std::int64_t key_budget, KeyMix mix = {})
      : keys_(seed, mix), budget_(key_budget) {}

  int ReadKey(int timeout_ms) override;
  void Pause(int milliseconds) override { now_ += std::chrono::milliseconds(milliseconds); }
  host::Clock::time_point Now() override { return now_; }

  std::int64_t keys_given() const { return given_.load(); }
  std::int64_t reads() const { return reads_.load(); }
  // The last keys handed out, oldest first, as names.
  std::string RecentKeys() const;
  // A chance from the key stream (for decisions between runs, such as the
  // command line of the next start), so they too follow the seed.
  bool Chance(int percent) { return keys_.Chance(percent); }

 private:
  static constexpr int kEmptyReadsBeforeKey = 40;
  static constexpr std::size_t kRecent = 48;

  MonkeyKeys keys_;
  std::int64_t budget_;
  std::atomic<std::int64_t> given_{0};
  std::atomic<std::int64_t> reads_{0};
  int empty_in_a_row_ = 0;
  host::Clock::time_point now_{};
  std::array<std::atomic<int>, kRecent> recent_{};
};

// Watches a MonkeyConsole from a thread of its own: when no key has been
// read for `seconds` of wall time, the program is stuck in a loop that
// reads no keys (or blocked outside the console). The watchdog then prints
// the seed, the number of keys given, the recent keys and the screen to
// standard error and aborts, so that the hang is reported instead of
// waiting for the test's time-out.
class HangWatchdog {
 public:
  HangWatchdog(const MonkeyConsole& console, std::uint64_t seed, int seconds);
  ~HangWatchdog();
  HangWatchdog(const HangWatchdog&) = delete;
  HangWatchdog& operator=(const HangWatchdog&) = delete;

 private:
  void Watch();

  const MonkeyConsole& console_;
  std::uint64_t seed_;
  int seconds_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The screen as 25 lines of characters, as host::ScreenText gives it, but
// built at once: the monkeys read it at every key.
std::string ScreenLines(const host::VideoMemory& video);

// True when the screen text holds `text` (glibc's memmem: the monkeys look
// for a dozen texts at every key, and an unoptimised find is slow).
bool ScreenShows(const std::string& screen, const char* text);

// A positive whole number from the environment, or `fallback`.
std::int64_t EnvironmentNumber(const char* name, std::int64_t fallback);

}  // namespace faults
