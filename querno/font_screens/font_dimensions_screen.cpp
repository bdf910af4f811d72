#include "querno/font_screens/font_dimensions_screen.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "host/dos_files/dos_error.h"
#include "host/dos_files/dos_files.h"
#include "host/terminal/keys.h"
#include "querno/font_screens/cp437_text.h"
#include "querno/fonts/font_file.h"
#include "querno/screen/field_editor.h"
#include "querno/screen/file_picker.h"
#include "querno/screen/keyboard.h"
#include "querno/screen/screen.h"
#include "querno/screen/text.h"

namespace querno {

namespace keys = host::keys;

namespace {

constexpr int kNameRow = 7;
constexpr int kNameColumn = 67;
constexpr std::size_t kNameWidth = 8;
constexpr int kPromptColumn = 7;
constexpr int kValueColumn = 73;
constexpr int kSpacingColumn = 74;
constexpr int kPictureColumn = 4;
constexpr int kPictureTop = 15;

// The largest letter cell, in dots, and the dimension limits of the fields.
constexpr int kMaxDots = kMaxCellDots;
constexpr int kMinCaps = kMinCapsDots;
constexpr int kMaxCaps = kMaxCapsDots;
constexpr int kMaxSpacing = kMaxSpacingDots;

// The temporary file takes the new letters in pieces of a little over this.
constexpr std::size_t kResizePiece = 5000;

// clang-format off
// "Lazy Dog" in block letters, under the fields; the markers of fields B to
// F show on it which dimension is being edited.
constexpr std::array<std::string_view, 9> kPicture = {
    "      ▀█▀                                     ▀█▀▀▀▄                 ",
    "       █                                       █    █                ",
    "       █      ▄▀▀▀▀▄  █▀▀▀▀█  █     █          █    █ ▄▀▀▀▀▀▄ ▄▀▀▀▀▀▄",
    "       █       ▄▄▄ █     ▄▀   █     █          █    █ █     █ █     █",
    "       █      █    █   ▄▀     █     █          █    █ █     █ █     █",
    "      ▄█▄▄▄▄█ ▀▄▄▄▀█  █▄▄▄▄█  ▀▄▄▄▄▀█         ▄█▄▄▄▀  ▀▄▄▄▄▄▀ ▀▄▄▄▄▀█",
    "                              ▄    ▄▀                         ▄     █",
    "                               ▀▀▀▀                            ▀▀▀▀▀ ",
    "                                                                     ",
};

// The warning shown before the letters are resized: text row, line.
struct WarningLine { int row; std::string_view text; };
constexpr std::array<WarningLine, 8> kResizeWarning = {{
    {14, "The height or width of the letters is being changed. If the size is"},
    {15, "increasing, spaces will be added at the bottom and right edge of "},
    {16, "each letter. If the size is being decreased, rows and columns will "},
    {17, "be removed from the bottom and right edge of each letter."},
    {19, "To make this change, Querno creates a new font file and copies each"},
    {20, "letter to it. The process takes just a few seconds. The original "},
    {21, "font file is retained on disk, with an extension of OLD."},
    {23, "Press <Enter> to change dimensions, or any other key to exit."},
}};
// clang-format on

constexpr char kVerticalLine = '\xB3';

// Characters a DOS file name cannot hold (and the blank, which would split
// the name); a font name with one of them is refused like an empty one.
constexpr std::string_view kNotInFileName = " .\"/\\[]:*|<>+=;,?";

enum class Field { kA, kB, kC, kD, kE, kF, kFinish, kEsc };

int FieldRow(Field field) {
  return 8 + static_cast<int>(field) - static_cast<int>(Field::kB);
}

class Dimensions {
 public:
  Dimensions(FontScreensContext& context, bool make_new)
      : context_(context),
        ui_(context.ui),
        make_new_(make_new),
        picker_(PickerInstance::kChangeFont, context.font_list, Role::kBackground) {
    picker_.drawn = !make_new;
  }

  bool Run();

 private:
  void DrawScreen();
  void DrawPicture();
  void ShowValues();
  void ShowValue(Field field);
  void WritePrompt(Field field, bool after_caps_height);
  Field EditName();
  Field EditDimension(Field field);
  void ShowMarker(Field field);
  bool Finish();
  void Refuse(const std::string& message);
  void SelectFontName();
  bool FontFound(const std::string& name) const;

  int& Value(Field field);
  bool InRange(Field field, int value) const;

