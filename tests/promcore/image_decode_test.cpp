/*
 * Exercises DecodeEpromImage by loading an EPROM image into ImageBuffer, decoding it and reading
 * back the globals that the decoder fills: WorkingList, EpromCopyList, DecodeContext, the option
 * flags and the screen. Images come either ready-made from the golden samples or from a ChainImage
 * that a test assembles record by record and then seals. The order within a test matters: fresh
 * state, then the model, then the image, then the flags or keys the decode is to meet, and last
 * the decode itself. Tests that cover several models or images call SetUp again between them,
 * because the results live in globals. InfoTest reuses the same helpers with the information
 * screen switched on, where the decoder waits for keys that have to be queued beforehand.
 */
#include "promcore/image_decode.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "promcore/eprom_image.h"
#include "promcore/eprom_info.h"
#include "promcore/globals.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"
#include "sim/samples/golden_image.h"
#include "tests/promcore/golden/image_fixture.h"

namespace promcore {
namespace {

using golden::Image;
using promcore_test::ImageFixture;

constexpr std::uint8_t kInverse = 0x70;

// The default record with the number and the frequencies of a channel.
ChannelRecord Rec(std::uint16_t number, std::uint16_t rx, std::uint8_t rxh,
                  std::uint16_t tx = 0xFFFF, std::uint8_t txh = 0xFF) {
  // The defaults go in first, so the fields a test does not assign hold what the decoder leaves
  // there when an item says nothing about them; whole-record compares rely on that.
  ChannelRecord r;
  SetChannelDefaults(r);
  r.ChannelNumber = number;
  r.RxKHz = rx;
  r.RxHundredths = rxh;
  r.TxKHz = tx;
  r.TxHundredths = txh;
  return r;
}

// Ends a test chain the way a programming does: a history record with one stamp, the end
// record and the seal.
void CloseChain(golden::ChainImage& ci) {
  // Records that a test wants in the chain have to be added before this call, since the end record
  // and the seal follow at once.
  ci.HistoryRec({{1990, 1, 1, 0, 0, 0}});
  ci.EndRec();
  ci.Seal();
}

// Adds to the image fixture a decode call that keeps the information screen off, and a check that
// a channel arrived in both lists with the same record.
class DecodeTest : public ImageFixture {
 protected:
  // Returns the flag that DecodeEpromImage hands back by reference. It starts as true, so a false
  // result shows that the decoder itself cleared it, as it does for a readable pre-issue image; a
  // corrupted pre-issue image leaves it true.
  bool Decode(bool markDeleted = false) {
    bool chain = true;
    DecodeEpromImage(false, markDeleted, chain);
    return chain;
  }
  // The fatal asserts need a void function and leave just this helper, so a caller's loop goes on
  // with the next channel. They also protect the two dereferences that follow.
  static void ExpectRecord(const ChannelRecord& want) {
    ChannelNode* w = Find(WorkingList, want.ChannelNumber);
    ChannelNode* c = Find(EpromCopyList, want.ChannelNumber);
    ASSERT_NE(w, nullptr) << want.ChannelNumber;
    ASSERT_NE(c, nullptr) << want.ChannelNumber;
    // The wanted record is compared in its encoded form, while the two lists are compared with
    // each other as whole records.
    EXPECT_EQ(EncodeChannelRecord(w->Record), EncodeChannelRecord(want)) << want.ChannelNumber;
    EXPECT_EQ(c->Record, w->Record) << want.ChannelNumber;
  }
};

// The records the golden channels decode to, field by field from their item bytes.
std::vector<ChannelRecord> ExpectedGolden(bool big) {
  // The records are in ascending channel number, the order in which the lists are expected to hold
  // them. There are six for the 4630 and nine when big is set.
  std::vector<ChannelRecord> v;
  const std::uint8_t spareA = big ? 3 : 0;  // F bits 2-1: 00b on a 4630, 11b elsewhere
  ChannelRecord r = Rec(1, 2182, 0, 0xFFFF, 0xFF);
  r.WhistleOff = 1; r.EmergencyOff = 0; r.SpareA = spareA;
  r.Sideband = 2; r.TwoToneOff = 0; r.TonePair = 3; r.ClarifierOff = 1; r.TxEnabled = 1;
  r.OptionAOff = 1; r.SelcallOff = 0; r.SpareC = 1;
  v.push_back(r);
  // Rec builds a new record for each channel, so no field set for the channel before can carry
  // over.
  r = Rec(2, 4125, 50, 4417, 0);
  r.WhistleOff = 0; r.EmergencyOff = 1; r.SpareA = spareA;
  r.Sideband = 1; r.TwoToneOff = 1; r.TonePair = 2; r.ClarifierOff = 0; r.TxEnabled = 1;
  r.OptionAOff = big ? 0 : 1;  // bit 0 of B is taken on 64 KB models only
  r.SelcallOff = 1; r.SpareC = 1;
  v.push_back(r);
  r = Rec(5, 8291, 10, 0xFFFF, 0xFF);
  r.WhistleOff = 1; r.EmergencyOff = 1; r.SpareA = spareA;
  r.Sideband = 0; r.TwoToneOff = 1; r.TonePair = 0; r.ClarifierOff = 0; r.TxEnabled = 0;
  r.OptionAOff = 1; r.SelcallOff = 1; r.SpareC = 0;
  v.push_back(r);
  r = Rec(7, 12291, 0, 12300, 0);  // the later item wins
  r.WhistleOff = 1; r.EmergencyOff = 1; r.SpareA = spareA;
  r.Sideband = 1; r.TwoToneOff = 1; r.TonePair = 1; r.ClarifierOff = 1; r.TxEnabled = 1;
  r.OptionAOff = 1; r.SelcallOff = 1; r.SpareC = 1;
  v.push_back(r);
  r = Rec(9, 6215, 50, 0xFFFF, 0xFF);
  r.WhistleOff = 0; r.EmergencyOff = 1; r.SpareA = spareA;
  r.Sideband = 2; r.TwoToneOff = 1; r.TonePair = 3; r.ClarifierOff = 1; r.TxEnabled = 1;
  r.OptionAOff = 1; r.SelcallOff = 0; r.SpareC = 1;
  v.push_back(r);
  r = Rec(12, 16001, 0, 0xFFFF, 0xFF);
  r.WhistleOff = 1; r.EmergencyOff = 1; r.SpareA = spareA;
  r.Sideband = 2; r.TwoToneOff = 1; r.TonePair = 3; r.ClarifierOff = 1; r.TxEnabled = 1;
  r.OptionAOff = 1; r.SelcallOff = 1; r.SpareC = 1;
  v.push_back(r);
  // Channels 300, 4000 and 9999 are expected from the 4633 image alone.
  if (big) {
    r = Rec(300, 29999, 99, 23999, 1);
    r.WhistleOff = 1; r.EmergencyOff = 1; r.SpareA = 3;
    r.Sideband = 0; r.TwoToneOff = 0; r.TonePair = 0; r.ClarifierOff = 1; r.TxEnabled = 1;
    r.OptionAOff = 1; r.SelcallOff = 1; r.SpareC = 0;
    v.push_back(r);
    r = Rec(4000, 18000, 40, 18010, 40);
    r.WhistleOff = 1; r.EmergencyOff = 1; r.SpareA = 3;
    r.Sideband = 2; r.TwoToneOff = 1; r.TonePair = 3; r.ClarifierOff = 1; r.TxEnabled = 1;
    r.OptionAOff = 1; r.SelcallOff = 1; r.SpareC = 1;
    v.push_back(r);
    r = Rec(9999, 250, 0, 0xFFFF, 0xFF);
    r.WhistleOff = 1; r.EmergencyOff = 1; r.SpareA = 3;
    r.Sideband = 2; r.TwoToneOff = 1; r.TonePair = 3; r.ClarifierOff = 1; r.TxEnabled = 0;
    r.OptionAOff = 1; r.SelcallOff = 1; r.SpareC = 1;
    v.push_back(r);
  }
  return v;
}

TEST_F(DecodeTest, GoldenImagesOfBothLayoutsDecodeIntoBothLists) {
  for (auto m : {golden::k4630, golden::k4633}) {
    SCOPED_TRACE(m);
    // GoogleTest runs SetUp once before the test body, so the loop calls it again; otherwise the
    // second model would decode on top of the lists and flags of the first. UseModel follows it,
    // because the model is part of the state being prepared.
    SetUp();
    UseModel(m);
    Load(golden::GoldenFor(m).image);
    EXPECT_TRUE(Decode());
    const auto want = ExpectedGolden(m == golden::k4633);
    std::vector<std::uint16_t> numbers;
    for (const auto& r : want) numbers.push_back(r.ChannelNumber);
    EXPECT_EQ(Numbers(WorkingList), numbers);
    EXPECT_EQ(Numbers(EpromCopyList), numbers);  // channel 15 was deleted
    for (const auto& r : want) ExpectRecord(r);
    // The list head carries no channel, so the walk starts at Next. A decoded channel must not be
    // marked as created by the editor.
    for (auto* p = WorkingList->Next; p != nullptr; p = p->Next) EXPECT_EQ(p->CreatedByEditor, 0);

    EXPECT_TRUE(GeneralPresent);
    EXPECT_FALSE(OptionSN);
    EXPECT_FALSE(OptionH);
    EXPECT_TRUE(OrderCodeFlagB);
    EXPECT_FALSE(OrderCodeFlagA || OrderCodeFlagC || OrderCodeFlagD);
    // Four words are programmed in the golden image; the unused rest reads FFFFh.
    const std::array<std::uint16_t, 8> tones = {1344, 1894, 1262, 1894, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    EXPECT_EQ(TwoTonePairs, tones);
    const auto id = golden::GoldenIdent(m);
    for (int t = 0; t < 6; ++t) EXPECT_EQ(DecodeContext.identTexts[t], id.texts[t]) << t;
    EXPECT_EQ(EpromIdText, id.texts[1]);
    EXPECT_EQ(EpromVersion, "V3.10 ");
    EXPECT_EQ(DecodeContext.radioKind, "Land Mobile");
    EXPECT_EQ(DecodeContext.orderText, golden::kGoldenOrder);
    EXPECT_EQ(DecodeContext.serialText, golden::kGoldenSerial);
    // Fatal, because the next two lines index the history entries.
    ASSERT_EQ(DecodeContext.historyCount, 2);
    EXPECT_EQ(DecodeContext.history[0], "12/05/1990   10:20:30");
    EXPECT_EQ(DecodeContext.history[1], "05/03/1991   09:07:45");
    EXPECT_EQ(ChannelFileName, m == golden::k4630 ? "PROMFILE.30" : "PROMFILE.33");
  }
}

TEST_F(DecodeTest, DecodingMergesIntoTheListsAndTwiceChangesNothing) {
  Load(golden::Golden4633().image);
  // A channel loaded from a file before, and one that the EPROM replaces.
  ChannelNode* cur = WorkingList;
  // The call moves cur on to the node it inserted, which is why the assignments after it fill the
  // new node and the second insert lands behind channel 3.
  InsertChannelNode(cur, 1);
  cur->Record.ChannelNumber = 3;
  cur->Record.RxKHz = 5000;
  InsertChannelNode(cur, 1);
  cur->Record.ChannelNumber = 5;
  cur->Record.RxKHz = 5555;
  Decode();
  EXPECT_EQ(Numbers(WorkingList),
            (std::vector<std::uint16_t>{1, 2, 3, 5, 7, 9, 12, 300, 4000, 9999}));
  // Channel 3 is not in the image and keeps its 5000 kHz. Channel 5 is in both, so the 5555 kHz
  // set above gives way to the 8291 kHz of the EPROM.
  EXPECT_EQ(Find(WorkingList, 3)->Record.RxKHz, 5000);
  EXPECT_EQ(Find(WorkingList, 5)->Record.RxKHz, 8291);
  // The copy list mirrors the EPROM alone, so a channel that came from elsewhere must not show up
  // in it.
  EXPECT_EQ(Find(EpromCopyList, 3), nullptr);
  // The records are copied out as bytes, because the second decode works on the same lists and
  // comparing nodes with themselves would prove nothing.
  std::vector<ChannelRecordBytes> first;
  for (auto* p = WorkingList->Next; p != nullptr; p = p->Next) first.push_back(EncodeChannelRecord(p->Record));
  Decode();
  std::vector<ChannelRecordBytes> second;
  for (auto* p = WorkingList->Next; p != nullptr; p = p->Next) second.push_back(EncodeChannelRecord(p->Record));
  EXPECT_EQ(first, second);
  // Nine are the channels of the image without channel 3; a second decode that appended instead of
  // merging would give 18.
  EXPECT_EQ(CountChannelNodes(EpromCopyList), 9);
}

TEST_F(DecodeTest, BcdItemsAndTheirTransmitDefault) {
  for (auto m : {golden::k4630, golden::k4633}) {
    SCOPED_TRACE(m);
    SetUp();
    UseModel(m);
    golden::ChainImage ci(m);
    auto chans = golden::GoldenFactoryChannels(m);  // channel 7 is in BCD there
    // Channel 8: BCD with transmit bytes, transmit enabled off.
    golden::Channel c;
    c.number = 8;
    const auto rx = golden::BcdFrequency(2345, 60);
    const auto tx = golden::BcdFrequency(23456, 70);
    // BcdFrequency gives three bytes: the first two go into the 16-bit field high byte first, the
    // third is the hundredths byte. The fields therefore hold raw BCD here, and the decoder has to
    // turn them into 2345 and 60.
    c.rxKHz = static_cast<std::uint16_t>(rx[0] << 8 | rx[1]);
    c.rxHund = rx[2];
    c.txKHz = static_cast<std::uint16_t>(tx[0] << 8 | tx[1]);
    c.txHund = tx[2];
    c.flagF = golden::FlagF(m, true, true, true);
    c.optA = golden::OptionA(3, true, 3, true, false, false);
    c.optB = golden::OptionB(true, true, true, true);
    chans.push_back(c);
    ci.ChannelsRec(chans);
    CloseChain(ci);
    Load(ci.image());
    Decode();
    const ChannelRecord& seven = Find(WorkingList, 7)->Record;
    EXPECT_EQ(seven.RxKHz, 12290);
    EXPECT_EQ(seven.RxHundredths, 30);
    // A channel without a transmit frequency ends with the unset values FFFFh and FFh, not with a
    // number converted from BCD.
    EXPECT_EQ(seven.TxKHz, 0xFFFF);
    EXPECT_EQ(seven.TxHundredths, 0xFF);
    // The decoded frequencies are plain binary, so the record must no longer be marked as BCD.
    EXPECT_EQ(seven.BcdFrequencies, 0);
    const ChannelRecord& eight = Find(WorkingList, 8)->Record;
    EXPECT_EQ(eight.RxKHz, 2345);
    EXPECT_EQ(eight.RxHundredths, 60);
    EXPECT_EQ(eight.TxKHz, 23456);
    EXPECT_EQ(eight.TxHundredths, 70);
    EXPECT_EQ(eight.TxEnabled, 0);
    // This chain holds the factory channels without the later record, so channel 12 reads 16000
    // here and not the 16001 of the full golden image.
    EXPECT_EQ(Find(WorkingList, 12)->Record.RxKHz, 16000);
    EXPECT_EQ(Find(WorkingList, 12)->Record.TxHundredths, 25);
  }
}

TEST_F(DecodeTest, GeneralFlagByte) {
  // Options SN and H are on when bits 0 and 1 are clear, and D is on when bit 5 is clear. Bits 3-2
  // choose the order code: 11b is A, 10b is B, 01b is C. For example, 7Ah is 0111 1010b: bit 0 is
  // clear, so SN is on, bit 1 is set, so H is off, and 10b gives B.
  const struct {
    std::uint8_t flags;
    bool sn, h, a, b, c, d;
  } cases[] = {
      {0x7B, false, false, false, true, false, false},
      {0x7A, true, false, false, true, false, false},
      {0x79, false, true, false, true, false, false},
      {0x7F, false, false, true, false, false, false},
      {0x77, false, false, false, false, true, false},
      {0x5B, false, false, false, true, false, true},
      {0x50, true, true, true, false, true, true},  // bits 3-2 00b: A, B, C stay as they were
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.flags));
    golden::ChainImage ci(golden::k4633);
    ci.GeneralRec("ORDER", "SERIAL", c.flags);
    ci.EndRec();
    ci.HistoryRec({{1990, 1, 1, 0, 0, 0}});
    ci.Seal();
    Load(ci.image());
    // A and C start on and B starts off, so the rows with a code must show the decoder clearing
    // the flags it did not choose, and the 50h row must show this same pattern untouched.
    OptionSN = OptionH = OrderCodeFlagB = OrderCodeFlagD = false;
    OrderCodeFlagA = OrderCodeFlagC = true;
    Decode();
    EXPECT_EQ(OptionSN, c.sn);
    EXPECT_EQ(OptionH, c.h);
    EXPECT_EQ(OrderCodeFlagA, c.a);
    EXPECT_EQ(OrderCodeFlagB, c.b);
    EXPECT_EQ(OrderCodeFlagC, c.c);
    EXPECT_EQ(OrderCodeFlagD, c.d);
    // Texts shorter than their field come back padded with spaces, not trimmed.
    EXPECT_EQ(DecodeContext.orderText, "ORDER               ");
    EXPECT_EQ(DecodeContext.serialText, "SERIAL    ");
  }
}

TEST_F(DecodeTest, MarkDeletedClearsTheValidBitOfEveryItemOfTheChannel) {
  // A later item replaces an earlier one with the same number, so clearing just the newest item of
  // channel 12 would bring its factory frequency back at the next decode. That is why every item
  // has to lose its valid bit.
  const auto g = golden::Golden4633();
  Load(g.image);
  // Entries are filled from index 1 on.
  DeletedChannelTable[1] = 12;
  DeletedChannelTable[2] = 300;
  const Image before = Current();
  EXPECT_TRUE(Decode(true));
  const Image after = Current();
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) {
      changed.push_back(i);
      // Bit 7 is the valid bit; the other seven bits of the byte must survive.
      EXPECT_EQ(after[i], before[i] & 0x7F) << i;
    }
  // Channel 12 in the factory record and in the later one; channel 300 in the factory record.
  const std::size_t later12 = g.channelsAt + 6 + 2 * 16;
  // Fatal, because changed[2] is read next. The scan runs upwards, so that entry is the highest
  // changed offset: the third 16-byte item of the later record, behind the 6 bytes that open the
  // record.
  ASSERT_EQ(changed.size(), 3u);
  EXPECT_EQ(changed[2], later12);
  // A decode that marks deletions leaves both lists empty, even though the image still holds other
  // valid channels.
  EXPECT_TRUE(Numbers(WorkingList).empty());
  EXPECT_TRUE(Numbers(EpromCopyList).empty());
  // The image decodes without them now.
  SetUp();
  Load(after);
  Decode();
  EXPECT_EQ(Find(WorkingList, 12), nullptr);
  EXPECT_EQ(Find(WorkingList, 300), nullptr);
  // Channel 7 was not in the table, so its items must still decode.
  EXPECT_NE(Find(WorkingList, 7), nullptr);
}

