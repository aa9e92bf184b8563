/*
 * Feeds what arrives on the pseudo-terminal into the simulated device and writes back the bytes
 * that are due, one locked pass per pump, with serve repeating that pass until told to stop.
 */
#include "sim/transceiver/pty_transceiver.h"

namespace sim {

PtyTransceiver::PtyTransceiver(Model model) : device_(model) {}

PtyTransceiver::~PtyTransceiver() = default;

void PtyTransceiver::pump(std::uint64_t nowMs) {
  if (!pty_.ok()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  pty_.readAvailable([&](const std::uint8_t* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) device_.receive(bytes[i], nowMs);
  });
  // Taken after the input, so a reply without delay leaves in the same pass.
  const std::vector<std::uint8_t> out = device_.takeDue(nowMs);
  const std::size_t done = pty_.writeAll(out.data(), out.size());
  if (settle_ && done > 0) pty_.settle(static_cast<int>(done), 100);
}

void PtyTransceiver::serve(const std::atomic<bool>& stop, const std::function<std::uint64_t()>& now, int pollMs) {
  while (!stop.load()) {
    pump(now());
    pty_.waitForInput(pollMs);
  }
}

}  // namespace sim
