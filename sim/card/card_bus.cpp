/*
 * Turns a port into a card register by subtracting base_: with base 300h, port 302h is register 2.
 */
#include "sim/card/card_bus.h"

namespace simcard {

std::uint8_t CardBus::in(std::uint16_t port) {
  if (port < base_ || port - base_ > 7) return 0xFF;
  return card_.in(port - base_);
}

void CardBus::out(std::uint16_t port, std::uint8_t value) {
  if (port < base_ || port - base_ > 7) return;
  card_.out(port - base_, value);
}

}  // namespace simcard
