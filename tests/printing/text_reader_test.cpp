#include "querno/printing/text_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/dos_files/dos_files.h"
#include "print_test_support.h"
#include "tests/support/files.h"
#include "tests/support/temp_directory.h"

namespace {

using namespace std::string_literals;

// The lines of a text as the print run reads them, with the end position
// it settles on.
struct Lines {
  std::vector<std::string> lines;
  std::int64_t end = 0;
};

Lines ReadAll(const std::string& bytes, bool utf8 = false) {
  querno::TextFile text(bytes, utf8);
  Lines out;
  std::int64_t position = 0;
  while (position < text.end()) out.lines.emplace_back(text.ReadLine(position));
  out.end = text.end();
  return out;
}

struct LinesCase {
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(TextReaderTest, LineEnds) {
  // clang-format off
  const LinesCase cases[] = {
      {"abc\r\ndef\r\n",      {"abc", "def"}},
      {"abc\r\ndef",          {"abc", "def"}},
      {"abc\rdef\r",          {"abc", "def"}},      // a lone CR ends a line
      {"abc\ndef\n",          {"abc", "def"}},      // so does a lone LF
      {"a\r\n\r\nb",          {"a", "", "b"}},
      {"a\n\r\nb",            {"a", "", "b"}},
      {"a\r\rb",              {"a", "", "b"}},
      {"\r\n",                {""}},
      {"abc\r\n\x1A" "def",   {"abc"}},             // code 26 ends the text
      {"ab\x1A" "cd\r\nef",   {"ab"}},
      {"\x1A" "abc",          {""}},               // an empty text still reads one empty line
      {"a\x00" "b\r\nc"s,     {"a\x00" "b"s, "c"}}, // code 0 is cut later, by PrintableLine
      {"a\fb\r\n\fc",         {"a\fb", "\fc"}},     // form feeds are the page reader's
  };
  // clang-format on
  for (const LinesCase& test_case : cases) {
    EXPECT_EQ(ReadAll(test_case.bytes).lines, test_case.lines)
        << "text: " << testing::PrintToString(test_case.bytes);
  }
}

// The one look for a line's end notes its first code 0 and form feed, at
// every place the look passes: the bytes it takes at once (sixteen or 64),
// the bytes after them, a piece of a long line; and never one past the end.
TEST(TextReaderTest, TheLineMarksAreFoundOnTheWayToItsEnd) {
  const std::size_t npos = std::string_view::npos;
  struct Case {
    std::string bytes;
    std::size_t length, nul, form_feed;
  };
  const std::string x(4000, 'x');
  // clang-format off
  const std::vector<Case> cases = {
      {"abc\r\n",                         3,    npos, npos},
      {"a\fb\x00" "c\n"s,                  5,    3,    1},
      {"\f\fabc\r"s,                       5,    npos, 0},
      {"0123456789abcdef\fz\x00\n"s,        19,   18,   16},   // after sixteen plain bytes
      {"0123456789abcde\f0123456789\n"s,   26,   npos, 15},   // the last of sixteen
      {std::string(63, 'a') + "\f\x00\n"s,  65,   64,   63},   // the last of 64 and the next
      {std::string(64, 'a') + "\x00\f\r"s,  66,   64,   65},
      {std::string(127, 'a') + "\n\f"s,     127,  npos, npos}, // the end the last of 128
      {"abc\n\f\x00"s,                      3,    npos, npos}, // past the end: the next line's
      {x.substr(0, 3990) + "\f" + x,       4000, npos, 3990}, // a piece of a long line
      {x + "\f",                           4000, npos, npos}, // the piece ends before it
      {std::string(20, 'y') + "\x1A\f\n",  20,   npos, npos}, // code 26 ends the text first
  };
  // clang-format on
  for (const Case& test_case : cases) {
    SCOPED_TRACE(testing::PrintToString(test_case.bytes.substr(0, 40)));
    querno::TextFile text(test_case.bytes, false);
    std::int64_t position = 0;
    querno::LineMarks marks;
    EXPECT_EQ(text.ReadLine(position, &marks).size(), test_case.length);
    EXPECT_EQ(marks.first_nul, test_case.nul);
    EXPECT_EQ(marks.first_form_feed, test_case.form_feed);
  }
}

TEST(TextReaderTest, CodeTwentySixSetsTheEnd) {
  EXPECT_EQ(ReadAll("abc\r\n\x1A"
                    "def")
                .end,
            5);
  EXPECT_EQ(ReadAll("abc\r\ndef").end, 8);
}

TEST(TextReaderTest, LongLinesArePiecesOf4000) {
  const std::string x(4000, 'x');
  const std::string y(3, 'y');
  EXPECT_EQ(ReadAll(x + y + "\r\nz").lines, (std::vector<std::string>{x, y, "z"}));
  EXPECT_EQ(ReadAll(x + x + x + "\r\n").lines, (std::vector<std::string>{x, x, x}));
  // A line of exactly 4000 bytes keeps its line end: no empty line after it.
  EXPECT_EQ(ReadAll(x + "\r\nz").lines, (std::vector<std::string>{x, "z"}));
  EXPECT_EQ(ReadAll(x + "\nz").lines, (std::vector<std::string>{x, "z"}));
  EXPECT_EQ(ReadAll(x + "\rz").lines, (std::vector<std::string>{x, "z"}));
  // A CR at the end of a block, its LF in the next one.
  const std::string w(3999, 'w');
  EXPECT_EQ(ReadAll(w + "\r\nz").lines, (std::vector<std::string>{w, "z"}));
  // Not a character lost across a 4000-byte boundary.
  std::string long_line;
  for (int i = 0; i < 10'001; ++i) long_line += static_cast<char>('a' + i % 26);
  std::string joined;
  for (const std::string& line : ReadAll(long_line + "\r\n").lines) joined += line;
  EXPECT_EQ(joined, long_line);
}

TEST(TextReaderTest, CodeTwentySixJustPastAPieceEndsTheTextThere) {
  const std::string x(4000, 'x');
  const std::string w(3999, 'w');
  const std::string v(3998, 'v');
  struct EndCase {
    std::string bytes;
    std::vector<std::string> lines;
    std::int64_t end;
  };
  // Before, each read one more, empty, line at the code 26.
  // clang-format off
  const EndCase cases[] = {
      {x + "\x1A",               {x},    4000},
      {x + x + "\x1A" "more",     {x, x}, 8000},
      {w + "\r\n\x1A",           {w},    4001},
      {v + "\r\n\x1A",           {v},    4000},
      {x + "\r\n\x1A",           {x},    4002},
  };
  // clang-format on
  for (const EndCase& test_case : cases) {
    const Lines read = ReadAll(test_case.bytes);
    EXPECT_EQ(read.lines, test_case.lines) << test_case.bytes.size() << " bytes";
    EXPECT_EQ(read.end, test_case.end) << test_case.bytes.size() << " bytes";
  }
}

TEST(TextReaderTest, Utf8PiecesAre4000Characters) {
  const std::string e_acute = "\xC3\xA9";
  const auto times = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  // 4000 accented letters are 8000 bytes: one piece, not two of 2000.
  EXPECT_EQ(ReadAll(times(e_acute, 4000) + "\r\nz", true).lines,
            (std::vector<std::string>{times(e_acute, 4000), "z"}));
  EXPECT_EQ(ReadAll(times(e_acute, 5000), true).lines,
            (std::vector<std::string>{times(e_acute, 4000), times(e_acute, 1000)}));
  // Four-byte characters, and a line end past byte 4000 but within 4000
  // characters.
  const std::string clef = "\xF0\x9D\x84\x9E";
  EXPECT_EQ(ReadAll(times(clef, 4001), true).lines, (std::vector<std::string>{times(clef, 4000), clef}));
  EXPECT_EQ(ReadAll(times(e_acute, 3000) + "\r\n", true).lines,
            (std::vector<std::string>{times(e_acute, 3000)}));
  // A character at the 4000th place stays whole in its piece.
  EXPECT_EQ(ReadAll(std::string(3999, 'a') + e_acute + "bc", true).lines,
            (std::vector<std::string>{std::string(3999, 'a') + e_acute, "bc"}));
  // A malformed byte is one character, as it prints one "?".
  EXPECT_EQ(ReadAll(std::string(3999, 'a') + "\xFF" + "bc", true).lines,
            (std::vector<std::string>{std::string(3999, 'a') + "\xFF", "bc"}));
  // Read as bytes, the same text makes pieces of 4000 bytes.
  EXPECT_EQ(ReadAll(times(e_acute, 4000), false).lines,
            (std::vector<std::string>{times(e_acute, 2000), times(e_acute, 2000)}));
  // Exactly 4000 characters keep their line end, as 4000 bytes do.
  EXPECT_EQ(ReadAll(times(e_acute, 4000) + "\r\nz", true).lines.size(), 2u);
}

struct PrintableCase {
  std::string raw;
  bool utf8;
  bool strip;
  std::string expected;
};

TEST(PrintableLineTest, Cases) {
  // clang-format off
  const PrintableCase cases[] = {
      {"abc",                       false, false, "abc"},
      {"ab\x00" "cd"s,              false, false, "ab"},                // code 0 cuts the line
      {"\x82\xC9",                  false, false, "\x82\xC9"},          // bytes as they are
      {"\x82\xC9",                  false, true,  "\x02" "I"},          // /WS: bit 7 stripped
      {"caf\xC3\xA9",               true,  false, "caf\x82"},           // é is 130
      {"\xE2\x94\x80\xE2\x95\x90",  true,  false, "\xC4\xCD"},          // box drawing
      {"\xE2\x82\xAC" "5",          true,  false, "?5"},                // no euro sign in 437
      {"\xEF\xBB\xBF" "abc",        true,  false, "abc"},               // byte-order mark dropped
      {"a\xC3" "b",                 true,  false, "a?b"},               // broken sequence
      {"\xC0\xAF",                  true,  false, "??"},                // overlong
      {"\xED\xA0\x80",              true,  false, "???"},               // a surrogate
      {"\xF0\x9F\x98\x80",          true,  false, "?"},                 // an emoji
      {"a\x01" "b",                  true,  false, "a\x01" "b"},        // control codes keep their codes
      {"caf\xC3\xA9",               true,  true,  "caf\x02"},
  };
  // clang-format on
  for (const PrintableCase& test_case : cases) {
    std::string out;
    querno::PrintableLine(test_case.raw, {test_case.utf8, test_case.strip}, out);
    EXPECT_EQ(out, test_case.expected) << testing::PrintToString(test_case.raw) << " utf8 " << test_case.utf8
                                       << " strip " << test_case.strip;
  }
}

// Tabs move on to the next multiple of the tab stop in the line's columns,
// counted in characters as they print (a UTF-8 letter is one).
struct TabCase {
  std::string raw;
  int tab_stops;
  bool utf8;
  bool strip;
  std::string expected;
};

TEST(PrintableLineTest, TabsGoToTheNextStop) {
  const std::string eight(8, ' ');
  // clang-format off
  const TabCase cases[] = {
      {"\tx",                 8, false, false, eight + "x"},                 // at the start of the line
      {"ab\tc",               8, false, false, "ab      c"},                  // in the middle
      {"abcdefg\tz",          8, false, false, "abcdefg z"},                  // one column before the stop
      {"abcdefgh\ti",         8, false, false, "abcdefgh" + eight + "i"},     // at a stop: a whole stop on
      {"\t\t.",              8, false, false, eight + eight + "."},
      {"a\tb\tc",            4, false, false, "a   b   c"},
      {"a\tb",                1, false, false, "a b"},
      {"a\tb",               32, false, false, "a" + std::string(31, ' ') + "b"},
      {"a\tb",                0, false, false, "a\tb"},                       // /TAB=0: blank, as a control code
      {"\xC3\xA9\tx",        8, true,  false, "\x82       x"},               // é is one column
      {"\xC3\xA9\tx",        8, false, false, "\xC3\xA9      x"},            // as bytes: two
      {"\x89x",               8, false, true,  eight + "x"},                  // /WS: 137 less 128 is a tab
      {"a\fb\tc",             8, false, false, "a\fb     c"},                 // a form feed is a column
      {"ab\x00\tc"s,          8, false, false, "ab"},                         // cut at code 0 first
  };
  // clang-format on
  for (const TabCase& test_case : cases) {
    std::string out;
    querno::TextOptions options;
    options.utf8 = test_case.utf8;
    options.strip_high_bit = test_case.strip;
    options.tab_stops = test_case.tab_stops;
    querno::PrintableLine(test_case.raw, options, out);
    EXPECT_EQ(out, test_case.expected)
        << testing::PrintToString(test_case.raw) << " /TAB=" << test_case.tab_stops;
  }
}

// Read as UTF-8 only a text that is valid UTF-8 up to its first code 26 and
// holds a character of more than one byte.
TEST(Utf8DetectorTest, ValidInvalidAndPureAsciiTexts) {
  struct Case {
    std::string text;
    bool utf8;
    const char* what;
  };
  // clang-format off
  const Case cases[] = {
      {"",                                  false, "empty"},
      {"plain ASCII\r\nlines\r\n",          false, "pure ASCII"},
      {"a\tb\x0c\x01\x7f",                   false, "ASCII control codes"},
      {"caf\xC3\xA9\r\n",                    true,  "an accented letter"},
      {"\xE2\x94\x80\xE2\x94\x80",            true,  "box drawing in UTF-8"},
      {"\xF0\x9F\x98\x80",                   true,  "four bytes"},
      {"\xEF\xBB\xBF" "abc",                 true,  "a byte-order mark"},
      {"\xDA\xC4\xC4\xBF\r\n",               false, "box drawing in code page 437"},
      {"caf\xE9",                           false, "Latin-1"},
      {"caf\xC3\xA9 and \x82",               false, "valid, then a code page 437 byte"},
      {"\xC3",                              false, "cut at the end"},
      {"\xC0\xAF",                          false, "overlong"},
      {"\xED\xA0\x80",                      false, "a surrogate"},
      {"\xF4\x90\x80\x80",                  false, "past U+10FFFF"},
      {"abc\x1A\xC3\xA9",                    false, "the character after code 26 does not count"},
      {"\xC3\xA9\x1A\xFF",                    true,  "nor does a bad byte after it"},
  };
  // clang-format on
  for (const Case& test_case : cases) {
    EXPECT_EQ(querno::IsUtf8Text(test_case.text), test_case.utf8) << test_case.what;
    // The same fed byte by byte: characters cut between pieces.
    querno::Utf8Detector detector;
    for (const char b : test_case.text) {
      if (!detector.Feed(std::string_view(&b, 1))) break;
    }
    EXPECT_EQ(detector.IsUtf8(), test_case.utf8) << test_case.what << ", byte by byte";
  }
}

}  // namespace

namespace {

// The look for a line's end also notes its first tab and whether it holds
// a byte above 127, so that a line that prints as its bytes stand is not
// decoded: at every place the look passes, and never past the line's end.
TEST(TextReaderTest, TheLookNotesTabsAndHighBytes) {
  const std::size_t npos = std::string_view::npos;
  struct Case {
    std::string bytes;
    std::size_t tab;
    bool high;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"abc\r\n",                             npos, false},
      {"a\tb\t\n",                            1,    false},
      {"0123456789abcdef\tz\xC4\n",           16,   true},   // after sixteen plain bytes
      {"0123456789abcde\xC4" "0123456789\n",  npos, true},   // the last of sixteen
      {"\xC4" "0123456789abcdef0123\n",        npos, true},   // among sixteen taken at once
      {std::string(63, 'b') + "\xC4\t\n",       64,   true},   // the last of 64, a tab after it
      {std::string(64, 'b') + "\t\xC4\n",       64,   true},   // the first of the next 64
      {std::string(63, 'b') + "\n\t\xC4",       npos, false},  // past an end that is the last of 64
      {"abc\n\t\xC4",                          npos, false},  // past the end: the next line's
      {"0123456789abcde\n\xC4" "0123456789",  npos, false},  // the same sixteen as the end
      {std::string(20, 'y') + "\x1A\t\xC4\n",   npos, false},  // code 26 ends the text first
  };
  // clang-format on
  for (const Case& test_case : cases) {
    SCOPED_TRACE(testing::PrintToString(test_case.bytes.substr(0, 40)));
    querno::TextFile text(test_case.bytes, false);
    std::int64_t position = 0;
    querno::LineMarks marks;
    text.ReadLine(position, &marks);
    EXPECT_EQ(marks.first_tab, test_case.tab);
    EXPECT_EQ(marks.high_bytes, test_case.high);
  }
}

// A plain line is one PrintableLine would give back as it stands.
TEST(TextReaderTest, PlainLinesAreThoseThatPrintAsTheyStand) {
  const std::string raws[] = {"abc", "a\tb", "caf\xC3\xA9", "\xDA\xC4\xBF", "\x89x", "\x01\x7F\f", ""};
  for (const std::string& raw : raws) {
    querno::TextFile text(raw, false);
    std::int64_t position = 0;
    querno::LineMarks marks;
    const std::string_view line = text.ReadLine(position, &marks);
    for (int flags = 0; flags < 8; ++flags) {
      querno::TextOptions options;
      options.utf8 = (flags & 1) != 0;
      options.strip_high_bit = (flags & 2) != 0;
      options.tab_stops = (flags & 4) != 0 ? 0 : 8;
      std::string printed;
      querno::PrintableLine(line, options, printed);
      if (querno::PlainLine(marks, line.size(), options)) {
        EXPECT_EQ(printed, line) << testing::PrintToString(raw) << " flags " << flags;
      }
    }
    querno::TextOptions plain_options;
    EXPECT_EQ(querno::PlainLine(marks, line.size(), plain_options), raw.find('\t') == std::string::npos)
        << testing::PrintToString(raw);
  }
}

// Read by content, a text is read as code page 437 until its first byte
// above 127, which decides for the whole text: every line reads as it does
// with that reading forced, wherever the first such byte stands (in the
// first line, far into the text, just inside or just past what the look
// for a 4000-byte piece reaches, beyond the file's first window), and a
// code 26 before it leaves the text plain ASCII.
TEST(TextFileTest, ReadByContentReadsAsTheWholeTextDecides) {
  struct Case {
    std::string text;
    bool utf8;
    const char* what;
  };
  const std::string a3999(3999, 'a');
  const std::string lines_before = [] {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + " of plain text\r\n";
    return text;
  }();
  // clang-format off
  const std::vector<Case> cases = {
      {"",                                                   false, "empty"},
      {"plain\r\nASCII\n",                                  false, "plain ASCII"},
      {"caf\xC3\xA9\r\nx",                                  true,  "UTF-8 at once"},
      {lines_before + "caf\xC3\xA9\r\n",                    true,  "UTF-8 far into the text"},
      {lines_before + "caf\xC3\xA9 \x82\r\n",               false, "valid, then a code page 437 byte"},
      {lines_before + "\x1A" "caf\xC3\xA9",                  false, "after code 26"},
      {a3999 + "\xC3\xA9" + a3999 + "\r\n",                  true,  "the letter that ends a piece of 4000"},
      {a3999 + "aa\xC3\xA9" + a3999 + "\r\n",                true,  "just past the first piece's look"},
      {a3999 + "a\r\n\xC3\xA9\xC3\xA9\n",                    true,  "a line of exactly 4000"},
      {a3999 + "\xC4\xC4" + a3999,                           false, "box drawing in code page 437"},
      {std::string(70000, 'b') + "\xE2\x94\x80\r\n",          true,  "beyond the first window"},
  };
  // clang-format on
  test_support::TempDirectory dir("querno-by-content");
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.what);
    const auto lines = [](querno::TextFile& text) {
      std::vector<std::string> printed;
      std::int64_t position = 0;
      while (position < text.end()) {
        querno::TextOptions options;
        const std::string_view raw = text.ReadLine(position);
        options.utf8 = text.utf8();
        querno::PrintableLine(raw, options, printed.emplace_back());
      }
      return printed;
    };
    querno::TextFile forced(test_case.text, test_case.utf8);
    const std::vector<std::string> expected = lines(forced);
    querno::TextFile memory(test_case.text, querno::TextReading::kByContent);
    EXPECT_EQ(lines(memory), expected);
    EXPECT_EQ(memory.utf8(), test_case.utf8);
    EXPECT_EQ(memory.end(), forced.end());