  FontScreensContext& context_;
  Ui& ui_;
  const bool make_new_;
  FilePicker picker_;
  std::string name_;         // field A, 8 characters
  FontHeader header_{};      // the dimensions being edited
  FontHeader old_header_{};  // change mode: the dimensions as loaded
};

bool Dimensions::Run() {
  for (;;) {
    if (make_new_) {
      name_.assign(kNameWidth, ' ');
      header_ = FontHeader{};
    } else {
      name_ = LeftAlign(Trim(context_.print.font_name), kNameWidth);
      SelectFontName();
    }
    DrawScreen();
    Field field = EditName();
    while (field != Field::kA && field != Field::kFinish && field != Field::kEsc)
      field = EditDimension(field);
    if (field == Field::kEsc) return false;
    if (field == Field::kFinish && Finish()) return true;
    // Back to field A: the screen starts over.
  }
}

// The list opens on the font being changed, shown on the window's last row.
void Dimensions::SelectFontName() {
  FileList& list = context_.font_list;
  const std::string wanted = Trim(context_.print.font_name);
  for (int i = 1; i <= list.count(); ++i) {
    if (Trim(list.entries[static_cast<std::size_t>(i - 1)]) == wanted) {
      list.selected = i;
      list.top = std::max(i - (PlaceOf(PickerInstance::kChangeFont).max_rows - 1), 1);
      return;
    }
  }
}

void Dimensions::DrawScreen() {
  UseRole(ui_, Role::kBackground);
  ClearScreen(ui_);
  const std::string_view title = make_new_ ? " MAKE A NEW FONT " : "  CHANGE A FONT  ";
  if (ui_.mono_layout) {
    PrintAtIn(ui_, 2, 32, Role::kMessage, std::string(title.size(), ' '));
    PrintAtIn(ui_, 3, 32, Role::kMessage, title);
    PrintAtIn(ui_, 4, 32, Role::kMessage, std::string(title.size(), ' '));
  } else {
    DrawWindow(ui_, 2, 32, 17, 3, ui_.colors[Role::kHeading], ui_.colors[Role::kBackground] & 0xF0);
    PrintAtIn(ui_, 3, 32, Role::kHeading, title.substr(0, title.size() - 1));
  }
  DrawWindow(ui_, 6, 3, 76, 8, ui_.colors[Role::kMenu]);
  PrintAtIn(ui_, kNameRow, kPromptColumn, Role::kMenu,
            make_new_ ? "A.  Name of the font to be created:" : "A.  Name of the font to be modified:");

  // The key line: the key names bright on a monochrome layout, the
  // descriptions bright in colour.
  Locate(ui_, 25, 4);
  const std::array<std::string_view, 4> key_line = {"<F10>", "Next Screen  ", "<Esc>", "Previous Screen"};
  for (std::size_t i = 0; i < key_line.size(); ++i) {
    UseRole(ui_, Role::kBackground);
    const bool key_name = i % 2 == 0;
    ui_.bright_next = key_name == ui_.mono_layout;
    PrintAt(ui_, key_line[i]);
  }
  PrintAtIn(ui_, kNameRow, kNameColumn, Role::kMenu, RightAlign(Trim(name_), kNameWidth));
}

void Dimensions::DrawPicture() {
  for (std::size_t i = 0; i < kPicture.size(); ++i) {
    PrintAtIn(ui_, kPictureTop + static_cast<int>(i), kPictureColumn, Role::kBackground,
              Cp437Text(kPicture[i]));
  }
  // Rows 24 and 25 clear away what is left of the font list and its shadow.
  PrintAtIn(ui_, 24, kPictureColumn, Role::kBackground, std::string(69, ' '));
  PrintAtIn(ui_, 25, 60, Role::kBackground, std::string(13, ' '));
}

int& Dimensions::Value(Field field) {
  switch (field) {
    case Field::kB:
      return header_.caps_height;
    case Field::kC:
      return header_.caps_width;
    case Field::kD:
      return header_.spacing;
    case Field::kE:
      return header_.lower_case_height;
    default:
      break;
  }
  return header_.descender_height;
}

bool Dimensions::InRange(Field field, int value) const {
  switch (field) {
    case Field::kB:
    case Field::kC:
      return value >= kMinCaps && value <= kMaxCaps;
    case Field::kD:
      return value >= 0 && value <= std::min(kMaxSpacing, kMaxDots - header_.caps_width);
    case Field::kE:
      return value >= kMinCaps && value <= header_.caps_height;
    default:
      break;
  }
  return value >= 0 && value <= kMaxDots - header_.caps_height;
}

void Dimensions::ShowValue(Field field) {
  const bool spacing = field == Field::kD;
  PrintAtIn(ui_, FieldRow(field), spacing ? kSpacingColumn : kValueColumn, Role::kMenu,
            RightAlign(std::to_string(Value(field)), spacing ? 1 : 2));
}

void Dimensions::ShowValues() {
  for (Field field : {Field::kB, Field::kC, Field::kD, Field::kE, Field::kF}) ShowValue(field);
}

void Dimensions::WritePrompt(Field field, bool after_caps_height) {
  std::string prompt;
  switch (field) {
    case Field::kB:
      prompt = "B.  Height of capital letters, in dots (4 to 20):";
      break;
    case Field::kC:
      prompt = "C.  Width of capital letters, in dots  (4 to 20):";
      break;
    case Field::kD:
      prompt = "D.  Minimum space between each character, in dots (0 to";
      prompt += kMaxDots - header_.caps_width < kMaxSpacing + 1
                    ? NumberText(kMaxDots - header_.caps_width) + "): "
                    : " 9): ";
      break;
    case Field::kE:
      prompt = "E.  Height of lower case characters, in dots (4 to" + NumberText(header_.caps_height) + "): ";
      break;
    default:
      // Rewritten after a change of field B with one blank more, so that a
      // bound one digit shorter leaves no trace.
      prompt = "F.  Height of descenders, in dots (0 to" + NumberText(kMaxDots - header_.caps_height) +
               (after_caps_height ? "):  " : "): ");
      break;
  }
  PrintAtIn(ui_, FieldRow(field), kPromptColumn, Role::kMenu, prompt);
}

void Dimensions::Refuse(const std::string& message) {
  Beep(ui_);
  ShowMessage(ui_, message);
  HideCursor(ui_);
  WaitForAnyKey(ui_);
  RestoreScreenArea(ui_);
}

bool Dimensions::FontFound(const std::string& name) const {
  const std::string entry = LeftAlign(name, 12);
  const std::vector<std::string>& entries = context_.font_list.entries;
  // The list holds at most 49 names; a font beyond them is still on disk.
  return std::find(entries.begin(), entries.end(), entry) != entries.end() ||
         !FontFilePath(name, context_.font_folders).empty();
}

Field Dimensions::EditName() {
  for (;;) {
    DrawPicker(ui_, picker_);
    ui_.field.upper_case = true;
    ui_.field.blank_ends = true;
    EditField(ui_, name_, kNameRow, kNameColumn);
    const int key = ui_.last_key;
    if (key == keys::kEsc) return Field::kEsc;
    const std::string name = Trim(name_);
    if (name.empty()) {
      Beep(ui_);
      continue;
    }
    FieldName picked;
    if (!make_new_ && PickerKey(picker_, key, picked)) {
      name_ = LeftAlign(picked.text, kNameWidth);
      continue;
    }
    if (name.find_first_of(kNotInFileName) != std::string::npos) {
      Beep(ui_);
      continue;
    }
    const bool found = FontFound(name);
    if (make_new_ && found) {
      Refuse("A font file already exists with this name. Press a key.");
      continue;
    }
    if (!make_new_ && !found) {
      Refuse("Can't find " + name + ".FNT. Press a key.");
      continue;
    }
    if (!make_new_) {
      try {
        context_.font = LoadFont(ui_, name, context_.font_folders);
      } catch (const FontRefused& refused) {
        Refuse(refused.what());
        continue;
      }
      header_ = context_.font.header;
      old_header_ = header_;
      ShowValues();
    }
    context_.print.font_name = name;
    PrintAtIn(ui_, kNameRow, kNameColumn, Role::kMenu, RightAlign(name, kNameWidth));
    for (Field field : {Field::kB, Field::kC, Field::kD, Field::kE, Field::kF}) WritePrompt(field, false);

    if (key == keys::kF10) return Field::kFinish;
    DrawPicture();
    // In change mode Up and End moved the list above, so only Left gets here.
    if (key == keys::kUp || key == keys::kLeft || key == keys::kEnd) return Field::kF;
    return Field::kB;
  }
}

void Dimensions::ShowMarker(Field field) {
  const int attribute = ui_.colors[Role::kBackground] | 0x80;
  auto mark = [&](int row, int column, std::string_view text) {
    Locate(ui_, row, column);
    SetAttribute(ui_, attribute);
    PrintAt(ui_, text);
  };
  const std::string line(1, kVerticalLine);
  switch (field) {
    case Field::kB:
      SaveScreenArea(ui_, 7, 15, 1, 6);
      for (int row : {15, 16, 17, 19, 20}) mark(row, 7, line);
      mark(18, 7, "B");
      break;
    case Field::kC:
      SaveScreenArea(ui_, 11, 22, 7, 1);
      mark(22, 11, "\xC3\xC4 C \xC4\xB4");
      break;
    case Field::kD:
      SaveScreenArea(ui_, 17, 22, 3, 1);
      mark(22, 17, line + "D" + line);
      break;
    case Field::kE:
      SaveScreenArea(ui_, 46, 17, 1, 4);
      for (int row : {17, 18, 20}) mark(row, 46, line);
      mark(19, 46, "E");
      break;
    default:
      SaveScreenArea(ui_, 45, 21, 3, 3);
      mark(21, 45, line + "F");
      mark(22, 45, line);
      break;
  }
}

Field Dimensions::EditDimension(Field field) {
  const bool spacing = field == Field::kD;
  for (;;) {
    ShowMarker(field);
    std::string text = LeftAlign(std::to_string(Value(field)), spacing ? 1 : 2);
    ui_.field.numeric = true;
    EditField(ui_, text, FieldRow(field), spacing ? kSpacingColumn : kValueColumn);
    RestoreScreenArea(ui_);
    const int key = ui_.last_key;
    if (key == keys::kEsc) return Field::kEsc;
    const auto value = static_cast<int>(RoundHalfEven(NumericValue(text)));
    if (!InRange(field, value)) {
      Beep(ui_);
      continue;
    }
    Value(field) = value;

    if (field == Field::kB) {
      if (header_.lower_case_height > header_.caps_height) {
        header_.lower_case_height = header_.caps_height;
        ShowValue(Field::kE);
      }
      if (header_.descender_height > kMaxDots - header_.caps_height) {
        header_.descender_height = kMaxDots - header_.caps_height;
        ShowValue(Field::kF);
      }
      WritePrompt(Field::kE, true);
      WritePrompt(Field::kF, true);
    } else if (field == Field::kC) {
      if (header_.spacing > kMaxDots - header_.caps_width) {
        header_.spacing = kMaxDots - header_.caps_width;
        // Shown at once, so the screen never shows a spacing the font lacks.
        ShowValue(Field::kD);
      }
      WritePrompt(Field::kD, true);
    }

    if (key == keys::kUp || key == keys::kLeft) {
      return field == Field::kB ? Field::kA : static_cast<Field>(static_cast<int>(field) - 1);
    }
    if (key == keys::kHome) return Field::kA;
    if (key == keys::kEnd) return Field::kF;
    if (key == keys::kF10 || field == Field::kF) return Field::kFinish;
    return static_cast<Field>(static_cast<int>(field) + 1);
  }
}

bool Dimensions::Finish() {
  Font& font = context_.font;
  context_.editor.current_letter = 1;
  const std::string& name = context_.print.font_name;
  if (make_new_) {
    font.header = header_;
    font.glyph_data.assign(GlyphDataSize(header_), '\0');
    font.version = 2;
    WriteFont(name, font);
    return true;
  }
  if (Rows(header_) == Rows(old_header_) && Columns(header_) == Columns(old_header_)) {
    // Same cell: the letters keep their dots, only the header changes.
    font.header = header_;
    WriteFont(name, font);
    return true;
  }

  DrawWindow(ui_, 14, 3, 76, 10, ui_.colors[Role::kMessage]);
  for (const WarningLine& line : kResizeWarning)
    PrintAtIn(ui_, line.row, kPromptColumn, Role::kMessage, line.text);
  HideCursor(ui_);
  if (WaitForAnyKey(ui_) != keys::kEnter) return false;
  if (!ResizeFont(name, font, header_)) {
    // Another program resizes a font here: nothing is changed, and the
    // dimensions screen starts again at field A.
    Beep(ui_);
    ShowMessage(ui_, std::string(kResizeLockedMessage) + " Press a key.");
    HideCursor(ui_);
    WaitForAnyKey(ui_);
    RestoreScreenArea(ui_);
    return false;
  }
  old_header_ = header_;
  return true;
}

// Appends the letters of `font` resized to `new_header` to `buffer`, calling
// `flush` whenever it holds more than a piece.
template <typename Sink>
void ResizedGlyphData(const Font& font, const FontHeader& new_header, std::string& buffer, Sink&& flush) {
  const FontHeader& old_header = font.header;
  const int old_rows = Rows(old_header);
  const int old_bands = Bands(old_header);
  const auto old_bytes = static_cast<std::size_t>(BytesPerGlyph(old_header));
  const int new_rows = Rows(new_header);
  const int new_columns = Columns(new_header);
  const int new_bands = Bands(new_header);
  const std::string& source = font.glyph_data;
  for (std::size_t slot = 0; slot < static_cast<std::size_t>(kGlyphCount); ++slot) {
    for (int row = 0; row < std::min(old_rows, new_rows); ++row) {
      for (int band = 0; band < std::min(old_bands, new_bands); ++band) {
        const std::size_t at = slot * old_bytes + static_cast<std::size_t>(old_bands * row + band);
        const auto byte = static_cast<unsigned char>(at < source.size() ? source[at] : '\0');
        // The band's columns from the left have the bits 64 down to 1; keep
        // those that still lie within the new width.
        const int kept = std::clamp(new_columns - kBandColumns * band, 0, kBandColumns);
        const unsigned mask = (0x7FU << (kBandColumns - kept)) & 0x7FU;
        buffer += static_cast<char>(byte & mask);
      }
      if (new_bands > old_bands) buffer.append(static_cast<std::size_t>(new_bands - old_bands), '\0');
    }
    if (new_rows > old_rows) {
      buffer.append(static_cast<std::size_t>(new_rows - old_rows) * static_cast<std::size_t>(new_bands),
                    '\0');
    }
    if (buffer.size() > kResizePiece) flush();
  }
}

}  // namespace

bool DimensionsScreen(FontScreensContext& context, bool make_new) {
  return Dimensions(context, make_new).Run();
}

namespace {

// The resize proper, with the lock held. Pre: as ResizeFont's.
void ResizeLocked(std::string_view font_name, Font& font, const FontHeader& new_header,
                  host::LockedScratchFile& scratch, const ResizeWatcher& watch) {
  const std::string file_name = FontFileName(font_name);
  const std::string old_name = FontOldName(font_name);
  // A font of a shared folder (none here) stays there as it was: the
  // resized font becomes a new file here, and nothing is set aside.
  if (host::FileExists(file_name)) {
    // A font that may not be written is not replaced: it stays as it is,
    // under its own name.
    host::RequireWritable(file_name);
    if (host::FileExists(old_name)) host::DeleteFile(old_name);
    host::SetAside(file_name, old_name);
  }
  watch(ResizeStep::kSetAside);

  std::int64_t total = 0;
  std::string buffer;
  auto flush = [&] {
    scratch.Write(buffer);
    total += static_cast<std::int64_t>(buffer.size());
    buffer.clear();
  };
  ResizedGlyphData(font, new_header, buffer, flush);
  flush();
  // The old letters are dropped before the new ones are read back.
  std::string().swap(font.glyph_data);
  watch(ResizeStep::kScratchWritten);

  std::string glyph_data = scratch.ReadAt(0, static_cast<std::size_t>(total));
  if (static_cast<std::int64_t>(glyph_data.size()) != total) {
    throw host::DosError(host::ErrorCode::kInputPastEnd,
                         std::string("read ") + kTempFontName + ": file shortened");
  }
  scratch.Clear();
  font.header = new_header;
  font.glyph_data = std::move(glyph_data);
  watch(ResizeStep::kReadBack);

  host::ReplacementFile replacement(file_name);
  replacement.Write(FontFileBytes(font));
  watch(ResizeStep::kFontWriting);
  replacement.Commit();
  watch(ResizeStep::kFontWritten);
}

}  // namespace

bool ResizeFont(std::string_view font_name, Font& font, const FontHeader& new_header,
                const ResizeWatcher& watch) {
  const ResizeWatcher step = watch ? watch : [](ResizeStep) {};
  // Held from before the lock is taken until after it is given up (the
  // scratch file's end), so that a signal never cuts the resize in two.
  host::EndingSignalsHeld hold;
  host::LockedScratchFile scratch(kTempFontName);
  if (scratch.held_elsewhere()) return false;
  step(ResizeStep::kLocked);
  try {
    ResizeLocked(font_name, font, new_header, scratch, step);
  } catch (const host::DosError&) {
    // NAME.OLD holds the font as it was; NAME.FNT comes back as its second
    // name, so that the font lists still offer it.
    const std::string file_name = FontFileName(font_name);
    const std::string old_name = FontOldName(font_name);
    try {
      if (!host::FileExists(file_name) && host::FileExists(old_name)) host::LinkFile(old_name, file_name);
    } catch (const host::DosError&) {
      // The resize's own failure is the one the user is told of.
    }
    throw;
  }
  return true;
}

}  // namespace querno
