/*
 * Turns PPD defaults and job options into print settings, and writes the PPD that offers those
 * same options. One option table serves both directions: PpdText prints its keywords, fallbacks
 * and choices, while BuildFilterSettings passes the values that come back to ApplyOne, which finds
 * the row and has Apply check the value and store it through the row's member pointer. PPD
 * defaults go in before job options, so a later value replaces an earlier one. Errors travel as
 * text, empty for success, and the first one ends the build. CheckAgainstFont comes afterwards,
 * once the font's header is known.
 */
#include "cups/queue_options.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "querno/printing/print_layout.h"
#include "querno/screen/text.h"

namespace querno::cups {

namespace {

// clang-format off
// Width across the tractor by sheet length; PPD sizes in points (1/72 in).
constexpr std::array<PaperSize, 5> kPaperSizes = {{
    {"Letter",        "8.5 x 11 in",                  " 8.5", "11.0"},
    {"11x14.875Rotated", "14 7/8 x 11 in (US fanfold)", "14.875", "11.0"},
    {"FanFoldGerman", "8.5 x 12 in (German fanfold)", " 8.5", "12.0"},
    {"A4",            "A4 (210 x 297 mm)",            "8.27", "11.69"},
    {"FanFoldGermanRotated", "12 x 8.5 in",           "12.0", " 8.5"},
}};

// Other names of the same sheets: the IPP (PWG) names, as "media" may give them.
// US fanfold is 14 7/8 inches across the tractor, so its PPD name is the
// standard one of that size turned; FanFoldUS is taken for it as well.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kMediaNames = {{
    {"FanFoldUS",                  "11x14.875Rotated"},
    {"na_letter_8.5x11in",         "Letter"},
    {"na_fanfold-us_11x14.875in",  "11x14.875Rotated"},
    {"na_fanfold-eur_8.5x12in",    "FanFoldGerman"},
    {"iso_a4_210x297mm",           "A4"},
}};

// The paper feed of each row is written into the PPD and read back by BuildFilterSettings, which
// takes only 216 and 180. A row with another feed would need that check widened too.
constexpr std::array<PrinterModel, 2> kModels = {{
    {"Querno sideways text, Epson ESC/P 9-pin",  "Querno sideways text 9-pin",  "QUERNO9",  "216", "9"},
    {"Querno sideways text, Epson ESC/P 24-pin", "Querno sideways text 24-pin", "QUERNO24", "180", "24"},
}};
// clang-format on