    test_support::WriteFile("TEXT.PRN", test_case.text);
    const host::InputFile file("TEXT.PRN");
    querno::TextFile from_file(file, file.Length(), querno::TextReading::kByContent);
    EXPECT_EQ(lines(from_file), expected);
    EXPECT_EQ(from_file.utf8(), test_case.utf8);
    querno::TextFile decided(file, file.Length(), querno::TextReading::kByContent);
    EXPECT_EQ(decided.DecideReading(), test_case.utf8);
    querno::TextFile decided_in_memory(test_case.text, querno::TextReading::kByContent);
    EXPECT_EQ(decided_in_memory.DecideReading(), test_case.utf8);
  }
}

}  // namespace

namespace {

// The plain lines from `position` on, byte by byte (what
// TextFile::LongestPlainLines takes): their most bytes, `position` moved to
// the first line that is not one.
std::int64_t PlainLinesOneByOne(const std::string& text, std::int64_t end, std::int64_t& position) {
  if (position >= end) return 0;
  auto line = static_cast<std::size_t>(position);
  const auto size = static_cast<std::size_t>(end);
  std::size_t longest = 0;
  for (;;) {
    std::size_t i = line;
    for (; i < size && text[i] != '\r' && text[i] != '\n'; ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c == 0 || c == '\t' || c == '\f' || c == 26 || c > 127) {
        position = static_cast<std::int64_t>(line);
        return static_cast<std::int64_t>(longest);
      }
    }
    // No end, a piece of a longer line, or a CR that may yet be a CR LF.
    if (i >= size || i - line > querno::kTextBlockBytes || (text[i] == '\r' && i + 1 == size)) break;
    longest = std::max(longest, i - line);
    line = i + (text[i] == '\r' && text[i + 1] == '\n' ? 2 : 1);
  }
  position = static_cast<std::int64_t>(line);
  return static_cast<std::int64_t>(longest);
}

