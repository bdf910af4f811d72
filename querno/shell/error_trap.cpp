#include "querno/shell/error_trap.h"

#include "querno/screen/keyboard.h"
#include "querno/screen/program_end.h"
#include "querno/screen/screen.h"
#include "querno/screen/text.h"

namespace querno {

namespace {

using host::ErrorCode;

// A console that fails on every read would otherwise keep the handler
// showing messages for ever; past this many errors in a row the last one is
// passed on to the caller.
constexpr int kMostErrorsInARow = 8;

// The row of a message box's text (ShowMessage with no row offset), and
// the longest text a box holds on the screen.
constexpr int kMessageTextRow = 12;
constexpr std::size_t kLongestDetail = 74;

void CloseFilesQuietly(const ErrorTrapActions& actions) {
  if (!actions.close_files) return;
  try {
    actions.close_files();
  } catch (const host::DosError&) {
    // The message about the disk is already chosen; the main menu closes the
    // files again and reports a disk that is still not ready.
  }
}

[[noreturn]] void EndOutOfMemory(Ui& ui) {
  ClearScreen(ui);
  ShowMessage(ui, kOutOfMemoryMessage);
  ShowCursor(ui);
  Flush(ui);
  throw ProgramEnd{1, kOutOfMemoryMessage};
}

// One error, from the beep to the restored screen.
void HandleOne(Ui& ui, const host::DosError& error, const ErrorTrapActions& actions) {
  Beep(ui);
  if (error.code() == ErrorCode::kOutOfMemory) EndOutOfMemory(ui);
  const std::string message = ErrorMessage(error.number());
  const std::string detail = ErrorDetail(error);
  if (error.code() == ErrorCode::kPermissionDenied || error.code() == ErrorCode::kDiskNotReady) {
    CloseFilesQuietly(actions);
  }
  // The message, and on the box's next row what failed; the box is as wide
  // as the longer of the two.
  std::string shown = message;
  if (detail.size() > shown.size()) shown.resize(detail.size(), ' ');
  const int detail_row = kMessageTextRow + ui.message_row_offset + 1;
  ShowMessage(ui, shown);
  if (!detail.empty())
    PrintAtIn(ui, detail_row, (78 - static_cast<int>(shown.size())) / 2 + 1, Role::kMessage, detail);
  HideCursor(ui);
  WaitForAnyKey(ui);
  RestoreScreenArea(ui);
  if (actions.release_page_memory) actions.release_page_memory();
}

}  // namespace

std::string ErrorDetail(const host::DosError& error) {
  std::string detail = error.what();
  // The end names the file and the reason; a long path loses its start.
  if (detail.size() > kLongestDetail) detail = "..." + detail.substr(detail.size() - (kLongestDetail - 3));
  return detail;
}

std::string ErrorMessage(int number, double line) {
  switch (static_cast<ErrorCode>(number)) {
    case ErrorCode::kOutOfStringSpace:
      return "The page is too large to print with Querno. Press a key.";
    case ErrorCode::kDiskFull:
      return "Sorry, the disk is full. Can't save...Press a key.";
    case ErrorCode::kTooManyFiles:
      return "Too many files open...Press a key.";
    case ErrorCode::kPermissionDenied:
    case ErrorCode::kDiskNotReady:
      return "Disk not ready or write protected...Correct and press any key.";
    case ErrorCode::kBadFileName:
    case ErrorCode::kDeviceUnavailable:
    case ErrorCode::kPathFileAccessError:
    case ErrorCode::kPathNotFound:
      return "Path was not found. Press a key.";
    default:
      break;
  }
  return "Program error has occurred. Error" + NumberText(number) + " at line" +
         NumberText(RoundHalfEven(line)) + "...Press any key.";
}

void ErrorTrap(Ui& ui, const host::DosError& error, const ErrorTrapActions& actions) {
  host::DosError current = error;
  for (int errors = 1;; ++errors) {
    try {
      HandleOne(ui, current, actions);
      return;
    } catch (const host::DosError& next) {
      if (errors >= kMostErrorsInARow) throw;
      RestoreScreenArea(ui);
      current = next;
    } catch (const std::bad_alloc& failure) {
      if (errors >= kMostErrorsInARow) throw;
      RestoreScreenArea(ui);
      current = OutOfMemoryError(failure);
    }
  }
}

host::DosError OutOfMemoryError(const std::bad_alloc& failure) {
  return host::DosError(ErrorCode::kOutOfMemory, failure.what());
}

}  // namespace querno
