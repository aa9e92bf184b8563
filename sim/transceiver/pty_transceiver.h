// The simulated transceiver behind a pseudo-terminal: the programmer opens slavePath() as
// its serial port, the simulator works the master side.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "sim/pty_server.h"
#include "sim/transceiver/transceiver.h"

namespace sim {

class PtyTransceiver {
 public:
  explicit PtyTransceiver(Model model = Model::m5720);
  ~PtyTransceiver();
  PtyTransceiver(const PtyTransceiver&) = delete;
  PtyTransceiver& operator=(const PtyTransceiver&) = delete;

  bool ok() const { return pty_.ok(); }
  const std::string& error() const { return pty_.error(); }
  const std::string& slavePath() const { return pty_.slavePath(); }

  // One pass without waiting: takes what the PC sent and writes the replies due by nowMs.
  void pump(std::uint64_t nowMs);
  // When set, pump returns only once the PC's side can read every byte it wrote (a
  // pseudo-terminal passes bytes on a moment later), so that a test's clock does not run
  // past a reply that is on its way. Only for a PC that reads on the same thread.
  void setSettleWrites(bool settle) { settle_ = settle; }
  // Serves until `stop` is set, waiting for input at most pollMs at a time; the time comes
  // from `now` (milliseconds).
  void serve(const std::atomic<bool>& stop, const std::function<std::uint64_t()>& now, int pollMs = 5);

  // The transceiver itself; lock() around use while another thread serves.
  Transceiver& device() { return device_; }
  std::mutex& mutex() { return mutex_; }

 private:
  Transceiver device_;
  PtyServer pty_;
  std::mutex mutex_;
  bool settle_ = false;
};

}  // namespace sim
