#include "host/terminal/terminal_renderer.h"

#include <algorithm>

#include "host/dos_files/cp437.h"

namespace host {

namespace {

// Control sequences: ECMA-48 and xterm's ctlseqs ("Xterm Control Sequences").
constexpr std::string_view kCsi = "\x1B[";

std::uint8_t AnsiColor(int pc_color) {
  return static_cast<std::uint8_t>((pc_color & 0x0A) | ((pc_color & 1) << 2) | ((pc_color & 4) >> 2));
}

void AppendNumber(std::string& out, int n) {
  out += std::to_string(n);
}

// "CSI n X", with n left out where it is 1 (the default of cursor moves).
std::string Move(int n, char final_byte) {
  std::string sequence(kCsi);
  if (n != 1) AppendNumber(sequence, n);
  sequence += final_byte;
  return sequence;
}

std::string CursorPosition(int row, int column) {
  std::string sequence(kCsi);
  if (row != 1 || column != 1) AppendNumber(sequence, row);
  if (column != 1) {
    sequence += ';';
    AppendNumber(sequence, column);
  }
  sequence += 'H';
  return sequence;
}

void Shorter(std::string& best, std::string candidate) {
  if (candidate.size() < best.size()) best = std::move(candidate);
}

}  // namespace

TerminalRenderer::TerminalRenderer(TerminalProfile profile) : profile_(profile) {
  for (std::size_t a = 0; a < styles_.size(); ++a) {
    styles_[a] = StyleFor(static_cast<std::uint8_t>(a), profile_.color);
  }
}

TerminalRenderer::Style TerminalRenderer::StyleFor(std::uint8_t attribute, ColorMode mode) {
  Style style;
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  style.blink = (attribute & 0x80) != 0;
  switch (mode) {
    case ColorMode::kSixteenColors:
      style.foreground = AnsiColor(foreground);
      style.background = AnsiColor(background);
      break;
    case ColorMode::kEightColors:
      style.foreground = AnsiColor(foreground & 7);
      style.background = AnsiColor(background);
      style.bold = (foreground & 8) != 0;
      break;
    case ColorMode::kMonochrome:
      // The monochrome adapter: foreground 0 on background 7 is reverse
      // video, foreground 1 on background 0 underlined, foreground 0 on
      // background 0 shows nothing, bit 3 is high intensity.
      style.foreground = 7;
      style.background = 0;
      if ((attribute & 0x77) == 0) {
        style = Style{};
        style.invisible = true;
        break;
      }
      style.bold = (foreground & 8) != 0;
      style.reverse = (foreground & 7) == 0 && background == 7;
      style.underline = (foreground & 7) == 1 && background == 0;
      break;
  }
  return style;
}

std::uint8_t TerminalRenderer::Glyph(const Cell& cell) const {
  if (cell.character == 0 || styles_[cell.attribute].invisible) return ' ';
  return cell.character;
}

TerminalRenderer::Style TerminalRenderer::Wanted(const Cell& cell) const {
  Style want = styles_[cell.attribute];
  if (Glyph(cell) == ' ' && style_known_) {
    // Foreground, bold and blink do not show on a blank.
    want.foreground = style_.foreground;
    want.bold = style_.bold;
    want.blink = style_.blink;
    want.invisible = style_.invisible;
  }
  return want;
}

bool TerminalRenderer::SameLook(const Cell& a, const Cell& b) const {
  if (Glyph(a) != Glyph(b)) return false;
  const Style& sa = styles_[a.attribute];
  const Style& sb = styles_[b.attribute];
  if (Glyph(a) != ' ') return sa == sb;
  return sa.background == sb.background && sa.underline == sb.underline && sa.reverse == sb.reverse;
}

void TerminalRenderer::SetStyle(std::string& out, const Style& want) {
  if (style_known_ && want == style_) return;
  std::string params;
  auto add = [&params](int code) {
    if (!params.empty()) params += ';';
    AppendNumber(params, code);
  };
  const bool reset = !style_known_;
  const Style from = reset ? Style{} : style_;
  if (reset) add(0);
  const bool colored = profile_.color != ColorMode::kMonochrome;
  if (colored && (reset || want.foreground != from.foreground)) {
    add(want.foreground < 8 ? 30 + want.foreground : 90 + want.foreground - 8);
  }
  if (colored && (reset || want.background != from.background)) add(40 + want.background);
  // After SGR 0 every flag is off, as in the default Style.
  if (want.bold != from.bold) add(want.bold ? 1 : 22);
  if (want.underline != from.underline) add(want.underline ? 4 : 24);
  if (want.blink != from.blink) add(want.blink ? 5 : 25);
  if (want.reverse != from.reverse) add(want.reverse ? 7 : 27);
  out += kCsi;
  out += params;
  out += 'm';
  style_ = want;
  style_known_ = true;
}

void TerminalRenderer::MoveTo(std::string& out, int row, int column, const VideoMemory& video) {
  if (row == row_ && column == column_) return;
  std::string best = CursorPosition(row, column);
  if (row == row_) {
    if (column == 1) Shorter(best, "\r");
    Shorter(best, Move(column, 'G'));
    if (column_ > 0 && column > column_) {
      Shorter(best, Move(column - column_, 'C'));
      // Writing the cells in between again, when they need no colour change,
      // can be shorter than a move ("a b" with one changed cell in the
      // middle of a word).
      std::string cells;
      bool usable = true;
      for (int c = column_; c < column && usable && cells.size() < best.size(); ++c) {
        const Cell& cell = video.At(row, c);
        usable = style_known_ && Wanted(cell) == style_;
        cells += Cp437Utf8(Glyph(cell));
      }
      if (usable) Shorter(best, cells);
    } else if (column_ > 0 && column < column_) {
      Shorter(best, Move(column_ - column, 'D'));
    }
  } else if (row_ > 0) {
    if (row == row_ + 1) {
      if (column == 1) Shorter(best, "\r\n");
      if (column == column_) Shorter(best, "\n");
      std::string down = "\n";
      down += Move(column, 'G');
      Shorter(best, std::move(down));
    }
    if (column == column_) Shorter(best, Move(row > row_ ? row - row_ : row_ - row, row > row_ ? 'B' : 'A'));
  }
  out += best;
  row_ = row;
  column_ = column;
}

void TerminalRenderer::Put(std::string& out, const Cell& cell) {
  SetStyle(out, Wanted(cell));
  out += Cp437Utf8(Glyph(cell));
  // With autowrap off the cursor stays on the last column after writing
  // it, but some terminals move on; where it stands is not known then.
  column_ = column_ < kScreenColumns ? column_ + 1 : 0;
}

void TerminalRenderer::ShowCursor(std::string& out, const CursorState& cursor, const VideoMemory& video) {
  if (!cursor.visible) {
    if (visibility_ != Visibility::kHidden) out += "\x1B[?25l";
    visibility_ = Visibility::kHidden;
    return;
  }
  MoveTo(out, std::clamp(cursor.row, 1, kScreenRows), std::clamp(cursor.column, 1, kScreenColumns), video);
  // The BIOS cursor is drawn from its start to its end scan line; one that
  // starts in the upper half of the cell is a block (the insert cursor).
  const Shape shape = cursor.start_line <= 4 ? Shape::kBlock : Shape::kUnderline;
  if (shape != shape_) {
    switch (profile_.cursor_shapes) {
      case CursorShapes::kDecscusr:
        out += shape == Shape::kBlock ? "\x1B[1 q" : "\x1B[3 q";  // blinking, as on the PC
        break;
      case CursorShapes::kLinuxConsole:
        out += shape == Shape::kBlock ? "\x1B[?6c" : "\x1B[?2c";
        break;
      case CursorShapes::kNone:
        break;
    }
    shape_ = shape;
  }
  if (visibility_ != Visibility::kShown) out += "\x1B[?25h";
  visibility_ = Visibility::kShown;
}

std::string TerminalRenderer::Render(const VideoMemory& video, const CursorState& cursor) {
  std::string out;
  if (!valid_) {
    out += "\x1B[0m\x1B[2J";
    row_ = 0;
    column_ = 0;
    style_known_ = false;
    visibility_ = Visibility::kUnknown;
    shape_ = Shape::kUnknown;
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = video.At(row, column);
      if (valid_ && SameLook(cell, shown_.At(row, column))) continue;
      MoveTo(out, row, column, video);
      Put(out, cell);
    }
  }
  ShowCursor(out, cursor, video);
  shown_ = video;
  valid_ = true;
  return out;
}

