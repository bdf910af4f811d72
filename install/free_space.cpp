/*
 * Range and existence checks come first, so the file services are asked only about a drive that
 * exists.
 */
#include "install/free_space.h"

#include <string>

#include "host/dos_files/dos_drives.h"
#include "host/dos_files/dos_files.h"

namespace install {

std::int64_t FreeSpace(int drive_number) {
  if (drive_number < 1 || drive_number > 26) return -1;
  // With the range checked, 3 gives 'C' and 26 gives 'Z', never beyond.
  const char letter = static_cast<char>('A' + drive_number - 1);
  if (!host::DriveExists(letter)) return -1;
  return host::FreeSpace(std::string(1, letter) + ":");
}

}  // namespace install
