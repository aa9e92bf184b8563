/*
 * Checks the channel record codec, the per-radio-type defaults, the linked channel list and the
 * option text shown for a record. Records go through DecodeChannelRecord and EncodeChannelRecord,
 * so defaults can be compared byte by byte. List tests build a chain behind a head node with
 * MakeList, act on it through a node pointer that the calls move, then read it back with Numbers,
 * Tags and Nth. Fresh records depend on the global RadioType, so tests whose result rests on it
 * pin it with RadioTypeScope. Each test that builds a list must dispose of it at the end.
 */
#include "promcore/channel_list.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "promcore/radio_types.h"

namespace promcore {
namespace {

// A record laid out byte by byte: number 0x1234, Rx 0x5678 kHz .99, Tx 0x9ABC kHz .42 and each
// option byte a value of its own, so a field read from the wrong offset shows.
constexpr ChannelRecordBytes kRecordBytes = {
    0x00,              // LeadByte
    0xFF, 0x00,        // FillWord 00FFh
    0x34, 0x12,        // ChannelNumber 1234h
    0x78, 0x56, 0x63,  // RxKHz 5678h, RxHundredths 99
    0xBC, 0x9A, 0x2A,  // TxKHz 9ABCh, TxHundredths 42
    0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13,
    0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A};

// Words are stored low byte first, so 34h 12h reads as 1234h. Encoding the result again must give
// back all 27 bytes, which ties both directions to one layout.
TEST(ChannelRecordCodec, ReadsEveryFieldAtItsOffsetLittleEndian) {
  const ChannelRecord r = DecodeChannelRecord(kRecordBytes);
  EXPECT_EQ(r.LeadByte, 0);
  EXPECT_EQ(r.FillWord, 0x00FF);
  EXPECT_EQ(r.ChannelNumber, 0x1234);
  EXPECT_EQ(r.RxKHz, 0x5678);
  EXPECT_EQ(r.RxHundredths, 99);
  EXPECT_EQ(r.TxKHz, 0x9ABC);
  EXPECT_EQ(r.TxHundredths, 42);
  EXPECT_EQ(r.BcdFrequencies, 0x0B);
  EXPECT_EQ(r.EmergencyOff, 0x0C);
  EXPECT_EQ(r.WhistleOff, 0x0D);
  EXPECT_EQ(r.SpareA, 0x0E);
  EXPECT_EQ(r.TxEnabled, 0x0F);
  EXPECT_EQ(r.ClarifierOff, 0x10);
  EXPECT_EQ(r.TwoToneOff, 0x11);
  EXPECT_EQ(r.SpareB, 0x12);
  EXPECT_EQ(r.TonePair, 0x13);
  EXPECT_EQ(r.Sideband, 0x14);
  EXPECT_EQ(r.SpareC, 0x15);
  EXPECT_EQ(r.SpareD, 0x16);
  EXPECT_EQ(r.SelcallOff, 0x17);
  EXPECT_EQ(r.OptionAOff, 0x18);
  EXPECT_EQ(r.SpareE, 0x19);
  EXPECT_EQ(r.SpareF, 0x1A);
  EXPECT_EQ(EncodeChannelRecord(r), kRecordBytes);
}

TEST(ChannelRecordCodec, FrequencyPresenceFollowsTheAllOnesRule) {
  ChannelRecord r = DecodeChannelRecord(kRecordBytes);
  EXPECT_TRUE(HasOwnTxFrequency(r));
  // TxKHz still holds 9ABCh here, so FFh in the hundredths alone already means the channel has no
  // Tx frequency of its own. The Rx rule below is stricter.
  r.TxHundredths = 0xFF;
  EXPECT_FALSE(HasOwnTxFrequency(r));
  EXPECT_TRUE(HasRxFrequency(r));
  r.RxKHz = 0xFFFF;
  EXPECT_TRUE(HasRxFrequency(r));  // only both all-ones means none
  r.RxHundredths = 0xFF;
  EXPECT_FALSE(HasRxFrequency(r));
}

// Sets the global RadioType for the length of a block and puts the old value back in the
// destructor, so a test that returns early on a failed ASSERT does not leak its type into the next
// one.
class RadioTypeScope {
 public:
  // The initializer list runs before the body, so saved_ gets the old type before it is
  // overwritten.
  explicit RadioTypeScope(std::uint8_t t) : saved_(RadioType) { RadioType = t; }
  ~RadioTypeScope() { RadioType = saved_; }