TEST_F(DecodeTest, DeletedTableOnlyToMaxChannels) {
  UseModel(golden::k4630);
  // With the 4630 the search ends at index 99 inclusive. The same number at index 100 goes
  // unnoticed until the larger model raises the limit.
  DeletedChannelTable[99] = 5;
  EXPECT_TRUE(IsDeletedChannel(5));
  DeletedChannelTable[99] = 0;
  DeletedChannelTable[100] = 5;
  EXPECT_FALSE(IsDeletedChannel(5));
  UseModel(golden::k4633);
  EXPECT_TRUE(IsDeletedChannel(5));
}

TEST_F(DecodeTest, ImageWithoutGenerationBlockSaysSoAndStillNamesTheFile) {
  Image img = golden::Golden4633().image;
  // The exclusive-or with FFh changes the byte whatever it held before.
  img[48] ^= 0xFF;
  Load(img);
  Decode();
  EXPECT_NE(ScreenDump().find("ERROR in GENeration.. try again"), std::string::npos) << ScreenDump();
  EXPECT_TRUE(Numbers(WorkingList).empty());
  EXPECT_EQ(ChannelFileName, "PROMFILE.33");
}

TEST_F(DecodeTest, IllegalRecordIsShownAndTheWalkGoesOn) {
  golden::ChainImage ci(golden::k4633);
  // The last argument is the image offset of the byte with the item size, here the one for
  // channels; its 16 matches the 16 zero bytes passed as the item.
  ci.Record(9, 1, std::vector<std::uint8_t>(16, 0x00), golden::kChannelSizeAt);
  ci.ChannelsRec(golden::GoldenLaterChannels(golden::k4633));
  CloseChain(ci);
  Load(ci.image());
  Decode();
  const std::string screen = ScreenDump();
  EXPECT_NE(screen.find("illegal record"), std::string::npos) << screen;
  EXPECT_NE(screen.find(std::string(72, '#')), std::string::npos);
  // The dump starts with the six bytes ahead of the items: the record type 9 comes first and the
  // count 1 last.
  EXPECT_NE(screen.find(" 09 00 58 00 21 01"), std::string::npos) << screen;
  EXPECT_EQ(Numbers(WorkingList), (std::vector<std::uint16_t>{7, 9, 12, 4000}));
}

