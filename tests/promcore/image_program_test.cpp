/*
 * Checks ProgramEprom byte for byte: a known image goes through verify and decode into the global
 * working list and settings, a test changes those globals, programs, and compares the result with
 * an expected image built by hand. The expected image starts as the known one, receives the same
 * appended records in the same order, and is sealed last, because the seal balances the word sum
 * over the bytes before it. The promcore globals, the key script and the simulated device are
 * shared state, so loops over several cases call SetUp again for each pass. The later tests need
 * no programming run: they feed the codecs and the buffer access routines directly, and check the
 * channel limits on a list with one node or none.
 */
#include "promcore/program_eprom.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/screen/keys.h"
#include "promcore/eprom_image.h"
#include "promcore/globals.h"
#include "promcore/image_decode.h"
#include "promcore/image_verify.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"
#include "sim/samples/golden_image.h"
#include "tests/promcore/golden/image_fixture.h"
#include "tests/promcore/support/test_device.h"

namespace promcore {
namespace {

using golden::Golden;
using golden::Image;
using promcore_test::ImageFixture;

constexpr std::uint8_t kInverse = 0x70;
// The fixture's virtual clock starts at 1 January 2000, 12:00:00.
const golden::Stamp kNow{2000, 1, 1, 12, 0, 0};

// The first differences of two images, "" when they are equal.
std::string Diff(const golden::Image& got, const golden::Image& want) {
  std::string out;
  // Twelve differences are enough to see a pattern. A record appended one byte off would otherwise
  // fill the log with thousands of entries.
  int shown = 0;
  for (std::size_t i = 0; i < got.size() && i < want.size() && shown < 12; ++i)
    if (got[i] != want[i]) {
      // The longest entry for a 32K image, "[32767] got FF want FF; ", takes 24 characters, so 64
      // leaves ample room.
      char line[64];
      std::snprintf(line, sizeof line, "[%zu] got %02X want %02X; ", i, got[i], want[i]);
      out += line;
      ++shown;
    }
  // The loop stops at the shorter image, so a difference in length has to be reported separately
  // or a truncated image would count as equal.
  if (got.size() != want.size()) out += "sizes differ";
  return out;
}

// Appends records to an expected image the way the layout describes them.
struct Expected : golden::AppendedRecords {
  // Packs the channels in the order given into the body of one type 1 record. The count is a
  // single byte, so a vector of more than 255 channels would wrap; longer lists need several
  // calls.
  void Channels(golden::Model m, const std::vector<golden::Channel>& chans) {
    std::vector<std::uint8_t> body;
    for (const auto& c : chans) {
      const auto it = golden::ChannelItem(m, c);
      body.insert(body.end(), it.begin(), it.end());
    }
    Record(1, golden::kChannelSizeAt, static_cast<std::uint8_t>(chans.size()), body);
  }
  // The fixture's time into the next slot of the history record at h; returns the filler
  // address.
  std::size_t Stamp(std::size_t h, std::uint8_t slotSize = golden::kHistorySlotSize) {
    return StampHistory(h, kNow, slotSize);
  }
  // The end of a programming that adds no other record: a stamp into the history record at
  // h, the end record, and the filler that makes the word sum id.
  void StampEndAndSeal(std::size_t h, std::uint16_t id) {
    // The stamp comes first because it yields the filler address, and the seal last because it has
    // to account for the end record's bytes as well. Anything written to img after SealAt would
    // upset the word sum again.
    const std::size_t filler = Stamp(h);
    End();
    golden::SealAt(img, static_cast<std::uint16_t>(filler), id);
  }
};

// The inner braces fill the base class: the image so far, the address where the next record goes,
// and the header of the last record in the chain, which has to be linked to the next one. The
// image is a copy, so a test can edit it and still compare against g.
Expected Start(const Golden& g) { return Expected{{g.image, g.endOfChain, g.lastHeader}}; }

class ProgramTest : public ImageFixture {
 protected:
  // Reads the golden image in as the main loop does: verify, then decode.
  void ReadIn(const Golden& g) {
    // The model is selected before the image is loaded and verified, since the word sum must match
    // that model's id. The simulated device receives the same bytes as the buffer, as after a real
    // read.
    UseModel(g.model);
    Load(g.image);
    testdev::device().image = g.image;
    bool failed = false;
    ASSERT_EQ(VerifyEpromImage(failed, false), 0) << ScreenDump();
    bool chain = true;
    DecodeEpromImage(false, false, chain);
    // Set by hand because the tests call the verify and decode steps directly. The EPROM FULL test
    // relies on ImageLoaded being true here, as it later checks that the refusal turned it off.
    ImageVerified = true;
    ImageLoaded = true;
    // Taken last, so that the bit check compares against the image exactly as ProgramEprom will
    // find it.
    before_ = Current();
  }
  bool Program() {
    // Cleared first so that a failure from an earlier attempt in the same test, as in the retry
    // test, cannot be taken for the result of this one.
    ProgramFailed = false;
    ProgramEprom(ProgramFailed);
    return !ProgramFailed;
  }
  // Only 1 -> 0 changes anywhere, and the word sum is the model's.
  void ExpectEpromRules(golden::Model m) {
    const Image after = Current();
    // The expression keeps the bits that are 1 now and were 0 before. 7Fh to FFh leaves 80h and
    // fails, while FFh to 7Fh leaves 0 and passes. An EPROM can only be taken from 1 to 0 by
    // programming, so one such bit means the image could not be burned.
    for (std::size_t i = 0; i < after.size(); ++i)
      ASSERT_EQ(after[i] & ~before_[i] & 0xFF, 0) << "bit set at " << i;
    EXPECT_EQ(golden::WordSum(after), golden::ModelId(m));
  }
  // Verifies and decodes the programmed image afresh and compares with the working list.
  void ExpectRoundTrip(bool ignoreSpareA = false) {
    // The records are copied out before the lists are disposed of, because the nodes do not
    // survive that. Afterwards the working list and the settings hold what was decoded from the
    // programmed image, which later checks in the tests make use of.
    std::vector<ChannelRecord> want;
    for (auto* p = WorkingList->Next; p != nullptr; p = p->Next) want.push_back(p->Record);
    const Image programmed = Current();
    DisposeChannelList(WorkingList);
    DisposeChannelList(EpromCopyList);
    NewChannelList(WorkingList);
    NewChannelList(EpromCopyList);
    Load(programmed);
    bool failed = false;
    ASSERT_EQ(VerifyEpromImage(failed, false), 0) << ScreenDump();
    bool chain = true;
    DecodeEpromImage(false, false, chain);
    std::vector<ChannelRecord> got;
    for (auto* p = WorkingList->Next; p != nullptr; p = p->Next) got.push_back(p->Record);
    // Records are compared by position, so the sizes must agree before the loop indexes both
    // vectors, and the decoder has to deliver the channels in the same order as the working list
    // had them.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      // Giving both records the same SpareA takes that field out of the comparison without
      // weakening the check on the others.
      if (ignoreSpareA) got[i].SpareA = want[i].SpareA;
      EXPECT_TRUE(ChannelUnchanged(got[i], want[i])) << want[i].ChannelNumber;
    }
  }
  // The search starts at the list head and leaves cur where the new node belongs; after the
  // insertion cur is the new node itself. Whether the number was found is not looked at, so call
  // it with a number the list does not hold. Fields the caller leaves alone keep what the
  // insertion gave them.
  ChannelNode* AddChannel(std::uint16_t number) {
    ChannelNode* cur = WorkingList;
    bool found = false;
    FindChannelPosition(static_cast<std::int16_t>(number), cur, found);
    InsertChannelNode(cur, 1);
    cur->Record.ChannelNumber = number;
    return cur;
  }
  // Removing the node is not enough: the flag and the table tell ProgramEprom which items in the
  // image to mark invalid. The count is raised before it is used as an index, so with a count of 0
  // the first number goes into entry 1 and entry 0 stays unused.
  void DeleteChannel(std::uint16_t number) {
    ChannelNode* n = Find(WorkingList, number);
    bool hadNext = false;
    UnlinkChannelNode(n, hadNext);
    ChannelsDeleted = true;
    DeletedChannelTable[++DeletedChannelCount] = number;
  }

