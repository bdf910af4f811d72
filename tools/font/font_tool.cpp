// querno-font's commands:
//
//   querno-font import SOURCE NAME [options]   SOURCE -> NAME.FNT here
//   querno-font export-bdf NAME OUT.bdf        NAME.FNT -> BDF
//   querno-font sheet NAME OUT.png [--scale N] NAME.FNT -> picture of all glyphs

#include "tools/font/font_tool.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "host/dos_files/dos_error.h"
#include "host/dos_files/dos_files.h"
#include "querno/fonts/font_file.h"
#include "querno/screen/text.h"
#include "tools/font/bdf_export.h"
#include "tools/font/font_import.h"
#include "tools/font/glyph_sheet.h"

namespace querno::font_tool {

namespace {

// Repeats by hand the name rule of FontName, the options Import knows and the commands of
// RunFontTool, so a change to one of those belongs here too.
constexpr std::string_view kUsage =
    "Usage:\n"
    "  querno-font import SOURCE NAME [--pixel-size N] [--pad-top N] [--pad-bottom N]\n"
    "                     [--pad-right N] [--spacing N] [--x-height N] [--descender N]\n"
    "                     [--force]\n"
    "      Makes NAME.FNT in the current directory from a PCF (also .pcf.gz), BDF,\n"
    "      OpenType bitmap, TrueType/OpenType (at --pixel-size) or PSF1/PSF2 font.\n"
    "      NAME is 1 to 8 letters or digits (after the first also _-$!#%&'()@^`{}~).\n"
    "      An existing NAME.FNT is replaced only with --force, and is then kept\n"
    "      as NAME.OLD (an older NAME.OLD goes), as a resize in Querno keeps it.\n"
    "  querno-font export-bdf NAME OUT.bdf\n"
    "      Writes the font NAME.FNT (or a path to a .FNT file) as a BDF font.\n"
    "  querno-font sheet NAME OUT.png [--scale N]\n"
    "      Draws all 222 glyphs of the font into a PNG picture.\n"
    "  An output named - is standard output. No output is written over its own\n"
    "  input: the font read, or the SOURCE of an import.\n";

// The streams of one run.
struct Streams {
  // Takes the results, among them a whole BDF or PNG file when the output is "-". Remarks go to
  // `messages`, or they would end up inside that file.
  std::ostream& out;
  std::ostream& messages;
  void Say(const std::string& text) const { messages << "querno-font: " << text << '\n'; }
  // Returns 2, the exit code for a command line that makes no sense; work that was understood but
  // failed gives 1. An empty problem prints the usage alone.
  int Usage(const std::string& problem) const {
    if (!problem.empty()) Say(problem);
    messages << kUsage;
    return 2;
  }
};

constexpr std::string_view kStandardOutput = "-";

// Writes a result made from the font file `from` to the file `name`, or to
// standard output for "-"; never over `from` itself (by any name or link).
int WriteOutput(const Streams& io, const std::string& name, std::string_view bytes, const std::string& from) {
  if (name != kStandardOutput) {
    // Asked before the file is touched, since replacing it would lose the font. Only `name` goes
    // through ToHostPath; `from` is passed as the caller read it.
    if (host::WouldWrite(host::ToHostPath(name), from)) {
      io.Say(name + ": the output would replace the font file it is made from (" + from +
             "); nothing was written");
      return 1;
    }
    host::ReplaceFile(name, bytes);
    return 0;
  }
  // Written by length, as a PNG holds 0 bytes that would end a C string. The flush comes before
  // the test so that a failure of buffered bytes, on a full disk for instance, still counts.
  io.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  io.out.flush();
  if (!io.out) {
    io.Say("cannot write to standard output");
    return 1;
  }
  return 0;
}

std::optional<int> WholeNumber(std::string_view text) {
  // Six digits at most keep the value within 999999, so the sum below cannot overflow an int.
  // Signs are refused like any other character that is no digit: "-1" gives no number, "007" gives
  // 7.
  if (text.empty() || text.size() > 6) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// A font name as DOS allows it: 1 to 8 letters, digits or _-$!#%&'()@^`{}~,
// the first a letter or a digit (a name such as "-x" would read as an
// option to every other command that is given the file).
std::optional<std::string> FontName(std::string_view text) {
  // Capitals first, so that the test below need only know A to Z and the caller gets the name as
  // it will be written: "wide" becomes WIDE.
  const std::string name = ToUpper(text);
  if (name.empty() || name.size() > 8) return std::nullopt;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool letter_or_digit = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (letter_or_digit) continue;
    if (i == 0 || std::string_view("_-$!#%&'()@^`{}~").find(c) == std::string_view::npos) return std::nullopt;
  }
  return name;
}

// A .FNT given by name (NAME.FNT here) or by path.
std::string FontPath(std::string_view argument) {
  // The capitals serve only to recognise the ending; a path is returned as typed. "fonts/wide" is
  // a path because of its slash and gets no ending added, "wide.fnt" is one because of its ending,
  // and "wide" goes to FontFileName.
  const std::string upper = ToUpper(argument);
  const bool is_path = argument.find('/') != std::string_view::npos ||
                       (upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".FNT") == 0);
  return is_path ? std::string(argument) : FontFileName(argument);
}

// Says itself why a font was refused, so the callers just return 1 when nothing comes back. A file
// that cannot be read ends as a DosError in RunFontTool.
std::optional<Font> ReadFontForExport(const Streams& io, const std::string& path) {
  const ParsedFont parsed = ParseFont(host::ReadWholeFile(path), path);
  if (!parsed.ok()) {
    io.Say(parsed.refused);
    return std::nullopt;
  }
  if (parsed.font.version != 2) {
    io.Say(path + " is a version-1 font, read as converted (the file is left as it is)");
  }
  return parsed.font;
}

// The base of a file name, for the font's name in a BDF file.
std::string BaseName(std::string_view argument) {
  std::string_view name = argument;
  const std::size_t slash = name.find_last_of('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  // A dot in first place is part of the name, not the start of an ending: "fonts/wide.fnt" gives
  // WIDE, while ".fnt" stays .FNT and not an empty name.
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return ToUpper(name);
}

int Import(const Streams& io, const std::vector<std::string>& args) {
  if (args.size() < 2) return io.Usage("import needs SOURCE and NAME");
  const std::optional<std::string> name = FontName(args[1]);
  if (!name) {
    return io.Usage(
        "the font name must be 1 to 8 letters or digits (after the first also _-$!#%&'()@^`{}~): " + args[1]);
  }
  ImportOptions options;
  bool force = false;
  for (std::size_t i = 2; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option == "--force") {
      force = true;
      continue;
    }
    // Every option but --force takes a number, and this is tested before the option's name is. An
    // unknown option at the end is therefore reported as lacking a number. When an option is
    // repeated, the last value counts.
    if (i + 1 >= args.size()) return io.Usage(option + " needs a number");
    const std::optional<int> value = WholeNumber(args[++i]);
    if (!value) return io.Usage(option + " needs a whole number, not " + args[i]);
    if (option == "--pixel-size") {
      options.pixel_size = *value;
    } else if (option == "--pad-top") {
      options.pad_top = *value;
    } else if (option == "--pad-bottom") {
      options.pad_bottom = *value;
    } else if (option == "--pad-right") {
      options.pad_right = *value;
    } else if (option == "--spacing") {
      // Left unset, this and the next two let ImportFont choose from the source font; a given 0 is
      // a choice of its own and is not the same as leaving the option out.
      options.spacing = *value;
    } else if (option == "--x-height") {
      options.x_height = *value;
    } else if (option == "--descender") {
      options.descender = *value;
    } else {
      return io.Usage("unknown option " + option);
    }
  }
  const std::string file_name = FontFileName(*name);
  const std::string backup_name = *name + ".OLD";
  // Found the DOS way, as Querno finds fonts: normal.fnt is NORMAL.FNT.
  const bool replacing = host::FileExists(file_name);
  // The source is read whole before anything is written, but NAME.FNT is
  // written anew and NAME.OLD takes the old font: neither may be the source.
  std::string clash;
  // Tested before --force is looked at, so force cannot override it. NAME.OLD matters only when
  // there is a font to keep: importing WIDE.OLD as WIDE is refused while WIDE.FNT exists and
  // allowed when it does not.
  if (host::WouldWrite(host::ToHostPath(file_name), args[0])) {
    clash = "the font file the import writes (" + file_name + ")";
  } else if (replacing && host::WouldWrite(host::ToHostPath(backup_name), args[0])) {
    clash = "where the import keeps the old " + file_name + " (" + backup_name + ")";
  }
  if (!clash.empty()) {
    io.Say(args[0] + ": the source is " + clash +
           "; nothing was written (import a copy, or choose another NAME)");
    return 1;
  }
  if (replacing && !force) {
    io.Say(file_name + " exists: nothing was written (--force replaces it and keeps the old font as " +
           backup_name + ")");
    return 1;
  }
  // The conversion is complete in memory before the old font is moved, so a source that cannot be
  // used costs nothing.
  const ImportResult result = ImportFontFile(host::ReadWholeFile(args[0]), options);
  if (!result.font) {
    io.Say(args[0] + ": " + result.error);
    return 1;
  }
  for (const std::string& note : result.notes) io.Say(note);
  for (const auto& [code, character] : result.stand_ins) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(character));
    io.Say("code " + std::to_string(code) + " drawn from U+" + hex);
  }
  if (!result.missing.empty()) {
    std::string codes;
    for (int code : result.missing) codes += " " + std::to_string(code);
    io.Say("no glyph in the source for " + std::to_string(result.missing.size()) +
           " codes, left blank:" + codes);
  }
  if (replacing) {
    // The old font gets its second name before the new one takes its
    // place, so that at every moment NAME.FNT is a whole font.
    if (host::FileExists(backup_name)) host::DeleteFile(backup_name);
    // NAME.FNT itself is not removed here; the old font has both names until WriteFont puts the
    // new one in place.
    host::LinkFile(file_name, backup_name);
  }
  WriteFont(*name, *result.font);
  if (replacing) io.Say("the old " + file_name + " is kept as " + backup_name);
  const FontHeader& h = result.font->header;
  io.out << file_name << ": CapsHeight " << h.caps_height << ", CapsWidth " << h.caps_width << ", Spacing "
         << h.spacing << ", LowerCaseHeight " << h.lower_case_height << ", DescenderHeight "
         << h.descender_height << " (" << Rows(h) << " x " << Columns(h) << " dots), "
         << static_cast<std::size_t>(kGlyphCount) - result.missing.size() << " of " << kGlyphCount
         << " glyphs\n";
  return 0;
}

