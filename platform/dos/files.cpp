/*
 * Carries out DOS-style file work on host files: DOS paths go through detail::resolve to a host
 * path, POSIX calls do the work, and errno values come back as DOS error numbers. File wraps one
 * descriptor, the name functions work on paths, and AtomicFile writes a temporary file that
 * replaces its target only on commit. RecordFile and TextFile sit on File and return no error
 * codes; they turn DOS numbers into run-time I/O numbers and pass them to raiseIoError. That
 * either ends the program or leaves one pending result shared by all file variables, and while it
 * is pending their operations do nothing until ioResult() fetches it.
 */
#include "platform/dos/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/dos/attributes.h"
#include "platform/dos/drives_internal.h"
#include "platform/dos/errors.h"
#include "platform/dos/fatal.h"
#include "platform/dos/program.h"

namespace dos {
namespace {

// Picks between the two "missing" errors: 2 when the directory is there but the name is not, 3
// when the directory itself is missing.
int missingError(const detail::Resolved& r) {
  return r.path.parentExists ? kErrFileNotFound : kErrPathNotFound;
}

// Reads the DOS stamp as local time. struct tm counts years from 1900 and months from 0, so March
// 1995 becomes tm_year 95 and tm_mon 2.
std::time_t toHostTime(std::uint16_t date, std::uint16_t time) {
  const DateTime t = unpackDosDateTime(date, time);
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  // A DOS stamp has no daylight-saving flag; -1 makes mktime work it out for that date. A 0 here
  // would shift summer stamps by an hour in zones that have summer time.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

}  // namespace

// The reverse of toHostTime, also in local time, so that a stamp set through setTime reads back as
// the same wall-clock time.
void detail::fromHostTime(std::time_t secs, std::uint16_t& date, std::uint16_t& time) {
  std::tm tm{};
  localtime_r(&secs, &tm);
  DateTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  if (t.year < 1980) t = DateTime{};  // DOS cannot show an earlier stamp
  date = packDosDate(t);
  time = packDosTime(t);
}

// ---- File ------------------------------------------------------------------------------------

File::~File() {
  // The result of this close is lost; a caller that must know about a late write error calls
  // close() itself first.
  if (fd_ >= 0) ::close(fd_);
}

// The source gives up its descriptor (-1), so that exactly one File closes it.
File::File(File&& other) noexcept : fd_(other.fd_), host_(std::move(other.host_)) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
  // Without this test a self-assignment would close the descriptor it is about to keep.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    host_ = std::move(other.host_);
    other.fd_ = -1;
  }
  return *this;
}

