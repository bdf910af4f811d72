/*
 * Turns the bytes of a font file into a header and packed glyphs and back, and finds, loads,
 * converts and writes such files. The parsing functions work on bytes in memory and report a bad
 * header through a fault or message; the file functions around them throw. ParseFontHeader must
 * accept a header before its sizes are used, since the glyph readers size buffers and divide by
 * them. LoadFont takes one of three paths: a shared font is parsed in memory, a local version-2
 * font is read directly, and a local version-1 font is rewritten on disk and read again.
 */
#include "querno/fonts/font_file.h"

#include <algorithm>
#include <array>
#include <limits>

#include "host/dos_files/dos_error.h"
#include "querno/screen/keyboard.h"
#include "querno/screen/screen.h"
#include "querno/screen/text.h"

namespace querno {

namespace {

constexpr std::size_t kFieldWidth = 4;
// One more than the glyphs, because the header takes up the whole first record.
constexpr std::int64_t kVersion1Records = kGlyphCount + 1;

// clang-format off
constexpr std::array<std::string_view, 4> kConversionNotice = {
    "  This font is still in the Version 1 format. ",
    "  It is being converted to Version 2 now.     ",
    "  The old version 1 font will be saved with   ",
    "  an extension of V1.                         ",
};
// clang-format on
constexpr std::string_view kConversionDone = "  Press any key when ready to move on...      ";
constexpr int kNoticeRow = 16;
constexpr int kDoneRow = 21;
constexpr int kNoticeColumn = 20;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// True when the field holds a number at all: after leading blanks and an
// optional sign, a digit, or a point followed by a digit.
bool HoldsNumber(std::string_view field) {
  // A sign or a point alone does not count: "-.5" holds a number, "-" and "." do not.
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
  if (i < field.size() && IsDigit(field[i])) return true;
  return i + 1 < field.size() && field[i] == '.' && IsDigit(field[i + 1]);
}

// Returns an empty view for a field that starts past the end, where substr would throw. A field
// cut short comes back short: in 22 bytes, field 5 starts at 20 and has 2 bytes.
std::string_view Field(std::string_view header_bytes, std::size_t index) {
  const std::size_t start = index * kFieldWidth;
  if (start >= header_bytes.size()) return {};
  return header_bytes.substr(start, kFieldWidth);
}

bool InRange(int value, int low, int high) {
  return value >= low && value <= high;
}

// The bits a byte of band `band` may hold in a cell of `columns` columns.
int BandMask(int columns, int band) {
  // Columns fill a byte from its high end, so a partly used last band loses its low bits. With 7
  // columns to a band and 10 in the cell, band 1 holds 3, the shift is 4 and the mask is 0x7F &
  // ~0x0F = 0x70.
  const int in_band = std::min(kBandColumns, columns - band * kBandColumns);
  return 0x7F & ~((1 << (kBandColumns - in_band)) - 1);
}

std::string FieldText(int value) {
  return LeftAlign(std::to_string(value), kFieldWidth);
}

}  // namespace

std::string FontFileName(std::string_view font_name) {
  return Trim(font_name) + ".FNT";
}
std::string FontBackupName(std::string_view font_name) {
  return Trim(font_name) + ".V1";
}
std::string FontOldName(std::string_view font_name) {
  return Trim(font_name) + ".OLD";
}

void RestoreFontName(std::string_view font_name) {
  try {
    const std::string file_name = FontFileName(font_name);
    const std::string old_name = FontOldName(font_name);
    // The scratch file is asked about only once NAME.OLD is known to stand alone, the one state
    // that could also be a resize in progress.
    if (host::FileExists(file_name) || !host::FileExists(old_name)) return;
    if (host::ScratchFileInUse(kTempFontName)) return;
    host::LinkFile(old_name, file_name);
  } catch (const host::DosError&) {
    // Whatever failed here (a read-only disk), NAME.OLD still holds the
    // font; a failure of the resize itself is the one the user is told of.
  }
}

void RestoreFontNames() {
  try {
    // Asked before the search, so a leftover scratch file is dealt with even when the directory
    // has no *.OLD at all.
    if (host::ScratchFileInUse(kTempFontName)) return;
    for (const std::string& old_file : host::FindFiles("*.OLD")) {
      // The search pattern guarantees the four characters of ".OLD" that are cut off here.
      // RestoreFontName swallows its own DosError, so one font that fails does not keep the others
      // from being restored.
      RestoreFontName(old_file.substr(0, old_file.size() - 4));
    }
  } catch (const host::DosError&) {
  }
}

// Halves go to the even neighbour: "7.5" and "8.5" both give 8. The clamp comes before the
// narrowing to int, so a huge value stays huge and fails the range check instead of wrapping into
// a plausible size.
int ReadHeaderField(std::string_view field) {
  const std::int64_t value = RoundHalfEven(NumericValue(field));
  return static_cast<int>(
      std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

FontFileHeader ParseFontHeader(std::string_view bytes) {
  FontFileHeader result;
  std::array<int, 5> values{};
  // A field without digits reads as 0, as every number read from text
  // does: a LowerCaseHeight of "z7.6" is 0 (it only places the letter
  // editor's guide), and the font stays usable while its Rows and Columns
  // are.
  bool numbers = true;
  // Only the five size fields count towards `numbers`. The version field is read apart from them,
  // and when it is missing or unreadable it gives 0, which means version 1.
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string_view field = Field(bytes, i);
    numbers = numbers && HoldsNumber(field);
    values[i] = ReadHeaderField(field);
  }
  FontHeader& h = result.header;
  h.caps_height = values[0];
  h.caps_width = values[1];
  h.spacing = values[2];
  h.lower_case_height = values[3];
  h.descender_height = values[4];
  result.version = ReadHeaderField(Field(bytes, 5));

  // All five fields must be within 0..kMaxCellDots, including the lower case height, which plays
  // no part in Rows or Columns.
  bool fields_in_range =
      std::all_of(values.begin(), values.end(), [](int v) { return InRange(v, 0, kMaxCellDots); });
  // Checked after the fields so that Rows and Columns cannot overflow.
  if (bytes.size() < values.size() * kFieldWidth) {
    result.fault = HeaderFault::kNoLetterSize;  // not even the five fields
  } else if (!fields_in_range || !InRange(Rows(h), 1, kMaxCellDots) ||
             !InRange(Columns(h), 1, kMaxCellDots)) {
    // Tells a header without sizes from one with bad sizes. Five fields of letters read as 0 and
    // give kNoLetterSize; five written zeros leave the same empty cell but are numbers, so they
    // give kOutOfRange.
    const bool nothing = fields_in_range && (Rows(h) == 0 || Columns(h) == 0);
    result.fault = !numbers && nothing ? HeaderFault::kNoLetterSize : HeaderFault::kOutOfRange;
  }
  return result;
}

std::string RefusalMessage(std::string_view file_name, const FontFileHeader& header) {
  const std::string name(file_name);
  const FontHeader& h = header.header;
  switch (header.fault) {
    case HeaderFault::kNone:
      return {};
    case HeaderFault::kNoLetterSize:
      return name + " is not a usable font: its header holds no letter size.";
    case HeaderFault::kOutOfRange:
      break;
  }
  // The limit keeps the two sums below small, so they cannot overflow on clamped field values. The
  // size is quoted only when it is itself the reason: heights 20 and 5 with 12 columns give "25 x
  // 12", while a bad lower case height alone gets the general message.
  const auto plain = [](int v) { return InRange(v, 0, 9999); };
  if (plain(h.caps_height) && plain(h.descender_height) && plain(h.caps_width) && plain(h.spacing)) {
    const int rows = h.caps_height + h.descender_height;
    const int columns = h.caps_width + h.spacing;
    if (!InRange(rows, 1, kMaxCellDots) || !InRange(columns, 1, kMaxCellDots)) {
      return name + " cannot be used: letters of " + std::to_string(rows) + " x " + std::to_string(columns) +
             " dots (22 x 22 at most).";
    }
  }
  return name + " cannot be used: a letter size in its header is out of range.";
}

std::string GlyphDataFromVersion2(const FontHeader& header, std::string_view file_bytes) {
  std::string data(GlyphDataSize(header), '\0');
  // Without this test substr would throw on a file shorter than the header. `data` starts as
  // zeros, so whatever the file lacks stays blank, and bytes beyond the glyphs are not copied.
  if (file_bytes.size() > static_cast<std::size_t>(kGlyphDataOffset)) {
    const std::string_view stored =
        file_bytes.substr(static_cast<std::size_t>(kGlyphDataOffset), data.size());
    std::copy(stored.begin(), stored.end(), data.begin());
  }
  const int bands = Bands(header);
  const int columns = Columns(header);
  // Each row of a glyph is stored as one byte per band, so the index modulo `bands` is the band.
  for (std::size_t i = 0; i < data.size(); ++i) {
    const int mask = BandMask(columns, static_cast<int>(i % static_cast<std::size_t>(bands)));
    data[i] = static_cast<char>(static_cast<unsigned char>(data[i]) & mask);
  }
  return data;
}

// Under the precondition this is at least 3, so Version1RecordCount can divide by it. A cell of 24
// rows and 20 columns would have records of 22 x 24 = 528 bytes.
std::int64_t Version1RecordLength(const FontHeader& header) {
  return static_cast<std::int64_t>(Columns(header) + 2) * Rows(header);
}

std::int64_t Version1RecordCount(const FontHeader& header, std::int64_t file_length) {
  const std::int64_t length = Version1RecordLength(header);
  std::int64_t count = file_length / length;
  const std::int64_t rest = file_length % length;
  // With records of 528 bytes, a file of 1320 bytes is 2.5 records and counts as 2, while 1848
  // bytes are 3.5 and count as 4. A last record less than half present is therefore dropped whole.
  if (2 * rest > length || (2 * rest == length && count % 2 == 1)) ++count;
  return count;
}

std::string GlyphDataFromVersion1(const FontHeader& header, std::string_view file_bytes,
                                  std::int64_t file_length) {
  const std::int64_t record_length = Version1RecordLength(header);
  // Counted from the length of the file, not from `file_bytes`, because ConvertVersion1 passes
  // only the part it needs.
  const std::int64_t records = std::min(Version1RecordCount(header, file_length), kVersion1Records);
  const int rows = Rows(header);
  const int columns = Columns(header);
  const auto line_length = static_cast<std::size_t>(columns + 2);
  std::string data;
  data.reserve(GlyphDataSize(header));
  // Starts at 2 to pass over the header record; a file with fewer than two records skips the loop
  // and yields all blank letters.
  for (std::int64_t record = 2; record <= records; ++record) {
    const auto record_start = static_cast<std::size_t>((record - 1) * record_length);
    Glyph glyph = BlankGlyph(header);
    for (int row = 0; row < rows; ++row) {
      const std::size_t line_start = record_start + static_cast<std::size_t>(row) * line_length;
      for (int column = 0; column < columns; ++column) {
        const std::size_t at = line_start + static_cast<std::size_t>(column);
        // Any byte other than a capital B is a clear dot, and so is a position past the end of the
        // bytes.
        glyph.Set(row, column, at < file_bytes.size() && file_bytes[at] == 'B');
      }
    }
    data += PackGlyph(glyph);
  }
  data.resize(GlyphDataSize(header), '\0');
  return data;
}

ParsedFont ParseFont(std::string_view file_bytes, std::string_view file_name) {
  ParsedFont parsed;
  const FontFileHeader head =
      ParseFontHeader(file_bytes.substr(0, std::min<std::size_t>(file_bytes.size(), 24)));
  if (head.fault != HeaderFault::kNone) {
    parsed.refused = RefusalMessage(file_name, head);
    return parsed;
  }
  parsed.font.header = head.header;
  if (head.version == 2) {
    parsed.font.version = 2;
    parsed.font.glyph_data = GlyphDataFromVersion2(head.header, file_bytes);
  } else {
    // Records only where the font came from: the glyphs are already packed in the version-2
    // layout.
    parsed.font.version = 1;
    parsed.font.glyph_data =
        GlyphDataFromVersion1(head.header, file_bytes, static_cast<std::int64_t>(file_bytes.size()));
  }
  return parsed;
}

std::string FontFileBytes(const Font& font) {
  const FontHeader& h = font.header;
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(kGlyphDataOffset) + font.glyph_data.size());
  for (int value : {h.caps_height, h.caps_width, h.spacing, h.lower_case_height, h.descender_height}) {
    bytes += FieldText(value);
  }
  // The version written is 2 whatever font.version says. Together the six fields make up the 24
  // bytes that put the glyphs at kGlyphDataOffset.
  bytes += FieldText(2);
  bytes += font.glyph_data;
  return bytes;
}

FontFileHeader ReadFontHeader(const host::InputFile& file) {
  return ParseFontHeader(file.ReadAt(0, static_cast<std::size_t>(kGlyphDataOffset)));
}

std::string FontFilePath(std::string_view font_name, const std::vector<std::string>& shared_folders) {
  // Must come before the search, or a shared font of the same name would be taken in place of the
  // local one still held in NAME.OLD.
  RestoreFontName(font_name);
  std::string file_name = FontFileName(font_name);
  // Returned without a folder, which is how LoadFont tells a local font from a shared one.
  if (host::FileExists(file_name)) return file_name;
  for (const std::string& folder : shared_folders) {
    std::string path = folder + "/" + file_name;
    if (host::FileExists(path)) return path;
  }
  return {};
}

std::string FontNotFoundMessage(std::string_view font_name, const std::vector<std::string>& shared_folders) {
  std::string message = FontFileName(font_name) + " font file is not on the disk.";
  if (shared_folders.empty()) return message;
  message += " Searched: the current directory";
  for (const std::string& folder : shared_folders) message += ", " + folder;
  return message + ".";
}

FontHeader ReadFontDimensions(std::string_view font_name, const std::vector<std::string>& shared_folders) {
  const std::string found = FontFilePath(font_name, shared_folders);
  // Without a file anywhere, opening NAME.FNT here reports it missing.
  const std::string file_name = found.empty() ? FontFileName(font_name) : found;
  host::InputFile file(file_name);
  const FontFileHeader head = ReadFontHeader(file);
  file.Close();
  if (head.fault != HeaderFault::kNone) throw FontRefused(RefusalMessage(file_name, head));
  return head.header;
}

namespace {

// Pre: `header` is the usable header of NAME.FNT, a version-1 file.
void ConvertVersion1(Ui& ui, std::string_view font_name, const FontHeader& header) {
  for (std::size_t i = 0; i < kConversionNotice.size(); ++i) {
    PrintAtIn(ui, kNoticeRow + static_cast<int>(i), kNoticeColumn, Role::kMessage, kConversionNotice[i]);
  }
  // Puts the notice on the screen before the file work begins.
  Flush(ui);

  const std::string file_name = FontFileName(font_name);
  Font font;
  font.header = header;
  {
    host::InputFile file(file_name);
    const std::int64_t length = file.Length();
    // Bytes after record 223 are never looked at, so they are not read; the full length is still
    // passed on for the record count.
    const std::int64_t wanted = std::min(length, kVersion1Records * Version1RecordLength(header));
    font.glyph_data = GlyphDataFromVersion1(header, file.ReadAt(0, static_cast<std::size_t>(wanted)), length);
  }

  // The new file is written in full before the old one is moved aside, so a
  // failed write (full disk) changes nothing.
  host::ReplacementFile replacement(file_name);
  replacement.Write(FontFileBytes(font));
  const std::string backup_name = FontBackupName(font_name);
  // A NAME.V1 already there is kept, not overwritten; Commit then puts the new file in the place
  // of NAME.FNT.
  if (!host::FileExists(backup_name)) host::SetAside(file_name, backup_name);
  replacement.Commit();

  PrintAtIn(ui, kDoneRow, kNoticeColumn, Role::kMessage, kConversionDone);
  WaitForAnyKey(ui);
}

// Hands the header back through `head` so that LoadFont can see the version. A refused header
// throws here, before any conversion has begun.
Font ReadVersion2(std::string_view font_name, FontFileHeader& head) {
  const std::string file_name = FontFileName(font_name);
  host::InputFile file(file_name);
  head = ReadFontHeader(file);
  if (head.fault != HeaderFault::kNone) throw FontRefused(RefusalMessage(file_name, head));
  Font font;
  font.header = head.header;
  font.version = 2;
  // Meaningful only when head.version is 2; LoadFont converts otherwise.
  font.glyph_data = GlyphDataFromVersion2(
      head.header, file.ReadAt(0, static_cast<std::size_t>(kGlyphDataOffset) + GlyphDataSize(head.header)));
  return font;
}

}  // namespace

Font LoadFont(Ui& ui, std::string_view font_name, const std::vector<std::string>& shared_folders) {
  const std::string found = FontFilePath(font_name, shared_folders);
  if (!found.empty() && found != FontFileName(font_name)) {
    // A shared font: read, a version-1 font converted in memory. Its first
    // 128 KiB hold all a reader looks at (223 version-1 records of 24 x 22
    // dots are 117,744 bytes), however long the file.
    host::InputFile file(found);
    const std::int64_t length = file.Length();
    const std::string bytes =
        file.ReadAt(0, static_cast<std::size_t>(std::min<std::int64_t>(length, 1 << 17)));
    file.Close();
    const ParsedFont parsed = ParseFont(bytes, found);
    if (!parsed.ok()) throw FontRefused(parsed.refused);
    Font font = parsed.font;
    // The glyphs are in version-2 form whichever format was read, so callers see the same version
    // as for a local font.
    font.version = 2;
    return font;
  }
  FontFileHeader head;
  Font font = ReadVersion2(font_name, head);
  if (head.version == 2) return font;
  ConvertVersion1(ui, font_name, head.header);
  // Read again from disk, so the font returned is the one the converted file holds.
  return ReadVersion2(font_name, head);
}

void WriteFont(std::string_view font_name, const Font& font) {
  host::ReplaceFile(FontFileName(font_name), FontFileBytes(font));
}

}  // namespace querno
