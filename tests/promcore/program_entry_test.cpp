// The core run end to end on the headless screen with the test device: start-up, banner,
// radio type, the main menu and its exits.
#include "promcore/startup.h"

#include <gtest/gtest.h>

#include "platform/crt/crt.h"
#include "platform/dos/files.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "promcore/globals.h"
#include "promcore/main_loop.h"
#include "promcore/screen_routines.h"
#include "tests/promcore/support/drives_fixture.h"
#include "tests/promcore/support/test_device.h"

namespace promcore {
namespace {

using promcore_test::DrivesFixture;

// The screen attribute of the highlighted menu item.
constexpr std::uint8_t kInverse = 0x70;

// Queues all keys and screen checks first and then calls Run, which returns when the program ends.
// The checks take place inside that call, between the keys.
class ProgramEntryTest : public DrivesFixture {
 protected:
  void SetUp() override {
    DrivesFixture::SetUp();
    WriteFileC("PROMSER.EXE", {0x4D, 0x5A});
    dos::DateTime t;
    t.day = 14;
    t.month = 7;
    t.year = 1995;
    // The banner shows the date of the program file as its file version, so a fixed date makes
    // that text predictable: day 14 and month 7 appear as "14/ 7/1995".
    ASSERT_EQ(dos::setFileTime("C:\\PROMSER.EXE", dos::packDosDate(t), dos::packDosTime(t)), 0);
    program_ = HostC("PROMSER.EXE");
  }

  int Run(std::vector<const char*> args) {
    // The first argument is the program's own path, as in a real start, so the test's parameters
    // begin at number 1.
    args.insert(args.begin(), program_.c_str());
    return ProgramEntry(static_cast<int>(args.size()), args.data());
  }

  void ExpectBanner() {
    At([&] {
      EXPECT_EQ(WindowText(21, 10, 40), "     HALVO OPTION 384PC PROGRAMMER      ");
      EXPECT_EQ(WindowText(21, 12, 40), " PC Version 3.21   File Ver.  14/ 7/1995");
    });
  }

  void ExpectMainMenu(const std::string& badge) {
    // badge is captured by copy because the check runs later, inside Run, when this function's
    // argument no longer exists.
    At([&, badge] {
      EXPECT_EQ(WindowText(1, 1, 16), "SELECT FUNCTION ");
      EXPECT_EQ(WindowText(64, 3, badge.size()), badge);
      EXPECT_EQ(WindowText(1, 4, 18), " [ SELECT FILE   ]");
      EXPECT_EQ(WindowText(21, 8, 18), " [ EXIT PROGRAM  ]");
    });
  }

