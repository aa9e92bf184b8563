// promser's MA1000 side against the simulated programmer on a pseudo-terminal. The clock is
// virtual; every wait on it first lets the simulator answer what came so far, so that the
// traffic is the same on every run and a time-out costs no real time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/dos/clock.h"
#include "sim/programmer/pty_programmer.h"
#include "tests/harness/pty_pair.h"
#include "tests/ma1000/support/promser_fixture.h"

namespace ma1000_test {

// A virtual clock that serves the simulator whenever the program waits.
class ServingClock final : public dos::Clock {
 public:
  std::uint64_t monotonicMs() override { return clock_.monotonicMs(); }
  dos::DateTime now() override { return clock_.now(); }
  void sleepMs(std::uint32_t ms) override;
  void setStart(const dos::DateTime& t) { clock_.setStart(t); }
  void advanceMs(std::uint64_t ms) { clock_.advanceMs(ms); }

  sim::PtyProgrammer* sim = nullptr;
  // Real time given to the pseudo-terminal to pass the PC's bytes on (without a simulator:
  // real time slept, for a peer on another thread).
  int waitUs = 500;

 private:
  dos::VirtualClock clock_;
  std::uint64_t lastTrafficMs_ = 0;
};

class ProgrammerFixture : public promser_test::PromserFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The simulator as COM1 (a new one for each call: the EPROM size is fixed at its making).
  sim::Programmer& UseSimulator(std::size_t epromSize = 32768);
  // A bare pseudo-terminal as COM1 that nobody answers on.
  harness::PtyPair& UseBarePort();
  sim::Programmer& Device() { return sim_->device(); }
  // Everything the PC sent on a bare port so far.
  std::string BareTraffic();

  // Item of a menu chosen from the first highlight (3): keys to reach it and Return.
  void ChooseMenuItem(int item, int from = 3);

  ServingClock serving_;
  std::unique_ptr<sim::PtyProgrammer> sim_;
  std::unique_ptr<harness::PtyPair> bare_;
};

// Bytes as a readable string for failure messages.
std::string Printable(const std::string& bytes);

}  // namespace ma1000_test
