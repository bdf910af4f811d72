// querno-font: makes Querno fonts from standard bitmap fonts and shows them.
//
//   querno-font import SOURCE NAME [options]   SOURCE -> NAME.FNT here
//   querno-font export-bdf NAME OUT.bdf        NAME.FNT -> BDF
//   querno-font sheet NAME OUT.png [--scale N] NAME.FNT -> picture of all glyphs

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_error.h"
#include "host/dos_files.h"
#include "querno/fonts/font_file.h"
#include "querno/screen/text.h"
#include "tools/font/bdf_export.h"
#include "tools/font/font_import.h"
#include "tools/font/glyph_sheet.h"

namespace {

using namespace querno;
using namespace querno::font_tool;

constexpr std::string_view kUsage =
    "Usage:\n"
    "  querno-font import SOURCE NAME [--pixel-size N] [--pad-top N] [--pad-bottom N]\n"
    "                     [--pad-right N] [--spacing N] [--x-height N] [--descender N]\n"
    "      Makes NAME.FNT in the current directory from a PCF (also .pcf.gz), BDF,\n"
    "      OpenType bitmap, TrueType/OpenType (at --pixel-size) or PSF1/PSF2 font.\n"
    "  querno-font export-bdf NAME OUT.bdf\n"
    "      Writes the font NAME.FNT (or a path to a .FNT file) as a BDF font.\n"
    "  querno-font sheet NAME OUT.png [--scale N]\n"
    "      Draws all 222 glyphs of the font into a PNG picture.\n";

int Usage(const std::string& problem) {
  if (!problem.empty()) std::fprintf(stderr, "querno-font: %s\n", problem.c_str());
  std::fputs(std::string(kUsage).c_str(), stderr);
  return 2;
}

std::optional<int> WholeNumber(std::string_view text) {
  if (text.empty() || text.size() > 6) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// A font name as DOS allows it: 1 to 8 letters, digits or _-$!#%&'()@^`{}~.
std::optional<std::string> FontName(std::string_view text) {
  const std::string name = ToUpper(text);
  if (name.empty() || name.size() > 8) return std::nullopt;
  for (char c : name) {
    const bool letter_or_digit = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter_or_digit && std::string_view("_-$!#%&'()@^`{}~").find(c) == std::string_view::npos) {
      return std::nullopt;
    }
  }
  return name;
}

// A .FNT given by name (NAME.FNT here) or by path.
std::string FontPath(std::string_view argument) {
  const std::string upper = ToUpper(argument);
  const bool is_path = argument.find('/') != std::string_view::npos ||
                       (upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".FNT") == 0);
  return is_path ? std::string(argument) : FontFileName(argument);
}

std::optional<Font> ReadFontForExport(std::string_view argument) {
  const std::string path = FontPath(argument);
  const ParsedFont parsed = ParseFont(host::ReadWholeFile(path), path);
  if (!parsed.ok()) {
    std::fprintf(stderr, "querno-font: %s\n", parsed.refused.c_str());
    return std::nullopt;
  }
  if (parsed.font.version != 2) {
    std::fprintf(stderr, "querno-font: %s is a version-1 font, read as converted (the file is left as it is)\n",
                 path.c_str());
  }
  return parsed.font;
}

// The base of a file name, for the font's name in a BDF file.
std::string BaseName(std::string_view argument) {
  std::string_view name = argument;
  const std::size_t slash = name.find_last_of('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return ToUpper(name);
}

int Import(const std::vector<std::string>& args) {
  if (args.size() < 2) return Usage("import needs SOURCE and NAME");
  const std::optional<std::string> name = FontName(args[1]);
  if (!name) return Usage("the font name must be 1 to 8 letters or digits: " + args[1]);
  ImportOptions options;
  for (std::size_t i = 2; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (i + 1 >= args.size()) return Usage(option + " needs a number");
    const std::optional<int> value = WholeNumber(args[++i]);
    if (!value) return Usage(option + " needs a whole number, not " + args[i]);
    if (option == "--pixel-size") {
      options.pixel_size = *value;
    } else if (option == "--pad-top") {
      options.pad_top = *value;
    } else if (option == "--pad-bottom") {
      options.pad_bottom = *value;
    } else if (option == "--pad-right") {
      options.pad_right = *value;
    } else if (option == "--spacing") {
      options.spacing = *value;
    } else if (option == "--x-height") {
      options.x_height = *value;
    } else if (option == "--descender") {
      options.descender = *value;
    } else {
      return Usage("unknown option " + option);
    }
  }
  const ImportResult result = ImportFontFile(host::ReadWholeFile(args[0]), options);
  if (!result.font) {
    std::fprintf(stderr, "querno-font: %s: %s\n", args[0].c_str(), result.error.c_str());
    return 1;
  }
  for (const std::string& note : result.notes) std::fprintf(stderr, "querno-font: %s\n", note.c_str());
  for (const auto& [code, character] : result.stand_ins) {
    std::fprintf(stderr, "querno-font: code %d drawn from U+%04X\n", code, static_cast<unsigned>(character));
  }
  if (!result.missing.empty()) {
    std::string codes;
    for (int code : result.missing) codes += " " + std::to_string(code);
    std::fprintf(stderr, "querno-font: no glyph in the source for %zu codes, left blank:%s\n",
                 result.missing.size(), codes.c_str());
  }
  WriteFont(*name, *result.font);
  const FontHeader& h = result.font->header;
  std::printf("%s: CapsHeight %d, CapsWidth %d, Spacing %d, LowerCaseHeight %d, DescenderHeight %d"
              " (%d x %d dots), %zu of %d glyphs\n",
              FontFileName(*name).c_str(), h.caps_height, h.caps_width, h.spacing, h.lower_case_height,
              h.descender_height, Rows(h), Columns(h), static_cast<std::size_t>(kGlyphCount) - result.missing.size(),
              kGlyphCount);
  return 0;
}

int ExportBdf(const std::vector<std::string>& args) {
  if (args.size() != 2) return Usage("export-bdf needs NAME and OUT.bdf");
  const std::optional<Font> font = ReadFontForExport(args[0]);
  if (!font) return 1;
  host::ReplaceFile(args[1], FontToBdf(*font, BaseName(args[0])));
  return 0;
}

int Sheet(const std::vector<std::string>& args) {
  if (args.size() != 2 && args.size() != 4) return Usage("sheet needs NAME and OUT.png");
  int scale = 4;
  if (args.size() == 4) {
    const std::optional<int> value = WholeNumber(args[3]);
    if (args[2] != "--scale" || !value || *value < 1 || *value > 32) return Usage("--scale needs 1 to 32");
    scale = *value;
  }
  const std::optional<Font> font = ReadFontForExport(args[0]);
  if (!font) return 1;
  std::string error;
  const std::optional<std::string> png = EncodePng(RenderSheet(*font, scale), error);
  if (!png) {
    std::fprintf(stderr, "querno-font: %s\n", error.c_str());
    return 1;
  }
  host::ReplaceFile(args[1], *png);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage("");
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  try {
    if (command == "import") return Import(args);
    if (command == "export-bdf") return ExportBdf(args);
    if (command == "sheet") return Sheet(args);
    if (command == "--help" || command == "-h" || command == "help") {
      std::fputs(std::string(kUsage).c_str(), stdout);
      return 0;
    }
    return Usage("unknown command " + command);
  } catch (const host::DosError& error) {
    std::fprintf(stderr, "querno-font: %s\n", error.what());
    return 1;
  }
}
