// The card's self-test and its timebase diagnostic against healthy and faulty cards.
#include <functional>

#include "tests/mps1/card_fixture.h"

namespace {

using namespace mps1;
using mps1test::CardTest;
using simcard::Chip;
using simcard::Faults;
using simcard::Mps1Card;

// `fault` is applied to a card that has just been put back to healthy; an empty function leaves it
// so. A zero `statusWord` also means that the self-test must return CardOk, and a nonzero one that
// it must return CardHardwareError.
struct SelfTestCase {
  const char* what;
  std::function<void(Mps1Card&)> fault;
  std::uint16_t statusWord;
};

TEST_F(CardTest, SelfTestFindsEachFault) {
  // Builds a fault that holds the status bits in `mask` at the matching bits of `value`:
  // status(0x10, 0x00) keeps bit 4 low, status(0x10, 0x10) keeps it high. The inner lambda copies
  // both arguments because it runs after this call has ended.
  auto status = [](std::uint8_t mask, std::uint8_t value) {
    return [=](Mps1Card& c) {
      c.faults().statusStuckMask = mask;
      c.faults().statusStuckValue = value;
    };
  };
  // Each error word is a set of bits, so one fault can set several: the missing module gives 0x40
  // + 0x80 = 0x00C0, a stopped timebase 0x08 + 0x10 + 0x20 = 0x0038, and a missing card all eleven
  // bits, 0x07FF.
  const SelfTestCase cases[] = {
      {"healthy card, empty socket", nullptr, 0x0000},
      {"blank EPROM in the socket", [](Mps1Card& c) { c.insertBlank(Chip::C27C256); }, 0x0000},
      {"programmed EPROM in the socket",
       [](Mps1Card& c) { c.insert(Chip::C27C256, std::vector<std::uint8_t>(0x8000, 0x00)); },
       0x0400},
      {"no card", [](Mps1Card& c) { c.faults().cardMissing = true; }, 0x07FF},
      {"socket module missing", [](Mps1Card& c) { c.faults().moduleMissing = true; }, 0x00C0},
      {"module lines stuck high: the data lines are not tested", status(0xA0, 0xA0), 0x00C0},
      {"data loop-back", [](Mps1Card& c) { c.faults().loopbackStuckMask = 0x01; }, 0x0001},
      {"control A echo stuck high", status(0x04, 0x04), 0x0002},
      {"control A echo stuck low", status(0x04, 0x00), 0x0002},
      {"control B echo stuck low", status(0x40, 0x00), 0x0004},
      {"timebase stuck low", [](Mps1Card& c) { c.faults().timebaseStuck = 0; }, 0x0038},
      {"timebase stuck high", [](Mps1Card& c) { c.faults().timebaseStuck = 1; }, 0x0038},
      {"bit 4 stuck low: its second half is not run", status(0x10, 0x00), 0x0030},
      {"bit 4 stuck high", status(0x10, 0x10), 0x0020},
      {"bit 4 settles too slowly", [](Mps1Card& c) { c.setSettleReads(70000); }, 0x0020},
      {"bit 4 settles within the delay", [](Mps1Card& c) { c.setSettleReads(60000); }, 0x0000},
      {"module line stuck high", status(0x20, 0x20), 0x0040},
      {"module echo stuck high", status(0x80, 0x80), 0x0080},
      {"address low echo stuck low", status(0x01, 0x00), 0x0100},
      {"address high echo stuck high", status(0x08, 0x08), 0x0200},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    // Card and driver are shared by all rows, so what a row can change is put back before its own
    // fault goes in. A stuck bit left from the row before would add its bits to this error word.
    ResetCardDriver();
    Call(0, 0, segment_, CardFnSetBuffer);
    card_.remove();
    card_.faults() = Faults{};
    card_.setSettleReads(1000);
    // The healthy row holds a null function, and calling an empty std::function throws.
    if (t.fault) t.fault(card_);
    EXPECT_EQ(Call(0, 0, 0, CardFnSelfTest), t.statusWord ? CardHardwareError : CardOk);
    EXPECT_EQ(StatusWord(), t.statusWord);
  }
}

TEST_F(CardTest, PassingSelfTestLeavesTheSocketIdle) {
  card_.insertBlank(Chip::C27C256);
  Select(CardType32K12V);
  EXPECT_EQ(card_.controlA() & 0x80, 0x00);  // powered
  EXPECT_EQ(Call(0, 0, 0, CardFnSelfTest), CardOk);
  EXPECT_EQ(StatusWord(), 0);
  EXPECT_EQ(card_.controlA() & 0x87, 0x80);  // socket off, switches down
  // A passed self-test also drops the selected type, so a type must be selected again before the
  // next read.
  EXPECT_EQ(Call(0, 0x10, 0, CardFnRead), CardNoEprom);
}

TEST_F(CardTest, FailingSelfTestKeepsTheType) {
  std::vector<std::uint8_t> chip(0x8000, 0x00);
  chip[0x1234] = 0xA5;
  card_.insert(Chip::C27C256, chip);
  Select(CardType32K12V);
  card_.faults().statusStuckMask = 0x01;  // address low echo
  EXPECT_EQ(Call(0, 0, 0, CardFnSelfTest), CardHardwareError);
  // The stuck bit spoils the address low echo alone, so the word holds that one bit.
  EXPECT_EQ(StatusWord(), CardTestAddressLow);
  // The type's mask still applies; the socket supply is off as the data-line test left it.
  EXPECT_EQ(card_.controlA() & 0x80, 0x80);
  // The 32K type masks 9234h to 1234h, and the 12h in the result is the high byte of that address.
  // The low byte is 00h although the chip holds A5h there.
  EXPECT_EQ(Call(0, 0, 0x9234, CardFnReadByte), 0x1200);
  // The error word stays until the next failure or self-test.
  EXPECT_EQ(Call(0, 0x7FFF, 0x1234, CardFnBlankCheck), CardBlankFailed);
  // The blank check starts at 1234h and fails on that first byte, so the word changes from the
  // self-test bits to the failing address.
  EXPECT_EQ(StatusWord(), 0x1234);
}

TEST_F(CardTest, TimebaseDiagnostic) {
  EXPECT_EQ(Call(0, 0, 0, CardFnDiagTimebase), 0x00);
  for (int level : {0, 1}) {
    card_.faults().timebaseStuck = level;
    Log();
    EXPECT_EQ(Call(0, 0, 0, CardFnDiagTimebase), 0xFF) << level;
    // With the timebase stopped no edge ever comes, so the limit on accesses shows that the
    // diagnostic gives up by itself. The check after it shows that it reads register 2 and writes
    // nothing.
    EXPECT_LE(card_.log().size(), 510u);
    EXPECT_TRUE(std::all_of(card_.log().begin(), card_.log().end(),
                            [](const simcard::Access& a) { return !a.write && a.reg == 2; }));
  }
}

}  // namespace