TEST_F(DecodeTest, ItemsLargerThanTheirBuffersGiveTheirKnownFieldsFromTheirFirstBytes) {
  golden::ChainImage ci(golden::k4633);
  // Item sizes the decoder's buffers do not hold, in bytes nothing else interprets.
  ci.image()[41] = 17;  // channels
  ci.image()[42] = 52;  // general
  ci.image()[31] = 40;  // two tone
  auto chans = golden::GoldenLaterChannels(golden::k4633);
  std::vector<std::uint8_t> items;
  for (const auto& c : chans) {
    const auto it = golden::ChannelItem(golden::k4633, c);
    items.insert(items.end(), it.begin(), it.end());
    // Pads the 16-byte item to the 17 bytes announced above; without it the second channel would
    // be read from one byte too far in.
    items.push_back(0x00);
  }
  ci.Record(1, static_cast<std::uint8_t>(chans.size()), items, 41);
  // Option SN and H on, order code C, D off; then bytes a longer record carries.
  std::vector<std::uint8_t> general =
      golden::GeneralItem(golden::k4633, "ORDER FROM A GCF 52 ", "SER-000052", 0x74);
  // Filler behind the known fields; if the decoder took a field from there, the compares at the
  // end would show it.
  general.resize(52, 0x5A);
  ci.Record(2, 1, general, 42);
  const std::array<std::uint16_t, 8> words = {1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700};
  std::vector<std::uint8_t> tone = golden::TwoToneItem(words);
  tone.resize(40, 0x5B);
  ci.Record(4, 1, tone, 31);
  CloseChain(ci);
  // The channels as items of 16 bytes give them.
  golden::ChainImage plain(golden::k4633);
  plain.ChannelsRec(chans);
  CloseChain(plain);
  Load(plain.image());
  Decode();
  // Copies, because the SetUp that follows starts with fresh lists.
  std::vector<ChannelRecord> fromPlain;
  for (auto* p = WorkingList->Next; p != nullptr; p = p->Next) fromPlain.push_back(p->Record);

  SetUp();
  Load(ci.image());
  // Set beforehand, so that finding it off afterwards proves that the decoder cleared it when the
  // flag byte named C.
  OrderCodeFlagA = true;
  Decode();
  EXPECT_EQ(Numbers(WorkingList), (std::vector<std::uint16_t>{7, 9, 12, 4000}));
  std::vector<ChannelRecord> fromLong;
  for (auto* p = WorkingList->Next; p != nullptr; p = p->Next) fromLong.push_back(p->Record);
  EXPECT_EQ(fromLong, fromPlain);
  EXPECT_EQ(DecodeContext.orderText, "ORDER FROM A GCF 52 ");
  EXPECT_EQ(DecodeContext.serialText, "SER-000052");
  EXPECT_TRUE(GeneralPresent);
  EXPECT_TRUE(OptionSN);
  EXPECT_TRUE(OptionH);
  EXPECT_FALSE(OrderCodeFlagA);
  EXPECT_FALSE(OrderCodeFlagB);
  EXPECT_TRUE(OrderCodeFlagC);
  EXPECT_FALSE(OrderCodeFlagD);
  EXPECT_EQ(TwoTonePairs, words);
}