// Common path of open, create and createNew. A file already open here is closed first, so a failed
// call leaves this File closed. The checks run before ::open because the host would not answer as
// DOS does: opening a directory for reading succeeds on the host, for example, but must give 5
// here.
int File::openHost(const std::string& dosPath, int flags, bool mustExist) {
  if (fd_ >= 0) close();
  detail::Resolved r;
  int e = detail::resolve(dosPath, r);
  if (e != 0) return e;
  if (r.components.empty()) return kErrAccessDenied;  // the root directory itself
  // O_TRUNC counts as writing whatever the access mode, since it changes the file's contents.
  const bool writing = (flags & O_ACCMODE) != O_RDONLY || (flags & O_TRUNC) != 0;
  if (r.path.exists) {
    struct stat st{};
    if (::stat(r.path.host.c_str(), &st) != 0) return dosErrorFromErrno(errno);
    if (S_ISDIR(st.st_mode)) return kErrAccessDenied;
    // Comes after the directory test, so createNew on an existing directory gives 5, and on an
    // existing file 80.
    if ((flags & O_EXCL) != 0) return kErrFileExists;
    if (writing && isReadOnlyMode(st.st_mode)) return kErrAccessDenied;
  } else {
    if (mustExist || !r.path.parentExists) return missingError(r);
  }
  int fd;
  do {
    fd = ::open(r.path.host.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int err = errno;
    // The name can vanish between resolve and ::open; ENOENT is then reported by the same rule as
    // a name that was missing from the start.
    if (err == ENOENT) return missingError(r);
    return dosErrorFromErrno(err);
  }
  fd_ = fd;
  host_ = r.path.host;
  return 0;
}

int File::open(const std::string& dosPath, OpenMode mode) {
  const int flags = mode == OpenMode::Read ? O_RDONLY : mode == OpenMode::Write ? O_WRONLY : O_RDWR;
  return openHost(dosPath, flags, true);
}

int File::create(const std::string& dosPath) { return openHost(dosPath, O_RDWR | O_CREAT | O_TRUNC, false); }

// The mark is cleared first, so after a failure it names no file. The hold object lives until the
// function returns and so covers both the creation and the marking. mark() gets host_, which
// create has just set, and is therefore called only on success.
int File::createTemporary(const std::string& dosPath, TemporaryFileMark& mark) {
  mark.clear();
  const EndingSignalsHeld held;
  const int e = create(dosPath);
  if (e == 0) mark.mark(host_);
  return e;
}

int File::createNew(const std::string& dosPath) {
  const int e = openHost(dosPath, O_RDWR | O_CREAT | O_EXCL, false);
  return e;
}

// On Linux /proc/self/exe leads to the running executable itself, whatever name it was started by;
// host_ gets the path separately, from programHostPath().
int File::openProgramFile() {
  if (fd_ >= 0) close();
  int fd;
  do {
    fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno == ENOENT ? kErrFileNotFound : dosErrorFromErrno(errno);
  fd_ = fd;
  host_ = programHostPath();
  return 0;
}

// Repeats ::read until n bytes have arrived or the file ends, as one call may deliver fewer. The
// end of the file is not an error: the result is 0 with got < n. After an error got still counts
// the bytes read before it.
int File::read(void* buf, std::size_t n, std::size_t& got) {
  got = 0;
  if (fd_ < 0) return kErrInvalidHandle;
  auto* p = static_cast<unsigned char*>(buf);
  while (got < n) {
    const ssize_t k = ::read(fd_, p + got, n - got);
    if (k < 0) {
      if (errno == EINTR) continue;
      // A handle open for writing only cannot be read: access denied, as on DOS.
      return errno == EIO ? kErrReadFault : errno == EBADF ? kErrAccessDenied : dosErrorFromErrno(errno);
    }
    if (k == 0) break;
    got += static_cast<std::size_t>(k);
  }
  return 0;
}

// Repeats ::write until everything is out. On an error written tells how much went out before it,
// which blockWrite uses to count whole records.
int File::write(const void* buf, std::size_t n, std::size_t& written) {
  written = 0;
  if (fd_ < 0) return kErrInvalidHandle;
  const auto* p = static_cast<const unsigned char*>(buf);
  while (written < n) {
    const ssize_t k = ::write(fd_, p + written, n - written);
    if (k < 0) {
      if (errno == EINTR) continue;
      return errno == EIO ? kErrWriteFault : errno == EBADF ? kErrAccessDenied : dosErrorFromErrno(errno);
    }
    // No progress without an errno is taken as a full disk; going round again could loop forever.
    if (k == 0) return kErrDiskFull;
    written += static_cast<std::size_t>(k);
  }
  return 0;
}

int File::seek(std::uint64_t pos) {
  if (fd_ < 0) return kErrInvalidHandle;
  // A larger value would turn negative in the signed off_t. A position past the end is accepted;
  // the file grows only when something is written there.
  if (pos > static_cast<std::uint64_t>(INT64_MAX)) return kErrSeek;
  if (::lseek(fd_, static_cast<off_t>(pos), SEEK_SET) < 0) return dosErrorFromErrno(errno);
  return 0;
}

int File::position(std::uint64_t& pos) const {
  pos = 0;
  if (fd_ < 0) return kErrInvalidHandle;
  const off_t p = ::lseek(fd_, 0, SEEK_CUR);
  if (p < 0) return dosErrorFromErrno(errno);
  pos = static_cast<std::uint64_t>(p);
  return 0;
}

int File::size(std::uint64_t& out) const {
  out = 0;
  if (fd_ < 0) return kErrInvalidHandle;
  struct stat st{};
  if (::fstat(fd_, &st) != 0) return dosErrorFromErrno(errno);
  out = static_cast<std::uint64_t>(st.st_size);
  return 0;
}

// Makes the current position the end of the file. With the position beyond the end, ftruncate
// lengthens the file with zero bytes instead.
int File::truncate() {
  if (fd_ < 0) return kErrInvalidHandle;
  const off_t p = ::lseek(fd_, 0, SEEK_CUR);
  if (p < 0) return dosErrorFromErrno(errno);
  if (::ftruncate(fd_, p) != 0) return dosErrorFromErrno(errno);
  return 0;
}

int File::getTime(std::uint16_t& date, std::uint16_t& time) const {
  date = time = 0;
  if (fd_ < 0) return kErrInvalidHandle;
  struct stat st{};
  if (::fstat(fd_, &st) != 0) return dosErrorFromErrno(errno);
  detail::fromHostTime(st.st_mtime, date, time);
  return 0;
}

int File::setTime(std::uint16_t date, std::uint16_t time) {
  if (fd_ < 0) return kErrInvalidHandle;
  struct timespec ts[2];
  // Entry 0 is the access time and entry 1 the modification time; both get the stamp, and getTime
  // reads back the second.
  ts[0].tv_sec = ts[1].tv_sec = toHostTime(date, time);
  ts[0].tv_nsec = ts[1].tv_nsec = 0;
  if (::futimens(fd_, ts) != 0) return dosErrorFromErrno(errno);
  return 0;
}

// The descriptor is forgotten before ::close, so the File counts as closed even when an error is
// returned. EINTR is taken as success and not retried: Linux has released the descriptor by then,
// and its number may already belong to another file.
int File::close() {
  if (fd_ < 0) return kErrInvalidHandle;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) return errno == EIO ? kErrWriteFault : dosErrorFromErrno(errno);
  return 0;
}

// ---- names -----------------------------------------------------------------------------------

int deleteFile(const std::string& dosPath) {
  detail::Resolved r;
  const int e = detail::resolve(dosPath, r);
  if (e != 0) return e;
  if (!r.path.exists) return missingError(r);
  struct stat st{};
  // lstat looks at a symbolic link itself, as unlink does. A link to a directory is thus removed
  // as a link, not refused as a directory, and the read-only test is skipped for links because
  // their own mode bits say nothing about the file.
  if (::lstat(r.path.host.c_str(), &st) != 0) return dosErrorFromErrno(errno);
  if (S_ISDIR(st.st_mode)) return kErrAccessDenied;
  if (!S_ISLNK(st.st_mode) && isReadOnlyMode(st.st_mode)) return kErrAccessDenied;
  if (::unlink(r.path.host.c_str()) != 0) return dosErrorFromErrno(errno);
  return 0;
}

// Both paths are resolved before anything changes, so the errors found up to ::rename leave the
// disk as it was. A missing source is reported before any trouble with the new name.
int renameFile(const std::string& fromDosPath, const std::string& toDosPath) {
  detail::Resolved from, to;
  int e = detail::resolve(fromDosPath, from);
  if (e != 0) return e;
  if (!from.path.exists) return missingError(from);
  e = detail::resolve(toDosPath, to);
  if (e != 0) return e;
  if (from.path.drive != to.path.drive) return kErrNotSameDevice;
  if (to.components.empty() || from.components.empty()) return kErrAccessDenied;
  if (!to.path.parentExists) return kErrPathNotFound;
  std::string target = to.path.host;
  if (to.path.exists) {
    struct stat a{}, b{};
    if (::stat(from.path.host.c_str(), &a) != 0) return dosErrorFromErrno(errno);
    if (::stat(to.path.host.c_str(), &b) != 0) return dosErrorFromErrno(errno);
    if (a.st_dev == b.st_dev && a.st_ino == b.st_ino) {
      // The same file under another letter case: take the new name as given.
      std::string typed = toDosPath;
      const std::size_t cut = typed.find_last_of("\\/:");
      if (cut != std::string::npos) typed = typed.substr(cut + 1);
      if (typed.empty() || typed == "." || typed == "..") return kErrAccessDenied;
      const std::size_t slash = to.path.host.rfind('/');
      // For a file directly under the host root the slash is at 0 and the directory part stays
      // empty, which gives "/name" and not "//name".
      target = (slash == 0 ? std::string() : to.path.host.substr(0, slash)) + "/" + hostName(typed);
    } else if (S_ISDIR(b.st_mode) || S_ISDIR(a.st_mode) || isReadOnlyMode(b.st_mode)) {
      return kErrAccessDenied;
    }
  }
  if (::rename(from.path.host.c_str(), target.c_str()) != 0) return dosErrorFromErrno(errno);
  return 0;
}

// False for a directory as well as for a path that cannot be resolved; the pending I/O result is
// not touched.
bool fileExists(const std::string& dosPath) {
  detail::Resolved r;
  if (detail::resolve(dosPath, r) != 0 || !r.path.exists) return false;
  struct stat st{};
  return ::stat(r.path.host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

int getFileTime(const std::string& dosPath, std::uint16_t& date, std::uint16_t& time) {
  date = time = 0;
  detail::Resolved r;
  const int e = detail::resolve(dosPath, r);
  if (e != 0) return e;
  if (!r.path.exists) return missingError(r);
  struct stat st{};
  if (::stat(r.path.host.c_str(), &st) != 0) return dosErrorFromErrno(errno);
  detail::fromHostTime(st.st_mtime, date, time);
  return 0;
}

// On an error out keeps its earlier value.
int getFileDateTime(const std::string& dosPath, DateTime& out) {
  std::uint16_t date = 0, time = 0;
  const int e = getFileTime(dosPath, date, time);
  if (e == 0) out = unpackDosDateTime(date, time);
  return e;
}

int setFileTime(const std::string& dosPath, std::uint16_t date, std::uint16_t time) {
  detail::Resolved r;
  const int e = detail::resolve(dosPath, r);
  if (e != 0) return e;
  if (!r.path.exists) return missingError(r);
  struct timespec ts[2];
  ts[0].tv_sec = ts[1].tv_sec = toHostTime(date, time);
  ts[0].tv_nsec = ts[1].tv_nsec = 0;
  if (::utimensat(AT_FDCWD, r.path.host.c_str(), ts, 0) != 0) return dosErrorFromErrno(errno);
  return 0;
}

// out is emptied at once and filled only when all steps succeed, so a caller never sees part of a
// file. The early returns leave closing to File's destructor.
int readWholeFile(const std::string& dosPath, std::vector<std::uint8_t>& out, std::size_t maxBytes) {
  out.clear();
  File f;
  int e = f.open(dosPath, OpenMode::Read);
  if (e != 0) return e;
  std::uint64_t size = 0;
  e = f.size(size);
  if (e != 0) return e;
  // Tested before the buffer is allocated, so an oversized file costs no memory.
  if (size > maxBytes) return kErrNotEnoughMemory;
  std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
  std::size_t got = 0;
  e = f.read(data.data(), data.size(), got);
  if (e != 0) return e;
  // The file may have become shorter since its size was taken; only the bytes really read are
  // kept.
  data.resize(got);
  e = f.close();
  if (e != 0) return e;
  out = std::move(data);
  return 0;
}

// ---- AtomicFile ------------------------------------------------------------------------------

AtomicFile::~AtomicFile() { abandon(); }

// Drops the temporary file; the target is not touched. It can run at any time and repeatedly:
// after a commit tempHost_ is empty, so the destructor removes nothing. The mark is cleared last,
// so it stays set for as long as the file exists. error_ is kept, so later calls still report why
// the file failed.
void AtomicFile::abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!tempHost_.empty()) {
    ::unlink(tempHost_.c_str());
    tempHost_.clear();
  }
  mark_.clear();
}

int AtomicFile::open(const std::string& dosPath) {
  abandon();
  error_ = 0;
  detail::Resolved r;
  int e = detail::resolve(dosPath, r);
  if (e != 0) return e;
  if (r.components.empty()) return kErrAccessDenied;
  if (!r.path.parentExists) return kErrPathNotFound;
  mode_t mode;
  if (r.path.exists) {
    struct stat st{};
    if (::stat(r.path.host.c_str(), &st) != 0) return dosErrorFromErrno(errno);
    if (S_ISDIR(st.st_mode) || isReadOnlyMode(st.st_mode)) return kErrAccessDenied;
    // The replacement takes over the permission bits of the file it replaces.
    mode = st.st_mode & 07777;
  } else {
    // umask can only be read by setting it, hence the second call that puts it back. A new file
    // gets the usual permissions: with a mask of 022, 0666 becomes 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  const std::size_t slash = r.path.host.rfind('/');
  const std::string dir = slash == 0 ? std::string() : r.path.host.substr(0, slash);
  // The temporary file lies in the target's own directory, because rename replaces a file in one
  // step only within one file system. "/srv/SAVE.DAT" gives "/srv/.~SAVE.DAT.XXXXXX"; mkostemp
  // writes the final letters over the X's, so it needs a writable, zero-terminated buffer.
  std::string templ = dir + "/.~" + r.path.host.substr(slash + 1) + ".XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  {
    // The block keeps the hold short: it ends as soon as the new file has been recorded in
    // tempHost_ and mark_.
    const EndingSignalsHeld held;
    const int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) return dosErrorFromErrno(errno);
    fd_ = fd;
    tempHost_ = buf.data();
    mark_.mark(tempHost_);
  }
  targetHost_ = r.path.host;
  // mkostemp creates the file with mode 0600, so the wanted mode has to be set explicitly.
  if (::fchmod(fd_, mode) != 0) {
    const int err = dosErrorFromErrno(errno);
    abandon();
    return err;
  }
  return 0;
}

