/*
 * Checks the code page 437 table in both directions: printable codes against iconv, some control
 * codes against fixed symbols, and then each code from 1 to 255 to its character and back.
 */
#include "host/dos_files/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace {

// glibc's IBM437 charmap, the machine-readable table the screen and the font
// import must agree with for the printable codes.
char32_t IconvCp437(unsigned char code) {
  iconv_t cd = iconv_open("UTF-32LE", "IBM437");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));  // NOLINT(performance-no-int-to-ptr): iconv_open's failure
  char in[1] = {static_cast<char>(code)};
  unsigned char out[4] = {};
  char* in_ptr = in;
  char* out_ptr = reinterpret_cast<char*>(out);
  size_t in_left = 1;
  size_t out_left = 4;
  iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  // UTF-32LE puts the low byte first and adds no byte order mark, so four bytes hold the result:
  // 0x88, 0x25, 0, 0 become U+2588.
  return static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24));
}

TEST(Cp437, AgreesWithGlibcForPrintableCodes) {
  for (int code = 32; code < 256; ++code) {
    // 127 has a screen symbol, which the next test checks.
    if (code == 127) continue;
    EXPECT_EQ(host::Cp437ToUnicode(static_cast<std::uint8_t>(code)),
              IconvCp437(static_cast<unsigned char>(code)))
        << "code " << code;
  }
}

TEST(Cp437, ScreenSymbolsForControlCodes) {
  EXPECT_EQ(host::Cp437ToUnicode(0), U' ');
  EXPECT_EQ(host::Cp437ToUnicode(1), U'\u263A');
  EXPECT_EQ(host::Cp437ToUnicode(24), U'\u2191');
  EXPECT_EQ(host::Cp437ToUnicode(25), U'\u2193');
  EXPECT_EQ(host::Cp437ToUnicode(127), U'\u2302');
}

TEST(Cp437, ReverseMappingRoundTrips) {
  // Code 0 is left out because it shows as a space, which must map back to 32.
  for (int code = 1; code < 256; ++code) {
    const auto back = host::UnicodeToCp437(host::Cp437ToUnicode(static_cast<std::uint8_t>(code)));
    ASSERT_TRUE(back.has_value()) << code;
    EXPECT_EQ(*back, code);
  }
  EXPECT_FALSE(host::UnicodeToCp437(U'\u20AC').has_value());
  EXPECT_EQ(host::Cp437Utf8(219), "\u2588");
  EXPECT_EQ(host::Cp437Utf8(65), "A");
}

}  // namespace
