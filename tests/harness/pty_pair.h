// Pseudo-terminals for tests of serial code: a pty pair opened here, or a pair of linked ptys
// from socat, each side in raw mode (8 bits, no echo, no flow control, no conversions).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <thread>

namespace harness {

// Writes all bytes to a descriptor; false on an error.
bool writeAll(int fd, std::string_view bytes);
// Reads until `count` bytes came or `timeoutMs` passed without a new byte; returns what came.
std::string readFor(int fd, std::size_t count, int timeoutMs);
// Puts a terminal descriptor into raw mode; false when it is not a terminal.
bool makeRaw(int fd);

// A master/slave pair from posix_openpt. The test keeps the master; the program under test
// opens slavePath() (DOS_COM1=<path>). The slave is kept open here as well, so that the master
// does not see a hang-up while the program has not opened it yet or closed it again.
class PtyPair {
 public:
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool ok() const { return master_ >= 0 && slave_ >= 0; }
  const std::string& error() const { return error_; }
  const std::string& slavePath() const { return slavePath_; }
  int masterFd() const { return master_; }
  int slaveFd() const { return slave_; }

  bool write(std::string_view bytes) { return writeAll(master_, bytes); }
  std::string read(std::size_t count, int timeoutMs) { return readFor(master_, count, timeoutMs); }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
  std::string error_;
};

// Two linked ptys from `socat -d -d pty,raw,echo=0 pty,raw,echo=0`: what is written to one
// comes out of the other. The paths are taken from socat's notices on standard error.
class SocatPair {
 public:
  // True when socat can be found on the PATH (a test skips otherwise).
  static bool available();

  explicit SocatPair(int startTimeoutMs = 5000);
  ~SocatPair();  // stops socat
  SocatPair(const SocatPair&) = delete;
  SocatPair& operator=(const SocatPair&) = delete;

  bool ok() const { return !pathA_.empty() && !pathB_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& pathA() const { return pathA_; }
  const std::string& pathB() const { return pathB_; }

 private:
  pid_t pid_ = -1;
  int errFd_ = -1;
  std::thread drain_;
  std::string pathA_, pathB_;
  std::string error_;
};

}  // namespace harness
