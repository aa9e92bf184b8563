// promser from its command line to its end on the headless screen with the simulated MA1000
// on the port that serial.384 names: COPY EPROM from the main menu, then EXIT PROGRAM.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "ma1000/promser.h"
#include "platform/dos/fatal.h"
#include "platform/screen/keys.h"
#include "platform/serial/kit1988.h"
#include "promcore/globals.h"
#include "tests/ma1000_dialogue/programmer_fixture.h"

namespace ma1000 {
namespace {

class PromserCopyTest : public ma1000_test::ProgrammerFixture {
 protected:
  void SetUp() override {
    ProgrammerFixture::SetUp();
    kit1988::remove();  // the program hooks the driver itself
    WriteFile("PROMSER.EXE", {0x4D, 0x5A});
  }
  void TearDown() override {
    dos::runProgramEndHooks();
    ::unsetenv("DOS_COM2");
    ProgrammerFixture::TearDown();
  }
  // Main menu: from item `from` to item `to` with Right, then Return.
  void Pick(int from, int to) {
    for (int k = from; k != to; k = k % 10 + 1) Type(scr::kbRight);
    Type(scr::kbEnter);
  }
};

TEST_F(PromserCopyTest, CopyEpromFromTheMainMenuOnThePortOfSerial384) {
  // serial.384: 19200 baud on COM2, two little-endian words.
  WriteFile("serial.384", {0x00, 0x4B, 0x02, 0x00});
  sim::Programmer& device = UseSimulator();
  device.setSignature("27C256");
  ::unsetenv("DOS_COM1");
  ::setenv("DOS_COM2", sim_->slavePath().c_str(), 1);

  Type(scr::kbEnter);  // the banner
  Type(scr::kbEnter);  // the first radio type
  Pick(1, 6);          // COPY EPROM
  At([] { EXPECT_TRUE(OnScreen("Insert the master EPROM to COPY")) << ScreenDump(); });
  Type(scr::kbEnter);
  At([this] {
    EXPECT_TRUE(kit1988::installed());
    EXPECT_TRUE(OnScreen("To EXIT hit ESCape...")) << ScreenDump();
    Device().sendMessage("CHECKSUM ERROR", serving_.monotonicMs());
  });
  keys_->pushWait(300);
  At([] { EXPECT_EQ(WindowText(2, 20, 15), "CHECKSUM ERROR ") << ScreenDump(); });
  Type(scr::kbEsc);
  Pick(6, 10);  // EXIT PROGRAM
  const std::string self = Host("PROMSER.EXE");
  const char* argv[] = {self.c_str()};
  EXPECT_EQ(PromserMain(1, argv), 0);
  EXPECT_EQ(keys_->pending(), 0u);
  EXPECT_EQ(device.commands(), (std::vector<std::string>{"DS", "LB", "Y96,F5"}));
  EXPECT_EQ(promcore::BaudRate, 19200);
  EXPECT_EQ(promcore::ComPort, 2);
  dos::runProgramEndHooks();
  EXPECT_FALSE(kit1988::installed());
}

}  // namespace
}  // namespace ma1000