int ExportBdf(const Streams& io, const std::vector<std::string>& args) {
  if (args.size() != 2) return io.Usage("export-bdf needs NAME and OUT.bdf");
  const std::string path = FontPath(args[0]);
  const std::optional<Font> font = ReadFontForExport(io, path);
  if (!font) return 1;
  // The path that was read goes along as well, so that WriteOutput can refuse to write over it.
  return WriteOutput(io, args[1], FontToBdf(*font, BaseName(args[0])), path);
}

int Sheet(const Streams& io, const std::vector<std::string>& args) {
  if (args.size() != 2 && args.size() != 4) return io.Usage("sheet needs NAME and OUT.png");
  int scale = 4;
  if (args.size() == 4) {
    const std::optional<int> value = WholeNumber(args[3]);
    // An absent value is ruled out before it is read. Three words never get here: --scale without
    // its number is refused by the count above.
    if (args[2] != "--scale" || !value || *value < 1 || *value > 32) return io.Usage("--scale needs 1 to 32");
    scale = *value;
  }
  const std::string path = FontPath(args[0]);
  const std::optional<Font> font = ReadFontForExport(io, path);
  if (!font) return 1;
  std::string error;
  const std::optional<std::string> png = EncodePng(RenderSheet(*font, scale), error);
  if (!png) {
    io.Say(error);
    return 1;
  }
  return WriteOutput(io, args[1], *png, path);
}

}  // namespace

// Returns the exit code: 0 when done, 1 when the work failed, 2 for a wrong command line.
int RunFontTool(const std::vector<std::string>& words, std::ostream& out, std::ostream& messages) {
  const Streams io{out, messages};
  if (words.empty()) return io.Usage("");
  const std::string& command = words[0];
  // Needs at least one word, which the test for an empty list has ensured.
  const std::vector<std::string> args(words.begin() + 1, words.end());
  try {
    if (command == "import") return Import(io, args);
    if (command == "export-bdf") return ExportBdf(io, args);
    if (command == "sheet") return Sheet(io, args);
    if (command == "--help" || command == "-h" || command == "help") {
      // Help that was asked for is a result, so it goes to `out` with code 0, unlike the same text
      // after a mistake.
      out << kUsage;
      return 0;
    }
    return io.Usage("unknown command " + command);
  } catch (const host::DosError& error) {
    io.Say(error.what());
    return 1;
  }
}

}  // namespace querno::font_tool
