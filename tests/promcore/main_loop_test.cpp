// The SELECT FUNCTION loop with the test device serving golden images: which items read and
// verify first, what a failed read or verification leaves, PROGRAM EPROM's success and failure.
#include "promcore/main_loop.h"

#include <gtest/gtest.h>

#include "platform/printer/printer.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "promcore/globals.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"
#include "promcore/startup.h"
#include "sim/samples/golden_image.h"
#include "tests/promcore/support/drives_fixture.h"
#include "tests/promcore/support/test_device.h"

namespace promcore {
namespace {

using promcore_test::DrivesFixture;

constexpr std::uint8_t kInverse = 0x70;

// A printer on LPT1 that is always ready and takes everything.
class ReadyPrinter final : public lpt::PrinterDevice {
 public:
  std::uint8_t initialize() override { return lpt::kReady; }
  std::uint8_t printChar(std::uint8_t) override { return lpt::kReady; }
  std::uint8_t status() override { return lpt::kReady; }
};

class MainLoopTest : public DrivesFixture {
 protected:
  void SetUp() override {
    DrivesFixture::SetUp();
    ImageBuffer = AllocImageBuffer();
    ChooseType(3);
    lpt::setPrinterDevice(0, &printer_);
  }
  void TearDown() override {
    lpt::setPrinterDevice(0, nullptr);
    DrivesFixture::TearDown();
  }
  ReadyPrinter printer_;
  void ChooseType(std::uint8_t type) {
    RadioType = type;
    OptionH = false;
    SetRadioLimits();
    SetDefaultConfig();
    ClearChangeFlags();
  }
  // Moves the highlight from item `from` to item `to` with Right, then Return.
  void Pick(int from, int to) {
    for (int k = from; k != to; k = k % 10 + 1) Type(scr::kbRight);
    Type(scr::kbEnter);
  }
  void ExpectHighlight(int item) {
    At([&, item] {
      const int column = item % 2 == 1 ? 1 : 21;
      EXPECT_TRUE(SpanHasAttr(column, (item + 1) / 2 + 3, 19, kInverse)) << "item " << item;
    });
  }
  // A 4633 image whose general record carries option H (its flag bit 1 clear).
  static golden::Image OptionHImage() {
    golden::ChainImage ci(golden::k4633);
    ci.IdentRec(golden::GoldenIdent(golden::k4633));
    ci.ChannelsRec(golden::GoldenFactoryChannels(golden::k4633));
    ci.GeneralRec(golden::kGoldenOrder, golden::kGoldenSerial, 0x79);
    ci.TwoToneRec({1344, 1894, 1262, 1894, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
    ci.SelcallRec();
    ci.HistoryRec({golden::Stamp{1994, 2, 3, 4, 5, 6}});
    ci.ResponseRec();
    ci.EndRec();
    ci.Seal();
    return ci.image();
  }
};

TEST_F(MainLoopTest, VerifiedImageIsNotReadAgainByTheItemsThatNeedOne) {
  testdev::device().image = golden::Golden4633().image;
  Pick(1, 2);  // VERIFY EPROM
  At([&] { EXPECT_EQ(WindowText(20, 11, 28), " EPROM Verified Correctly ! "); });
  TypeText("k");
  ExpectHighlight(2);
  At([&] {
    EXPECT_TRUE(ImageVerified);
    EXPECT_EQ(WindowText(2, 11, 9), "Channels:");
    EXPECT_NE(WindowText(11, 11, 1), "0");
  });
  Pick(2, 1);  // SELECT FILE
  TypeText("y");  // the load dialog: this radio type's files
  At([&] { EXPECT_EQ(WindowText(26, 10, 30), " No Files Available to Load ! "); });
  Type(scr::kbEnter);
  // Every channel of the image is within the 4633's limits: the check after the load finds
  // nothing, so neither CHANNEL ENTRY nor the save dialog follows, and the load dialog left
  // item 3 highlighted.
  ExpectHighlight(3);
  Pick(3, 5);  // CONFIGURATION
  At([&] { EXPECT_EQ(WindowText(1, 1, 36), "SELECT CONFIGURATION SETTING TO EDIT"); });
  Type(scr::kbEsc);  // out of the configuration menu
  Pick(5, 7);  // CHANNEL ENTRY
  At([&] { EXPECT_EQ(WindowText(1, 1, 13), "CHANNEL ENTRY"); });
  // Channel 1 of the image has both S and T1, which the editor does not let stand: Left goes
  // round to its options, seven blanks take the S out, and Esc leaves.
  Type(scr::kbLeft);
  TypeText("       ");
  Type(scr::kbEsc);
  At([&] { EXPECT_EQ(WindowText(1, 1, 12), "SAVE FILE TO"); });
  Type(scr::kbEsc);  // the save dialog: nothing saved
  ExpectHighlight(7);
  Pick(7, 9);  // PRINT CHANNELS
  At([&] { EXPECT_EQ(WindowText(1, 4, 16), "Enter Order No.:"); });
  Type(scr::kbEsc);  // no order number: nothing printed
  ExpectHighlight(9);
  Type(scr::kbEsc);
  MainLoop();
  EXPECT_EQ(testdev::device().reads, 1);
  EXPECT_TRUE(ImageVerified);
  EXPECT_GT(CountChannelNodes(WorkingList), 0);
  EXPECT_EQ(CountChannelNodes(WorkingList), CountChannelNodes(EpromCopyList));
}

TEST_F(MainLoopTest, VerifyReadsAgainEveryTime) {
  testdev::device().image = golden::Golden4633().image;
  Pick(1, 2);
  TypeText("k");
  Type(scr::kbEnter);
  TypeText("k");
  Type(scr::kbEsc);
  MainLoop();
  EXPECT_EQ(testdev::device().reads, 2);
}

TEST_F(MainLoopTest, FailedVerificationLeavesTheImageUnverifiedForTheNextItem) {
  ChooseType(0);  // a 4633 image is not a 4630 image
  testdev::device().image = golden::Golden4633().image;
  Pick(1, 2);
  At([&] { EXPECT_EQ(WindowText(1, 9, 24), "       Hit a Key...     "); });
  TypeText("k");
  At([&] { EXPECT_FALSE(ImageVerified); });
  Pick(2, 1);  // SELECT FILE verifies and decodes the loaded image again, then does nothing
  At([&] { EXPECT_EQ(WindowText(1, 9, 24), "       Hit a Key...     "); });
  TypeText("k");
  ExpectHighlight(1);
  Type(scr::kbEsc);
  MainLoop();
  EXPECT_EQ(testdev::device().reads, 1);  // a loaded image is not read without force
  EXPECT_FALSE(ImageVerified);
}

TEST_F(MainLoopTest, FailedReadEndsEachItemAndCopyNewFileExitDoNotRead) {
  testdev::device().image.clear();  // every read fails
  Pick(1, 1);
  Pick(1, 2);
  Pick(2, 3);
  Pick(3, 4);
  ExpectHighlight(4);
  Pick(4, 5);
  Pick(5, 6);
  Pick(6, 7);
  Pick(7, 9);
  Type(scr::kbEsc);
  MainLoop();
  // SELECT FILE, VERIFY, READ, PROGRAM, CONFIGURATION, CHANNEL ENTRY, PRINT CHANNELS.
  EXPECT_EQ(testdev::device().reads, 7);
  EXPECT_EQ(testdev::device().copies, 1);
  EXPECT_EQ(testdev::device().programs, 0);
  EXPECT_FALSE(ReadOk);
  EXPECT_FALSE(ImageLoaded);
}

TEST_F(MainLoopTest, ProgramEpromSuccessResetsWithTheSameTypeAndKeepsTheHighlight) {
  const golden::Golden g = golden::Golden4633();
  testdev::device().image = g.image;
  Pick(1, 4);
  At([&] {
    EXPECT_EQ(WindowText(10, 11, 36), "Programming Completed Successfully !");
    EXPECT_EQ(WindowText(10, 12, 36), "      Hit RETURN to continue..      ");
    EXPECT_TRUE(SpanHasAttr(10, 11, 36, kInverse));
  });
  TypeText("\r");
  ExpectHighlight(4);
  At([&] {
    EXPECT_EQ(WindowText(1, 1, 16), "SELECT FUNCTION ");  // no banner, no radio-type menu
    EXPECT_EQ(CountChannelNodes(WorkingList), 0);
    EXPECT_FALSE(ImageLoaded);
  });
  Type(scr::kbEsc);
  MainLoop();
  const auto& d = testdev::device();
  EXPECT_EQ(d.programs, 1);
  ASSERT_EQ(d.programmed.size(), golden::kImageSize);
  EXPECT_EQ(golden::WordSum(d.programmed), 0x4633);
  EXPECT_NE(d.programmed, g.image);  // at least a new time stamp and end record
  EXPECT_EQ(RadioType, 3);
  EXPECT_EQ(testdev::device().setups, 0);
}

TEST_F(MainLoopTest, ProgramEpromFailureKeepsListsAndConfiguration) {
  testdev::device().image = golden::Golden4633().image;
  testdev::device().programFails = true;
  Pick(1, 4);
  ExpectHighlight(4);
  At([&] {
    EXPECT_GT(CountChannelNodes(WorkingList), 0);
    EXPECT_EQ(WindowText(1, 1, 16), "SELECT FUNCTION ");
  });
  Type(scr::kbEsc);
  MainLoop();
  EXPECT_EQ(testdev::device().programs, 1);
  EXPECT_GT(CountChannelNodes(WorkingList), 0);
}

TEST_F(MainLoopTest, OnlyTheMainLoopsReadStepTakesOptionHIntoTheLimits) {
  testdev::device().image = OptionHImage();
  Pick(1, 9);  // PRINT CHANNELS first: decoded, limits as the radio-type choice set them
  Type(scr::kbEsc);  // no order number: nothing printed
  Type(scr::kbEsc);
  MainLoop();
  EXPECT_TRUE(ImageVerified);
  EXPECT_TRUE(OptionH);
  EXPECT_EQ(RadioLimits.TxMaxKHz, 24000);

  ImageVerified = ImageLoaded = false;
  MainMenuChoice = 1;
  Pick(1, 1);  // SELECT FILE's read step recomputes them
  TypeText("y");   // the load dialog: this radio type's files
  Type(scr::kbEnter);  // none to load
  Type(scr::kbEnter);  // channel 300 breaks the new limits: the warning, then CHANNEL ENTRY
  At([&] { EXPECT_EQ(RadioLimits.TxMaxKHz, 23000); });
  for (int row = 1; row <= 5; ++row) Type(scr::kbDown);
  Type(scr::kbDel);  // channel 300 goes, so the editor may be left
  Type(scr::kbEsc);
  Type(scr::kbEsc);  // the save dialog: nothing saved
  Type(scr::kbEsc);
  MainLoop();
  EXPECT_TRUE(OptionH);
  EXPECT_EQ(RadioLimits.TxMaxKHz, 23000);
}

TEST_F(MainLoopTest, OverwrittenSentinelIsReportedWhenTheLoopStarts) {
  MemorySentinel = 0;
  At([&] { EXPECT_NE(ScreenDump().find("Memory over-run error !"), std::string::npos); });
  TypeText("\r");
  Type(scr::kbEsc);
  MainLoop();
}

}  // namespace
}  // namespace promcore
