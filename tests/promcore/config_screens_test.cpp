// CONFIGURATION by keys on the headless screen: the two-tone editor (fields, cursor, checks,
// warnings, help, how pairs are stored), option SN, the configuration menu and its place in the
// main menu; and the conversion between tone frequencies and the divisors the image holds.
#include "promcore/config_screens.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/crt/crt.h"
#include "platform/screen/keys.h"
#include "promcore/channel_list.h"
#include "promcore/eprom_image.h"
#include "promcore/globals.h"
#include "promcore/image_decode.h"
#include "promcore/image_verify.h"
#include "promcore/main_loop.h"
#include "promcore/program_eprom.h"
#include "promcore/radio_types.h"
#include "promcore/startup.h"
#include "sim/samples/golden_image.h"
#include "tests/promcore/golden/image_fixture.h"
#include "tests/promcore/support/core_fixture.h"
#include "tests/promcore/support/drives_fixture.h"
#include "tests/promcore/support/test_device.h"

namespace promcore {
namespace {

using promcore_test::CoreFixture;
using promcore_test::DrivesFixture;

constexpr std::uint8_t kInverse = 0x70;
constexpr std::uint8_t kNormal = 0x0F;
constexpr const char* kBeep = "1736 0";

using Pairs = std::array<std::uint16_t, 8>;
const Pairs kDefaultPairs = {1344, 1894, 1262, 1894, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

// ---- Conversions ----------------------------------------------------------------------

// The clock value from its 6-byte real: exponent byte, then 39 mantissa bits from the lowest
// byte up, with the sign in the top bit of the last byte.
double FromReal48(const std::array<std::uint8_t, 6>& b) {
  std::uint64_t m = 0;
  for (int i = 5; i >= 1; --i) m = (m << 8) | b[static_cast<std::size_t>(i)];
  const bool negative = (m >> 39) & 1;
  m &= (std::uint64_t{1} << 39) - 1;
  const double v = std::ldexp(1.0 + std::ldexp(static_cast<double>(m), -39), b[0] - 129);
  return negative ? -v : v;
}

TEST(ToneConversion, ClockValueIsTheProgramsReal) {
  EXPECT_EQ(kToneClock, FromReal48({0x95, 0xFC, 0xA9, 0xEA, 0x68, 0x4B}));
}

TEST(ToneConversion, DivisorsAndFrequenciesAtTheEdges) {
  const struct {
    std::uint16_t divisor;
    std::uint32_t hz;
  } toFrequency[] = {
      {0xFFFF, 0},  // no tone
      {0, 0},       // no usable tone rather than a division by zero
      {1344, 1240}, {1894, 880}, {1262, 1320},  // the default pairs
      {5554, 300},  {595, 2801},  {594, 2805},  {0xFFFE, 25}, {1, 1666333},
  };
  for (const auto& c : toFrequency)
    EXPECT_EQ(DivisorToFrequency(c.divisor), c.hz) << "divisor " << c.divisor;

  const struct {
    std::uint32_t hz;
    std::uint16_t divisor;
  } toDivisor[] = {
      {0, 0xFFFF},  {1240, 1344}, {880, 1894}, {1320, 1262}, {300, 5554},
      {2800, 595},  {2801, 595},  {1000, 1666}, {26, 64090},
      {25, 0xFFFE},  // would need more than 16 bits; never taken for "no tone"
      {1, 0xFFFE},
  };
  for (const auto& c : toDivisor)
    EXPECT_EQ(FrequencyToDivisor(c.hz), c.divisor) << c.hz << " Hz";
}

TEST(ToneConversion, EveryAllowedToneComesBackWithinTwoHertz) {
  for (std::uint32_t f = 300; f <= 2800; ++f) {
    const std::uint16_t d = FrequencyToDivisor(f);
    const auto back = static_cast<long>(DivisorToFrequency(d));
    ASSERT_LE(std::labs(back - static_cast<long>(f)), 2) << f << " Hz";
    // and the divisor is stable from there on
    ASSERT_EQ(FrequencyToDivisor(static_cast<std::uint32_t>(back)), d) << f << " Hz";
  }
}

// ---- Screens --------------------------------------------------------------------------

class ConfigScreensTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    RadioType = 3;
    SetRadioLimits();
    SetDefaultConfig();
    ClearChangeFlags();
  }
  void TearDown() override {
    EXPECT_EQ(keys_->pending(), 0u) << "the screens did not read every key typed";
    CoreFixture::TearDown();
  }

