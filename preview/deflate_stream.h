#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace preview {

// One zlib stream (RFC 1950) of fast Deflate (zlib level 1), for the
// pictures of the PDF and PNG files. Long runs of zero bytes (bare paper)
// cost next to nothing: they are written as a block of the stream's own
// that repeats one zero byte, about 13 bits for every 258 bytes, without
// going through the compressor.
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
  // Ends the stream: the last compressed bytes and the checksum.
  void End();

  std::string& output() { return out_; }

 private:
  void Deflate(int flush);

  struct Zlib;
  std::unique_ptr<Zlib> zlib_;
  std::string out_;
  std::uint32_t adler_ = 1;
};

}  // namespace preview
