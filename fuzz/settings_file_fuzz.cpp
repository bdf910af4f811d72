// Any bytes as a settings file: the reader never throws, every fixed-width
// field keeps its width, the paper sizes stay in range, and every colour role it sets is one that the
// Setup screen can show and read back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "host/terminal/scripted_console.h"
#include "querno/screen/text.h"
#include "querno/shell/settings_file.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace querno;
  host::ScriptedConsole console;
  Ui ui(console);
  PrintSettings print;
  SetupSettings setup;
  ApplySettingsText(std::string_view(reinterpret_cast<const char*>(data), size), ui, print, setup);

  Check(print.paper_width.size() == 4 && print.paper_height.size() == 4);
  // A paper size is within what the print run may work with, or holds no
  // number at all (read as 0, left for the print-job screens to refuse).
  const double width = NumericValue(print.paper_width);
  const double height = NumericValue(print.paper_height);
  Check(width == 0.0 || (width >= 3.0 && width <= 15.0));
  Check(height == 0.0 || (height >= 3.0 && height <= 20.0));
  Check(print.left_margin.size() == 4 && print.top_margin.size() == 4);
  Check(print.width_magnification.size() == 1 && print.height_magnification.size() == 1);
  Check(print.between_letters.size() == 1 && print.between_lines.size() == 1);
  Check(print.lines_per_page.size() == 3);
  Check(setup.paper_feed.size() <= 4);
  Check(setup.printer_port >= 1 && setup.printer_port <= 3);
  for (int role : ui.colors.roles) {
    Check(role >= 0 && role < 128);
    const ParsedColor parsed = ParseColor(ToUpper(DescribeColor(role)));
    Check(parsed.valid() && parsed.attribute() == role);
  }
  // The writer takes whatever the reader left.
  ApplyColorDefaults(ui.colors, ui.mono_layout);
  const std::string text = SettingsFileText(ui, print, setup);
  Check(text.size() >= 2 && text.substr(text.size() - 2) == "\r\n");
  return 0;
}
