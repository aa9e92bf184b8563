// The simulated MPS1 card on its own, driven register by register.
#include "sim/card/mps1_card.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using simcard::Chip;
using simcard::Mps1Card;
namespace fs = std::filesystem;

// Registers and bits of the card, from its port layout.
constexpr unsigned kA = 1, kStatus = 2, kDataIn = 3, kDataOut = 4, kLow = 5, kHigh = 6, kB = 7;
// Control A
constexpr std::uint8_t kVpp0 = 0x01, kVpp2 = 0x04, kL12 = 0x08, kOeHigh = 0x40, kOff = 0x80;
// Control B
constexpr std::uint8_t kCeHigh = 0x01, kLoop1 = 0x02, kRelease = 0x10, kLoop5 = 0x20,
                       kLoop7 = 0x80;

// The address goes out in two halves: 1234h puts 34h in the low register and 12h in the high one.
void setAddress(Mps1Card& c, unsigned a) {
  c.out(kLow, static_cast<std::uint8_t>(a & 0xFF));
  c.out(kHigh, static_cast<std::uint8_t>(a >> 8));
}

// Reading the status register is what moves the card's time, so this loop drives the clock that it
// waits for. With a stuck timebase it would never end.
void waitPeriods(Mps1Card& c, unsigned n) {
  const auto until = c.periods() + n;
  while (c.periods() < until) c.in(kStatus);
}

// One programming pulse as a 27C256 wants it: Vpp on pin 1, OE high, CE low for `width`.
void pulse256(Mps1Card& c, unsigned a, std::uint8_t data, unsigned width = 28) {
  // After read() CE is still low, but the data lines are released, so switching Vpp on here does
  // not program the cell. The next line raises CE.
  c.out(kA, kVpp2 | kL12 | kOeHigh);
  c.out(kB, kCeHigh);  // card drives the data lines
  c.out(kDataOut, data);
  setAddress(c, a);
  // CE falls only after data and address are in place, since they decide which cell is programmed
  // and with what.
  c.out(kB, 0x00);
  waitPeriods(c, width);
  c.out(kB, kCeHigh);
}

// A read as the EPROM's read mode: data lines released, CE and OE low.
std::uint8_t read(Mps1Card& c, unsigned a) {
  // Takes Vpp off and pulls OE low before CE goes low, so that a read can never count as a pulse.
  c.out(kA, 0x00);
  c.out(kB, kRelease);
  setAddress(c, a);
  return c.in(kDataIn);
}

TEST(SimCardEprom, PulsesOnlyClearBits) {
  Mps1Card c;
  // An empty content list gives an erased chip, with every cell at FFh.
  c.insert(Chip::C27C256, {});
  pulse256(c, 0x1234, 0xF0);
  EXPECT_EQ(read(c, 0x1234), 0xF0);
  pulse256(c, 0x1234, 0x3F);  // cannot set bits 6 and 7 again
  // Programming works like an AND with the old content: F0h and 3Fh leave 30h.
  EXPECT_EQ(read(c, 0x1234), 0x30);
  pulse256(c, 0x1234, 0xFF);
  EXPECT_EQ(read(c, 0x1234), 0x30);
  EXPECT_EQ(c.contents()[0x1234], 0x30);
  // The pulse with FFh changed no bit but is recorded like the others.
  EXPECT_EQ(c.pulsesAt(0x1234), 3u);
  ASSERT_EQ(c.pulses().size(), 3u);
  EXPECT_EQ(c.pulses()[0].width, 28u);
  EXPECT_EQ(c.pulses()[0].data, 0xF0);
  EXPECT_EQ(c.pulses()[0].controlA, kVpp2 | kL12 | kOeHigh);
  // Every other cell is still erased.
  for (std::size_t a = 0; a < c.contents().size(); ++a) {
    if (a != 0x1234) {
      ASSERT_EQ(c.contents()[a], 0xFF) << a;
    }
  }
}

