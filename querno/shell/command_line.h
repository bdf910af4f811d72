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
// "/B". A value is read from the three characters after the option (one "="
// skipped) in the words joined by single blanks, so "/LM = 1.5" typed as
// three words reads blank, "=", blank, as it would in one line of text.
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

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

 private:
  std::vector<std::string> words_;
  std::vector<std::string> upper_words_;
  std::vector<std::size_t> starts_;  // where each word starts in text_
  std::string text_;
};

// The options of the command line, in the order they are applied, then the
// names. Never throws; an option not in the table is ignored.
void ApplyCommandLine(const CommandLine& command_line, Ui& ui, PrintSettings& print, SetupSettings& setup);

// The names alone: the words before the first option. The first is the
// text file to print (empty when there is none); the rest, when given, the
// font name.
void ApplyCommandLineNames(const CommandLine& command_line, PrintSettings& print);

// "/GO": print at once and end.
bool HasGoOption(const CommandLine& command_line);

// The text of --help and of --version, each ending in a line end.
std::string UsageText();
std::string VersionText();

}  // namespace querno
