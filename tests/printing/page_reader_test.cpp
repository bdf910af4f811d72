#include "querno/printing/page_reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The pages of a text: each as its lines (strip f.., width B).
struct Page {
  std::vector<std::string> lines;
  int longest = 0;
  int width = 0;
  bool operator==(const Page&) const = default;
};

std::vector<Page> Pages(const std::string& bytes, int lines_per_page, std::int64_t f = 1,
                        std::int64_t budget = 10'000, const querno::TextOptions& options = {}) {
  querno::TextFile text(bytes, false);
  std::vector<Page> pages;
  std::int64_t position = 0;
  do {
    querno::PageLines lines;
    const querno::StripRead read =
        querno::ReadStrip(text, position, f, budget, lines_per_page, options, &lines);
    if (read.lines == 0) break;  // the text's closing form feed: no page
    Page page{{}, read.longest, read.width};
    for (int i = 0; i < read.lines; ++i) page.lines.push_back(lines.lines[static_cast<std::size_t>(i)]);
    pages.push_back(page);
    position = read.page_end;
  } while (position < text.end());
  return pages;
}

std::vector<std::vector<std::string>> PageTexts(const std::string& bytes, int lines_per_page) {
  std::vector<std::vector<std::string>> texts;
  for (const Page& page : Pages(bytes, lines_per_page)) texts.push_back(page.lines);
  return texts;
}

using Texts = std::vector<std::vector<std::string>>;

// A tab is expanded in the whole line before a strip takes its columns,
// so the strips of a wide page join up: "ab" then six blanks then "cd",
// in strips of four columns.
TEST(PageReaderTest, TabsAtAStripBoundaryAndAfterAFormFeed) {
  const std::string text = "ab\tcd\r\n\t\tX\r\n";
  EXPECT_EQ(Pages(text, 60, 1, 4).at(0).lines, (std::vector<std::string>{"ab  ", "    "}));
  EXPECT_EQ(Pages(text, 60, 5, 4).at(0).lines, (std::vector<std::string>{"    ", "    "}));
  EXPECT_EQ(Pages(text, 60, 9, 4).at(0).lines, (std::vector<std::string>{"cd", "    "}));
  EXPECT_EQ(Pages(text, 60, 17, 4).at(0).lines, (std::vector<std::string>{"", "X"}));
  EXPECT_EQ(Pages(text, 60, 1, 4).at(0).longest, 17);
  // A line that starts with a form feed counts its columns from the
  // character after it; a form feed inside a line is a column of its own.
  EXPECT_EQ(PageTexts("a\r\n\f\tb\r\n", 60), (Texts{{"a"}, {"        b"}}));
  EXPECT_EQ(PageTexts("a\f\tb\r\nc\r\n", 60), (Texts{{"a\f      b"}, {"c"}}));
  // With /TAB=0 a tab is one column that prints blank.
  querno::TextOptions no_tabs;
  no_tabs.tab_stops = 0;
  EXPECT_EQ(Pages("ab\tcd\r\n", 60, 1, 100, no_tabs).at(0).lines, (std::vector<std::string>{"ab\tcd"}));
}

TEST(PageReaderTest, PagesOfPLines) {
  EXPECT_EQ(PageTexts("1\r\n2\r\n3\r\n4\r\n5\r\n", 2), (Texts{{"1", "2"}, {"3", "4"}, {"5"}}));
  EXPECT_EQ(PageTexts("1\r\n2\r\n3\r\n4\r\n", 2), (Texts{{"1", "2"}, {"3", "4"}}));
}