// A low pulse on CE reaches the cells only under the chip's programming conditions.
TEST(SimCardEprom, ProgrammingConditions) {
  struct Case {
    const char* what;
    Chip chip;
    std::uint8_t controlA;  // during the pulse
    // Released data lines are part of the condition under test, so kRelease is given here and
    // stays the same before, during and after the pulse.
    std::uint8_t controlB;  // with CE low
    bool programs;
  };
  // The two chips take Vpp on different pins: the setting that programs the 27C256 does nothing to
  // the 27C512, and the other way round.
  const Case cases[] = {
      {"27C256 Vpp on pin 1, OE high, driven", Chip::C27C256, kVpp2 | kL12 | kOeHigh, 0x00, true},
      {"27C256 at 21 V", Chip::C27C256, kVpp2 | 0x20 | kOeHigh, 0x00, true},
      {"27C256 without Vpp", Chip::C27C256, kL12 | kOeHigh, 0x00, false},
      {"27C256 Vpp on OE/Vpp pin", Chip::C27C256, kVpp0 | kL12 | kOeHigh, 0x00, false},
      {"27C256 OE low", Chip::C27C256, kVpp2 | kL12, 0x00, false},
      {"27C256 data released", Chip::C27C256, kVpp2 | kL12 | kOeHigh, kRelease, false},
      {"27C256 socket off", Chip::C27C256, kOff | kVpp2 | kL12 | kOeHigh, 0x00, false},
      {"27C512 Vpp on OE/Vpp", Chip::C27C512, kVpp0 | kL12, 0x00, true},
      {"27C512 Vpp on pin 1", Chip::C27C512, kVpp2 | kL12 | kOeHigh, 0x00, false},
      {"27C512 data released", Chip::C27C512, kVpp0 | kL12, kRelease, false},
      {"no chip", Chip::None, kVpp2 | kL12 | kOeHigh, 0x00, false},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    Mps1Card c;
    c.insert(t.chip, {});
    c.out(kA, t.controlA);
    // CE starts high, so that the later write of controlB alone makes the falling edge.
    c.out(kB, static_cast<std::uint8_t>(t.controlB | kCeHigh));
    c.out(kDataOut, 0x0F);
    setAddress(c, 0x0102);
    c.out(kB, t.controlB);
    waitPeriods(c, 5);
    c.out(kB, static_cast<std::uint8_t>(t.controlB | kCeHigh));
    EXPECT_EQ(c.pulses().size(), t.programs ? 1u : 0u);
    // An empty socket has no cell to compare, so the missing pulse is its whole result.
    if (t.chip != Chip::None) {
      EXPECT_EQ(c.contents()[0x0102], t.programs ? 0x0F : 0xFF);
    }
  }
}

TEST(SimCardEprom, DataLines) {
  // 5Ah and C3h differ from each other and from 00h and FFh, so the value read tells who drives
  // the lines: the chip, the card's latch, or nobody.
  struct Case {
    const char* what;
    Chip chip;
    std::uint8_t controlA, controlB;
    std::uint8_t expected;
  };
  // Cell 0102h holds 5Ah; the card's data-out latch holds C3h.
  const Case cases[] = {
      {"card drives: reads its own byte", Chip::C27C256, 0x00, 0x00, 0xC3},
      {"27C256 read: CE low, OE low", Chip::C27C256, 0x00, kRelease, 0x5A},
      {"27C256 verify: CE high, OE low, Vpp", Chip::C27C256, kVpp2 | kL12, kRelease | kCeHigh, 0x5A},
      {"27C256 CE high without Vpp", Chip::C27C256, 0x00, kRelease | kCeHigh, 0xFF},
      {"27C256 OE high", Chip::C27C256, kOeHigh, kRelease, 0xFF},
      {"socket supply off", Chip::C27C256, kOff, kRelease, 0x00},
      {"27C512 read", Chip::C27C512, 0x00, kRelease, 0x5A},
      {"27C512 with Vpp on OE/Vpp", Chip::C27C512, kVpp0, kRelease, 0xFF},
      {"27C512 CE high", Chip::C27C512, 0x00, kRelease | kCeHigh, 0xFF},
      {"empty socket", Chip::None, 0x00, kRelease, 0xFF},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    Mps1Card c;
    // Shorter than either chip; insert() fills the remaining cells with FFh.
    std::vector<std::uint8_t> bytes(0x200, 0xFF);
    bytes[0x0102] = 0x5A;
    c.insert(t.chip, bytes);
    c.out(kDataOut, 0xC3);
    setAddress(c, 0x0102);
    c.out(kA, t.controlA);
    c.out(kB, t.controlB);
    EXPECT_EQ(c.in(kDataIn), t.expected);
  }
}

