/*
 * Checks ChannelStore's two channel lists by comparing whole 643-byte images, so a stray byte in a
 * flag, number, frequency or text shows up as well as a wrong getter result. The store is static,
 * and the fixture therefore rebuilds it before a test body runs. Tests then change list 0 through
 * the setters or load a hand-built image, and read the result back through getters or stored().
 * Slot numbers run from 0 to 15, where slot 15 is a spare that sorting, counting and the
 * uniqueness check leave out.
 */
#include "chanstore/channelstore.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The 643-byte image of a cleared list, built from the layout: flags empty=1, modified=0,
// sorted=0, then 16 slots of number 0, Tx and Rx FFFF/FF and empty texts.
Bytes clearedListImage() {
  Bytes b(643, 0);
  b[0] = 1;
  for (int s = 0; s < 16; ++s) {
    // Three flag bytes come first, then 40 bytes per slot: slot 2 starts at 3 + 2 * 40 = 83, and
    // slot 15 ends at byte 642.
    const std::size_t o = 3 + s * 40;
    // Bytes 2 to 7 of a slot hold Tx and Rx, three bytes apiece: a 16-bit kHz value and one byte
    // of hundredths.
    for (int i = 2; i < 8; ++i) b[o + i] = 0xFF;
  }
  return b;
}

// Writes one slot's fields into a list image at slot s, byte by byte.
void putSlot(Bytes& b, int s, std::uint16_t number, std::uint16_t txKHz, std::uint8_t txHund,
             std::uint16_t rxKHz, std::uint8_t rxHund, const char* sb, const char* em,
             const char* sc, const char* comment) {
  const std::size_t o = 3 + s * 40;
  // Words are stored low byte first whatever the host's byte order, so 0x0102 becomes 02 01.
  b[o + 0] = number & 0xFF;
  b[o + 1] = number >> 8;
  b[o + 2] = txKHz & 0xFF;
  b[o + 3] = txKHz >> 8;
  b[o + 4] = txHund;
  b[o + 5] = rxKHz & 0xFF;
  b[o + 6] = rxKHz >> 8;
  b[o + 7] = rxHund;
  // The copy takes the terminator along and leaves the rest of the field as it was. There is no
  // length check, so callers must keep to 3 characters for the three short texts and 19 for the
  // comment, or the text runs into the next field.
  std::memcpy(&b[o + 8], sb, std::strlen(sb) + 1);
  std::memcpy(&b[o + 12], em, std::strlen(em) + 1);
  std::memcpy(&b[o + 16], sc, std::strlen(sc) + 1);
  std::memcpy(&b[o + 20], comment, std::strlen(comment) + 1);
}

// Clears both lists and the swap flag, with no text residue left from earlier use.
void resetStore() {
  // The object exists for what its constructor does to the static state: it empties the version
  // text and undoes a swap. SwappedListsMapEveryAccessor ends with the lists swapped, so later
  // tests depend on this.
  ChannelStore fresh;
  const Bytes cleared = clearedListImage();
  for (std::int16_t list : {0, 1}) {
    // Loading the full image overwrites every byte of the list. clearList alone would not do,
    // because it leaves old characters behind the terminators and the byte-exact comparisons would
    // then depend on test order.
    ChannelStore::loadImage(cleared.data(), 643, list);
    ChannelStore::clearList(list);
  }
}

// Returns the list as storeImage writes it. The 0xAA filling makes a byte that was not written
// visible in a comparison, and room goes in as the space available and comes back as the bytes
// stored. The index passes through the swap mapping, so with swapped lists stored(0) shows the
// other list.
Bytes stored(std::int16_t list) {
  Bytes b(643, 0xAA);
  std::uint16_t room = 643;
  ChannelStore::storeImage(b.data(), room, list);
  EXPECT_EQ(room, 643);
  return b;
}

