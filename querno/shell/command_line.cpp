#include "querno/shell/command_line.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "querno/screen/text.h"
#include "querno/shell/settings_file.h"

#ifndef QUERNO_VERSION
#define QUERNO_VERSION "unknown"
#endif

namespace querno {

namespace {

// Every option the program knows, for telling options from names.
// clang-format off
constexpr std::array<std::string_view, 18> kOptions = {
    "/M", "/B", "/S", "/LM", "/TM", "/LPP", "/SP", "/BLTR", "/BLIN",
    "/WS", "/DS", "/HM", "/WM", "/PW", "/PH", "/LPT", "/GO", "/UTF8",
};
// clang-format on

bool CanFollowOption(char c) {
  return c == ' ' || c == '=' || c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9');
}

bool WordIsOption(std::string_view word, std::string_view option) {
  if (word.substr(0, option.size()) != option) return false;
  return word.size() == option.size() || CanFollowOption(word[option.size()]);
}

// The number at the start of the value window: one "=" skipped, then three
// characters (or, with `whole_rest`, all the rest of the line).
double OptionValue(const CommandLine& command_line, std::string_view option, bool whole_rest = false) {
  std::string_view after = command_line.AfterOption(option);
  if (!after.empty() && after.front() == '=') after.remove_prefix(1);
  if (!whole_rest) after = after.substr(0, 3);
  return NumericValue(after);
}

// The shortest decimal text right-aligned in the field's width.
void StoreDecimal(std::string& field, double value, std::size_t width) {
  field = RightAlign(ShortestDecimal(value), width);
}

void StoreMagnification(std::string& field, double value) {
  std::int64_t whole = RoundHalfEven(value);
  if (whole < 1 || whole > 5) whole = 1;
  field = std::to_string(whole);
}

}  // namespace

CommandLine::CommandLine(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (!words_.empty()) text_ += ' ';
    starts_.push_back(text_.size());
    words_.push_back(argument);
    upper_words_.push_back(ToUpper(argument));
    text_ += upper_words_.back();
  }
}

std::size_t CommandLine::FindOption(std::string_view option) const {
  for (std::size_t i = 0; i < upper_words_.size(); ++i) {
    if (WordIsOption(upper_words_[i], option)) return i;
  }
  return npos;
}

std::string_view CommandLine::AfterOption(std::string_view option) const {
  const std::size_t i = FindOption(option);
  if (i == npos) return {};
  return std::string_view(text_).substr(starts_[i] + option.size());
}

std::size_t CommandLine::FirstOptionWord() const {
  for (std::size_t i = 0; i < upper_words_.size(); ++i) {
    for (std::string_view option : kOptions) {
      if (WordIsOption(upper_words_[i], option)) return i;
    }
  }
  return words_.size();
}

void ApplyCommandLine(const CommandLine& command_line, Ui& ui, PrintSettings& print, SetupSettings& setup) {
  auto given = [&command_line](std::string_view option) { return command_line.FindOption(option) != CommandLine::npos; };
  auto decimal = [&](std::string_view option, std::string& field, std::size_t width) {
    if (given(option)) StoreDecimal(field, OptionValue(command_line, option), width);
  };

  if (given("/M")) ui.mono_layout = true;
  if (given("/B")) setup.slow_display = true;
  if (given("/S")) ui.sound_on = false;
  decimal("/LM", print.left_margin, 4);
  decimal("/TM", print.top_margin, 4);
  decimal("/LPP", print.lines_per_page, 3);
  decimal("/SP", print.start_page, 2);
  decimal("/BLTR", print.between_letters, 1);
  decimal("/BLIN", print.between_lines, 1);
  if (given("/WS")) setup.strip_high_bit = true;
  if (given("/DS")) print.double_strike = "Y";
  if (given("/HM")) StoreMagnification(print.height_magnification, OptionValue(command_line, "/HM"));
  if (given("/WM")) StoreMagnification(print.width_magnification, OptionValue(command_line, "/WM"));
  // Out-of-range sizes are clamped, so the print run never sees a width
  // or height that the print-job screens would refuse.
  if (given("/PW")) StoreDecimal(print.paper_width, PaperWidthInRange(OptionValue(command_line, "/PW")), 4);
  if (given("/PH")) StoreDecimal(print.paper_height, PaperHeightInRange(OptionValue(command_line, "/PH")), 4);
  if (given("/LPT")) {
    // No range check: the printer output takes LPT1 for any number but 2 and 3.
    const std::int64_t port = RoundHalfEven(OptionValue(command_line, "/LPT", true));
    setup.printer_port = static_cast<int>(std::clamp<std::int64_t>(port, INT16_MIN, INT16_MAX));
  }
  if (given("/UTF8")) setup.utf8_text = true;
  ui.display_mode = DisplayModeFor(setup);

  ApplyCommandLineNames(command_line, print);
}

