#pragma once

#include <string>
#include <string_view>

#include "host/dos_files/dos_files.h"

namespace host {

// The name of standard input as a text file.
inline constexpr std::string_view kStandardInputName = "-";

// True for "-" and for a name of something that is read once from its
// start to its end: a FIFO, a character device, a pipe (/dev/stdin when
// standard input is one, <(command)). A regular file or a directory is not.
bool IsStreamText(std::string_view name);

// A text that cannot be read at positions, made readable at positions: the
// stream `name` ("-": standard input) is read to its end into a scratch file
// without a name (as SpoolDescriptor does). Failures throw DosError.
InputFile SpoolText(std::string_view name);

// The same for what the open descriptor `fd` delivers (the CUPS filter's
// standard input); `what` names it in errors. The scratch file is one in
// TMPDIR (default /tmp) that has no name, so nothing is left behind however
// the program ends; where TMPDIR can hold no file (a filter run by the
// scheduler may have no folder it can write), an anonymous file in memory.
// A regular file read from its start is read where it is. The descriptor
// stays open.
InputFile SpoolDescriptor(int fd, const std::string& what);

}  // namespace host
