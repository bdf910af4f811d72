#pragma once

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
// stream `name` ("-": standard input) is read to its end into a scratch
// file in TMPDIR (default /tmp) that has no name, so nothing is left behind
// however the program ends. Standard input that is a regular file, read
// from its start, is read where it is. Failures throw DosError.
InputFile SpoolText(std::string_view name);

}  // namespace host
