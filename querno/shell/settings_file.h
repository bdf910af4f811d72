#pragma once

#include <string>
#include <string_view>

#include "querno/printing/print_settings.h"
#include "querno/screen/ui.h"

namespace querno {

// The settings file in the current directory.
inline constexpr std::string_view kSettingsFileName = "QUERNO.PRO";

// The paper sizes a print run may work with, as the print-job screens
// accept them: a width of 3 to 15 inches; a height of 0 (a form feed between
// pages) or 3 to 20 inches. A value outside is clamped to the nearest end.
double PaperWidthInRange(double inches);
double PaperHeightInRange(double inches);

// A colour description such as "WHITE ON BLUE" (upper case): the foreground
// number 0..15 and the background number 0..7, each -1 when not recognised.
struct ParsedColor {
  int foreground = -1;
  int background = -1;
  bool valid() const { return foreground >= 0 && background >= 0; }
  int attribute() const { return background * 16 + foreground; }
};
ParsedColor ParseColor(std::string_view description);

// The display mode the two requests give: slow wins over snow check.
DisplayMode DisplayModeFor(const SetupSettings& setup);

// Applies one line of the settings file to the records (the colour roles,
// the mono and sound flags of `ui`, the print and setup settings). A line
// that matches no key is ignored. Never throws.
void ApplySettingsLine(std::string_view line, Ui& ui, PrintSettings& print, SetupSettings& setup);

// Applies every line of a settings file's bytes; lines end in CR LF, LF or
// CR, and code 26 ends the file. Sets ui.display_mode from the requests
// afterwards. Never throws.
void ApplySettingsText(std::string_view bytes, Ui& ui, PrintSettings& print, SetupSettings& setup);

// Reads QUERNO.PRO when it exists; without it every setting keeps its value.
// A file that exists but cannot be read throws host::DosError.
void ReadSettingsFile(Ui& ui, PrintSettings& print, SetupSettings& setup);

// The bytes of the settings file for the current settings: the line groups
// in their fixed order, each line ended by CR LF. The colour lines carry the
// attributes in ui.colors and are written only when ui.mono_layout is clear.
std::string SettingsFileText(const Ui& ui, const PrintSettings& print, const SetupSettings& setup);

// Replaces QUERNO.PRO with SettingsFileText(). The old file stays whole when
// the write fails; failures throw host::DosError.
void WriteSettingsFile(const Ui& ui, const PrintSettings& print, const SetupSettings& setup);

}  // namespace querno
