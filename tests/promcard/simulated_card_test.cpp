// The simulated card that promcard plugs into the port layer for DOS_MPS1_SIM: the EPROM lives
// in the file, the socket takes the file as it is when the card comes back to it, and a save
// that fails is shown.
#include "mps1/promcard_simulated_card.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "mps1/card_driver.h"
#include "platform/ioport/ioport.h"
#include "promcore/globals.h"
#include "tests/ma1000/support/hex_text.h"
#include "tests/promcard/card_fixture.h"

namespace mps1 {
namespace {

namespace fs = std::filesystem;
using promcard_test::Bytes;
using promser_test::Pattern;

class SimulatedCardTest : public promcard_test::CardFixture {
 protected:
  void SetUp() override {
    CardFixture::SetUp();
    scoped_.reset();  // the default bus: what promcard plugs in
    fs::create_directory(Host("chips"));
    path_ = Host("chips/EPROM.BIN");
    ::setenv("DOS_MPS1_SIM", path_.c_str(), 1);
    ::unsetenv("DOS_MPS1_SIM_TIMEBASE_US");
  }
  void TearDown() override {
    UnplugSimulatedCard();
    ioport::closeDefaultBus();
    ::unsetenv("DOS_MPS1_SIM");
    CardFixture::TearDown();
  }
  void Plug() {
    ASSERT_TRUE(PlugSimulatedCard());
    ASSERT_EQ(ioport::defaultBackend(), ioport::Backend::Plugged);
    HandOverBuffer();
  }
  // Ways the operator puts another chip into the socket.
  enum class Swap { InPlace, RenamedOver, Relinked };
  void Put(Swap how, const Bytes& bytes) {
    switch (how) {
      case Swap::InPlace: WriteFile("chips/EPROM.BIN", bytes); break;
      case Swap::RenamedOver:
        WriteFile("chips/OTHER.BIN", bytes);
        fs::rename(Host("chips/OTHER.BIN"), path_);
        break;
      case Swap::Relinked:
        WriteFile("chips/B.BIN", bytes);
        fs::remove(path_);
        fs::create_symlink("B.BIN", path_);
        break;
    }
  }
  static std::uint16_t Call(std::uint16_t p1, std::uint16_t p2, std::uint16_t p3, std::uint16_t f) {
    return CardDriver(p1, p2, p3, f);
  }
  std::string path_;
};

TEST_F(SimulatedCardTest, NothingIsPluggedWithoutTheSetting) {
  ::unsetenv("DOS_MPS1_SIM");
  EXPECT_FALSE(PlugSimulatedCard());
  ::setenv("DOS_MPS1_SIM", "", 1);
  EXPECT_FALSE(PlugSimulatedCard());
}

TEST_F(SimulatedCardTest, ProgrammedBytesReachTheFile) {
  WriteFile("chips/EPROM.BIN", Bytes(0x10000, 0xFF));
  Plug();
  EXPECT_EQ(Call(0, 0, 0, CardFnSelfTest), CardOk);
  HandOverBuffer();
  ASSERT_EQ(Call(0, 0, 0, CardType64K), 0);
  promcore::ImageBuffer[0] = 0x12;
  promcore::ImageBuffer[1] = 0x34;
  EXPECT_EQ(Call(0x8000, 1, 0, CardFnProgram), CardOk);
  // Saved when the call returned.
  const Bytes bytes = ReadFile("chips/EPROM.BIN");
  ASSERT_EQ(bytes.size(), 0x10000u);
  EXPECT_EQ(bytes[0x8000], 0x12);
  EXPECT_EQ(bytes[0x8001], 0x34);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0xFF), 0x10000 - 2);
  // A later run finds them.
  EXPECT_EQ(UnplugSimulatedCard(), "");
  ResetCardDriver();
  Plug();
  std::fill(promcore::ImageBuffer, promcore::ImageBuffer + 2, 0x00);
  ASSERT_EQ(Call(0, 0, 0, CardType64K), 0);
  EXPECT_EQ(Call(0, 0x8001, 0x8000, CardFnRead), 0);
  EXPECT_EQ(promcore::ImageBuffer[0], 0x12);
  EXPECT_EQ(promcore::ImageBuffer[1], 0x34);
  EXPECT_EQ(Files(), (std::vector<std::string>{"chips"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(Host("chips")), fs::directory_iterator{}), 1);
}

TEST_F(SimulatedCardTest, MissingFileOrOneOfAnotherSizeIsAnEmptySocket) {
  for (const bool missing : {true, false}) {
    SCOPED_TRACE(missing ? "missing" : "1000 bytes");
    const Bytes odd(1000, 0xFF);
    if (!missing) WriteFile("chips/EPROM.BIN", odd);
    ResetCardDriver();
    Plug();
    EXPECT_EQ(Call(0, 0, 0, CardFnSelfTest), CardOk);  // the card itself is there
    HandOverBuffer();
    ASSERT_EQ(Call(0, 0, 0, CardType32K12V), 0);
    promcore::ImageBuffer[0] = 0x00;
    EXPECT_EQ(Call(0, 0, 0, CardFnProgram), CardCompareFailed);
    EXPECT_EQ(UnplugSimulatedCard(), "");
    if (missing) EXPECT_FALSE(fs::exists(path_));
    else EXPECT_EQ(ReadFile("chips/EPROM.BIN"), odd);
  }
}

// Between two driver calls (while the program waits for the operator) another chip goes in.
TEST_F(SimulatedCardTest, TheSocketHoldsTheFileAsItIsWhenTheDriverComesBack) {
  const Swap cases[] = {Swap::InPlace, Swap::RenamedOver, Swap::Relinked};
  for (const Swap c : cases) {
    SCOPED_TRACE(static_cast<int>(c));
    fs::remove_all(Host("chips"));
    fs::create_directory(Host("chips"));
    const Bytes a = Pattern(0x10000, 11), b = Pattern(0x10000, 12), d = Pattern(0x10000, 13);
    WriteFile("chips/A.BIN", a);
    if (c == Swap::Relinked) fs::create_symlink("A.BIN", path_);
    else fs::copy_file(Host("chips/A.BIN"), path_);
    ResetCardDriver();
    Plug();
    ASSERT_EQ(Call(0, 0, 0, CardType64K), 0);
    ASSERT_EQ(Call(0, 0xFFFF, 0, CardFnRead), 0);
    EXPECT_TRUE(Buffer(0x10000) == a);

    Put(c, b);
    ASSERT_EQ(Call(0, 0xFFFF, 0, CardFnRead), 0);
    EXPECT_TRUE(Buffer(0x10000) == b);
    // What is programmed now goes onto the new chip, and the old one keeps what it had.
    std::fill(promcore::ImageBuffer, promcore::ImageBuffer + 0x10000, 0xFF);
    promcore::ImageBuffer[0] = 0x00;
    ASSERT_EQ(Call(0, 0, 0, CardFnProgram), 0);
    Bytes want = b;
    want[0] = 0x00;
    EXPECT_TRUE(ReadFile("chips/EPROM.BIN") == want);
    EXPECT_TRUE(ReadFile("chips/A.BIN") == a);
    EXPECT_EQ(fs::is_symlink(path_), c == Swap::Relinked);

    // A chip put in before a type selection is the one the selection powers.
    Put(c, d);
    ASSERT_EQ(Call(0, 0, 0, CardType64K), 0);
    ASSERT_EQ(Call(0, 0xFFFF, 0, CardFnRead), 0);
    EXPECT_TRUE(Buffer(0x10000) == d);
    EXPECT_EQ(UnplugSimulatedCard(), "");
  }
}

// The file cannot be written while a programming runs: the operator is told, the chip keeps
// its contents, and the next save after the cause is gone writes them.
TEST_F(SimulatedCardTest, FailedSaveIsShownAndDoneLater) {
  WriteFile("chips/EPROM.BIN", Bytes(0x8000, 0xFF));
  Plug();
  ASSERT_EQ(Call(0, 0, 0, CardType32K12V), 0);

  // The directory goes away in the middle of the call.
  struct Mover final : ioport::PortBus {
    Mover(ioport::PortBus& to, std::string f, std::string t) : next(to), from(f), into(t) {}
    std::uint8_t in(std::uint16_t p) override {
      if (++reads == 100) fs::rename(from, into);
      return next.in(p);
    }
    void out(std::uint16_t p, std::uint8_t v) override { next.out(p, v); }
    void endOfAccess() override { next.endOfAccess(); }
    ioport::PortBus& next;
    std::string from, into;
    int reads = 0;
  } mover(ioport::bus(), Host("chips"), Host("moved"));
  ioport::ScopedBus scoped(mover);

  std::fill(promcore::ImageBuffer, promcore::ImageBuffer + 0x8000, 0xFF);
  promcore::ImageBuffer[5] = 0x00;
  At([] {
    EXPECT_TRUE(OnScreen("Simulated EPROM not saved: cannot create a temporary file beside"))
        << ScreenDump();
    EXPECT_TRUE(OnScreen("Hit return to continue...")) << ScreenDump();
  });
  TypeText("\r");
  EXPECT_EQ(Call(0, 5, 0, CardFnProgram), 0);
  EXPECT_EQ(keys_->pending(), 0u);
  EXPECT_EQ(ReadFile("moved/EPROM.BIN"), Bytes(0x8000, 0xFF));
  EXPECT_EQ(std::distance(fs::directory_iterator(Host("moved")), fs::directory_iterator{}), 1);

  fs::rename(Host("moved"), Host("chips"));
  ASSERT_EQ(Call(0, 5, 0, CardFnVerify), 0);  // the chip kept the byte
  Bytes want(0x8000, 0xFF);
  want[5] = 0x00;
  EXPECT_TRUE(ReadFile("chips/EPROM.BIN") == want);
  EXPECT_EQ(UnplugSimulatedCard(), "");
}

}  // namespace
}  // namespace mps1
