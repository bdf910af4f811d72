/*
 * Tests the renderer that turns frames of PC video memory into terminal bytes, sending just what
 * differs from the frame before. Short cases compare the exact bytes, which pins how little is
 * sent; longer ones feed the bytes to ModelTerminal and compare its grid with the frame through
 * ExpectShows, which pins that the picture is right. A renderer remembers what the terminal shows,
 * so its first Render draws the whole screen, and a model must receive the output from a full
 * redraw onwards without gaps.
 */
#include "host/terminal/terminal_renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/dos_files/cp437.h"
#include "tests/support/table_case.h"

namespace {

using host::Cell;
using host::ColorMode;
using host::CursorShapes;
using host::CursorState;
using host::TerminalProfile;
using host::TerminalRenderer;
using host::VideoMemory;

constexpr TerminalProfile kXterm{ColorMode::kSixteenColors, CursorShapes::kDecscusr};

// The renderer's bytes compared in the form a failure shows them.
std::string Shown(const std::string& bytes) {
  return test_support::ShownBytes(bytes);
}

// When the cursor stays hidden, later frames end without cursor placement or shape, so the
// expected bytes hold cell output alone.
CursorState Hidden() {
  CursorState cursor;
  cursor.visible = false;
  return cursor;
}

// A small VT terminal: the subset of ECMA-48 and xterm that the renderer
// may send, applied to an 80 x 25 grid with autowrap off. Anything else it
// is sent fails the test, so that the renderer stays inside that subset.
class ModelTerminal {
 public:
  struct Shown {
    std::string glyph = " ";  // UTF-8
    int foreground = -1;      // SGR colour number, -1 default
    int background = -1;
    bool bold = false, blink = false, underline = false, reverse = false;
  };

  // Consumes the bytes as control sequences, CR, LF or printable UTF-8. For ESC [ 5 ; 10 H the
  // inner loop stops at the final byte H, and Control gets "5;10" and H. A sequence cut off at the
  // end of the string fails, so each Render result has to be complete in itself.
  void Apply(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto c = static_cast<unsigned char>(bytes[i]);
      if (c == 0x1B) {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "at " << i;
        std::size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
        ASSERT_LT(j, bytes.size());
        Control(bytes.substr(i + 2, j - i - 2), bytes[j]);
        i = j + 1;
      } else if (c == '\r') {
        column_ = 1;
        ++i;
      } else if (c == '\n') {
        ASSERT_LT(row_, 25) << "a line feed on the last row scrolls";
        ++row_;
        ++i;
      } else {
        ASSERT_GE(c, 0x20);
        std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ASSERT_LE(row_, 25);
        ASSERT_LE(column_, 80);
        Shown& cell = grid_[Index(row_, column_)];
        cell = pen_;
        cell.glyph = bytes.substr(i, length);
        if (column_ < 80) ++column_;  // autowrap off: stays on the last column
        i += length;
      }
    }
  }

  const Shown& At(int row, int column) const { return grid_[Index(row, column)]; }
  int row() const { return row_; }
  int column() const { return column_; }
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_style() const { return cursor_style_; }

 private:
  static std::size_t Index(int row, int column) {
    return static_cast<std::size_t>((row - 1) * 80 + column - 1);
  }

  std::vector<int> Numbers(const std::string& p) {
    std::vector<int> out;
    std::string field;
    // The added semicolon closes the last field. An empty field counts as 0, so "5;10" gives 5 and
    // 10, and an empty string gives a single 0; the result therefore has at least one element,
    // which Control relies on for n[0].
    for (char ch : p + ";") {
      if (ch == ';') {
        out.push_back(field.empty() ? 0 : std::stoi(field));
        field.clear();
      } else {
        field += ch;
      }
    }
    return out;
  }