// The first error sticks: later writes return it without writing, and commit refuses the file. A
// caller may therefore write many pieces and check only commit.
int AtomicFile::write(const void* buf, std::size_t n) {
  if (fd_ < 0) return error_ != 0 ? error_ : kErrInvalidHandle;
  if (error_ != 0) return error_;
  const auto* p = static_cast<const unsigned char*>(buf);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t k = ::write(fd_, p + done, n - done);
    if (k < 0) {
      if (errno == EINTR) continue;
      error_ = errno == EIO ? kErrWriteFault : dosErrorFromErrno(errno);
      return error_;
    }
    if (k == 0) {
      error_ = kErrDiskFull;
      return error_;
    }
    done += static_cast<std::size_t>(k);
  }
  return 0;
}

// The order matters: fsync puts the data on disk before rename gives it the target's name, so a
// crash should not leave that name on a half-written file. An error at any step skips the rename,
// and the old target stays.
int AtomicFile::commit() {
  if (fd_ < 0) return error_ != 0 ? error_ : kErrInvalidHandle;
  int e = error_;
  if (e == 0 && ::fsync(fd_) != 0) e = errno == EIO ? kErrWriteFault : dosErrorFromErrno(errno);
  const int fd = fd_;
  // Cleared before ::close, so that abandon() below does not close the same number a second time.
  fd_ = -1;
  if (::close(fd) != 0 && e == 0 && errno != EINTR) e = dosErrorFromErrno(errno);
  if (e == 0 && ::rename(tempHost_.c_str(), targetHost_.c_str()) != 0) e = dosErrorFromErrno(errno);
  if (e != 0) {
    error_ = e;
    abandon();
    return e;
  }
  // The temporary name no longer exists after the rename; clearing it keeps abandon() from trying
  // to unlink it.
  tempHost_.clear();
  mark_.clear();
  return 0;
}

