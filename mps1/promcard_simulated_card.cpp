#include "mps1/promcard_simulated_card.h"

#include <charconv>
#include <chrono>
#include <memory>

#include "platform/crt/crt.h"
#include "platform/dos/program.h"
#include "platform/ioport/ioport.h"
#include "promcore/screen_routines.h"
#include "sim/card/card_bus.h"
#include "sim/card/mps1_card.h"

namespace mps1 {

namespace {

constexpr std::uint16_t kSimulatedBase = 0x300;

class PluggedCard;
PluggedCard* plugged = nullptr;

// The simulated card as a back end of the port layer.
class PluggedCard final : public ioport::PortBus {
 public:
  PluggedCard() { plugged = this; }
  ~PluggedCard() override {
    if (plugged == this) plugged = nullptr;
  }
  simcard::Mps1Card& card() { return card_; }
  std::uint8_t in(std::uint16_t port) override { return bus_.in(port); }
  void out(std::uint16_t port, std::uint8_t value) override { bus_.out(port, value); }
  void endOfAccess() override {
    bus_.endOfAccess();
    const std::string failure = card_.takeSaveFailure();
    if (failure.empty()) return;
    // As the card's own errors: from the next line, then a wait for Return.
    crt::writeLn();
    crt::writeLn("Simulated EPROM not saved: " + failure);
    crt::writeLn("Hit return to continue...");
    promcore::ReadLine();
  }

 private:
  simcard::Mps1Card card_;
  simcard::CardBus bus_{card_, kSimulatedBase};
};

// Microseconds of a timebase period, 0 when the setting is missing or not a number in range.
long TimebasePeriodUs() {
  const auto text = dos::getEnv("DOS_MPS1_SIM_TIMEBASE_US");
  if (!text) return 0;
  long us = 0;
  const char* end = text->data() + text->size();
  const auto [ptr, ec] = std::from_chars(text->data(), end, us);
  if (ec != std::errc() || ptr != end || us < 1 || us > 1000000) return 0;
  return us;
}

}  // namespace

bool PlugSimulatedCard() {
  const auto file = dos::getEnv("DOS_MPS1_SIM");
  if (!file || file->empty()) return false;
  auto card = std::make_unique<PluggedCard>();
  // A missing file, or one of another size, is an empty socket.
  card->card().attachFile(*file);
  card->card().setRealTimePeriod(std::chrono::microseconds(TimebasePeriodUs()));
  ioport::plugDefaultBus(std::move(card));
  return true;
}

std::string UnplugSimulatedCard() {
  if (plugged == nullptr) return {};
  std::string failure;
  if (!plugged->card().save()) failure = plugged->card().problem();
  plugged->card().takeSaveFailure();
  ioport::closeDefaultBus();
  return failure;
}

}  // namespace mps1
