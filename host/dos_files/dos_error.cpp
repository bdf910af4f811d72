/*
 * Turns errno values into DosError exceptions. Several values share one error number, so the
 * number alone doesn't tell them apart; ThrowErrno also puts the system's own text in the message.
 */
#include "host/dos_files/dos_error.h"

#include <cerrno>
#include <cstring>

namespace host {

DosError::DosError(ErrorCode code, const std::string& what) : std::runtime_error(what), code_(code) {}

ErrorCode ErrorFromErrno(int errno_value) {
  switch (errno_value) {
    case ENOENT:
      return ErrorCode::kFileNotFound;
    case ENOTDIR:
      return ErrorCode::kPathNotFound;
    // A used-up quota and a file over the size limit are reported like a full disk.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ErrorCode::kDiskFull;
    case EMFILE:
    case ENFILE:
      return ErrorCode::kTooManyFiles;
    case EACCES:
    case EROFS:
    case EPERM:
      return ErrorCode::kPermissionDenied;
    case EIO:
      return ErrorCode::kDeviceIoError;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return ErrorCode::kBadFileName;
    case EEXIST:
    case ENOTEMPTY:
      return ErrorCode::kFileAlreadyExists;
    case EISDIR:
    case ELOOP:
    case EXDEV:
      return ErrorCode::kPathFileAccessError;
    case ENOMEM:
      return ErrorCode::kOutOfMemory;
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
      return ErrorCode::kDiskNotReady;
    case EBUSY:
    case ETXTBSY:
      return ErrorCode::kDeviceUnavailable;
    case EBADF:
      return ErrorCode::kBadFileNameOrNumber;
    // Any value not listed, 0 included, still gets a valid code.
    default:
      return ErrorCode::kDeviceIoError;
  }
}

// With ENOENT and "open X" the exception carries number 53 and a message that starts with "open X:
// ".
void ThrowErrno(int errno_value, const std::string& what) {
  throw DosError(ErrorFromErrno(errno_value), what + ": " + std::strerror(errno_value));
}

}  // namespace host
