/*
 * Checks ProfileFor against a table of terminal types: given TERM, COLORTERM and whether NO_COLOR
 * is set, it must pick the right number of colours and the right way to shape the cursor. The
 * values are passed in as arguments, so the test does not touch the real environment. Colour and
 * cursor shape are compared separately, since one can change without the other.
 */
#include "host/terminal/terminal_profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::ColorMode;
using host::CursorShapes;
using host::ProfileFor;
using host::TerminalProfile;

struct Case {
  std::string term;
  std::string colorterm;
  bool no_color;
  TerminalProfile profile;
};

// The two ansi rows differ only in COLORTERM: with truecolor the eight colours become sixteen.
TEST(TerminalProfile, FromTermColortermAndNoColor) {
  constexpr TerminalProfile kFull{ColorMode::kSixteenColors, CursorShapes::kDecscusr};
  constexpr TerminalProfile kEight{ColorMode::kEightColors, CursorShapes::kDecscusr};
  constexpr TerminalProfile kConsole{ColorMode::kSixteenColors, CursorShapes::kLinuxConsole};
  constexpr TerminalProfile kPlain{ColorMode::kMonochrome, CursorShapes::kNone};
  // NO_COLOR takes away the colours but keeps the cursor shapes of the terminal type, unlike
  // kPlain, where both are missing. The last two rows show this for xterm and the Linux console.
  constexpr TerminalProfile kNoColor{ColorMode::kMonochrome, CursorShapes::kDecscusr};
  // clang-format off
  const std::vector<Case> cases = {
      {"xterm-256color", "",          false, kFull},
      {"xterm",          "",          false, kFull},
      {"tmux-256color",  "",          false, kFull},
      {"screen",         "",          false, kFull},
      {"rxvt-unicode",   "",          false, kFull},
      {"linux",          "",          false, kConsole},
      {"ansi",           "",          false, kEight},      // bright colours through bold
      {"ansi",           "truecolor", false, kFull},
      {"",               "",          false, kPlain},      // TERM unset
      {"dumb",           "",          false, kPlain},
      {"vt100",          "",          false, kPlain},
      {"vt220",          "",          false, kPlain},
      {"xterm-mono",     "",          false, kPlain},
      {"linux-m",        "",          false, kPlain},
      {"xterm-256color", "truecolor", true,  kNoColor},   // NO_COLOR wins
      {"linux",          "",          true,  {ColorMode::kMonochrome, CursorShapes::kLinuxConsole}},
  };
  // clang-format on
  for (const Case& test_case : cases) {
    const TerminalProfile got = ProfileFor(test_case.term, test_case.colorterm, test_case.no_color);
    EXPECT_EQ(got.color, test_case.profile.color)
        << "TERM=" << test_case.term << " COLORTERM=" << test_case.colorterm << " NO_COLOR "
        << test_case.no_color;
    EXPECT_EQ(got.cursor_shapes, test_case.profile.cursor_shapes) << "TERM=" << test_case.term;
  }
}

}  // namespace
