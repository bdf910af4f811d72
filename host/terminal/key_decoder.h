#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// How long a terminal gets to finish an escape sequence. A lone ESC that is
// not followed by more bytes within this time is the Esc key.
inline constexpr std::chrono::milliseconds kEscapeTimeout{50};

struct DecodedKeys {
  // Key codes of host/keys.h, in the order the bytes came.
  std::vector<int> keys;
  // The bytes left over begin a sequence that is not complete yet (a lone
  // ESC, "ESC [ 1 ;", half a UTF-8 character): wait up to kEscapeTimeout for
  // more, then call Decode with timed_out set.
  bool incomplete = false;
};

// Turns the bytes a terminal sends for key presses into key codes: the
// character code, or 256 + the PC scan code. A pure parser: it never reads
// the terminal and never throws; bytes it does not understand are consumed
// and dropped. It knows the xterm family (CSI and SS3 forms, with modifier
// parameters), the Linux console, rxvt, screen and tmux.
class KeyDecoder {
 public:
  // The longest escape sequence kept while waiting for its end. A longer
  // one is dropped whole, including the bytes of it that arrive later.
  static constexpr std::size_t kMaxSequence = 32;

  void Feed(std::string_view bytes) { pending_.append(bytes); }

  // The keys of every complete sequence among the bytes fed so far. With
  // timed_out set, an incomplete prefix at the end is settled too: a lone
  // ESC is Esc, ESC O is Alt+O, anything else is dropped.
  DecodedKeys Decode(bool timed_out);

  // Bytes fed and not decoded yet; at most kMaxSequence after Decode.
  std::size_t pending_size() const { return pending_.size(); }

 private:
  std::string pending_;
  // The rest of an over-long escape sequence is being skipped.
  bool discarding_ = false;
};

// All keys of a complete byte string, as if the terminal then fell silent.
std::vector<int> DecodeKeys(std::string_view bytes);

}  // namespace host
