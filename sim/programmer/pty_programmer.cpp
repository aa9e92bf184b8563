/*
 * Carries bytes between the terminal and the simulated device: input goes to receive(), and the
 * answers due come from takeDue() and are written back, all under mutex_. pump() makes one pass,
 * serve() loops until stopped.
 */
#include "sim/programmer/pty_programmer.h"

namespace sim {

PtyProgrammer::PtyProgrammer(std::size_t epromSize) : device_(epromSize) {}

PtyProgrammer::~PtyProgrammer() = default;

void PtyProgrammer::pump(std::uint64_t nowMs, int waitUs) {
  if (!pty_.ok()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (waitUs > 0) pty_.waitForInputUs(waitUs);
  pty_.readAvailable([&](const std::uint8_t* bytes, std::size_t n) { device_.receive(bytes, n, nowMs); });
  // Taken before the write, as settle() waits for the total: 3 unread bytes plus 5 written make 8.
  const int before = pty_.waitingAtSlave();
  const std::string out = device_.takeDue(nowMs);
  const std::size_t done = pty_.writeAll(reinterpret_cast<const std::uint8_t*>(out.data()), out.size());
  if (settle_ && done > 0) pty_.settle(before + static_cast<int>(done), 50);
}

void PtyProgrammer::serve(const std::atomic<bool>& stop, const std::function<std::uint64_t()>& now,
                          int pollMs) {
  while (!stop.load()) {
    pty_.waitForInput(pollMs);
    // Locked after the wait, so other threads can use the device meanwhile.
    std::lock_guard<std::mutex> lock(mutex_);
    pty_.readAvailable([&](const std::uint8_t* bytes, std::size_t n) { device_.receive(bytes, n, now()); });
    const std::string out = device_.takeDue(now());
    pty_.writeAll(reinterpret_cast<const std::uint8_t*>(out.data()), out.size());
  }
}

}  // namespace sim
