// libFuzzer target for the key decoder: any bytes, fed in pieces of any
// size, with the time-out running out at any point. It must not crash,
// must give only valid key codes, and must keep no more than one escape
// sequence's worth of bytes pending.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/terminal/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  host::KeyDecoder decoder;
  std::size_t pos = 0;
  while (pos < size) {
    // The first byte of each piece says how long the piece is and whether
    // the terminal falls silent after it.
    const std::uint8_t control = data[pos++];
    const std::size_t length = std::min<std::size_t>(1 + (control & 0x3F), size - pos);
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(data + pos), length));
    pos += length;
    const host::DecodedKeys decoded = decoder.Decode((control & 0x40) != 0);
    for (int key : decoded.keys) {
      if (key <= 0 || key > 511) std::abort();
    }
    if (decoder.pending_size() > host::KeyDecoder::kMaxSequence) std::abort();
    if (decoded.incomplete && decoder.pending_size() == 0) std::abort();
  }
  decoder.Decode(true);
  if (decoder.pending_size() != 0) std::abort();
  return 0;
}