  void AddChannel(std::uint16_t number, std::uint8_t twoToneOff, std::uint8_t tonePair) {
    ChannelNode* last = WorkingList;
    while (last->Next != nullptr) last = last->Next;
    InsertChannelNode(last, 1);
    last->Record.ChannelNumber = number;
    last->Record.TwoToneOff = twoToneOff;
    last->Record.TonePair = tonePair;
  }

  // The cursor when the editor next waits for a key.
  void ExpectCursor(int column, int row) {
    At([=] {
      EXPECT_EQ(crt::whereX(), column);
      EXPECT_EQ(crt::whereY(), row);
    });
  }
  // The b and a fields of the pair's row as the editor shows them.
  void ExpectRow(int row, const std::string& b, const std::string& a) {
    At([=] {
      EXPECT_EQ(WindowText(17, row, 6), " T" + std::to_string(row - 7) + " = ");
      EXPECT_EQ(WindowText(23, row, 4), b + std::string(4 - b.size(), ' ')) << "row " << row;
      EXPECT_EQ(WindowText(29, row, 4), a + std::string(4 - a.size(), ' ')) << "row " << row;
    });
  }
  void Keys(std::initializer_list<std::uint16_t> keys) {
    for (auto k : keys) Type(k);
  }
  static void ExpectText(int column, int row, const std::string& text) {
    EXPECT_EQ(WindowText(column, row, text.size()), text) << "at " << column << "," << row;
  }
  static std::uint16_t Key(char c) { return scr::keyWordOf(static_cast<std::uint8_t>(c)); }
  // Clears the field under the cursor (four Backspaces) and types the value.
  void Enter(const std::string& digits) {
    Keys({scr::kbBack, scr::kbBack, scr::kbBack, scr::kbBack});
    TypeText(digits);
  }
  void ExpectHighlight(int item) {
    At([=] {
      const int column = item % 2 == 1 ? 1 : 21;
      EXPECT_TRUE(SpanHasAttr(column, (item + 1) / 2 + 3, 19, kInverse)) << "item " << item;
    });
  }
};

TEST_F(ConfigScreensTest, EditorShowsThePairsInHertzWithTheCursorBehindTheDigits) {
  ExpectCursor(26, 8);  // behind the three digits of T1's b tone
  At([&] {
    EXPECT_EQ(WindowText(1, 1, 13), "TWO TONE EDIT");
    EXPECT_EQ(WindowAttr(1, 1), kInverse);
    ExpectText(1, 3, " Use the arrow keys to change fields, D to restore default frequecies");
    ExpectText(1, 4, " and ESCape to exit, F1 for help.");
    EXPECT_EQ(WindowText(15, 6, 26), " Two Tone Frequency Pairs ");
    EXPECT_TRUE(SpanHasAttr(15, 6, 26, kInverse));
    EXPECT_TRUE(SpanHasAttr(17, 8, 6, kNormal));
    EXPECT_TRUE(SpanHasAttr(23, 8, 4, kInverse));
    EXPECT_TRUE(SpanHasAttr(29, 11, 4, kInverse));
  });
  ExpectRow(8, "880", "1240");
  ExpectRow(9, "880", "1320");
  ExpectRow(10, "0", "0");
  ExpectRow(11, "0", "0");
  Type(scr::kbRight);
  ExpectCursor(32, 8);  // on the last digit of 1240
  Type(scr::kbRight);
  ExpectCursor(26, 9);
  Type(scr::kbDown);
  ExpectCursor(23, 10);  // 0: on the field's first column
  Type(scr::kbEsc);
  TwoToneEditor();
  EXPECT_EQ(TwoTonePairs, kDefaultPairs);
  EXPECT_FALSE(TwoToneChanged);
}

TEST_F(ConfigScreensTest, ArrowsMoveRoundTheFourPairs) {
  const struct {
    std::uint16_t key;
    int column, row;
  } steps[] = {
      {scr::kbLeft, 29, 11},   // from T1 b to the a field of T4
      {scr::kbLeft, 23, 11},   // T4 b
      {scr::kbUp, 23, 10},     {scr::kbDown, 23, 11},  {scr::kbDown, 26, 8},
      {scr::kbUp, 23, 11},     // up from T1 wraps to T4
      {scr::kbRight, 29, 11},  // T4 a ...
      {scr::kbRight, 26, 8},   // ... then T1 b
      {Key('M'), 32, 8},       // the letters act as the arrows
      {Key('K'), 26, 8},       {Key('P'), 26, 9},      {Key('H'), 26, 8},
  };
  for (const auto& s : steps) {
    Type(s.key);
    ExpectCursor(s.column, s.row);
  }
  Type(scr::kbEsc);
  TwoToneEditor();
  EXPECT_FALSE(TwoToneChanged) << "only arrows and Esc were pressed";
  EXPECT_EQ(TwoTonePairs, kDefaultPairs);
}

TEST_F(ConfigScreensTest, WhichKeysMarkTheTwoTonePairsChanged) {
  const struct {
    const char* what;
    std::vector<std::uint16_t> keys;
    bool changed;
  } cases[] = {
      {"arrows and Esc", {scr::kbUp, scr::kbDown, scr::kbLeft, scr::kbRight, scr::kbEsc}, false},
      {"help and back", {scr::kbF1, scr::kbEsc, scr::kbEsc}, false},
      {"a digit", {Key('5'), scr::kbBack, scr::kbEsc}, true},
      {"D", {Key('D'), scr::kbEsc}, true},
      {"Backspace on 0", {scr::kbDown, scr::kbDown, scr::kbBack, scr::kbEsc}, true},
      {"any other key", {Key('x'), scr::kbEsc}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetDefaultConfig();
    TwoToneChanged = false;
    for (auto k : c.keys) Type(k);
    TwoToneEditor();
    EXPECT_EQ(TwoToneChanged, c.changed);
  }
}

TEST_F(ConfigScreensTest, FieldLeavesOnlyWithAnAllowedTone) {
  const struct {
    const char* value;
    bool allowed;
  } cases[] = {{"2900", false}, {"2801", false}, {"299", false}, {"5", false},
               {"2800", true},  {"300", true},   {"0", true},    {"1500", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    SetDefaultConfig();
    crt::takeSoundLog();
    Enter(c.value);
    Type(scr::kbUp);
    if (c.allowed) {
      ExpectCursor(23, 11);
      At([] { EXPECT_EQ(crt::takeSoundLog(), ""); });
      Type(scr::kbEsc);
    } else {
      At([] { EXPECT_EQ(crt::takeSoundLog(), kBeep); });
      At([] { EXPECT_EQ(crt::whereY(), 8); });
      Type(scr::kbDown);  // beeps as well
      Type(scr::kbRight);
      Type(scr::kbEsc);   // stays, without a sound
      At([] {
        EXPECT_EQ(crt::whereY(), 8);
        EXPECT_EQ(crt::takeSoundLog(), std::string(kBeep) + " " + kBeep);
      });
      Enter("880");
      Type(scr::kbEsc);
    }
    TwoToneEditor();
  }
}

TEST_F(ConfigScreensTest, DigitsBackspaceAndDefaults) {
  Type(scr::kbBack);
  ExpectRow(8, "88", "1240");
  TypeText("12");
  ExpectRow(8, "8812", "1240");
  TypeText("3");  // 8812 is not below 1000: ignored
  ExpectRow(8, "8812", "1240");
  Type(scr::kbRight);  // 8812 cannot be left
  ExpectCursor(26, 8);
  TypeText("D");
  ExpectRow(8, "880", "1240");
  Type(scr::kbDown);
  Enter("2000");
  Type(scr::kbDown);
  Enter("400");
  ExpectRow(10, "400", "0");
  Type(scr::kbF10);  // F10 has the code of D
  ExpectRow(9, "880", "1320");
  ExpectRow(10, "0", "0");
  Type(scr::kbEsc);
  TwoToneEditor();
  EXPECT_EQ(TwoTonePairs, kDefaultPairs);
  EXPECT_TRUE(TwoToneChanged);
}

TEST_F(ConfigScreensTest, PairsAreStoredHigherToneFirstAndSingleTonesByHeight) {
  const struct {
    const char* b;
    const char* a;
    std::uint16_t aWord, bWord;
  } cases[] = {
      {"1500", "500", 1111, 3333},     // b above a: exchanged
      {"0", "800", 0xFFFF, 2083},      // a single low tone goes into the b word
      {"1200", "0", 1389, 0xFFFF},     // a single high tone into the a word
      {"0", "1000", 1666, 0xFFFF},     // 1000 Hz stays in the a word
      {"1000", "0", 1666, 0xFFFF},
      {"900", "0", 0xFFFF, 1851},
      {"700", "2100", 793, 2380},      // already in order
      {"0", "0", 0xFFFF, 0xFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.b) + "/" + c.a);
    SetDefaultConfig();
    Keys({scr::kbDown, scr::kbDown});  // T3
    Enter(c.b);
    Type(scr::kbRight);
    Enter(c.a);
    Type(scr::kbEsc);
    TwoToneEditor();
    EXPECT_EQ(TwoTonePairs[4], c.aWord);
    EXPECT_EQ(TwoTonePairs[5], c.bWord);
    EXPECT_EQ(TwoTonePairs[0], 1344);  // the others as they were
    EXPECT_EQ(TwoTonePairs[3], 1894);
  }
}

TEST_F(ConfigScreensTest, DivisorsFromAnImageAreShownAsTheEditorCanHoldThem) {
  // 595 reads back as 2801, which the fields would refuse; a divisor of 0 or one too small
  // for four digits comes from a damaged image.
  TwoTonePairs = {595, 0, 100, 0xFFFF, 1344, 1894, 0xFFFF, 0xFFFF};
  ExpectRow(8, "0", "2800");
  ExpectRow(9, "0", "9999");
  Type(scr::kbEsc);
  TwoToneEditor();
  EXPECT_EQ(TwoTonePairs[0], 595);
  EXPECT_EQ(TwoTonePairs[1], 0xFFFF);
  EXPECT_EQ(TwoTonePairs[2], FrequencyToDivisor(9999));
  EXPECT_EQ(TwoTonePairs[4], 1344);
  EXPECT_EQ(TwoTonePairs[5], 1894);
}

TEST_F(ConfigScreensTest, PairUsedByAChannelButWithoutTonesIsWarnedAboutOnEsc) {
  AddChannel(1, 0, 3);  // T1, which has tones
  AddChannel(2, 1, 1);  // no pair (T3 left in the field)
  AddChannel(3, 0, 1);  // T3
  EXPECT_TRUE(IsTonePairUsed(3));
  EXPECT_TRUE(IsTonePairUsed(1));
  EXPECT_FALSE(IsTonePairUsed(2));
  EXPECT_FALSE(IsTonePairUsed(0));

  crt::takeSoundLog();
  Type(scr::kbEsc);
  At([&] {
    EXPECT_EQ(WindowText(1, 18, 77),
              "   WARNING ! T3 is assigned to channel(s) but has no frequencies assigned !  ");
    EXPECT_EQ(WindowText(1, 19, 77),
              " PLEASE correct this by assigning frequencies or remove T3 from all channels.");
    EXPECT_EQ(WindowText(1, 20, 77),
              "        HIT ESCape to exit two tone or any other key to continue.            ");
    EXPECT_TRUE(SpanHasAttr(1, 18, 77, kInverse));
    EXPECT_TRUE(SpanHasAttr(1, 20, 77, kInverse));
    EXPECT_EQ(crt::takeSoundLog(), kBeep);
  });
  Type(Key('7'));  // keeps the editor open, and is not taken as a digit
  At([&] {
    EXPECT_EQ(WindowText(1, 18, 77), std::string(77, ' '));
    EXPECT_TRUE(SpanHasAttr(1, 19, 77, kNormal));
  });
  ExpectRow(8, "880", "1240");
  Type(scr::kbEsc);
  At([&] { EXPECT_EQ(WindowText(1, 18, 15), "   WARNING ! T3"); });
  Type(scr::kbEsc);  // accepted: the editor ends
  TwoToneEditor();
  EXPECT_EQ(TwoTonePairs, kDefaultPairs);
}

TEST_F(ConfigScreensTest, HelpIsABrowseMenuAndTheEditorComesBack) {
  Type(scr::kbF1);
  At([&] {
    EXPECT_EQ(WindowText(1, 1, 19), "SELECT TYPE OF HELP");
    EXPECT_EQ(WindowText(1, 4, 17), " [ ALLOWED FREQ ]");
    EXPECT_EQ(WindowText(21, 4, 17), " [ USABLE KEYS  ]");
    ExpectText(2, 15, "The Frequencies entered for each Two Tone pair must be between 300 Hz and");
    ExpectText(2, 20,
               "Some round off error may occur when EPROMs are read or channel data printed!");
    ExpectText(1, 2, " Use ARROWS, ESCape exits");
  });
  ExpectHighlight(1);
  Type(scr::kbRight);
  At([&] {
    ExpectText(2, 17, "The letter \"D\" is used to reset all entries to the default frequencies.");
  });
  Type(scr::kbEsc);
  At([&] {
    EXPECT_EQ(WindowText(1, 1, 13), "TWO TONE EDIT");
    EXPECT_EQ(WindowText(15, 6, 26), " Two Tone Frequency Pairs ");
  });
  ExpectRow(8, "880", "1240");
  ExpectCursor(26, 8);
  Type(scr::kbEsc);
  TwoToneEditor();
  EXPECT_FALSE(TwoToneChanged);
}

TEST_F(ConfigScreensTest, OptionSnMenuSetsTheOptionAndMarksTheConfigurationChanged) {
  // Title of the state, then SN ENABLED chosen twice (the second time already enabled).
  At([&] { EXPECT_EQ(WindowText(1, 1, 31), "OPTION SN IS CURRENTLY DISABLED"); });
  ExpectHighlight(1);
  At([&] {
    EXPECT_EQ(WindowText(1, 4, 18), " [ SN DISABLED   ]");
    EXPECT_EQ(WindowText(21, 4, 18), " [ SN ENABLED    ]");
    EXPECT_EQ(WindowText(1, 5, 18), " [ CONFG. MENU   ]");
    ExpectText(2, 15,
               "For use with 4617 selective calling unit to display the scan channel number.");
    EXPECT_EQ(WindowText(2, 16, 21), "NB: SN = Scan Number.");
  });
  Keys({scr::kbRight, scr::kbEnter});
  At([&] {
    EXPECT_EQ(WindowText(1, 1, 31), "OPTION SN IS CURRENTLY ENABLED ");
    EXPECT_TRUE(OptionSN);
    EXPECT_TRUE(ConfigChanged);
    ConfigChanged = false;
  });
  ExpectHighlight(2);  // the last choice stays highlighted
  Type(scr::kbEnter);
  At([&] {
    EXPECT_TRUE(OptionSN);
    EXPECT_TRUE(ConfigChanged) << "choosing the state already set counts as a change";
  });
  Keys({scr::kbRight, scr::kbEnter});  // CONFG. MENU
  OptionSnMenu();
  EXPECT_TRUE(OptionSN);

  // SN DISABLED, then Esc.
  ConfigChanged = false;
  Keys({scr::kbEnter, scr::kbEsc});
  OptionSnMenu();
  EXPECT_FALSE(OptionSN);
  EXPECT_TRUE(ConfigChanged);

  // Straight out: nothing changes.
  ConfigChanged = false;
  Keys({scr::kbLeft, scr::kbEnter});
  OptionSnMenu();
  EXPECT_FALSE(OptionSN);
  EXPECT_FALSE(ConfigChanged);
}

TEST_F(ConfigScreensTest, ConfigurationMenuRunsTheScreensUntilMainMenu) {
  At([&] {
    EXPECT_EQ(WindowText(1, 1, 36), "SELECT CONFIGURATION SETTING TO EDIT");
    EXPECT_EQ(WindowText(1, 4, 18), " [ MAIN MENU     ]");
    EXPECT_EQ(WindowText(21, 4, 18), " [ TWO TONE      ]");
    EXPECT_EQ(WindowText(1, 5, 18), " [ OPTION SN     ]");
    EXPECT_EQ(WindowText(2, 15, 36), "Transfers you back to the main menu.");
  });
  Keys({scr::kbRight, scr::kbEnter});  // TWO TONE
  At([&] { EXPECT_EQ(WindowText(1, 1, 13), "TWO TONE EDIT"); });
  Type(Key('D'));
  Type(scr::kbEsc);
  ExpectHighlight(1);  // the menu again, from its first item
  Keys({scr::kbLeft, scr::kbEnter});  // OPTION SN
  At([&] { EXPECT_EQ(WindowText(1, 1, 31), "OPTION SN IS CURRENTLY DISABLED"); });
  Keys({scr::kbRight, scr::kbEnter, scr::kbEsc});
  ExpectHighlight(1);
  Type(scr::kbEnter);  // MAIN MENU
  ConfigurationMenu();
  EXPECT_TRUE(TwoToneChanged);
  EXPECT_TRUE(OptionSN);
  EXPECT_TRUE(ConfigChanged);

  ConfigChanged = TwoToneChanged = false;
  Type(scr::kbEsc);
  ConfigurationMenu();
  EXPECT_FALSE(ConfigChanged || TwoToneChanged);
}

// CONFIGURATION from the main menu, on a verified image, changes what PROGRAM EPROM writes.
class ConfigurationItemTest : public DrivesFixture {
 protected:
  void TearDown() override {
    EXPECT_EQ(keys_->pending(), 0u) << "the program did not read every key typed";
    DrivesFixture::TearDown();
  }
  void Keys(std::initializer_list<std::uint16_t> keys) {
    for (auto k : keys) Type(k);
  }
  void ExpectHighlight5() {
    At([&] { EXPECT_TRUE(SpanHasAttr(1, 6, 19, kInverse)) << ScreenDump(); });
  }
};

TEST_F(ConfigurationItemTest, MainMenuItemReadsTheImageThenOpensTheConfiguration) {
  ImageBuffer = AllocImageBuffer();
  RadioType = 3;
  SetRadioLimits();
  SetDefaultConfig();
  ClearChangeFlags();
  testdev::device().image = golden::Golden4633().image;
  for (int k = 0; k < 4; ++k) Type(scr::kbRight);
  Type(scr::kbEnter);  // CONFIGURATION
  At([&] {
    EXPECT_TRUE(ImageVerified);
    EXPECT_EQ(WindowText(1, 1, 36), "SELECT CONFIGURATION SETTING TO EDIT");
  });
  Keys({scr::kbLeft, scr::kbEnter, scr::kbRight, scr::kbEnter, scr::kbEsc});  // SN ENABLED
  Type(scr::kbEsc);  // out of CONFIGURATION
  At([&] { EXPECT_EQ(WindowText(1, 1, 16), "SELECT FUNCTION "); });
  Type(scr::kbEsc);  // out of the program
  MainLoop();
  EXPECT_TRUE(OptionSN);
  EXPECT_TRUE(ConfigChanged);
}

TEST_F(ConfigurationItemTest, NoConfigurationWhenTheImageCannotBeRead) {
  ImageBuffer = AllocImageBuffer();
  RadioType = 3;
  SetRadioLimits();
  testdev::device().image.clear();  // every read fails
  for (int k = 0; k < 4; ++k) Type(scr::kbRight);
  Type(scr::kbEnter);
  At([&] {
    EXPECT_EQ(WindowText(1, 1, 16), "SELECT FUNCTION ");
    EXPECT_EQ(testdev::device().reads, 1);
  });
  ExpectHighlight5();
  Type(scr::kbEsc);
  MainLoop();
  EXPECT_FALSE(ImageVerified);
}

// What the screens change is what the next PROGRAM EPROM appends.
class ConfigThenProgramTest : public promcore_test::ImageFixture {
 protected:
  void TearDown() override {
    EXPECT_EQ(keys_->pending(), 0u) << "keys left unread";
    ImageFixture::TearDown();
  }
};

TEST_F(ConfigThenProgramTest, EditedPairsAndOptionSnGoIntoNewRecords) {
  const golden::Golden g = golden::Golden4633();
  UseModel(g.model);
  Load(g.image);
  bool failed = false;
  ASSERT_EQ(VerifyEpromImage(failed, false), 0) << ScreenDump();
  bool chain = true;
  DecodeEpromImage(false, false, chain);
  ImageVerified = ImageLoaded = true;
  ClearChangeFlags();

  // T3 := 700 / 2100 Hz, a single 500 Hz tone for T4, then SN ENABLED.
  for (auto k : {scr::kbDown, scr::kbDown}) Type(k);
  TypeText("700");
  Type(scr::kbRight);
  TypeText("2100");
  Type(scr::kbDown);
  TypeText("500");
  Type(scr::kbEsc);
  TwoToneEditor();
  Type(scr::kbRight);
  Type(scr::kbEnter);
  Type(scr::kbEsc);
  OptionSnMenu();
  ASSERT_TRUE(TwoToneChanged && ConfigChanged);

  ProgramFailed = false;
  ProgramEprom(ProgramFailed);
  ASSERT_FALSE(ProgramFailed) << ScreenDump();
  const golden::Image got(ImageBuffer, ImageBuffer + golden::kImageSize);
  // No channel changed: the general record comes first, the two-tone record behind it.
  std::size_t at = g.endOfChain;
  const auto record = [&](std::uint8_t type, const std::vector<std::uint8_t>& body) {
    SCOPED_TRACE(int(type));
    ASSERT_LE(at + 6 + body.size(), got.size());
    EXPECT_EQ(got[at], type);
    EXPECT_EQ(got[at + 5], 1);  // one item
    EXPECT_EQ(std::vector<std::uint8_t>(got.begin() + static_cast<long>(at + 6),
                                        got.begin() + static_cast<long>(at + 6 + body.size())),
              body);
    at += 6 + body.size();
  };
  // Flag bit 0 clear: option SN on.
  // The EPROM's own order and serial number stay.
  record(2,
         golden::GeneralItem(golden::k4633, golden::kGoldenOrder, golden::kGoldenSerial, 0x7A));
  record(4, golden::TwoToneItem({1344, 1894, 1262, 1894, 793, 2380, 0xFFFF, 3333}));
  EXPECT_EQ(golden::WordSum(got), golden::ModelId(golden::k4633));
}

}  // namespace
}  // namespace promcore