std::string TerminalRenderer::SizeNotice(int columns, int rows) {
  // The longest form that fits on one line; a very narrow terminal gets the
  // shortest, cut (it must never wrap or scroll).
  const std::string size = std::to_string(columns) + " x " + std::to_string(rows);
  const std::string forms[] = {
      "Querno needs a terminal of at least 80 x 25; this one is " + size + ".",
      "Querno needs 80 x 25; this is " + size + ".",
      "Needs 80x25, is " + std::to_string(columns) + "x" + std::to_string(rows),
  };
  std::string text = forms[2];
  for (const std::string& form : forms) {
    if (form.size() <= static_cast<std::size_t>(std::max(columns, 0))) {
      text = form;
      break;
    }
  }
  if (text.size() > static_cast<std::size_t>(std::max(columns, 0)))
    text.resize(static_cast<std::size_t>(std::max(columns, 0)));
  Invalidate();
  std::string out = "\x1B[0m\x1B[H\x1B[2J";
  out += text;
  return out;
}

std::string TerminalRenderer::EnterSequence() const {
  // xterm's alternate screen with the cursor saved (mode 1049), autowrap
  // off (DECAWM, mode 7).
  return "\x1B[?1049h\x1B[?7l";
}

std::string TerminalRenderer::LeaveSequence() const {
  std::string out = "\x1B[0m";
  if (profile_.cursor_shapes == CursorShapes::kDecscusr) out += "\x1B[0 q";
  if (profile_.cursor_shapes == CursorShapes::kLinuxConsole) out += "\x1B[?0c";
  out += "\x1B[?25h\x1B[?7h\x1B[?1049l";
  return out;
}

}  // namespace host