void ApplyCommandLineNames(const CommandLine& command_line, PrintSettings& print) {
  std::vector<std::string> names;
  const std::size_t end = command_line.FirstOptionWord();
  for (std::size_t i = 0; i < end; ++i) {
    std::string name = Trim(command_line.words()[i]);
    if (!name.empty()) names.push_back(std::move(name));
  }
  print.print_file = names.empty() ? std::string() : names.front();
  if (names.size() < 2) return;
  std::string font = names[1];
  for (std::size_t i = 2; i < names.size(); ++i) font += " " + names[i];
  print.font_name = font;
}

bool HasGoOption(const CommandLine& command_line) { return command_line.FindOption("/GO") != CommandLine::npos; }

std::string VersionText() { return "querno " QUERNO_VERSION "\n"; }

std::string UsageText() {
  return R"(Usage: querno [FILE [FONT]] [OPTION]...
       querno --help | -h
       querno --version

Querno prints plain text files sideways on Epson ESC/P dot-matrix printers,
with bitmap fonts of its own. Without /GO it opens its screens. Its settings
are kept in QUERNO.PRO in the current directory; the options below change
them for this run only and are never saved by themselves.

Names (before the first option):
  FILE      the text file to print: a Linux path (/home/me/report.prn) or a
            DOS name (C:\TEXT\REPORT.PRN); a name spelled exactly as on the
            disk is that file, otherwise case does not matter
  FONT      the font to print with, without ".FNT" (SMALL for SMALL.FNT in
            the current directory)

Options, in any case. An option starts a word; its value follows it at once
or after one "=", and only the value's first three characters are read
(/LM=1.25 reads 1.2):
  /M        monochrome look (frames instead of colours and shadows)
  /B        slow display (the screen written character by character)
  /S        sound off
  /LM=n     left margin in inches (top of the paper to the first column)
  /TM=n     top margin in inches (right edge of the paper to the top line)
  /LPP=n    text lines per page
  /SP=n     first page to print
  /BLTR=n   space after each letter: n - 1 feed units (1 is none)
  /BLIN=n   blank dots between text lines (120ths of an inch)
  /WS       print every code above 127 as the code minus 128 (WordStar text)
  /DS       double strike: every printhead pass printed twice
  /HM=n     height magnification, 1 to 5
  /WM=n     width magnification, 1 to 5
  /PW=n     paper width in inches, 3 to 15 (a value outside is clamped)
  /PH=n     paper height in inches, 3 to 20, or 0 for a form feed between
            pages (a value outside is clamped)
  /LPT=n    printer port: 2 for LPT2, 3 for LPT3, any other number LPT1
  /UTF8     read the text file as UTF-8 and print each character as its code
            page 437 code ("?" for a character that has none)
  /GO       print FILE with FONT at once and end, without any screen

Environment:
  QUERNO_LPT1, QUERNO_LPT2, QUERNO_LPT3
            where the bytes for LPT1, LPT2 and LPT3 go, one of:
              /dev/usb/lp0       a printer device (any character device)
              PATH               a file, written anew by every print run
                                 (never the text, its font or QUERNO.PRO)
              |COMMAND           piped to a command run by /bin/sh -c,
                                 for example "|lp -d epson -o raw"
              -                  standard output, when it is not a
                                 terminal (> FILE, | COMMAND, a filter)
              preview:FILE.pdf   pictures of the printout (or preview:FILE.png)
            Unset: the file LPT1.OUT (LPT2.OUT, LPT3.OUT) in the current
            directory.
  QUERNO_PRINTER_TIMEOUT
            seconds a printer device, FIFO or |COMMAND may take no byte
            before "Printer is not responding" is shown (default 10)
  QUERNO_DRIVES
            the directories of the drive letters in DOS names, for example
            A=/media/floppy,C=/home/me; unset, every drive letter is /
  QUERNO_TEXT_MEMORY
            the text memory of the print run in bytes; a page wider than it
            is printed in strips
  NO_COLOR  when set, the monochrome look, as on a screen without colour

Example:
  querno report.prn small /lm=1 /go
)";
}

}  // namespace querno
