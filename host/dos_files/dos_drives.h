#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

// The drive letters that QUERNO_DRIVES names ("A=/media/floppy,C=/home/me"
// gives A and C), upper case, in the order given; none when it is unset.
std::vector<char> MappedDrives();

// True for a letter A..Z (either case) whose root (DriveRoot) is an existing
// directory. While QUERNO_DRIVES is set only the letters it names exist, so
// that a typing slip does not send files to the unmapped default "/".
bool DriveExists(char drive);

// An absolute Linux path in DOS form when it lies inside the root of a drive
// that QUERNO_DRIVES names (the drive with the longest root wins, the first
// named on a tie): with A=/media/floppy, "/media/floppy/disk1" gives
// "A:\disk1" and "/media/floppy" gives "A:\". Symbolic links are resolved
// on both sides before comparing. Other paths come back unchanged.
std::string ToDosPath(std::string_view path);

}  // namespace host
