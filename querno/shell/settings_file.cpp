#include "querno/shell/settings_file.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "host/dos_files/dos_files.h"
#include "querno/screen/text.h"

namespace querno {

namespace {

constexpr int kMostTabStops = 32;

struct ColorKey {
  std::string_view key;  // the value starts right after it
  Role role;
};

// clang-format off
constexpr std::array<ColorKey, 6> kColorKeys = {{
    {"BACKGROUND COLOR", Role::kBackground},
    {"MENU COLOR",       Role::kMenu},
    {"MESSAGE COLOR",    Role::kMessage},
    {"CURSOR COLOR",     Role::kCursor},
    {"HEADING COLOR",    Role::kHeading},
    {"SHADOW COLOR",     Role::kShadow},
}};
// clang-format on

// A print setting of fixed width: the value after the key, trimmed, is
// right-aligned in the width and cut to it.
struct FieldKey {
  std::string_view key;
  std::string PrintSettings::*field;
  std::size_t width;
};

// clang-format off
const std::array<FieldKey, 9> kFieldKeys = {{
    {"PAPER WIDTH",          &PrintSettings::paper_width,          4},
    {"PAPER HEIGHT",         &PrintSettings::paper_height,         4},
    {"WIDTH MAGNIFICATION",  &PrintSettings::width_magnification,  1},
    {"HEIGHT MAGNIFICATION", &PrintSettings::height_magnification, 1},
    {"LEFT MARGIN",          &PrintSettings::left_margin,          4},
    {"TOP MARGIN",           &PrintSettings::top_margin,           4},
    {"BETWEEN LETTERS",      &PrintSettings::between_letters,      1},
    {"BETWEEN LINES",        &PrintSettings::between_lines,        1},
    {"LINES PER PAGE",       &PrintSettings::lines_per_page,       3},
}};
// clang-format on

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The text from 0-based position `from` on; empty past the end.
std::string_view From(std::string_view text, std::size_t from) {
  return from < text.size() ? text.substr(from) : std::string_view{};
}

bool IsBlankOrEmpty(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

void AddLine(std::string& out, std::string_view line) {
  out += line;
  out += "\r\n";
}

// True when the text holds a number at all: after leading blanks and an
// optional sign, a digit, or a point followed by a digit.
bool HoldsNumber(std::string_view text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return false;
  if (text[i] == '+' || text[i] == '-') ++i;
  const auto digit = [&text](std::size_t at) {
    return at < text.size() && text[at] >= '0' && text[at] <= '9';
  };
  return digit(i) || (i < text.size() && text[i] == '.' && digit(i + 1));
}

// A paper size read from the file that lies outside what the print run may
// work with is clamped as /PW and /PH clamp theirs (PAPER WIDTH 9999 would
// print a page for a sheet 9999 inches wide with /GO, where no screen
// corrects it). A text without a number stays as written: the print-job
// screens check it.
void ClampPaperSize(std::string& field, double (*in_range)(double)) {
  if (!HoldsNumber(field)) return;
  const double value = NumericValue(field);
  const double kept = in_range(value);
  if (kept != value) field = RightAlign(ShortestDecimal(kept), field.size());
}

}  // namespace

double PaperWidthInRange(double inches) {
  return std::clamp(inches, 3.0, 15.0);
}

double PaperHeightInRange(double inches) {
  return inches == 0.0 ? 0.0 : std::clamp(inches, 3.0, 20.0);
}

ParsedColor ParseColor(std::string_view description) {
  ParsedColor result;
  const auto on = description.find(" ON ");
  if (on == std::string_view::npos) return result;
  const std::string foreground = Trim(description.substr(0, on));
  const std::string background = Trim(description.substr(on + 4));
  const auto& names = ColorNames();
  for (int n = 0; n < 16; ++n) {
    const std::string name = ToUpper(TrimRight(names[static_cast<std::size_t>(n)]));
    if (name == foreground) result.foreground = n;
    if (n < 8 && name == background) result.background = n;
  }
  return result;
}

DisplayMode DisplayModeFor(const SetupSettings& setup) {
  if (setup.slow_display) return DisplayMode::kSlow;
  if (setup.snow_check) return DisplayMode::kSnowCheck;
  return DisplayMode::kFast;
}

void ApplySettingsLine(std::string_view line, Ui& ui, PrintSettings& print, SetupSettings& setup) {
  const std::string trimmed = Trim(line);
  const std::string upper = ToUpper(trimmed);

  for (const ColorKey& color : kColorKeys) {
    if (!StartsWith(upper, color.key)) continue;
    const ParsedColor parsed = ParseColor(From(upper, color.key.size()));
    if (parsed.valid()) ui.colors[color.role] = parsed.attribute();
  }
  for (const FieldKey& field : kFieldKeys) {
    if (StartsWith(upper, field.key))
      print.*field.field = RightAlign(Trim(From(upper, field.key.size())), field.width);
  }
  if (StartsWith(upper, "PAPER WIDTH")) ClampPaperSize(print.paper_width, PaperWidthInRange);
  if (StartsWith(upper, "PAPER HEIGHT")) ClampPaperSize(print.paper_height, PaperHeightInRange);

  if (StartsWith(upper, "DATA DRIVE ")) {
    std::string drive = Trim(From(upper, 11));
    // A Linux path loses its final "/" the same way, so that directory,
    // separator and name join without a doubled "/"; "/" alone stays the root.
    const bool final_separator =
        !drive.empty() && (drive.back() == '\\' || (drive.back() == '/' && drive.size() > 1));
    if (final_separator) drive.pop_back();
    setup.data_drive = drive;
    setup.prn_directory = drive;
  }
  if (StartsWith(upper, "DEFAULT FONT ")) print.font_name = Trim(From(upper, 13));

  if (upper == "MONO") {
    ui.mono_layout = true;
    setup.mono_text = "M";
  }
  if (upper == "SLOW") {
    setup.slow_display = true;
    setup.display_text = "S";
  }
  if (upper == "SNOW") {
    setup.snow_check = true;
    setup.snow_text = "Y";
  }
  if (upper == "SOUND OFF") {
    ui.sound_on = false;
    setup.sound_text = "N";
  }
  if (upper == "PRINT SLOW") {
    setup.printhead_slow = true;
    setup.printhead_text = "S";
  }
  if (StartsWith(upper, "LPT") && upper.size() >= 4 && upper[3] >= '1' && upper[3] <= '3') {
    setup.printer_port = upper[3] - '0';
    setup.port_text = std::string(1, upper[3]);
  }
  // Exactly the four characters after the key, the separating blank among them.
  if (StartsWith(upper, "PAPER FEED")) setup.paper_feed = Trim(From(upper, 10).substr(0, 4));
  if (StartsWith(upper, "DOUBLE STRIKE")) print.double_strike = "Y";
  if (StartsWith(upper, "TAB STOPS ")) {
    // A whole number 0 to 32 in digits; anything else leaves the stops as they are.
    const std::string value = Trim(From(upper, 10));
    if (!value.empty() && value.size() <= 2 && value.find_first_not_of("0123456789") == std::string::npos &&
        std::stoi(value) <= kMostTabStops) {
      print.tab_stops = std::stoi(value);
    }
  }
  // The printer strings keep the case in which they were written.
  if (StartsWith(upper, "PRINTER INIT")) setup.printer_init = Trim(From(trimmed, 12));
  if (StartsWith(upper, "PRINTER TERM")) setup.printer_term = Trim(From(trimmed, 12));
}

void ApplySettingsText(std::string_view bytes, Ui& ui, PrintSettings& print, SetupSettings& setup) {
  // Code 26 ends a DOS text file; a byte-order mark from a Linux editor is
  // not part of the first key.
  bytes = bytes.substr(0, bytes.find('\x1A'));
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::size_t start = 0;
  while (start < bytes.size()) {
    auto end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = bytes.size();
    ApplySettingsLine(bytes.substr(start, end - start), ui, print, setup);
    // CR LF is one line end; a lone CR or LF is one too.
    if (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n') ++end;
    start = end + 1;
  }
  ui.display_mode = DisplayModeFor(setup);
}

void ReadSettingsFile(Ui& ui, PrintSettings& print, SetupSettings& setup) {
  if (!host::FileExists(kSettingsFileName)) return;
  ApplySettingsText(host::ReadWholeFile(kSettingsFileName), ui, print, setup);
}

std::string SettingsFileText(const Ui& ui, const PrintSettings& print, const SetupSettings& setup) {
  std::string out;
  if (!IsBlankOrEmpty(setup.data_drive)) AddLine(out, "DATA DRIVE   " + setup.data_drive);
  if (!IsBlankOrEmpty(setup.printer_init)) AddLine(out, "PRINTER INIT " + setup.printer_init);
  if (!IsBlankOrEmpty(setup.printer_term)) AddLine(out, "PRINTER TERM " + setup.printer_term);
  if (setup.sound_text == "N") AddLine(out, "SOUND OFF");
  if (setup.mono_text == "M") AddLine(out, "MONO");
  if (setup.display_text == "S") AddLine(out, "SLOW");
  if (setup.snow_text == "Y") AddLine(out, "SNOW");
  if (!ui.mono_layout) {
    for (const ColorKey& color : kColorKeys) {
      AddLine(out, LeftAlign(color.key, 17) + DescribeColor(ui.colors[color.role]));
    }
  }
  // Each value exactly as the field holds it, leading blanks included.
  for (const FieldKey& field : kFieldKeys) AddLine(out, std::string(field.key) + " " + print.*field.field);
  AddLine(out, "DEFAULT FONT " + print.font_name);
  if (print.double_strike == "Y") AddLine(out, "DOUBLE STRIKE");
  // Only when not the default, so that a file of defaults stays as it always was.
  if (print.tab_stops != PrintSettings{}.tab_stops)
    AddLine(out, "TAB STOPS " + std::to_string(print.tab_stops));
  if (!IsBlankOrEmpty(setup.paper_feed)) AddLine(out, "PAPER FEED " + setup.paper_feed);
  if (setup.printhead_text == "S") AddLine(out, "PRINT SLOW");
  if (setup.printhead_text == "F") AddLine(out, "PRINT FAST");
  AddLine(out, "LPT" + setup.port_text + ":");
  return out;
}

void WriteSettingsFile(const Ui& ui, const PrintSettings& print, const SetupSettings& setup) {
  host::ReplaceFile(kSettingsFileName, SettingsFileText(ui, print, setup));
}

}  // namespace querno
