#include "preview/deflate_stream.h"

#include <zlib.h>

#include <array>

#include "host/dos_error.h"

namespace preview {
namespace {

constexpr int kLevel = 1;
// Below this many zero bytes the compressor takes them like any others.
constexpr std::uint64_t kLeastZeroRun = 2048;
constexpr std::uint32_t kAdlerBase = 65521;

// Deflate (RFC 1951) bits, least significant first.
class BitWriter {
 public:
  explicit BitWriter(std::string& out) : out_(out) {}

  void Bits(std::uint32_t value, int count) {
    buffer_ |= static_cast<std::uint64_t>(value) << filled_;
    filled_ += count;
    while (filled_ >= 8) {
      out_.push_back(static_cast<char>(buffer_ & 0xFF));
      buffer_ >>= 8;
      filled_ -= 8;
    }
  }
  // A Huffman code goes most significant bit first.
  void Code(std::uint32_t code, int length) {
    std::uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
    Bits(reversed, length);
  }
  void ToByte() {
    if (filled_ > 0) Bits(0, 8 - filled_);
  }

 private:
  std::string& out_;
  std::uint64_t buffer_ = 0;
  int filled_ = 0;
};

// The fixed Huffman code of a literal/length symbol (RFC 1951, 3.2.6).
void FixedSymbol(BitWriter& bits, int symbol) {
  if (symbol < 144) {
    bits.Code(static_cast<std::uint32_t>(0x30 + symbol), 8);
  } else if (symbol < 256) {
    bits.Code(static_cast<std::uint32_t>(0x190 + symbol - 144), 9);
  } else if (symbol < 280) {
    bits.Code(static_cast<std::uint32_t>(symbol - 256), 7);
  } else {
    bits.Code(static_cast<std::uint32_t>(0xC0 + symbol - 280), 8);
  }
}

// A match of `length` (3 to 258) bytes at distance 1: the byte before,
// repeated.
void RepeatLastByte(BitWriter& bits, int length) {
  // clang-format off
  // Length codes 257..284: the first length of each and its extra bits.
  static constexpr std::array<int, 28> kBase = {
      3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
      35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227};
  static constexpr std::array<int, 28> kExtra = {
      0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
      3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
  // clang-format on
  if (length == 258) {
    FixedSymbol(bits, 285);
  } else {
    std::size_t code = kBase.size() - 1;
    while (kBase[code] > length) --code;
    FixedSymbol(bits, 257 + static_cast<int>(code));
    bits.Bits(static_cast<std::uint32_t>(length - kBase[code]), kExtra[code]);
  }
  bits.Code(0, 5);  // distance code 0: distance 1, no extra bits
}

}  // namespace

struct DeflateStream::Zlib {
  z_stream stream{};
  bool open = false;
  ~Zlib() {
    if (open) deflateEnd(&stream);
  }
};

DeflateStream::DeflateStream() : zlib_(std::make_unique<Zlib>()) {
  // Raw Deflate: the zlib header and checksum are this class's own, so
  // that the zero runs it writes itself are counted in the checksum.
  if (deflateInit2(&zlib_->stream, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw host::DosError(host::ErrorCode::kOutOfMemory, "picture compressor");
  }
  zlib_->open = true;
}

DeflateStream::~DeflateStream() = default;

void DeflateStream::Begin() {
  deflateReset(&zlib_->stream);
  adler_ = 1;
  // CMF: Deflate with a 32 KB window; FLG: fastest compression, and the
  // check bits that make CMF * 256 + FLG a multiple of 31.
  out_.push_back(static_cast<char>(0x78));
  out_.push_back(static_cast<char>(0x01));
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

void DeflateStream::Write(const std::uint8_t* bytes, std::size_t count) {
  adler_ = static_cast<std::uint32_t>(adler32_z(adler_, bytes, count));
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
  if (count < kLeastZeroRun) {
    static constexpr std::array<std::uint8_t, kLeastZeroRun> kZeros{};
    Write(kZeros.data(), static_cast<std::size_t>(count));
    return;
  }
  // The checksum of `count` zeros: its first sum stays 1, its second grows
  // by 1 for each byte.
  const auto zeros_adler = static_cast<uLong>(((count % kAdlerBase) << 16) | 1u);
  adler_ = static_cast<std::uint32_t>(adler32_combine64(adler_, zeros_adler, static_cast<z_off64_t>(count)));
  // A full flush ends the compressor's output on a byte and makes it
  // forget what came before, so that nothing it writes afterwards refers
  // back over the bytes written here.
  Deflate(Z_FULL_FLUSH);
  BitWriter bits(out_);
  bits.Bits(0, 1);  // not the last block
  bits.Bits(1, 2);  // fixed Huffman codes
  FixedSymbol(bits, 0);
  std::uint64_t left = count - 1;
  for (; left >= 258; left -= 258) RepeatLastByte(bits, 258);
  if (left >= 3) {
    RepeatLastByte(bits, static_cast<int>(left));
  } else {
    for (; left > 0; --left) FixedSymbol(bits, 0);
  }
  FixedSymbol(bits, 256);  // end of block
  // An empty stored block brings the stream back to a whole byte, where the
  // compressor goes on.
  bits.Bits(0, 3);
  bits.ToByte();
  out_.append("\x00\x00\xFF\xFF", 4);
}

void DeflateStream::End() {
  zlib_->stream.avail_in = 0;
  Deflate(Z_FINISH);
  for (int shift = 24; shift >= 0; shift -= 8) out_.push_back(static_cast<char>((adler_ >> shift) & 0xFF));
}

}  // namespace preview
