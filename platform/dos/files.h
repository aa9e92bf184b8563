// Files in DOS terms: opened by DOS path, errors as DOS error numbers (errors.h).
//
// - File: a handle as the DOS file services give it (open, create, read, write, seek, size,
//   date and time, close). A file whose read-only attribute is set (attributes.h) cannot be
//   opened for writing, created over or deleted: 5, access denied, as on DOS, also when the
//   program runs as root.
// - deleteFile, renameFile, fileExists.
// - AtomicFile and writeFileAtomically: a file that is rewritten goes to a temporary file in
//   the same directory and replaces the old one only when everything was written.
// - RecordFile and TextFile: the file variables of the Pascal-style code, with the pending
//   I/O result (ioResult) and I/O checking on or off (setIoChecking).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/dos/clock.h"
#include "platform/dos/temporary_files.h"

namespace dos {

enum class OpenMode { Read, Write, ReadWrite };

class File {
 public:
  File() = default;
  ~File();  // closes, errors ignored
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;

  // Opens an existing file. Returns 0, 2, 3, 4, 5, 15, 21 (a directory gives 5).
  int open(const std::string& dosPath, OpenMode mode);
  // Creates a file or truncates an existing one, for reading and writing. Returns 0, 3, 4, 5
  // (read-only or a directory), 15, 19, 21.
  int create(const std::string& dosPath);
  // Creates or truncates, as create() does, a file that the program renames or deletes later
  // (a work file): on success it carries the mark, so that a signal that ends the program
  // removes it, until the caller clears the mark after the rename or the deletion.
  int createTemporary(const std::string& dosPath, TemporaryFileMark& mark);
  // Creates a file that must not exist yet. Returns 0, 80 (exists), 3, 4, 5, 15, 19, 21.
  int createNew(const std::string& dosPath);
  // Opens the running program's own file for reading: the real file on the host, found
  // whatever the drives map (a program may lie outside every drive). Returns 0, 2 or 5.
  int openProgramFile();

  // Reads up to n bytes; `got` tells how many (0 at the end of the file). Returns 0 or an
  // error (6 when not open).
  int read(void* buf, std::size_t n, std::size_t& got);
  // Writes n bytes; a full disk gives 39 with `written` telling how many got out.
  int write(const void* buf, std::size_t n, std::size_t& written);
  int seek(std::uint64_t pos);
  int position(std::uint64_t& pos) const;
  int size(std::uint64_t& out) const;
  // Cuts the file at the current position.
  int truncate();
  // Date and time stamp of the open file, DOS packed (clock.h).
  int getTime(std::uint16_t& date, std::uint16_t& time) const;
  int setTime(std::uint16_t date, std::uint16_t time);
  // Closes; returns 0 or the error of the close (6 when not open).
  int close();

  bool isOpen() const { return fd_ >= 0; }
  const std::string& hostPath() const { return host_; }

 private:
  int openHost(const std::string& dosPath, int flags, bool mustExist);
  int fd_ = -1;
  std::string host_;
};

// Deletes a file. Returns 0, 2, 3, 5 (read-only, or a directory), 15, 21.
int deleteFile(const std::string& dosPath);
// Renames or moves a file or directory within a drive. An existing target is replaced unless
// it is read-only or a directory (5); a rename that changes only the letter case works.
// Returns 0, 2, 3, 5, 15, 17 (another drive), 21.
int renameFile(const std::string& fromDosPath, const std::string& toDosPath);
// True when the path names an existing file (not a directory).
bool fileExists(const std::string& dosPath);

// Date and time of a file by name (DOS packed and unpacked).
int getFileTime(const std::string& dosPath, std::uint16_t& date, std::uint16_t& time);
int getFileDateTime(const std::string& dosPath, DateTime& out);
int setFileTime(const std::string& dosPath, std::uint16_t date, std::uint16_t time);

// Reads a whole file, at most maxBytes (more gives 8, not enough memory, with nothing kept).
int readWholeFile(const std::string& dosPath, std::vector<std::uint8_t>& out,
                  std::size_t maxBytes = 64u * 1024 * 1024);

// Rewrites a file through a temporary file in the same directory: open() creates the
// temporary, write() appends, commit() flushes it and renames it over the target. Without a
// commit (or when anything failed) the temporary is removed and the old file stays as it was.
// A read-only target is refused (5) at open(). The temporary carries a mark while it exists,
// so that a signal that ends the program removes it too.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();  // abandons an uncommitted temporary
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  int open(const std::string& dosPath);
  int write(const void* buf, std::size_t n);
  int commit();
  void abandon();