int writeFileAtomically(const std::string& dosPath, std::span<const std::uint8_t> data) {
  AtomicFile f;
  int e = f.open(dosPath);
  if (e != 0) return e;
  e = f.write(data.data(), data.size());
  // Returning without commit is enough to clean up: AtomicFile's destructor removes the temporary
  // file.
  if (e != 0) return e;
  return f.commit();
}

// ---- Pascal-style file variables -------------------------------------------------------------

namespace {
// One result for all file variables, 0 for none. While it is set, an operation on any RecordFile
// or TextFile is skipped.
int pendingResult = 0;
bool checking = true;
}  // namespace

// Fetching the result also clears it, which lets file operations run again; a second call in a row
// returns 0.
int ioResult() {
  const int r = pendingResult;
  pendingResult = 0;
  return r;
}

void setIoChecking(bool on) { checking = on; }
bool ioChecking() { return checking; }

// Code 0 is ignored, so callers pass results through without testing them. With checking on,
// runtimeError does not return. With checking off, the first error stays until ioResult() takes
// it; later ones do not replace it.
void raiseIoError(int code) {
  if (code == 0) return;
  if (checking) runtimeError(code);
  if (pendingResult == 0) pendingResult = code;
}

namespace {

// Whether an operation on an open file variable goes ahead: nothing pending and the file
// open (a closed one raises "file not open").
bool readyAndOpen(const File& file) {
  // The pending test comes first, so a skipped operation adds no error of its own.
  if (pendingResult != 0) return false;
  if (file.isOpen()) return true;
  raiseIoError(kIoFileNotOpen);
  return false;
}

// Erase and Rename of a closed file variable, by its assigned name; a rename that succeeds
// assigns the new name.
void eraseAssigned(const std::string& name) {
  raiseIoError(ioResultFromDosError(deleteFile(name)));
}

void renameAssigned(std::string& name, const std::string& newDosPath) {
  const int e = renameFile(name, newDosPath);
  if (e == 0) name = newDosPath;
  raiseIoError(ioResultFromDosError(e));
}

}  // namespace

