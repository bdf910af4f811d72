#pragma once

// What the headless tests of the font screens share: a fresh current
// directory per test, the program's records around a scripted console that
// keeps the screen as it was shown at every key read, and font files.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "host/dos_files/dos_files.h"
#include "host/terminal/scripted_console.h"
#include "querno/font_screens/font_screens.h"
#include "querno/fonts/font.h"
#include "querno/fonts/font_file.h"
#include "querno/printing/print_settings.h"
#include "querno/screen/file_list.h"
#include "querno/screen/text.h"
#include "querno/screen/ui.h"
#include "tests/support/files.h"
#include "tests/support/key_read_console.h"
#include "tests/support/temp_directory.h"

namespace querno::testing {

// The font list as the main menu builds it: *.FNT without the extension,
// 12 characters, sorted, FontName selected on the picker's last row.
inline void BuildTestFontList(FileList& list, const std::string& font_name) {
  list.entries.clear();
  for (const std::string& file : host::FindFiles("*.FNT")) {
    list.entries.push_back(LeftAlign(file.substr(0, file.find('.')), 12));
  }
  std::sort(list.entries.begin(), list.entries.end());
  list.selected = 1;
  list.top = 1;
  for (int i = 1; i <= list.count(); ++i) {
    if (Trim(list.entries[static_cast<std::size_t>(i - 1)]) == Trim(font_name)) {
      list.selected = i;
      list.top = std::max(i - 7, 1);
    }
  }
}

class FontScreensTest : public ::testing::Test {
 protected:
  FontScreensTest()
      : ui(console),
        context{ui,
                print,
                font,
                font_list,
                editor,
                [this](FileList& list) {
                  ++list_builds;
                  BuildTestFontList(list, print.font_name);
                },
                [this] {
                  ++ready_calls;
                  return on_ready ? on_ready() : RunOutcome::kPrinted;
                }} {
    ApplyColorDefaults(ui.colors, false);
    ui.sound_on = true;
  }

  // The names of the files in the test's directory, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // A font of the header's size whose letters hold a pattern of dots that
  // differs from letter to letter and uses every column and row.
  static Font PatternFont(const FontHeader& header) {
    Font pattern;
    pattern.header = header;
    pattern.glyph_data.assign(GlyphDataSize(header), '\0');
    std::mt19937 random(static_cast<unsigned>(Rows(header) * 31 + Columns(header)));
    for (int code = kFirstGlyphCode; code <= kLastGlyphCode; ++code) {
      Glyph glyph = BlankGlyph(header);
      for (int row = 0; row < Rows(header); ++row) {
        for (int column = 0; column < Columns(header); ++column) glyph.Set(row, column, random() % 2 == 0);
      }
      PutGlyph(pattern, code, glyph);
    }
    return pattern;
  }

  // Writes NAME.FNT and builds the list as the main menu would.
  void MakeFontFile(const std::string& name, const Font& made) {
    test_support::WriteFile(name + ".FNT", FontFileBytes(made));
    BuildTestFontList(font_list, print.font_name);
  }

  std::string Row(int row, int n = -1) const { return host::RowText(console.SeenAt(n), row); }
  host::Cell CellAt(int row, int column, int n = -1) const { return console.SeenAt(n).At(row, column); }
  void Type(const std::string& text) { console.Type(text); }
  void Keys(std::initializer_list<int> keys) { console.Push(keys); }

  test_support::KeyReadConsole console;
  Ui ui;
  PrintSettings print;
  Font font;
  FileList font_list;
  LetterEditorState editor;
  int list_builds = 0;
  int ready_calls = 0;
  std::function<RunOutcome()> on_ready;
  FontScreensContext context;

 private:
  test_support::TempDirectory dir_{"querno-fontscr"};
};

}  // namespace querno::testing