TEST(SimCardEprom, AddressLinesAboveTheChipAreIgnored) {
  Mps1Card c;
  std::vector<std::uint8_t> bytes(0x8000, 0xFF);
  bytes[0x1234] = 0x11;
  c.insert(Chip::C27C256, bytes);
  EXPECT_EQ(read(c, 0x9234), 0x11);  // address line 15 is the 27C256's Vpp pin
  c.insert(Chip::C27C512, bytes);
  EXPECT_EQ(read(c, 0x9234), 0xFF);
  EXPECT_EQ(read(c, 0x1234), 0x11);
}

TEST(SimCardEprom, InsertPadsOrCutsToTheChip) {
  Mps1Card c;
  // Twice the size of the chip, so the upper half is cut off.
  c.insert(Chip::C27C256, std::vector<std::uint8_t>(0x10000, 0x00));
  EXPECT_EQ(c.contents().size(), 0x8000u);
  c.insert(Chip::C27C512, std::vector<std::uint8_t>(3, 0x00));
  ASSERT_EQ(c.contents().size(), 0x10000u);
  EXPECT_EQ(c.contents()[2], 0x00);
  EXPECT_EQ(c.contents()[3], 0xFF);
}

TEST(SimCardTimebase, OnePeriodPerRisingEdge) {
  Mps1Card c;
  c.setReadsPerHalfPeriod(3);
  std::string wave;
  // Bit 1 of the status is the timebase. At three reads per half period, twelve reads make two
  // periods, with rising edges at the fourth and the tenth read.
  for (int i = 0; i < 12; ++i) wave += (c.in(kStatus) & 0x02) ? '1' : '0';
  EXPECT_EQ(wave, "000111000111");
  EXPECT_EQ(c.periods(), 2u);
  // Only the status register moves time.
  c.in(kDataIn);
  c.out(kA, 0);
  // Reading data and writing a register left the count where it was.
  EXPECT_EQ(c.periods(), 2u);
}

TEST(SimCardTimebase, RealTimePeriodMakesTheCardTakeItsTime) {
  Mps1Card c;
  c.setRealTimePeriod(std::chrono::microseconds(500));
  waitPeriods(c, 1);  // the first period starts the clock
  const auto start = std::chrono::steady_clock::now();
  waitPeriods(c, 200);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(95));
  EXPECT_EQ(c.periods(), 201u);
}

TEST(SimCardTimebase, StuckTimebase) {
  for (int level : {0, 1}) {
    Mps1Card c;
    c.faults().timebaseStuck = level;
    // No edge ever comes, so the period count stays at 0 however often the status is read.
    for (int i = 0; i < 100; ++i) ASSERT_EQ((c.in(kStatus) >> 1) & 1, level);
    EXPECT_EQ(c.periods(), 0u);
  }
}

// The echo lines of the status register.
TEST(SimCardStatus, EchoLines) {
  struct Case {
    const char* what;
    unsigned reg;
    std::uint8_t value;
    std::uint8_t bit;  // status mask
    bool expected;
  };
  // For the address and control A lines, the clear rows write the complement of the tested bit. An
  // echo taken from a wrong bit would therefore read 1 and fail.
  const Case cases[] = {
      {"address low bit 0", kLow, 0x01, 0x01, true},
      {"address low bit 0 clear", kLow, 0xFE, 0x01, false},
      {"control A bit 3", kA, 0x08, 0x04, true},
      {"control A bit 3 clear", kA, 0xF7, 0x04, false},
      {"address high bit 2", kHigh, 0x04, 0x08, true},
      {"address high bit 2 clear", kHigh, 0xFB, 0x08, false},
      {"loop B5 on bit 5", kB, kLoop5, 0x20, true},
      {"loop B5 clear on bit 5", kB, 0x00, 0x20, false},
      {"loop B7 on bit 6", kB, kLoop7, 0x40, true},
      {"loop B7 clear", kB, 0x00, 0x40, false},
      {"loop B1 on bit 7", kB, kLoop1, 0x80, true},
      {"loop B1 clear", kB, 0x00, 0x80, false},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    Mps1Card c;
    c.out(t.reg, t.value);
    EXPECT_EQ((c.in(kStatus) & t.bit) != 0, t.expected);
  }
}

