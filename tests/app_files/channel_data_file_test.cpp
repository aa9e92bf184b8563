/*
 * Checks how a channel list travels between the in-memory store and its file on disk: the bytes a
 * save produces, what a load puts back, which input is turned away and what a failed save leaves
 * behind. The store is static, so tests put data into it, call ChannelListFile, and then compare
 * the host file or the store's raw image with bytes built separately by dataFile. A file is 685
 * bytes: two of magic, a 40-byte comment, and the 643-byte list image, which therefore starts at
 * offset 42.
 */
#include "app/channel_data_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/dos/files.h"
#include "tests/app_files/files_fixture.h"

namespace kmfiles {
namespace {

class ChannelDataFileTest : public FilesTest {
 protected:
  // Main list: channel 7 at 2,182.50 kHz with Rx 2,500.00, sideband "L", comment "Port"; the
  // comment field of slot 0 first held a longer text whose tail stays behind the terminator.
  static void fillMainList() {
    // The order of these two calls matters: "Port" and its terminator overwrite bytes 0 to 4 only,
    // so "ur master" survives from byte 5 on.
    ChannelStore::setComment(0, 0, "Harbour master");
    ChannelStore::setComment(0, 0, "Port");
    ChannelStore::setNumber(0, 0, 7);
    ChannelStore::setTx(0, 0, ChannelFrequency{2182, 50});
    ChannelStore::setRx(0, 0, ChannelFrequency{2500, 0});
    ChannelStore::setSideband(0, 0, "L");
    ChannelStore::setNumber(1, 0, 3);
    ChannelStore::setTx(1, 0, ChannelFrequency{4125, 0});
    ChannelStore::setSelcall(1, 0, "S");
  }
  // The file-side twin of fillMainList: the byte comparisons hold only while both describe the
  // same two slots, so change them together.
  static std::vector<SlotBytes> mainListSlots() {
    SlotBytes a;
    a.number = 7;
    a.txKHz = 2182;
    a.txHundredths = 50;
    a.rxKHz = 2500;
    a.rxHundredths = 0;
    a.sideband = "L";
    // The explicit length keeps the text from ending at the embedded zero: 4 characters, the
    // terminator and 9 bytes of residue make 14.
    a.comment = std::string("Port\0ur master", 14);
    SlotBytes b;
    b.number = 3;
    b.txKHz = 4125;
    b.txHundredths = 0;
    b.selcall = "S";
    return {a, b};
  }
  // Zeroes the buffer first, so a short text is padded to the full field. Input of 40 bytes or
  // more is cut at 40 and leaves no terminator.
  static void setComment(char (&buf)[40], const std::string& raw) {
    std::memset(buf, 0, sizeof buf);
    std::memcpy(buf, raw.data(), std::min(raw.size(), sizeof buf));
  }
};

TEST_F(ChannelDataFileTest, WrittenFileHasTheLayoutByteForByte) {
  fillMainList();
  // Guards the flag check at the end: without a set flag beforehand, finding it clear after the
  // write would prove nothing.
  ASSERT_TRUE(ChannelStore::isModified(0));
  char comment[40];
  // The comment buffer goes into the header as it is, residue behind the terminator included.
  setComment(comment, std::string("Survey boat\0old", 15));
  ASSERT_EQ(ChannelListFile::write("C:\\DATA\\BOAT.kvm", 0, comment), 0);

  // Flags as they were at the moment of writing: not empty, modified, not sorted.
  const Bytes expected = dataFile(std::string("Survey boat\0old", 15), mainListSlots(), 0, 1, 0);
  ASSERT_EQ(expected.size(), 685u);
  EXPECT_EQ(readHostBytes("DATA/BOAT.kvm"), expected);
  // The image was taken before the flag was cleared, so the file says modified while the store no
  // longer does.
  EXPECT_FALSE(ChannelStore::isModified(0));
}

TEST_F(ChannelDataFileTest, CommentWithoutTerminatorIsTerminatedInTheField) {
  char comment[40];
  std::memset(comment, 'C', sizeof comment);
  ASSERT_EQ(ChannelListFile::write("C:\\DATA\\FULL.KVM", 0, comment), 0);
  const Bytes bytes = readHostBytes("DATA/FULL.KVM");
  ASSERT_EQ(bytes.size(), 685u);
  // The comment field covers bytes 2 to 41. Of the 40 characters offered, 39 are kept and the last
  // byte gives way to the terminator.
  EXPECT_EQ(std::string(bytes.begin() + 2, bytes.begin() + 41), std::string(39, 'C'));
  EXPECT_EQ(bytes[41], 0);
}

TEST_F(ChannelDataFileTest, LoadRestoresEverySlotResidueAndFlags) {
  std::vector<SlotBytes> slots = mainListSlots();
  SlotBytes last;  // slot 15 is stored with the list too
  // The text starts with its terminator, so it reads as empty; only a comparison of raw bytes can
  // show that "hidden" was kept.
  last.comment = std::string("\0hidden", 7);
  slots.resize(16);
  slots[15] = last;
  const Bytes file = dataFile("Marine set", slots, 0, 1, 1);
  char comment[40];
  setComment(comment, "before");
  ASSERT_TRUE(ChannelListFile::load(file, comment));
  EXPECT_STREQ(comment, "Marine set");
  // Bytes 10 to 39 must be zero as well, because the whole field is replaced and not just the text
  // up to its terminator.
  for (std::size_t i = std::strlen("Marine set"); i < sizeof comment; ++i) EXPECT_EQ(comment[i], 0);
  // The store's image is the file's list, byte for byte.
  EXPECT_EQ(listImage(0), Bytes(file.begin() + 42, file.end()));
  std::int16_t number = 0;
  ChannelStore::getNumber(0, 0, number);
  EXPECT_EQ(number, 7);
  ChannelFrequency tx;
  ChannelStore::getTx(0, 0, tx);
  EXPECT_EQ(tx, (ChannelFrequency{2182, 50}));
  EXPECT_TRUE(ChannelStore::isModified(0));  // the file manager clears it after loading
}

TEST_F(ChannelDataFileTest, WriteThenLoadRoundTripsAndSavesTheListShownWhileSwapped) {
  fillMainList();
  ChannelStore::swapLists();  // the stored alternate list (empty) is now list 0 ...
  ChannelStore::setNumber(4, 0, 12);  // ... and gets a channel of its own
  const Bytes shown = listImage(0);
  char comment[40];
  setComment(comment, "Swapped");
  ASSERT_EQ(ChannelListFile::write("C:\\DATA\\SWAP.KVM", 0, comment), 0);
  const Bytes bytes = readHostBytes("DATA/SWAP.KVM");
  EXPECT_EQ(Bytes(bytes.begin() + 42, bytes.end()), shown);

  // Brings the filled main list back as list 0, so the load has something different to overwrite.
  ChannelStore::swapLists();
  char loaded[40];
  ASSERT_TRUE(ChannelListFile::load(bytes, loaded));
  EXPECT_STREQ(loaded, "Swapped");
  std::int16_t number = 0;
  ChannelStore::getNumber(4, 0, number);
  EXPECT_EQ(number, 12);
  ChannelStore::getNumber(0, 0, number);
  // Slot 0 held channel 7 before the load. Zero shows that a load replaces the whole list and does
  // not merge into it.
  EXPECT_EQ(number, 0);
}

TEST_F(ChannelDataFileTest, FilesThatAreNotChannelDataAreRefusedAndChangeNothing) {
  // Each refused case is derived from this valid file or built the same way, so it differs in
  // length or magic alone. The lengths step around both limits: 41 and 42 bytes at the header, 684
  // and 686 at the full file.
  const Bytes good = dataFile("Good", mainListSlots());
  Bytes lowerMagic = good;
  lowerMagic[0] = 'k';
  lowerMagic[1] = 'm';
  Bytes longer = good;
  longer.push_back(0);
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty file", {}},
      {"41 bytes with the magic", Bytes(good.begin(), good.begin() + 41)},
      {"header only", Bytes(good.begin(), good.begin() + 42)},
      {"100 bytes with the magic", Bytes(good.begin(), good.begin() + 100)},
      {"one byte short", Bytes(good.begin(), good.end() - 1)},
      {"one byte long", longer},
      {"2048 bytes", [&] { Bytes b = good; b.resize(2048); return b; }()},
      {"magic in lower case", lowerMagic},
      {"foreign file", dataFile("Good", mainListSlots(), 0, 0, 0, "MZ")},
  };
  // The list is filled beforehand so that a refusal which emptied it would be noticed.
  fillMainList();
  const Bytes before = listImage(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    char comment[40];
    setComment(comment, "Current");
    EXPECT_FALSE(ChannelListFile::load(c.bytes, comment));
    EXPECT_STREQ(comment, "Current");
    EXPECT_EQ(listImage(0), before);
  }
}

TEST_F(ChannelDataFileTest, LoadedTextsAreBoundedByTheirFields) {
  // A file written elsewhere: a 40-character file comment and a slot whose texts fill their
  // fields without a terminator.
  SlotBytes s;
  s.number = 1;
  s.txKHz = 8000;
  s.txHundredths = 0;
  s.sideband = "LUXX";
  s.comment = std::string(20, 'Z');
  const Bytes file = dataFile(std::string(40, 'Q'), {s});
  char comment[40];
  ASSERT_TRUE(ChannelListFile::load(file, comment));
  // strnlen stops at the end of the buffer, so a missing terminator gives a failed comparison, not
  // a read past the array.
  EXPECT_EQ(std::string(comment, strnlen(comment, sizeof comment)), std::string(39, 'Q'));
  char text[20];
  ChannelStore::getComment(0, 0, text);
  // A length below the field size means a terminator was found inside it, although the file's 20
  // characters left no room for one.
  EXPECT_LT(strnlen(text, sizeof text), sizeof text);
  char sideband[4];
  ChannelStore::getSideband(0, 0, sideband);
  EXPECT_LT(strnlen(sideband, sizeof sideband), sizeof sideband);
}

// The return value and the accepted flag are separate answers: zero means that reading succeeded,
// while accepted tells whether the content was channel data. A file of the wrong size thus gives 0
// and false.
TEST_F(ChannelDataFileTest, ReadTakesAnOpenFile) {
  writeHost("DATA/BOAT.KVM", dataFile("Boat", mainListSlots()));
  writeHost("DATA/BIG.KVM", Bytes(3000, 'K'));
  dos::File f;
  ASSERT_EQ(f.open("C:\\DATA\\BOAT.KVM", dos::OpenMode::Read), 0);
  char comment[40] = "Current";
  bool accepted = false;
  EXPECT_EQ(ChannelListFile::read(f, comment, accepted), 0);
  EXPECT_TRUE(accepted);
  EXPECT_STREQ(comment, "Boat");
  f.close();

  const Bytes before = listImage(0);
  ASSERT_EQ(f.open("C:\\DATA\\BIG.KVM", dos::OpenMode::Read), 0);
  EXPECT_EQ(ChannelListFile::read(f, comment, accepted), 0);
  EXPECT_FALSE(accepted);
  // The name from the first read is still there, so a refused file leaves the caller's comment
  // alone.
  EXPECT_STREQ(comment, "Boat");
  EXPECT_EQ(listImage(0), before);
}

TEST_F(ChannelDataFileTest, SavingReplacesTheFileUnderTheNameItHas) {
  writeHost("DATA/BOAT.KVM", dataFile("Old"));
  fillMainList();
  char comment[40] = "New";
  ASSERT_EQ(ChannelListFile::write("C:\\DATA\\boat.kvm", 0, comment), 0);
  EXPECT_EQ(readHostBytes("DATA/BOAT.KVM"), dataFile("New", mainListSlots(), 0, 1, 0));
  // DOS names ignore case, so the save must reuse the existing host file. A second file differing
  // only in case would show up here.
  EXPECT_FALSE(std::filesystem::exists(host("DATA/boat.kvm")));
}

TEST_F(ChannelDataFileTest, FailedWriteLeavesTheOldFileAndTheModifiedFlag) {
  const Bytes old = dataFile("Old", mainListSlots());
  writeHost("DATA/TEMPLATE.KVM", old);
  makeReadOnly("DATA/TEMPLATE.KVM");
  fillMainList();
  char comment[40] = "New";
  // DOS error 5 is access denied; the 3 expected further down is path not found.
  EXPECT_EQ(ChannelListFile::write("C:\\DATA\\TEMPLATE.KVM", 0, comment), 5);
  EXPECT_EQ(readHostBytes("DATA/TEMPLATE.KVM"), old);
  EXPECT_TRUE(ChannelStore::isModified(0));
  // A directory that does not exist.
  EXPECT_EQ(ChannelListFile::write("C:\\NOWHERE\\BOAT.KVM", 0, comment), 3);
  EXPECT_TRUE(ChannelStore::isModified(0));
  // Nothing else was left in the data directory.
  int files = 0;
  for (const auto& p : std::filesystem::directory_iterator(host("DATA"))) {
    (void)p;
    ++files;
  }
  // Only TEMPLATE.KVM may remain, so a failed save must not leave a partial or temporary file next
  // to it.
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace kmfiles
