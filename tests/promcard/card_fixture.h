// The card build's screens on the headless screen, against a simulated MPS1 card at 300h in
// the process: drive C: on a fresh temporary directory, a scripted keyboard, a virtual clock,
// the driver as at program start and both device modes 0.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ioport/ioport.h"
#include "sim/card/card_bus.h"
#include "sim/card/mps1_card.h"
#include "tests/ma1000/support/promser_fixture.h"
#include "tests/support/scoped_env.h"

namespace promcard_test {

using promser_test::Bytes;

class CardFixture : public promser_test::PromserFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Gives the driver the image buffer, as a passing start-up does.
  void HandOverBuffer();
  // A row of the work window as UTF-8 (the box characters as they look).
  static std::string WindowRowUtf8(int row);
  // The image buffer's first n bytes.
  static Bytes Buffer(std::size_t n = 32768);
  static void FillBuffer(const Bytes& bytes);
  // Screen text from the row below `row` on is empty.
  static bool WindowEmptyFrom(int row);
  // Every cell of the span has the attribute.
  static bool SpanHasAttr(int column, int row, int length, std::uint8_t attr);

  // No simulated card of the caller's: a test that wants one names its file.
  testsupport::ScopedEnv noSimulatedCard_{"DOS_MPS1_SIM", nullptr};
  testsupport::ScopedEnv normalTimebase_{"DOS_MPS1_SIM_TIMEBASE_US", nullptr};
  simcard::Mps1Card card_;
  simcard::CardBus bus_{card_, 0x300};
  std::unique_ptr<ioport::ScopedBus> scoped_;
};

}  // namespace promcard_test
