// The card build's port set-up and radio-type choice: the port address menu, "mondo.384", the
// sixth item of the radio-type menu and the device modes after the choice.
#include "mps1/card_startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/screen/keys.h"
#include "promcore/eprom_device.h"
#include "promcore/globals.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"
#include "tests/promcard/card_fixture.h"

namespace mps1 {
namespace {

using promcard_test::Bytes;

constexpr std::uint8_t kInverse = 0x70;

// Items of the menus: odd items in the left column, even ones in the right, from row 4.
int ItemColumn(int k) { return k % 2 == 1 ? 1 : 21; }
int ItemRow(int k) { return (k + 1) / 2 + 3; }

class CardStartupTest : public promcard_test::CardFixture {
 protected:
  static bool Highlighted(int k) { return WindowAttr(ItemColumn(k), ItemRow(k)) == kInverse; }
  // The port address menu is open with this title base and highlight.
  void PortMenu(const char* hex, int highlight) {
    const std::string title = std::string("CURRENT SELECTION IS HEX ADDRESS ") + hex + ", ESC to Exit";
    At([title, highlight] {
      EXPECT_TRUE(OnScreen(title)) << ScreenDump();
      EXPECT_EQ(WindowText(ItemColumn(1), ItemRow(1), 17), " [ 300H  768 dec]");
      EXPECT_EQ(WindowText(ItemColumn(5), ItemRow(5), 17), " [ FINISHED     ]");
      EXPECT_TRUE(Highlighted(highlight)) << ScreenDump();
    });
  }
};

TEST_F(CardStartupTest, PortAddressTitleNamesTheBase) {
  const struct {
    std::uint16_t base;
    const char* title;
  } cases[] = {
      {0x300, "CURRENT SELECTION IS HEX ADDRESS 300, ESC to Exit"},
      {0x308, "CURRENT SELECTION IS HEX ADDRESS 308, ESC to Exit"},
      {0x310, "CURRENT SELECTION IS HEX ADDRESS 310, ESC to Exit"},
      {0x318, "CURRENT SELECTION IS HEX ADDRESS 318, ESC to Exit"},
      // Written into mondo.384 by other means: shown as it is.
      {0x2F8, "CURRENT SELECTION IS HEX ADDRESS 2F8, ESC to Exit"},
  };
  for (const auto& c : cases) {
    promcore::CardPortBase = c.base;
    EXPECT_EQ(PortAddressTitle(), c.title);
  }
}

TEST_F(CardStartupTest, ChangeSetupSavesTheChosenBase) {
  struct Case {
    const char* name;
    std::vector<std::uint16_t> keys;  // after the first showing
    Bytes file;
  };
  const Case cases[] = {
      {"310, then FINISHED", {scr::kbDown, scr::kbEnter, scr::kbDown, scr::kbEnter}, {0x10, 0x03}},
      {"318, then Esc", {scr::kbRight, scr::kbDown, scr::kbEnter, scr::kbEsc}, {0x18, 0x03}},
      {"308, 318, then FINISHED",
       {scr::kbRight, scr::kbEnter, scr::kbDown, scr::kbEnter, scr::kbRight, scr::kbEnter},
       {0x18, 0x03}},
      {"Esc at once", {scr::kbEsc}, {0x00, 0x03}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    keys_->clearScript();
    promcore::CardPortBase = 0x300;
    WriteFile("mondo.384", {0x08, 0x03, 0x55, 0x55});  // an older, longer file is replaced
    PortMenu("300", 1);
    for (auto k : c.keys) Type(k);
    ChangeSetup();
    EXPECT_EQ(keys_->pending(), 0u);
    EXPECT_TRUE(ReadFile("mondo.384") == c.file);
    EXPECT_EQ(promcore::CardPortBase, c.file[0] | (c.file[1] << 8));
    EXPECT_EQ(Files(), std::vector<std::string>{"mondo.384"});  // no temporary left behind
  }
}

TEST_F(CardStartupTest, MenuShowsTheNewBaseAndTheLastItemWhileOpen) {
  PortMenu("300", 1);
  Type(scr::kbDown);
  Type(scr::kbEnter);  // 310
  PortMenu("310", 3);
  Type(scr::kbRight);
  Type(scr::kbEnter);  // 318
  PortMenu("318", 4);
  Type(scr::kbDown);
  Type(scr::kbEnter);  // down from item 4 goes round to item 1: 300 again
  PortMenu("300", 1);
  Type(scr::kbEsc);
  ChangeSetup();
  EXPECT_EQ(keys_->pending(), 0u);
  EXPECT_TRUE(ReadFile("mondo.384") == (Bytes{0x00, 0x03}));
}

TEST_F(CardStartupTest, UnwritableSettingsFileIsReportedAndKeptAsItWas) {
  std::filesystem::create_directory(Host("mondo.384"));
  PortMenu("300", 1);
  Type(scr::kbDown);
  Type(scr::kbEnter);  // 310
  Type(scr::kbEsc);
  At([] {
    EXPECT_TRUE(OnScreen(" Port address not saved in mondo.384 - hit a key to continue.. "))
        << ScreenDump();
  });
  TypeText("k");
  ChangeSetup();
  EXPECT_EQ(keys_->pending(), 0u);
  EXPECT_EQ(promcore::CardPortBase, 0x310);  // in use for the rest of the run
  EXPECT_TRUE(std::filesystem::is_directory(Host("mondo.384")));
  EXPECT_EQ(Files(), std::vector<std::string>{"mondo.384"});
}

TEST_F(CardStartupTest, RadioTypeMenuHasChangeSetupAndMustProduceAType) {
  promcore::ImageSourceMode = 2;
  promcore::ProgramTargetMode = 2;
  At([] {
    EXPECT_TRUE(OnScreen("SELECT TCVR TYPE")) << ScreenDump();
    EXPECT_EQ(WindowText(ItemColumn(6), ItemRow(6), 18), " [ Change SETUP  ]");
  });
  Type(scr::kbLeft);  // from item 1 round to item 6
  At([] {
    EXPECT_TRUE(Highlighted(6)) << ScreenDump();
    EXPECT_TRUE(OnScreen("Sets the Mondotronics Port Address"));
  });
  Type(scr::kbEnter);
  PortMenu("300", 1);
  Type(scr::kbRight);
  Type(scr::kbEnter);  // 308
  Type(scr::kbEsc);
  At([] {
    EXPECT_TRUE(OnScreen("SELECT TCVR TYPE")) << ScreenDump();
    EXPECT_TRUE(Highlighted(1));
  });
  Type(scr::kbRight);
  Type(scr::kbEsc);  // Esc shows it again, on item 1
  At([] {
    EXPECT_TRUE(OnScreen("SELECT TCVR TYPE")) << ScreenDump();
    EXPECT_TRUE(Highlighted(1));
  });
  Type(scr::kbEnter);
  promcore::SelectRadioType();
  EXPECT_EQ(keys_->pending(), 0u);
  EXPECT_EQ(promcore::RadioType, promcore::RadioTypeForMenuItem(1));
  EXPECT_EQ(promcore::ImageSourceMode, 0);
  EXPECT_EQ(promcore::ProgramTargetMode, 0);
  EXPECT_EQ(promcore::CardPortBase, 0x308);
  EXPECT_TRUE(ReadFile("mondo.384") == (Bytes{0x08, 0x03}));
}

TEST_F(CardStartupTest, BannerLabel) { EXPECT_EQ(promcore::DeviceBannerLabel(), "  Mondo Ver.  "); }

}  // namespace
}  // namespace mps1