bool RecordFile::ready() { return pendingResult == 0; }

// A record size of 0 becomes 1, as the size is used as a divisor later on.
void RecordFile::reset(std::size_t recordSize) {
  if (!ready()) return;
  if (file_.isOpen()) file_.close();
  recordSize_ = recordSize == 0 ? 1 : recordSize;
  int e = file_.open(name_, OpenMode::ReadWrite);
  // A read-only file refuses read/write access, so it is opened for reading instead; a later
  // blockWrite then raises error 5. Where the denial has another cause, such as a directory, the
  // second try fails too and its error is raised.
  if (e == kErrAccessDenied) e = file_.open(name_, OpenMode::Read);
  raiseIoError(ioResultFromDosError(e));
}

bool RecordFile::startRewrite(std::size_t recordSize) {
  if (!ready()) return false;
  if (file_.isOpen()) file_.close();
  recordSize_ = recordSize == 0 ? 1 : recordSize;
  return true;
}

void RecordFile::rewrite(std::size_t recordSize) {
  if (startRewrite(recordSize)) raiseIoError(ioResultFromDosError(file_.create(name_)));
}

void RecordFile::rewriteTemporary(TemporaryFileMark& mark, std::size_t recordSize) {
  if (startRewrite(recordSize)) raiseIoError(ioResultFromDosError(file_.createTemporary(name_, mark)));
}