const std::vector<QueueOption>& Options() {
  // clang-format off
  static const std::vector<QueueOption> kOptions = {
    {"QuernoFont",                "",     "Font",                        OptionKind::kFont,    0, 0,  "NORMAL", {},
     &PrintSettings::font_name, 0},
    {"QuernoWidthMagnification",  "WM",   "Width magnification",         OptionKind::kWhole,   1, 5,  "1",
     {"1", "2", "3", "4", "5"}, &PrintSettings::width_magnification, 1},
    {"QuernoHeightMagnification", "HM",   "Height magnification",        OptionKind::kWhole,   1, 5,  "1",
     {"1", "2", "3", "4", "5"}, &PrintSettings::height_magnification, 1},
    {"QuernoLeftMargin",          "LM",   "Left margin (inches, top of the paper to the first column)",
     OptionKind::kDecimal, 0, 20, "0.5", {"0", "0.25", "0.5", "0.75", "1", "1.5", "2"},
     &PrintSettings::left_margin, 4},
    {"QuernoTopMargin",           "TM",   "Top margin (inches, right edge of the paper to the top line)",
     OptionKind::kDecimal, 0, 14, "0.5", {"0", "0.25", "0.5", "0.75", "1", "1.5", "2"},
     &PrintSettings::top_margin, 4},
    {"QuernoBetweenLetters",      "BLTR", "Space after each letter (1 is none)", OptionKind::kWhole, 1, 9, "1",
     {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, &PrintSettings::between_letters, 1},
    {"QuernoBetweenLines",        "BLIN", "Blank dots between lines",    OptionKind::kWhole,   0, 9,  "1",
     {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, &PrintSettings::between_lines, 1},
    {"QuernoLinesPerPage",        "LPP",  "Lines per page",              OptionKind::kWhole,   1, 999, "60",
     {"20", "30", "40", "50", "55", "60", "66", "72", "80", "88", "100", "120"},
     &PrintSettings::lines_per_page, 3},
    {"QuernoDoubleStrike",        "DS",   "Double strike",               OptionKind::kBoolean, 0, 0,  "False", {},
     &PrintSettings::double_strike, 1},
    {"QuernoStartPage",           "SP",   "First page to print",         OptionKind::kWhole,   1, 99, "1",
     {"1", "2", "3", "4", "5", "10", "20", "50"}, &PrintSettings::start_page, 2},
    {"QuernoTabStops",            "TAB",  "Tab stops every n columns (0 prints a tab as a blank)", OptionKind::kWhole, 0, 32,
     "8", {"0", "2", "4", "8", "16"}, nullptr, 0, &PrintSettings::tab_stops},
  };
  // clang-format on
  return kOptions;
}

bool SameWord(std::string_view a, std::string_view b) {
  return ToUpper(a) == ToUpper(b);
}

// Digits with at most one point (".5", "1", "2.25"); nullopt otherwise.
std::optional<double> StrictNumber(std::string_view text, bool whole) {
  // The length limit comes first, so an overlong run of digits is refused before it is converted.
  if (text.empty() || text.size() > 12) return std::nullopt;
  int digits = 0;
  int points = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.' && !whole) {
      // A point in a whole number falls through to the refusal below, so "1.5" is no whole number.
      // Signs and blanks are refused for both kinds, so a negative value never reaches the range
      // check.
      ++points;
    } else {
      return std::nullopt;
    }
  }
  // This refuses "." for having no digit and "1.2.3" for having two points, while "5." passes.
  if (digits == 0 || points > 1) return std::nullopt;
  return NumericValue(text);
}

// ParseJobOptions gives "true" or "false" for a bare name, so both "DS" and "noDS" on the command
// line end here with a word that is known. Digits such as "1" and "0" are not taken.
std::optional<bool> Boolean(std::string_view text) {
  const std::string word = ToUpper(text);
  if (word == "TRUE" || word == "YES" || word == "ON" || word == "Y") return true;
  if (word == "FALSE" || word == "NO" || word == "OFF" || word == "N") return false;
  return std::nullopt;
}

// A font name as querno-font makes them: 1 to 8 letters, digits or
// _-$!#%&'()@^`{}~, the first a letter or digit.
bool FontNameAllowed(std::string_view name) {
  // The character set holds neither a point nor a slash, so a name with an extension or a folder
  // in front is refused.
  if (name.empty() || name.size() > 8) return false;
  const char first = name.front();
  if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') || (first >= '0' && first <= '9'))) {
    return false;
  }
  return std::all_of(name.begin(), name.end(), [](char c) {
    const bool letter_or_digit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    return letter_or_digit || std::string_view("_-$!#%&'()@^`{}~").find(c) != std::string_view::npos;
  });
}

// Aligns to the right with blanks: "5" in width 2 becomes " 5". Text already as long as the width
// or longer is returned whole, never cut.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string RangeText(const QueueOption& option) {
  return ShortestDecimal(option.low) + " to " + ShortestDecimal(option.high);
}