TEST(SimCardStatus, LoopLineSettlesOnBit4) {
  Mps1Card c;
  // After a change the line shows its old level for ten more reads, and the eleventh read shows
  // the new one.
  c.setSettleReads(10);
  EXPECT_TRUE(c.in(kStatus) & 0x10);  // loop B5 low: bit 4 high
  // Bit 4 is the inverse of loop B5, so setting B5 makes it fall once the delay has passed.
  c.out(kB, kLoop5);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(c.in(kStatus) & 0x10) << i;
  EXPECT_FALSE(c.in(kStatus) & 0x10);
  c.out(kB, 0);
  for (int i = 0; i < 10; ++i) ASSERT_FALSE(c.in(kStatus) & 0x10) << i;
  EXPECT_TRUE(c.in(kStatus) & 0x10);
}

TEST(SimCardFaults, MissingCardAndModule) {
  Mps1Card none;
  none.faults().cardMissing = true;
  none.out(kB, 0);  // the card would drive its data-out latch
  none.out(kDataOut, 0x00);
  // With no card, nothing answers on any register: even the 00h just written to the latch reads as
  // FFh.
  for (unsigned reg = 0; reg < 8; ++reg) EXPECT_EQ(none.in(reg), 0xFF) << reg;

  Mps1Card c;
  c.faults().moduleMissing = true;
  // The chip is all zeros, so a read that reached it could not be mistaken for floating lines.
  c.insert(Chip::C27C256, std::vector<std::uint8_t>(0x8000, 0x00));
  c.out(kB, 0x00);
  // Control B is 00h, so with the module present both bits would read 0.
  EXPECT_EQ(c.in(kStatus) & 0xA0, 0xA0);  // bits 5 and 7 float high
  EXPECT_EQ(c.in(kStatus) & 0x40, 0x00);  // bit 6 is on the card
  EXPECT_EQ(read(c, 0), 0xFF);            // no socket
  pulse256(c, 0, 0x00);
  // Without the socket the pulse reaches no chip and is not recorded.
  EXPECT_TRUE(c.pulses().empty());
}

TEST(SimCardFaults, StuckReadings) {
  Mps1Card c;
  // The mask names the stuck bits and the value gives their level. The writes below would make bit
  // 0 read 1 and bit 2 read 0; the fault shows the opposite of both.
  c.faults().statusStuckMask = 0x05;
  c.faults().statusStuckValue = 0x04;
  c.out(kLow, 0x01);
  c.out(kA, 0x00);
  EXPECT_EQ(c.in(kStatus) & 0x05, 0x04);
  c.faults().loopbackStuckMask = 0x80;
  c.faults().loopbackStuckValue = 0x00;
  // The card drives the data lines itself, so reading them returns its own latch: AAh with bit 7
  // stuck at 0 gives 2Ah.
  c.out(kB, 0x00);
  c.out(kDataOut, 0xAA);
  EXPECT_EQ(c.in(kDataIn), 0x2A);
}

