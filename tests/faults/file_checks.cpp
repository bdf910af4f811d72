#include "tests/faults/file_checks.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "host/dos_files/dos_error.h"
#include "host/terminal/scripted_console.h"
#include "querno/font_screens/font_sample.h"
#include "querno/fonts/font.h"
#include "querno/fonts/font_file.h"
#include "querno/printing/print_settings.h"
#include "querno/screen/ui.h"
#include "querno/shell/settings_file.h"

namespace faults {

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Runs `check` with `dir` as the working directory: the program's names
// are relative to it.
template <typename Check>
void InDirectory(const fs::path& dir, Check check) {
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  try {
    check();
  } catch (...) {
    fs::current_path(old);
    throw;
  }
  fs::current_path(old);
}

struct SettingsRecords {
  host::ScriptedConsole console;
  querno::Ui ui{console};
  querno::PrintSettings print;
  querno::SetupSettings setup;
  std::string Text() const { return querno::SettingsFileText(ui, print, setup); }
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The lines of the settings file that one line of a settings file gives
// when it is read on its own into the defaults (the writer also writes
// lines that the reader passes over: "PRINT FAST", values that are the
// defaults anyway).
std::vector<std::string> LinesItGives(const std::string& line) {
  const SettingsRecords defaults;
  const std::vector<std::string> default_lines = Lines(defaults.Text());
  SettingsRecords one;
  querno::ApplySettingsLine(line, one.ui, one.print, one.setup);
  std::vector<std::string> given;
  for (const std::string& written : Lines(one.Text())) {
    if (std::find(default_lines.begin(), default_lines.end(), written) == default_lines.end())
      given.push_back(written);
  }
  return given;
}

// Whole: the writer's last line (the port) ends it; every line of it, read,
// is kept by the settings the file gives (when those are written again,
// what the line sets is there, though a value may come back with other
// blanks in front: fields are right-aligned to their width when read); and
// the file written from them reads back as itself.
std::string CheckSettings(const fs::path& path) {
  const std::string bytes = ReadBytes(path);
  const std::vector<std::string> lines = Lines(bytes);
  if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0 || lines.empty() ||
      lines.back().rfind("LPT", 0) != 0) {
    return path.string() + ": not a whole settings file (its last line is not the port)";
  }
  SettingsRecords read;
  querno::ApplySettingsText(bytes, read.ui, read.print, read.setup);
  const std::string written = read.Text();
  const std::vector<std::string> written_lines = Lines(written);
  for (const std::string& line : lines) {
    for (const std::string& given : LinesItGives(line)) {
      if (std::find(written_lines.begin(), written_lines.end(), given) == written_lines.end()) {
        return path.string() + ": the line \"" + line + "\" is lost when the file is read";
      }
    }
  }
  SettingsRecords again;
  querno::ApplySettingsText(written, again.ui, again.print, again.setup);
  if (again.Text() != written) return path.string() + ": the settings it gives do not read back as written";
  return "";
}

std::string CheckFont(const fs::path& path) {
  const std::string name = path.stem().string();
  std::string problem;
  InDirectory(path.parent_path(), [&] {
    host::ScriptedConsole console;
    // A version-1 file would be converted, with a key awaited; the program
    // writes only version 2, so that is itself a finding.
    console.Push(' ');
    querno::Ui ui(console);
    try {
      const querno::Font font = querno::LoadFont(ui, name);
      if (console.KeysLeft() == 0) {
        problem = path.string() + ": a version-1 font";
      } else if (querno::FontFileBytes(font) != ReadBytes(path)) {
        problem = path.string() + ": not a whole version-2 font file (" +
                  std::to_string(fs::file_size(path)) + " bytes for " +
                  std::to_string(querno::GlyphDataSize(font.header)) + " bytes of letters)";
      }
    } catch (const querno::FontRefused& refused) {
      problem = path.string() + ": refused: " + refused.what();
    } catch (const host::DosError& error) {
      problem = path.string() + ": " + error.what();
    }
  });
  return problem;
}

std::string CheckBackup(const fs::path& path) {
  const querno::ParsedFont parsed = querno::ParseFont(ReadBytes(path), path.filename().string());
  return parsed.ok() ? "" : path.string() + ": " + parsed.refused;
}

std::string CheckSample(const fs::path& path) {
  const std::string bytes = ReadBytes(path);
  const std::size_t end = bytes.find("\r\n");
  const std::string first = end == std::string::npos ? "" : bytes.substr(0, end);
  if (first.size() < 4 || Upper(first.substr(first.size() - 4)) != ".FNT" ||
      querno::SampleFileBytes(first.substr(0, first.size() - 4)) != bytes) {
    return path.string() + ": not a whole sample text";
  }
  return "";
}

bool IsReplacementScratch(const std::string& name) {
  // ".QUERNO.PRO.AbC123": a temporary file of a replacement never renamed.
  return name.size() > 8 && name[0] == '.' && name[name.size() - 7] == '.';
}

template <typename Visit>
void ForEachFile(const fs::path& dir, Visit visit) {
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (error) break;
    if (it->is_directory() && it->path().filename() == "proc") {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) visit(it->path(), Upper(it->path().filename().string()));
  }
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> CheckWrittenFiles(const fs::path& dir,
                                           const std::map<fs::path, std::string>& planted) {
  std::vector<std::string> problems;
  ForEachFile(dir, [&](const fs::path& path, const std::string& upper) {
    if (auto it = planted.find(path); it != planted.end() && ReadBytes(path) == it->second) return;
    std::string problem;
    if (upper == "QUERNO.PRO") {
      problem = CheckSettings(path);
    } else if (EndsWith(upper, ".FNT")) {
      problem = CheckFont(path);
    } else if (EndsWith(upper, ".OLD") || EndsWith(upper, ".V1")) {
      problem = CheckBackup(path);
    } else if (upper == "EXAMPLE.$$$") {
      problem = CheckSample(path);
    } else if (upper == "TEMPFONT.$$$") {
      problem = path.string() + ": the scratch file of a resize was left behind";
    } else if (IsReplacementScratch(path.filename().string())) {
      problem = path.string() + ": the temporary file of an unfinished replacement was left behind";
    }
    if (!problem.empty()) problems.push_back(problem);
  });
  return problems;
}

FileCounts CountWrittenFiles(const fs::path& dir) {
  FileCounts counts;
  ForEachFile(dir, [&](const fs::path&, const std::string& upper) {
    if (upper == "QUERNO.PRO") ++counts.settings;
    if (EndsWith(upper, ".FNT")) ++counts.fonts;
    if (EndsWith(upper, ".OLD") || EndsWith(upper, ".V1")) ++counts.backups;
    if (upper == "EXAMPLE.$$$") ++counts.samples;
  });
  return counts;
}

}  // namespace faults
