#include "querno/font_screens/font_sample.h"

#include <array>
#include <string_view>

#include "host/dos_files/dos_files.h"
#include "querno/font_screens/cp437_text.h"
#include "querno/fonts/font_file.h"
#include "querno/screen/text.h"

namespace querno {

namespace {

// clang-format off
// Lines 24 to 43 of the sample: the double and single line frames and their
// mixtures, then the block characters (each line 26 characters).
constexpr std::array<std::string_view, 20> kBoxLines = {
    "╔════╦════╗    ┌────┬────┐",
    "║    ║    ║    │    │    │",
    "╠════╬════╣    ├────┼────┤",
    "║    ║    ║    │    │    │",
    "╚════╩════╝    └────┴────┘",
    "",
    "╒════╤════╕    ╓────╥────╖",
    "│    │    │    ║    ║    ║",
    "╞════╪════╡    ╟────╫────╢",
    "│    │    │    ║    ║    ║",
    "╘════╧════╛    ╙────╨────╜",
    "",
    "▄▄▄▄▄▄▄▄▄▄▄               ",
    "█ ▌     ▐ █    ░░░░░░░░░░░",
    "█ ▌     ▐ █    ░░░░░░░░░░░",
    "█ ▌     ▐ █    ▒▒▒▒▒▒▒▒▒▒▒",
    "█ ▌     ▐ █    ▒▒▒▒▒▒▒▒▒▒▒",
    "█ ▌     ▐ █    ▓▓▓▓▓▓▓▓▓▓▓",
    "█ ▌     ▐ █    ▓▓▓▓▓▓▓▓▓▓▓",
    "▀▀▀▀▀▀▀▀▀▀▀               ",
};
// clang-format on

constexpr int kFirstHighCode = 128;
constexpr int kHighCodesPerLine = 13;

// The sample's lines are centred across 8 inches of paper at 120 dots an
// inch, a line taking the font's rows and about two dots between lines.
constexpr float kAcrossDots = 960.0f;
constexpr float kDotsPerInch = 120.0f;

}  // namespace

std::string SampleFileBytes(std::string_view font_name) {
  std::array<std::string, kSampleLines> lines;
  lines[0] = Trim(font_name) + ".FNT";
  lines[2] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  lines[3] = "abcdefghijklmnopqrstuvwxyz";
  lines[4] = "0123456789 !\"#$%&'()*+,-./";
  lines[5] = ":;<=>?@[\\]^_`{|}~";
  lines[5] += '\x7F';
  lines[6] = std::string(26, '_');
  lines[8] = "The quick brown fox jumps";
  lines[9] = "over the lazy dog.";
  lines[10] = "($12,345.67) + 8 / 9.0 > 1";
  for (int i = 0; i < 10; ++i) {
    std::string& line = lines[12 + static_cast<std::size_t>(i)];
    const int first = kFirstHighCode + kHighCodesPerLine * i;
    for (int code = first; code < first + kHighCodesPerLine && code <= kLastGlyphCode; ++code) {
      // Lines 13, 15, ... put a blank after each character, lines 14, 16, ...
      // before it, so that no two characters stand side by side.
      if (i % 2 == 1) line += ' ';
      line += static_cast<char>(code);
      if (i % 2 == 0) line += ' ';
    }
  }
  for (std::size_t i = 0; i < kBoxLines.size(); ++i) lines[23 + i] = Cp437Text(kBoxLines[i]);

  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

std::string SampleTopMargin(int rows) {
  // Computed in single precision, as the settings are numbers of that kind.
  const float inches = (kAcrossDots - static_cast<float>((rows + 2) * kSampleLines)) / (2.0f * kDotsPerInch);
  if (inches < 0.0f) return "  0";
  const double hundredths = static_cast<double>(RoundHalfEven(static_cast<double>(inches) * 100.0));
  return RightAlign(ShortestDecimal(hundredths / 100.0), 4);
}

void SetSampleSettings(PrintSettings& print, int rows) {
  print.print_file = kSampleFileName;
  print.start_page = " 1";
  print.end_page = 0;
  print.copies = 1;
  print.double_strike = "N";
  print.paper_width = " 8.5";
  print.paper_height = "11.0";
  print.width_magnification = "1";
  print.height_magnification = "1";
  print.left_margin = "  1";
  print.top_margin = SampleTopMargin(rows);
  print.between_letters = "  1";
  print.between_lines = "  1";
  print.lines_per_page = NumberText(kSampleLines);
}

RunOutcome PrintFontSample(FontScreensContext& context) {
  WriteFont(context.print.font_name, context.font);
  host::ReplaceFile(kSampleFileName, SampleFileBytes(context.print.font_name));
  SetSampleSettings(context.print, Rows(context.font.header));
  RunOutcome outcome = RunOutcome::kNotStarted;
  try {
    outcome = context.ready_to_print();
  } catch (...) {
    // The sample file is scratch: it goes whatever ended the printout. The
    // first failure is the one the user is told about.
    try {
      host::DeleteFile(kSampleFileName);
    } catch (...) {
    }
    throw;
  }
  host::DeleteFile(kSampleFileName);
  return outcome;
}

}  // namespace querno
