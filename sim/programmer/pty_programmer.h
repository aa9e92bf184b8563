// The simulated MA1000 behind a pseudo-terminal: promser opens slavePath() as its serial
// port (DOS_COM1=<path>), the simulator works the master side.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "sim/pty_server.h"
#include "sim/programmer/programmer.h"

namespace sim {

class PtyProgrammer {
 public:
  explicit PtyProgrammer(std::size_t epromSize = 32768);
  ~PtyProgrammer();
  PtyProgrammer(const PtyProgrammer&) = delete;
  PtyProgrammer& operator=(const PtyProgrammer&) = delete;

  bool ok() const { return pty_.ok(); }
  const std::string& error() const { return pty_.error(); }
  const std::string& slavePath() const { return pty_.slavePath(); }

  // One pass: waits up to waitUs for bytes from the PC, takes what came and writes the
  // answers due by nowMs. Each answer is on the PC's side of the terminal when this returns,
  // so a PC that reads on the same thread (from a test clock's sleep) never misses one.
  void pump(std::uint64_t nowMs, int waitUs = 0);
  // Off: pump does not wait for its answers to reach the PC (a PC on another thread).
  void setSettle(bool settle) { settle_ = settle; }
  // Serves until `stop` is set; the time comes from `now` (milliseconds).
  void serve(const std::atomic<bool>& stop, const std::function<std::uint64_t()>& now, int pollMs = 2);

  // The programmer itself; lock mutex() around use while another thread serves.
  Programmer& device() { return device_; }
  std::mutex& mutex() { return mutex_; }

 private:
  Programmer device_;
  PtyServer pty_;
  std::mutex mutex_;
  bool settle_ = true;
};

}  // namespace sim