  void Control(const std::string& p, char final_byte) {
    // The cursor style and the private sequences are taken out first, because their parameters are
    // not plain numbers: a style ends in a space, as in "3 ", and a private one begins with a
    // question mark, which std::stoi rejects.
    if (final_byte == 'q') {
      ASSERT_EQ(p.back(), ' ');
      cursor_style_ = std::stoi(p.substr(0, p.size() - 1));
      return;
    }
    if (!p.empty() && p[0] == '?') {
      if (p == "?25" && final_byte == 'h')
        cursor_visible_ = true;
      else if (p == "?25" && final_byte == 'l')
        cursor_visible_ = false;
      else
        FAIL() << "private sequence " << p << final_byte;
      return;
    }
    const std::vector<int> n = Numbers(p);
    // For cursor moves a missing or zero parameter means 1, so ESC [ H is row 1, column 1 and ESC
    // [ 5 H is row 5, column 1. J and m read the raw numbers, where 0 has its own meaning.
    const int n0 = n[0] == 0 ? 1 : n[0];
    switch (final_byte) {
      case 'H':
        row_ = n0;
        column_ = n.size() > 1 && n[1] != 0 ? n[1] : 1;
        break;
      case 'G':
        column_ = n0;
        break;
      case 'C':
        column_ += n0;
        break;
      case 'D':
        column_ -= n0;
        break;
      case 'A':
        row_ -= n0;
        break;
      case 'B':
        row_ += n0;
        break;
      case 'J':
        ASSERT_EQ(n[0], 2);
        for (Shown& s : grid_) s = Shown{.background = pen_.background};
        break;
      case 'm':
        for (int code : n) Sgr(code);
        break;
      default:
        FAIL() << "sequence " << p << final_byte;
    }
    ASSERT_GE(row_, 1);
    ASSERT_LE(row_, 25);
    ASSERT_GE(column_, 1);
    ASSERT_LE(column_, 80);
  }

  // Colours are kept as 0 to 15 in ANSI order: 34 gives 4, and 93 gives 93 - 90 + 8 = 11. Bold is
  // kept apart from the colour, so 33 with bold stays 3 and differs from 93.
  void Sgr(int code) {
    if (code == 0)
      pen_ = Shown{};
    else if (code == 1)
      pen_.bold = true;
    else if (code == 22)
      pen_.bold = false;
    else if (code == 4)
      pen_.underline = true;
    else if (code == 24)
      pen_.underline = false;
    else if (code == 5)
      pen_.blink = true;
    else if (code == 25)
      pen_.blink = false;
    else if (code == 7)
      pen_.reverse = true;
    else if (code == 27)
      pen_.reverse = false;
    else if (code >= 30 && code <= 37)
      pen_.foreground = code - 30;
    else if (code >= 90 && code <= 97)
      pen_.foreground = code - 90 + 8;
    else if (code >= 40 && code <= 47)
      pen_.background = code - 40;
    else
      FAIL() << "SGR " << code;
  }

  std::vector<Shown> grid_ = std::vector<Shown>(25 * 80);
  Shown pen_;
  int row_ = 1;
  int column_ = 1;
  bool cursor_visible_ = true;
  int cursor_style_ = 0;
};

// Checks that the model terminal shows `video` as the renderer means it
// to: the glyph of every cell and, where it can be seen, its colour.
void ExpectShows(const ModelTerminal& term, const VideoMemory& video, ColorMode mode) {
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const Cell& cell = video.At(row, column);
      // The expected style comes from the renderer's own StyleFor, so this proves that the bytes
      // carry the style to the screen, not that the style is right for the attribute;
      // ColourOrderOfThePc pins that with fixed values.
      const TerminalRenderer::Style want = TerminalRenderer::StyleFor(cell.attribute, mode);
      const ModelTerminal::Shown& shown = term.At(row, column);
      const std::string glyph =
          cell.character == 0 || want.invisible ? std::string(" ") : host::Cp437Utf8(cell.character);
      ASSERT_EQ(shown.glyph, glyph) << "row " << row << " column " << column;
      const bool colored = mode != ColorMode::kMonochrome;
      if (colored) {
        ASSERT_EQ(shown.background, want.background) << "row " << row << " column " << column;
      }
      // Reverse and underline are visible on a blank too, so they are compared before blanks are
      // skipped.
      ASSERT_EQ(shown.reverse, want.reverse) << "row " << row << " column " << column;
      ASSERT_EQ(shown.underline, want.underline) << "row " << row << " column " << column;
      if (glyph == " ") continue;  // foreground, bold and blink do not show
      if (colored) {
        ASSERT_EQ(shown.foreground, want.foreground) << "row " << row << " column " << column;
      }
      ASSERT_EQ(shown.bold, want.bold) << "row " << row << " column " << column;
      ASSERT_EQ(shown.blink, want.blink) << "row " << row << " column " << column;
    }
  }
}

