#include "preview/deflate_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace preview {
namespace {

// zlib's own inflate reads the stream back, checksum and all.
std::string Inflate(const std::string& compressed, std::size_t expected_size) {
  std::string out(expected_size + 1, '\0');
  uLongf size = static_cast<uLongf>(out.size());
  const int result = uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                                reinterpret_cast<const Bytef*>(compressed.data()), static_cast<uLong>(compressed.size()));
  if (result != Z_OK) return "inflate failed: " + std::to_string(result);
  out.resize(size);
  return out;
}

// A piece of a stream: `size` bytes, zeros or ink-like bytes.
struct Piece {
  bool zeros;
  std::size_t size;
};

TEST(DeflateStream, ZeroRunsAndOtherBytesReadBackExactly) {
  // clang-format off
  const std::vector<std::vector<Piece>> cases = {
    {},                                                    // an empty stream
    {{false, 1}},
    {{true, 1}},
    {{true, 2047}}, {{true, 2048}}, {{true, 2049}},        // around the shortest run written apart
    {{true, 2048 + 258}}, {{true, 2048 + 259}}, {{true, 2048 + 260}}, {{true, 2048 + 257}},
    {{true, 5'000'000}},                                   // many 258-byte repeats, a checksum past 65521
    {{false, 3000}, {true, 100'000}, {false, 3000}},       // nothing after the run refers back over it
    {{true, 9000}, {false, 70'000}, {true, 9000}, {true, 4096}, {false, 1}, {true, 1}},
  };
  // clang-format on
  std::mt19937 random(7);
  DeflateStream stream;
  for (std::size_t n = 0; n < cases.size(); ++n) {
    std::string expected;
    stream.output().clear();
    stream.Begin();
    for (const Piece& piece : cases[n]) {
      if (piece.zeros) {
        stream.WriteZeros(piece.size);
        expected.append(piece.size, '\0');
      } else {
        // Repeating patterns, as rows of dots are, so that the compressor
        // makes back references.
        std::vector<std::uint8_t> bytes(piece.size);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
          bytes[i] = i >= 64 && random() % 4 != 0 ? bytes[i - 64] : static_cast<std::uint8_t>(random());
        }
        stream.Write(bytes.data(), bytes.size());
        expected.append(bytes.begin(), bytes.end());
      }
    }
    stream.End();
    const std::string back = Inflate(stream.output(), expected.size());
    EXPECT_EQ(back.size(), expected.size()) << "case " << n << ": " << back.substr(0, 40);
    EXPECT_TRUE(back == expected) << "case " << n;
  }
}

TEST(DeflateStream, BarePaperCostsLittle) {
  DeflateStream stream;
  stream.Begin();
  stream.WriteZeros(100'000'000);
  stream.End();
  // 13 bits for every 258 zeros.
  EXPECT_LT(stream.output().size(), 100'000'000 / 258 * 13 / 8 + 64);
}

}  // namespace
}  // namespace preview
