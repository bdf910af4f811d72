#include "preview/deflate_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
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
  const int result =
      uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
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

// Rows whose ink lies in a few marked pieces, written by the stream's own
// blocks between the compressor's: whatever the order of the pieces of
// writing, zlib's inflate reads back every byte and the checksum.
TEST(DeflateStream, SparseRowsAndTheirSwitchesReadBackExactly) {
  constexpr std::size_t kPiece = 16;
  // One step of a case: a sparse row of `size` bytes with ink (`ink`, or
  // zeros when 0) in the pieces listed, a compressed row, zeros, or rows
  // for WriteRows() with a prefix.
  enum class Kind { kSparse, kDense, kZeros, kRows };
  struct Step {
    Kind kind;
    std::size_t size;
    std::vector<std::size_t> pieces = {};
    std::uint8_t ink = 0;  // 0: ink-like random bytes
    std::size_t prefix = 0;
  };
  // clang-format off
  const std::vector<std::vector<Step>> cases = {
    {{Kind::kSparse, 510, {0}}},                                   // the stream's first byte in a piece
    {{Kind::kSparse, 510, {3, 31}}},                               // its first byte a zero; the last piece cut short
    {{Kind::kSparse, 510, {2, 3, 4}, 0x00}},                       // marked, but bare
    {{Kind::kSparse, 700, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}, 0xFF}},
    {{Kind::kZeros, 1}, {Kind::kSparse, 64, {0, 1, 2, 3}, 0x55}, {Kind::kSparse, 64, {0, 1, 2, 3}, 0x55}},
    {{Kind::kDense, 3000}, {Kind::kSparse, 510, {5}}, {Kind::kDense, 700}, {Kind::kZeros, 100'000},
     {Kind::kSparse, 2040, {0, 127}}, {Kind::kZeros, 2047}, {Kind::kDense, 10}, {Kind::kSparse, 510, {}}},
    {{Kind::kSparse, 20'000, {0, 1000, 1249}}, {Kind::kSparse, 20'000, {600}, 0xAA}},  // runs past 16 x 258
    {{Kind::kRows, 255, {0, 15}, 0, 1}, {Kind::kRows, 255, {}, 0, 1}, {Kind::kDense, 5},
     {Kind::kRows, 255, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 0, 1}},
    {{Kind::kRows, 2040, {7}, 0, 0}, {Kind::kRows, 2040, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
     18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46,
     47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70}, 0, 0}},
  };
  // clang-format on
  std::mt19937 random(11);
  auto ink = [&](std::uint8_t value) {
    if (value != 0) return value;
    // Mostly zeros and a few byte values, as packed rows of dots are.
    static const std::uint8_t kBytes[] = {0, 0, 0, 0x40, 0xAA, 0x06, 0xFF, 0x90, 0x01};
    return kBytes[random() % std::size(kBytes)];
  };
  DeflateStream stream;
  for (std::size_t n = 0; n < cases.size(); ++n) {
    std::string expected;
    stream.output().clear();
    stream.Begin();
    for (const Step& step : cases[n]) {
      std::vector<std::uint8_t> row(step.size, 0);
      std::vector<std::uint64_t> marks((step.size + kPiece * 64 - 1) / (kPiece * 64) + 1, 0);
      for (const std::size_t piece : step.pieces) {
        marks[piece / 64] |= std::uint64_t{1} << (piece % 64);
        for (std::size_t i = piece * kPiece; i < std::min(step.size, (piece + 1) * kPiece); ++i)
          row[i] = ink(step.ink);
      }
      switch (step.kind) {
        case Kind::kSparse:
          stream.WriteSparse(row.data(), row.size(), marks.data(), kPiece);
          break;
        case Kind::kDense:
          for (std::uint8_t& byte : row) byte = ink(0);
          stream.Write(row.data(), row.size());
          break;
        case Kind::kZeros:
          stream.WriteZeros(step.size);
          break;
        case Kind::kRows:
          stream.WriteRows(row.data(), 1, row.size(), marks.data(), marks.size() - 1, kPiece, step.prefix);
          expected.append(step.prefix, '\0');
          break;
      }
      expected.append(row.begin(), row.end());
    }
    stream.End();
    const std::string back = Inflate(stream.output(), expected.size());
    EXPECT_EQ(back.size(), expected.size()) << "case " << n << ": " << back.substr(0, 40);
    EXPECT_TRUE(back == expected) << "case " << n;
  }
}

// A sheet of thin ink costs what its ink costs, whatever its width and its
// bare rows: 2,000 rows of 2,040 bytes, one piece of each inked.
TEST(DeflateStream, ThinInkCostsItsInk) {
  constexpr std::size_t kPiece = 16;
  constexpr std::size_t kRow = 2040;
  DeflateStream stream;
  stream.Begin();
  std::vector<std::uint8_t> row(kRow, 0);
  std::vector<std::uint64_t> marks(2, 0);
  std::string expected;
  for (int r = 0; r < 2000; ++r) {
    const std::size_t piece = static_cast<std::size_t>(r * 7) % (kRow / kPiece);
    std::fill(row.begin(), row.end(), 0);
    std::fill(marks.begin(), marks.end(), 0);
    marks[piece / 64] |= std::uint64_t{1} << (piece % 64);
    for (std::size_t i = 0; i < kPiece; i += 2)
      row[piece * kPiece + i] = static_cast<std::uint8_t>(0x40 + r % 3);
    stream.WriteRows(row.data(), 1, kRow, marks.data(), marks.size(), kPiece, 0);
    expected.append(row.begin(), row.end());
    stream.WriteZeros(kRow * 10);
    expected.append(kRow * 10, '\0');
  }
  stream.End();
  EXPECT_TRUE(Inflate(stream.output(), expected.size()) == expected);
  // A row's 8 bytes of ink and the zeros between them about 17 bytes; the
  // bare rows after it, a block of their own of about 35 bytes (2 bits for
  // each 258 zeros). Through the compressor alone the rows take more.
  EXPECT_LT(stream.output().size(), 2000u * 64);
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