VideoMemory RandomScreen(std::mt19937& rng) {
  VideoMemory video;
  // The full byte range brings in code 0, the control codes and the blink bit. The distribution is
  // over int because the standard does not allow character types such as std::uint8_t there.
  std::uniform_int_distribution<int> byte(0, 255);
  for (Cell& cell : video.cells) {
    cell.character = static_cast<std::uint8_t>(byte(rng));
    cell.attribute = static_cast<std::uint8_t>(byte(rng));
  }
  return video;
}

TEST(TerminalRenderer, FirstFrameDrawsEveryCell) {
  TerminalRenderer renderer(kXterm);
  const VideoMemory blank;
  // The screen is reset, erased and homed, then written in full: 25 rows of 80 blanks in grey on
  // black. With autowrap off, the rows have to be joined by CR LF.
  std::string expected = "\x1B[0m\x1B[2J\x1B[H\x1B[0;37;40m" + std::string(80, ' ');
  for (int row = 2; row <= 25; ++row) expected += "\r\n" + std::string(80, ' ');
  expected += "\x1B[H\x1B[3 q\x1B[?25h";  // the cursor at 1,1 in the underline shape
  EXPECT_EQ(Shown(renderer.Render(blank, CursorState{})), Shown(expected));
}

TEST(TerminalRenderer, NothingChangedSendsNothing) {
  TerminalRenderer renderer(kXterm);
  VideoMemory video;
  video.At(3, 4) = {'A', 0x1E};
  renderer.Render(video, CursorState{});
  EXPECT_EQ(renderer.Render(video, CursorState{}), "");
}

struct ChangeCase {
  const char* what;
  std::vector<std::pair<int, Cell>> changes;  // index into the screen, new cell
  std::string bytes;
};

// Gaps are bridged by the shorter output. Between columns 10 and 12 one blank costs one byte
// against three for ESC [ C, so it is written again; in the long gap the cursor is at column 11
// after the X, and ESC [ 9 C takes it to 20 in four bytes instead of nine. A blank whose
// foreground alone changes looks the same and sends nothing. In 0x1E, background 1 is blue, SGR
// 44, and foreground 14 is yellow, SGR 93.
TEST(TerminalRenderer, OnlyChangedCellsAndNeededColours) {
  // Every case starts from a blank grey-on-black screen with the cursor
  // hidden, already shown.
  const auto at = [](int row, int column) { return (row - 1) * 80 + column - 1; };
  // clang-format off
  const std::vector<ChangeCase> cases = {
      {"one cell, same colour",      {{at(10, 40), {'X', 0x07}}},                        "\x1B[10;40HX"},
      {"one cell, new colour",       {{at(10, 40), {'X', 0x1E}}},                        "\x1B[10;40H\x1B[93;44mX"},
      {"two cells share the colour", {{at(1, 1), {'A', 0x1E}}, {at(1, 2), {'B', 0x1E}}}, "\x1B[H\x1B[93;44mAB"},
      {"blank gap written again",    {{at(5, 10), {'X', 0x07}}, {at(5, 12), {'Y', 0x07}}}, "\x1B[5;10HX Y"},
      {"long gap skipped",           {{at(5, 10), {'X', 0x07}}, {at(5, 20), {'Y', 0x07}}}, "\x1B[5;10HX\x1B[9CY"},
      {"next row",                   {{at(5, 1), {'X', 0x07}}, {at(6, 1), {'Y', 0x07}}},  "\x1B[5HX\r\nY"},
      {"only the foreground of a blank", {{at(7, 7), {' ', 0x0C}}},                      ""},
      {"background of a blank",      {{at(7, 7), {' ', 0x17}}},                          "\x1B[7;7H\x1B[44m "},
      {"blink bit",                  {{at(2, 2), {'*', 0x87}}},                          "\x1B[2;2H\x1B[5m*"},
      {"code 0 shows as a blank",    {{at(2, 2), {0, 0x07}}},                            ""},
      {"box character in UTF-8",     {{at(2, 2), {201, 0x07}}},                          "\x1B[2;2H\xE2\x95\x94"},
      {"code 1 as its symbol",       {{at(2, 2), {1, 0x07}}},                            "\x1B[2;2H\xE2\x98\xBA"},
      {"last cell of the screen",    {{at(25, 80), {'Z', 0x07}}},                        "\x1B[80GZ"},  // the row is known
  };
  // clang-format on
  for (const ChangeCase& test_case : cases) {
    TerminalRenderer renderer(kXterm);
    VideoMemory video;
    // Brings the renderer to the known blank screen; the terminal's cursor is then on the last
    // row, which is why the case for the last cell needs only a column move.
    renderer.Render(video, Hidden());
    for (const auto& [index, cell] : test_case.changes) video.cells[static_cast<std::size_t>(index)] = cell;
    EXPECT_EQ(Shown(renderer.Render(video, Hidden())), Shown(test_case.bytes)) << test_case.what;
  }
}

