#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "querno/printing/print_settings.h"
#include "querno/screen/ui.h"

namespace querno {

// The program's arguments after the program name, each one word. Options
// are matched in an upper-case copy (a-z turned into A-Z), so they may be
// typed in any case; the words themselves, and so the names, keep the
// spelling typed: with report.prn and Report.prn side by side each name
// opens its own file.
//
// An option is recognised only where its text starts a word and is followed
// by the end of the word, "=", a digit, a sign or a point, so that a path
// such as /mnt/data/report.prn is a name and not "/M", and "/BLTR" is not
// "/B"; or by a further option glued on, which is recognised too: in
// /LM=1/GO and /GO/DS each "/" that starts an option (followed as above)
// starts one, while /m/data/report.prn stays a name. A value is read from
// the three characters after the option (one "=" skipped) in the words
// joined by single blanks, so "/LM = 1.5" typed as three words reads blank,
// "=", blank, as it would in one line of text.
class CommandLine {
 public:
  CommandLine() = default;
  explicit CommandLine(const std::vector<std::string>& arguments);

  // The words as typed.
  const std::vector<std::string>& words() const { return words_; }
  // The words joined by single blanks, in upper case.
  const std::string& text() const { return text_; }

  // The index of the first word that is the option `option` (such as
  // "/LM"), or npos.
  std::size_t FindOption(std::string_view option) const;
  // The text right after the option's text in the joined line; empty when
  // the option is not given.
  std::string_view AfterOption(std::string_view option) const;
  // Index of the first word that is any known option; words() size if none.
  std::size_t FirstOptionWord() const;
  // The names: the words before the first option, less the unknown options
  // and the program's own flags (--quiet), trimmed, empty ones left out.
  std::vector<std::string> Names() const;
  // The words that start with "/" or "--" and are neither an option nor the
  // name of a file, in upper case, in the order typed.
  std::vector<std::string> UnknownOptions() const;
  // True when a word is exactly `flag` ("--quiet").
  bool HasFlag(std::string_view flag) const;

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

 private:
  std::vector<std::string> words_;
  std::vector<std::string> upper_words_;
  std::vector<std::size_t> starts_;  // where each word starts in text_
  // For each word, the places where an option starts in it (glued ones too).
  std::vector<std::vector<bool>> option_starts_;
  std::string text_;
};

// The options of the command line, in the order they are applied, then the
// names. Never throws; an option not in the table is ignored.
void ApplyCommandLine(const CommandLine& command_line, Ui& ui, PrintSettings& print, SetupSettings& setup);

// "--quiet": a /GO run says nothing when all goes well.
inline constexpr std::string_view kQuietFlag = "--quiet";

// The names of the command line, sorted out in the current directory. The
// first is the text file to print ("-": standard input). Each later one is a
// font when NAME.FNT is there or in one of `font_folders` (the shared font
// folders), else a text file when it names one (or a pipe), else an error
// naming the word.
struct SortedNames {
  std::string print_file;               // empty when there is none
  std::string font;                     // the font named; empty: none
  std::vector<std::string> more_files;  // the later text files, in order
  // For /GO, each a reason not to print: "REPORT2.PRN is neither a font
  // (REPORT2.PRN.FNT) nor a text file". The screens take the first such
  // word as the font name, which their font field then refuses.
  std::vector<std::string> errors;
};
SortedNames SortNames(const CommandLine& command_line, const std::vector<std::string>& font_folders = {});

// The names alone: PrintFile from the first name (empty when there is
// none), FontName from the font named (unchanged when none is).
void ApplyCommandLineNames(const CommandLine& command_line, PrintSettings& print,
                           const std::vector<std::string>& font_folders = {});

// "/GO": print at once and end.
bool HasGoOption(const CommandLine& command_line);
bool HasQuietOption(const CommandLine& command_line);

// "unknown option /LMX=1 ignored; querno --help lists the options"
std::string UnknownOptionWarning(std::string_view word);

// The text of --help and of --version, each ending in a line end.
std::string UsageText();
std::string VersionText();

}  // namespace querno