 private:
  std::uint8_t saved_;
};

TEST(SetChannelDefaults, FreshRecordByteForBytePerRadioType) {
  // The two expected records differ only in the high bytes of FillWord and ChannelNumber: types 0
  // and 1 start with 00FFh in both words, types 2 to 4 with FFFFh. The option bytes are the same
  // for all five types.
  const ChannelRecordBytes k32K = {0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
                                   0xFF, 0xFF, 0x00, 0x01, 0x01, 0x03, 0x01, 0x01, 0x01,
                                   0x00, 0x03, 0x02, 0x01, 0x01, 0x01, 0x01, 0x17, 0x01};
  const ChannelRecordBytes k64K = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                   0xFF, 0xFF, 0x00, 0x01, 0x01, 0x03, 0x01, 0x01, 0x01,
                                   0x00, 0x03, 0x02, 0x01, 0x01, 0x01, 0x01, 0x17, 0x01};
  const struct {
    std::uint8_t type;
    const ChannelRecordBytes* bytes;
  } cases[] = {{0, &k32K}, {1, &k32K}, {2, &k64K}, {3, &k64K}, {4, &k64K}};
  for (const auto& c : cases) {
    RadioTypeScope scope(c.type);
    // Starting from a filled record exposes a field the defaults skip: SpareE, for example, would
    // still read 19h instead of 17h.
    ChannelRecord r = DecodeChannelRecord(kRecordBytes);
    SetChannelDefaults(r);
    EXPECT_EQ(EncodeChannelRecord(r), *c.bytes) << "radio type " << int(c.type);
    // Defaults print as blanks because the Off bytes are 1 and Sideband is 2. TonePair is 3, but
    // it does not show while TwoToneOff is 1.
    EXPECT_EQ(FormatChannelOptions(r), std::string(16, ' '));
  }
}

// Builds a list of channels with the given numbers (in that order); SpareF tells the nodes apart.
ChannelNode* MakeList(const std::vector<std::uint16_t>& numbers) {
  // The caller owns the returned list and releases it with DisposeChannelList. An empty vector
  // gives just the head.
  ChannelNode* head = nullptr;
  NewChannelList(head);
  ChannelNode* cur = head;
  std::uint8_t tag = 0;
  for (std::uint16_t n : numbers) {
    // The insert moves cur on to the new node, so the two writes below land in that node and the
    // next insert goes behind it, which keeps the order of the input.
    InsertChannelNode(cur, 1);
    cur->Record.ChannelNumber = n;
    cur->Record.SpareF = tag++;
  }
  return head;
}

// Starts behind the head, whose number 0 is not a channel. Only the Next links are followed; the
// mirrored links are left to ExpectConsistentLinks.
std::vector<std::uint16_t> Numbers(const ChannelNode* head) {
  std::vector<std::uint16_t> v;
  for (const ChannelNode* p = head->Next; p != nullptr; p = p->Next) v.push_back(p->Record.ChannelNumber);
  return v;
}

std::vector<std::uint8_t> Tags(const ChannelNode* head) {
  std::vector<std::uint8_t> v;
  for (const ChannelNode* p = head->Next; p != nullptr; p = p->Next) v.push_back(p->Record.SpareF);
  return v;
}

// 0 gives the head and 1 the first channel. n must not exceed the number of channels, as the walk
// does not check for the end.
ChannelNode* Nth(ChannelNode* head, int n) {
  ChannelNode* p = head;
  for (int i = 0; i < n; ++i) p = p->Next;
  return p;
}

// Every link pair agrees with its mirror, and Prev/Next agree with each other.
void ExpectConsistentLinks(const ChannelNode* head) {
  // The walk must start at the head, the one node without a predecessor.
  EXPECT_EQ(head->Prev, nullptr);
  for (const ChannelNode* p = head; p != nullptr; p = p->Next) {
    EXPECT_EQ(p->Next, p->NextAlt);
    EXPECT_EQ(p->Prev, p->PrevAlt);
    if (p->Next != nullptr) {
      EXPECT_EQ(p->Next->Prev, p);
    }
  }
}

TEST(ChannelList, NewListIsAHeadWithZeroNumberAndNoLinks) {
  ChannelNode* head = nullptr;
  NewChannelList(head);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->CreatedByEditor, 1);
  EXPECT_EQ(head->Prev, nullptr);
  EXPECT_EQ(head->Next, nullptr);
  EXPECT_EQ(head->PrevAlt, nullptr);
  EXPECT_EQ(head->NextAlt, nullptr);
  const ChannelRecordBytes b = EncodeChannelRecord(head->Record);
  // Bytes 0 to 10 run from LeadByte to TxHundredths, so the head has number 0 and zero
  // frequencies. The option bytes behind them are not checked.
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(b[static_cast<std::size_t>(i)], 0) << "byte " << i;
  EXPECT_EQ(CountChannelNodes(head), 0);
  DisposeChannelList(head);
  EXPECT_EQ(head, nullptr);
}

