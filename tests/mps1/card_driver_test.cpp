// The card driver's register protocol, type selection, reads, verifies and blank checks.
#include <functional>

#include "tests/mps1/card_fixture.h"

namespace {

using namespace mps1;
using mps1test::CardTest;
using simcard::Chip;

// The reset and power-up steps as the driver's protocol gives them, from the start-up state
// (both control copies 0).
const char* const kResetFromStartUp =
    "A=00 w12 B=10 B=10 A=00 w4 A=80 w1384 L=00 H=00 A=80 w1384";

// One row of a traffic table. Keeping the call in a function lets Check set up the driver and
// start the log before the call runs, so the compared traffic holds nothing from the set-up.
struct TrafficCase {
  const char* what;
  // May be null, which leaves the driver in its start-up state with no type selected.
  std::function<void(CardTest&)> before;  // brings the driver into its state; not logged
  std::function<std::uint16_t()> run;
  std::uint16_t result;
  // The port accesses in order: A and B are control register writes, L and H the address bytes, D
  // a data byte, R a data read and w a wait with its count. The row borrows the pointer, so a
  // std::string behind it has to outlive the table.
  const char* traffic;
};

class CardTraffic : public CardTest {
 protected:
  // The order matters: reset, buffer, state, log, call. The two results are compared separately,
  // so a wrong return value does not hide wrong traffic.
  void Check(const TrafficCase& t) {
    SCOPED_TRACE(t.what);
    ResetCardDriver();
    // Reads and verifies are refused without a buffer, and one row sets segment 1 as the buffer,
    // so the real segment is given again before every row.
    Call(0, 0, segment_, CardFnSetBuffer);
    if (t.before) t.before(*this);
    Log();
    EXPECT_EQ(t.run(), t.result);
    // The whole string has to match: one extra write, a missing wait or a different count fails
    // the row.
    EXPECT_EQ(Traffic(), t.traffic);
  }
};

// Selecting a type is a driver call whose function code is the type number. The lambda returns
// void because ASSERT_EQ needs that; a failed selection leaves the lambda but not Check, so the
// row's own comparisons still run.
std::function<void(CardTest&)> Selected(std::uint16_t type) {
  return [type](CardTest&) { ASSERT_EQ(CardDriver(0, 0, 0, type), 0); };
}

// Captures by value, since the parameters are gone by the time Check makes the call.
std::function<std::uint16_t()> Fn(std::uint16_t p1, std::uint16_t p2, std::uint16_t p3,
                                  std::uint16_t func) {
  return [=] { return CardDriver(p1, p2, p3, func); };
}

TEST_F(CardTraffic, TypeSelection) {
  card_.insertBlank(Chip::C27C256);
  // After the reset, the selection ends with one read at low byte 00h and one at FFh. Type 9 keeps
  // bit 80h set in the high byte, so address 0 goes out as H=80 and 1234h as L=34 H=92.
  const std::string select9 = std::string(kResetFromStartUp) +
      " A=80 w28 A=00 w1384 H=20 A=00 w2768 L=12 H=80 B=11 A=00 w4"
      " B=11 A=40 L=00 H=80 B=10 A=00 w4 R B=11"
      " B=11 A=40 L=FF H=80 B=10 A=00 w4 R B=11";
  // Type 2 holds bit 20h in the high byte where type 9 holds 80h, so its two closing reads go out
  // with H=20.
  const std::string select2 = std::string(kResetFromStartUp) +
      " A=80 w28 H=20 A=00 w2768 L=04 H=20 B=11 A=00 w4"
      " B=11 A=40 L=00 H=20 B=10 A=00 w4 R B=11"
      " B=11 A=40 L=FF H=20 B=10 A=00 w4 R B=11";
  const TrafficCase cases[] = {
      {"type 9 from start-up", nullptr, Fn(0, 0, 0, 9), 0, select9.c_str()},
      {"type 2 from start-up: no early socket supply", nullptr, Fn(0, 0, 0, 2), 0,
       select2.c_str()},
      {"type 10 after type 9: the socket stays on until the reset's last step", Selected(9),
       Fn(0, 0, 0, 10), 0,
       "A=00 w12 B=11 B=10 A=00 w4 L=00 H=00 A=80 w1384"
       " A=80 w28 A=00 w1384 H=20 A=00 w2768 L=14 H=00 B=11 A=00 w4"
       " B=11 A=40 L=00 H=00 B=10 A=00 w4 R B=11"
       " B=11 A=40 L=FF H=00 B=10 A=00 w4 R B=11"},
      {"type 0 after type 9: reset only", Selected(9), Fn(0, 0, 0, 0), 0,
       "A=00 w12 B=11 B=10 A=00 w4 L=00 H=00 A=80 w1384"},
  };
  for (const auto& t : cases) Check(t);
}

// For the verify row, EPROM address 10h is compared with buffer offset 0 and 11h with offset 1.
// The first pair is FFh on both sides, the second is 00h against FFh. The earlier read row stores
// EPROM bytes FFh and 100h at offsets 0 and 1; both are FFh, so the buffer still suits the verify.
// A byte read returns the address's high byte above the data, hence 12FFh.
TEST_F(CardTraffic, ReadVerifyBlankCheck) {
  std::vector<std::uint8_t> chip(0x8000, 0xFF);
  chip[0x0011] = 0x00;
  card_.insert(Chip::C27C256, chip);
  buffer_[0] = 0xFF;
  buffer_[1] = 0xFF;
  const TrafficCase cases[] = {
      {"read byte 1234h, type 9", Selected(9), Fn(0, 0, 0x1234, CardFnReadByte), 0x12FF,
       "B=11 A=40 L=34 H=92 w14 B=10 A=00 w4 R B=11"},
      {"diagnostic read byte, as 8Dh", Selected(9), Fn(0, 0, 0x1234, CardFnDiagReadByte), 0x12FF,
       "B=11 A=40 L=34 H=92 w14 B=10 A=00 w4 R B=11"},
      {"read byte with no type: address 0", nullptr, Fn(0, 0, 0x1234, CardFnReadByte), 0x00FF,
       "B=10 A=40 L=00 H=00 B=10 A=00 w4 R B=11"},
      {"read 00FFh-0100h: the high byte settles once", Selected(9), Fn(0, 0x0100, 0x00FF, CardFnRead),
       0,
       "B=11 A=40 B=10 L=FF H=80 A=00 w4 R A=40 L=00 H=81 w14 A=00 w4 R A=40 B=11"},
      {"verify stops at the first difference", Selected(9), Fn(0x0010, 1, 0, CardFnVerify),
       CardCompareFailed,
       "B=11 A=40 B=10 L=10 H=80 A=00 w4 R A=40 L=11 H=80 A=00 w4 R A=40 B=11 A=40"},
      {"blank check", Selected(9), Fn(0, 1, 0, CardFnBlankCheck), 0,
       "B=11 A=40 B=10 L=00 H=80 A=00 w4 R A=40 L=01 H=80 A=00 w4 R A=40 B=11 A=40"},
      {"read with no type: only CE raised", nullptr, Fn(0, 1, 0, CardFnRead), CardNoEprom, "B=01"},
      {"verify with no type", nullptr, Fn(0, 1, 0, CardFnVerify), CardNoEprom, "B=01 A=40"},
      {"blank check with no type", nullptr, Fn(0, 1, 0, CardFnBlankCheck), CardNoEprom,
       "B=01 A=40"},
      {"read, end below start", Selected(9), Fn(0, 0x7FFF, 0x8000, CardFnRead), CardEndTooLow,
       "B=11"},
      {"read past the type's mask", Selected(9), Fn(0, 0x8000, 0, CardFnRead), CardAddressRange,
       "B=11"},
      {"verify from beyond the mask", Selected(9), Fn(0x8000, 0, 0, CardFnVerify),
       CardAddressRange, "B=11 A=40"},
      {"set port: no port touched", nullptr, Fn(0, 0, 0x308, CardFnSetPort), 0, ""},
      {"set buffer: no port touched", nullptr, Fn(0, 0, 1, CardFnSetBuffer), 0, ""},
      {"status word: no port touched", nullptr, Fn(0, 0, 0, CardFnStatusWord), 0, ""},
  };
  for (const auto& t : cases) Check(t);
}

TEST_F(CardTraffic, Diagnostics) {
  card_.insertBlank(Chip::C27C256);
  // These three operations repeat their pair of steps 255 times, so the expected text is built
  // rather than written out.
  const std::string toggle0 = mps1test::Times("A=01 w1 A=00 w4", 255);
  const std::string oe = mps1test::Times("A=40 A=00 w4", 255);
  // The pair alternates between address FFFFh and address 0; the second shows H=80 because type
  // 9's fixed bit stays set.
  const std::string addresses = mps1test::Times("L=FF H=FF w14 L=00 H=80 w14", 255);
  const TrafficCase cases[] = {
      {"58h", Selected(9), Fn(0, 0, 0, 0x58), 0, "B=11 D=FF"},
      {"59h", Selected(9), Fn(0, 0, 0, 0x59), 0, "B=01 D=00"},
      {"5Ah", Selected(9), Fn(0, 0, 0, 0x5A), 0, "L=FF H=FF w14"},
      {"5Bh", Selected(9), Fn(0, 0, 0, 0x5B), 0, "L=00 H=80"},
      {"5Ch", Selected(9), Fn(0, 0, 0, 0x5C), 0, "B=01"},
      {"5Dh", Selected(9), Fn(0, 0, 0, 0x5D), 0, "B=11"},
      {"5Eh", Selected(9), Fn(0, 0, 0, 0x5E), 0, "B=11"},
      {"5Fh", Selected(9), Fn(0, 0, 0, 0x5F), 0, "B=10"},
      {"60h", Selected(9), Fn(0, 0, 0, 0x60), 0, "A=00 w1384"},
      {"61h", Selected(9), Fn(0, 0, 0, 0x61), 0, "A=80 w1384"},
      {"62h", Selected(9), Fn(0, 0, 0, 0x62), 0, "A=00 w28"},
      {"63h", Selected(9), Fn(0, 0, 0, 0x63), 0, "A=10 w28"},
      {"64h", Selected(9), Fn(0, 0, 0, 0x64), 0, "A=40"},
      {"65h", Selected(9), Fn(0, 0, 0, 0x65), 0, "A=00 w4"},
      {"66h", Selected(9), Fn(0, 0, 0, 0x66), 0, "A=01 w1"},
      {"67h", Selected(9), Fn(0, 0, 0, 0x67), 0, "A=00 w4"},
      {"68h", Selected(9), Fn(0, 0, 0, 0x68), 0, "A=02 w1"},
      {"69h", Selected(9), Fn(0, 0, 0, 0x69), 0, "A=00 w4"},
      {"6Ah", Selected(9), Fn(0, 0, 0, 0x6A), 0, "A=04 w1"},
      {"6Bh", Selected(9), Fn(0, 0, 0, 0x6B), 0, "A=00 w4"},
      {"6Ch", [](CardTest&) { CardDriver(0, 0, 0, 0x66); CardDriver(0, 0, 0, 0x6A); },
       Fn(0, 0, 0, 0x6C), 0, "A=00 w12"},
      {"6Dh level none", Selected(9), Fn(0, 0, 0, 0x6D), 0, "A=00 B=11 w12"},
      {"6Eh level 21 V", Selected(9), Fn(0, 0, 0, 0x6E), 0, "A=20 B=11 w12"},
      {"6Fh level 12.5 V", Selected(9), Fn(0, 0, 0, 0x6F), 0, "A=08 w1384"},
      {"75h", Selected(9), Fn(0, 0, 0, 0x75), 0, toggle0.c_str()},
      {"74h", Selected(9), Fn(0, 0, 0, 0x74), 0, oe.c_str()},
      {"79h", Selected(9), Fn(0, 0, 0, 0x79), 0, addresses.c_str()},
  };
  for (const auto& t : cases) Check(t);
}

TEST_F(CardTest, CodesWithoutAnOperation) {
  card_.insertBlank(Chip::C27C256);
  Select(9);
  Log();
  // 100h shows that the code is compared in all 16 bits: cut to its low byte it would be 0, which
  // is the type 0 reset and does touch the ports.
  for (std::uint16_t code : {0x0B, 0x30, 0x55, 0x7B, 0x7F, 0x82, 0x84, 0x8F, 0x100, 0xFFFF}) {
    EXPECT_EQ(Call(0, 0, 0, code), CardInvalidFunction) << code;
  }
  EXPECT_TRUE(card_.log().empty());
}

TEST_F(CardTest, BufferFunctionsNeedTheBuffer) {
  card_.insertBlank(Chip::C27C256);
  Select(9);
  Call(0, 0, 0, CardFnSetBuffer);  // segment 0: no buffer
  Log();
  for (std::uint16_t code : {CardFnPulseMap, CardFnVerify, CardFnRead, CardFnProgram,
                             CardFnProgramFixed, CardFnProgramAdaptive, CardFnProgramQuick}) {
    EXPECT_EQ(Call(0, 0x7FFF, 0, code), CardInvalidFunction) << code;
  }
  // The refusal comes before the first port access, so the selected type and the socket supply
  // stay as they were.
  EXPECT_TRUE(card_.log().empty());
  // The blank check needs none.
  EXPECT_EQ(Call(0, 0x10, 0, CardFnBlankCheck), 0);
  EXPECT_EQ(CardBufferSegment(nullptr, 0x10000), 0);
  // One byte short of 64 KB gives segment 0, the same as no buffer. Buffer offsets are 16 bits
  // wide and wrap at FFFFh, so the driver can reach every byte of a full 64 KB window.
  std::vector<std::uint8_t> small(0xFFFF);
  EXPECT_EQ(CardBufferSegment(small.data(), small.size()), 0);
}

TEST_F(CardTest, ReadsTheChipIntoTheBuffer) {
  std::vector<std::uint8_t> chip(0x10000);
  // The i >> 8 term makes the 256-byte pages differ: offset 0 holds 00h and offset 100h holds 01h.
  // With i * 7 alone all pages would be equal and a wrong high address byte would go unnoticed.
  for (std::size_t i = 0; i < chip.size(); ++i) chip[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
  card_.insert(Chip::C27C512, chip);
  card_.setReadsPerHalfPeriod(1);
  Select(CardType64K);
  // The upper half of a 64 KB EPROM into offsets 0 to 7FFFh.
  EXPECT_EQ(Call(0, 0xFFFF, 0x8000, CardFnRead), 0);
  EXPECT_TRUE(std::equal(buffer_.begin(), buffer_.begin() + 0x8000, chip.begin() + 0x8000));
  EXPECT_TRUE(std::all_of(buffer_.begin() + 0x8000, buffer_.end(), [](auto b) { return b == 0xFF; }));
  // The parameters change roles between the two functions. A read takes the buffer offset first,
  // then the end and start of the EPROM range; a verify takes the EPROM start first, then the end
  // and start of the buffer range. Here EPROM 8000h to FFFFh is compared with offsets 0 to 7FFFh.
  EXPECT_EQ(Call(0x8000, 0x7FFF, 0, CardFnVerify), 0);
  // The whole chip.
  EXPECT_EQ(Call(0, 0xFFFF, 0, CardFnRead), 0);
  EXPECT_EQ(buffer_, chip);
  EXPECT_EQ(Call(0, 0xFFFF, 0, CardFnVerify), 0);
  // A buffer offset that passes FFFFh wraps within the window.
  std::fill(buffer_.begin(), buffer_.end(), 0xFF);
  // Four bytes starting at offset FFFEh land at FFFEh, FFFFh, 0000h and 0001h.
  EXPECT_EQ(Call(0xFFFE, 0x0003, 0x0000, CardFnRead), 0);
  EXPECT_EQ(buffer_[0xFFFE], chip[0]);
  EXPECT_EQ(buffer_[0xFFFF], chip[1]);
  EXPECT_EQ(buffer_[0x0000], chip[2]);
  EXPECT_EQ(buffer_[0x0001], chip[3]);
  // The byte after the wrapped range keeps its fill value, so the read stopped after four bytes.
  EXPECT_EQ(buffer_[0x0002], 0xFF);
}

TEST_F(CardTest, VerifyAndBlankCheckResults) {
  std::vector<std::uint8_t> chip(0x10000, 0xFF);
  chip[0x1234] = 0x7F;
  chip[0x8005] = 0x00;
  card_.insert(Chip::C27C512, chip);
  Select(CardType64K);
  std::copy(chip.begin() + 0x8000, chip.end(), buffer_.begin());

  EXPECT_EQ(Call(0x8000, 0x7FFF, 0, CardFnVerify), 0);
  buffer_[0x0005] = 0x01;
  // A second difference further on, which the status word must not report: the compare ends at the
  // first one, offset 5.
  buffer_[0x0009] = 0x01;
  EXPECT_EQ(Call(0x8000, 0x7FFF, 0, CardFnVerify), CardCompareFailed);
  EXPECT_EQ(StatusWord(), 0x8005);  // the EPROM address, not the buffer offset
  EXPECT_EQ(StatusWord(), 0x8005);  // not cleared by reading

  // The range ends one address before the programmed byte at 1234h, which proves that the end
  // address is inclusive but not exceeded.
  EXPECT_EQ(Call(0, 0x1233, 0, CardFnBlankCheck), 0);
  EXPECT_EQ(StatusWord(), 0x8005);  // a passing check leaves it
  EXPECT_EQ(Call(0, 0x7FFF, 0, CardFnBlankCheck), CardBlankFailed);
  EXPECT_EQ(StatusWord(), 0x1234);
  // Starts just after 1234h and ends before 8005h, so the range holds neither of the programmed
  // bytes.
  EXPECT_EQ(Call(0x1235, 0x7FFF, 0x1235, CardFnBlankCheck), 0);

  // With type 9 only the start of a verify is held to the mask: a range running past 7FFFh is
  // compared on through the wrapped address lines.
  card_.insertBlank(Chip::C27C256);
  Select(CardType32K12V);
  std::fill(buffer_.begin(), buffer_.end(), 0xFF);
  // 20h bytes from 7FF0h run to 800Fh; the last 10h come from addresses 0 to 0Fh again, which are
  // blank as well, so the compare passes.
  EXPECT_EQ(Call(0x7FF0, 0x001F, 0, CardFnVerify), 0);
  EXPECT_EQ(Call(0x8000, 0x0000, 0, CardFnVerify), CardAddressRange);
  EXPECT_EQ(Call(0, 0x0001, 0x0002, CardFnVerify), CardEndTooLow);
}

TEST_F(CardTest, ReadByteAndTypeState) {
  std::vector<std::uint8_t> chip(0x8000, 0xFF);
  chip[0x1234] = 0x5A;
  card_.insert(Chip::C27C256, chip);
  Select(CardType32K12V);
  EXPECT_EQ(Call(0, 0, 0x1234, CardFnReadByte), 0x125A);
  // The 32 KB mask turns 9234h into 1234h before the read, and the returned high byte is that of
  // the masked address.
  EXPECT_EQ(Call(0, 0, 0x9234, CardFnReadByte), 0x125A);  // masked
  EXPECT_EQ(Call(0, 0, 0x9234, CardFnDiagReadByte), 0x125A);
  // The socket stays powered with the type selected.
  EXPECT_EQ(card_.controlA() & 0x80, 0);
  EXPECT_EQ(card_.controlB() & 0x01, 0x01);
  // Type 0: no type, socket off, and the next read gives 4.
  Select(CardTypeNone);
  EXPECT_EQ(card_.controlA() & 0x80, 0x80);
  EXPECT_EQ(Call(0, 0x10, 0, CardFnRead), CardNoEprom);
  // In the start-up state the same call gives 00FFh, because both control copies are 0 there and
  // bit 80h of control A, which switches the socket off, is not yet set.
  EXPECT_EQ(Call(0, 0, 0x1234, CardFnReadByte), 0x0000);  // address 0, socket unpowered
}

TEST_F(CardTest, PortBase) {
  simcard::Mps1Card other;
  simcard::CardBus otherBus(other, 0x308);
  // Joins two cards on one bus. A port that no card answers reads FFh, so the AND lets the
  // addressed card's value through; writes go to both, and each bus picks out its own addresses.
  struct TwoCards final : ioport::PortBus {
    ioport::PortBus& a;
    ioport::PortBus& b;
    TwoCards(ioport::PortBus& x, ioport::PortBus& y) : a(x), b(y) {}
    std::uint8_t in(std::uint16_t p) override { return static_cast<std::uint8_t>(a.in(p) & b.in(p)); }
    void out(std::uint16_t p, std::uint8_t v) override {
      a.out(p, v);
      b.out(p, v);
    }
  } bus(bus_, otherBus);
  // Declared after the cards and the joined bus, so it is destroyed first and the driver is never
  // left with a bus that is gone.
  ioport::ScopedBus scoped(bus);
  other.out(5, 0x00);  // status bit 0 echoes address low bit 0
  // Opposite to the other card's bit, so a status read tells which card the driver is talking to.
  card_.out(5, 0x01);
  EXPECT_EQ(Call(0, 0, 0, CardFnStatusPort) & 0x01, 0x01);
  EXPECT_EQ(Call(0, 0, 0x308, CardFnSetPort), 0);
  EXPECT_EQ(Call(0, 0, 0, CardFnStatusPort) & 0x01, 0x00);
  Call(0, 0, 0, 0x5A);  // address FFFFh goes to the new base only
  EXPECT_EQ(other.addressLow(), 0xFF);
  EXPECT_EQ(card_.addressLow(), 0x01);
  // Nothing answers at 310h.
  EXPECT_EQ(Call(0, 0, 0x310, CardFnSetPort), 0);
  EXPECT_EQ(Call(0, 0, 0, CardFnStatusPort), 0xFF);
}

// No card at the port base: the waits end and the operations report a hardware error.
TEST_F(CardTest, MissingCard) {
  card_.faults().cardMissing = true;
  EXPECT_EQ(Call(0, 0, 0, CardFnStatusPort), 0xFF);
  EXPECT_EQ(Call(0, 0, 0, CardType32K12V), CardHardwareError);
  EXPECT_EQ(StatusWord(), CardTestTimebase);
  for (std::uint16_t code : {CardFnRead, CardFnBlankCheck, CardFnVerify, CardFnProgram,
                             CardFnProgramFixed, CardFnProgramAdaptive, CardFnProgramQuick,
                             CardFnPulseMap}) {
    SCOPED_TRACE(code);
    // Cleared for every code, so the bound on the log size below applies to one call and not to
    // the sum.
    card_.clearLog();
    card_.setLogging(true);
    EXPECT_EQ(Call(0, 0x7FFF, 0, code), CardHardwareError);
    EXPECT_EQ(StatusWord(), CardTestTimebase);
    // Bounded: the first stopped wait ends the polling.
    EXPECT_LT(card_.log().size(), 250000u);
  }
  EXPECT_TRUE(std::all_of(buffer_.begin() + 2, buffer_.end(), [](auto b) { return b == 0xFF; }));
}

TEST_F(CardTest, StuckTimebaseEndsTheWaits) {
  card_.insertBlank(Chip::C27C256);
  // The type has to be selected before the fault is set, since the selection waits on the timebase
  // too and would itself end in a hardware error.
  Select(CardType32K12V);
  // Both levels are tried because a wait that looks for a change can hang on either one.
  for (int level : {0, 1}) {
    card_.faults().timebaseStuck = level;
    EXPECT_EQ(Call(0, 0x7FFF, 0, CardFnBlankCheck), CardHardwareError);
    EXPECT_EQ(StatusWord(), CardTestTimebase);
  }
  // Functions that report their own reading keep their result.
  EXPECT_EQ(Call(0, 0, 0x0000, CardFnReadByte), 0x00FF);
  card_.faults().timebaseStuck = -1;
  // Passes without a new type selection: the hardware error neither drops the selected type nor
  // blocks later calls once the timebase runs again.
  EXPECT_EQ(Call(0, 0x7FFF, 0, CardFnBlankCheck), 0);
}

}  // namespace