  std::string program_;
};

TEST_F(ProgramEntryTest, StartBannerRadioTypeMainMenuExit) {
  ExpectBanner();
  Type(scr::kbEnter);  // banner
  At([&] {
    EXPECT_EQ(WindowText(1, 1, 17), "SELECT TCVR TYPE ");
    EXPECT_EQ(WindowText(64, 3, 12), " RADIO 4630 ");
  });
  Type(scr::kbEnter);  // item 1: 4630B
  ExpectMainMenu(" RADIO 4630B ");
  At([&] {
    EXPECT_TRUE(SpanHasAttr(1, 4, 19, kInverse));  // SELECT FILE highlighted
    EXPECT_EQ(WindowText(2, 11, 10), "Channels:0");
  });
  // Left from item 1 wraps round to the last item.
  Type(scr::kbLeft);  // to EXIT PROGRAM
  Type(scr::kbEnter);
  EXPECT_EQ(Run({}), 0);

  EXPECT_EQ(RadioType, 2);
  EXPECT_EQ(RadioLimits.ModelIdWord, 0xB630);
  EXPECT_EQ(ImageSourceMode, 2);
  EXPECT_EQ(DataFileName, "eprom.dat");
  EXPECT_EQ(testdev::device().startups, 1);
  EXPECT_EQ(testdev::device().setups, 1);
  EXPECT_EQ(testdev::device().reads, 0);
  // No key may be left over; one left would mean that a menu or message was skipped.
  EXPECT_EQ(keys_->pending(), 0u);
  EXPECT_TRUE(scr::screen().cursorVisible());
  for (int y = 0; y < scr::kRows; ++y) EXPECT_EQ(scr::screen().rowBytes(y), std::string(80, ' ')) << y;
}

// Esc has two meanings here: the type menu refuses it and comes again from item 1, while the main
// menu takes it as the end of the program.
TEST_F(ProgramEntryTest, EscapeInTheMainMenuEndsLikeExitProgram) {
  Type(scr::kbEnter);
  Type(scr::kbEsc);  // the radio type must be chosen: the menu comes again
  Type(scr::kbRight);
  Type(scr::kbEnter);  // 4630
  ExpectMainMenu(" RADIO 4630 ");
  Type(scr::kbEsc);
  EXPECT_EQ(Run({"c:", "my.dat"}), 0);
  EXPECT_EQ(RadioType, 0);
  EXPECT_EQ(DataFileName, "my.dat");
}

TEST_F(ProgramEntryTest, StartUpWarningWaitsForAKeyBeforeTheBanner) {
  At([&] { EXPECT_EQ(WindowText(1, 1, 46), "Drive specified in command line is not valid !"); });
  TypeText("x");
  ExpectBanner();
  Type(scr::kbEnter);
  Type(scr::kbEnter);
  Type(scr::kbEsc);
  EXPECT_EQ(Run({"g:"}), 0);
}

TEST_F(ProgramEntryTest, NewFileRadioBeepsResetsAndAsksForTheTypeWithoutBanner) {
  Type(scr::kbEnter);
  Type(scr::kbEnter);  // 4630B
  At([&] {
    // InsertChannelNode moves the pointer it is given, so it gets a copy and WorkingList keeps the
    // head of the list.
    ChannelNode* cur = WorkingList;
    InsertChannelNode(cur, 1);
    OptionH = true;
    EpromVersion = "3.0";
    // Empties the log, so that the later check sees just the beep of the new file item.
    crt::takeSoundLog();
  });
  // The menu has two items in a row, so Down adds 2 and Right adds 1.
  for (int i = 0; i < 3; ++i) Type(scr::kbDown);  // 1 -> 3 -> 5 -> 7 -> ... item 7
  Type(scr::kbRight);                              // item 8
  Type(scr::kbEnter);
  At([&] {
    EXPECT_EQ(crt::takeSoundLog(), "1736 0");
    EXPECT_EQ(WindowText(1, 1, 17), "SELECT TCVR TYPE ");
    // The badge still names the old type while the channels and Option H are already reset.
    EXPECT_EQ(WindowText(64, 3, 13), " RADIO 4630B ");
    EXPECT_EQ(CountChannelNodes(WorkingList), 0);
    EXPECT_FALSE(OptionH);
  });
  Type(scr::kbDown);  // item 3: 4633
  Type(scr::kbEnter);
  ExpectMainMenu(" RADIO 4633 ");
  At([&] { EXPECT_TRUE(SpanHasAttr(1, 4, 19, kInverse)); });  // highlight back on item 1
  Type(scr::kbEsc);
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(RadioType, 3);
  EXPECT_EQ(EpromVersion, "      ");
  // One setup for the type chosen at the start and one for the type chosen after the reset.
  EXPECT_EQ(testdev::device().setups, 2);
}

TEST_F(ProgramEntryTest, CopyEpromGoesToTheDeviceWithoutARead) {
  Type(scr::kbEnter);
  Type(scr::kbEnter);
  // Five steps from item 1 give item 6, the right-hand item of the third row, which is why the
  // check below looks at column 21, row 6.
  for (int i = 0; i < 5; ++i) Type(scr::kbRight);  // COPY EPROM
  Type(scr::kbEnter);
  At([&] { EXPECT_TRUE(SpanHasAttr(21, 6, 19, kInverse)); });  // the highlight stays on it
  Type(scr::kbEsc);
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(testdev::device().copies, 1);
  EXPECT_EQ(testdev::device().reads, 0);
}

}  // namespace
}  // namespace promcore