  Image before_;
};

// Even without a change a programming leaves its trace in the history, plus an end record. SetUp
// is called in the loop because the framework runs it once per test, not once per model.
TEST_F(ProgramTest, NoChangeAppendsAStampAndAnEndRecord) {
  for (auto m : {golden::k4630, golden::k4630S, golden::k4630B, golden::k4633, golden::k4633S}) {
    SCOPED_TRACE(m);
    SetUp();
    const Golden g = golden::GoldenFor(m);
    ReadIn(g);
    ASSERT_TRUE(Program()) << ScreenDump();
    Expected e = Start(g);
    e.StampEndAndSeal(g.historyAt, golden::ModelId(m));
    EXPECT_EQ(Diff(Current(), e.img), "");
    ExpectEpromRules(m);
    EXPECT_EQ(testdev::device().programs, 1);
    EXPECT_EQ(Diff(testdev::device().programmed, e.img), "");
    // These two globals decide where the next record goes and which header links to it, so they
    // must have moved past the end record for a second programming to continue the chain.
    EXPECT_EQ(ImageWriteAddress, e.write);
    EXPECT_EQ(LastRecordHeader, e.last);
    // Each used history slot clears the next higher bit of the count. The image came with two
    // stamps, FCh, and the third makes it F8h.
    EXPECT_EQ(Descriptor(kHistoryRecord).count, 0xF8);
    ExpectRoundTrip();
  }
}

TEST_F(ProgramTest, ChangedChannelOnEveryModelUsesItsLayout) {
  for (auto m : {golden::k4630, golden::k4630S, golden::k4630B, golden::k4633, golden::k4633S}) {
    SCOPED_TRACE(m);
    SetUp();
    const Golden g = golden::GoldenFor(m);
    ReadIn(g);
    Find(WorkingList, 1)->Record.RxKHz = 2187;
    ASSERT_TRUE(Program()) << ScreenDump();
    golden::Channel one = golden::GoldenFactoryChannels(m)[0];
    one.rxKHz = 2187;
    one.optB = golden::OptionB(true, false, true, true);
    Expected e = Start(g);
    e.Channels(m, {one});
    e.StampEndAndSeal(g.historyAt, golden::ModelId(m));
    EXPECT_EQ(Diff(Current(), e.img), "");
    ExpectEpromRules(m);
    // SpareA is left out of the comparison for the plain 4630; for the other models the read-back
    // channel has to match in it too.
    ExpectRoundTrip(m == golden::k4630);
  }
}

// One channel is changed, one is new, and channel 9 is touched in fields that do not count as a
// change. The expected record therefore holds two items, 5 and then 20, in the order of the
// working list.
TEST_F(ProgramTest, ChangedAndNewChannelsGoIntoOneRecord) {
  const Golden g = golden::Golden4633();
  ReadIn(g);
  Find(WorkingList, 5)->Record.RxKHz = 8300;
  Find(WorkingList, 5)->Record.RxHundredths = 0;
  ChannelNode* n = AddChannel(20);
  n->Record.RxKHz = 7000;
  n->Record.RxHundredths = 5;
  n->Record.TxKHz = 7100;
  n->Record.TxHundredths = 6;
  n->Record.Sideband = 1;
  n->Record.TwoToneOff = 0;
  n->Record.TonePair = 2;
  n->Record.BcdFrequencies = 1;  // never reaches the item
  // Channel 9 differs only in fields that are not compared.
  Find(WorkingList, 9)->Record.FillWord = 0x1234;
  Find(WorkingList, 9)->Record.BcdFrequencies = 1;
  ASSERT_TRUE(Program()) << ScreenDump();

  const golden::Channel five{
      .number = 5,
      .rxKHz = 8300,
      .rxHund = 0,
      .flagF = golden::FlagF(golden::k4633, true, true),
      // Sideband code 1 was read as LU and goes back as code 0; SpareD kept its default.
      .optA = golden::OptionA(0, true, 0, false, false, false),
      .optB = golden::OptionB(true, true, true, false)};
  const golden::Channel twenty{.number = 20,
                               .rxKHz = 7000,
                               .rxHund = 5,
                               .txKHz = 7100,
                               .txHund = 6,
                               .flagF = golden::FlagF(golden::k4633, true, true),
                               .optA = golden::OptionA(2, false, 2, true, false, true),
                               .optB = golden::OptionB(true, true, true, true)};
  Expected e = Start(g);
  e.Channels(golden::k4633, {five, twenty});
  e.StampEndAndSeal(g.historyAt, 0x4633);
  EXPECT_EQ(Diff(Current(), e.img), "");
  ExpectEpromRules(golden::k4633);
  Find(WorkingList, 20)->Record.BcdFrequencies = 0;
  ExpectRoundTrip();
}

TEST_F(ProgramTest, DeletedChannelIsMarkedInvalidAfterTheQuestion) {
  const Golden g = golden::Golden4630();
  ReadIn(g);
  DeleteChannel(12);
  std::string question;
  // The callback and the keys are scripted before Program is called, because Program itself waits
  // for the answer. The window text is captured while the question is still on the screen.
  At([&] { question = WindowText(15, 12, 43) + "|" + WindowText(15, 13, 43) + "|" +
                      WindowText(15, 14, 43); });
  TypeText("x");  // ignored
  TypeText("Y");
  ASSERT_TRUE(Program()) << ScreenDump();
  EXPECT_EQ(question,
            " This programming will now delete channels |"
            "  they will not be able to be recovered !  |"
            "        Do you wish to continue ? (Y/N)    ");
  Expected e = Start(g);
  // Channel 12 in the factory record (item 5) and in the later record (item 3).
  const std::size_t factoryItems = g.identAt + 6 + golden::kIdentItemSize + 6;
  // The top bit of an item's first byte marks it as valid. In the 4630 layout the rest of that
  // byte is the number, so channel 12 goes from 8Ch to 0Ch. Clearing one bit is something an EPROM
  // allows, which is why a deletion needs no new channel record. Both copies must be marked, or
  // the older one would bring the channel back.
  e.img[factoryItems + 4 * 16] &= 0x7F;
  e.img[g.channelsAt + 6 + 2 * 16] &= 0x7F;
  e.StampEndAndSeal(g.historyAt, 0x4630);
  EXPECT_EQ(Diff(Current(), e.img), "");
  ExpectEpromRules(golden::k4630);
  ExpectRoundTrip(true);
}

TEST_F(ProgramTest, DeclinedDeletionLeavesTheImageAsItWas) {
  const Golden g = golden::Golden4633();
  ReadIn(g);
  DeleteChannel(12);
  TypeText("n");
  EXPECT_FALSE(Program());
  EXPECT_EQ(Current(), g.image);
  // Refusing is not just a matter of restoring the buffer: the device must not have been started
  // at all.
  EXPECT_EQ(testdev::device().programs, 0);
}

// The new channel 7 equals the old one in every field, so a comparison of values alone would find
// nothing to write. As the old items are marked invalid, the channel would be lost unless a new
// item is appended for it.
TEST_F(ProgramTest, DeletedChannelEnteredAgainIsProgrammedAnew) {
  const Golden g = golden::Golden4633();
  ReadIn(g);
  // Channel 7 deleted and entered again with the very same values.
  const ChannelRecord seven = Find(WorkingList, 7)->Record;
  DeleteChannel(7);
  AddChannel(7)->Record = seven;
  TypeText("y");
  ASSERT_TRUE(Program()) << ScreenDump();
  const golden::Channel c{.number = 7,
                          .rxKHz = 12291,
                          .rxHund = 0,
                          .txKHz = 12300,
                          .txHund = 0,
                          .flagF = golden::FlagF(golden::k4633, true, true),
                          .optA = golden::OptionA(2, true, 1, true, false, true),
                          .optB = golden::OptionB(true, true, true, true)};
  Expected e = Start(g);
  const std::size_t factoryItems = g.identAt + 6 + golden::kIdentItemSize + 6;
  // Item 4 of the factory record and item 1 of the later one. In the 4633 layout the number takes
  // two bytes with the valid bit on top, so 80h 07h becomes 00h 07h.
  e.img[factoryItems + 3 * 16] &= 0x7F;
  e.img[g.channelsAt + 6] &= 0x7F;
  e.Channels(golden::k4633, {c});
  e.StampEndAndSeal(g.historyAt, 0x4633);
  EXPECT_EQ(Diff(Current(), e.img), "");
  ExpectRoundTrip();
}

TEST_F(ProgramTest, ChangedConfigurationAppendsGeneralAndTwoToneRecords) {
  const Golden g = golden::Golden4633();
  ReadIn(g);
  ConfigChanged = true;
  TwoToneChanged = true;
  OptionSN = true;
  OrderNumber = "NEW ORDER 77";
  // Longer than the 10 characters the record holds, so the expected item has it cut to
  // "SERIAL-000". The 12 character order number is filled up with blanks to 20, as the read-back
  // text below shows.
  SerialNumber = "SERIAL-0001-EXTRA";
  TwoTonePairs = {1000, 2000, 0xFFFF, 0xFFFF, 3000, 4000, 0xFFFF, 0xFFFF};
  ASSERT_TRUE(Program()) << ScreenDump();
  Expected e = Start(g);
  // With option SN on, the flag byte is 7Ah; the tests that leave it off expect 7Bh. General comes
  // before two tone because that is the order in which the records are appended, and each one's
  // address depends on the length of those before it.
  e.Record(2, golden::kGeneralSizeAt, 1,
           golden::GeneralItem(golden::k4633, "NEW ORDER 77", "SERIAL-000", 0x7A));
  e.Record(4, golden::kTwoToneSizeAt, 1, golden::TwoToneItem(TwoTonePairs));
  e.StampEndAndSeal(g.historyAt, 0x4633);
  EXPECT_EQ(Diff(Current(), e.img), "");
  ExpectEpromRules(golden::k4633);
  // Read back, the configuration is the one programmed.
  OptionSN = false;
  ExpectRoundTrip();
  EXPECT_TRUE(OptionSN);
  EXPECT_EQ(DecodeContext.orderText, "NEW ORDER 77        ");
}

// Dashes and blanks both count as "nothing entered". In that case a new general record has to
// carry over the numbers already in the EPROM, because the newest general record is the one read
// back. Order and serial number are judged separately, as the last two cases show.
TEST_F(ProgramTest, GeneralRecordKeepsTheEpromsNumbersUnlessTheOperatorEnteredHisOwn) {
  const std::string dashes20(20, '-'), dashes10(10, '-');
  const std::string blanks20(20, ' '), blanks10(10, ' ');
  const struct {
    const char* what;
    std::string order, serial;            // as the globals hold them
    std::string wantOrder, wantSerial;    // in the general record written
  } cases[] = {
      {"placeholders after a reset", dashes20, dashes10, golden::kGoldenOrder,
       golden::kGoldenSerial},
      {"nothing typed in PRINT CHANNELS", blanks20, blanks10, golden::kGoldenOrder,
       golden::kGoldenSerial},
      {"an order number typed", "NEW ORDER 77        ", dashes10, "NEW ORDER 77        ",
       golden::kGoldenSerial},
      {"a serial number typed", dashes20, "SER-2     ", golden::kGoldenOrder, "SER-2     "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The expected stamp is kNow to the second, so every case starts with a clock of its own.
    dos::ScopedVirtualClock clock;
    SetUp();
    const Golden g = golden::Golden4633();
    ReadIn(g);
    OrderNumber = c.order;
    SerialNumber = c.serial;
    // What loading a channel file whose companion turns option SN on leaves.
    OptionSN = true;
    ConfigChanged = true;
    ASSERT_TRUE(Program()) << ScreenDump();
    Expected e = Start(g);
    e.Record(2, golden::kGeneralSizeAt, 1,
             golden::GeneralItem(golden::k4633, c.wantOrder, c.wantSerial, 0x7A));
    e.StampEndAndSeal(g.historyAt, 0x4633);
    EXPECT_EQ(Diff(Current(), e.img), "");
    ExpectRoundTrip();
    EXPECT_EQ(DecodeContext.orderText, c.wantOrder);
    EXPECT_EQ(DecodeContext.serialText, c.wantSerial);
  }
}

TEST_F(ProgramTest, ImageWithoutGeneralRecordGetsEverySettingsRecord) {
  // With no general record there is no number to carry over, so here the dashes themselves are
  // written, unlike in the test above.
  const Golden g = golden::GoldenNoGeneral();
  ReadIn(g);
  ASSERT_FALSE(GeneralPresent);
  ASSERT_TRUE(Program()) << ScreenDump();
  Expected e = Start(g);
  // Item-size bytes from in front of the chain: the first byte holding each size.
  e.Record(2, golden::kGeneralSizeAt, 1,
           golden::GeneralItem(golden::k4633, std::string(20, '-'), std::string(10, '-'), 0x7B));
  e.Record(4, golden::kTwoToneSizeAt, 1,
           golden::TwoToneItem({1344, 1894, 1262, 1894, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}));
  e.Record(5, golden::kSelcallSizeAt, 1, golden::SelcallItem(golden::k4633));
  // Stamp fills a slot of the history record that already exists and appends nothing, so its place
  // among the Record calls does not move any address. Its result has to be kept for SealAt, which
  // must wait until the end record is in.
  const std::size_t filler = e.Stamp(g.historyAt);
  e.Record(7, golden::kSelnacSizeAt, 3, golden::ResponseItems());  // the first byte holding 2
  e.End();
  golden::SealAt(e.img, static_cast<std::uint16_t>(filler), 0x4633);
  EXPECT_EQ(Diff(Current(), e.img), "");
  ExpectEpromRules(golden::k4633);
  ExpectRoundTrip();
}

TEST_F(ProgramTest, FullHistoryStartsANewHistoryRecord) {
  const Golden g = golden::GoldenFullHistory();
  ReadIn(g);
  ASSERT_TRUE(Program()) << ScreenDump();
  Expected e = Start(g);
  // A count of FFh means that no slot is used. The body is empty and room for eight slots is
  // reserved, 8 times the slot size, so that later stamps can be programmed into it by clearing
  // bits.
  e.Record(3, golden::kHistorySizeAt, 0xFF, {}, 8u * golden::kHistorySlotSize);
  // Has to be saved now: the end record appended by the next call becomes the last one, and the
  // stamp belongs in the history record.
  const std::size_t newHistory = e.last;
  e.StampEndAndSeal(newHistory, 0x4633);
  EXPECT_EQ(Diff(Current(), e.img), "");
  ExpectEpromRules(golden::k4633);
  EXPECT_EQ(Descriptor(kHistoryRecord).address, newHistory);
  EXPECT_EQ(Descriptor(kHistoryRecord).count, 0xFE);
  ExpectRoundTrip();
  // Eight stamps from the full record and one from the new, so the latest is entry 8. The new
  // record's count went from FFh to FEh for its first slot.
  ASSERT_EQ(DecodeContext.historyCount, 9);
  EXPECT_EQ(DecodeContext.history[8], "01/01/2000   12:00:00");
}

// The item count in a record header is one byte, so larger lists are split. 501 changed channels
// give 255 in the first record and 246 in the second; 256 is the smallest number that needs a
// second record.
TEST_F(ProgramTest, ChannelRecordsHoldAtMost255Items) {
  const struct {
    int changed;
    std::vector<int> counts;
  } cases[] = {{255, {255}}, {256, {255, 1}}, {501, {255, 246}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.changed);
    SetUp();
    const Golden g = golden::GoldenManyChannels(golden::k4633, 501);
    ReadIn(g);
    int k = 0;
    // Adding 1 modulo 100 changes the value in every case and keeps it a legal number of
    // hundredths: 99 becomes 0, not 100.
    for (auto* p = WorkingList->Next; p != nullptr && k < c.changed; p = p->Next, ++k)
      p->Record.RxHundredths = static_cast<std::uint8_t>((p->Record.RxHundredths + 1) % 100);
    ASSERT_TRUE(Program()) << ScreenDump();
    const Image img = Current();
    std::size_t at = g.endOfChain;
    // Walks the appended records by length: 6 header bytes and 16 per item. A full record takes 6
    // + 255 * 16 = 4086 bytes, so the next header must lie exactly that far on.
    for (int count : c.counts) {
      EXPECT_EQ(img[at], 1);
      EXPECT_EQ(img[at + 5], count);
      at += 6 + 16u * static_cast<std::size_t>(count);
    }
    // The end record is a type 1 record as well. Its single item starts with 00h, so the valid bit
    // is clear and it is not taken for a channel.
    EXPECT_EQ(img[at], 1);  // the end record follows
    EXPECT_EQ(img[at + 5], 1);
    EXPECT_EQ(img[at + 6], 0x00);
    ExpectEpromRules(golden::k4633);
    ExpectRoundTrip();
  }
}

TEST_F(ProgramTest, NearlyFullImageGivesEpromFullAndStaysByteIdentical) {
  {
    SCOPED_TRACE("exactly room for the end record");
    // The end record needs 6 + 16 = 22 bytes, and the stamp goes into a free slot of the existing
    // history record. The write address therefore ends at 32768, the first address past the image.
    const Golden g = golden::GoldenNearlyFull(golden::k4633, 22);
    ReadIn(g);
    ASSERT_TRUE(Program()) << ScreenDump();
    EXPECT_EQ(ImageWriteAddress, 32768);
    ExpectEpromRules(golden::k4633);
  }
  const struct {
    const char* what;
    std::uint16_t free;
    int strayAt;  // a programmed byte in the free space, or -1
    bool newChannel;
  } cases[] = {
      {"one byte short", 21, -1, false},
      {"no room for a changed channel", 30, -1, true},
      {"a programmed byte in the way", 400, 7, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Golden g = golden::GoldenNearlyFull(golden::k4633, c.free);
    if (c.strayAt >= 0) {
      // Offset 7 lies inside the 22 bytes the end record would take, so 400 free bytes do not
      // help. The image is sealed again because the stray byte changes the word sum, and
      // verification would stop the test before programming.
      g.image[g.endOfChain + static_cast<std::size_t>(c.strayAt)] = 0x00;
      golden::SealAt(g.image, g.fillerAt, 0x4633);
    }
    ReadIn(g);
    if (c.newChannel) AddChannel(77)->Record.RxKHz = 5000;
    // Copies for the check that a refusal also restores the bookkeeping. Descriptors pointing at
    // records that were not written would spoil the next attempt.
    const auto descBefore = RecordDescriptors;
    const std::uint16_t writeBefore = ImageWriteAddress;
    std::string box;
    At([&] { box = WindowText(15, 12, 41) + "|" + WindowText(15, 13, 41); });
    AnyKey();
    EXPECT_FALSE(Program());
    EXPECT_EQ(box, "      EPROM FULL !  No channels added.   |           Hit any key to continue.      ");
    EXPECT_TRUE(SpanHasAttr(15, 12, 41, kInverse));
    EXPECT_EQ(Current(), g.image);
    EXPECT_FALSE(ImageLoaded);
    EXPECT_EQ(testdev::device().programs, 0);
    EXPECT_EQ(ImageWriteAddress, writeBefore);
    for (std::size_t i = 0; i < kRecordTypeCount; ++i) {
      EXPECT_EQ(RecordDescriptors[i].address, descBefore[i].address);
      EXPECT_EQ(RecordDescriptors[i].count, descBefore[i].count);
    }
  }
}

TEST_F(ProgramTest, FailedDeviceLeavesImageAndDescriptorsForARetry) {
  const Golden g = golden::Golden4633();
  ReadIn(g);
  Find(WorkingList, 1)->Record.RxKHz = 2183;
  testdev::device().programFails = true;
  EXPECT_FALSE(Program());
  EXPECT_EQ(Current(), g.image);
  EXPECT_EQ(ImageWriteAddress, g.endOfChain);
  EXPECT_EQ(LastRecordHeader, g.lastHeader);
  // Back at two used slots. Had the count stayed at F8h, the retry would stamp the fourth slot and
  // leave the third one blank.
  EXPECT_EQ(Descriptor(kHistoryRecord).count, 0xFC);
  testdev::device().programFails = false;
  ASSERT_TRUE(Program());
  const Image retried = Current();
  // The same as a first attempt that worked.
  SetUp();
  ReadIn(g);
  Find(WorkingList, 1)->Record.RxKHz = 2183;
  ASSERT_TRUE(Program());
  // Compares every byte, the time stamp included, so both attempts have to fall on the same second
  // of the virtual clock.
  EXPECT_EQ(Current(), retried);
}

// A global configuration file with records 2, 4, 5, 6 and 7, or none of them.
struct FakeGcf {
  static inline bool have = true;
  static inline std::vector<int> asked;
  static bool Read(std::uint8_t id, std::uint8_t start, std::span<std::uint8_t> item,
                   std::uint8_t& L) {
    // Noted before the check of have, so the order of the requests can be tested for a file
    // without records too.
    asked.push_back(id);
    if (!have) return false;
    std::vector<std::uint8_t> data;
    switch (id) {
      // L is the length of the whole item, not of the bytes supplied here. The general record is
      // asked for from byte 31, so L = 34 uses A1h to A4h; A5h and A6h lie beyond it and must not
      // turn up in the image.
      case 2: data = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6}; L = 34; break;  // 4 bytes used
      case 4: data = {0xB1, 0xB2, 0xB3}; L = 19; break;
      case 5: data = {0xC1, 0xC2, 0xC3, 0xC4, 0xC5}; L = 5; break;
      case 6: data = {0xD1, 0xD2, 0xD3, 0xD4}; L = 4; break;
      case 7: data = {0xE1, 0xE2}; L = 2; break;
      default: return false;
    }
    // start counts from 1, hence the subtraction: start 31 puts the first byte at index 30. The
    // caller's buffer must reach start - 1 plus the number of bytes in data.
    std::copy(data.begin(), data.end(), item.begin() + (start - 1));
    return true;
  }
};

TEST_F(ProgramTest, GlobalConfigurationFileSuppliesTheSettingsRecords) {
  // The records of the file need item sizes 34, 19 and 5: bytes in front of the header hold them.
  const Golden g = golden::Golden4633();
  Golden g2 = g;
  // A record header does not contain its item size but the address of a byte that holds it. The
  // three sizes are planted at 31, 41 and 42, which are the addresses the expected records refer
  // to below.
  g2.image[31] = 34;
  g2.image[41] = 19;
  g2.image[42] = 5;
  golden::SealAt(g2.image, g.fillerAt, 0x4633);
  ReadIn(g2);
  GlobalConfigInUse = true;
  ReadGlobalConfig = &FakeGcf::Read;
  FakeGcf::have = true;
  FakeGcf::asked.clear();
  ASSERT_TRUE(Program()) << ScreenDump();
  // Record 7 is asked for twice, and the second half of the test shows the same sequence when the
  // file has nothing to offer.
  EXPECT_EQ(FakeGcf::asked, (std::vector<int>{2, 4, 5, 6, 7, 7}));

  Expected e = Start(g2);
  std::vector<std::uint8_t> general =
      golden::GeneralItem(golden::k4633, golden::kGoldenOrder, golden::kGoldenSerial, 0x7B);
  // The built-in general item has 35 bytes and the file asks for 34. The first 30 still come from
  // the program's own settings, with the four bytes from the file behind them.
  general.resize(34);
  general[30] = 0xA1;
  general[31] = 0xA2;
  general[32] = 0xA3;
  general[33] = 0xA4;
  e.Record(2, 31, 1, general);
  std::vector<std::uint8_t> tone =
      golden::TwoToneItem({1344, 1894, 1262, 1894, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
  tone.resize(19);
  tone[16] = 0xB1;
  tone[17] = 0xB2;
  tone[18] = 0xB3;
  e.Record(4, 41, 1, tone);
  e.Record(5, 42, 1, {0xC1, 0xC2, 0xC3, 0xC4, 0xC5});
  // Items of record 6 are 2 bytes long, so the length 4 from the file becomes a count of 2. By the
  // same rule the 2 bytes of record 7 give a count of 1.
  e.Record(6, golden::kSelnacSizeAt, 2, {0xD1, 0xD2, 0xD3, 0xD4});
  const std::size_t filler = e.Stamp(g2.historyAt);
  e.Record(7, golden::kResponseSizeAt, 1, {0xE1, 0xE2});  // the image's own response pointer
  e.End();
  golden::SealAt(e.img, static_cast<std::uint16_t>(filler), 0x4633);
  EXPECT_EQ(Diff(Current(), e.img), "");
  ExpectEpromRules(golden::k4633);

  // A file without the records: the built-in bytes, and no selnac record.
  SetUp();
  ReadIn(g);
  GlobalConfigInUse = true;
  ReadGlobalConfig = &FakeGcf::Read;
  FakeGcf::have = false;
  FakeGcf::asked.clear();
  ASSERT_TRUE(Program()) << ScreenDump();
  EXPECT_EQ(FakeGcf::asked, (std::vector<int>{2, 4, 5, 6, 7, 7}));
  EXPECT_EQ(Diff(Current(), golden::Golden4633WithBuiltInSettings(kNow)), "");
}

// A file whose record 2 or 4 has the length L: order code C with options SN and H in the flag
// byte of record 2, then filler bytes.
struct LengthGcf {
  static inline std::uint8_t id = 0;
  static inline std::uint8_t L = 0;
  static bool Read(std::uint8_t wanted, std::uint8_t start, std::span<std::uint8_t> item,
                   std::uint8_t& length) {
    // Other records are reported as absent, so the built-in bytes are used for them and a run
    // varies the length of one record alone.
    if (wanted != id) return false;
    // Bytes behind the part the program fills itself: 30 for the general record, 16 for two tone.
    // The shortest general length used, 34, leaves 4 bytes, just enough for the four assignments
    // below; 36 leaves those four and two fillers.
    const std::size_t used = id == 2 ? L - 30u : L - 16u;
    std::vector<std::uint8_t> data(used, id == 2 ? 0x5A : 0x5B);
    if (id == 2) {
      data[0] = 0xFF;
      data[1] = 0xFF;
      data[2] = 0x00;
      data[3] = 0x74;
    }
    std::copy(data.begin(), data.end(), item.begin() + (start - 1));
    length = L;
    return true;
  }
};

TEST_F(ProgramTest, GeneralAndTwoToneRecordsOfAnyLengthReadBackAsProgrammed) {
  // On both sides of the item sizes the decoder knows: 35 (general) and 20 (two tone).
  const struct {
    std::uint8_t id;
    std::uint8_t L;
  } cases[] = {{2, 34}, {2, 35}, {2, 36}, {2, 52}, {4, 19}, {4, 20}, {4, 21}, {4, 40}};
  const std::array<std::uint16_t, 8> words = {1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " of length " + std::to_string(c.L));
    dos::ScopedVirtualClock clock;  // each run stamps the fixture's start time
    SetUp();
    Golden g = golden::Golden4633();
    const std::uint8_t own = c.id == 2 ? 35 : 20;
    // The item size a longer or shorter record needs, in a byte nothing else interprets.
    std::uint16_t sizeAt = c.id == 2 ? golden::kGeneralSizeAt : golden::kTwoToneSizeAt;
    // The image already holds a byte with the usual size. Any other length needs one planted, and
    // the image sealed again because that byte counts in the word sum.
    if (c.L != own) {
      g.image[31] = c.L;
      sizeAt = 31;
      golden::SealAt(g.image, g.fillerAt, 0x4633);
    }
    ReadIn(g);
    GlobalConfigInUse = true;
    LengthGcf::id = c.id;
    LengthGcf::L = c.L;
    ReadGlobalConfig = &LengthGcf::Read;
    OrderNumber = "ORDER OF THE GCF RUN";
    SerialNumber = "SER-000052";
    TwoTonePairs = words;
    ASSERT_TRUE(Program()) << ScreenDump();

    Expected e = Start(g);
    std::vector<std::uint8_t> general =
        golden::GeneralItem(golden::k4633, "ORDER OF THE GCF RUN", "SER-000052", 0x7B);
    std::vector<std::uint8_t> tone = golden::TwoToneItem(words);
    if (c.id == 2) {
      general.resize(c.L, 0x5A);
      // Starts at 34 and not at the old length: the built-in item has 35 bytes, so resize alone
      // would leave its last byte in place where the file supplies 5Ah. The two tone loop does the
      // same from 16, behind the eight words.
      for (std::size_t i = 34; i < c.L; ++i) general[i] = 0x5A;
      general[30] = 0xFF;
      general[31] = 0xFF;
      general[32] = 0x00;
      general[33] = 0x74;
    } else {
      tone.resize(c.L, 0x5B);
      for (std::size_t i = 16; i < c.L; ++i) tone[i] = 0x5B;
    }
    e.Record(2, c.id == 2 ? sizeAt : golden::kGeneralSizeAt, 1, general);
    e.Record(4, c.id == 4 ? sizeAt : golden::kTwoToneSizeAt, 1, tone);
    e.Record(5, golden::kSelcallSizeAt, 1, golden::SelcallItem(golden::k4633));
    const std::size_t filler = e.Stamp(g.historyAt);
    e.Record(7, golden::kResponseSizeAt, 3, golden::ResponseItems());
    e.End();
    golden::SealAt(e.img, static_cast<std::uint16_t>(filler), 0x4633);
    EXPECT_EQ(Diff(Current(), e.img), "");
    ExpectEpromRules(golden::k4633);

    // READ EPROM afresh takes back what was written.
    OptionSN = OptionH = false;
    OrderCodeFlagA = true;
    OrderCodeFlagB = OrderCodeFlagC = false;
    OrderCodeFlagD = true;
    TwoTonePairs.fill(0xFFFF);
    ExpectRoundTrip();
    EXPECT_EQ(DecodeContext.orderText, "ORDER OF THE GCF RUN");
    EXPECT_EQ(DecodeContext.serialText, "SER-000052");
    EXPECT_EQ(TwoTonePairs, words);
    if (c.id == 2) {
      EXPECT_TRUE(OptionSN);
      EXPECT_TRUE(OptionH);
      EXPECT_TRUE(OrderCodeFlagC);
      EXPECT_FALSE(OrderCodeFlagA || OrderCodeFlagB || OrderCodeFlagD);
    } else {
      // The built-in general record: the flags as they were, SN and H off.
      EXPECT_FALSE(OptionSN || OptionH);
    }
  }
}

TEST_F(ProgramTest, ImageWithNoByteForANeededItemSizeIsRefused) {
  // An image without general records whose bytes hold no 35 anywhere stable.
  golden::ChainImage ci(golden::k4633);
  // Takes away the byte a general record would point to for its item size of 35. Without such a
  // byte the record cannot be described, so the programming has to be refused as a whole.
  ci.image()[golden::kGeneralSizeAt] = 0xFF;
  ci.IdentRec(golden::GoldenIdent(golden::k4633));
  ci.HistoryRec({{1990, 1, 1, 0, 0, 0}});
  ci.EndRec();
  ci.Seal();
  // Model and image are enough, since ReadIn uses nothing else and no expected image is built
  // here.
  Golden g;
  g.model = golden::k4633;
  g.image = ci.image();
  ReadIn(g);
  AnyKey();
  EXPECT_FALSE(Program());
  EXPECT_EQ(Current(), g.image);
  EXPECT_EQ(testdev::device().programs, 0);
}

// ---- Codecs -----------------------------------------------------------------------------

TEST(ImageCodecs, PackedTimeStamps) {
  const struct {
    dos::DateTime t;
  } cases[] = {{{1990, 1, 1, 1, 0, 0, 0, 0}}, {{1991, 3, 5, 2, 9, 7, 45, 0}},
               {{2107, 12, 31, 3, 23, 59, 59, 0}}, {{1986, 6, 15, 0, 12, 30, 1, 0}}};
  for (const auto& c : cases) {
    const auto got = PackTimeStamp(c.t);
    // The fourth number of a case is neither passed to PackStamp nor checked after unpacking. What
    // has to survive is the date and the time down to the second.
    const auto want = golden::PackStamp({c.t.year, c.t.month, c.t.day, c.t.hour, c.t.minute,
                                         c.t.second});
    EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin())) << c.t.year;
    const auto back = UnpackTimeStamp(got);
    EXPECT_EQ(back.year, c.t.year);
    EXPECT_EQ(back.month, c.t.month);
    EXPECT_EQ(back.day, c.t.day);
    EXPECT_EQ(back.hour, c.t.hour);
    EXPECT_EQ(back.minute, c.t.minute);
    EXPECT_EQ(back.second, c.t.second);
  }
  const auto jan1990 = PackTimeStamp({1990, 1, 1, 1, 0, 0, 0, 0});
  EXPECT_EQ(std::vector<std::uint8_t>(jan1990.begin(), jan1990.end()),
            (std::vector<std::uint8_t>{0xFC, 0x10, 0x42, 0x00, 0x00}));
  EXPECT_EQ(FormatHistoryEntry({1991, 3, 5, 2, 9, 7, 45, 0}), "05/03/1991   09:07:45");
}

TEST(ImageCodecs, UsedHistorySlotsAndTheFillerPlace) {
  // Used slots are cleared bits counted from the lowest one up: FCh has two clear, so two slots
  // are used, and 00h means that all eight are taken.
  const std::pair<std::uint8_t, int> masks[] = {{0xFF, 0}, {0xFE, 1}, {0xFC, 2}, {0x80, 7}, {0x00, 8}};
  for (const auto& [mask, used] : masks) EXPECT_EQ(UsedHistorySlots(mask), used) << int(mask);

  static std::uint8_t buffer[kImageBufferSize];
  // ImageBuffer is a global pointer, so it has to be put back at the end or the following tests
  // would work on this buffer. The checks in between are EXPECTs, which carry on after a failure,
  // so the restoring line is still reached.
  std::uint8_t* const saved = ImageBuffer;
  ImageBuffer = buffer;
  std::fill(buffer, buffer + kImageBufferSize, 0xFF);
  RecordDescriptor h;
  h.type = kHistoryRecord;
  h.itemSize = 8;
  h.count = 0xFC;  // slot 1 stamped last
  h.address = 100;  // filler at 100 + 6 + 8 + 5 = 119, odd: low byte first
  // The word sum takes words from even addresses, high byte first. At 119 the filler straddles two
  // words: 34h is the low half of one and 12h the high half of the next, which together add 1234h.
  // In the usual byte order it would add 3412h.
  WriteFiller(h, 0x1234);
  EXPECT_EQ(buffer[119], 0x34);
  EXPECT_EQ(buffer[120], 0x12);
  h.address = 101;  // 120, even: high byte first
  WriteFiller(h, 0xABCD);
  EXPECT_EQ(buffer[120], 0xAB);
  EXPECT_EQ(buffer[121], 0xCD);
  ImageBuffer = saved;
}

TEST(ImageCodecs, WriteImageBytesKeepsToTheImageAndNotesOverwrites) {
  static std::uint8_t buffer[kImageBufferSize];
  std::uint8_t* const saved = ImageBuffer;
  ImageBuffer = buffer;
  std::fill(buffer, buffer + kImageBufferSize, 0xFF);
  // A programmed byte at the very end of the image, for the write across the border further down.
  buffer[32767] = 0x00;
  const std::uint8_t bytes[4] = {1, 2, 3, 4};
  WriteImageBytes(100, bytes, 2, true);
  EXPECT_FALSE(OverwriteFlag);
  WriteImageBytes(101, bytes, 1, true);  // over a programmed byte
  EXPECT_TRUE(OverwriteFlag);
  WriteImageBytes(101, bytes, 2, true);  // the flag tells about the last byte only
  EXPECT_FALSE(OverwriteFlag);
  OverwriteFlag = true;
  WriteImageBytes(200, bytes, 1, false);
  EXPECT_FALSE(OverwriteFlag);
  // Bytes 1 and 2 land at 32766 and 32767, while 3 and 4 are dropped. The 00h at 32767 becomes
  // 02h, so this routine does not itself enforce that bits are only cleared.
  WriteImageBytes(32766, bytes, 4, false);  // the bytes past the image are not written
  EXPECT_EQ(buffer[32766], 1);
  EXPECT_EQ(buffer[32767], 2);
  EXPECT_EQ(buffer[32768], 0xFF);
  EXPECT_EQ(buffer[32769], 0xFF);
  EXPECT_EQ(ImageByte(32767), 2);
  buffer[32768] = 0x12;
  EXPECT_EQ(ImageByte(32768), 0xFF);  // the second half of the buffer is not image
  // A word across the border takes 02h from the image and FFh for the byte outside.
  EXPECT_EQ(ImageWord(32767), 0x02FF);
  // 32762 + 6 is exactly 32768, so the range just fits, and one address later it does not. In the
  // third case the sum would wrap round to 1 in 32 bits, so the check must not rely on adding the
  // two.
  EXPECT_TRUE(InImage(32762, 6));
  EXPECT_FALSE(InImage(32763, 6));
  EXPECT_FALSE(InImage(0xFFFFFFFFu, 2));
  ImageBuffer = saved;
}

TEST(ImageCodecs, ChannelItemsOfBothLayoutsNeverCarryTheBcdBit) {
  ChannelRecord r;
  r.ChannelNumber = 0x1234;
  r.RxKHz = 0x5678;
  r.RxHundredths = 0x42;
  r.TxKHz = 0x9ABC;
  r.TxHundredths = 0x17;
  r.BcdFrequencies = 1;
  r.WhistleOff = 1;
  r.EmergencyOff = 0;
  r.Sideband = 1;
  r.TwoToneOff = 0;
  r.TonePair = 2;
  r.ClarifierOff = 1;
  r.SpareB = 1;
  r.TxEnabled = 1;
  r.OptionAOff = 0;
  r.SelcallOff = 1;
  r.SpareD = 0;
  r.SpareC = 1;
  const auto big = EncodeChannelItemBytes(r, true, false);
  // The number 1234h with the valid bit on top becomes 92h 34h. BcdFrequencies is 1 in the record,
  // yet the hundredths stay plain bytes and no bit of the item tells of it.
  const std::array<std::uint8_t, 16> wantBig = {0x92, 0x34, 0x56, 0x78, 0x42, 0x9A, 0xBC, 0x17,
                                                0x7E, 0xF2, 0xFA, 0x02, 0xE0, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(big, wantBig);
  r.ChannelNumber = 99;
  const auto small = EncodeChannelItemBytes(r, false, true);
  // Here the number takes one byte, 80h + 99 = E3h, so the following fields move up by one and
  // another FFh fills the item to 16 bytes. The flag byte differs as well, 78h against 7Eh.
  const std::array<std::uint8_t, 16> wantSmall = {0xE3, 0x56, 0x78, 0x42, 0x9A, 0xBC, 0x17, 0x78,
                                                  0xF2, 0xFA, 0x02, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(small, wantSmall);
  EXPECT_EQ(EndItemBytes()[0], 0x00);
  EXPECT_EQ(EndItemBytes()[1], 0x20);
}

// ---- Limits -----------------------------------------------------------------------------

class ValidateTest : public ImageFixture {};

TEST_F(ValidateTest, LimitsAndMarineOptions) {
  const struct {
    const char* what;
    golden::Model model;
    bool optionH;
    std::function<void(ChannelRecord&)> set;
    bool invalid;
    bool optionsBox;
  } cases[] = {
      {"good 4630", golden::k4630, false, [](ChannelRecord&) {}, false, false},
      {"number 100 on a 4630", golden::k4630, false, [](ChannelRecord& r) { r.ChannelNumber = 100; }, true, false},
      {"number 0 on a 4630", golden::k4630, false, [](ChannelRecord& r) { r.ChannelNumber = 0; }, true, false},
      {"number 0 on a 4633", golden::k4633, false, [](ChannelRecord& r) { r.ChannelNumber = 0; }, true, false},
      {"number 1 on a 4633", golden::k4633, false, [](ChannelRecord& r) { r.ChannelNumber = 1; }, false, false},
      {"number 9999 on a 4633", golden::k4633, false, [](ChannelRecord& r) { r.ChannelNumber = 9999; }, false, false},
      {"number 10000 on a 4633", golden::k4633, false, [](ChannelRecord& r) { r.ChannelNumber = 10000; }, true, false},
      {"rx 18001 on a 4630", golden::k4630, false, [](ChannelRecord& r) { r.RxKHz = 18001; }, true, false},
      {"rx 0 and FFFFh pass", golden::k4630, false, [](ChannelRecord& r) { r.RxKHz = 0; r.TxKHz = 0xFFFF; }, false, false},
      {"tx 1999", golden::k4633, false, [](ChannelRecord& r) { r.TxKHz = 1999; }, true, false},
      {"tx 24000 on a 4633", golden::k4633, false, [](ChannelRecord& r) { r.TxKHz = 24000; }, false, false},
      {"tx 23001 with option H", golden::k4633, true, [](ChannelRecord& r) { r.TxKHz = 23001; }, true, false},
      {"rx 249", golden::k4633, false, [](ChannelRecord& r) { r.RxKHz = 249; }, true, false},
      {"LU on a 4633S", golden::k4633S, false, [](ChannelRecord& r) { r.Sideband = 0; }, true, true},
      {"option O on a 4630S", golden::k4630S, false, [](ChannelRecord& r) { r.ClarifierOff = 0; }, true, true},
      {"LU on a 4633", golden::k4633, false, [](ChannelRecord& r) { r.Sideband = 0; }, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    UseModel(c.model);
    OptionH = c.optionH;
    // Called after the model and option H are set, as the limits depend on both: 24000 passes as a
    // transmit frequency on a 4633, but 23001 is refused once option H is on.
    SetRadioLimits();
    ChannelNode* cur = WorkingList;
    InsertChannelNode(cur, 1);
    cur->Record.ChannelNumber = 5;
    // A sound channel to start from, so that a refusal can be put down to the one field the case
    // changes.
    cur->Record.RxKHz = 4000;
    cur->Record.RxHundredths = 0;
    c.set(cur->Record);
    std::string first;
    // A key is scripted just for the cases that should bring up a warning. A key still pending
    // afterwards means that no box waited for it.
    if (c.invalid) {
      At([&] { first = WindowRow(11); });
      AnyKey();
    }
    EXPECT_EQ(ValidateChannels(WorkingList), c.invalid);
    EXPECT_EQ(keys_->pending(), 0u);
    if (c.optionsBox) {
      EXPECT_EQ(first.substr(1, 67), " WARNING invalid options have been loaded for a MARINE transceiver,");
    } else if (c.invalid) {
      EXPECT_EQ(first.substr(1, 73), " WARNING invalid channel frequencies or channel numbers have been loaded ");
    }
  }
  // An empty list is valid.
  SetUp();
  // The list has its head node but no channel behind it, so there is nothing to warn about and no
  // key is scripted.
  EXPECT_FALSE(ValidateChannels(WorkingList));
}

}  // namespace
}  // namespace promcore