// Sets the option's field from `value`; the reason it cannot, or empty.
std::string Apply(const QueueOption& option, std::string_view given_name, std::string_view value,
                  FilterSettings& settings) {
  // The message repeats the name as the job wrote it, alias or keyword, so LM=30 is reported as
  // "LM=30: ... from 0 to 20".
  const std::string shown = std::string(given_name) + "=" + std::string(value);
  switch (option.kind) {
    case OptionKind::kFont: {
      if (!FontNameAllowed(value))
        return shown + ": a font name is 1 to 8 letters or digits, the first a letter or digit";
      // The name is kept twice, once for the print run and once for the caller and the message of
      // CheckAgainstFont; both must change together.
      settings.font_name = ToUpper(value);
      settings.print.font_name = settings.font_name;
      return {};
    }
    case OptionKind::kBoolean: {
      const std::optional<bool> on = Boolean(value);
      if (!on) return shown + ": the value is True or False";
      // The field receives the letters Y or N, not the PPD's words True and False.
      settings.print.*option.field = *on ? "Y" : "N";
      return {};
    }
    case OptionKind::kWhole:
    case OptionKind::kDecimal: {
      const bool whole = option.kind == OptionKind::kWhole;
      const std::optional<double> number = StrictNumber(value, whole);
      // Both bounds are allowed values: for lines per page 1 and 999 pass, 0 and 1000 do not. The
      // null test must stay first, because the comparisons read the number.
      if (!number || *number < option.low || *number > option.high) {
        return shown + ": the value is " + (whole ? "a whole number" : "a number of inches") + " from " +
               RangeText(option);
      }
      // A row has either a number pointer or a text field. Tab stops use the number and leave the
      // field null, so testing the number first keeps the null field from being used. The cast
      // loses nothing for a kWhole row, since StrictNumber let no fraction through.
      if (option.number != nullptr) {
        settings.print.*option.number = static_cast<int>(*number);
      } else {
        // Text fields are right-aligned to the row's width, so 72 lines per page are stored as "
        // 72" in width 3. A longer decimal is stored at its full length.
        settings.print.*option.field = Padded(ShortestDecimal(*number), option.width);
      }
      return {};
    }
  }
  return {};
}

// Width and height are always set as a pair from one table row, so a later paper option leaves
// nothing of an earlier sheet.
void ApplyPaper(const PaperSize& size, FilterSettings& settings) {
  settings.print.paper_width = std::string(size.width);
  settings.print.paper_height = std::string(size.height);
}

std::string PaperNames() {
  std::string names;
  for (const PaperSize& size : kPaperSizes) names += (names.empty() ? "" : ", ") + std::string(size.name);
  return names;
}

// lp -P: "N", "N-M" or "N-", one range (a run prints pages from a start
// page to an end page); sets StartPage and the end page.
std::string ApplyPageRanges(std::string_view value, FilterSettings& settings) {
  const std::string shown = "page-ranges=" + std::string(value);
  // Without a dash both parts are the whole value, so "5" prints page 5 alone. "3-" has an empty
  // last part, which becomes end page 0 and marks the range as open. "-4" has an empty first part,
  // which is no number and is refused.
  const std::size_t dash = value.find('-');
  const std::string_view first = value.substr(0, dash);
  const std::string_view last = dash == std::string_view::npos ? first : value.substr(dash + 1);
  const std::optional<double> start = StrictNumber(first, true);
  const std::optional<double> end = last.empty() ? std::optional<double>(0) : StrictNumber(last, true);
  // This test stands before the general one because a list such as "1-2,5" also fails as a number,
  // and would otherwise get the less exact message.
  if (value.find(',') != std::string_view::npos) return shown + ": one range of pages only (N-M)";
  // An end of 0 is exempt from the order test, or an open range such as "3-" would be refused
  // because 0 is less than 3.
  if (!start || !end || *start < 1 || *start > 99 || *end > 9999 || (*end != 0 && *end < *start)) {
    return shown + ": a range of pages N-M, N from 1 to 99, M from N to 9999";
  }
  settings.print.start_page = Padded(ShortestDecimal(*start), 2);
  settings.print.end_page = static_cast<int>(*end);
  return {};
}

