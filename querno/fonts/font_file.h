#pragma once

// The font file NAME.FNT (format version 2, written and read; version 1 read
// and converted).
//
//   bytes 1-20   CapsHeight, CapsWidth, Spacing, LowerCaseHeight and
//                DescenderHeight, each as decimal digits left-aligned and
//                padded with blanks to 4 bytes
//   bytes 21-24  the format version: "2   "
//   bytes 25-    GlyphData, 222 x BytesPerGlyph bytes
//
// A version-1 file has the same 24 header bytes (its version field reads as
// anything but 2) and is a sequence of records of (Columns + 2) x Rows
// bytes: record 1 is the header, record k (k >= 2) the glyph of code k + 31,
// one line of Columns + 2 bytes per row, "B" for a set dot.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_files/dos_files.h"
#include "querno/fonts/font.h"
#include "querno/screen/ui.h"

namespace querno {

// Where GlyphData starts in a font file (0-based), and the largest file a
// reader looks at: 24 + 222 x 88.
constexpr std::int64_t kGlyphDataOffset = 24;
constexpr std::int64_t kLargestFontFile = 19560;

// Thrown by ReadFontDimensions and LoadFont when a font file's header cannot
// be used (a field that is not a number, a letter cell outside 1..22 dots).
// what() is a one-line message naming the file, for ShowMessage; nothing has
// been written and the in-memory font is unchanged. File-system failures
// are host::DosError as everywhere.
class FontRefused : public std::runtime_error {
 public:
  explicit FontRefused(const std::string& message) : std::runtime_error(message) {}
};

// "NORMAL" -> "NORMAL.FNT" and "NORMAL.V1": the name without surrounding
// blanks and the extension, looked up in the current directory.
std::string FontFileName(std::string_view font_name);
std::string FontBackupName(std::string_view font_name);

// "NORMAL" -> "NORMAL.OLD": where a font is kept before it is resized.
std::string FontOldName(std::string_view font_name);

// The scratch file of a resize, in the current directory; its lock is the
// directory's resize lock.
inline constexpr char kTempFontName[] = "TEMPFONT.$$$";

// After a resize that failed or was cut short: NAME.FNT is given back as a
// second name of NAME.OLD, the font as it was, so that the font lists still
// offer it. Nothing happens when NAME.FNT exists or NAME.OLD does not, or
// while another program is resizing a font in this directory (NAME.OLD
// alone is then its middle step). NAME.OLD stays. Never throws.
void RestoreFontName(std::string_view font_name);

// The same for every NAME.OLD of the current directory that has no
// NAME.FNT; a TEMPFONT.$$$ that no program holds is removed. Run at
// start-up and whenever the font lists are built. Never throws.
void RestoreFontNames();

// --- Shared fonts. ---------------------------------------------------------
//
// A font that is not in the current directory is looked up in the shared
// font folders (SharedFontFolders, font_folders.h), in their order. A shared
// font is read and never written: a changed font is written into the
// current directory (WriteFont), where it is found first from then on.

// The file the font `font_name` is read from: NAME.FNT of the current
// directory when there is one (a lone NAME.OLD of a resize cut short given
// back first), else NAME.FNT in the first of `shared_folders` that holds
// it; empty when there is none.
std::string FontFilePath(std::string_view font_name, const std::vector<std::string>& shared_folders);

// "NAME.FNT font file is not on the disk.", with the folders searched when
// there are shared ones: "... Searched: the current directory, /a, /b."
std::string FontNotFoundMessage(std::string_view font_name, const std::vector<std::string>& shared_folders);

// --- Reading bytes: pure, never throwing on bad input. --------------------

// One 4-byte header field as a number: leading blanks skipped, reading stops
// at the first character that cannot continue the number, no digits read as
// 0, the value rounded to the nearest whole number (halves to even).
int ReadHeaderField(std::string_view field);

// Why a header cannot be used.
enum class HeaderFault {
  kNone,
  kNoLetterSize,  // the header is cut short, or its fields without digits leave no rows or columns
  kOutOfRange,    // a field below 0 or above 22, or Rows or Columns outside 1..22
};

// The first 24 bytes of a font file, read. Missing bytes read as blanks.
struct FontFileHeader {
  FontHeader header{};
  int version = 0;  // 2 for version 2; anything else means version 1
  HeaderFault fault = HeaderFault::kNone;
};
FontFileHeader ParseFontHeader(std::string_view bytes);

// The one-line message of a refused header, naming the file.
std::string RefusalMessage(std::string_view file_name, const FontFileHeader& header);

// The glyphs of a version-2 file: 222 x BytesPerGlyph bytes from byte 25;
// bytes missing at the end read as blank dots, bits outside the cell (bit
// 128, columns beyond Columns) are cleared. Pre: header.fault == kNone.
std::string GlyphDataFromVersion2(const FontHeader& header, std::string_view file_bytes);

// The glyphs of a version-1 file of `file_length` bytes whose first bytes
// are `file_bytes`, packed as GlyphData. The file is a run of records of
// (Columns + 2) x Rows bytes; their number is the file length divided by the
// record length, rounded to the nearest whole number (halves to even).
// Records beyond the 223rd are ignored and the letters of missing records
// (or of the missing end of the last one) are blank, so the result is
// always 222 x BytesPerGlyph bytes. Pre: header.fault == kNone.
std::int64_t Version1RecordLength(const FontHeader& header);
std::int64_t Version1RecordCount(const FontHeader& header, std::int64_t file_length);
std::string GlyphDataFromVersion1(const FontHeader& header, std::string_view file_bytes,
                                  std::int64_t file_length);

// A whole font file read in memory, either version (a version-1 file is
// converted here without touching any file). `refused` holds the message
// when the header cannot be used (then `font` is meaningless).
struct ParsedFont {
  Font font{};
  std::string refused;
  bool ok() const { return refused.empty(); }
};
ParsedFont ParseFont(std::string_view file_bytes, std::string_view file_name = "font file");

// The bytes of a version-2 font file: header fields, "2   ", GlyphData whole.
std::string FontFileBytes(const Font& font);

// --- Files. ---------------------------------------------------------------

// Reads bytes 1..24 of an open font file. The caller reads GlyphData on from
// kGlyphDataOffset or closes the file. Throws only host::DosError.
FontFileHeader ReadFontHeader(const host::InputFile& file);

// The dimensions of the font named `font_name` (the file is opened, its
// header read and the file closed), from the current directory or else
// from `shared_folders`. Throws FontRefused or host::DosError.
FontHeader ReadFontDimensions(std::string_view font_name,
                              const std::vector<std::string>& shared_folders = {});

// Loads the font named `font_name` (a lone NAME.OLD of a resize cut short is
// first given back, RestoreFontName). A version-1 file is first converted: the
// four notice lines are shown at rows 16..19, column 20 in the Message role
// of `ui`, NAME.FNT is renamed to NAME.V1 when no NAME.V1 exists, the
// converted font is written as NAME.FNT, and after "Press any key..." at
// row 21 a key is awaited; the screen is not restored (the caller redraws).
// The returned font has version 2 and exactly 222 x BytesPerGlyph bytes.
// A font that is not in the current directory is read from the first of
// `shared_folders` that holds it and is never written: a version-1 font
// there is converted in memory only, without a notice.
// Throws FontRefused (nothing written) or host::DosError.
Font LoadFont(Ui& ui, std::string_view font_name, const std::vector<std::string>& shared_folders = {});

// Writes `font` as the version-2 file of `font_name`: header, version "2",
// GlyphData whole, and nothing after it. The file is replaced through a
// temporary file and a rename, so a failed write leaves the old file whole.
// Throws host::DosError.
void WriteFont(std::string_view font_name, const Font& font);

}  // namespace querno
