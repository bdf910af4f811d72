#pragma once

// The promise checks of the fuzz targets: a broken one aborts at once, so
// that libFuzzer reports it as a crash with the input that caused it (and
// unlike assert() it stays in release builds).

#include <cstdlib>

namespace fuzz {

inline void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace fuzz
