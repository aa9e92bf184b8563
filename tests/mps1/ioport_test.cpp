// The I/O port layer: the simulated card on the bus, and a back end plugged in as the default.
#include "platform/ioport/ioport.h"

#include <memory>

#include <gtest/gtest.h>

#include "sim/card/card_bus.h"
#include "sim/card/mps1_card.h"

namespace {

TEST(IoPort, SimulatedCardAnswersOnlyAtItsBase) {
  simcard::Mps1Card card;
  simcard::CardBus bus(card, 0x310);
  ioport::ScopedBus scoped(bus);
  ioport::outb(0x315, 0x01);
  EXPECT_EQ(card.addressLow(), 0x01);
  ioport::outb(0x30D, 0x02);  // the block below
  ioport::outb(0x318, 0x03);  // and above
  EXPECT_EQ(card.addressLow(), 0x01);
  EXPECT_EQ(ioport::inb(0x312) & 0x01, 0x01);  // status echoes address low bit 0
  EXPECT_EQ(ioport::inb(0x310), 0xFF);          // port 0 of the block is not used
  EXPECT_EQ(ioport::inb(0x30A), 0xFF);
  EXPECT_EQ(ioport::inb(0x31A), 0xFF);
}

// A bus that tells what reached it and when it went.
struct Probe final : ioport::PortBus {
  explicit Probe(int& gone) : gone_(gone) {}
  ~Probe() override { ++gone_; }
  std::uint8_t in(std::uint16_t port) override { return static_cast<std::uint8_t>(port & 0xFF); }
  void out(std::uint16_t, std::uint8_t value) override { last = value; }
  void endOfAccess() override { ++ends; }
  int& gone_;
  std::uint8_t last = 0;
  int ends = 0;
};

TEST(IoPort, PluggedBackEndIsTheDefaultUntilClosed) {
  ioport::closeDefaultBus();
  int firstGone = 0, secondGone = 0;
  auto first = std::make_unique<Probe>(firstGone);
  Probe* p = first.get();
  ioport::plugDefaultBus(std::move(first));
  EXPECT_EQ(ioport::defaultBackend(), ioport::Backend::Plugged);
  EXPECT_EQ(ioport::defaultBackendProblem(), "");
  EXPECT_EQ(ioport::inb(0x302), 0x02);
  ioport::outb(0x301, 0x5A);
  ioport::endOfAccess();
  EXPECT_EQ(p->last, 0x5A);
  EXPECT_EQ(p->ends, 1);
  {
    // A bus installed over it takes the accesses while it is installed.
    int unused = 0;
    Probe over(unused);
    ioport::ScopedBus scoped(over);
    ioport::outb(0x301, 0x11);
    EXPECT_EQ(over.last, 0x11);
    EXPECT_EQ(p->last, 0x5A);
  }
  // Another back end replaces it; closing the default bus ends the plugged one.
  ioport::plugDefaultBus(std::make_unique<Probe>(secondGone));
  EXPECT_EQ(firstGone, 1);
  EXPECT_EQ(secondGone, 0);
  ioport::closeDefaultBus();
  EXPECT_EQ(secondGone, 1);
}

}  // namespace
