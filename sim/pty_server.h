// The master side of a pseudo-terminal that a simulated device serves: the program under test
// opens slavePath() as its serial port. The slave is held open here as well, raw like a serial
// line, so that the master sees no hang-up while the program has not opened the port yet or
// has closed it again. Only the terminal plumbing lives here; each device keeps its own
// protocol.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace sim {

class PtyServer {
 public:
  PtyServer();
  ~PtyServer();
  PtyServer(const PtyServer&) = delete;
  PtyServer& operator=(const PtyServer&) = delete;

  bool ok() const { return master_ >= 0; }
  const std::string& error() const { return error_; }
  const std::string& slavePath() const { return slavePath_; }

  // Hands on, piece by piece, everything the program has sent so far (without waiting).
  void readAvailable(const std::function<void(const std::uint8_t*, std::size_t)>& take);
  // Writes the bytes, waiting while the terminal is full; stops early on a write error.
  // Returns how many were written.
  std::size_t writeAll(const std::uint8_t* data, std::size_t size);
  // Bytes waiting to be read on the program's side (0 when that cannot be told).
  int waitingAtSlave() const;
  // Waits (in steps of stepUs, 2000 at most) until the program's side has at least `count`
  // bytes waiting to be read: a pseudo-terminal passes bytes on a moment later.
  void settle(int count, useconds_t stepUs);
  // Waits up to waitUs microseconds for bytes from the program.
  void waitForInputUs(int waitUs);
  // Waits up to pollMs for bytes from the program. A hang-up (nobody has the slave open)
  // reports at once; then it waits pollMs instead of letting the caller spin.
  void waitForInput(int pollMs);

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
  std::string error_;
};

}  // namespace sim
