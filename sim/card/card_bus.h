// The simulated MPS1 card on the I/O bus: a back end of the port layer that a program (or a
// test) plugs in in place of the host's ports.
#pragma once

#include <cstdint>

#include "platform/ioport/ioport.h"
#include "sim/card/mps1_card.h"

namespace simcard {

// The card at `base` (its eight ports); every other port reads FFh and takes no writes. The
// end of a run of accesses goes to the card, which saves its EPROM's file then.
class CardBus final : public ioport::PortBus {
 public:
  explicit CardBus(Mps1Card& card, std::uint16_t base = 0x300) : card_(card), base_(base) {}
  std::uint8_t in(std::uint16_t port) override;
  void out(std::uint16_t port, std::uint8_t value) override;
  void endOfAccess() override { card_.endOfAccess(); }

 private:
  Mps1Card& card_;
  std::uint16_t base_;
};

}  // namespace simcard