TEST(SimCardFaults, CellFaults) {
  Mps1Card c;
  c.insert(Chip::C27C256, {});
  // An erased FFh therefore reads as 7Fh, and a cell programmed to 00h still reads as 01h.
  c.faults().stuckBits[0x10] = {0x81, 0x01};  // bit 7 reads 0, bit 0 reads 1
  c.faults().neverPrograms.insert(0x20);
  // The first two pulses leave the cell erased and the third one takes effect.
  c.faults().pulsesNeeded[0x30] = 3;
  // The second pulse also clears bit 0, so 0Fh becomes 0Eh although the data asked for no change.
  c.faults().disturbedAt[0x40] = {2, 0x01};
  EXPECT_EQ(read(c, 0x10), 0x7F);
  pulse256(c, 0x10, 0x00);
  EXPECT_EQ(read(c, 0x10), 0x01);

  pulse256(c, 0x20, 0x00);
  EXPECT_EQ(read(c, 0x20), 0xFF);
  // The pulse is counted although the cell did not take it.
  EXPECT_EQ(c.pulsesAt(0x20), 1u);

  pulse256(c, 0x30, 0x00);
  pulse256(c, 0x30, 0x00);
  EXPECT_EQ(read(c, 0x30), 0xFF);
  pulse256(c, 0x30, 0x00);
  EXPECT_EQ(read(c, 0x30), 0x00);

  pulse256(c, 0x40, 0x0F);
  EXPECT_EQ(read(c, 0x40), 0x0F);
  pulse256(c, 0x40, 0x0F);
  EXPECT_EQ(read(c, 0x40), 0x0E);
}

TEST(SimCardLog, RecordsEveryAccessWithItsTime) {
  Mps1Card c;
  c.out(kA, 0x12);
  c.in(kDataIn);
  EXPECT_TRUE(c.log().empty());  // off at first
  c.setLogging(true);
  c.out(kA, 0x34);
  waitPeriods(c, 2);
  c.out(kB, 0x56);
  // The two writes, with at least one status read from the waiting loop between them.
  ASSERT_GE(c.log().size(), 3u);
  EXPECT_TRUE(c.log().front().write);
  EXPECT_EQ(c.log().front().reg, kA);
  EXPECT_EQ(c.log().front().value, 0x34);
  // No status read has happened yet, so time still stands at 0.
  EXPECT_EQ(c.log().front().period, 0u);
  EXPECT_FALSE(c.log()[1].write);
  EXPECT_EQ(c.log()[1].reg, kStatus);
  EXPECT_EQ(c.log().back().reg, kB);
  EXPECT_EQ(c.log().back().period, 2u);
}

class SimCardFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // string literal.
    char tmpl[] = "/tmp/simcard-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  static std::vector<std::uint8_t> read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
  // A blank 32 KB file a/eprom.bin in the card, byte 5 programmed to 00h, and then the file's
  // directory renamed to b: the card holds contents it cannot save. path: the file under a.
  void unsavedWhileTheDirectoryIsGone(Mps1Card& c, std::string& path) {
    fs::create_directory(dir_ + "/a");
    path = write("a/eprom.bin", std::vector<std::uint8_t>(0x8000, 0xFF));
    ASSERT_TRUE(c.attachFile(path));
    pulse256(c, 5, 0x00);
    fs::rename(dir_ + "/a", dir_ + "/b");
  }

  std::string dir_;
};

TEST_F(SimCardFile, ChipFromTheFileSize) {
  struct Case {
    std::size_t size;
    Chip chip;
  };
  // The size alone decides: exactly 8000h or 10000h bytes. One byte less or more is refused, and
  // so is an empty file.
  for (const Case t : {Case{0x8000, Chip::C27C256}, Case{0x10000, Chip::C27C512},
                       Case{0x7FFF, Chip::None}, Case{0, Chip::None}, Case{0x10001, Chip::None}}) {
    SCOPED_TRACE(t.size);
    std::vector<std::uint8_t> bytes(t.size, 0xA5);
    const std::string path = write("eprom.bin", bytes);
    {
      // The inner block destroys the card before the file is read again, so a write on destruction
      // would be noticed.
      Mps1Card c;
      EXPECT_EQ(c.attachFile(path), t.chip != Chip::None);
      EXPECT_EQ(c.chip(), t.chip);
      EXPECT_EQ(c.problem().empty(), t.chip != Chip::None);
      if (t.chip != Chip::None) {
        EXPECT_EQ(c.contents(), bytes);
      }
      // On a refused file there is no chip to program, so this pulse must not reach the file
      // either.
      pulse256(c, 0, 0x00);
    }
    if (t.chip == Chip::None) {
      EXPECT_EQ(read(path), bytes);  // untouched
    }
  }
  Mps1Card c;
  EXPECT_FALSE(c.attachFile(dir_ + "/missing.bin"));
  EXPECT_NE(c.problem().find("missing.bin"), std::string::npos);
  // A failed attach must not create the file.
  EXPECT_FALSE(fs::exists(dir_ + "/missing.bin"));
}