// Gives each test two cleared lists and an environment without DOMESTIC; its helpers work on list
// 0.
class ChannelStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("DOMESTIC");
    resetStore();
  }
  // Fills slots from 0 upwards and leaves the slots after the last number as they are, which after
  // SetUp means number 0.
  void setNumbers(std::initializer_list<int> numbers) {
    std::int16_t s = 0;
    for (int n : numbers) ChannelStore::setNumber(s++, 0, static_cast<std::int16_t>(n));
  }
  // Reads slots 0 to 14, the range that sorting covers. Starting from -1 lets a getter that writes
  // nothing stand out from a slot holding 0.
  std::vector<int> numbers() {
    std::vector<int> out;
    for (std::int16_t s = 0; s < 15; ++s) {
      std::int16_t n = -1;
      ChannelStore::getNumber(s, 0, n);
      out.push_back(n);
    }
    return out;
  }
};

// The byte comparison also covers the sorted flag, which is read here from the image rather than
// through an accessor.
TEST_F(ChannelStoreTest, ClearedListsAreEmptyUnmodifiedUnsortedWithInhibitFrequencies) {
  for (std::int16_t list : {0, 1}) {
    EXPECT_EQ(stored(list), clearedListImage());
    EXPECT_TRUE(ChannelStore::isEmpty(list));
    EXPECT_FALSE(ChannelStore::isModified(list));
    EXPECT_EQ(ChannelStore::countChannels(list), 0);
  }
  EXPECT_FALSE(ChannelStore::listsAreSwapped());
  EXPECT_STREQ(ChannelStore::softwareVersion(), "");
}

// Each setter on a cleared slot: storing the value already there, then a different one.
struct SetterCase {
  const char* name;
  std::function<void()> storeSame;
  // True for the frequencies: kNoFrequency is what a cleared slot already holds, so storing it is
  // no modification, yet it is not zero and so makes the list non-empty.
  bool sameIsNonEmpty;
  std::function<void()> storeOther;
  // True for the number alone, because sorting looks at numbers and a change to another field
  // cannot upset the order.
  bool otherClearsSorted;
};

