#pragma once

#include <cstdint>

namespace install {

// Free bytes on a drive (1 = A:, 2 = B:, ...), or -1 when the drive does
// not exist or its file system cannot be asked. Kept in 64 bits: a Linux
// file system easily holds more than a signed 32-bit count.
std::int64_t FreeSpace(int drive_number);

}  // namespace install
