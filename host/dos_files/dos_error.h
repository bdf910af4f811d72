#pragma once

#include <stdexcept>
#include <string>

namespace host {

// The numbered errors that failing file, disk, device and memory operations
// report. The numbers are the ones the error handler's messages are keyed on.
enum class ErrorCode : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kDivisionByZero = 11,
  kOutOfStringSpace = 14,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// Thrown by every host operation that fails; caught once, by the program's
// error handler.
class DosError : public std::runtime_error {
 public:
  DosError(ErrorCode code, const std::string& what);
  ErrorCode code() const { return code_; }
  int number() const { return static_cast<int>(code_); }

 private:
  ErrorCode code_;
};

// The error number for an errno value (ENOENT 53, ENOSPC 61, EROFS 70, ...).
ErrorCode ErrorFromErrno(int errno_value);

// Throws the DosError for errno_value; `what` names the operation and file.
[[noreturn]] void ThrowErrno(int errno_value, const std::string& what);

}  // namespace host
