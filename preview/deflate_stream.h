#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace preview {

// One zlib stream (RFC 1950) for the pictures of the PDF and PNG files.
// Rows full of ink go through fast Deflate (zlib level 1). Bare paper and
// rows with little ink cost next to nothing: they are written as blocks of
// the stream's own, with the fixed codes of RFC 1951 (3.2.6), a literal
// for each byte of ink and a repeat of the byte before for each run (about
// 13 bits for every 258 bytes of bare paper), without going through the
// compressor; their cost is that of their ink, not of their length.
//
// The compressed bytes gather in output(); the owner takes them away as it
// likes (output().clear()). Failures throw host::DosError (out of memory).
class DeflateStream {
 public:
  DeflateStream();
  ~DeflateStream();
  DeflateStream(const DeflateStream&) = delete;
  DeflateStream& operator=(const DeflateStream&) = delete;

  // Starts a new stream (the header goes into output()).
  void Begin();
  void Write(const std::uint8_t* bytes, std::size_t count);
  void WriteZeros(std::uint64_t count);
  // `count` bytes of which only the pieces of `piece_bytes` bytes (a
  // multiple of 8) marked in `pieces` may be other than 0: piece q is bytes
  // piece_bytes * q on, marked by bit q % 64 of pieces[q / 64]. Written as
  // the stream's own block, for the cost of the marked pieces.
  void WriteSparse(const std::uint8_t* bytes, std::size_t count, const std::uint64_t* pieces,
                   std::size_t piece_bytes);
  // `count` rows of `row_bytes` bytes, one after another, each with a mask
  // of its pieces as WriteSparse() takes it (`piece_words` words a row),
  // and each after `prefix` zero bytes (a PNG row's filter byte): through
  // the compressor when they hold much ink, else as WriteSparse() writes
  // them.
  void WriteRows(const std::uint8_t* rows, int count, std::size_t row_bytes, const std::uint64_t* pieces,
                 std::size_t piece_words, std::size_t piece_bytes, std::size_t prefix);
  // Ends the stream: the last compressed bytes and the checksum.
  void End();

  std::string& output() { return out_; }

 private:
  enum class Mode : std::uint8_t {
    kIdle,  // at a byte, nothing held back
    kZlib,  // the compressor holds bytes back
    kOwn,   // a block of the stream's own is open
  };
  void Deflate(int flush);
  void ToZlib();
  void ToOwn();
  void CloseOwnBlock();
  // The stream's own block: zeros, and runs of the byte before.
  void OwnZeros(std::uint64_t count);
  void Literal(std::uint8_t byte);
  void FlushRun();
  void FlushLongRun();  // more than 258
  void Bits(std::uint32_t value, int count);
  void SpillBits();
  void BitsToByte();

  struct OwnBlock;
  struct Zlib;
  std::unique_ptr<Zlib> zlib_;
  std::string out_;
  std::string rows_;  // rows with their prefixes, for the compressor
  Mode mode_ = Mode::kIdle;
  bool zlib_reset_ = false;  // the compressor has been reset for this stream
  // The checksum's two sums (RFC 1950, 9).
  std::uint32_t sum1_ = 1;
  std::uint32_t sum2_ = 0;
  // The last byte of the stream so far, once there is one, and how many
  // more of it are still to be written.
  bool have_last_ = false;
  std::uint8_t last_ = 0;
  std::uint64_t run_ = 0;
  // Bits not yet whole bytes, the first in the lowest bit.
  std::uint64_t bit_buffer_ = 0;
  int bit_count_ = 0;
};

}  // namespace preview