// The attribute splits into bit 7 for blink, bits 4 to 6 for background and bits 0 to 3 for
// foreground. 0xCE has blink set, background 4, red, sent as 41, and foreground 14, yellow, sent
// as 93. With eight colours, 14 is 8 + 6: brown, 33, with bold for the 8.
TEST(TerminalRenderer, ColourOrderOfThePc) {
  // The PC's blue = 1 and red = 4 are ANSI's blue = 4 and red = 1.
  struct Case {
    std::uint8_t attribute;
    ColorMode mode;
    std::string sgr;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {0x01, ColorMode::kSixteenColors, "\x1B[0;34;40m"},     // blue
      {0x04, ColorMode::kSixteenColors, "\x1B[0;31;40m"},     // red
      {0x06, ColorMode::kSixteenColors, "\x1B[0;33;40m"},     // brown
      {0x0C, ColorMode::kSixteenColors, "\x1B[0;91;40m"},     // light red
      {0x09, ColorMode::kSixteenColors, "\x1B[0;94;40m"},     // light blue
      {0x4F, ColorMode::kSixteenColors, "\x1B[0;97;41m"},     // white on red
      {0x17, ColorMode::kSixteenColors, "\x1B[0;37;44m"},     // grey on blue
      {0xCE, ColorMode::kSixteenColors, "\x1B[0;93;41;5m"},   // blinking yellow on red
      {0x0E, ColorMode::kEightColors,   "\x1B[0;33;40;1m"},   // yellow: bold brown
      {0x1F, ColorMode::kEightColors,   "\x1B[0;37;44;1m"},
      {0x07, ColorMode::kMonochrome,    "\x1B[0m"},
      {0x0F, ColorMode::kMonochrome,    "\x1B[0;1m"},         // high intensity
      {0x01, ColorMode::kMonochrome,    "\x1B[0;4m"},         // underline
      {0x70, ColorMode::kMonochrome,    "\x1B[0;7m"},         // reverse
      {0xF0, ColorMode::kMonochrome,    "\x1B[0;5;7m"},
  };
  // clang-format on
  for (const Case& test_case : cases) {
    TerminalRenderer renderer({test_case.mode, CursorShapes::kNone});
    VideoMemory video;
    video.At(1, 1) = {'x', test_case.attribute};
    const std::string bytes = renderer.Render(video, Hidden());
    const std::string start = "\x1B[0m\x1B[2J\x1B[H";
    ASSERT_EQ(bytes.substr(0, start.size()), start);
    EXPECT_EQ(Shown(bytes.substr(start.size(), test_case.sgr.size() + 1)), Shown(test_case.sgr + "x"))
        << "attribute " << int{test_case.attribute};
  }
}

