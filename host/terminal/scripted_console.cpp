/*
 * Plays queued key codes back as input and keeps the last presented frame, with simulated time
 * that moves only in Pause and in reads that time out.
 */
#include "host/terminal/scripted_console.h"

namespace host {

void ScriptedConsole::Type(const std::string& text) {
  // The cast keeps bytes from 80h up positive; where char is signed, FFh would otherwise become
  // -1, which is kIdle.
  for (char c : text) keys_.push_back(static_cast<unsigned char>(c));
}

void ScriptedConsole::Present(const VideoMemory& video, const CursorState& cursor, int border_color) {
  presented_ = video;
  cursor_ = cursor;
  border_ = border_color;
  ++presents_;
}

int ScriptedConsole::ReadKey(int timeout_ms) {
  if (keys_.empty()) {
    if (timeout_ms == 0 && polls_return_nothing_) return 0;
    throw ScriptExhausted();
  }
  const int key = keys_.front();
  keys_.pop_front();
  if (key == kIdle) {
    if (timeout_ms > 0) now_ += std::chrono::milliseconds(timeout_ms);
    return 0;
  }
  return key;
}

std::string RowText(const VideoMemory& video, int row) {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) {
    text += static_cast<char>(video.At(row, column).character);
  }
  return text;
}

std::string ScreenText(const VideoMemory& video) {
  std::string text;
  for (int row = 1; row <= kScreenRows; ++row) {
    text += RowText(video, row);
    text += '\n';
  }
  return text;
}

}  // namespace host
