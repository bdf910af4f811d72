/*
 * Checks how printer codes written in angle brackets, as a name, a number or a key, turn into the
 * bytes for the printer, and how a single name is looked up. A code below 256 comes out as one
 * byte; one from 256 to 511 comes out as a zero byte and then the code less 256, so 300 gives 0
 * and 44. Text in brackets that gives no code stays as typed, brackets included.
 */
#include "querno/printing/printer_codes.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/table_case.h"

namespace {

// Expected strings that hold a zero byte need the s suffix: without it they would be read as C
// strings and end at the first zero, leaving F1 with an empty expectation.
TEST(ExpandPrinterCodesTest, Table) {
  using namespace std::string_literals;
  // clang-format off
  test_support::ExpectTable<std::string, std::string>({
      {"<ESC>",          "\x1B"},
      {"<ESCAPE>",       "\x1B"},
      {"<27>",           "\x1B"},
      {"< esc >",        "\x1B"},
      {"<RETURN>",       "\r"},
      {"<FORMFEED>",     "\f"},
      {"<^[>",           "\x1B"},
      {"<CTRL-[>",       "\x1B"},
      {"<^L>",           "\f"},
      {"<300>",          "\x00\x2C"s},
      {"<511>",          "\x00\xFF"s},
      {"<512>",          "<512>"},
      {"<2.5>",          "\x02"},
      {"A}B",            "A\rB"},
      {"<}>",            "\r"},
      {"<^>",            "<^>"},
      {"<>",             "<>"},
      {"<NONSENSE>",     "<NONSENSE>"},
      {"<ESC>E<ESC>x1",  "\x1B" "E\x1B" "x1"},
      {"<esc>x1<Esc>X",  "\x1B" "x1\x1B" "X"},  // names in any case, the rest as it stands
      {"<ESC>@ abc",     "\x1B@ abc"},
      {"<F1>",           "\x00\x3B"s},
      {"<F10>",          "\x00\x44"s},
      {"<SHIFT-F1>",     "\x00\x54"s},
      {"<CTRL-F1>",      "\x00\x5E"s},
      {"<ALT-F1>",       "\x00\x68"s},
      {"<F11>",          "<F11>"},
      {"<F 3>",          "\x00\x3D"s},
      {"<CTRL-F 10>",    "\x00\x67"s},
      {"<F0>",           "<F0>"},
      {"<FX>",           "<FX>"},
      {"<ALT-Q>",        "\x00\x10"s},
      {"<ALT-A>",        "\x00\x1E"s},
      {"<ALT-Z>",        "\x00\x2C"s},
      {"<ALT-1>",        "\x00\x78"s},
      {"<ALT-=>",        "\x00\x83"s},
      {"<ALT-!>",        "<ALT-!>"},
      {"<CTRL-1>",       "<CTRL-1>"},
      {"<PAGE DOWN>",    "\x00\x51"s},
      {"<PAGE UP>",      "\x00\x49"s},
      {"<SHIFT-TAB>",    "\x00\x0F"s},
      {"<TAB>",          "\t"},
      {"<DEL>",          "\x00\x53"s},
      {"<NUL>",          "\x00"s},
      {"<LF>",           "\n"},
      {"<home>",         "\x00\x47"s},
      {"<ESC",           "<ESC"},
      {"ESC>",           "ESC>"},
      {"<<ESC>>",        "<\x1B>"},
  }, [](const std::string& text) { return querno::ExpandPrinterCodes(text); });
  // clang-format on
}

// Longer spellings give the same code as their short entry, as BACKSPACE and BAC both give 8. HOM
// is 327, and 327 - 256 = 71 (0x47), the second byte the table above expects for home.
TEST(ExpandPrinterCodesTest, EveryNameOfTheTable) {
  // clang-format off
  const std::pair<const char*, int> names[] = {
      {"ACK", 6}, {"DEL", 339}, {"ETX", 3}, {"LIN", 10}, {"SI", 15},
      {"BAC", 8}, {"DOW", 336}, {"FF", 12}, {"NUL", 0}, {"SO", 14},
      {"BEE", 7}, {"END", 335}, {"FOR", 12}, {"PGD", 337}, {"SOH", 1},
      {"BEL", 7}, {"ENQ", 5}, {"HOM", 327}, {"PGU", 329}, {"STX", 2},
      {"BS", 8}, {"ENT", 13}, {"INS", 338}, {"RET", 13}, {"TAB", 9},
      {"BTA", 271}, {"EOT", 4}, {"LEF", 331}, {"RIG", 333}, {"UP", 328},
      {"CR", 13}, {"ESC", 27}, {"LF", 10}, {"RS", 30}, {"}", 125},
      {"LINEFEED", 10}, {"BACKSPACE", 8}, {"DOWN", 336}, {"ENTER", 13}, {"LEFT", 331}, {"RIGHT", 333},
  };
  // clang-format on
  for (const auto& [name, code] : names) {
    // The result is an optional, which equals a number only when it holds one, so NUL with code 0
    // is not mistaken for an unknown name.
    EXPECT_EQ(querno::PrinterCodeOfName(name), code) << name;
  }
  EXPECT_EQ(querno::PrinterCodeOfName("XYZ"), std::nullopt);
}

}  // namespace
