// The channel field checks of CHANNEL ENTRY: frequency parsing against each radio type's limits,
// the commits of the channel number, Tx/Rx and Rx fields, the option letters, the tone-pair
// warning, the whole-channel re-check and the duplicate, capacity and empty-list checks.
#include "promcore/channel_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/crt/crt.h"
#include "platform/screen/keys.h"
#include "promcore/channel_list.h"
#include "promcore/globals.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"
#include "tests/promcore/support/core_fixture.h"

namespace promcore {
namespace {

using promcore_test::CoreFixture;

constexpr std::uint8_t kInverse = 0x70;
constexpr std::uint8_t kNormal = 0x0F;
constexpr std::uint16_t kNone16 = 0xFFFF;
constexpr std::uint8_t kNone8 = 0xFF;
constexpr int kRow = 6;  // the editor row the checks draw on in these tests

class FieldsTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    SetDefaultConfig();
    Use(0, false);
    FieldCursor = {1, 1, 1, 1};
    MessageShown = false;
  }
  void TearDown() override {
    delete node_;
    node_ = nullptr;
    CoreFixture::TearDown();
  }
  static void Use(std::uint8_t type, bool optionH) {
    RadioType = type;
    OptionH = optionH;
    SetRadioLimits();
  }
  // A detached channel node (its Prev is set so it is no head node) with a fresh record.
  ChannelNode* Fresh() {
    delete node_;
    node_ = new ChannelNode;
    node_->Prev = node_;  // any non-null predecessor: the checks never follow it
    SetChannelDefaults(node_->Record);
    return node_;
  }
  ChannelNode* Simplex(std::uint16_t kHz, std::uint8_t hund) {
    ChannelNode* n = Fresh();
    n->Record.RxKHz = kHz;
    n->Record.RxHundredths = hund;
    return n;
  }
  ChannelNode* Duplex(std::uint16_t rx, std::uint8_t rxH, std::uint16_t tx, std::uint8_t txH) {
    ChannelNode* n = Simplex(rx, rxH);
    n->Record.TxKHz = tx;
    n->Record.TxHundredths = txH;
    return n;
  }
  ChannelNode* ReceiveOnly(std::uint16_t kHz, std::uint8_t hund) {
    ChannelNode* n = Simplex(kHz, hund);
    n->Record.TxEnabled = 0;
    return n;
  }
  static std::string MessageLine() { return WindowText(1, 2, 70); }

  ChannelNode* node_ = nullptr;
};