// Plain lines up to byte `at`, `piece` from there (the line before it cut
// short), and plain lines after it (more than ReadLine reads at once).
std::string Around(std::size_t at, const std::string& piece) {
  const std::string filler = "The quick brown fox jumps over the lazy dog, 0123456789 times over again!\r\n";
  return printing_test::TextAround(filler, at, piece, 1000);
}

// The look over plain lines at 64 bytes a time, window after window of the
// file, stops at the same line as a look byte by byte and finds the same
// longest line: line ends, bytes that stop it and long lines at the end of
// a window (a CR there with its LF in the next one), at the edges of the 64
// bytes it takes at once, and at the text's end. Looked at as the fit note
// does, one line read after each stop.
TEST(TextFileTest, TheLookOverPlainLinesStopsWhereALookByteByByteDoes) {
  // Where the look's first window of the file ends (256 KB) and where
  // ReadLine's windows (16 blocks) and the 64 bytes taken at once end.
  const std::vector<std::size_t> edges = {262144, 64000, 128, 64};
  const std::vector<std::string> pieces = {
      "\r\n", "\r", "\n", "\rx", "\r\r\n", "\t", std::string(1, '\0'), "\f", "\x1A", "\xC4", "\x01\x07\x0B",
  };
  std::vector<std::string> texts;
  for (const std::size_t edge : edges) {
    for (const std::string& piece : pieces) {
      for (const std::size_t before : {2, 1, 0}) texts.push_back(Around(edge - before, piece));
    }
    if (edge < 4001) continue;
    const std::string x(4000, 'x');
    texts.push_back(Around(edge - 2002, "\r\n" + x + "x\r\n"));  // a piece of a long line over the edge
    // A line of exactly 4000, its CR past the edge, the first byte past it
    // and the last before it.
    texts.push_back(Around(edge - 4001, "\r\n" + x + "\r\n"));
    texts.push_back(Around(edge - 4002, "\r\n" + x + "\r\n"));
    texts.push_back(Around(edge - 4003, "\r\n" + x + "\r\n"));
  }
  // Many stops, each window ending in another place among them.
  std::string mixed;
  for (int i = 0; mixed.size() < 700'000; ++i) {
    mixed += std::string(static_cast<std::size_t>(i * 37 % 190), static_cast<char>('a' + i % 26));
    mixed += pieces[static_cast<std::size_t>(i) % pieces.size()];
    if (i % 7 == 0) mixed += "\r\n";
    // Lines of 4000 and 4001 bytes, starting anywhere among the 64 bytes
    // taken at once.
    if (i % 50 == 0) mixed += "\n" + std::string(4000 + static_cast<std::size_t>(i / 50 % 2), 'y') + "\n";
  }
  texts.push_back(mixed);
  for (const std::string end : {"abc\r", "abc\n", "abc\r\n", "abc", "abc\r\n\x1A", "abc\t\r\n"}) {
    texts.push_back(Around(262144, "") + end);
  }

  test_support::TempDirectory dir("querno-plain-lines");
  for (std::size_t t = 0; t < texts.size(); ++t) {
    const std::string& text = texts[t];
    SCOPED_TRACE("text " + std::to_string(t) + ", " + std::to_string(text.size()) + " bytes");
    test_support::WriteFile("TEXT.PRN", text);
    const host::InputFile file("TEXT.PRN");
    for (const querno::TextReading reading : {querno::TextReading::kCp437, querno::TextReading::kByContent}) {
      querno::TextFile memory(text, reading);
      querno::TextFile from_file(file, file.Length(), reading);
      for (querno::TextFile* looked : {&memory, &from_file}) {
        querno::TextFile& look = *looked;
        std::int64_t position = 0;
        while (position < look.end()) {
          const std::int64_t from = position;
          std::int64_t expected_position = position;
          const std::int64_t expected = PlainLinesOneByOne(text, look.end(), expected_position);
          ASSERT_EQ(look.LongestPlainLines(position), expected) << "from " << from;
          ASSERT_EQ(position, expected_position) << "from " << from;
          look.ReadLine(position);
        }
      }
      EXPECT_EQ(memory.end(), from_file.end());
      EXPECT_EQ(memory.utf8(), from_file.utf8());
    }
  }
}

}  // namespace
