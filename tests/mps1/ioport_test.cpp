// The I/O port layer: the simulated card on the bus, and the EPROM file of DOS_MPS1_SIM.
#include "platform/ioport/ioport.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "mps1/card_driver.h"
#include "sim/card/mps1_card.h"

namespace {

namespace fs = std::filesystem;
using namespace mps1;

// Checks the port layer at two levels: a bus built by hand around a simulated card, and the
// default bus, which DOS_MPS1_SIM turns into a card with its EPROM in a file. The file tests
// prepare the file, let the default bus open on it, run the driver and read the file back from
// disk. Bus and driver keep their state between calls, so the fixture closes the one and resets
// the other before each test.
TEST(IoPort, SimulatedCardAnswersOnlyAtItsBase) {
  simcard::Mps1Card card;
  ioport::SimulatedCardBus bus(card, 0x310);
  ioport::ScopedBus scoped(bus);
  ioport::outb(0x315, 0x01);
  EXPECT_EQ(card.addressLow(), 0x01);
  // 30Dh and 315h share their low three bits (5), so a decoder that looked at those alone would
  // let this write change address low.
  ioport::outb(0x30D, 0x02);  // the block below
  ioport::outb(0x318, 0x03);  // and above
  EXPECT_EQ(card.addressLow(), 0x01);
  EXPECT_EQ(ioport::inb(0x312) & 0x01, 0x01);  // status echoes address low bit 0
  EXPECT_EQ(ioport::inb(0x310), 0xFF);          // port 0 of the block is not used
  EXPECT_EQ(ioport::inb(0x30A), 0xFF);
  EXPECT_EQ(ioport::inb(0x31A), 0xFF);
}

// The default bus of a run with DOS_MPS1_SIM: the EPROM lives in the file.
class SimulatedEpromFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/mps1sim-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/EPROM.BIN";
    ::setenv("DOS_MPS1_SIM", path_.c_str(), 1);
    // The variable is set before the bus is closed, so the next use opens a bus on this test's
    // path.
    ioport::closeDefaultBus();
    ResetCardDriver();
  }
  void TearDown() override {
    ioport::closeDefaultBus();
    ::unsetenv("DOS_MPS1_SIM");
    fs::remove_all(dir_);
  }
  void WriteFile(const std::vector<std::uint8_t>& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a bus opens it.
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<std::uint8_t> ReadFile() const {
    std::ifstream f(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }

  std::string dir_, path_;
  std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(0x10000, 0xFF);
};

TEST_F(SimulatedEpromFile, ProgrammedBytesReachTheFile) {
  WriteFile(std::vector<std::uint8_t>(0x10000, 0xFF));
  ASSERT_EQ(ioport::defaultBackend(), ioport::Backend::SimulatedCard);
  EXPECT_EQ(ioport::defaultBackendProblem(), "");
  EXPECT_EQ(CardDriver(0, 0, 0, CardFnSelfTest), CardOk);
  ASSERT_EQ(CardDriver(0, 0, CardBufferSegment(buffer_.data(), buffer_.size()), CardFnSetBuffer), 0);
  ASSERT_EQ(CardDriver(0, 0, 0, CardType64K), 0);
  buffer_[0] = 0x12;
  buffer_[1] = 0x34;
  // Buffer offsets 0 (third argument) to 1 (second) go to EPROM addresses from 8000h (first).
  EXPECT_EQ(CardDriver(0x8000, 1, 0, CardFnProgram), CardOk);
  // Saved when the call returned.
  const auto bytes = ReadFile();
  ASSERT_EQ(bytes.size(), 0x10000u);
  EXPECT_EQ(bytes[0x8000], 0x12);
  EXPECT_EQ(bytes[0x8001], 0x34);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0xFF), 0x10000 - 2);
  // A later run finds them.
  ioport::closeDefaultBus();
  // The buffer still holds 12h 34h from the programming, so it is cleared to prove that the read
  // fetches them. The driver is not reset here and keeps the buffer it was given.
  std::fill(buffer_.begin(), buffer_.end(), 0x00);
  ASSERT_EQ(CardDriver(0, 0, 0, CardType64K), 0);
  EXPECT_EQ(CardDriver(0, 0x8001, 0x8000, CardFnRead), 0);
  EXPECT_EQ(buffer_[0], 0x12);
  EXPECT_EQ(buffer_[1], 0x34);
}

TEST_F(SimulatedEpromFile, FileOfAnotherSizeIsAnEmptySocket) {
  const std::vector<std::uint8_t> bytes(1000, 0xFF);
  WriteFile(bytes);
  ASSERT_EQ(ioport::defaultBackend(), ioport::Backend::SimulatedCard);
  EXPECT_NE(ioport::defaultBackendProblem().find("1000 bytes"), std::string::npos);
  ASSERT_EQ(CardDriver(0, 0, CardBufferSegment(buffer_.data(), buffer_.size()), CardFnSetBuffer), 0);
  ASSERT_EQ(CardDriver(0, 0, 0, CardType32K12V), 0);
  buffer_[0] = 0x00;
  EXPECT_EQ(CardDriver(0, 0, 0, CardFnProgram), CardCompareFailed);
  ioport::closeDefaultBus();
  // Read after the close, so that a save made on closing would show up too.
  const std::vector<std::uint8_t> after = ReadFile();
  EXPECT_EQ(after, bytes);
}

TEST_F(SimulatedEpromFile, MissingFileIsAnEmptySocket) {
  ASSERT_EQ(ioport::defaultBackend(), ioport::Backend::SimulatedCard);
  EXPECT_NE(ioport::defaultBackendProblem(), "");
  EXPECT_EQ(CardDriver(0, 0, 0, CardFnSelfTest), CardOk);  // the card itself is there
  ioport::closeDefaultBus();
  EXPECT_FALSE(fs::exists(path_));
}

}  // namespace