std::string trimmed(const std::string& s) {
  const std::size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string Pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// ---- ParseFrequency -------------------------------------------------------------------

struct ParseCase {
  std::uint8_t type;
  bool optionH;
  FrequencyKind kind;
  const char* text;
  bool error;
  std::int32_t kHz;
  std::int32_t hund;
  bool message;  // "Freq out of range." shown
};

constexpr auto kTx = FrequencyKind::kTransmit;
constexpr auto kRx = FrequencyKind::kReceive;

TEST_F(FieldsTest, ParseFrequencyTable) {
  const ParseCase cases[] = {
      // Decimals: none, one, two, more than two.
      {0, false, kTx, "2182", false, 2182, 0, false},
      {0, false, kTx, "2182.5", false, 2182, 50, false},
      {0, false, kTx, "2182.05", false, 2182, 5, false},
      {0, false, kTx, "2182.500", false, 2182, 50, false},
      {0, false, kTx, "2182.505", true, 0, 0, false},
      {0, false, kTx, "2182.", false, 2182, 0, false},
      {0, false, kTx, "2182.5.0", true, 0, 0, false},
      // Malformed texts: no message unless the kHz part is missing or too big a number.
      {0, false, kTx, ".5", true, 0, 0, true},
      {0, false, kTx, "21 82", true, 0, 0, false},
      {0, false, kTx, "2a82", true, 0, 0, false},
      {0, false, kTx, "2182.x", true, 0, 0, false},
      {0, false, kTx, "99999999999", true, 0, 0, true},
      // 4630: transmit 2000 to 18000, receive 1600 to 18000; the hundredths rule at the top.
      {0, false, kTx, "2000", false, 2000, 0, false},
      {0, false, kTx, "1999.99", true, 0, 0, true},
      {0, false, kTx, "18000", false, 18000, 0, false},
      {0, false, kTx, "18000.00", false, 18000, 0, false},
      {0, false, kTx, "18000.01", true, 0, 0, true},
      {0, false, kTx, "17999.99", false, 17999, 99, false},
      {0, false, kRx, "1600", false, 1600, 0, false},
      {0, false, kRx, "1599.99", true, 0, 0, true},
      {0, false, kRx, "18000.01", true, 0, 0, true},
      {1, true, kTx, "18000", false, 18000, 0, false},  // option H leaves the 4630S alone
      // 4633 without option H: transmit to 24000, receive 250 to 30000.
      {3, false, kRx, "24000.50", false, 24000, 50, false},
      {3, false, kRx, "30000", false, 30000, 0, false},
      {3, false, kRx, "30000.01", true, 0, 0, true},
      {3, false, kRx, "250", false, 250, 0, false},
      {3, false, kRx, "249.99", true, 0, 0, true},
      {3, false, kTx, "24000", false, 24000, 0, false},
      {3, false, kTx, "24000.01", true, 0, 0, true},
      // Option H: transmit to 23000 on the 4630B, 4633 and 4633S.
      {3, true, kTx, "23000", false, 23000, 0, false},
      {3, true, kTx, "23000.01", true, 0, 0, true},
      {3, true, kTx, "24000", true, 0, 0, true},
      {2, true, kTx, "23001", true, 0, 0, true},
      {4, true, kRx, "29999.99", false, 29999, 99, false},
  };
  for (const ParseCase& c : cases) {
    Use(c.type, c.optionH);
    ClearMessageLine();
    MessageShown = false;
    const ParsedFrequency p = ParseFrequency(c.text, c.kind);
    const std::string what = std::string(c.text) + " type " + std::to_string(c.type);
    EXPECT_EQ(p.Error, c.error) << what;
    if (!c.error) {
      EXPECT_EQ(p.KHz, c.kHz) << what;
      EXPECT_EQ(p.Hundredths, c.hund) << what;
    }
    EXPECT_EQ(MessageShown, c.message) << what;
    EXPECT_EQ(MessageLine(), Pad(c.message ? "Freq out of range." : "", 70)) << what;
  }
}

// ---- Shown texts ----------------------------------------------------------------------

TEST_F(FieldsTest, ShownTextsOfNumbersAndFrequencies) {
  EXPECT_EQ(FrequencyText(2182, 50), " 2182.5 ");
  EXPECT_EQ(FrequencyText(2182, 0), " 2182.0 ");
  EXPECT_EQ(FrequencyText(2182, 5), " 2182.05");
  EXPECT_EQ(FrequencyText(24000, 99), "24000.99");
  EXPECT_EQ(FrequencyText(250, 120), "  250.##");

  struct NumberCase {
    std::uint8_t type;
    std::uint16_t number;
    const char* shown;
  };
  const NumberCase numbers[] = {
      {0, 0x00FF, "    "}, {0, 12, "  12"}, {0, 99, "  99"}, {0, 100, "##  "},
      {1, 0xFFFF, "##  "}, {2, 0xFFFF, "    "}, {2, 99, "  99"}, {2, 100, "####"},
      {3, 0xFFFF, "    "}, {3, 9999, "9999"}, {3, 10000, "####"}, {4, 501, " 501"},
  };
  for (const NumberCase& c : numbers) {
    Use(c.type, false);
    ChannelRecord r;
    SetChannelDefaults(r);
    r.ChannelNumber = c.number;
    EXPECT_EQ(ChannelNumberText(r), c.shown) << int(c.type) << " " << c.number;
  }

  // Simplex, duplex and receive-only channels under TxRxFreq and RxFreq.
  EXPECT_EQ(TxRxText(Simplex(2182, 0)->Record), " 2182.0 ");
  EXPECT_EQ(RxText(node_->Record), "        ");
  EXPECT_EQ(TxRxText(Duplex(4125, 50, 4417, 0)->Record), " 4417.0 ");
  EXPECT_EQ(RxText(node_->Record), " 4125.5 ");
  EXPECT_EQ(TxRxText(ReceiveOnly(8291, 10)->Record), " INHIBIT");
  EXPECT_EQ(RxText(node_->Record), " 8291.1 ");
  EXPECT_EQ(TxRxText(Fresh()->Record), "        ");
  EXPECT_EQ(RxText(node_->Record), "        ");
}

// ---- Channel number -------------------------------------------------------------------

TEST_F(FieldsTest, ChannelNumberCommit) {
  struct Case {
    const char* text;
    bool ok;
    std::uint16_t number;
  };
  const Case cases[] = {
      {"  12", true, 12}, {"12", true, 12}, {"1", true, 1},      {"9999", true, 9999},
      {"7a", false, 0},   {"    ", false, 0}, {"0", false, 0},   {"-5", false, 0},
      {"12 3", false, 0}, {"", false, 0},
  };
  for (const Case& c : cases) {
    ChannelNode* n = Fresh();
    n->Record.ChannelNumber = 44;
    FieldCursor[kFieldChan] = 3;
    WriteAt("    ", 2, kRow, false);
    bool ok = false;
    CommitField(c.text, kFieldChan, kRow, n, ok);
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_EQ(n->Record.ChannelNumber, c.ok ? c.number : 44) << c.text;
    EXPECT_FALSE(MessageShown) << c.text;
    if (!c.ok) {
      // The text stays on screen as typed, inverse, with the cursor back at the start.
      const std::size_t len = std::string(c.text).size();
      EXPECT_EQ(WindowText(2, kRow, len), c.text);
      EXPECT_TRUE(SpanHasAttr(2, kRow, len, kInverse)) << c.text;
      EXPECT_EQ(FieldCursor[kFieldChan], 1) << c.text;
    }
  }
  // Five characters never make a channel number, whatever they hold.
  bool ok = true;
  CommitField("10000", kFieldChan, kRow, Fresh(), ok);
  EXPECT_FALSE(ok);
}

// ---- Frequencies ----------------------------------------------------------------------

struct FreqCommitCase {
  const char* start;  // fresh, simplex, duplex, receive-only
  int field;
  const char* text;
  std::uint16_t rx;
  std::uint8_t rxH;
  std::uint16_t tx;
  std::uint8_t txH;
  std::uint8_t txEnabled;
};

TEST_F(FieldsTest, FrequencyCommitsMakeSimplexDuplexAndReceiveOnlyChannels) {
  const FreqCommitCase cases[] = {
      // TxRxFreq on a channel without its own receive frequency: simplex on that frequency.
      {"fresh", 1, "2182", 2182, 0, kNone16, kNone8, 1},
      {"simplex", 1, "4125.5", 4125, 50, kNone16, kNone8, 1},
      // On a duplex or receive-only channel it becomes the transmit frequency.
      {"duplex", 1, "4500", 4125, 50, 4500, 0, 1},
      {"receive-only", 1, " 8300.1 ", 8291, 10, 8300, 10, 1},
      // Blank or INHIBIT: no transmission, the receive frequency stays.
      {"duplex", 1, "inhibit", 4125, 50, kNone16, kNone8, 0},
      {"duplex", 1, " INHIBIT", 4125, 50, kNone16, kNone8, 0},
      {"duplex", 1, "        ", 4125, 50, kNone16, kNone8, 0},
      {"receive-only", 1, " INHIBIT", 8291, 10, kNone16, kNone8, 0},
      // On a simplex channel too: its one frequency stays as the receive frequency.
      {"simplex", 1, "        ", 2182, 0, kNone16, kNone8, 0},
      {"simplex", 1, "inhibit", 2182, 0, kNone16, kNone8, 0},
      {"simplex", 1, "INHIBIT ", 2182, 0, kNone16, kNone8, 0},
      // A channel without any frequency stays without one.
      {"fresh", 1, "inhibit", kNone16, kNone8, kNone16, kNone8, 0},
      // RxFreq on a simplex channel: duplex with the old frequency as transmit frequency.
      {"simplex", 2, "2200", 2200, 0, 2182, 0, 1},
      // Blank RxFreq on a duplex channel: simplex on the transmit frequency.
      {"duplex", 2, "        ", 4417, 0, kNone16, kNone8, 1},
      {"duplex", 2, "4126.25", 4126, 25, 4417, 0, 1},
      // RxFreq on a channel without any frequency: receive only.
      {"fresh", 2, "5000", 5000, 0, kNone16, kNone8, 0},
      {"receive-only", 2, "8000", 8000, 0, kNone16, kNone8, 0},
      {"receive-only", 2, "        ", kNone16, kNone8, kNone16, kNone8, 0},
  };
  for (const FreqCommitCase& c : cases) {
    const std::string start = c.start;
    ChannelNode* n = start == "fresh"     ? Fresh()
                     : start == "simplex" ? Simplex(2182, 0)
                     : start == "duplex"  ? Duplex(4125, 50, 4417, 0)
                                          : ReceiveOnly(8291, 10);
    bool ok = false;
    CommitField(c.text, c.field, kRow, n, ok);
    const std::string what = start + " field " + std::to_string(c.field) + " '" + c.text + "'";
    ASSERT_TRUE(ok) << what;
    EXPECT_EQ(n->Record.RxKHz, c.rx) << what;
    EXPECT_EQ(n->Record.RxHundredths, c.rxH) << what;
    EXPECT_EQ(n->Record.TxKHz, c.tx) << what;
    EXPECT_EQ(n->Record.TxHundredths, c.txH) << what;
    EXPECT_EQ(n->Record.TxEnabled, c.txEnabled) << what;
  }
}

TEST_F(FieldsTest, RefusedFrequencyKeepsTheRecordAndPutsTheCursorAtTheEnd) {
  for (int field : {kFieldTxRx, kFieldRx}) {
    ChannelNode* n = Duplex(4125, 50, 4417, 0);
    const ChannelRecord before = n->Record;
    MessageShown = false;
    bool ok = true;
    CommitField("18000.01", field, kRow, n, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(n->Record, before);
    EXPECT_EQ(FieldCursor[static_cast<std::size_t>(field)], 8);
    const int column = field == kFieldTxRx ? 8 : 17;
    EXPECT_EQ(WindowText(column, kRow, 8), "18000.01");
    EXPECT_TRUE(SpanHasAttr(column, kRow, 8, kInverse));
    EXPECT_TRUE(MessageShown);
    EXPECT_EQ(MessageLine(), Pad("Freq out of range.", 70));
  }
  // A malformed text says nothing: the editor adds its hint.
  MessageShown = false;
  ClearMessageLine();
  bool ok = true;
  CommitField("21x2", kFieldTxRx, kRow, Fresh(), ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(MessageShown);
}

// ---- Options --------------------------------------------------------------------------

struct OptionCase {
  std::uint8_t type;
  bool transmits;
  const char* text;
  bool ok;
  int cursor;  // when refused: the position of the first character no rule took
  std::uint8_t emergencyOff, whistleOff, clarifierOff, selcallOff, twoToneOff, tonePair, sideband;
};

TEST_F(FieldsTest, OptionLettersByRadioType) {
  TwoTonePairs = {1344, 1894, 1262, 1894, 0xFFFF, 0xFFFF, 1000, 1100};  // pair 3 unset
  const OptionCase cases[] = {
      // type tx text ok cursor | E W O S 2T pair sideband
      {0, true, "                ", true, 0, 1, 1, 1, 1, 1, 3, 2},
      {0, true, "E", true, 0, 0, 1, 1, 1, 1, 3, 2},
      {0, true, "e w o s", true, 0, 0, 0, 0, 0, 1, 3, 2},
      {0, true, "WOES", true, 0, 0, 0, 0, 0, 1, 3, 2},
      {0, true, "S", true, 0, 1, 1, 1, 0, 1, 3, 2},
      {0, true, "t1", true, 0, 1, 1, 1, 1, 0, 3, 2},
      {0, true, "T2", true, 0, 1, 1, 1, 1, 0, 2, 2},
      {0, true, "T4 W", true, 0, 1, 0, 1, 1, 0, 0, 2},
      {0, true, "L", true, 0, 1, 1, 1, 1, 1, 3, 1},
      {3, true, "LU", true, 0, 1, 1, 1, 1, 1, 3, 0},
      {3, true, "  lu  ", true, 0, 1, 1, 1, 1, 1, 3, 0},
      // Refusals: the cursor goes onto the first character left over.
      {0, true, "t1 s", false, 1, 1, 1, 1, 0, 1, 3, 2},   // S excludes a tone pair
      {0, true, "E T1", false, 3, 0, 1, 1, 1, 1, 3, 2},   // so does E
      {0, false, "T2", false, 1, 1, 1, 1, 1, 1, 3, 2},    // receive only
      {0, false, " E", false, 2, 1, 1, 1, 1, 1, 3, 2},
      {0, false, "S", false, 1, 1, 1, 1, 1, 1, 3, 2},
      {0, false, "O", false, 1, 1, 1, 1, 1, 1, 3, 2},
      {0, false, "W", true, 0, 1, 0, 1, 1, 1, 3, 2},      // whistle needs no transmitter
      {4, true, "LU", false, 2, 1, 1, 1, 1, 1, 3, 1},     // marine: L taken, the U left
      {1, true, "O", false, 1, 1, 1, 1, 1, 1, 3, 2},      // marine: no clarifier
      {4, true, "E S W L", true, 0, 0, 0, 1, 0, 1, 3, 1},
      {3, true, "L LU", false, 1, 1, 1, 1, 1, 1, 3, 0},   // both L and LU: the L is left
      {0, true, "EE", false, 2, 0, 1, 1, 1, 1, 3, 2},     // each letter once
      {0, true, "T1T2", false, 3, 1, 1, 1, 1, 0, 3, 2},   // one tone pair
      {0, true, "T5", false, 1, 1, 1, 1, 1, 1, 3, 2},
      {0, true, "   W  X", false, 7, 1, 0, 1, 1, 1, 3, 2},
      {0, true, "A", false, 1, 1, 1, 1, 1, 1, 3, 2},      // no option A on this channel
  };
  for (const OptionCase& c : cases) {
    Use(c.type, false);
    ChannelNode* n = Fresh();
    n->Record.TxEnabled = c.transmits ? 1 : 0;
    bool ok = !c.ok;
    const std::string text = Pad(c.text, 16);
    CommitField(text, kFieldOptions, kRow, n, ok);
    const std::string what = std::string("'") + c.text + "' type " + std::to_string(c.type);
    EXPECT_EQ(ok, c.ok) << what;
    const ChannelRecord& r = n->Record;
    EXPECT_EQ(r.EmergencyOff, c.emergencyOff) << what;
    EXPECT_EQ(r.WhistleOff, c.whistleOff) << what;
    EXPECT_EQ(r.ClarifierOff, c.clarifierOff) << what;
    EXPECT_EQ(r.SelcallOff, c.selcallOff) << what;
    EXPECT_EQ(r.TwoToneOff, c.twoToneOff) << what;
    EXPECT_EQ(r.TonePair, c.tonePair) << what;
    EXPECT_EQ(r.Sideband, c.sideband) << what;
    EXPECT_EQ(r.SpareB, 0) << what;
    EXPECT_EQ(r.OptionAOff, 1) << what;
    if (!c.ok) {
      EXPECT_EQ(FieldCursor[kFieldOptions], c.cursor) << what;
      EXPECT_EQ(WindowText(26, kRow, 16), text) << what;
      EXPECT_TRUE(SpanHasAttr(26, kRow, 16, kInverse)) << what;
    }
    EXPECT_FALSE(MessageShown) << what;
  }
}

TEST_F(FieldsTest, OptionAFromTheEpromIsKeptAndCanBeLeft) {
  Use(3, false);
  ChannelNode* n = Fresh();
  n->Record.OptionAOff = 0;
  n->Record.SelcallOff = 0;
  const std::string shown = FormatChannelOptions(n->Record);
  ASSERT_EQ(shown.substr(0, 1), "A");
  bool ok = false;
  CommitField(shown, kFieldOptions, kRow, n, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(n->Record.OptionAOff, 0);
  EXPECT_EQ(n->Record.SelcallOff, 0);
  // Taking the A out of the text does not switch the option off either.
  CommitField(Pad("S", 16), kFieldOptions, kRow, n, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(n->Record.OptionAOff, 0);
}

TEST_F(FieldsTest, TonePairWithoutFrequenciesWarnsWaitsForAKeyAndRefuses) {
  TwoTonePairs = {1344, 1894, 0, 0, 0xFFFF, 0xFFFF, 1000, 1100};  // pairs 2 and 3 unset
  const std::string warning = " Warning, No Frequencies set for this Two Tone pair ! (Hit A Key)";
  for (const char* text : {"T3", "T2"}) {
    ChannelNode* n = Fresh();
    crt::takeSoundLog();
    std::string shown;
    bool inverse = false;
    At([&] {
      shown = WindowText(2, 2, warning.size());
      inverse = SpanHasAttr(2, 2, warning.size(), kInverse);
    });
    TypeText("x");
    bool ok = true;
    CommitField(Pad(text, 16), kFieldOptions, kRow, n, ok);
    EXPECT_FALSE(ok) << text;
    EXPECT_EQ(shown, warning) << text;
    EXPECT_TRUE(inverse) << text;
    EXPECT_EQ(WindowText(2, 2, 65), std::string(65, ' ')) << text;
    EXPECT_TRUE(SpanHasAttr(2, 2, 65, kNormal)) << text;
    EXPECT_EQ(crt::takeSoundLog(), "1736 0") << text;
    EXPECT_EQ(n->Record.TwoToneOff, 1) << text;
    EXPECT_EQ(FieldCursor[kFieldOptions], 1) << text;
  }
  // A pair with frequencies says nothing and waits for nothing.
  bool ok = false;
  CheckTonePair(4, ok);
  EXPECT_TRUE(ok);
}

// ---- Whole-channel checks -------------------------------------------------------------

TEST_F(FieldsTest, ValidateChannelMovesToTheFirstFieldThatFails) {
  struct Case {
    std::uint8_t type;
    const char* what;
    int failedField;  // -1: passes
  };
  const Case cases[] = {
      {0, "a good simplex channel", -1},
      {0, "a number above the 4630's channels", kFieldChan},
      {3, "a frequency above the 4633's limit", kFieldTxRx},
      {4, "the clarifier on a marine set", kFieldOptions},
      {0, "selcall on an inhibited channel", kFieldOptions},
  };
  for (int i = 0; i < 5; ++i) {
    const Case& c = cases[i];
    Use(c.type, false);
    ChannelNode* n = Simplex(2182, 50);
    n->Record.ChannelNumber = 7;
    if (i == 1) n->Record.ChannelNumber = 150;
    if (i == 2) n->Record.RxKHz = 24001;
    if (i == 3) n->Record.ClarifierOff = 0;
    if (i == 4) {
      n->Record.TxEnabled = 0;
      n->Record.SelcallOff = 0;
    }
    int field = kFieldRx;  // the editor stands on RxFreq
    std::string fieldText = RxText(n->Record);
    FieldCursor = {1, 5, 5, 5};
    bool ok = false;
    ValidateChannel(n, kRow, fieldText, field, ok);
    EXPECT_EQ(ok, c.failedField < 0) << c.what;
    if (c.failedField < 0) {
      EXPECT_EQ(field, kFieldRx) << c.what;
      EXPECT_EQ(fieldText, RxText(n->Record)) << c.what;
      EXPECT_TRUE(SpanHasAttr(17, kRow, 8, kInverse)) << c.what;
      continue;
    }
    EXPECT_EQ(field, c.failedField) << c.what;
    // The field's text as it stood when it was checked stays in the field and on screen
    // (a refused options text has already switched its letters off in the record).
    const int column = FieldColumn(c.failedField);
    EXPECT_EQ(fieldText, WindowText(column, kRow, fieldText.size())) << c.what;
    EXPECT_EQ(trimmed(fieldText).empty(), false) << c.what;
    EXPECT_EQ(FieldCursor[static_cast<std::size_t>(c.failedField)], 1) << c.what;
    EXPECT_TRUE(SpanHasAttr(column, kRow, fieldText.size(), kInverse)) << c.what;
    EXPECT_TRUE(SpanHasAttr(17, kRow, 8, kNormal)) << c.what;  // the field it started on
  }
}

TEST_F(FieldsTest, TextOfTheCurrentFieldIsCheckedFirstAndStored) {
  ChannelNode* n = Simplex(2182, 0);
  n->Record.ChannelNumber = 3;
  int field = kFieldTxRx;
  std::string text = "2182.7  ";
  bool ok = false;
  ValidateChannel(n, kRow, text, field, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(n->Record.RxHundredths, 70);
  EXPECT_EQ(text, " 2182.7 ");
  // A text that fails stops at once: nothing else is touched.
  text = "2182.7x ";
  ok = true;
  ValidateChannel(n, kRow, text, field, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(field, kFieldTxRx);
  EXPECT_EQ(FieldCursor[kFieldTxRx], 8);
}

TEST_F(FieldsTest, ChannelWithoutFrequencyGoesToTxRxFreq) {
  ChannelNode* n = Fresh();
  int field = kFieldOptions;
  std::string text = "x";
  bool ok = true;
  FieldCursor[kFieldTxRx] = 6;
  CheckChannelFrequencies(n, kRow, text, field, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(field, kFieldTxRx);
  EXPECT_EQ(text, "        ");
  EXPECT_EQ(FieldCursor[kFieldTxRx], 1);
  EXPECT_TRUE(SpanHasAttr(8, kRow, 8, kInverse));
  EXPECT_FALSE(MessageShown);
  // With a frequency, or with Ok already false, nothing happens.
  ok = true;
  CheckChannelFrequencies(Simplex(2182, 0), kRow, text, field, ok);
  EXPECT_TRUE(ok);
  ok = false;
  field = kFieldOptions;
  CheckChannelFrequencies(Fresh(), kRow, text, field, ok);
  EXPECT_EQ(field, kFieldOptions);
}

class ListChecksTest : public FieldsTest {
 protected:
  ChannelNode* Add(std::uint16_t number) {
    ChannelNode* cur = WorkingList;
    while (cur->Next != nullptr) cur = cur->Next;
    InsertChannelNode(cur, 1);
    cur->Record.ChannelNumber = number;
    return cur;
  }
};

TEST_F(ListChecksTest, DuplicateNumbersAndTooManyChannels) {
  const std::string twice = " * WARNING Double channels not allowed.";
  const std::string tooMany = " Too many channels have been entered.";
  Add(5);
  ChannelNode* first12 = Add(12);
  ChannelNode* second12 = Add(12);
  ChannelNode* seven = Add(7);
  struct Case {
    ChannelNode* node;
    int count;
    bool ok;
    std::string message;
  };
  const Case cases[] = {
      {seven, 4, true, ""},
      {second12, 4, false, twice},
      {first12, 4, false, twice},
      {seven, 99, true, ""},
      {seven, 100, false, tooMany},
  };
  for (const Case& c : cases) {
    ClearMessageLine();
    MessageShown = false;
    bool ok = true;
    CheckDuplicateAndCapacity(WorkingList, c.node, kFieldChan, kRow, c.count, ok);
    EXPECT_EQ(ok, c.ok) << c.node->Record.ChannelNumber << " " << c.count;
    EXPECT_EQ(MessageShown, !c.message.empty());
    EXPECT_EQ(MessageLine(), Pad(c.message, 70));
  }
  // Nothing is checked once an earlier check has failed.
  bool ok = false;
  MessageShown = false;
  CheckDuplicateAndCapacity(WorkingList, second12, kFieldChan, kRow, 500, ok);
  EXPECT_FALSE(MessageShown);
  // A 4633 holds 501 channels.
  Use(3, false);
  ok = true;
  CheckDuplicateAndCapacity(WorkingList, seven, kFieldChan, kRow, 501, ok);
  EXPECT_TRUE(ok);
}

TEST_F(ListChecksTest, EmptyListIsNamed) {
  bool ok = true;
  CheckListNotEmpty(WorkingList, WorkingList, kFieldChan, 4, ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(MessageShown);
  EXPECT_EQ(MessageLine(), Pad(" No channels entered, enter channels.  ", 70));
  MessageShown = false;
  ChannelNode* n = Add(3);
  CheckListNotEmpty(n, WorkingList, kFieldChan, 4, ok);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(MessageShown);
}

}  // namespace
}  // namespace promcore