TEST_F(DecodeTest, PreIssueImagesAtBothBasesFillTheWorkingListOnly) {
  for (std::uint16_t base : {std::uint16_t{0}, std::uint16_t{0x4000}}) {
    SCOPED_TRACE(base);
    SetUp();
    UseModel(golden::k4630);
    const auto p = golden::GoldenPreIssue(base, 4);
    Load(p.image);
    EXPECT_FALSE(Decode());
    EXPECT_EQ(Numbers(WorkingList), (std::vector<std::uint16_t>{1, 2, 3, 4}));
    EXPECT_TRUE(Numbers(EpromCopyList).empty());
    // 1: flags 12h, 83h: both tone bits set (two tone off), Tx, sideband 11b -> LU.
    ChannelRecord r = Rec(1, 2000, 0, 2000, 0);
    // The second flag byte gives TxEnabled in bit 7, SelcallOff in bit 2 and the sideband in its
    // two low bits: 83h is 1000 0011b, so transmit is on, SelcallOff is 0 and 11b gives sideband
    // 0.
    r.EmergencyOff = 0; r.TwoToneOff = 1; r.TxEnabled = 1; r.SelcallOff = 0; r.Sideband = 0;
    EXPECT_EQ(Find(WorkingList, 1)->Record, r);
    // 2: flags 90h, 84h: emergency off, one tone bit clear; selcall off, 00b -> L.
    r = Rec(2, 2150, 10, 0xFFFF, 0xFF);
    // In the first flag byte bit 7 is EmergencyOff and bits 4 and 1 are the tone bits. 90h is 1001
    // 0000b: bit 7 is set, but of the tone bits just bit 4, so TwoToneOff stays 0; it takes both
    // to set it.
    r.EmergencyOff = 1; r.TwoToneOff = 0; r.TxEnabled = 1; r.SelcallOff = 1; r.Sideband = 1;
    EXPECT_EQ(Find(WorkingList, 2)->Record, r);
    // 3: flags 00h, 01h: both tone bits clear -> T3; receive only; 01b -> upper.
    r = Rec(3, 2300, 20, 2300, 20);
    r.EmergencyOff = 0; r.TwoToneOff = 0; r.TonePair = 1; r.TxEnabled = 0; r.SelcallOff = 0;
    r.Sideband = 2;
    EXPECT_EQ(Find(WorkingList, 3)->Record, r);
    // 4: flags 02h, 86h: one tone bit; 10b leaves the default sideband.
    r = Rec(4, 2450, 30, 0xFFFF, 0xFF);
    r.EmergencyOff = 0; r.TwoToneOff = 0; r.TxEnabled = 1; r.SelcallOff = 1; r.Sideband = 2;
    EXPECT_EQ(Find(WorkingList, 4)->Record, r);

    EXPECT_EQ(EpromIdText, "EP46302A");
    EXPECT_EQ(DecodeContext.identTexts[0], "PRE-ISSUE HEADING");
    EXPECT_EQ(DecodeContext.identTexts[2], "4630 CHANNELS");
    EXPECT_EQ(DecodeContext.identTexts[3], "V2.20 3/2/1987");
    EXPECT_EQ(DecodeContext.orderText, "ORDER 3.0");
    EXPECT_EQ(DecodeContext.radioKind, "");
    EXPECT_EQ(DecodeContext.historyCount, 0);
    // The version is the first six characters of the fourth text, so "V2.20 3/2/1987" gives "V2.20
    // " with its trailing space.
    EXPECT_EQ(EpromVersion, "V2.20 ");
    EXPECT_EQ(ChannelFileName, "PROMFILE.30");
  }
}