// The form without a count treats a short read as error 100. ready() keeps it from raising a
// second error when the inner call has already left one pending.
void RecordFile::blockRead(void* buf, std::size_t count) {
  std::size_t done = 0;
  blockRead(buf, count, done);
  if (ready() && done < count) raiseIoError(kIoDiskRead);
}

void RecordFile::blockRead(void* buf, std::size_t count, std::size_t& done) {
  done = 0;
  if (!readyAndOpen(file_)) return;
  std::size_t got = 0;
  const int e = file_.read(buf, count * recordSize_, got);
  // Only whole records count. With 128-byte records, asking for 4 when 300 bytes remain gives done
  // = 2; the last 44 bytes are in buf too, and the file position is after them.
  done = got / recordSize_;
  raiseIoError(ioResultFromDosError(e));
}

void RecordFile::blockWrite(const void* buf, std::size_t count) {
  std::size_t done = 0;
  blockWrite(buf, count, done);
  if (ready() && done < count) raiseIoError(kIoDiskWrite);
}

void RecordFile::blockWrite(const void* buf, std::size_t count, std::size_t& done) {
  done = 0;
  if (!readyAndOpen(file_)) return;
  std::size_t written = 0;
  const int e = file_.write(buf, count * recordSize_, written);
  done = written / recordSize_;
  // A full disk is not raised here: the caller sees it as done < count. The form without a count
  // turns that shortfall into error 101.
  if (e != 0 && e != kErrDiskFull) raiseIoError(ioResultFromDosError(e));
}

