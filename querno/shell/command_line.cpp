#include "querno/shell/command_line.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "host/dos_files/dos_files.h"
#include "host/dos_files/text_stream.h"
#include "querno/fonts/font_file.h"
#include "querno/screen/text.h"
#include "querno/shell/settings_file.h"

#ifndef QUERNO_VERSION
#define QUERNO_VERSION "unknown"
#endif

namespace querno {

namespace {

// Every option the program knows, for telling options from names.
// clang-format off
constexpr std::array<std::string_view, 22> kOptions = {
    "/M", "/B", "/S", "/LM", "/TM", "/LPP", "/SP", "/BLTR", "/BLIN",
    "/WS", "/DS", "/HM", "/WM", "/PW", "/PH", "/LPT", "/GO", "/UTF8",
    "/EP", "/COPIES", "/TAB", "/CP437",
};
// clang-format on

bool CanFollowOption(char c) {
  return c == ' ' || c == '=' || c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9');
}

// True when `option`'s text stands at `at` in the upper-case word and ends
// where an option may: at the word's end, before its value or a blank, or
// before a further option glued on ("/GO/DS"), which `starts` tells: for
// each place after `at`, whether an option starts there.
bool Fits(std::string_view word, std::size_t at, std::string_view option, const std::vector<bool>& starts) {
  if (word.substr(at, option.size()) != option) return false;
  const std::size_t end = at + option.size();
  if (end == word.size()) return true;
  return CanFollowOption(word[end]) || (word[end] == '/' && starts[end]);
}

// For each place of the upper-case word, whether an option starts there,
// found from the word's end so that a chain of glued options is followed
// once. Every option begins with "/", so only those places can start one;
// a path such as /m/data/x.prn, where no option follows the "/", starts
// none.
std::vector<bool> OptionStarts(std::string_view word) {
  std::vector<bool> starts(word.size() + 1, false);
  for (std::size_t at = word.size(); at-- > 0;) {
    if (word[at] != '/') continue;
    starts[at] = std::any_of(kOptions.begin(), kOptions.end(),
                             [&](std::string_view option) { return Fits(word, at, option, starts); });
  }
  return starts;
}

bool WordIsOption(std::string_view word, std::string_view option) {
  if (word.substr(0, option.size()) != option) return false;
  const std::size_t end = option.size();
  if (end == word.size() || CanFollowOption(word[end])) return true;
  return word[end] == '/' && OptionStarts(word)[end];
}

// Where `option` stands in a word that starts with an option: at its start,
// or glued on at one of its later "/" ("/LM=1/GO"); npos when nowhere.
// `starts` is OptionStarts of the word.
std::size_t OptionInWord(std::string_view word, std::string_view option, const std::vector<bool>& starts) {
  if (!starts[0]) return std::string_view::npos;
  for (std::size_t at = 0; at != std::string_view::npos; at = word.find('/', at + 1)) {
    if (Fits(word, at, option, starts)) return at;
  }
  return std::string_view::npos;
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

// A whole number within `low`..`high`, the nearest end for one outside.
int WholeWithin(double value, int low, int high) {
  return static_cast<int>(std::clamp<std::int64_t>(RoundHalfEven(value), low, high));
}

bool IsKnownOption(std::string_view upper_word) {
  return std::any_of(kOptions.begin(), kOptions.end(),
                     [upper_word](std::string_view option) { return WordIsOption(upper_word, option); });
}

// Words of the command line that are neither names nor options: the
// program's own (--help and --version never get here).
bool IsProgramFlag(std::string_view word) {
  return word == kQuietFlag;
}

// A word that looks like an option ("/..." or "--...") but is none, and
// names no file: it is ignored, with a warning.
bool IsUnknownOption(std::string_view word, std::string_view upper_word) {
  const bool looks_like_one = word.substr(0, 1) == "/" || word.substr(0, 2) == "--";
  if (!looks_like_one || IsKnownOption(upper_word) || IsProgramFlag(word)) return false;
  return !host::FileExists(word) && !host::IsStreamText(word);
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
    option_starts_.push_back(OptionStarts(upper_words_.back()));
  }
}

std::size_t CommandLine::FindOption(std::string_view option) const {
  for (std::size_t i = 0; i < upper_words_.size(); ++i) {
    if (OptionInWord(upper_words_[i], option, option_starts_[i]) != std::string_view::npos) return i;
  }
  return npos;
}

std::string_view CommandLine::AfterOption(std::string_view option) const {
  const std::size_t i = FindOption(option);
  if (i == npos) return {};
  return std::string_view(text_).substr(
      starts_[i] + OptionInWord(upper_words_[i], option, option_starts_[i]) + option.size());
}

std::size_t CommandLine::FirstOptionWord() const {
  for (std::size_t i = 0; i < upper_words_.size(); ++i) {
    if (IsKnownOption(upper_words_[i])) return i;
  }
  return words_.size();
}

std::vector<std::string> CommandLine::UnknownOptions() const {
  std::vector<std::string> unknown;
  for (std::size_t i = 0; i < words_.size(); ++i) {
    if (IsUnknownOption(words_[i], upper_words_[i])) unknown.push_back(upper_words_[i]);
  }
  return unknown;
}

std::vector<std::string> CommandLine::Names() const {
  std::vector<std::string> names;
  const std::size_t end = FirstOptionWord();
  for (std::size_t i = 0; i < end; ++i) {
    if (IsUnknownOption(words_[i], upper_words_[i]) || IsProgramFlag(words_[i])) continue;
    std::string name = Trim(words_[i]);
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

bool CommandLine::HasFlag(std::string_view flag) const {
  return std::find(words_.begin(), words_.end(), flag) != words_.end();
}

void ApplyCommandLine(const CommandLine& command_line, Ui& ui, PrintSettings& print, SetupSettings& setup) {
  auto given = [&command_line](std::string_view option) {
    return command_line.FindOption(option) != CommandLine::npos;
  };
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
  if (given("/UTF8")) setup.text_encoding = TextEncoding::kUtf8;
  if (given("/CP437")) setup.text_encoding = TextEncoding::kCp437;
  // Only three characters of the value are read, so an end page of 1000 or
  // more reads as its first three digits; the copies are kept to 1..99.
  if (given("/EP")) print.end_page = std::max(0, WholeWithin(OptionValue(command_line, "/EP"), 0, 999));
  if (given("/COPIES")) print.copies = WholeWithin(OptionValue(command_line, "/COPIES"), 1, 99);
  if (given("/TAB")) print.tab_stops = WholeWithin(OptionValue(command_line, "/TAB"), 0, 32);
  ui.display_mode = DisplayModeFor(setup);

  ApplyCommandLineNames(command_line, print, setup.font_folders);
}

SortedNames SortNames(const CommandLine& command_line, const std::vector<std::string>& font_folders) {
  SortedNames sorted;
  const std::vector<std::string> names = command_line.Names();
  if (names.empty()) return sorted;
  sorted.print_file = names.front();
  std::string fallback_font;
  for (std::size_t i = 1; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (!FontFilePath(name, font_folders).empty()) {
      if (sorted.font.empty()) {
        sorted.font = name;
      } else {
        sorted.errors.push_back(name + ": a second font (" + sorted.font + " is the font of this run)");
      }
    } else if (host::FileExists(name) || host::IsStreamText(name)) {
      sorted.more_files.push_back(name);
    } else {
      if (fallback_font.empty()) fallback_font = name;
      // With shared font folders the words say where the font was looked for.
      std::string where = FontFileName(name);
      if (!font_folders.empty()) {
        where += " is not in the current directory";
        for (const std::string& folder : font_folders) where += ", " + folder;
      }
      sorted.errors.push_back(name + " is neither a font (" + where + ") nor a text file");
    }
  }
  // Standard input is read once; the copies are made from what was read.
  if (std::count(names.begin(), names.end(), host::kStandardInputName) > 1) {
    sorted.errors.push_back("standard input (-) is named more than once");
  }
  // The screens check a font name that names no font, as they always did.
  if (sorted.font.empty()) sorted.font = fallback_font;
  return sorted;
}

void ApplyCommandLineNames(const CommandLine& command_line, PrintSettings& print,
                           const std::vector<std::string>& font_folders) {
  const SortedNames sorted = SortNames(command_line, font_folders);
  print.print_file = sorted.print_file;
  if (!sorted.font.empty()) print.font_name = sorted.font;
}

bool HasGoOption(const CommandLine& command_line) {
  return command_line.FindOption("/GO") != CommandLine::npos;
}

bool HasQuietOption(const CommandLine& command_line) {
  return command_line.HasFlag(kQuietFlag);
}

std::string UnknownOptionWarning(std::string_view word) {
  return "unknown option " + std::string(word) + " ignored; querno --help lists the options";
}

std::string VersionText() {
  return "querno " QUERNO_VERSION "\n";
}

std::string UsageText() {
  return R"usage(Usage: querno [FILE [FONT | FILE]...] [OPTION]...
       querno --help | -h
       querno --version

Querno prints plain text files sideways on Epson ESC/P dot-matrix printers,
with bitmap fonts of its own. Without /GO it opens its screens. Its settings
are kept in QUERNO.PRO in the current directory; the options below change
them for this run only and are never saved by themselves.

Names (before the first option):
  FILE      the text file to print: a Linux path (/home/me/report.prn) or a
            DOS name (C:\TEXT\REPORT.PRN); a name spelled exactly as on the
            disk is that file, otherwise case does not matter; with /GO,
            - is standard input (cat report | querno - /go), and so is a
            pipe such as /dev/stdin
  FONT      the font to print with, without ".FNT" (SMALL for SMALL.FNT in
            the current directory, else in a shared font folder: see
            QUERNO_FONTS)
  Each name after the first is a font when NAME.FNT is there (or in a
  shared font folder), else a text file when it names one. With /GO the
  text files print one after another, each from the top of a new sheet,
  with the same settings (the screens take the first); a name that is
  neither stops the run.

Options, in any case. An option starts a word, and further options may be
glued to it (/LM=1/GO, /GO/DS); its value follows it at once or after one
"=", and only the value's first three characters are read (/LM=1.25 reads
1.2). A word that starts with "/" and is neither an option nor a file is
ignored, with a warning:
  /M        monochrome look (frames instead of colours and shadows)
  /B        slow display (the screen written character by character)
  /S        sound off
  /LM=n     left margin in inches (top of the paper to the first column)
  /TM=n     top margin in inches (right edge of the paper to the top line)
  /LPP=n    text lines per page
  /SP=n     first page to print
  /EP=n     last page to print (with /SP, a page range)
  /COPIES=n print the whole run n times, 1 to 99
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
            page 437 code ("?" for a character that has none); without it
            or /CP437, a text is read so when it is valid UTF-8 and holds a
            character of more than one byte
  /CP437    read the text file byte by byte in code page 437
  /TAB=n    a tab moves to the next multiple of n columns, 0 to 32 (8; 0
            prints a tab as one blank)
  /GO       print FILE with FONT at once and end, without any screen; one
            summary line on standard error at the end ("querno: FILE: 2
            pages on 4 sheets, 115,937 bytes to LPT1 (LPT1.OUT)"), and while
            it prints, when standard error is a terminal, a progress line
  --quiet   with /GO, no summary line and no progress line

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
              preview:FILE.pdf   pictures of the printout on the run's paper
                                 (or preview:FILE.png), drawn by the
                                 querno-preview beside querno or on PATH
            Unset: the file LPT1.OUT (LPT2.OUT, LPT3.OUT) in the current
            directory.
  QUERNO_PRINTER_TIMEOUT
            seconds a printer device, FIFO or |COMMAND may take no byte
            before "Printer is not responding" is shown (default 10)
  QUERNO_FONTS
            folders (colon-separated) where a font that is not in the
            current directory is looked up, before ~/.local/share/querno/fonts
            and the installed fonts (<prefix>/share/querno/fonts); a shared
            font is never written: a changed one goes into the current
            directory
  QUERNO_DRIVES
            the directories of the drive letters in DOS names, for example
            A=/media/floppy,C=/home/me; unset, every drive letter is /
  QUERNO_TEXT_MEMORY
            the text memory of the print run in bytes; a page wider than it
            is printed in strips
  NO_COLOR  when set, the monochrome look, as on a screen without colour
  TMPDIR    where a text read from standard input or a pipe is held, in a
            file without a name, while it prints (default /tmp)

Examples:
  querno report.prn small /lm=1 /go
  querno a.prn b.prn narrow /sp=2 /ep=5 /copies=2 /go
  cat wide.txt | QUERNO_LPT1='|lp -d epson -o raw' querno - narrow /go
)usage";
}

}  // namespace querno
