#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "host/dos_files/dos_files.h"

namespace querno {

// The text file as the print run reads it: lines taken from 4000-byte blocks
// read at explicit positions. A line ends at CR LF, at a lone CR, and (for
// the text files of Linux) at a lone LF; a line without an end within 4000
// characters is a piece of 4000 characters (bytes, or with UTF-8 the
// characters they make), and the next line goes on from there. Code 26
// ends the text.
constexpr std::size_t kTextBlockBytes = 4000;

// How the bytes of a line become character codes to print.
struct TextOptions {
  bool utf8 = false;  // the file is UTF-8: each character as its code page 437 code, "?" without one
  bool strip_high_bit = false;  // "/WS": a code above 127 prints as the code minus 128
  // A tab moves on to the next multiple of this many columns of its line
  // (at least one blank); 0: a tab prints blank, as any control code.
  int tab_stops = 8;
};

// The most columns a tab stop may be.
constexpr int kMostTabStops = 32;

// Whether a text is read as UTF-8 when neither /UTF8 nor /CP437 says: it is
// when it is valid UTF-8 up to its first code 26 (or its end) and holds at
// least one character of more than one byte. A text of plain ASCII, or one
// with a byte that UTF-8 does not allow, is read as bytes in code page 437.
// The text is fed in pieces of any size, a character may be cut between
// two of them.
class Utf8Detector {
 public:
  // The next bytes of the text; false once the answer is known without the
  // rest (a byte that is not UTF-8, or code 26).
  bool Feed(std::string_view bytes);
  // The answer, once the whole text (or all up to Feed's false) is fed.
  bool IsUtf8() const { return !invalid_ && multibyte_ && carry_.empty(); }

 private:
  bool Invalid() {
    invalid_ = true;
    return false;
  }
  std::string carry_;  // the first bytes of a character cut at the end of a piece
  bool invalid_ = false;
  bool multibyte_ = false;
  bool ended_ = false;
};
bool IsUtf8Text(std::string_view text);

// How many bytes FindLine looks at: a block of kTextBlockBytes (with UTF-8,
// the most that 4000 characters take), and two bytes more so that a line
// end or a code 26 just after the block is seen.
std::size_t TextReadBytes(bool utf8);

// Where the line at the start of `bytes` ends. `bytes` are the bytes at the
// current position, TextReadBytes of them (fewer at the end of the file);
// `file_ends` says the file has no bytes after them.
//
// The bytes are looked at once: the look for the line's end (a CR or an LF)
// notes on its way the first code 0 and the first form feed, which end the
// line's characters and the page.
struct LineMarks {
  std::size_t first_nul = std::string_view::npos;        // within the line; npos: none
  std::size_t first_form_feed = std::string_view::npos;  // within the line; npos: none
  std::size_t first_tab = std::string_view::npos;        // within the line; npos: none
  bool high_bytes = false;                               // the line holds a byte above 127
};
struct LineBounds {
  std::size_t length = 0;    // bytes of the line, without its end
  std::size_t advance = 0;   // bytes from the current position to the next line
  bool text_ends = false;    // this block reached the end of the text:
  std::size_t text_end = 0;  //   the text ends this many bytes after the current position
  LineMarks marks;
};
LineBounds FindLine(std::string_view bytes, bool file_ends, bool utf8);
// The same when the caller knows where the first code 26 of `bytes` is
// (npos: none, or past them), so that a block is not searched for it line
// by line.
LineBounds FindLine(std::string_view bytes, bool file_ends, bool utf8, std::size_t first_stop);

// Whether the line's codes are its bytes as they stand (PrintableLine
// would copy them unchanged): no tab to expand before its first code 0,
// and no byte above 127 where such bytes are decoded or stripped.
bool PlainLine(const LineMarks& marks, std::size_t length, const TextOptions& options);

// The character codes of a line: cut before its first code 0, decoded from
// UTF-8 when asked (a byte-order mark is dropped), bit 7 stripped when asked,
// and each tab turned into the blanks up to the next tab stop (the columns
// of the line counted from 1, in characters; in a line that began with a
// form feed, from the character after it).
void PrintableLine(std::string_view raw, const TextOptions& options, std::string& out);

// How a text's bytes are read: as UTF-8, as bytes in code page 437, or by
// what the text holds (Utf8Detector).
enum class TextReading { kCp437, kUtf8, kByContent };

// Reads lines at byte positions (0-based here) of a file or of bytes in
// memory. Reads go to the file in 4000-byte blocks, several at once, and are
// kept while the lines are taken from them, so each byte is read from the
// file about once per pass over a page.
//
// Read by content, a text is read as code page 437 for as long as every
// byte read is below 128 (such bytes read the same either way), and the
// first byte above 127 that a line's look reaches decides the reading of
// the whole text: the detector looks at the text from there to its end (or
// its first code 26). A text of plain ASCII is thus decided without a look
// of its own.
class TextFile {
 public:
  // The text is the first `length` bytes of the file (its length when the
  // run starts). `utf8`: a piece of a long line ends on a character boundary.
  TextFile(const host::InputFile& file, std::int64_t length, bool utf8);
  TextFile(std::string_view bytes, bool utf8);
  TextFile(const host::InputFile& file, std::int64_t length, TextReading reading);
  TextFile(std::string_view bytes, TextReading reading);