TEST_F(DecodeTest, PreIssueTableLimitAndBrokenPointers) {
  UseModel(golden::k4630);
  golden::PreIssueTexts t;
  t.order = "1";
  // 99 channels are the most a pre-issue table may hold, so this image still decodes normally; the
  // same image with 100 is refused below.
  Load(golden::GoldenPreIssue(0, 99, t).image);
  EXPECT_FALSE(Decode());
  EXPECT_EQ(CountChannelNodes(WorkingList), 99);
  EXPECT_EQ(DecodeContext.orderText, "");

  // Decodes a damaged image from fresh state and checks the error box. The key is queued first
  // because the box waits for one, and the empty queue at the end shows that it was taken. The
  // file name becomes a single space, not the name for the model.
  auto corrupted = [&](const Image& img) {
    SetUp();
    UseModel(golden::k4630);
    Load(img);
    AnyKey();
    const bool chain = Decode();
    EXPECT_TRUE(chain);
    EXPECT_EQ(WindowText(8, 11, 58), "                    File Corrupted !                      ");
    EXPECT_TRUE(SpanHasAttr(8, 11, 58, kInverse));
    EXPECT_EQ(WindowText(8, 12, 58), " Not able to decode this EPROM. Hit any key to continue...");
    EXPECT_EQ(ChannelFileName, " ");
    EXPECT_EQ(keys_->pending(), 0u);
  };
  {
    SCOPED_TRACE("100 items");
    corrupted(golden::GoldenPreIssue(0, 100).image);
    // The hundredth channel is already in the list when the decoder gives up, and nothing is taken
    // back out.
    EXPECT_EQ(CountChannelNodes(WorkingList), 100);
  }
  {
    SCOPED_TRACE("P2 is FFFFh");
    Image img = golden::GoldenPreIssue(0x4000).image;
    img[0x4107] = img[0x4108] = 0xFF;
    corrupted(img);
  }
  {
    SCOPED_TRACE("item length 17");
    Image img = golden::GoldenPreIssue(0).image;
    img[0x2FF] = 17;
    corrupted(img);
  }
  {
    SCOPED_TRACE("table pointer past the image");
    Image img = golden::GoldenPreIssue(0x4000).image;
    img[0x4130] = 0x7F;
    img[0x4131] = 0xF8;
    corrupted(img);
  }
  {
    SCOPED_TRACE("item length 0 walks no further than 99 items");
    Image img = golden::GoldenPreIssue(0).image;
    img[0x2FF] = 0;
    corrupted(img);
    // With length 0 the walk stays on the same item, so it meets one channel number again and
    // again. Merging by number keeps that a single node, and the limit on items ends the loop.
    EXPECT_EQ(CountChannelNodes(WorkingList), 1);
  }
}