TEST(TerminalRenderer, MonochromeInvisibleCellsShowBlank) {
  TerminalRenderer renderer({ColorMode::kMonochrome, CursorShapes::kNone});
  VideoMemory video;
  video.At(1, 1) = {'S', 0x00};
  // 0x88 has the blink and intensity bits set but no colour, and still counts as invisible in
  // monochrome, like 0x00.
  video.At(1, 2) = {'S', 0x88};
  ModelTerminal term;
  term.Apply(renderer.Render(video, Hidden()));
  EXPECT_EQ(term.At(1, 1).glyph, " ");
  EXPECT_EQ(term.At(1, 2).glyph, " ");
}

TEST(TerminalRenderer, CursorVisibilityAndShape) {
  TerminalRenderer renderer(kXterm);
  VideoMemory video;
  CursorState cursor;
  cursor.row = 12;
  cursor.column = 30;
  cursor.start_line = 6;  // overwrite cursor: scan lines 6-7
  cursor.end_line = 7;
  renderer.Render(video, cursor);

  CursorState insert = cursor;
  insert.start_line = 4;  // insert cursor: scan lines 4-9
  insert.end_line = 9;
  EXPECT_EQ(Shown(renderer.Render(video, insert)), Shown("\x1B[1 q"));
  CursorState tall_insert = cursor;
  tall_insert.start_line = 0;
  tall_insert.end_line = 12;
  EXPECT_EQ(renderer.Render(video, tall_insert), "");
  CursorState hidden = insert;
  hidden.visible = false;
  EXPECT_EQ(Shown(renderer.Render(video, hidden)), Shown("\x1B[?25l"));
  EXPECT_EQ(renderer.Render(video, hidden), "");
  CursorState moved = cursor;
  // The terminal's cursor is still at column 30, hidden and with style 1 from the insert cursor.
  // Reaching this state therefore takes a move, the underline style and the sequence that shows
  // the cursor again.
  moved.column = 31;
  // One blank written again is shorter than "ESC [ C".
  EXPECT_EQ(Shown(renderer.Render(video, moved)), Shown(" \x1B[3 q\x1B[?25h"));

  TerminalRenderer console({ColorMode::kSixteenColors, CursorShapes::kLinuxConsole});
  EXPECT_NE(console.Render(video, insert).find("\x1B[?6c"), std::string::npos);
  EXPECT_NE(console.Render(video, cursor).find("\x1B[?2c"), std::string::npos);
  TerminalRenderer plain({ColorMode::kMonochrome, CursorShapes::kNone});
  EXPECT_EQ(plain.Render(video, cursor).find(" q"), std::string::npos);
}

TEST(TerminalRenderer, FullRedrawAfterInvalidate) {
  TerminalRenderer renderer(kXterm);
  std::mt19937 rng(7);
  const VideoMemory video = RandomScreen(rng);
  const std::string first = renderer.Render(video, CursorState{});
  EXPECT_EQ(renderer.Render(video, CursorState{}), "");
  renderer.Invalidate();
  const std::string again = renderer.Render(video, CursorState{});
  EXPECT_EQ(again, first);
  ModelTerminal term;
  term.Apply(again);
  ExpectShows(term, video, ColorMode::kSixteenColors);
}