TEST_F(SimCardFile, SavesThroughATemporaryFile) {
  const std::string path = write("eprom.bin", std::vector<std::uint8_t>(0x8000, 0xFF));
  ::chmod(path.c_str(), 0640);
  // Holds the permission bits set above, which must survive the replacement of the file.
  const auto inode = fs::status(path).permissions();
  Mps1Card c;
  ASSERT_TRUE(c.attachFile(path));
  // The last cell of the chip, so a save that stops short would be seen.
  pulse256(c, 0x7FFF, 0x12);
  EXPECT_TRUE(c.dirty());
  // Pulses change only the card's memory until save() runs.
  EXPECT_EQ(read(path)[0x7FFF], 0xFF);  // not yet
  ASSERT_TRUE(c.save());
  EXPECT_FALSE(c.dirty());
  const auto bytes = read(path);
  ASSERT_EQ(bytes.size(), 0x8000u);
  EXPECT_EQ(bytes[0x7FFF], 0x12);
  EXPECT_EQ(fs::status(path).permissions(), inode);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1);
}

TEST_F(SimCardFile, SavedWhenTheCardGoes) {
  const std::string path = write("eprom.bin", std::vector<std::uint8_t>(0x8000, 0xFF));
  {
    // The block ends the card's life without a call to save(); its destructor has to write the
    // change.
    Mps1Card c;
    ASSERT_TRUE(c.attachFile(path));
    pulse256(c, 5, 0x00);
  }
  EXPECT_EQ(read(path)[5], 0x00);
}

// The socket's supply going on reads the file again; going off saves what changed. Contents
// that could not be saved stay in the socket over a power cycle unless the file changed.
TEST_F(SimCardFile, PoweringTheSocketReadsTheFile) {
  const std::vector<std::uint8_t> first(0x8000, 0xA5), second(0x8000, 0x5A);
  const std::string path = write("eprom.bin", first);
  Mps1Card c;
  ASSERT_TRUE(c.attachFile(path));
  c.out(kA, kOff);
  write("eprom.bin", second);
  EXPECT_EQ(c.contents(), first);
  c.out(kA, 0x00);  // on: the chip now in the socket
  EXPECT_EQ(c.contents(), second);
  pulse256(c, 7, 0x00);
  c.out(kA, kOff);  // off: saved
  EXPECT_FALSE(c.dirty());
  EXPECT_EQ(read(path)[7], 0x00);
  EXPECT_EQ(read(path)[8], 0x5A);
  write("eprom.bin", std::vector<std::uint8_t>(0x1000, 0xFF));
  c.out(kA, 0x00);
  EXPECT_EQ(c.chip(), Chip::None);  // a file of no chip's size: an empty socket
  EXPECT_NE(c.problem().find("4096 bytes"), std::string::npos);
  EXPECT_EQ(c.takeSaveFailure(), "");
}

TEST_F(SimCardFile, UnsavedContentsOutliveAPowerCycle) {
  Mps1Card c;
  std::string path;
  ASSERT_NO_FATAL_FAILURE(unsavedWhileTheDirectoryIsGone(c, path));
  c.out(kA, kOff);  // the save fails
  EXPECT_TRUE(c.dirty());
  EXPECT_NE(c.takeSaveFailure().find("temporary"), std::string::npos);
  EXPECT_EQ(c.takeSaveFailure(), "");  // told once
  fs::rename(dir_ + "/b", dir_ + "/a");
  c.out(kA, 0x00);
  EXPECT_EQ(c.contents()[5], 0x00);
  c.endOfAccess();
  EXPECT_FALSE(c.dirty());
  EXPECT_EQ(read(path)[5], 0x00);
}