// One option of the job or the PPD; returns the reason it is refused.
std::string ApplyOne(std::string_view name, std::string_view value, FilterSettings& settings) {
  if (SameWord(name, "page-ranges")) return ApplyPageRanges(value, settings);
  if (SameWord(name, "PageSize") || SameWord(name, "PageRegion")) {
    // An unknown PageSize refuses the job, unlike an unknown word in media, since this option can
    // mean nothing but a sheet.
    const PaperSize* size = FindPaperSize(value);
    if (size == nullptr) {
      return std::string(name) + "=" + std::string(value) + ": not a paper size of this queue (" +
             PaperNames() + ")";
    }
    ApplyPaper(*size, settings);
    return {};
  }
  if (SameWord(name, "media")) {
    // A list such as "A4,Tractor": the first word that names a sheet counts;
    // the others name trays or kinds of paper, which a tractor has not.
    std::size_t start = 0;
    // The bound includes the size itself so that an empty last word is still looked up, which
    // finds nothing and ends the loop. If no word names a sheet, the paper set earlier stays and
    // no error is given.
    while (start <= value.size()) {
      std::size_t end = value.find(',', start);
      if (end == std::string_view::npos) end = value.size();
      if (const PaperSize* size = FindPaperSize(value.substr(start, end - start))) {
        ApplyPaper(*size, settings);
        break;
      }
      start = end + 1;
    }
    return {};
  }
  for (const QueueOption& option : Options()) {
    // The alias of QuernoFont is empty; without the emptiness test an option with an empty name
    // would match that row.
    if (SameWord(name, option.keyword) || (!option.alias.empty() && SameWord(name, option.alias))) {
      return Apply(option, name, value, settings);
    }
  }
  // Reached only when no row matched, so a misspelling such as QuernoFnt stops the job and lists
  // the valid keywords. Names without the prefix return empty and are ignored.
  if (ToUpper(name).starts_with("QUERNO")) {
    std::string names;
    for (const QueueOption& option : Options())
      names += (names.empty() ? "" : ", ") + std::string(option.keyword);
    return std::string(name) + ": not an option of Querno (" + names + ")";
  }
  return {};
}

// Inches to whole points, 72 to the inch: 14.875 gives 1071, 8.27 gives 595.44 and so 595, and
// 11.69 gives 841.68 and so 842.
std::string Points(std::string_view inches) {
  return std::to_string(RoundHalfEven(NumericValue(inches) * 72));
}

}  // namespace

std::span<const PaperSize> PaperSizes() {
  return kPaperSizes;
}

// The result points into the constant table, so it stays valid for the whole run and must not be
// freed; it is null for an unknown name.
const PaperSize* FindPaperSize(std::string_view name) {
  for (const PaperSize& size : kPaperSizes) {
    if (SameWord(size.name, name)) return &size;
  }
  for (const auto& [media, size_name] : kMediaNames) {
    // The second table holds PPD names from the first, so this call is answered by the first loop
    // and goes no deeper. A new entry must keep to that: one naming itself would recurse without
    // end.
    if (SameWord(media, name)) return FindPaperSize(size_name);
  }
  return nullptr;
}

std::span<const QueueOption> QueueOptions() {
  return Options();
}

std::span<const PrinterModel> PrinterModels() {
  return kModels;
}

std::string PpdFileName(const PrinterModel& model) {
  return "querno-" + std::string(model.pins) + "pin.ppd";
}