TEST(TerminalRenderer, SizeNoticeThenRedraw) {
  TerminalRenderer renderer(kXterm);
  VideoMemory video;
  video.At(1, 1) = {'Q', 0x07};
  renderer.Render(video, Hidden());
  // The notice takes the longest form that fits the width: the long one has 66 characters here,
  // the middle one 38 and the short one exactly 20. Below that the text is cut, at 10 columns to
  // ten characters.
  EXPECT_EQ(Shown(renderer.SizeNotice(100, 20)),
            Shown("\x1B[0m\x1B[H\x1B[2JQuerno needs a terminal of at least 80 x 25; this one is 100 x 20."));
  // Narrower terminals get shorter forms; the line never wraps.
  EXPECT_EQ(renderer.SizeNotice(40, 10), "\x1B[0m\x1B[H\x1B[2JQuerno needs 80 x 25; this is 40 x 10.");
  EXPECT_EQ(renderer.SizeNotice(20, 5), "\x1B[0m\x1B[H\x1B[2JNeeds 80x25, is 20x5");
  EXPECT_EQ(renderer.SizeNotice(10, 5), "\x1B[0m\x1B[H\x1B[2JNeeds 80x2");
  // The notice has overwritten the screen, so this Render must draw from nothing without a call to
  // Invalidate. The eight characters checked are the reset and the erase, four bytes each.
  const std::string redraw = renderer.Render(video, Hidden());
  EXPECT_EQ(redraw.substr(0, 8), "\x1B[0m\x1B[2J");
  ModelTerminal term;
  term.Apply(redraw);
  ExpectShows(term, video, ColorMode::kSixteenColors);
}

TEST(TerminalRenderer, DifferencesKeepTheTerminalRight) {
  // Random frames, each changing a few cells or runs of cells of the one
  // before; after every frame the terminal must show exactly that frame.
  for (ColorMode mode : {ColorMode::kSixteenColors, ColorMode::kEightColors, ColorMode::kMonochrome}) {
    // Fixed seeds make a failure repeatable; the generator restarts in each mode, so the three
    // modes get the same frames.
    std::mt19937 rng(42);
    TerminalRenderer renderer({mode, CursorShapes::kDecscusr});
    ModelTerminal term;
    VideoMemory video = RandomScreen(rng);
    std::uniform_int_distribution<int> index(0, 25 * 80 - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> few(1, 12);
    // A small palette makes neighbouring cells share colours often, as on
    // real screens.
    const std::uint8_t palette[] = {0x07, 0x1E, 0x70, 0x0F, 0x17, 0x4F, 0x01, 0x00};
    std::uniform_int_distribution<int> pick(0, 7);
    for (int frame = 0; frame < 300; ++frame) {
      const int runs = few(rng);
      for (int r = 0; r < runs; ++r) {
        int start = index(rng);
        const int length = few(rng);
        const std::uint8_t attribute = palette[pick(rng)];
        // Runs may cross the end of a row but stop at the end of the screen: a run of 12 from
        // index 1995 is cut to the five cells 1995 to 1999.
        for (int i = start; i < std::min(start + length, 25 * 80); ++i) {
          const std::uint8_t character = byte(rng) < 100 ? ' ' : static_cast<std::uint8_t>(byte(rng));
          video.cells[static_cast<std::size_t>(i)] = {character, attribute};
        }
      }
      CursorState cursor;
      cursor.row = 1 + index(rng) / 80;
      cursor.column = 1 + index(rng) % 80;
      cursor.visible = frame % 3 != 0;
      // The model lives through the 300 frames, so a wrong idea of the terminal's cursor or
      // colours in one frame can show up in a later one.
      term.Apply(renderer.Render(video, cursor));
      ExpectShows(term, video, mode);
      ASSERT_EQ(term.cursor_visible(), cursor.visible) << "frame " << frame;
      if (cursor.visible) {
        ASSERT_EQ(term.row(), cursor.row) << "frame " << frame;
        ASSERT_EQ(term.column(), cursor.column) << "frame " << frame;
      }
    }
  }
}

TEST(TerminalRenderer, GivesTheTerminalBack) {
  TerminalRenderer renderer(kXterm);
  EXPECT_EQ(Shown(renderer.EnterSequence()), Shown("\x1B[?1049h\x1B[?7l"));
  // Leaving undoes what was changed: attributes, cursor shape, cursor visibility and autowrap are
  // put back before the switch from the alternate screen, which comes last.
  EXPECT_EQ(Shown(renderer.LeaveSequence()), Shown("\x1B[0m\x1B[0 q\x1B[?25h\x1B[?7h\x1B[?1049l"));
}

}  // namespace
