#include "promcore/radio_types.h"

#include <gtest/gtest.h>

#include "platform/screen/keys.h"
#include "promcore/globals.h"
#include "promcore/select_menu.h"
#include "tests/promcore/support/core_fixture.h"
#include "tests/promcore/support/test_device.h"

namespace promcore {
namespace {

using promcore_test::CoreFixture;

class RadioTypesTest : public CoreFixture {};

TEST_F(RadioTypesTest, LimitsOfEachTypeWithAndWithoutOptionH) {
  const struct {
    std::uint8_t type;
    bool optionH;
    std::int16_t maxChannels, maxNumber, txMax, txMin, rxMax, rxMin;
    std::uint16_t id;
    const char* wrong;
  } cases[] = {
      {0, false, 99, 99, 18000, 2000, 18000, 1600, 0x4630,
       " The eprom is not an 4630 eprom. (It maybe a Pre-Issue 3.0 EPROM)"},
      {0, true, 99, 99, 18000, 2000, 18000, 1600, 0x4630,
       " The eprom is not an 4630 eprom. (It maybe a Pre-Issue 3.0 EPROM)"},
      {1, true, 99, 99, 18000, 2000, 18000, 1600, 0x4630, " The eprom is not an 4630S eprom."},
      {2, false, 99, 99, 24000, 2000, 30000, 250, 0xB630, " The eprom is not an 4630B eprom."},
      {2, true, 99, 99, 23000, 2000, 30000, 250, 0xB630, " The eprom is not an 4630B eprom."},
      {3, false, 501, 9999, 24000, 2000, 30000, 250, 0x4633, " The eprom is not an 4633 eprom."},
      {3, true, 501, 9999, 23000, 2000, 30000, 250, 0x4633, " The eprom is not an 4633 eprom."},
      {4, false, 501, 9999, 24000, 2000, 30000, 250, 0xC633, " The eprom is not an 4633S eprom."},
      {4, true, 501, 9999, 23000, 2000, 30000, 250, 0xC633, " The eprom is not an 4633S eprom."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " option H " << c.optionH);
    // Cleared for each case, so that a field SetRadioLimits fails to set cannot pass with the
    // value of the case before.
    RadioLimits = RadioLimitsRecord{};
    RadioType = c.type;
    OptionH = c.optionH;
    SetRadioLimits();
    EXPECT_EQ(RadioLimits.MaxChannels, c.maxChannels);
    EXPECT_EQ(RadioLimits.MaxChannelNumber, c.maxNumber);
    EXPECT_EQ(RadioLimits.TxMaxKHz, c.txMax);
    EXPECT_EQ(RadioLimits.TxMinKHz, c.txMin);
    EXPECT_EQ(RadioLimits.RxMaxKHz, c.rxMax);
    EXPECT_EQ(RadioLimits.RxMinKHz, c.rxMin);
    EXPECT_EQ(RadioLimits.ModelIdWord, c.id);
    EXPECT_EQ(RadioLimits.WrongEpromText, c.wrong);
  }
  // A type outside 0..4 changes nothing.
  RadioType = 5;
  SetRadioLimits();
  // Still the id word of type 4, the last case of the table.
  EXPECT_EQ(RadioLimits.ModelIdWord, 0xC633);
}

// Flag D decides first, and then B picks the digit while A has no effect: 6 or 7, with Option H 8
// or 9. Without D, A wins over B and gives 0 or 3, B alone gives 1 or 4, and neither gives 2 or 5.
TEST_F(RadioTypesTest, OrderCodeSuffixTable) {
  const struct {
    bool h, d, a, b;
    const char* suffix;
  } cases[] = {
      {false, true, false, true, "-6XX"},  {false, true, true, true, "-6XX"},
      {false, true, false, false, "-7XX"}, {false, true, true, false, "-7XX"},
      {false, false, true, false, "-0XX"}, {false, false, true, true, "-0XX"},
      {false, false, false, true, "-1XX"}, {false, false, false, false, "-2XX"},
      {true, true, false, true, "-8XX"},   {true, true, true, true, "-8XX"},
      {true, true, false, false, "-9XX"},  {true, false, true, true, "-3XX"},
      {true, false, true, false, "-3XX"},  {true, false, false, true, "-4XX"},
      {true, false, false, false, "-5XX"},
  };
  for (const auto& c : cases) {
    OptionH = c.h;
    OrderCodeFlagD = c.d;
    OrderCodeFlagA = c.a;
    OrderCodeFlagB = c.b;
    OrderCodeFlagC = !c.a && !c.b;  // the third flag gives the digits of neither A nor B
    EXPECT_EQ(OrderCodeSuffix(), c.suffix) << c.h << c.d << c.a << c.b;
  }
  SetDefaultConfig();
  // "-1XX" means that the default configuration has B set and Option H, D and A off.
  EXPECT_EQ(OrderCodeSuffix(), "-1XX");
}

TEST_F(RadioTypesTest, ImageFileNamesFromParameterTwo) {
  const char* none[] = {"promser"};
  const char* one[] = {"promser", "c:"};
  const char* two[] = {"promser", "c:", "my.dat"};
  const char* longName[] = {"promser", "c:", "ABCDEFGHIJKLMNOPQRST"};
  const struct {
    int argc;
    const char** argv;
    std::uint8_t mode;
    std::uint8_t type;
    const char* image;
    const char* data;
  } cases[] = {
      {1, none, 2, 0, "eprom.dat", "eprom.dat"},
      {2, one, 0, 0, "eprom.dat", "eprom.dat"},
      {3, two, 2, 3, "my.dat", "my.dat"},
      {3, longName, 2, 3, "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"},
      {3, two, 1, 2, "4630B.upe", "my.dat"},
      {1, none, 1, 4, "4633S.upe", "eprom.dat"},
  };
  for (const auto& c : cases) {
    SetCommandLine(c.argc, c.argv);
    ImageSourceMode = c.mode;
    RadioType = c.type;
    SetImageFileNames();
    EXPECT_EQ(ImageFileName, c.image);
    EXPECT_EQ(DataFileName, c.data);
  }
}

TEST_F(RadioTypesTest, MenuOrderIsNotTheOrderOfTheTypeValues) {
  const std::uint8_t expected[] = {2, 0, 3, 1, 4};
  for (std::uint16_t item = 1; item <= 5; ++item) {
    SCOPED_TRACE(item);
    RadioType = 0;
    // The menu opens on item 1, so item - 1 steps to the right reach the wanted one.
    for (std::uint16_t i = 1; i < item; ++i) Type(scr::kbRight);
    Type(scr::kbEnter);
    SelectRadioType();
    EXPECT_EQ(RadioType, expected[item - 1]);
    // Indexed by type value, not by menu place. A match shows that the limits were set for the
    // type just chosen.
    const std::uint16_t ids[] = {0x4630, 0x4630, 0xB630, 0x4633, 0xC633};
    EXPECT_EQ(RadioLimits.ModelIdWord, ids[RadioType]);
    EXPECT_EQ(ImageSourceMode, 2);
  }
  // One device setup for each of the five choices.
  EXPECT_EQ(testdev::device().setups, 5);
}

TEST_F(RadioTypesTest, RadioTypeMenuTextsAndEscapeShowsItAgain) {
  RadioType = 0;
  At([&] {
    EXPECT_EQ(WindowText(1, 1, 17), "SELECT TCVR TYPE ");
    EXPECT_EQ(WindowText(1, 4, 18), " [ 4630B         ]");
    EXPECT_EQ(WindowText(21, 4, 18), " [ 4630          ]");
    EXPECT_EQ(WindowText(1, 5, 18), " [ 4633          ]");
    EXPECT_EQ(WindowText(21, 5, 18), " [ 4630S         ]");
    EXPECT_EQ(WindowText(1, 6, 18), " [ 4633S         ]");
    EXPECT_EQ(WindowText(64, 3, 12), " RADIO 4630 ");  // the type before the first choice
    EXPECT_EQ(WindowText(2, 15, 71),
              "Select 4630B mode - sets the 384PC software to program an EPROM for the");
    EXPECT_EQ(WindowText(2, 16, 7), "4630B. ");
    EXPECT_EQ(WindowText(2, 17, 52), "NOTE: This selection includes the Option H version. ");
  });
  Type(scr::kbRight);
  At([&] {
    EXPECT_EQ(WindowText(2, 16, 6), "4630. ");
    // The 4630 text has no third line, so the NOTE of the item before must be wiped over the full
    // width of 77.
    EXPECT_EQ(WindowRow(17), std::string(77, ' '));
  });
  Type(scr::kbEsc);  // no choice yet: the menu comes again, from item 1
  // From item 1, Down leads to item 3, the 4633 of type 3. Had the highlight stayed on item 2, it
  // would have reached item 4 and type 1.
  Type(scr::kbDown);
  Type(scr::kbEnter);
  SelectRadioType();
  EXPECT_EQ(RadioType, 3);
}

TEST_F(RadioTypesTest, DeviceSetupItemRunsItsSetupAndShowsTheMenuAgain) {
  // The test device then adds a sixth item, which is not a radio type.
  testdev::device().setupItem = true;
  At([&] { EXPECT_EQ(WindowText(21, 6, 18), " [ Change SETUP  ]"); });
  Type(scr::kbLeft);  // from item 1 to the last, item 6
  Type(scr::kbEnter);
  At([&] { EXPECT_EQ(testdev::device().changeSetups, 1); });
  // The menu is back on item 1, so this Return picks the 4630B. On item 6 it would run the setup
  // again.
  Type(scr::kbEnter);
  SelectRadioType();
  EXPECT_EQ(RadioType, 2);
}

}  // namespace
}  // namespace promcore