FilterSettings BuildFilterSettings(const std::map<std::string, std::string>& ppd_attributes,
                                   const std::vector<JobOption>& job_options) {
  FilterSettings settings;
  // This feed stands when the PPD has no QuernoPaperFeed, as with an empty attribute map.
  settings.setup.paper_feed = "216";
  if (const auto feed = ppd_attributes.find("QuernoPaperFeed"); feed != ppd_attributes.end()) {
    if (feed->second != "216" && feed->second != "180") {
      settings.error = "the queue's PPD gives the paper feed " + feed->second + " (216 or 180)";
      return settings;
    }
    settings.setup.paper_feed = feed->second;
  }
  // The queue's defaults: an administrator's "lpadmin -o QuernoFont-default=SMALL"
  // is written into the PPD as *DefaultQuernoFont.
  std::vector<std::string> defaults{"PageSize"};
  // The keywords come from the option table, so a new row has its PPD default read with no change
  // here. Of the two paper keywords only PageSize is looked up; PageRegion counts only as a job
  // option.
  for (const QueueOption& option : Options()) defaults.emplace_back(option.keyword);
  for (const std::string& keyword : defaults) {
    // This lookup, unlike those in ApplyOne, depends on case: the PPD must spell the keyword as
    // the table does.
    const auto found = ppd_attributes.find("Default" + keyword);
    if (found == ppd_attributes.end()) continue;
    if (std::string error = ApplyOne(keyword, found->second, settings); !error.empty()) {
      settings.error = "the queue's default " + error;
      return settings;
    }
  }
  // Each option is checked as it comes, so a bad value refuses the job even when a later option of
  // the same name would have replaced it.
  for (const JobOption& option : job_options) {
    if (std::string error = ApplyOne(option.name, option.value, settings); !error.empty()) {
      settings.error = std::move(error);
      return settings;
    }
    // Set only here, after the value was accepted, and not for PPD defaults. CheckAgainstFont
    // relies on this to tell a request of the job from a setting of the queue.
    if (SameWord(option.name, "QuernoLinesPerPage") || SameWord(option.name, "LPP")) {
      settings.lines_per_page_asked = true;
    }
  }
  // The text runs sideways, so its top margin is taken from the paper's width. This waits until
  // every option is in, because either value may come last. On Letter, 8.5 inches wide, 7.5 passes
  // and 8 is refused.
  if (NumericValue(settings.print.top_margin) > NumericValue(settings.print.paper_width) - 1) {
    settings.error = "the top margin " + Trim(settings.print.top_margin) + " in leaves no room on paper " +
                     Trim(settings.print.paper_width) + " in wide (at most the width less 1 inch)";
  }
  return settings;
}

std::string CheckAgainstFont(const FilterSettings& settings, const FontHeader& font) {
  const int most = MaxLinesPerPage(settings.print, font);
  // Too many lines refuse the job only when it asked for them itself; a queue default above the
  // limit returns empty here.
  if (settings.lines_per_page_asked && NumericValue(settings.print.lines_per_page) > most) {
    return "QuernoLinesPerPage=" + Trim(settings.print.lines_per_page) + ": at most " + std::to_string(most) +
           " lines of font " + settings.font_name + " fit across the paper with these settings";
  }
  return {};
}

