/*
 * Translates error numbers in two steps, from host errno to DOS error and from there to the
 * run-time I/O number, with ioResultFromErrno joining the two. The functions hold no state, and
 * errorText takes its wording from the table in fatal.cpp.
 */
#include "platform/dos/errors.h"

#include <cerrno>

#include "platform/dos/fatal.h"

namespace dos {

int dosErrorFromErrno(int err) {
  switch (err) {
    case 0: return kErrNone;
    // ENOENT does not tell whether the file or a directory on the way is missing; callers that
    // mean a directory, such as removeDirectory, turn it into 3 themselves.
    case ENOENT: return kErrFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kErrPathNotFound;
    case EMFILE:
    case ENFILE: return kErrTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY: return kErrAccessDenied;
    case EBADF: return kErrInvalidHandle;
    case ENOMEM: return kErrNotEnoughMemory;
    case E2BIG: return kErrBadEnvironment;
    case ENOEXEC: return kErrBadFormat;
    case EINVAL: return kErrInvalidData;
    case EXDEV: return kErrNotSameDevice;
    case EROFS: return kErrWriteProtect;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return kErrDriveNotReady;
    case ESPIPE: return kErrSeek;
    case EIO: return kErrGeneralFailure;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kErrDiskFull;
    case EEXIST: return kErrFileExists;
    default: return kErrGeneralFailure;
  }
}

int ioResultFromDosError(int dosError) {
  // The range check keeps neighbours out: 21 becomes 152, while 18 and 32 pass unchanged.
  if (dosError >= kErrWriteProtect && dosError <= kErrGeneralFailure) return dosError + 131;
  if (dosError == kErrDiskFull) return kIoDiskWrite;
  return dosError;
}

int ioResultFromErrno(int err) { return ioResultFromDosError(dosErrorFromErrno(err)); }

std::string errorText(int code) { return runtimeErrorText(code); }

}  // namespace dos