void RecordFile::seek(std::uint64_t record) {
  if (!readyAndOpen(file_)) return;
  raiseIoError(ioResultFromDosError(file_.seek(record * recordSize_)));
}

std::uint64_t RecordFile::fileSize() {
  if (!readyAndOpen(file_)) return 0;
  std::uint64_t size = 0;
  raiseIoError(ioResultFromDosError(file_.size(size)));
  // A partial record at the end is not counted: 300 bytes in 128-byte records give 2.
  return size / recordSize_;
}

std::uint64_t RecordFile::filePos() {
  if (!readyAndOpen(file_)) return 0;
  std::uint64_t pos = 0;
  raiseIoError(ioResultFromDosError(file_.position(pos)));
  return pos / recordSize_;
}

// Compares bytes, not records, so a partial record at the end still counts as data: at byte 256 of
// 300 the answer is false. It is true for a closed file, with an error pending or when a query
// fails, so that read loops end.
bool RecordFile::eof() {
  if (!readyAndOpen(file_)) return true;
  std::uint64_t pos = 0, size = 0;
  int e = file_.position(pos);
  if (e == 0) e = file_.size(size);
  raiseIoError(ioResultFromDosError(e));
  return pos >= size;
}

void RecordFile::close() {
  if (!readyAndOpen(file_)) return;
  raiseIoError(ioResultFromDosError(file_.close()));
}

void RecordFile::erase() {
  if (ready()) eraseAssigned(name_);
}

void RecordFile::rename(const std::string& newDosPath) {
  if (ready()) renameAssigned(name_, newDosPath);
}

void RecordFile::getFTime(std::uint16_t& date, std::uint16_t& time) {
  date = time = 0;
  if (!readyAndOpen(file_)) return;
  raiseIoError(ioResultFromDosError(file_.getTime(date, time)));
}

// ---- TextFile --------------------------------------------------------------------------------

namespace {
constexpr std::size_t kTextBuffer = 4096;
constexpr char kCtrlZ = 0x1A;  // the end of a DOS text file
}  // namespace

bool TextFile::ready() { return pendingResult == 0; }

void TextFile::reset() {
  if (!ready()) return;
  // close() here is TextFile's own, which writes out buffered text before the buffer is emptied
  // for the new use.
  if (file_.isOpen()) close();
  buf_.clear();
  pos_ = 0;
  writing_ = false;
  raiseIoError(ioResultFromDosError(file_.open(name_, OpenMode::Read)));
}