 private:
  int fd_ = -1;
  int error_ = 0;
  TemporaryFileMark mark_;
  std::string tempHost_;
  std::string targetHost_;
};

// Writes the whole content through AtomicFile. Returns 0 or the first error.
int writeFileAtomically(const std::string& dosPath, std::span<const std::uint8_t> data);

// ---- Pascal-style file variables -------------------------------------------------------------
//
// With I/O checking on (the default), a failing operation ends the program with the run-time
// error (fatal.h: runtimeError). With it off, the error number is kept as the pending I/O
// result; while one is pending every further file operation does nothing, until ioResult()
// fetches and clears it.

// Fetches and clears the pending I/O result (0 = none).
int ioResult();
// Switches I/O checking on or off (the {$I+} / {$I-} of the code that uses it).
void setIoChecking(bool on);
bool ioChecking();
// Sets I/O checking for a scope.
class IoCheckingScope {
 public:
  explicit IoCheckingScope(bool on) : previous_(ioChecking()) { setIoChecking(on); }
  ~IoCheckingScope() { setIoChecking(previous_); }
  IoCheckingScope(const IoCheckingScope&) = delete;
  IoCheckingScope& operator=(const IoCheckingScope&) = delete;

 private:
  bool previous_;
};

// Reports an error number through the pending result or the run-time error (used by the
// file variables; open for other Pascal-style code).
void raiseIoError(int code);

// A file of fixed-size records (a typed or untyped file): positions and sizes count records.
class RecordFile {
 public:
  void assign(const std::string& dosPath) { name_ = dosPath; }
  const std::string& name() const { return name_; }
  // Opens an existing file for reading and writing (reading only when it is read-only).
  void reset(std::size_t recordSize = 128);
  // Creates or truncates the file.
  void rewrite(std::size_t recordSize = 128);
  // The same for a work file that is erased or renamed later: marked as File::createTemporary
  // marks it.
  void rewriteTemporary(TemporaryFileMark& mark, std::size_t recordSize = 128);
  // Reads `count` records; fewer gives error 100 (what was read stays in buf).
  void blockRead(void* buf, std::size_t count);
  // Reads up to `count` records; `done` tells how many; no error at the end of the file.
  void blockRead(void* buf, std::size_t count, std::size_t& done);
  // Writes `count` records; a short write gives 101.
  void blockWrite(const void* buf, std::size_t count);
  void blockWrite(const void* buf, std::size_t count, std::size_t& done);
  void seek(std::uint64_t record);
  // Size and position in records (0 after an error).
  std::uint64_t fileSize();
  std::uint64_t filePos();
  bool eof();
  void close();
  // Deletes or renames the (closed) file named by assign.
  void erase();
  void rename(const std::string& newDosPath);
  // DOS date and time of the open file.
  void getFTime(std::uint16_t& date, std::uint16_t& time);
  bool isOpen() const { return file_.isOpen(); }

 private:
  bool ready();
  // Closes the file for a rewrite with that record size; false while an error is pending.
  bool startRewrite(std::size_t recordSize);
  std::string name_;
  std::size_t recordSize_ = 128;
  File file_;
};

// A text file read and written line by line; lines end in CR LF when written, and LF or
// CR LF when read.
class TextFile {
 public:
  void assign(const std::string& dosPath) { name_ = dosPath; }
  const std::string& name() const { return name_; }
  void reset();    // open for reading
  void rewrite();  // create or truncate for writing
  void append();   // open for writing at the end
  // Reads the next line (without its line end), at most maxChars characters; the rest of a
  // longer line is skipped, as a Pascal string of that length would get it. At the end of the
  // file the line is empty.
  void readLine(std::string& line, std::size_t maxChars = 255);
  void write(const std::string& text);
  void writeLine(const std::string& text = {});
  bool eof();
  void close();
  void erase();
  void rename(const std::string& newDosPath);
  bool isOpen() const { return file_.isOpen(); }

 private:
  bool ready();
  bool fill();
  int flush();
  std::string name_;
  File file_;
  bool writing_ = false;
  std::vector<char> buf_;
  std::size_t pos_ = 0;
};

}  // namespace dos