// ---- EPROM Information ----------------------------------------------------------------

class InfoTest : public DecodeTest {
 protected:
  // Decodes with the information screen on. The screen waits for a key on each page, so a test has
  // to queue one key per page before this call.
  void DecodeShowing() {
    bool chain = true;
    DecodeEpromImage(true, false, chain);
  }
};

TEST_F(InfoTest, ScreenShowsTheIdentityAndTheLaterDates) {
  Load(golden::Golden4633().image);
  AnyKey();
  DecodeShowing();
  EXPECT_EQ(keys_->pending(), 0u);
  EXPECT_EQ(WindowText(30, 4, 20), " EPROM Information. ");
  EXPECT_TRUE(SpanHasAttr(30, 4, 20, kInverse));
  EXPECT_EQ(WindowText(10, 6, 29), "HALVO 4633 HF SSB TRANSCEIVER");
  EXPECT_EQ(WindowText(10, 7, 31), "EPROM ID         : EP4633-3-1XX");  // 8 characters + suffix
  EXPECT_EQ(WindowText(10, 8, 36), "Title            : 4633 CHANNEL DATA");
  EXPECT_EQ(WindowText(10, 9, 26), "Version          : V3.10 A");
  EXPECT_EQ(WindowText(40, 9, 7), "ISSUE 3");
  EXPECT_EQ(WindowText(10, 10, 30), "Radio Type       : Land Mobile");
  EXPECT_EQ(WindowText(10, 11, 39), std::string("Order Number     : ") + golden::kGoldenOrder);
  EXPECT_EQ(WindowText(10, 12, 29), std::string("Serial Number    : ") + golden::kGoldenSerial);
  EXPECT_EQ(WindowText(10, 13, 22), "No. of Channels  :   9");
  // The label takes 19 columns from column 10, so the highlight at column 29 covers just the
  // three-digit count.
  EXPECT_TRUE(SpanHasAttr(29, 13, 3, kInverse));
  EXPECT_EQ(WindowText(10, 14, 65),
            "Channels were programmed into the EPROM on the following dates : ");
  // The factory stamp is not listed.
  EXPECT_EQ(WindowText(25, 15, 25), " 1  05/03/1991   09:07:45");
  EXPECT_EQ(WindowText(25, 16, 25), std::string(25, ' '));
  EXPECT_EQ(WindowText(20, 22, 37), " Hit any key to return to main menu. ");
}

