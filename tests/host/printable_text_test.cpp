#include "host/terminal/printable_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/table_case.h"

namespace host {
namespace {

// A file or font name lands in a message on standard error; before, its
// control bytes went to the terminal as they were, so a file named
// "\033]0;X\007\033[2J\033[31mA.PRN" retitled the terminal, cleared it and
// left it red.
TEST(PrintableText, ControlsAreWrittenAsOctalEscapes) {
  // clang-format off
  test_support::ExpectTable<std::string, std::string>({
    {"REPORT.PRN",                     "REPORT.PRN"},
    {"x\033[2J.PRN",                   "x\\033[2J.PRN"},
    {"\033]0;T\007",                   "\\033]0;T\\007"},
    {std::string("a\0b", 3),           "a\\000b"},
    {"del\x7f",                        "del\\177"},
    {"tab\tline\ncr\r",                "tab\tline\ncr\r"},
    {"C1 in UTF-8 \xc2\x9b" "31m",     "C1 in UTF-8 \\302\\23331m"},
    {"C1 alone \x9b" "31m",            "C1 alone \\23331m"},
    {"UTF-8 t\xc3\xa8xt \xe2\x86\x90", "UTF-8 t\xc3\xa8xt \xe2\x86\x90"},
    {"\xc3\x80 is no C1",              "\xc3\x80 is no C1"},
    {"Latin-1 \xe8 and \xa0",          "Latin-1 \xe8 and \xa0"},
    {"cut short \xc2",                 "cut short \xc2"},
    {"C:\\TEXT\\A.PRN",                "C:\\TEXT\\A.PRN"},
  }, [](const std::string& name) { return PrintableText(name); });
  // clang-format on
}

TEST(PrintableText, AStreamPassesItsTextThroughWholeCharacters) {
  std::ostringstream target;
  {
    const PrintableStream printable(target);
    target << "querno: "
           << "x\033[31m"
           << ".PRN: not valid.\n";
    // A C1 character written a byte at a time is still one character.
    target.put('\xc2');
    target.put('\x9b');
    target << "\rpage 2\r";
    target << "kept " << 12 << '\n';
  }
  EXPECT_EQ(target.str(), "querno: x\\033[31m.PRN: not valid.\n\\302\\233\rpage 2\rkept 12\n");
  target << "\033";  // the stream's own buffer again
  EXPECT_EQ(target.str().back(), '\033');
}

}  // namespace
}  // namespace host
