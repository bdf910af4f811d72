#pragma once

namespace host::keys {

// Key codes: the character code, or 256 + the PC scan code for a key whose
// character code is 0.
// clang-format off
constexpr int kNone       = 0;
constexpr int kCtrlA      = 1;
constexpr int kCtrlD      = 4;
constexpr int kCtrlE      = 5;
constexpr int kCtrlF      = 6;
constexpr int kCtrlG      = 7;
constexpr int kBackspace  = 8;
constexpr int kTab        = 9;
constexpr int kCtrlJ      = 10;
constexpr int kEnter      = 13;
constexpr int kCtrlN      = 14;
constexpr int kCtrlQ      = 17;
constexpr int kCtrlS      = 19;
constexpr int kCtrlT      = 20;
constexpr int kCtrlV      = 22;
constexpr int kCtrlW      = 23;
constexpr int kCtrlX      = 24;
constexpr int kCtrlY      = 25;
constexpr int kEsc        = 27;
constexpr int kSpace      = 32;
constexpr int kShiftTab   = 256 + 15;
constexpr int kF1         = 256 + 59;
constexpr int kF2         = 256 + 60;
constexpr int kF10        = 256 + 68;
constexpr int kHome       = 256 + 71;
constexpr int kUp         = 256 + 72;
constexpr int kPgUp       = 256 + 73;
constexpr int kLeft       = 256 + 75;
constexpr int kRight      = 256 + 77;
constexpr int kEnd        = 256 + 79;
constexpr int kDown       = 256 + 80;
constexpr int kPgDn       = 256 + 81;
constexpr int kIns        = 256 + 82;
constexpr int kDel        = 256 + 83;
constexpr int kCtrlEnd    = 256 + 117;
constexpr int kCtrlHome   = 256 + 119;
// clang-format on

// F1..F10 are 315..324; F11 and F12 are 389 and 390.
constexpr int FunctionKey(int n) {
  return n <= 10 ? 314 + n : 378 + n;
}

}  // namespace host::keys