TEST_F(InfoTest, HistoryPagesAfterSixEntries) {
  const auto g = golden::GoldenFullHistory();
  Load(g.image);
  std::string firstPage, secondPage;
  // Callbacks and keys are taken in the order they were queued, so each dump shows the page that
  // is waiting for the key queued right after it.
  At([&] { firstPage = ScreenDump(); });
  AnyKey();
  At([&] { secondPage = ScreenDump(); });
  AnyKey();
  DecodeShowing();
  EXPECT_EQ(keys_->pending(), 0u);
  // Cuts line r out of a dump, counting from 0, by stepping over r line ends.
  auto row = [](const std::string& dump, int r) {
    std::size_t p = 0;
    for (int i = 0; i < r; ++i) p = dump.find('\n', p) + 1;
    return dump.substr(p, dump.find('\n', p) - p);
  };
  // Window row r is screen row r + 1.
  EXPECT_NE(row(firstPage, 15).find(" 1  11/01/1991   01:02:03"), std::string::npos) << firstPage;
  EXPECT_NE(row(firstPage, 20).find(" 6  16/06/1996   06:12:18"), std::string::npos) << firstPage;
  EXPECT_NE(row(firstPage, 22).find("Hit a key to continue..."), std::string::npos) << firstPage;
  EXPECT_NE(row(secondPage, 15).find(" 7  17/07/1997   07:14:21"), std::string::npos) << secondPage;
  // Six entries fit on a page, so the seventh stands alone on the second; a slash in the next row
  // would be a date left over from the first page.
  EXPECT_EQ(row(secondPage, 16).find("/"), std::string::npos) << secondPage;
  EXPECT_NE(row(secondPage, 22).find("Hit any key to return to main menu."), std::string::npos);
  EXPECT_NE(row(secondPage, 14).find("Channels were programmed"), std::string::npos);
}

