// DOS error numbers and run-time I/O error numbers, and how host errors map onto them.
//
// Two families of numbers are in use:
// - DOS error numbers, as the DOS services return them (2 file not found, 3 path not found,
//   5 access denied, 18 no more files, 19..31 the critical errors of the disk driver, ...);
// - run-time I/O error numbers, as IOResult reports them: the DOS numbers 2..18 unchanged, plus
//   100 (disk read error: a read ran past the end of the file), 101 (disk write error: the disk
//   is full), 102..106 (misuse of a file variable) and 150..162 (the critical errors 19..31,
//   shifted by 131: 150 write-protected, 152 drive not ready, 154 CRC error, 156 seek error,
//   158 sector not found, ...).
// The texts of both are runtimeErrorText() in fatal.h.
#pragma once

#include <string>

namespace dos {

// DOS error numbers.
inline constexpr int kErrNone = 0;
inline constexpr int kErrInvalidFunction = 1;
inline constexpr int kErrFileNotFound = 2;
inline constexpr int kErrPathNotFound = 3;
inline constexpr int kErrTooManyOpenFiles = 4;
inline constexpr int kErrAccessDenied = 5;
inline constexpr int kErrInvalidHandle = 6;
inline constexpr int kErrNotEnoughMemory = 8;
inline constexpr int kErrBadEnvironment = 10;
inline constexpr int kErrBadFormat = 11;
inline constexpr int kErrInvalidAccessCode = 12;
inline constexpr int kErrInvalidData = 13;
inline constexpr int kErrInvalidDrive = 15;
inline constexpr int kErrCurrentDirectory = 16;  // cannot remove the current directory
inline constexpr int kErrNotSameDevice = 17;     // rename across drives
inline constexpr int kErrNoMoreFiles = 18;
inline constexpr int kErrWriteProtect = 19;      // critical errors 19..31
inline constexpr int kErrUnknownUnit = 20;
inline constexpr int kErrDriveNotReady = 21;
inline constexpr int kErrCrc = 23;
inline constexpr int kErrSeek = 25;
inline constexpr int kErrSectorNotFound = 27;
inline constexpr int kErrWriteFault = 29;
inline constexpr int kErrReadFault = 30;
inline constexpr int kErrGeneralFailure = 31;
inline constexpr int kErrSharingViolation = 32;
inline constexpr int kErrDiskFull = 39;
inline constexpr int kErrFileExists = 80;
inline constexpr int kErrCannotMake = 82;

// Run-time I/O error numbers (beyond the DOS numbers 2..18, which IOResult reports unchanged).
inline constexpr int kIoDiskRead = 100;
inline constexpr int kIoDiskWrite = 101;
inline constexpr int kIoFileNotAssigned = 102;
inline constexpr int kIoFileNotOpen = 103;
inline constexpr int kIoNotOpenForInput = 104;
inline constexpr int kIoNotOpenForOutput = 105;
inline constexpr int kIoInvalidNumber = 106;
inline constexpr int kIoWriteProtected = 150;
inline constexpr int kIoUnknownUnit = 151;
inline constexpr int kIoDriveNotReady = 152;
inline constexpr int kIoCrc = 154;
inline constexpr int kIoSeek = 156;
inline constexpr int kIoSectorNotFound = 158;
inline constexpr int kIoHardwareFailure = 162;

// The DOS error number for a host errno value (ENOENT 2, ENOTDIR 3, EMFILE 4, EACCES 5,
// EROFS 19, ENOSPC 39, EEXIST 80, ...); 0 for 0; unknown values give 31 (general failure).
int dosErrorFromErrno(int err);

// The run-time I/O error number for a DOS error number: the critical errors 19..31 become
// 150..162, disk full becomes 101; everything else stays as it is.
int ioResultFromDosError(int dosError);

// The run-time I/O error number for a host errno value (both steps above).
int ioResultFromErrno(int err);

// The system's text for a DOS or run-time error number (runtimeErrorText of fatal.h).
std::string errorText(int code);

}  // namespace dos