TEST(ChannelList, InsertLinksAfterCurrentWithDefaultsAndCreationByte) {
  // The number expected below depends on the type: with type 3 a fresh record has FFFFh, with type
  // 0 or 1 it would have 00FFh.
  RadioTypeScope scope(3);
  ChannelNode* head = MakeList({1, 3});
  ChannelNode* cur = Nth(head, 1);
  InsertChannelNode(cur, 0);
  EXPECT_EQ(cur, Nth(head, 2));
  EXPECT_EQ(cur->CreatedByEditor, 0);
  EXPECT_EQ(cur->Record.ChannelNumber, 0xFFFF);
  EXPECT_EQ(Numbers(head), (std::vector<std::uint16_t>{1, 0xFFFF, 3}));
  ExpectConsistentLinks(head);
  DisposeChannelList(head);
}

TEST(ChannelList, UnlinkMovesToSuccessorOrPredecessor) {
  ChannelNode* head = MakeList({1, 2, 3});

  ChannelNode* n = head;
  bool hadNext = true;
  UnlinkChannelNode(n, hadNext);  // a head node: nothing at all
  EXPECT_EQ(n, head);
  EXPECT_TRUE(hadNext);
  // The call is repeated with the flag at the other value to show that a head node leaves hadNext
  // untouched, rather than setting it to a fixed result.
  hadNext = false;
  UnlinkChannelNode(n, hadNext);
  EXPECT_FALSE(hadNext);
  EXPECT_EQ(CountChannelNodes(head), 3);

  n = Nth(head, 2);
  UnlinkChannelNode(n, hadNext);  // the middle one: on to its successor
  EXPECT_TRUE(hadNext);
  EXPECT_EQ(n->Record.ChannelNumber, 3);
  EXPECT_EQ(Numbers(head), (std::vector<std::uint16_t>{1, 3}));
  ExpectConsistentLinks(head);

  UnlinkChannelNode(n, hadNext);  // the last one: back to its predecessor
  EXPECT_FALSE(hadNext);
  EXPECT_EQ(n->Record.ChannelNumber, 1);
  ExpectConsistentLinks(head);

  UnlinkChannelNode(n, hadNext);  // the only one: back at the head
  EXPECT_FALSE(hadNext);
  EXPECT_EQ(n, head);
  EXPECT_EQ(head->Next, nullptr);
  EXPECT_EQ(head->NextAlt, nullptr);
  DisposeChannelList(head);
}

