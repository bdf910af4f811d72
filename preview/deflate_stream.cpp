#include "preview/deflate_stream.h"

#include <zlib.h>

#include <array>
#include <cassert>
#include <cstring>

#include "host/dos_files/dos_error.h"

namespace preview {
namespace {

constexpr int kLevel = 1;
// While the compressor is at work, fewer zero bytes than this go to it like
// any others: leaving it costs a flush.
constexpr std::uint64_t kLeastZeroRun = 2048;
// A run of at least this many 258-byte repeats goes into a block of its own
// whose codes make each repeat 2 bits (instead of 13): its head costs
// about 115 bits.
constexpr std::uint64_t kLeastLongRun = 16;
constexpr std::uint32_t kAdlerBase = 65521;
// At most this many bytes go into the checksum's sums between reductions
// (RFC 1950; zlib's NMAX).
constexpr std::size_t kAdlerRun = 5552;

constexpr int kEndOfBlock = 256;

// A code of RFC 1951 as the bits go out, least significant first.
struct Code {
  std::uint32_t bits = 0;
  int length = 0;
};

// Huffman codes are sent from their most significant bit.
constexpr std::uint32_t Reversed(std::uint32_t code, int length) {
  std::uint32_t reversed = 0;
  for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
  return reversed;
}

// The fixed code of a literal/length symbol (RFC 1951, 3.2.6).
constexpr Code FixedSymbol(int symbol) {
  if (symbol < 144) return {Reversed(static_cast<std::uint32_t>(0x30 + symbol), 8), 8};
  if (symbol < 256) return {Reversed(static_cast<std::uint32_t>(0x190 + symbol - 144), 9), 9};
  if (symbol < 280) return {Reversed(static_cast<std::uint32_t>(symbol - 256), 7), 7};
  return {Reversed(static_cast<std::uint32_t>(0xC0 + symbol - 280), 8), 8};
}

struct FixedCodes {
  std::array<Code, 288> symbols{};
  // A match of 3 to 258 bytes at distance 1 (the byte before, repeated):
  // its length symbol, extra bits and distance code 0 (5 bits, no extra).
  std::array<Code, 259> repeats{};
};

constexpr FixedCodes MakeFixedCodes() {
  // clang-format off
  // Length codes 257..285: the first length of each and its extra bits.
  constexpr std::array<int, 29> kBase = {
      3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
      35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  constexpr std::array<int, 29> kExtra = {
      0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
      3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  // clang-format on
  FixedCodes codes;
  for (int symbol = 0; symbol < 288; ++symbol)
    codes.symbols[static_cast<std::size_t>(symbol)] = FixedSymbol(symbol);
  for (int length = 3; length <= 258; ++length) {
    std::size_t code = kBase.size() - 1;
    while (kBase[code] > length) --code;
    const Code symbol = FixedSymbol(257 + static_cast<int>(code));
    const auto extra = static_cast<std::uint32_t>(length - kBase[code]);
    codes.repeats[static_cast<std::size_t>(length)] = {symbol.bits | extra << symbol.length,
                                                       symbol.length + kExtra[code] + 5};
  }
  return codes;
}

constexpr FixedCodes kFixed = MakeFixedCodes();

// The head of a block (RFC 1951, 3.2.7) whose only codes are: symbol 285
// (a match of 258) "0", literal 0 "10", end of block "11", and distance
// code 0 (distance 1) "0"; so a repeat of the zero byte before is two 0
// bits. As (bits, count) pieces, least significant bit first.
// clang-format off
constexpr std::array<Code, 33> kZeroRunHead = {{
    {0, 1}, {2, 2},            // not the last block; dynamic codes
    {29, 5}, {0, 5}, {14, 4},  // 286 literal/length codes, 1 distance code, 18 code length codes
    // Code lengths of the code length codes, in the order 16, 17, 18, 0,
    // 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1: 18 has 1 bit ("0"),
    // 1 and 2 have 2 ("10", "11").
    {0, 3}, {0, 3}, {1, 3}, {0, 3}, {0, 3}, {0, 3}, {0, 3}, {0, 3}, {0, 3},
    {0, 3}, {0, 3}, {0, 3}, {0, 3}, {0, 3}, {0, 3}, {2, 3}, {0, 3}, {2, 3},
    // The code lengths: literal 0 has 2 bits, then 255 without a code
    // (18 + 127 extra: 138; 18 + 106: 117), 256 has 2, 257..284 none
    // (18 + 17: 28), 285 has 1, and distance code 0 has 1.
    {3, 2}, {0, 1}, {127, 7}, {0, 1}, {106, 7}, {3, 2}, {0, 1}, {17, 7}, {1, 2}, {1, 2},
}};
// clang-format on
constexpr Code kZeroRunEnd = {3, 2};  // end of block: "11"

}  // namespace

inline void DeflateStream::Bits(std::uint32_t value, int count) {
  // Pre: count <= 32, and value has no bits at or above `count`.
  bit_buffer_ |= static_cast<std::uint64_t>(value) << bit_count_;
  bit_count_ += count;
  if (bit_count_ >= 32) SpillBits();
}

inline void DeflateStream::Literal(std::uint8_t byte) {
  const Code code = kFixed.symbols[byte];
  Bits(code.bits, code.length);
  last_ = byte;
  have_last_ = true;
}

inline void DeflateStream::FlushRun() {
  // Pre: have_last_ when run_ > 0.
  if (run_ == 0) return;
  if (run_ > 258) {
    FlushLongRun();
  } else if (run_ >= 3) {
    const Code repeat = kFixed.repeats[run_];
    Bits(repeat.bits, repeat.length);
  } else {
    const Code literal = kFixed.symbols[last_];
    Bits(literal.bits, literal.length);
    if (run_ == 2) Bits(literal.bits, literal.length);
  }
  run_ = 0;
}

struct DeflateStream::Zlib {
  z_stream stream{};
  bool open = false;
  ~Zlib() {
    if (open) deflateEnd(&stream);
  }
};

DeflateStream::DeflateStream() : zlib_(std::make_unique<Zlib>()) {
  // Raw Deflate: the zlib header and checksum are this class's own, so
  // that the blocks it writes itself are counted in the checksum.
  if (deflateInit2(&zlib_->stream, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw host::DosError(host::ErrorCode::kOutOfMemory, "picture compressor");
  }
  zlib_->open = true;
}

DeflateStream::~DeflateStream() = default;

void DeflateStream::Begin() {
  mode_ = Mode::kIdle;
  // The compressor is reset when it is first given bytes: a picture of
  // bare paper and thin ink never needs it.
  zlib_reset_ = false;
  sum1_ = 1;
  sum2_ = 0;
  have_last_ = false;
  run_ = 0;
  bit_buffer_ = 0;
  bit_count_ = 0;
  // CMF: Deflate with a 32 KB window; FLG: fastest compression, and the
  // check bits that make CMF * 256 + FLG a multiple of 31.
  out_.push_back(static_cast<char>(0x78));
  out_.push_back(static_cast<char>(0x01));
}

void DeflateStream::SpillBits() {
  const char bytes[4] = {static_cast<char>(bit_buffer_ & 0xFF), static_cast<char>((bit_buffer_ >> 8) & 0xFF),
                         static_cast<char>((bit_buffer_ >> 16) & 0xFF),
                         static_cast<char>((bit_buffer_ >> 24) & 0xFF)};
  out_.append(bytes, 4);
  bit_buffer_ >>= 32;
  bit_count_ -= 32;
}

void DeflateStream::BitsToByte() {
  if (bit_count_ % 8 != 0) Bits(0, 8 - bit_count_ % 8);
  for (; bit_count_ > 0; bit_count_ -= 8) {
    out_.push_back(static_cast<char>(bit_buffer_ & 0xFF));
    bit_buffer_ >>= 8;
  }
  bit_buffer_ = 0;
}

void DeflateStream::Deflate(int flush) {
  std::array<unsigned char, 1 << 16> chunk;
  z_stream& z = zlib_->stream;
  do {
    z.next_out = chunk.data();
    z.avail_out = static_cast<uInt>(chunk.size());
    const int result = deflate(&z, flush);
    if (result == Z_STREAM_ERROR) throw host::DosError(host::ErrorCode::kOutOfMemory, "picture compressor");
    out_.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - z.avail_out);
  } while (z.avail_out == 0);
}

void DeflateStream::ToZlib() {
  if (mode_ == Mode::kZlib) return;
  if (mode_ == Mode::kOwn) CloseOwnBlock();
  if (!zlib_reset_) {
    deflateReset(&zlib_->stream);
    zlib_reset_ = true;
  }
  mode_ = Mode::kZlib;
}

void DeflateStream::ToOwn() {
  if (mode_ == Mode::kOwn) return;
  if (mode_ == Mode::kZlib) {
    // A full flush ends the compressor's output on a byte and makes it
    // forget what came before, so that nothing it writes afterwards refers
    // back over the bytes written here.
    zlib_->stream.avail_in = 0;
    Deflate(Z_FULL_FLUSH);
  }
  Bits(0, 1);  // not the last block
  Bits(1, 2);  // fixed Huffman codes
  mode_ = Mode::kOwn;
}

void DeflateStream::CloseOwnBlock() {
  FlushRun();
  const Code end = kFixed.symbols[kEndOfBlock];
  Bits(end.bits, end.length);
  // An empty stored block brings the stream back to a whole byte, where the
  // compressor goes on.
  Bits(0, 3);
  BitsToByte();
  out_.append("\x00\x00\xFF\xFF", 4);
  mode_ = Mode::kIdle;
}

void DeflateStream::FlushLongRun() {
  std::uint64_t left = run_;
  run_ = 0;
  if (left / 258 >= kLeastLongRun && last_ == 0) {
    // Bare paper: a block of its own, two bits a repeat of 258.
    const Code end = kFixed.symbols[kEndOfBlock];
    Bits(end.bits, end.length);
    for (const Code& piece : kZeroRunHead) Bits(piece.bits, piece.length);
    for (std::uint64_t repeats = left / 258; repeats > 0;) {
      const std::uint64_t now = std::min<std::uint64_t>(repeats, 16);
      Bits(0, static_cast<int>(2 * now));
      repeats -= now;
    }
    Bits(kZeroRunEnd.bits, kZeroRunEnd.length);
    left %= 258;
    Bits(0, 1);  // the fixed codes again
    Bits(1, 2);
  }
  for (; left >= 261; left -= 258) Bits(kFixed.repeats[258].bits, kFixed.repeats[258].length);
  if (left > 258) {
    // 259 or 260: two matches, each of at least 3.
    Bits(kFixed.repeats[left - 3].bits, kFixed.repeats[left - 3].length);
    left = 3;
  }
  run_ = left;
  FlushRun();
}

void DeflateStream::OwnZeros(std::uint64_t count) {
  // The checksum of `count` zeros: its first sum stays, its second grows by
  // the first for each byte.
  sum2_ = static_cast<std::uint32_t>((sum2_ + std::uint64_t{sum1_} * (count % kAdlerBase)) % kAdlerBase);
  if (!have_last_ || last_ != 0) {
    FlushRun();
    Literal(0);
    --count;
  }
  run_ += count;
}

void DeflateStream::Write(const std::uint8_t* bytes, std::size_t count) {
  if (count == 0) return;
  ToZlib();
  const auto adler = static_cast<std::uint32_t>(adler32_z(sum2_ << 16 | sum1_, bytes, count));
  sum1_ = adler & 0xFFFF;
  sum2_ = adler >> 16;
  last_ = bytes[count - 1];
  have_last_ = true;
  z_stream& z = zlib_->stream;
  z.next_in = const_cast<std::uint8_t*>(bytes);
  z.avail_in = 0;
  while (count > 0) {
    const auto piece = static_cast<uInt>(std::min<std::size_t>(count, 1u << 30));
    z.avail_in = piece;
    Deflate(Z_NO_FLUSH);
    count -= piece;
  }
}

void DeflateStream::WriteZeros(std::uint64_t count) {
  if (count == 0) return;
  if (mode_ == Mode::kZlib && count < kLeastZeroRun) {
    static constexpr std::array<std::uint8_t, kLeastZeroRun> kZeros{};
    Write(kZeros.data(), static_cast<std::size_t>(count));
    return;
  }
  ToOwn();
  OwnZeros(count);
}

void DeflateStream::WriteRows(const std::uint8_t* rows, int count, std::size_t row_bytes,
                              const std::uint64_t* pieces, std::size_t piece_words, std::size_t piece_bytes,
                              std::size_t prefix) {
  if (count <= 0) return;
  const std::size_t per_row = (row_bytes + piece_bytes - 1) / piece_bytes;
  std::size_t marked = 0;
  for (std::size_t w = 0; w < piece_words * static_cast<std::size_t>(count); ++w) {
    for (std::uint64_t bits = pieces[w]; bits != 0; bits &= bits - 1) ++marked;
  }
  const std::size_t all = per_row * static_cast<std::size_t>(count);
  // The compressor finds the repeats of glyphs along the rows, which a
  // literal for each byte of ink does not; but it costs a flush to leave,
  // and it looks at every byte.
  const bool sparse = mode_ == Mode::kZlib ? 16 * marked <= all : 4 * marked <= all;
  if (sparse) {
    for (int r = 0; r < count; ++r) {
      if (prefix > 0) WriteZeros(prefix);
      WriteSparse(rows + static_cast<std::size_t>(r) * row_bytes, row_bytes,
                  pieces + static_cast<std::size_t>(r) * piece_words, piece_bytes);
    }
    return;
  }
  if (prefix == 0) {
    Write(rows, static_cast<std::size_t>(count) * row_bytes);
    return;
  }
  rows_.assign(static_cast<std::size_t>(count) * (prefix + row_bytes), '\0');
  for (int r = 0; r < count; ++r) {
    std::memcpy(rows_.data() + static_cast<std::size_t>(r) * (prefix + row_bytes) + prefix,
                rows + static_cast<std::size_t>(r) * row_bytes, row_bytes);
  }
  Write(reinterpret_cast<const std::uint8_t*>(rows_.data()), rows_.size());
}

// The state of a block of the stream's own while a row goes into it, in
// locals: the stores into the output could alias any member.
struct DeflateStream::OwnBlock {
  DeflateStream& stream;
  std::string& out;
  std::uint64_t bit_buffer;
  int bit_count;
  std::uint64_t run;  // repeats of `last` still to be written
  std::uint8_t last;

  explicit OwnBlock(DeflateStream& s)
      : stream(s),
        out(s.out_),
        bit_buffer(s.bit_buffer_),
        bit_count(s.bit_count_),
        run(s.run_),
        last(s.last_) {}
  void Save() {
    stream.bit_buffer_ = bit_buffer;
    stream.bit_count_ = bit_count;
    stream.run_ = run;
    stream.last_ = last;
  }
  void Bits(std::uint32_t value, int count) {
    bit_buffer |= static_cast<std::uint64_t>(value) << bit_count;
    bit_count += count;
    if (bit_count >= 32) {
      const char bytes[4] = {
          static_cast<char>(bit_buffer & 0xFF), static_cast<char>((bit_buffer >> 8) & 0xFF),
          static_cast<char>((bit_buffer >> 16) & 0xFF), static_cast<char>((bit_buffer >> 24) & 0xFF)};
      out.append(bytes, 4);
      bit_buffer >>= 32;
      bit_count -= 32;
    }
  }
  void Run() {
    if (run > 258) {
      // Long runs (bare paper) with the stream's own means.
      Save();
      stream.FlushRun();
      bit_buffer = stream.bit_buffer_;
      bit_count = stream.bit_count_;
    } else if (run >= 3) {
      Bits(kFixed.repeats[run].bits, kFixed.repeats[run].length);
    } else if (run > 0) {
      const Code literal = kFixed.symbols[last];
      Bits(literal.bits, literal.length);
      if (run == 2) Bits(literal.bits, literal.length);
    }
    run = 0;
  }
  void Byte(std::uint8_t byte) {
    if (byte == last) {
      ++run;
      return;
    }
    if (run != 0) Run();
    const Code literal = kFixed.symbols[byte];
    Bits(literal.bits, literal.length);
    last = byte;
  }
  void Zeros(std::size_t count) {
    if (last != 0) {
      Byte(0);
      --count;
    }
    run += count;
  }
};

void DeflateStream::WriteSparse(const std::uint8_t* bytes, std::size_t count, const std::uint64_t* pieces,
                                std::size_t piece_bytes) {
  assert(piece_bytes % 8 == 0 && piece_bytes <= kAdlerRun);
  if (count == 0) return;
  ToOwn();
  std::size_t done = 0;
  if (!have_last_) {
    // The first byte of the stream has no byte before it to repeat.
    sum1_ = (sum1_ + bytes[0]) % kAdlerBase;
    sum2_ = (sum2_ + sum1_) % kAdlerBase;
    Literal(bytes[0]);
    done = 1;
  }
  OwnBlock block(*this);
  std::uint32_t sum1 = sum1_;
  std::uint32_t sum2 = sum2_;
  const std::size_t words = (count + piece_bytes * 64 - 1) / (piece_bytes * 64);
  for (std::size_t w = 0; w < words; ++w) {
    for (std::uint64_t bits = pieces[w]; bits != 0; bits &= bits - 1) {
      const std::size_t start = (w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))) * piece_bytes;
      if (start >= count) break;
      const std::size_t end = std::min(start + piece_bytes, count);
      std::size_t i = std::max(start, done);
      if (i >= end) continue;
      if (i > done) {
        // Zeros up to the piece: the first sum of the checksum stays, the
        // second grows by it for each.
        sum2 = static_cast<std::uint32_t>((sum2 + std::uint64_t{sum1} * (i - done)) % kAdlerBase);
        block.Zeros(i - done);
      }
      for (; i + 8 <= end; i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + i, 8);
        if (word == 0 && block.last == 0) {
          sum2 += 8 * sum1;
          block.run += 8;
          continue;
        }
        for (std::size_t k = i; k < i + 8; ++k) {
          sum1 += bytes[k];
          sum2 += sum1;
          block.Byte(bytes[k]);
        }
      }
      for (; i < end; ++i) {
        sum1 += bytes[i];
        sum2 += sum1;
        block.Byte(bytes[i]);
      }
      // piece_bytes <= kAdlerRun: the sums have not overflowed.
      sum1 %= kAdlerBase;
      sum2 %= kAdlerBase;
      done = end;
    }
  }
  if (count > done) {
    sum2 = static_cast<std::uint32_t>((sum2 + std::uint64_t{sum1} * (count - done)) % kAdlerBase);
    block.Zeros(count - done);
  }
  block.Save();
  sum1_ = sum1;
  sum2_ = sum2;
}

void DeflateStream::End() {
  if (mode_ == Mode::kOwn && zlib_reset_) CloseOwnBlock();
  if (zlib_reset_) {
    zlib_->stream.avail_in = 0;
    Deflate(Z_FINISH);
  } else {
    // The compressor was never needed: the last block is the stream's own,
    // an empty one after what was written.
    if (mode_ == Mode::kOwn) {
      FlushRun();
      Bits(kFixed.symbols[kEndOfBlock].bits, kFixed.symbols[kEndOfBlock].length);
    }
    Bits(1, 1);  // the last block
    Bits(1, 2);  // fixed Huffman codes
    Bits(kFixed.symbols[kEndOfBlock].bits, kFixed.symbols[kEndOfBlock].length);
    BitsToByte();
  }
  mode_ = Mode::kIdle;
  const std::uint32_t adler = sum2_ << 16 | sum1_;
  for (int shift = 24; shift >= 0; shift -= 8) out_.push_back(static_cast<char>((adler >> shift) & 0xFF));
}

}  // namespace preview
