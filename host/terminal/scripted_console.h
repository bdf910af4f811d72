#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/terminal/console.h"

namespace host {

// Thrown when a screen waits for a key and the script has none left, so that
// a test ends instead of hanging.
class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("scripted console: no keys left") {}
};

// The headless console of the tests: keys come from a script, the last
// presented screen is kept, beeps are counted and time is simulated.
class ScriptedConsole : public Console {
 public:
  // A script entry of kIdle makes one read return "no key" (a poll that
  // found nothing, or a time-out that ran out); it does not end the script.
  static constexpr int kIdle = -1;

  void Push(int key) { keys_.push_back(key); }
  void Push(std::initializer_list<int> keys) { keys_.insert(keys_.end(), keys); }
  // Characters of the text as key codes.
  void Type(const std::string& text);
  std::size_t KeysLeft() const { return keys_.size(); }

  // A poll (timeout 0) on an empty script returns 0 when this is set,
  // instead of throwing; for screens that poll while they work.
  void set_polls_return_nothing(bool value) { polls_return_nothing_ = value; }
  // Colour or monochrome terminal.
  void set_color(bool value) { color_ = value; }

  void Present(const VideoMemory& video, const CursorState& cursor, int border_color) override;
  int ReadKey(int timeout_ms) override;
  void Bell() override { ++bells_; }
  void Pause(int milliseconds) override { now_ += std::chrono::milliseconds(milliseconds); }
  bool HasColor() const override { return color_; }
  Clock::time_point Now() override { return now_; }

  int bells() const { return bells_; }
  int presents() const { return presents_; }
  const VideoMemory& presented() const { return presented_; }
  const CursorState& presented_cursor() const { return cursor_; }
  int presented_border() const { return border_; }

 private:
  std::deque<int> keys_;
  bool polls_return_nothing_ = false;
  bool color_ = true;
  int bells_ = 0;
  int presents_ = 0;
  int border_ = 0;
  VideoMemory presented_{};
  CursorState cursor_{};
  Clock::time_point now_{};
};

// The text of one screen row (1..25) as code page 437 bytes, and the whole
// screen as 25 lines, for assertions and failure output.
std::string RowText(const VideoMemory& video, int row);
std::string ScreenText(const VideoMemory& video);

}  // namespace host