// The three flags follow different rules: empty depends on the value stored, modified on whether
// it differs from the old one, and sorted on whether a number changed.
TEST_F(ChannelStoreTest, SettersTrackEmptyModifiedAndSortedFlags) {
  const std::vector<SetterCase> cases = {
      {"number 0", [] { ChannelStore::setNumber(0, 0, 0); }, false,
       [] { ChannelStore::setNumber(0, 0, 5); }, true},
      {"tx inhibit", [] { ChannelStore::setTx(0, 0, kNoFrequency); }, true,
       [] { ChannelStore::setTx(0, 0, {2000, 50}); }, false},
      {"rx inhibit", [] { ChannelStore::setRx(0, 0, kNoFrequency); }, true,
       [] { ChannelStore::setRx(0, 0, {2000, 0}); }, false},
      {"sideband", [] { ChannelStore::setSideband(0, 0, ""); }, false,
       [] { ChannelStore::setSideband(0, 0, "LU"); }, false},
      {"emergency", [] { ChannelStore::setEmergency(0, 0, ""); }, false,
       [] { ChannelStore::setEmergency(0, 0, "E"); }, false},
      {"selcall", [] { ChannelStore::setSelcall(0, 0, ""); }, false,
       [] { ChannelStore::setSelcall(0, 0, "S"); }, false},
      {"comment", [] { ChannelStore::setComment(0, 0, ""); }, false,
       [] { ChannelStore::setComment(0, 0, "Harbour"); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    resetStore();
    // The sorted flag is set through an image, since a cleared list starts with 0 there and a
    // setter that wrongly dropped the flag would go unnoticed.
    Bytes sortedFlag = clearedListImage();
    sortedFlag[2] = 1;
    ChannelStore::loadImage(sortedFlag.data(), 643, 0);  // empty=1, modified=0, sorted=1
    c.storeSame();
    EXPECT_EQ(ChannelStore::isEmpty(0), !c.sameIsNonEmpty);
    EXPECT_FALSE(ChannelStore::isModified(0));
    EXPECT_EQ(stored(0)[2], 1) << "sorted flag kept";
    c.storeOther();
    EXPECT_FALSE(ChannelStore::isEmpty(0));
    EXPECT_TRUE(ChannelStore::isModified(0));
    EXPECT_EQ(stored(0)[2], c.otherClearsSorted ? 0 : 1);
    // Storing the same non-empty value again marks nothing new.
    ChannelStore::clearModified(0);
    // Without the clearModified before it, the flag would still be set from the first call and the
    // check would prove nothing.
    c.storeOther();
    EXPECT_FALSE(ChannelStore::isModified(0));
  }
}

// Modified and empty are decided separately. {0, 0} differs from the cleared FFFF/FF, so the list
// is modified, but a zero value does not make it non-empty. One hundredth, {0, 1}, is enough to do
// so.
TEST_F(ChannelStoreTest, ZeroFrequencyIsStoredButCountsAsEmpty) {
  ChannelStore::setTx(0, 0, {0, 0});
  EXPECT_TRUE(ChannelStore::isEmpty(0));
  EXPECT_TRUE(ChannelStore::isModified(0));
  ChannelStore::setRx(0, 0, {0, 1});
  EXPECT_FALSE(ChannelStore::isEmpty(0));
}

// A field of n bytes keeps n - 1 characters: 19 of the comment's 20 and 3 of the sideband's 4. The
// buffers are filled with 'x' first, so the string comparison depends on the getter copying the
// terminator too.
TEST_F(ChannelStoreTest, TextSettersStoreBoundedTextsAndGettersCopyTheTerminator) {
  ChannelStore::setComment(3, 0, "A comment far longer than the field holds");
  char comment[20];
  std::memset(comment, 'x', sizeof comment);
  ChannelStore::getComment(3, 0, comment);
  EXPECT_STREQ(comment, "A comment far longe");
  ChannelStore::setSideband(3, 0, "LUXX");
  char sb[4] = {'x', 'x', 'x', 'x'};
  ChannelStore::getSideband(3, 0, sb);
  EXPECT_STREQ(sb, "LUX");
}

// clearSlot takes the list before the slot, the reverse of the setters.
TEST_F(ChannelStoreTest, ClearSlotMarksOnlyWhenAsked) {
  ChannelStore::clearSlot(0, 4, false);
  EXPECT_FALSE(ChannelStore::isModified(0));
  EXPECT_TRUE(ChannelStore::isEmpty(0));
  // Sets the sorted flag, so that the marking clearSlot below has something to take away. A marked
  // clear counts as a change of order, and the next sortList therefore does its work again and
  // returns true.
  ChannelStore::sortList(0);
  ChannelStore::clearSlot(0, 4, true);
  EXPECT_TRUE(ChannelStore::isModified(0));
  EXPECT_EQ(stored(0)[2], 0);
  EXPECT_TRUE(ChannelStore::sortList(0)) << "unsorted again";
}

// Clearing a text writes a terminator at its start and no more, so an image of a cleared list can
// differ from clearedListImage() while every getter returns an empty text.
TEST_F(ChannelStoreTest, ClearListLeavesTextResidueBehindTheTerminators) {
  ChannelStore::setNumber(0, 0, 4);
  ChannelStore::setComment(0, 0, "Pilot");
  ChannelStore::clearList(0);
  Bytes expected = clearedListImage();
  // Slot 0's comment starts at byte 3 + 20. Its 'P' has become zero, and "ilot" with its own
  // terminator is still there.
  std::memcpy(&expected[3 + 20], "\0ilot", 6);
  EXPECT_EQ(stored(0), expected);
  EXPECT_TRUE(ChannelStore::isEmpty(0));
  EXPECT_FALSE(ChannelStore::isModified(0));
  EXPECT_EQ(ChannelStore::countChannels(0), 0);
}

// sortList returns true when it sorted and false when the flag said there was nothing to do.
// Number 0 marks an empty slot and goes behind the real channels instead of in front of 1.
TEST_F(ChannelStoreTest, SortPutsEmptySlotsLastAndTrustsTheSortedFlag) {
  setNumbers({7, 0, 3, 0, 12, 1});
  EXPECT_TRUE(ChannelStore::sortList(0));
  EXPECT_EQ(numbers(), (std::vector<int>{1, 3, 7, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(ChannelStore::sortList(0)) << "already sorted";

  Bytes image = clearedListImage();
  image[2] = 1;  // flagged sorted, but not in order
  putSlot(image, 0, 9, 2000, 0, 0xFFFF, 0xFF, "", "", "", "");
  putSlot(image, 1, 2, 2100, 0, 0xFFFF, 0xFF, "", "", "", "");
  ChannelStore::loadImage(image.data(), 643, 0);
  // The numbers 9 and 2 are out of order, but the image's flag says sorted, so they stay as they
  // are. Whoever sets that flag answers for the order.
  EXPECT_FALSE(ChannelStore::sortList(0));
  EXPECT_EQ(numbers()[0], 9);
  EXPECT_EQ(numbers()[1], 2);
}

// Slot 15 holds number 1, the lowest in the list. Had it taken part in the sort, slot 0 would hold
// 1 rather than 4.
TEST_F(ChannelStoreTest, SortLeavesTheSpareSlotAlone) {
  setNumbers({5, 4});
  ChannelStore::setNumber(15, 0, 1);
  ChannelStore::sortList(0);
  std::int16_t spare = 0;
  ChannelStore::getNumber(15, 0, spare);
  EXPECT_EQ(spare, 1);
  EXPECT_EQ(numbers()[0], 4);
  EXPECT_EQ(ChannelStore::countChannels(0), 2) << "slot 15 holds no channel";
}

// Ascending order, except that 0 ranks behind any other number: 0 against 5 gives a positive
// result, 5 against 0 a negative one.
TEST_F(ChannelStoreTest, CompareChannelNumbers) {
  ChannelSlot a, b;
  struct Case { std::int16_t a, b; int sign; } cases[] = {
      {0, 0, 0}, {0, 5, 1}, {5, 0, -1}, {3, 7, -1}, {7, 3, 1}, {4, 4, 0}};
  for (const auto& c : cases) {
    a.number = c.a;
    b.number = c.b;
    const int r = ChannelStore::compareChannelNumbers(a, b);
    // Reduces the result to -1, 0 or 1, because a comparison function promises a sign and not a
    // size.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
}

// With sortFirst the list 9, 3, 7 becomes 3, 7, 9 before the search, so 7 is found at 1; without
// it, 7 is found at 2. A missing number gives an insertion position after sorting: 5 belongs at 1,
// in front of 7. With threshold 6, above 5, that position drops by one to 0. Position 15 means
// that no place was found among slots 0 to 14.
TEST_F(ChannelStoreTest, FindChannelPositions) {
  struct Case { std::uint16_t number; bool sortFirst; std::uint16_t threshold; int pos; bool found; };
  const Case cases[] = {
      {5, true, 1, 1, false},   // insertion in front of 7
      {5, true, 6, 0, false},   // threshold above the number: the position before
      {2, true, 6, 0, false},   // ... but not below 0
      {10, true, 1, 15, false},
      {0, true, 1, 0, false},
      {7, true, 1, 1, true},
      {7, false, 1, 2, true},
      {5, false, 1, 15, false},  // plain search
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    // A case with sortFirst reorders the list, so the next one needs the original order back.
    resetStore();
    setNumbers({9, 3, 7});
    // Starts with the opposite of the expected result, so findChannel must write the flag in both
    // outcomes.
    bool found = !c.found;
    EXPECT_EQ(ChannelStore::findChannel(c.number, found, c.sortFirst, c.threshold), c.pos);
    EXPECT_EQ(found, c.found);
  }
}

// A plain search must have no side effect on the list: 9 is still in slot 0 afterwards.
TEST_F(ChannelStoreTest, FindChannelWithoutSortingSearchesTheCurrentOrder) {
  setNumbers({9, 3, 7});
  bool found = false;
  EXPECT_EQ(ChannelStore::findChannel(7, found, false, 1), 2);
  EXPECT_TRUE(found);
  EXPECT_EQ(numbers()[0], 9) << "not sorted";
}

// The answer is false from the second occurrence on. A number that is absent, such as 8, counts as
// unique, so a true result does not mean that the channel exists.
TEST_F(ChannelStoreTest, UniqueNumber) {
  setNumbers({4, 6, 4});
  EXPECT_TRUE(ChannelStore::isUniqueNumber(6));
  EXPECT_TRUE(ChannelStore::isUniqueNumber(8));
  EXPECT_FALSE(ChannelStore::isUniqueNumber(4));
  ChannelStore::setNumber(15, 0, 6);  // the spare slot does not count
  EXPECT_TRUE(ChannelStore::isUniqueNumber(6));
}

// A swap moves no channel data; it changes which stored list the indexes 0 and 1 reach. The test
// writes through index 0 while swapped and then looks for the data under index 1 after swapping
// back.
TEST_F(ChannelStoreTest, SwappedListsMapEveryAccessor) {
  std::int16_t list = 0;
  ChannelStore::mapListIndex(list);
  EXPECT_EQ(list, 0);
  ChannelStore::swapLists();
  // The mapping exchanges 0 and 1 and passes other values through, so a bad index is still bad
  // afterwards and the range checks can reject it.
  for (auto [in, out] : {std::pair<std::int16_t, std::int16_t>{0, 1}, {1, 0}, {2, 2}, {-1, -1}}) {
    list = in;
    ChannelStore::mapListIndex(list);
    EXPECT_EQ(list, out);
  }
  ChannelStore::setNumber(2, 0, 11);
  ChannelStore::setComment(2, 0, "Alt");
  const Bytes seenAsMain = stored(0);
  EXPECT_EQ(ChannelStore::countChannels(0), 1);
  EXPECT_FALSE(ChannelStore::isEmpty(0));
  EXPECT_TRUE(ChannelStore::isEmpty(1));
  ChannelStore::swapLists();
  EXPECT_EQ(stored(1), seenAsMain) << "stored list 1 changed";
  EXPECT_EQ(stored(0), clearedListImage());
  EXPECT_EQ(ChannelStore::countChannels(0), 0);
  bool found = false;
  ChannelStore::swapLists();
  // findChannel takes no list index, yet it follows the swap: channel 11 sits in slot 2 of the
  // list that index 0 reaches now.
  EXPECT_EQ(ChannelStore::findChannel(11, found, false, 1), 2);
  EXPECT_TRUE(found);
}

TEST_F(ChannelStoreTest, LoadImageOverlaysBytesAndClearsTheFlags) {
  Bytes image = clearedListImage();
  image[0] = 1;  // flags in the image
  image[1] = 1;
  image[2] = 1;
  putSlot(image, 0, 0x0102, 0x1234, 56, 0xFFFF, 0xFF, "U", "", "S", "Bay");
  putSlot(image, 1, 3, 2500, 0, 3000, 10, "L", "E", "", "Two");

  // Whole image: taken with its flags.
  ChannelStore::setNumber(5, 0, 9);
  // The 9 put into slot 5 just before must vanish, since a full image replaces all slots.
  ChannelStore::loadImage(image.data(), 643, 0);
  EXPECT_EQ(stored(0), image);

  // Length 0 and lengths outside 0..643 only clear empty and modified.
  for (std::int16_t length : {0, 644, -1}) {
    SCOPED_TRACE(length);
    resetStore();
    // Sets modified first, so that its clearing can be seen. The image itself must not be copied
    // for these lengths, yet empty goes to 0 although the slots hold no channel.
    ChannelStore::setModified(0);
    ChannelStore::loadImage(image.data(), length, 0);
    Bytes expected = clearedListImage();
    expected[0] = 0;
    EXPECT_EQ(stored(0), expected);
  }

  // A partial image: the three flags, the first slot and part of the second.
  resetStore();
  // 58 bytes are the 3 flags, the 40 bytes of slot 0 and 15 bytes of slot 1, which end inside its
  // emergency text. Empty and modified are cleared before the bytes are laid over the list, so the
  // image's own flags win when they are part of it.
  ChannelStore::loadImage(image.data(), 58, 0);
  Bytes expected = clearedListImage();
  std::memcpy(expected.data(), image.data(), 58);
  EXPECT_EQ(stored(0), expected);
  ChannelFrequency tx;
  ChannelStore::getTx(0, 0, tx);
  EXPECT_EQ(tx, (ChannelFrequency{0x1234, 56}));
  std::int16_t n = 0;
  ChannelStore::getNumber(0, 0, n);
  EXPECT_EQ(n, 0x0102);
}

// A file can hold a text that fills its field completely. The getters must still return a
// terminated text, one character short of the field.
TEST_F(ChannelStoreTest, LoadedTextsWithoutTerminatorAreCutInsideTheirField) {
  Bytes image = clearedListImage();
  putSlot(image, 0, 1, 2000, 0, 0xFFFF, 0xFF, "", "", "", "");
  std::memset(&image[3 + 8], 'U', 4);      // sideband without terminator
  std::memset(&image[3 + 20], 'C', 20);    // comment without terminator
  ChannelStore::loadImage(image.data(), 643, 0);
  char comment[20];
  ChannelStore::getComment(0, 0, comment);
  EXPECT_EQ(std::string(comment), std::string(19, 'C'));
  char sideband[4];
  ChannelStore::getSideband(0, 0, sideband);
  EXPECT_STREQ(sideband, "UUU");
  const Bytes out = stored(0);
  // The zeros appear in the stored image too, at the last byte of the comment (39) and of the
  // sideband (11).
  EXPECT_EQ(out[3 + 39], 0);
  EXPECT_EQ(out[3 + 11], 0);
}

// A list is stored whole or not at all. With 642 bytes the buffer stays untouched and room becomes
// 0; with 700, room becomes 643, the bytes used.
TEST_F(ChannelStoreTest, StoreImageNeedsRoomForTheWholeList) {
  Bytes b(643, 0xAA);
  std::uint16_t room = 642;
  ChannelStore::storeImage(b.data(), room, 0);
  EXPECT_EQ(room, 0);
  EXPECT_EQ(b, Bytes(643, 0xAA));
  room = 700;
  ChannelStore::storeImage(b.data(), room, 0);
  EXPECT_EQ(room, 643);
  room = 700;
  ChannelStore::storeImage(b.data(), room, 2);
  EXPECT_EQ(room, 700) << "unknown list leaves room unchanged";
}

// Out-of-range indexes are ignored without an error, and output arguments keep the caller's value:
// hence the 77 and "untouched". Callers that need to know must check the index themselves.
TEST_F(ChannelStoreTest, IndexesOutOfRangeDoNothing) {
  const Bytes before0 = stored(0), before1 = stored(1);
  for (std::int16_t list : {-1, 2, 300}) {
    for (std::int16_t slot : {-1, 0, 16, 400}) {
      if (list >= 0 && list <= 1 && slot >= 0 && slot <= 15) continue;
      ChannelStore::setNumber(slot, list, 5);
      ChannelStore::setTx(slot, list, {2000, 0});
      ChannelStore::setComment(slot, list, "x");
      ChannelStore::clearSlot(list, slot, true);
      ChannelStore::applyStandardSettings(list, slot);
      std::int16_t n = 77;
      ChannelStore::getNumber(slot, list, n);
      EXPECT_EQ(n, 77);
      char text[20] = "untouched";
      ChannelStore::getComment(slot, list, text);
      EXPECT_STREQ(text, "untouched");
    }
    ChannelStore::setModified(list);
    ChannelStore::clearList(list);
    ChannelStore::loadImage(before0.data(), 643, list);
    // An unknown list is reported as not empty, although its channel count is 0.
    EXPECT_FALSE(ChannelStore::isEmpty(list));
    EXPECT_FALSE(ChannelStore::isModified(list));
    EXPECT_FALSE(ChannelStore::sortList(list));
    EXPECT_EQ(ChannelStore::countChannels(list), 0);
  }
  // Here the list is valid and the slot just outside 0 to 15, so a missing slot check would write
  // into a neighbouring field or list and show in the images below.
  for (std::int16_t slot : {-1, 16}) {
    ChannelStore::setNumber(slot, 0, 3);
    ChannelStore::clearSlot(0, slot, true);
  }
  EXPECT_EQ(stored(0), before0);
  EXPECT_EQ(stored(1), before1);
}

// setSlot and getSlot leave the number out in both directions: the slot keeps its 0 although the
// record says 42, and the record keeps its 99. Code that copies a channel must move the number
// with setNumber and getNumber.
TEST_F(ChannelStoreTest, SlotCopiesMoveEverythingButTheNumber) {
  ChannelSlot r;
  r.number = 42;
  r.tx = {7000, 25};
  r.rx = {7100, 0};
  std::strcpy(r.sideband, "L");
  std::strcpy(r.emergency, "E");
  std::strcpy(r.selcall, "S");
  std::strcpy(r.comment, "Coast station");
  ChannelStore::setSlot(r, 0, 3);
  std::int16_t n = -1;
  ChannelStore::getNumber(3, 0, n);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(ChannelStore::isModified(0));
  EXPECT_FALSE(ChannelStore::isEmpty(0));

  ChannelSlot back;
  back.number = 99;
  ChannelStore::getSlot(back, 0, 3);
  EXPECT_EQ(back.number, 99);
  EXPECT_EQ(back.tx, r.tx);
  EXPECT_EQ(back.rx, r.rx);
  EXPECT_STREQ(back.sideband, "L");
  EXPECT_STREQ(back.emergency, "E");
  EXPECT_STREQ(back.selcall, "S");
  EXPECT_STREQ(back.comment, "Coast station");

  // A record whose texts lack terminators is stored bounded.
  ChannelSlot raw;
  // Fills the fields to their last byte, so a plain string copy would read past them.
  std::memset(raw.comment, 'Z', sizeof raw.comment);
  std::memset(raw.selcall, 'S', sizeof raw.selcall);
  ChannelStore::setSlot(raw, 0, 4);
  char comment[20];
  ChannelStore::getComment(4, 0, comment);
  EXPECT_EQ(std::string(comment), std::string(19, 'Z'));
}

TEST_F(ChannelStoreTest, StandardSettingsFillTheOptionFieldsWithoutMarking) {
  StandardSettings saved = ChannelStore::standardSettings;
  std::strcpy(ChannelStore::standardSettings.sideband, "LUXY");  // only 3 characters go in
  std::strcpy(ChannelStore::standardSettings.emergency, "E");
  std::strcpy(ChannelStore::standardSettings.selcall, "");
  // Gives selcall a value first, so the empty standard text has something to overwrite. The flag
  // this sets is cleared again, or applyStandardSettings could not be shown to leave it alone.
  ChannelStore::setSelcall(1, 0, "S");
  ChannelStore::clearModified(0);
  ChannelStore::applyStandardSettings(0, 1);
  char sb[4], em[4], sc[4];
  ChannelStore::getSideband(1, 0, sb);
  ChannelStore::getEmergency(1, 0, em);
  ChannelStore::getSelcall(1, 0, sc);
  EXPECT_STREQ(sb, "LUX");
  EXPECT_STREQ(em, "E");
  EXPECT_STREQ(sc, "");
  EXPECT_FALSE(ChannelStore::isModified(0));
  // The settings are a static member and outlive the test, so the saved copy goes back.
  ChannelStore::standardSettings = saved;
}

// The text is cut to 29 characters, and constructing another ChannelStore empties it for all
// users, because the version is shared.
TEST_F(ChannelStoreTest, SoftwareVersionIsBounded) {
  ChannelStore::setSoftwareVersion("V1.23 of a transceiver with a very long name");
  EXPECT_EQ(std::string(ChannelStore::softwareVersion()).size(), 29u);
  ChannelStore fresh;
  EXPECT_STREQ(ChannelStore::softwareVersion(), "");
}

// The value is compared exactly, including case and trailing blanks, and an unset variable means
// the domestic model. It is looked up at the call, so a change of environment takes effect at
// once.
TEST(ChannelStoreModel, ExportModelOnlyForDomesticNoExactly) {
  struct Case { const char* value; bool exportModel; } cases[] = {
      {nullptr, false}, {"no", false}, {"NO ", false}, {"", false}, {"YES", false}, {"NO", true}};
  for (const auto& c : cases) {
    if (c.value == nullptr)
      unsetenv("DOMESTIC");
    else
      setenv("DOMESTIC", c.value, 1);
    EXPECT_EQ(ChannelStore::isExportModel(), c.exportModel) << (c.value ? c.value : "(unset)");
  }
  unsetenv("DOMESTIC");
}

}  // namespace