TEST(ChannelList, CountFromAnyNodeAndClearKeepsTheHead) {
  ChannelNode* head = MakeList({4, 8, 15, 16, 23});
  EXPECT_EQ(CountChannelNodes(head), 5);
  // The start node does not matter: channels before it count as well, and the head never does.
  EXPECT_EQ(CountChannelNodes(Nth(head, 3)), 5);
  EXPECT_EQ(CountChannelNodes(Nth(head, 5)), 5);
  // The clear gets a copy of the pointer, so the test can tell that neither the pointer nor the
  // head node was replaced.
  ChannelNode* same = head;
  ClearChannelList(same);
  EXPECT_EQ(same, head);
  EXPECT_EQ(head->Next, nullptr);
  EXPECT_EQ(CountChannelNodes(head), 0);
  DisposeChannelList(head);
}

// Tags show the stability that equal numbers hide. For 5, 3, 3, 1 the tags are 0 to 3, and the
// sorted order 1, 3, 3, 5 must carry 3, 1, 2, 0: the first 3 stays ahead of the second.
TEST(SortChannelList, StableAscendingUnsigned) {
  const struct {
    std::vector<std::uint16_t> in;
    std::vector<std::uint16_t> out;
    std::vector<std::uint8_t> tags;  // original positions, in the sorted order
  } cases[] = {
      {{}, {}, {}},
      {{7}, {7}, {0}},
      {{5, 3, 3, 1}, {1, 3, 3, 5}, {3, 1, 2, 0}},
      // No number yet (00FFh, FFFFh) sorts as its value; 8000h is not negative.
      {{0xFFFF, 0x8000, 0x7FFF, 0x00FF, 2}, {2, 0x00FF, 0x7FFF, 0x8000, 0xFFFF}, {4, 3, 2, 1, 0}},
      {{9, 9, 9}, {9, 9, 9}, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    ChannelNode* head = MakeList(c.in);
    std::vector<ChannelNode*> nodes;
    // Node addresses are noted before the sort. Since they must stay in place, a node pointer held
    // across a sort may show a different channel afterwards.
    for (ChannelNode* p = head->Next; p != nullptr; p = p->Next) nodes.push_back(p);
    SortChannelList(head);
    EXPECT_EQ(Numbers(head), c.out);
    EXPECT_EQ(Tags(head), c.tags);
    std::vector<ChannelNode*> after;
    for (ChannelNode* p = head->Next; p != nullptr; p = p->Next) after.push_back(p);
    EXPECT_EQ(after, nodes) << "the sort moves records, never nodes";
    DisposeChannelList(head);
  }
}

// The node passed in is the start and comes back as the match or, failing that, the node after
// which the number belongs. In 2, 5, 9 the number 7 gives the node of 5 from every start, so
// inserting behind the result keeps the list ascending.
TEST(FindChannelPosition, SearchesOutwardFromTheStartNode) {
  ChannelNode* head = MakeList({2, 5, 9});
  ChannelNode* n2 = Nth(head, 1);
  ChannelNode* n5 = Nth(head, 2);
  ChannelNode* n9 = Nth(head, 3);
  const struct {
    std::int16_t number;
    ChannelNode* start;
    ChannelNode* result;
    bool found;
  } cases[] = {
      {7, head, n5, false}, {7, n9, n5, false}, {7, n2, n5, false}, {7, n5, n5, false},
      {5, head, n5, true},  {5, n9, n5, true},  {9, n2, n9, true},  {2, n9, n2, true},
      {1, head, head, false}, {1, n9, head, false}, {10, head, n9, false}, {10, n2, n9, false},
      {3, n9, n2, false},   {3, n2, n2, false},
      // The head's 0 is no channel: 0 (and below) belongs right after the head, never "found".
      {0, head, head, false}, {0, n5, head, false}, {-1, head, head, false}, {-3, n9, head, false},
  };
  for (const auto& c : cases) {
    ChannelNode* node = c.start;
    // Seeded with the opposite of the expected answer, so a call that never writes found fails the
    // case.
    bool found = !c.found;
    FindChannelPosition(c.number, node, found);
    EXPECT_EQ(node, c.result) << "number " << c.number;
    EXPECT_EQ(found, c.found) << "number " << c.number;
  }
  DisposeChannelList(head);
}

TEST(FindChannelPosition, EmptyListGivesTheHead) {
  ChannelNode* head = MakeList({});
  // 0 is the telling value: it equals the head's own number and still must not count as found.
  for (std::int16_t number : {std::int16_t{7}, std::int16_t{0}, std::int16_t{9999}}) {
    ChannelNode* node = head;
    bool found = true;
    FindChannelPosition(number, node, found);
    EXPECT_EQ(node, head);
    EXPECT_FALSE(found);
  }
  DisposeChannelList(head);
}

TEST(FindChannelPosition, NumberIsSignedAgainstUnsignedChannelNumbers) {
  // A record with no number yet (FFFFh) lies above every number typed.
  ChannelNode* head = MakeList({3, 0xFFFF});
  ChannelNode* node = head;
  bool found = true;
  // Read as signed 16 bits, FFFFh would be -1 and the search would pass on to the second node.
  // Compared as 65535 it lies above 9999, so the answer is the node of 3.
  FindChannelPosition(9999, node, found);
  EXPECT_EQ(node, Nth(head, 1));
  EXPECT_FALSE(found);
  DisposeChannelList(head);
}

TEST(FormatChannelOptions, PositionsOfEachOption) {
  ChannelRecord off;
  {
    // The scope ends before the cases run; only the defaults need the type, and the base record is
    // copied from then on.
    RadioTypeScope scope(3);
    SetChannelDefaults(off);
  }
  // The lambdas capture nothing, so they convert to plain function pointers. Each case changes the
  // all-blank record, which shows that an option has a fixed column and does not shift when others
  // are absent. The digit behind T is 4 minus TonePair, so 3 prints T1 and 0 prints T4.
  const struct {
    void (*set)(ChannelRecord&);
    const char* text;
  } cases[] = {
      {[](ChannelRecord&) {}, "                "},
      {[](ChannelRecord& r) { r.OptionAOff = 0; }, "A               "},
      {[](ChannelRecord& r) { r.EmergencyOff = 0; }, " E              "},
      {[](ChannelRecord& r) { r.Sideband = 0; }, "   LU           "},
      {[](ChannelRecord& r) { r.Sideband = 1; }, "   L            "},
      {[](ChannelRecord& r) { r.SelcallOff = 0; }, "      S         "},
      {[](ChannelRecord& r) { r.ClarifierOff = 0; }, "        O       "},
      {[](ChannelRecord& r) { r.WhistleOff = 0; }, "          W     "},
      {[](ChannelRecord& r) { r.TwoToneOff = 0; r.TonePair = 3; }, "            T1  "},
      {[](ChannelRecord& r) { r.TwoToneOff = 0; r.TonePair = 2; }, "            T2  "},
      {[](ChannelRecord& r) { r.TwoToneOff = 0; r.TonePair = 1; }, "            T3  "},
      {[](ChannelRecord& r) { r.TwoToneOff = 0; r.TonePair = 0; }, "            T4  "},
      {[](ChannelRecord& r) { r.TwoToneOff = 1; r.TonePair = 0; }, "                "},
      {[](ChannelRecord& r) {
         // With every option on, the columns fill side by side without overlapping, and TonePair 1
         // gives T3. The last two columns stay blank.
         r.OptionAOff = r.EmergencyOff = r.SelcallOff = r.ClarifierOff = r.WhistleOff = 0;
         r.Sideband = 0;
         r.TwoToneOff = 0;
         r.TonePair = 1;
       },
       "AE LU S O W T3  "},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case keeps one setter's changes out of the next.
    ChannelRecord r = off;
    c.set(r);
    EXPECT_EQ(FormatChannelOptions(r), c.text);
  }
}

}  // namespace
}  // namespace promcore