TEST_F(SimCardFile, FailedSaveLeavesTheFile) {
  Mps1Card c;
  std::string path;
  ASSERT_NO_FATAL_FAILURE(unsavedWhileTheDirectoryIsGone(c, path));
  EXPECT_FALSE(c.save());
  EXPECT_TRUE(c.dirty());
  EXPECT_NE(c.problem().find("temporary"), std::string::npos);
  EXPECT_EQ(read(dir_ + "/b/eprom.bin"), std::vector<std::uint8_t>(0x8000, 0xFF));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ + "/b"), fs::directory_iterator{}), 1);
  fs::rename(dir_ + "/b", dir_ + "/a");
  EXPECT_TRUE(c.save());
  EXPECT_EQ(read(path)[5], 0x00);
}

// A read-only chip file (by its mode bits, whoever runs the card) is a chip that cannot be
// written: pulses reach it and change nothing, the card says why once, and the file keeps its
// bytes, its mode and its inode, also when named through a symbolic link.
TEST_F(SimCardFile, ReadOnlyFileIsAChipThatTakesNoData) {
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "through a link" : "the file itself");
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    std::vector<std::uint8_t> bytes(0x8000, 0xFF);
    bytes[6] = 0x5A;
    const std::string file = write("eprom.bin", bytes);
    ::chmod(file.c_str(), 0444);
    std::string path = file;
    if (linked) {
      path = dir_ + "/link.bin";
      fs::create_symlink("eprom.bin", path);
    }
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    {
      Mps1Card c;
      ASSERT_TRUE(c.attachFile(path));
      EXPECT_TRUE(c.writeProtected());
      pulse256(c, 5, 0x00);
      pulse256(c, 6, 0x5A);  // what the cell holds already: nothing to refuse
      EXPECT_EQ(c.pulses().size(), 2u);
      EXPECT_EQ(c.contents(), bytes);
      EXPECT_FALSE(c.dirty());
      const std::string told = c.takeSaveFailure();
      EXPECT_NE(told.find("eprom.bin is read-only"), std::string::npos) << told;
      EXPECT_EQ(c.takeSaveFailure(), "");
      c.endOfAccess();
      EXPECT_TRUE(c.save());  // nothing changed, nothing to write
    }
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0444u);
    EXPECT_EQ(read(file), bytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), linked ? 2 : 1);
  }
}

// The operator changes the file's mode while the program waits: the next run of accesses
// takes the chip as the file now is, and a save never renames over a read-only file.
TEST_F(SimCardFile, ModeChangedBetweenRunsIsTheChipsNewState) {
  const std::string path = write("eprom.bin", std::vector<std::uint8_t>(0x8000, 0xFF));
  Mps1Card c;
  ASSERT_TRUE(c.attachFile(path));
  EXPECT_FALSE(c.writeProtected());
  // Changed while writable, made read-only before the save.
  pulse256(c, 1, 0x11);
  ::chmod(path.c_str(), 0444);
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  EXPECT_FALSE(c.save());
  EXPECT_TRUE(c.dirty());
  EXPECT_NE(c.takeSaveFailure().find("is read-only"), std::string::npos);
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(read(path), std::vector<std::uint8_t>(0x8000, 0xFF));
  c.endOfAccess();  // tried again, refused again
  EXPECT_EQ(c.takeSaveFailure(), path + " is read-only");
  // The next run finds it read-only: a pulse is refused, the unsaved byte stays in the socket.
  pulse256(c, 2, 0x22);
  EXPECT_TRUE(c.writeProtected());
  EXPECT_EQ(c.contents()[2], 0xFF);
  EXPECT_EQ(c.contents()[1], 0x11);
  c.endOfAccess();
  // Writable again: the next run programs and saves both.
  ::chmod(path.c_str(), 0644);
  c.takeSaveFailure();
  pulse256(c, 2, 0x22);
  EXPECT_FALSE(c.writeProtected());
  c.endOfAccess();
  EXPECT_EQ(c.takeSaveFailure(), "");
  const auto bytes = read(path);
  EXPECT_EQ(bytes[1], 0x11);
  EXPECT_EQ(bytes[2], 0x22);
}

}  // namespace