TEST(PageReaderTest, FormFeeds) {
  // A line that starts with a form feed starts a new page, as its first line.
  EXPECT_EQ(PageTexts("a\r\nb\r\n\fc\r\nd\r\n", 60), (Texts{{"a", "b"}, {"c", "d"}}));
  // A form feed inside a line ends the page after that line (and prints blank).
  EXPECT_EQ(PageTexts("a\r\nb\fx\r\nc\r\n", 60), (Texts{{"a", "b\fx"}, {"c"}}));
  // A full page followed by the text's own form feed: no empty page between.
  EXPECT_EQ(PageTexts("a\r\nb\r\n\fc\r\nd\r\n\fe\r\n", 2), (Texts{{"a", "b"}, {"c", "d"}, {"e"}}));
  // A text that starts with a form feed: no empty first page.
  EXPECT_EQ(PageTexts("\fa\r\nb\r\n", 60), (Texts{{"a", "b"}}));
  // A last line that begins with a form feed is one more page.
  EXPECT_EQ(PageTexts("a\r\n\fz", 60), (Texts{{"a"}, {"z"}}));
  // A form feed inside the line that starts a page does not end that page.
  EXPECT_EQ(PageTexts("a\r\n\fb\fc\r\nd\r\n", 60), (Texts{{"a"}, {"b\fc", "d"}}));
  EXPECT_EQ(PageTexts("\fb\fc\r\nd\r\n", 60), (Texts{{"b\fc", "d"}}));
  // An empty page made on purpose.
  EXPECT_EQ(PageTexts("a\r\n\f\r\n\fb\r\n", 60), (Texts{{"a"}, {""}, {"b"}}));
  // The closing form feed of a DOS report starts no page.
  EXPECT_EQ(PageTexts("a\r\nb\r\n\f", 60), (Texts{{"a", "b"}}));
  EXPECT_EQ(PageTexts("a\r\nb\r\n\f\r\n", 60), (Texts{{"a", "b"}}));
  EXPECT_EQ(PageTexts("a\r\nb\r\n\f\x1A" "more", 2), (Texts{{"a", "b"}}));
  EXPECT_EQ(PageTexts(std::string("a\r\n\f\0junk", 8), 60), (Texts{{"a"}}));
  EXPECT_EQ(PageTexts("\f", 60), (Texts{}));
  // A line after it, even an empty one, is a page.
  EXPECT_EQ(PageTexts("a\r\n\f\r\n\r\n", 60), (Texts{{"a"}, {"", ""}}));
  // A form feed after a code 0 is not part of the line.
  EXPECT_EQ(PageTexts(std::string("a\0\f\r\nb\r\n", 7), 60), (Texts{{"a", "b"}}));
}

TEST(PageReaderTest, CarryLineThatFillsAOneLinePage) {
  // With P = 1 the line after a carry line is on a page of its own.
  EXPECT_EQ(PageTexts("a\r\n\fb\r\nc\r\n", 1), (Texts{{"a"}, {"b"}, {"c"}}));
}

TEST(PageReaderTest, CodeTwentySixEndsTheText) {
  EXPECT_EQ(PageTexts("a\r\nb\r\n\x1A" "c\r\nd\r\n", 60), (Texts{{"a", "b"}}));
}

TEST(PageReaderTest, StripsOfBudgetColumns) {
  const std::string text = "abcdefghijk\r\nxy\r\n";  // 11 = 5 x 2 + 1 characters
  EXPECT_EQ(Pages(text, 60, 1, 5), (std::vector<Page>{{{"abcde", "xy"}, 11, 5}}));
  EXPECT_EQ(Pages(text, 60, 6, 5), (std::vector<Page>{{{"fghij", ""}, 11, 5}}));
  EXPECT_EQ(Pages(text, 60, 11, 5), (std::vector<Page>{{{"k", ""}, 11, 1}}));
  // A budget that holds the longest line: one strip as wide as that line.
  EXPECT_EQ(Pages(text, 60, 1, 11), (std::vector<Page>{{{"abcdefghijk", "xy"}, 11, 11}}));
  // Empty lines: the longest line counts as 1.
  EXPECT_EQ(Pages("\r\n\r\n", 60), (std::vector<Page>{{{"", ""}, 1, 1}}));
}

TEST(PageReaderTest, IndexFindsThePagesThePrintRunReads) {
  const std::string text = "1\r\n2\r\n\f3\r\n4\r\n5\r\n6\r\n";
  querno::TextFile file(text, false);
  const querno::PageIndex index = querno::IndexPages(file, 2, {});
  EXPECT_EQ(index.starts, (std::vector<std::int64_t>{0, 6, 13}));
  EXPECT_EQ(index.line_count, 6);
  EXPECT_EQ(index.page_count(), 3);
}

TEST(PageReaderTest, TheIndexHasNoPageForTheClosingFormFeed) {
  const std::string text = "1\r\n2\r\n3\r\n\f";
  querno::TextFile file(text, false);
  const querno::PageIndex index = querno::IndexPages(file, 2, {});
  EXPECT_EQ(index.starts, (std::vector<std::int64_t>{0, 6}));
  EXPECT_EQ(index.line_count, 3);
}

TEST(PageReaderTest, NoEmptyPageAfterAPieceThatCodeTwentySixEnds) {
  const std::string x(4000, 'x');
  EXPECT_EQ(PageTexts(x + "\x1A", 1), (Texts{{x}}));
  EXPECT_EQ(PageTexts(x + x + "\x1A", 2), (Texts{{x, x}}));
  EXPECT_EQ(PageTexts(x + x + "\x1A", 1), (Texts{{x}, {x}}));
}

TEST(PageReaderTest, IndexOfManyPagesGrows) {
  std::string text;
  for (int i = 0; i < 500; ++i) text += "line\r\n";
  querno::TextFile file(text, false);
  const querno::PageIndex index = querno::IndexPages(file, 1, {});
  EXPECT_EQ(index.page_count(), 500);
  EXPECT_EQ(index.starts.back(), 499 * 6);
}

}  // namespace
