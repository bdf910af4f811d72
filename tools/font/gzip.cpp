#include "tools/font/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace querno::font_tool {

bool IsGzip(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
         static_cast<unsigned char>(bytes[1]) == 0x8B;
}

std::optional<std::string> Gunzip(std::string_view bytes, std::size_t limit, GunzipFault* fault) {
  GunzipFault ignored = GunzipFault::kNone;
  GunzipFault& why = fault != nullptr ? *fault : ignored;
  why = GunzipFault::kNone;
  // Font files are far below 4 GiB; anything larger is refused rather than fed in pieces.
  if (bytes.size() > 0xFFFFFFFFu) {
    why = GunzipFault::kTooLarge;
    return std::nullopt;
  }
  z_stream stream{};
  // 15 + 16: a gzip wrapper, not zlib.
  if (inflateInit2(&stream, 15 + 16) != Z_OK) {
    why = GunzipFault::kDamaged;
    return std::nullopt;
  }
  // zlib does not write through next_in; the cast only drops const.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  std::string out;
  std::array<unsigned char, 16384> buffer{};
  bool ended = false;
  while (true) {
    stream.next_out = buffer.data();
    stream.avail_out = static_cast<uInt>(buffer.size());
    const int status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - stream.avail_out);
    if (out.size() > limit) break;
    if (status == Z_STREAM_END) {
      ended = true;
      const std::string_view rest = bytes.substr(bytes.size() - stream.avail_in);
      // Another member may follow; anything else after the end is ignored.
      if (!IsGzip(rest) || inflateReset(&stream) != Z_OK) break;
      ended = false;
      continue;
    }
    if (stream.avail_in == 0 && stream.avail_out != 0) break;  // truncated
  }
  inflateEnd(&stream);
  if (out.size() > limit) {
    why = GunzipFault::kTooLarge;
    return std::nullopt;
  }
  if (!ended) {
    why = GunzipFault::kDamaged;
    return std::nullopt;
  }
  return out;
}

}  // namespace querno::font_tool
