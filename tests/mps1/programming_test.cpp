// The programming functions of the card driver against the simulated card and EPROM.
#include <algorithm>
#include <random>

#include "tests/mps1/card_fixture.h"

namespace {

using namespace mps1;
using mps1test::CardTest;
using simcard::Chip;

// Runs the programming functions of the driver on a simulated EPROM and judges them by the result
// code, the status word, the pulses the chip recorded and the cells afterwards; the traffic tests
// compare the register accesses as well. A test inserts a chip and selects its type, fills the
// shared buffer, sets faults such as a cell that needs several pulses, and then makes the call.
// Use() renews the chip, faults and pulse list but leaves the buffer alone, so later parts of a
// test go on with the bytes of the earlier ones.
class Programming : public CardTest {
 protected:
  // Clearing the pulses comes last, so that the list holds just those of the calls that follow.
  // The ASSERT inside Select() leaves only that helper: after a failed selection the test still
  // runs on.
  void Use(Chip chip, std::uint16_t type) {
    card_.faults() = simcard::Faults{};
    card_.insertBlank(chip);
    card_.setReadsPerHalfPeriod(1);
    Select(type);
    card_.clearPulses();
  }
  // Widths are in timebase periods and in the order the pulses came, so an over-program pulse
  // stands last. A cell without pulses gives an empty vector.
  std::vector<std::uint64_t> WidthsAt(std::uint32_t address) const {
    std::vector<std::uint64_t> w;
    for (const auto& p : card_.pulses()) {
      if (p.address == address) w.push_back(p.width);
    }
    return w;
  }
};

// The register traffic of one byte, type by type.
TEST_F(Programming, Traffic) {
  struct Case {
    const char* what;
    Chip chip;
    std::uint16_t type;
    std::uint16_t func, p1;
    std::uint8_t byte;
    const char* traffic;
  };
  // In these strings the pulse itself is "B=00 w28 B=01": control B bit 0 held low for 28 periods.
  // The address goes out through L and H; type 9 also sets bit 7 of H, so 0100h appears as H=81
  // L=00, while for type 10 that bit is the top address line and 8000h appears as H=80.
  const Case cases[] = {
      {"89h, type 9: one pulse, the FFh byte skipped, then the verify", Chip::C27C256, 9,
       CardFnProgram, 0x0100, 0x5A,
       "A=40 B=11 A=48 w1384 A=4C w1 A=4C w28 B=01 D=5A L=00 H=81 w14 B=00 w28 B=01 B=01"
       " A=4C w28 A=4C w4 A=4C w4 A=48 w4 B=01 A=08 w4 B=11"
       " B=11 A=48 B=10 L=00 H=81 A=08 w4 R A=48 L=01 H=81 A=08 w4 R A=48 B=11 A=48"},
      {"89h, type 10: the pulse on switch 0, raised until the set-down", Chip::C27C512, 10,
       CardFnProgram, 0x8000, 0x33,
       "B=11 A=00 w4 A=08 w1384 A=08 w28 B=01 D=33 L=00 H=80 w14 A=09 w1 B=00 w28 B=01 B=01"
       " A=09 w28 A=08 w4 A=08 w4 A=08 w4 B=01 A=08 w4 B=11"
       " B=11 A=48 B=10 L=00 H=80 A=08 w4 R A=48 L=01 H=80 A=08 w4 R A=48 B=11 A=48"},
      {"8Ah, type 9: the byte is read back with CE high", Chip::C27C256, 9, CardFnProgramFixed,
       0x0000, 0x5A,
       "A=10 w28 A=50 B=11 A=58 w1384 A=5C w1"
       " B=01 D=5A L=00 H=80 B=00 w28 B=01 B=11 A=1C w4 R A=5C"
       " B=01 D=FF L=01 H=80 B=00 w28 B=01 B=11 A=1C w4 R A=5C"
       " A=4C w28"
       " B=01 D=5A L=00 H=80 B=00 w55 B=01 B=11 A=0C w4 R A=4C"
       " B=01 D=FF L=01 H=80 B=00 w55 B=01 B=11 A=0C w4 R A=4C"
       " A=4C w28 A=4C w4 A=4C w4 A=48 w4 B=11 A=08 w4"},
      {"8Ah, type 8: 21 V, read back with CE low", Chip::C27C256, 8, CardFnProgramFixed, 0x0000,
       0x5A,
       "A=10 w28 A=50 B=11 A=70 B=11 w12 A=74 w1"
       " B=01 D=5A L=00 H=80 B=00 w28 B=01 B=11 A=34 w4 B=10 R B=11 A=74"
       " B=01 D=FF L=01 H=80 B=00 w28 B=01 B=11 A=34 w4 B=10 R B=11 A=74"
       " A=64 w28"
       " B=01 D=5A L=00 H=80 B=00 w55 B=01 B=11 A=24 w4 B=10 R B=11 A=64"
       " B=01 D=FF L=01 H=80 B=00 w55 B=01 B=11 A=24 w4 B=10 R B=11 A=64"
       " A=64 w28 A=64 w4 A=64 w4 A=60 w4 B=11 A=20 w4"},
      {"8Ah, type 10: switch 0 around each pulse", Chip::C27C512, 10, CardFnProgramFixed, 0x8000,
       0xC3,
       "A=10 w28 B=11 A=10 w4 A=18 w1384"
       " B=01 D=C3 L=00 H=80 w14 A=19 w1 B=00 w28 B=01 A=18 w4 B=11 B=10 R B=11"
       " B=01 D=FF L=01 H=80 A=19 w1 B=00 w28 B=01 A=18 w4 B=11 B=10 R B=11"
       " A=08 w28"
       " B=01 D=C3 L=00 H=80 A=09 w1 B=00 w55 B=01 A=08 w4 B=11 B=10 R B=11"
       " B=01 D=FF L=01 H=80 A=09 w1 B=00 w55 B=01 A=08 w4 B=11 B=10 R B=11"
       " A=08 w28 A=08 w4 A=08 w4 A=08 w4 B=11 A=08 w4"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    // A reset driver makes the traffic independent of the case before; the buffer then has to be
    // handed over again.
    ResetCardDriver();
    Call(0, 0, segment_, CardFnSetBuffer);
    Use(t.chip, t.type);
    buffer_[0] = t.byte;
    // The FFh byte tells the functions apart: 89h sends no pulse for it but still reads it in the
    // verify, while 8Ah pulses it with D=FF.
    buffer_[1] = 0xFF;
    // Logging starts after Use(), which keeps the accesses of the type selection out of the
    // expected strings.
    Log();
    EXPECT_EQ(Call(t.p1, 1, 0, t.func), 0);
    EXPECT_EQ(Traffic(), t.traffic);
  }
}

// Types 4 to 7 pulse on bit 6 of the address high register.
TEST_F(Programming, TrafficOfAnAddressLinePulse) {
  std::vector<std::uint8_t> chip(0x8000, 0xFF);
  // The 27C256 has 15 address lines, so C101h AND 7FFFh gives cell 4101h. It holds 77h beforehand,
  // so the verify passes whether or not the chip takes this kind of pulse.
  chip[0x4101] = 0x77;  // where the lines C1h:01h land on a 27C256
  card_.insert(Chip::C27C256, chip);
  Select(5);
  buffer_[0] = 0x77;
  Log();
  EXPECT_EQ(Call(0x0101, 0, 0, CardFnProgram), 0);
  EXPECT_EQ(Traffic(),
            "A=40 B=10 A=48 w1384 A=4C w1 A=4C w28 B=00 D=77 L=01 H=C1 w14 B=00 H=81 w28 H=C1"
            " A=4C w28 A=4C w4 A=4C w4 A=48 w4 B=01 A=08 w4 B=11"
            " B=11 A=48 B=10 L=01 H=C1 A=08 w4 R A=48 B=11 A=48");
}

TEST_F(Programming, ErasedBufferGivesNoPulse) {
  Use(Chip::C27C256, CardType32K12V);
  EXPECT_EQ(Call(0, 0x7FFF, 0, CardFnProgram), 0);
  EXPECT_TRUE(card_.pulses().empty());
  // Any programmed byte of the EPROM fails the verify of both passes.
  std::vector<std::uint8_t> chip(0x8000, 0xFF);
  // The buffer has FFh at this offset, so nothing is programmed there, yet the verify compares it
  // and the status word gives its address.
  chip[0x0100] = 0x00;
  card_.insert(Chip::C27C256, chip);
  EXPECT_EQ(Call(0, 0x7FFF, 0, CardFnProgram), CardCompareFailed);
  EXPECT_EQ(StatusWord(), 0x0100);
  EXPECT_TRUE(card_.pulses().empty());
}

TEST_F(Programming, ProgramMakesOneMorePassOnly) {
  Use(Chip::C27C256, CardType32K12V);
  const std::uint8_t data[] = {0x00, 0x11, 0x22, 0x33};
  std::copy(std::begin(data), std::end(data), buffer_.begin());
  // Cell 3 takes on its second pulse, so the first verify fails and the whole range is programmed
  // again: 4 bytes in 2 passes make 8 pulses. The FFh bytes from offset 4 on add none.
  card_.faults().pulsesNeeded[0x0003] = 2;
  EXPECT_EQ(Call(0, 0x00FF, 0, CardFnProgram), 0);
  EXPECT_EQ(card_.pulses().size(), 8u);  // every byte again in the second pass
  for (std::uint32_t a = 0; a < 4; ++a) EXPECT_EQ(WidthsAt(a), (std::vector<std::uint64_t>{28, 28}));
  EXPECT_TRUE(std::equal(std::begin(data), std::end(data), card_.contents().begin()));

  // A byte that never takes: two passes, then 10h with its address.
  Use(Chip::C27C256, CardType32K12V);
  card_.faults().neverPrograms.insert(0x0002);
  EXPECT_EQ(Call(0, 0x00FF, 0, CardFnProgram), CardCompareFailed);
  EXPECT_EQ(StatusWord(), 0x0002);
  EXPECT_EQ(card_.pulsesAt(0x0002), 2u);
}

TEST_F(Programming, ImageIntoTheUpperHalfOfA27C512) {
  Use(Chip::C27C512, CardType64K);
  // A fixed seed gives the same image in every run.
  std::mt19937 rng(7);
  for (std::size_t i = 0; i < 0x8000; ++i) buffer_[i] = static_cast<std::uint8_t>(rng());
  std::fill(buffer_.begin() + 0x100, buffer_.begin() + 0x200, 0xFF);
  EXPECT_EQ(Call(0x8000, 0x7FFF, 0, CardFnProgram), 0);
  const auto& chip = card_.contents();
  EXPECT_TRUE(std::equal(buffer_.begin(), buffer_.begin() + 0x8000, chip.begin() + 0x8000));
  EXPECT_TRUE(std::all_of(chip.begin(), chip.begin() + 0x8000, [](auto b) { return b == 0xFF; }));
  // Random bytes can be FFh outside the blank page too, so the expected number of pulses is
  // counted. One pulse per other byte also shows that no second pass was needed.
  const auto written = std::count_if(buffer_.begin(), buffer_.begin() + 0x8000,
                                     [](auto b) { return b != 0xFF; });
  EXPECT_EQ(card_.pulses().size(), static_cast<std::size_t>(written));
  for (const auto& p : card_.pulses()) {
    ASSERT_GE(p.address, 0x8000u);
    ASSERT_EQ(p.width, 28u);
    ASSERT_EQ(p.controlA & 0x3F, 0x09);  // switch 0, 12.5 V, supply not raised
  }
  EXPECT_EQ(Call(0x8000, 0x7FFF, 0, CardFnVerify), 0);
}

TEST_F(Programming, TheRightTypeForTheChip) {
  struct Case {
    const char* what;
    Chip chip;
    std::uint16_t type;
    std::uint16_t result;
    std::uint8_t levelBits;  // control A bits 0-5 during the pulses
  };
  const Case cases[] = {
      {"27C256 at 12.5 V", Chip::C27C256, CardType32K12V, 0, 0x0C},
      {"27C256 at 21 V", Chip::C27C256, CardType32K21V, 0, 0x24},
      {"27C512", Chip::C27C512, CardType64K, 0, 0x09},
      {"27C512 as a 32 KB type: Vpp on the wrong pin", Chip::C27C512, CardType32K12V,
       CardCompareFailed, 0},
      {"27C256 as a 64 KB type", Chip::C27C256, CardType64K, CardCompareFailed, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    Use(t.chip, t.type);
    buffer_[0] = 0x12;
    buffer_[1] = 0x34;
    EXPECT_EQ(Call(0, 1, 0, CardFnProgram), t.result);
    if (t.result == 0) {
      ASSERT_EQ(card_.pulses().size(), 2u);
      // The mask drops bits 6 and 7: the 4Ch that type 9 holds during a pulse becomes 0Ch, bit 3
      // for 12.5 V and bit 2 for the switch.
      EXPECT_EQ(card_.pulses()[0].controlA & 0x3F, t.levelBits);
    } else {
      // With the wrong type the chip records no pulse at all, although the driver had two bytes to
      // write; the compare then fails at the first of them.
      EXPECT_TRUE(card_.pulses().empty());
      EXPECT_EQ(StatusWord(), 0x0000);
    }
  }
}

TEST_F(Programming, BitsOnlyGoFromOneToZero) {
  std::vector<std::uint8_t> chip(0x8000, 0xFF);
  chip[0] = 0x0F;
  card_.insert(Chip::C27C256, chip);
  Select(CardType32K12V);
  buffer_[0] = 0xF0;
  // Programming can only clear bits: 0Fh AND F0h leaves 00h, which differs from the F0h wanted,
  // and a second pass can't bring the bits back.
  EXPECT_EQ(Call(0, 0, 0, CardFnProgram), CardCompareFailed);
  EXPECT_EQ(card_.contents()[0], 0x00);
}

TEST_F(Programming, RangeChecks) {
  Use(Chip::C27C256, CardType32K12V);
  // A byte other than FFh, so that a call which went on in spite of its bad range would leave a
  // pulse.
  buffer_[0] = 0x00;
  EXPECT_EQ(Call(0x8000, 0x7FFF, 0, CardFnProgram), CardAddressRange);
  // The first buffer offset (1) lies above the last (0). Equal offsets are valid and mean a single
  // byte.
  EXPECT_EQ(Call(0x0000, 0x0000, 0x0001, CardFnProgram), CardEndTooLow);
  for (std::uint16_t code : {CardFnProgramFixed, CardFnProgramAdaptive, CardFnProgramQuick}) {
    EXPECT_EQ(Call(0x8000, 0x7FFF, 0, code), CardAddressRange) << code;
    EXPECT_EQ(Call(0, 0, 1, code), CardEndTooLow) << code;
  }
  EXPECT_TRUE(card_.pulses().empty());
  // The set-down has run: switches off, supply low, CE high, OE low.
  EXPECT_EQ(card_.controlA() & 0x57, 0x00);
  EXPECT_EQ(card_.controlB() & 0x01, 0x01);

  Use(Chip::C27C256, CardTypeNone);
  for (std::uint16_t code : {CardFnProgram, CardFnProgramFixed, CardFnProgramAdaptive,
                             CardFnProgramQuick, CardFnPulseMap}) {
    EXPECT_EQ(Call(0, 0x7FFF, 0, code), CardNoEprom) << code;
  }
  EXPECT_TRUE(card_.pulses().empty());
  // The pulse map writes its counts to the buffer, so a refused call must leave these bytes as
  // they were.
  EXPECT_EQ(buffer_[0], 0x00);
  EXPECT_EQ(buffer_[1], 0xFF);
}

TEST_F(Programming, FixedPulses) {
  Use(Chip::C27C256, CardType32K12V);
  buffer_[0] = 0x11;
  buffer_[2] = 0x33;  // offset 1 stays FFh: it gets its pulses too
  // 25 is the last count that still succeeds: 25 pulses of 28 periods, then the over-program pulse
  // of 55.
  card_.faults().pulsesNeeded[0x0000] = 25;
  EXPECT_EQ(Call(0, 2, 0, CardFnProgramFixed), 0);
  std::vector<std::uint64_t> expected(25, 28);
  expected.push_back(55);
  EXPECT_EQ(WidthsAt(0), expected);
  EXPECT_EQ(WidthsAt(1), (std::vector<std::uint64_t>{28, 55}));
  EXPECT_EQ(WidthsAt(2), (std::vector<std::uint64_t>{28, 55}));
  // The supply is raised (bit 4) for the 28-period pulses and lowered for the over-program pulses,
  // which come in a pass of their own.
  for (const auto& p : card_.pulses()) ASSERT_EQ(p.controlA & 0x10, p.width == 28 ? 0x10 : 0x00);

  // A 26th pulse is one too many; the bytes after it are not written.
  Use(Chip::C27C256, CardType32K12V);
  card_.faults().pulsesNeeded[0x0000] = 26;
  EXPECT_EQ(Call(0, 2, 0, CardFnProgramFixed), CardProgramFailed);
  EXPECT_EQ(StatusWord(), 0x0000);
  EXPECT_EQ(card_.pulsesAt(0), 25u);
  EXPECT_EQ(card_.pulsesAt(1), 0u);

  // A byte that the over-program pulse spoils: 13h, no further over-program pulses.
  Use(Chip::C27C256, CardType32K12V);
  buffer_[0] = 0x0F;
  // Cell 1 takes on its first pulse, so its second is the over-program pulse, which disturbs bit
  // 0. Cell 2 had its 28-period pulse in the first pass and gets no other, because the second pass
  // stops at cell 1.
  card_.faults().disturbedAt[0x0001] = {2, 0x01};
  buffer_[1] = 0x0F;
  EXPECT_EQ(Call(0, 2, 0, CardFnProgramFixed), CardOverProgramFailed);
  EXPECT_EQ(StatusWord(), 0x0001);
  EXPECT_EQ(card_.pulsesAt(2), 1u);
}

TEST_F(Programming, AdaptivePulses) {
  Use(Chip::C27C256, CardType32K12V);
  buffer_[0] = 0x11;
  buffer_[2] = 0x33;
  card_.faults().pulsesNeeded[0x0000] = 3;
  EXPECT_EQ(Call(0, 2, 0, CardFnProgramAdaptive), 0);
  // The over-program pulse grows with the pulses the cell needed, 83 periods for each: 3 x 83 =
  // 249 here, and 83 for cell 2, which took at once.
  EXPECT_EQ(WidthsAt(0), (std::vector<std::uint64_t>{28, 28, 28, 249}));
  EXPECT_TRUE(WidthsAt(1).empty());  // FFh is skipped
  EXPECT_EQ(WidthsAt(2), (std::vector<std::uint64_t>{28, 83}));
  for (const auto& p : card_.pulses()) ASSERT_EQ(p.controlA & 0x10, 0x10);  // raised supply
  EXPECT_EQ(card_.contents()[0], 0x11);
  EXPECT_EQ(card_.contents()[2], 0x33);

  Use(Chip::C27C256, CardType32K12V);
  card_.faults().neverPrograms.insert(0x0000);
  EXPECT_EQ(Call(0, 2, 0, CardFnProgramAdaptive), CardProgramFailed);
  EXPECT_EQ(StatusWord(), 0x0000);
  // After 25 vain pulses the call gives up without an over-program pulse.
  EXPECT_EQ(WidthsAt(0), std::vector<std::uint64_t>(25, 28));
  EXPECT_EQ(card_.pulsesAt(2), 0u);

  Use(Chip::C27C256, CardType32K12V);
  card_.faults().disturbedAt[0x0000] = {2, 0x01};
  buffer_[0] = 0x0F;
  EXPECT_EQ(Call(0, 2, 0, CardFnProgramAdaptive), CardOverProgramFailed);
  EXPECT_EQ(StatusWord(), 0x0000);
  // Here a byte gets its over-program pulse before the next byte is begun, so a failure at cell 0
  // leaves cell 2 without any pulse. With the fixed pulses it would have had one.
  EXPECT_EQ(card_.pulsesAt(2), 0u);
}

TEST_F(Programming, QuickPulses) {
  Use(Chip::C27C256, CardType32K12V);
  std::vector<std::uint8_t> chip(0x8000, 0xFF);
  chip[0x0001] = 0x00;  // under an FFh byte of the buffer: not compared
  card_.insert(Chip::C27C256, chip);
  buffer_[0] = 0x11;
  buffer_[2] = 0x33;
  // 15 is the last count that still succeeds. These pulses are 14 periods long and no over-program
  // pulse follows them.
  card_.faults().pulsesNeeded[0x0002] = 15;
  EXPECT_EQ(Call(0, 2, 0, CardFnProgramQuick), 0);
  EXPECT_EQ(WidthsAt(0), (std::vector<std::uint64_t>{14}));
  EXPECT_TRUE(WidthsAt(1).empty());
  EXPECT_EQ(WidthsAt(2), std::vector<std::uint64_t>(15, 14));

  Use(Chip::C27C256, CardType32K12V);
  card_.faults().neverPrograms.insert(0x0002);
  EXPECT_EQ(Call(0, 2, 0, CardFnProgramQuick), CardProgramFailed);
  EXPECT_EQ(StatusWord(), 0x0002);
  EXPECT_EQ(card_.pulsesAt(2), 15u);

  // The verify pass finds a byte that a later one spoilt: offset 8000h lands on cell 0 again,
  // as only the start address is held to the mask.
  Use(Chip::C27C256, CardType32K12V);
  // Use() keeps the buffer, so the 11h and 33h from above have to go, or they would add pulses to
  // the two counted below.
  std::fill(buffer_.begin(), buffer_.end(), 0xFF);
  buffer_[0x0000] = 0x0F;
  buffer_[0x8000] = 0x00;
  EXPECT_EQ(Call(0, 0x8000, 0, CardFnProgramQuick), CardCompareFailed);
  // The pulse for offset 8000h turned cell 0 from 0Fh to 00h, so the verify stops at its very
  // first byte.
  EXPECT_EQ(StatusWord(), 0x0000);
  EXPECT_EQ(card_.pulses().size(), 2u);
}

// Type 2 programs with the raised supply off; its 4 KB sit at lines 2000h up.
TEST_F(Programming, Type2RunsWithTheSupplyLow) {
  Use(Chip::C27C512, 2);
  buffer_[0] = 0x42;
  EXPECT_EQ(Call(0x0010, 0, 0, CardFnProgramAdaptive), 0);
  // One 28-period pulse and the over-program pulse, both at 2000h + 0010h = 2010h.
  ASSERT_EQ(card_.pulses().size(), 2u);
  for (const auto& p : card_.pulses()) {
    EXPECT_EQ(p.address, 0x2010u);
    EXPECT_EQ(p.controlA & 0x3F, 0x01);  // switch 0, no level bit, supply low
  }
  EXPECT_EQ(card_.contents()[0x2010], 0x42);
}

TEST_F(Programming, PulseMap) {
  Use(Chip::C27C256, CardType32K12V);
  card_.faults().pulsesNeeded[0x0010] = 5;
  card_.faults().neverPrograms.insert(0x0020);
  // The range arguments are all 0, yet the map covers the whole EPROM: its size comes from the
  // selected type.
  EXPECT_EQ(Call(0, 0, 0, CardFnPulseMap), 0);
  for (std::size_t a = 0; a < 0x8000; ++a) {
    // The map holds the number of pulses each cell needed; 63 marks a cell that had not taken
    // after 62.
    const std::uint8_t expected = a == 0x10 ? 5 : a == 0x20 ? 63 : 1;
    ASSERT_EQ(buffer_[a], expected) << a;
  }
  EXPECT_EQ(card_.pulsesAt(0x0020), 62u);
  EXPECT_TRUE(std::all_of(buffer_.begin() + 0x8000, buffer_.end(), [](auto b) { return b == 0xFF; }));
  // Making the map programs the chip: its cells end at 00h, all but the one that never takes, so
  // 8000h - 1 = 7FFFh of them.
  EXPECT_EQ(std::count(card_.contents().begin(), card_.contents().end(), 0x00), 0x7FFF);
}

TEST_F(Programming, PulseMapOfType1) {
  // A 2 KB type: only offsets 0 to 7FFh are filled; a 27C256 does not take type 1's pulses.
  Use(Chip::C27C256, 1);
  EXPECT_EQ(Call(0, 0, 0, CardFnPulseMap), 0);
  // Since the chip takes none of the pulses, all 800h entries get the mark 63; the buffer beyond
  // them keeps its FFh.
  EXPECT_TRUE(std::all_of(buffer_.begin(), buffer_.begin() + 0x800, [](auto b) { return b == 63; }));
  EXPECT_TRUE(std::all_of(buffer_.begin() + 0x800, buffer_.end(), [](auto b) { return b == 0xFF; }));
}

}  // namespace
