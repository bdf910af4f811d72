#include "querno/printing/text_reader.h"

#include <gtest/gtest.h>

#include <vector>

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
  for (const LinesCase& c : cases) {
    EXPECT_EQ(ReadAll(c.bytes).lines, c.lines) << "text: " << testing::PrintToString(c.bytes);
  }
}

// The one look for a line's end notes its first code 0 and form feed, at
// every place the look passes: the sixteen bytes it takes at once, the
// bytes after them, a piece of a long line; and never one past the end.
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
      {"abc\n\f\x00"s,                      3,    npos, npos}, // past the end: the next line's
      {x.substr(0, 3990) + "\f" + x,       4000, npos, 3990}, // a piece of a long line
      {x + "\f",                           4000, npos, npos}, // the piece ends before it
      {std::string(20, 'y') + "\x1A\f\n",  20,   npos, npos}, // code 26 ends the text first
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes.substr(0, 40)));
    querno::TextFile text(c.bytes, false);
    std::int64_t position = 0;
    querno::LineMarks marks;
    EXPECT_EQ(text.ReadLine(position, &marks).size(), c.length);
    EXPECT_EQ(marks.first_nul, c.nul);
    EXPECT_EQ(marks.first_form_feed, c.form_feed);
  }
}

TEST(TextReaderTest, CodeTwentySixSetsTheEnd) {
  EXPECT_EQ(ReadAll("abc\r\n\x1A" "def").end, 5);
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
  for (const EndCase& c : cases) {
    const Lines read = ReadAll(c.bytes);
    EXPECT_EQ(read.lines, c.lines) << c.bytes.size() << " bytes";
    EXPECT_EQ(read.end, c.end) << c.bytes.size() << " bytes";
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
  EXPECT_EQ(ReadAll(times(e_acute, 3000) + "\r\n", true).lines, (std::vector<std::string>{times(e_acute, 3000)}));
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
  for (const PrintableCase& c : cases) {
    std::string out;
    querno::PrintableLine(c.raw, {c.utf8, c.strip}, out);
    EXPECT_EQ(out, c.expected) << testing::PrintToString(c.raw) << " utf8 " << c.utf8 << " strip " << c.strip;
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
      {"ab\x00\tc",           8, false, false, "ab"},                         // cut at code 0 first
  };
  // clang-format on
  for (const TabCase& c : cases) {
    std::string out;
    querno::TextOptions options;
    options.utf8 = c.utf8;
    options.strip_high_bit = c.strip;
    options.tab_stops = c.tab_stops;
    querno::PrintableLine(c.raw, options, out);
    EXPECT_EQ(out, c.expected) << testing::PrintToString(c.raw) << " /TAB=" << c.tab_stops;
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
  for (const Case& c : cases) {
    EXPECT_EQ(querno::IsUtf8Text(c.text), c.utf8) << c.what;
    // The same fed byte by byte: characters cut between pieces.
    querno::Utf8Detector detector;
    for (const char b : c.text) {
      if (!detector.Feed(std::string_view(&b, 1))) break;
    }
    EXPECT_EQ(detector.IsUtf8(), c.utf8) << c.what << ", byte by byte";
  }
}

}  // namespace