TEST_F(InfoTest, MoreStampsThanTheTableHoldsListTheMostRecentWithTheirNumbers) {
  // Stamp k of the image is dated k/1/(1990 + k) at 00:00:k.
  auto stamp = [](int k) { return golden::Stamp{1990 + k, 1, 1 + k % 28, 0, 0, k}; };
  // Builds the expected screen line for stamp k, padded to 30 columns. The text starts with a
  // space because the window is read from column 24, one to the left of the entry. Stamp 9 gives
  // number 9 and the date 10/01/1999, as the day is 1 + 9 % 28. The number equals k because stamp
  // 0 is the factory's and is not listed.
  auto entry = [&](int k) {
    const golden::Stamp s = stamp(k);
    char text[32];
    std::snprintf(text, sizeof text, "%2d  %02d/%02d/%04d   00:00:%02d", k, s.day, s.month,
                  s.year, s.second);
    std::string line = std::string(" ") + text;
    line.resize(30, ' ');
    return line;
  };
  // The list shows at most 21 entries, six to a page. With 30 stamps, 29 are programmings, so the
  // list starts at 29 - 21 + 1 = 9 and its pages start at 9, 15, 21 and 27.
  const struct {
    int stamps;
    std::vector<int> firstOfPage;  // the number on the first line of each page
    int last;
  } cases[] = {
      {21, {1, 7, 13, 19}, 20},  // every stamp but the factory's, as before
      {22, {1, 7, 13, 19}, 21},  // the table is full with the 21 programmings
      {30, {9, 15, 21, 27}, 29},  // the 21 most recent
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stamps);
    SetUp();
    golden::ChainImage ci(golden::k4633);
    ci.IdentRec(golden::GoldenIdent(golden::k4633));
    // One channel is enough to get the list of dates; an image without channels shows a notice in
    // its place.
    ci.ChannelsRec({{.number = 1, .rxKHz = 4000, .rxHund = 0}});
    // Spreads the stamps over history records of up to eight, so 30 stamps become records of 8, 8,
    // 8 and 6.
    for (int k = 0; k < c.stamps; k += 8) {
      std::vector<golden::Stamp> slots;
      for (int j = k; j < c.stamps && j < k + 8; ++j) slots.push_back(stamp(j));
      ci.HistoryRec(slots);
    }
    ci.EndRec();
    ci.Seal();
    Load(ci.image());
    std::vector<std::string> pages;
    for (std::size_t p = 0; p < c.firstOfPage.size(); ++p) {
      // The callbacks run inside DecodeShowing, when this loop is over, so they tell the last page
      // by the size of pages and not by p.
      At([&] {
        pages.push_back(WindowText(24, 15, 30));
        if (pages.size() == c.firstOfPage.size()) {
          // The last page ends with the newest stamp.
          const int lines = (c.last - c.firstOfPage.back()) + 1;
          pages.back() += "|" + WindowText(24, 14 + lines, 30) + "|" +
                          WindowText(24, 15 + lines, 30);
        }
      });
      AnyKey();
    }
    DecodeShowing();
    EXPECT_EQ(keys_->pending(), 0u);
    // Fatal, because the loop below uses one index for both vectors.
    ASSERT_EQ(pages.size(), c.firstOfPage.size());
    for (std::size_t p = 0; p < pages.size(); ++p) {
      std::string want = entry(c.firstOfPage[p]);
      if (p + 1 == pages.size()) want += "|" + entry(c.last) + "|" + std::string(30, ' ');
      EXPECT_EQ(pages[p], want) << ScreenDump();
    }
  }
}

TEST_F(InfoTest, PlaceholdersAndPreIssueLines) {
  {
    SCOPED_TRACE("placeholder order number");
    golden::ChainImage ci(golden::k4633);
    ci.IdentRec(golden::GoldenIdent(golden::k4633));
    ci.GeneralRec("           S.64213.K", "REALSERIAL", 0x7B);
    CloseChain(ci);
    Load(ci.image());
    AnyKey();
    DecodeShowing();
    // The placeholder order number blanks both lines, so even the serial number stored beside it
    // is not shown.
    EXPECT_EQ(WindowText(10, 11, 40), "Order Number     : " + std::string(21, ' '));
    EXPECT_EQ(WindowText(10, 12, 40), "Serial Number    : " + std::string(21, ' '));
    EXPECT_EQ(WindowText(10, 14, 38), "No channels are in use in this EPROM !");
  }
  {
    SCOPED_TRACE("pre-issue with channels");
    SetUp();
    UseModel(golden::k4630);
    Load(golden::GoldenPreIssue(0).image);
    AnyKey();
    DecodeShowing();
    EXPECT_EQ(WindowText(10, 7, 31), "EPROM ID         : EP46302A-XXX");
    EXPECT_EQ(WindowText(12, 17, 66),
              "The programming history is not available for Pre-Issue 3.0 EPROMs.");
  }
  {
    SCOPED_TRACE("pre-issue without channels");
    SetUp();
    UseModel(golden::k4630);
    Load(golden::GoldenPreIssue(0, 0).image);
    AnyKey();
    DecodeShowing();
    EXPECT_EQ(WindowText(10, 14, 38), "No channels are in use in this EPROM !");
    // Without channels the remark about the programming history is left out as well.
    EXPECT_EQ(WindowText(12, 17, 20), std::string(20, ' '));
  }
}

}  // namespace
}  // namespace promcore