std::string PpdText(const PrinterModel& model, const std::vector<std::string>& font_names) {
  std::string ppd;
  // Captures the result by reference and ends every line with a single LF, which PpdAttributes
  // accepts as a line end.
  const auto line = [&ppd](std::string_view text) {
    ppd += text;
    ppd += '\n';
  };
  const std::string nick(model.nick_name);
  line("*PPD-Adobe: \"4.3\"");
  line("*% A Querno print queue: plain text printed sideways as dot graphics on an");
  line("*% Epson ESC/P dot-matrix printer, by the filter texttoquerno.");
  line("*FormatVersion: \"4.3\"");
  // The macro must be a string literal, because the compiler joins it to the literals on either
  // side.
  line("*FileVersion: \"" QUERNO_PPD_VERSION "\"");
  line("*LanguageVersion: English");
  line("*LanguageEncoding: ISOLatin1");
  line("*PCFileName: \"" + std::string(model.file_name) + ".PPD\"");
  line("*Manufacturer: \"Epson\"");
  line("*Product: \"(Querno)\"");
  // The ModelName may hold no comma; the NickName, which dialogs show, may.
  std::string model_name = nick;
  std::erase(model_name, ',');
  line("*ModelName: \"" + model_name + "\"");
  line("*ShortNickName: \"" + std::string(model.short_name) + "\"");
  line("*NickName: \"" + nick + "\"");
  line("*PSVersion: \"(3010.000) 0\"");
  line("*LanguageLevel: \"3\"");
  line("*ColorDevice: False");
  line("*DefaultColorSpace: Gray");
  line("*FileSystem: False");
  line("*Throughput: \"1\"");
  line("*LandscapeOrientation: Plus90");
  line("*TTRasterizer: Type42");
  line("*cupsVersion: 2.4");
  line("*cupsLanguages: \"en\"");
  // Tells CUPS that this filter takes text/plain, at a cost of 0 when filter chains are compared.
  line("*cupsFilter: \"text/plain 0 texttoquerno\"");
  // CUPS leaves the copies to the filter, which prints the whole run once for each copy.
  line("*cupsManualCopies: True");
  line("*QuernoPaperFeed: \"" + std::string(model.paper_feed) + "\"");
  line("");

  // The paper: PageSize and PageRegion choose it, and both set the run's
  // PaperWidth (across the tractor) and PaperHeight (the sheet's length).
  for (const std::string_view keyword : {"PageSize", "PageRegion"}) {
    const std::string k(keyword);
    line("*OpenUI *" + k + (keyword == "PageSize" ? "/Paper Size" : "") + ": PickOne");
    line("*OrderDependency: 10 AnySetup *" + k);
    line("*Default" + k + ": Letter");
    // The code part of each choice is empty, since no PostScript is sent: the filter acts on the
    // option names and values alone.
    for (const PaperSize& size : kPaperSizes) {
      line("*" + k + " " + std::string(size.name) + "/" + std::string(size.text) + ": \"\"");
    }
    line("*CloseUI: *" + k);
    line("");
  }
  line("*DefaultImageableArea: Letter");
  // Letter is 612 by 792 points, so its area runs from 18 18 to 594 774.
  for (const PaperSize& size : kPaperSizes) {
    // The area the filter's dots may reach: the sheet less a quarter inch
    // all round (its margins are the job's own, set by the options).
    line("*ImageableArea " + std::string(size.name) + "/" + std::string(size.text) + ": \"18 18 " +
         std::to_string(RoundHalfEven(NumericValue(size.width) * 72) - 18) + " " +
         std::to_string(RoundHalfEven(NumericValue(size.height) * 72) - 18) + "\"");
  }
  line("*DefaultPaperDimension: Letter");
  // The full sheet in points, width first, with nothing taken off for margins: Letter gives 612
  // 792.
  for (const PaperSize& size : kPaperSizes) {
    line("*PaperDimension " + std::string(size.name) + "/" + std::string(size.text) + ": \"" +
         Points(size.width) + " " + Points(size.height) + "\"");
  }
  line("");

  // The options are numbered upward from 20 in table order, after the 10 shared by both paper
  // keywords.
  int order = 20;
  for (const QueueOption& option : Options()) {
    const std::string k(option.keyword);
    std::vector<std::string> choices;
    std::string fallback(option.fallback);
    switch (option.kind) {
      case OptionKind::kFont:
        choices = font_names;
        // The default must be one of the choices offered. With fonts SMALL and BIG and no NORMAL,
        // SMALL becomes the default; with an empty list the fallback stays, though no choice is
        // listed.
        if (std::find(choices.begin(), choices.end(), fallback) == choices.end() && !choices.empty()) {
          fallback = choices.front();
        }
        break;
      case OptionKind::kBoolean:
        choices = {"False", "True"};
        break;
      case OptionKind::kWhole:
      case OptionKind::kDecimal:
        // These are only the values a dialog offers. BuildFilterSettings takes anything within the
        // row's range, so 65 lines per page is accepted though it is not listed.
        for (std::string_view choice : option.choices) choices.emplace_back(choice);
        break;
    }
    line("*OpenUI *" + k + "/" + std::string(option.text) +
         (option.kind == OptionKind::kBoolean ? ": Boolean" : ": PickOne"));
    line("*OrderDependency: " + std::to_string(order++) + " AnySetup *" + k);
    // BuildFilterSettings reads this line back through Apply, so a fallback in the table must
    // itself pass the row's kind and range, or every job of the queue would be refused.
    line("*Default" + k + ": " + fallback);
    for (const std::string& choice : choices) {
      std::string text = choice;
      // Only the text shown changes to Yes or No; the choice itself stays True or False.
      if (option.kind == OptionKind::kBoolean) text = choice == "True" ? "Yes" : "No";
      line("*" + k + " " + choice + "/" + text + ": \"\"");
    }
    line("*CloseUI: *" + k);
    line("");
  }
  line("*% End of the PPD");
  return ppd;
}

}  // namespace querno::cups
