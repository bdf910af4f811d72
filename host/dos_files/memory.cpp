#include "host/dos_files/memory.h"

#include <malloc.h>

namespace host {

namespace {

constexpr int kLargeBlockBytes = 128 * 1024;

}  // namespace

void GiveLargeBlocksBack() {
  // A fixed threshold turns glibc's moving one off.
  mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
}

}  // namespace host
