#pragma once

#include <functional>
#include <new>
#include <string>

#include "host/dos_files/dos_error.h"
#include "querno/screen/ui.h"

namespace querno {

// The message box text for a numbered error: the generic "Program error has
// occurred. Error 53 at line 0...Press any key." or the text kept for the
// numbers the user can do something about (14, 61, 67, 70, 71, 64, 68, 75,
// 76). The program keeps no numbered lines, so `line` is 0 unless a caller
// knows a better location.
std::string ErrorMessage(int number, double line = 0);

// What failed, for the row under the message: the operation, the file or
// device and the reason ("open NORMAL.FNT: No such file or directory"), cut
// at its start to fit the box.
std::string ErrorDetail(const host::DosError& error);

// The text left on the screen when memory runs out.
inline constexpr const char* kOutOfMemoryMessage = "Insufficient memory to run Querno.";

// What ErrorTrap asks of the rest of the program. Either may be empty.
struct ErrorTrapActions {
  // Closes every file still open. Run after errors 70 and 71, before the
  // message, under a handler of its own: a failure while closing is not
  // reported (the disk that is not ready fails again at the next close).
  std::function<void()> close_files;
  // Gives back the print run's page memory (its page lines and wrap
  // position), so that a run abandoned by the error holds nothing.
  std::function<void()> release_page_memory;
};

// The program's one handler of numbered errors, called from the main loop's
// catch. It beeps, shows the error's message with what failed (ErrorDetail)
// on the row below it, waits for a key and puts the
// screen back, then returns: the caller goes on at MainMenu, which closes
// all files and redraws the menu. Error 7 (out of memory) instead clears the
// screen, leaves "Insufficient memory to run Querno." on it, shows the
// cursor and throws ProgramEnd (status 1) without waiting.
// A numbered error raised while the message is up is handled in its place,
// with its own message.
void ErrorTrap(Ui& ui, const host::DosError& error, const ErrorTrapActions& actions = {});

// std::bad_alloc, wherever it comes from, is error 7.
host::DosError OutOfMemoryError(const std::bad_alloc& failure);

}  // namespace querno