void TextFile::rewrite() {
  if (!ready()) return;
  if (file_.isOpen()) close();
  buf_.clear();
  pos_ = 0;
  writing_ = true;
  raiseIoError(ioResultFromDosError(file_.create(name_)));
}

void TextFile::append() {
  if (!ready()) return;
  if (file_.isOpen()) close();
  buf_.clear();
  pos_ = 0;
  writing_ = true;
  // Unlike rewrite, append does not create a file: a missing one raises error 2.
  int e = file_.open(name_, OpenMode::Write);
  std::uint64_t size = 0;
  if (e == 0) e = file_.size(size);
  if (e == 0) e = file_.seek(size);
  raiseIoError(ioResultFromDosError(e));
}

// Makes sure that buf_[pos_] is a character not yet consumed, and reads the next block only when
// the buffer is used up. False means the end of the file or an error without data.
bool TextFile::fill() {
  if (pos_ < buf_.size()) return true;
  buf_.resize(kTextBuffer);
  pos_ = 0;
  std::size_t got = 0;
  const int e = file_.read(buf_.data(), buf_.size(), got);
  buf_.resize(got);
  if (e != 0) raiseIoError(ioResultFromDosError(e));
  return got > 0;
}

// Takes characters up to a line feed, with or without a carriage return before it. What exceeds
// maxChars is consumed but dropped, so the next call starts on the next line.
void TextFile::readLine(std::string& line, std::size_t maxChars) {
  line.clear();
  if (!readyAndOpen(file_)) return;
  if (writing_) return raiseIoError(kIoNotOpenForInput);
  while (ready() && fill()) {
    const char c = buf_[pos_];
    if (c == kCtrlZ) return;  // stays at the end
    ++pos_;
    if (c == '\n') break;
    // One character more than allowed is kept, to leave room for the carriage return. With
    // maxChars 3, "abc\r\n" is held as "abc\r" and trimmed to "abc"; "abcdef\r\n" is held as
    // "abcd" and cut to "abc".
    if (line.size() < maxChars + 1) line.push_back(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > maxChars) line.resize(maxChars);
}

void TextFile::write(const std::string& text) {
  if (!readyAndOpen(file_)) return;
  if (!writing_) return raiseIoError(kIoNotOpenForOutput);
  buf_.insert(buf_.end(), text.begin(), text.end());
  // Text collects until the buffer holds 4096 characters, so a write error may show only in a
  // later write or in close.
  if (buf_.size() >= kTextBuffer) raiseIoError(flush());
}

void TextFile::writeLine(const std::string& text) { write(text + "\r\n"); }

// Returns a run-time I/O number, not a DOS one, so callers raise it as it is. The buffer is
// emptied after a failure too, so that a partly written block does not go out twice.
int TextFile::flush() {
  if (buf_.empty()) return 0;
  std::size_t written = 0;
  const int e = file_.write(buf_.data(), buf_.size(), written);
  buf_.clear();
  return ioResultFromDosError(e);
}

// Looks at the next character without consuming it, which may read a block from the file. A file
// open for writing is always at its end.
bool TextFile::eof() {
  if (!readyAndOpen(file_)) return true;
  if (writing_) return true;
  if (!fill()) return true;
  return buf_[pos_] == kCtrlZ;
}

void TextFile::close() {
  if (!readyAndOpen(file_)) return;
  // The text goes out before the file is closed, and the file is closed even when that fails. The
  // write error, being the earlier one, is raised in preference to the one from closing.
  const int e = writing_ ? flush() : 0;
  const int c = ioResultFromDosError(file_.close());
  buf_.clear();
  pos_ = 0;
  raiseIoError(e != 0 ? e : c);
}

void TextFile::erase() {
  if (ready()) eraseAssigned(name_);
}

void TextFile::rename(const std::string& newDosPath) {
  if (ready()) renameAssigned(name_, newDosPath);
}

}  // namespace dos