  // The position one past the text's last byte: the length, until a code 26
  // or the file's true end is seen.
  std::int64_t end() const { return end_; }

  // The reading of the lines read so far: by content, code page 437 until
  // the text's first byte above 127 is reached.
  bool utf8() const { return utf8_; }
  // By content: looks on to the first byte above 127 (and at the rest of the
  // text from there), so that utf8() is the reading of the whole text.
  bool DecideReading();

  // The raw bytes of the line at `position`, which moves to the next line;
  // valid until the next call. At end() the line is empty. `marks`, when
  // given, gets where the line's first code 0 and form feed are.
  std::string_view ReadLine(std::int64_t& position, LineMarks* marks = nullptr);

  // From the line at `position` on, the lines that ReadLine would give as
  // they stand, each its bytes up to its CR or LF: every byte below 128 and
  // none of them code 0, a tab, a form feed or code 26, at most 4000 of them,
  // and a line end after them (a CR not the text's last byte). Returns the
  // most bytes of one of them (0: none), `position` moved past them. The
  // bytes of 64 at a time are looked at at once, not line by line, and the
  // file is read in windows larger than ReadLine's, one after another.
  std::int64_t LongestPlainLines(std::int64_t& position);

  // The lines from `position` on that ReadLine would give as they stand (as
  // LongestPlainLines takes them), at most lines.size() of them, among the
  // bytes of the window (read for a line at `position` when it holds none)
  // and each with the byte after its end among them too: their bytes
  // (valid until the next read), `position` moved past them; a code 26 just
  // after the last one ends the text there, as ReadLine would find it.
  // Returns how many.
  std::size_t ReadPlainLines(std::int64_t& position, std::span<std::string_view> lines);

 private:
  std::string_view Bytes(std::int64_t position, std::size_t count, bool& file_ends);
  // The same, `window_bytes` read at once when the window does not hold
  // the bytes.
  std::string_view Bytes(std::int64_t position, std::size_t count, bool& file_ends, std::size_t window_bytes);
  // The window: `bytes` of the file from `position` (fewer at its end).
  void ReadWindow(std::int64_t position, std::size_t bytes);
  // By content, before the line at `position` is looked at: the bytes
  // from `checked_` on that are in memory (at least up to `needed`) looked
  // at for the first byte above 127 or code 26.
  void LookAhead(std::int64_t needed);
  // The reading of the whole text, from its first byte above 127 at `at`
  // (the bytes before it are ASCII without a code 26).
  void Decide(std::int64_t at);

  const host::InputFile* file_ = nullptr;
  std::string_view memory_;
  std::int64_t length_ = 0;
  std::int64_t end_ = 0;
  std::string window_;
  std::int64_t window_start_ = 0;
  bool window_reaches_end_ = false;
  // The first code 26 of the window at or after a position read (npos: none).
  std::size_t window_stop_ = std::string::npos;
  std::size_t window_stop_from_ = 0;
  const char* window_stop_source_ = nullptr;
  bool utf8_ = false;
  // By content, until decided: the bytes before `checked_` are all below
  // 128, without a code 26.
  bool deciding_ = false;
  std::int64_t checked_ = 0;
};

}  // namespace querno
