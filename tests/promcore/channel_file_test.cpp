// Channel files and their settings companions on mapped drives: the bytes written, loading
// with its merge by channel number and its limits, the settings taken from the companion,
// short and corrupt files, the file lists and the name test.
#include "promcore/channel_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos/attributes.h"
#include "platform/screen/keys.h"
#include "promcore/globals.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"
#include "tests/promcore/support/drives_fixture.h"

namespace promcore {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every field of one channel record, for building the record and its 27 file bytes apart.
struct Fields {
  // The members stand in file order, and the ten file bytes after this one are fill 1-2, chan 3-4,
  // rxKHz 5-6, rxHund 7, txKHz 8-9 and txHund 10, so that rest begins at byte 11 and the record
  // ends at 11 + 16 = 27.
  std::uint8_t lead = 0;
  std::uint16_t fill = 0xFFFF;
  std::uint16_t chan = 1;
  std::uint16_t rxKHz = 2000;
  std::uint8_t rxHund = 0;
  std::uint16_t txKHz = 0xFFFF;
  std::uint8_t txHund = 0xFF;
  std::array<std::uint8_t, 16> rest{};  // bytes 11 to 26
};

// The sixteen trailing bytes count up from the tag, so 0x10 gives 0x10 to 0x1F. No two of them are
// equal, and a byte that lands in its neighbour's field makes the comparison fail.
Fields Channel(std::uint16_t chan, std::uint16_t rxKHz, std::uint8_t rxHund, std::uint8_t tag) {
  Fields f;
  f.chan = chan;
  f.rxKHz = rxKHz;
  f.rxHund = rxHund;
  for (std::size_t i = 0; i < f.rest.size(); ++i) f.rest[i] = static_cast<std::uint8_t>(tag + i);
  return f;
}

// The record as it lies in a channel file: 16-bit fields low byte first.
Bytes FileBytes(const Fields& f) {
  // Bytes are split by shift and mask, so the expected file does not depend on the byte order of
  // the machine running the test: 2182 is 0x0886 and goes out as 86 08.
  Bytes b = {f.lead,
             static_cast<std::uint8_t>(f.fill & 0xFF), static_cast<std::uint8_t>(f.fill >> 8),
             static_cast<std::uint8_t>(f.chan & 0xFF), static_cast<std::uint8_t>(f.chan >> 8),
             static_cast<std::uint8_t>(f.rxKHz & 0xFF), static_cast<std::uint8_t>(f.rxKHz >> 8),
             f.rxHund,
             static_cast<std::uint8_t>(f.txKHz & 0xFF), static_cast<std::uint8_t>(f.txKHz >> 8),
             f.txHund};
  b.insert(b.end(), f.rest.begin(), f.rest.end());
  return b;
}

// Builds the same channel as FileBytes but through the record's named members, so a test can
// compare what was loaded without trusting the encoder it is testing.
ChannelRecord RecordOf(const Fields& f) {
  ChannelRecord r;
  r.LeadByte = f.lead;
  r.FillWord = f.fill;
  r.ChannelNumber = f.chan;
  r.RxKHz = f.rxKHz;
  r.RxHundredths = f.rxHund;
  r.TxKHz = f.txKHz;
  r.TxHundredths = f.txHund;
  // This table fixes which member each trailing byte belongs to: rest[0], file byte 11, is
  // BcdFrequencies and rest[15], file byte 26, is SpareF. Its order must follow the file, not the
  // record's declaration.
  std::uint8_t* const fields[] = {&r.BcdFrequencies, &r.EmergencyOff, &r.WhistleOff, &r.SpareA,
                                  &r.TxEnabled,      &r.ClarifierOff, &r.TwoToneOff, &r.SpareB,
                                  &r.TonePair,       &r.Sideband,     &r.SpareC,     &r.SpareD,
                                  &r.SelcallOff,     &r.OptionAOff,   &r.SpareE,     &r.SpareF};
  for (std::size_t i = 0; i < 16; ++i) *fields[i] = f.rest[i];
  return r;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The 22-byte companion: eight words high byte first, then SN, H, B, C, A, D.
Bytes SettingsBytes(const std::array<std::uint16_t, 8>& w, std::uint8_t sn, std::uint8_t h,
                    std::uint8_t b, std::uint8_t c, std::uint8_t a, std::uint8_t d) {
  Bytes out;
  // The words here go high byte first, the opposite of the channel records: 0x0102 is written as
  // 01 02. Eight words make 16 bytes and the six flags bring the total to 22.
  for (std::uint16_t v : w) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  }
  // The flags are not in alphabetical order: B and C come before A and D. Callers pass them in
  // this same order.
  out.insert(out.end(), {sn, h, b, c, a, d});
  return out;
}

// Apart from 0xFFFF each word has two different bytes, so a swapped byte order shows. 0x00FF and
// 0xFF00 are each other's swap, which also catches words that are exchanged.
const std::array<std::uint16_t, 8> kFilePairs = {0x0102, 0x0304, 0xA1B2, 0x0506,
                                                 0xFFFF, 0x1234, 0x00FF, 0xFF00};

// The code under test works on globals (WorkingList, RadioType, the options, the tone pairs and
// the change flags), so the helpers are mostly static and act on those globals rather than on
// members.
class ChannelFileTest : public promcore_test::DrivesFixture {
 protected:
  void SetUp() override {
    DrivesFixture::SetUp();
    Use(3);
    SetDefaultConfig();
    // Comes last, so that a TwoToneChanged or ConfigChanged found set in a test was set by that
    // test's own calls and not by the preparation above.
    ClearChangeFlags();
  }
  // SetRadioLimits takes no argument and works from the globals, so the type and OptionH have to
  // be stored before it is called. A test that changes the type goes through here to keep
  // RadioLimits in step.
  static void Use(std::uint8_t type) {
    RadioType = type;
    OptionH = false;
    SetRadioLimits();
  }
  static void Params(std::vector<const char*> args) {
    // Index 0 is the program name, so the first string a test passes becomes parameter one.
    args.insert(args.begin(), "promser");
    SetCommandLine(static_cast<int>(args.size()), args.data());
  }
  // WorkingList is a head node that carries no channel. The walk starts there and therefore also
  // works on an empty list, where the head itself is the last node.
  static ChannelNode* Append(const Fields& f) {
    ChannelNode* cur = WorkingList;
    while (cur->Next != nullptr) cur = cur->Next;
    // The call moves cur on to the node it has inserted. The record is filled in only afterwards;
    // before the call, cur is still the previous channel or the head.
    InsertChannelNode(cur, 1);
    cur->Record = RecordOf(f);
    return cur;
  }
  // Starts behind the head node and copies the records, so the result can be compared by value and
  // stays valid when the list is cleared afterwards.
  static std::vector<ChannelRecord> List() {
    std::vector<ChannelRecord> v;
    for (ChannelNode* n = WorkingList->Next; n != nullptr; n = n->Next) v.push_back(n->Record);
    return v;
  }
  // A file that cannot be opened also gives an empty vector. A test that expects an empty file
  // must therefore check separately that it exists.
  static Bytes ReadHost(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  void WriteHost(const std::string& path, const Bytes& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The window row that holds the text, 0 when none does.
  static int RowWith(const std::string& text) {
    // Rows are counted from 1, which leaves 0 free as the answer for a text that is nowhere on the
    // screen.
    for (int row = 1; row <= 23; ++row)
      if (WindowRow(row).find(text) != std::string::npos) return row;
    return 0;
  }
  static std::vector<std::string> Listed(const MenuRecord& m) {
    std::vector<std::string> v;
    // Menu items are counted from 1 to ItemCount; element 0 is not an item.
    for (int k = 1; k <= m.ItemCount; ++k) v.push_back(m.Items[static_cast<std::size_t>(k)]);
    return v;
  }
};

// ---- The companion's layout ----------------------------------------------------------------

TEST_F(ChannelFileTest, SettingsRecordHasBigEndianToneWordsThenSixFlagBytes) {
  ChannelSettingsRecord r;
  r.TwoTonePairs = kFilePairs;
  // The flags alternate in file order, 1 0 1 0 1 0, so exchanging two neighbours is noticed. A and
  // B are equal here; the save test below gives them different values.
  r.OptionSN = 1;
  r.OptionH = 0;
  r.OrderCodeFlagB = 1;
  r.OrderCodeFlagC = 0;
  r.OrderCodeFlagA = 1;
  r.OrderCodeFlagD = 0;
  const Bytes expected = SettingsBytes(kFilePairs, 1, 0, 1, 0, 1, 0);
  const ChannelSettingsBytes got = EncodeChannelSettings(r);
  EXPECT_EQ(Bytes(got.begin(), got.end()), expected);
  // Decoding starts from the hand-built bytes and not from the encoder's output, so an error made
  // the same way in both directions cannot cancel out.
  EXPECT_EQ(DecodeChannelSettings(std::span<const std::uint8_t, kChannelSettingsSize>(
                expected.data(), kChannelSettingsSize)),
            r);
}

TEST_F(ChannelFileTest, CompanionNameFollowsTheChannelExtension) {
  struct Case {
    std::string channel;
    std::string settings;
  } cases[] = {
      {"TEST.30", "TEST.GL0"},  {"TEST.30S", "TEST.GL1"}, {"TEST.30B", "TEST.GL2"},
      {"TEST.33", "TEST.GL3"},  {"TEST.33S", "TEST.GL4"}, {"low.30s", "low.GL1"},
      {"X.hf4", ""},            {"X.3AB", ""},            {"X.330", ""},
      {"NODOT", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SettingsFileName(c.channel), c.settings) << c.channel;
  // Type 5 has a channel extension, hf4, but no companion name, as the X.hf4 case above shows.
  const char* const ext[] = {"30", "30S", "30B", "33", "33S", "hf4"};
  for (std::uint8_t t = 0; t <= 5; ++t) EXPECT_EQ(ChannelFileExtension(t), ext[t]);
}

// ---- Saving --------------------------------------------------------------------------------

TEST_F(ChannelFileTest, SaveWritesEveryRecordInListOrderAndTheCompanion) {
  // The 16-bit values have unequal halves, so byte order is tested in each of them: 0xBEEF must
  // appear as EF BE and 0x1234 as 34 12.
  Fields a = Channel(12, 2182, 50, 0x10);
  a.txKHz = 0x1234;
  a.txHund = 7;
  a.fill = 0xBEEF;
  const Fields b = Channel(3, 0x5678, 99, 0x40);
  Append(a);
  Append(b);  // not in number order: the file keeps the list's order
  TwoTonePairs = kFilePairs;
  OptionSN = true;
  OptionH = true;
  OrderCodeFlagA = false;
  OrderCodeFlagB = true;
  OrderCodeFlagC = true;
  OrderCodeFlagD = false;
  // Starts as the opposite of the expected result, so the test fails if the call leaves it
  // untouched.
  bool stopped = true;
  SaveChannelFile(WorkingList, "TEST.33", stopped);
  EXPECT_FALSE(stopped);
  EXPECT_EQ(ReadHost(HostC("TEST.33")), Concat({FileBytes(a), FileBytes(b)}));
  EXPECT_EQ(ReadHost(HostC("TEST.GL3")), SettingsBytes(kFilePairs, 1, 1, 1, 1, 0, 0));
}

TEST_F(ChannelFileTest, EmptyListGivesAnEmptyChannelFileAndAWholeCompanion) {
  bool stopped = true;
  SaveChannelFile(WorkingList, "EMPTY.33", stopped);
  EXPECT_FALSE(stopped);
  ASSERT_TRUE(std::filesystem::exists(HostC("EMPTY.33")));
  // ReadHost could not tell an empty file from a missing one, hence the existence check first and
  // then the size. The settings do not depend on the channels and are still written in full.
  EXPECT_EQ(std::filesystem::file_size(HostC("EMPTY.33")), 0u);
  EXPECT_EQ(ReadHost(HostC("EMPTY.GL3")).size(), kChannelSettingsSize);
}

TEST_F(ChannelFileTest, BlankNameSavesAndLoadsNothing) {
  Append(Channel(1, 2000, 0, 1));
  bool stopped = true;
  // A blank name counts as no file at all: nothing is created and stopped comes back false, so the
  // caller sees no failure. Loading with it returns false and leaves the one channel in place.
  SaveChannelFile(WorkingList, " ", stopped);
  EXPECT_FALSE(stopped);
  EXPECT_TRUE(std::filesystem::is_empty(dirC_));
  EXPECT_FALSE(LoadChannelFile(WorkingList, " "));
  EXPECT_EQ(CountChannelNodes(WorkingList), 1);
}

TEST_F(ChannelFileTest, WorkDriveOfParameterOneHoldsBothFiles) {
  Params({"d:"});
  Append(Channel(1, 2000, 0, 1));
  bool stopped = true;
  SaveChannelFile(WorkingList, "TEST.33", stopped);
  EXPECT_TRUE(std::filesystem::exists(HostD("TEST.33")));
  EXPECT_TRUE(std::filesystem::exists(HostD("TEST.GL3")));
  EXPECT_FALSE(std::filesystem::exists(HostC("TEST.33")));
}

TEST_F(ChannelFileTest, ParameterThatIsNoWorkDriveLeavesFilesInTheCurrentDirectory) {
  // Parameter one is used only when it is a drive letter and a colon and nothing else, and x:
  // shows that this form alone is not enough. For a refused parameter the name stays bare, without
  // any drive.
  for (const char* p : {"x:", "d:foo", "dd", "..\\up"}) {
    Params({p});
    EXPECT_EQ(ChannelFilePath("TEST.33"), "TEST.33") << p;
  }
  Params({"E:"});
  EXPECT_EQ(ChannelFilePath("TEST.33"), "E:TEST.33");
}

TEST_F(ChannelFileTest, FailedSaveIsReportedAndKeepsTheOldFile) {
  const Bytes old = FileBytes(Channel(9, 3000, 0, 0x70));
  WriteHost(HostC("KEEP.33"), old);
  // The old contents must be on the disk before this, since the attribute then blocks writing.
  ASSERT_EQ(dos::setFileAttributes("C:\\KEEP.33", dos::faReadOnly), 0);
  Append(Channel(1, 2000, 0, 1));
  // The screen check and the key are set up ahead of the save, because SaveChannelFile returns
  // only once its message has been answered.
  At([&] {
    EXPECT_EQ(WindowText(2, 12, 45), " File access denied, hit a key to continue.. ");
    EXPECT_TRUE(SpanHasAttr(2, 12, 45, kInverseAttr));
  });
  Type(scr::kbEnter);
  bool stopped = false;
  SaveChannelFile(WorkingList, "KEEP.33", stopped);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(ReadHost(HostC("KEEP.33")), old);
  // The channel file is dealt with first, and its failure ends the save. Otherwise new settings
  // could end up beside old channels.
  EXPECT_FALSE(std::filesystem::exists(HostC("KEEP.GL3")));
  // Makes the file writable again so that the attribute does not outlast the test.
  dos::setFileAttributes("C:\\KEEP.33", 0);
}

// ---- Loading -------------------------------------------------------------------------------

TEST_F(ChannelFileTest, LoadMergesByChannelNumberAndTakesOnlyPairsAndOptionSN) {
  const Fields three = Channel(3, 2100, 0, 0x20);
  Append(three);
  Append(Channel(5, 2200, 0, 0x30));
  // Channel 5 is in both places with different contents: the file's 4000.25 kHz version must
  // replace the 2200 kHz one in the list. Channel 3 is only in the list and stays, and channel 7
  // is only in the file and is added.
  const Fields five = Channel(5, 4000, 25, 0x50);
  const Fields seven = Channel(7, 5000, 75, 0x60);
  WriteHost(HostC("MERGE.33"), Concat({FileBytes(five), FileBytes(seven)}));
  WriteHost(HostC("MERGE.GL3"), SettingsBytes(kFilePairs, 1, 1, 0, 1, 1, 1));
  // Each of these is the opposite of its byte in the file (H 1, B 0, C 1, A 1, D 1), so any flag
  // wrongly taken from the companion changes a value checked below.
  OptionH = false;
  OrderCodeFlagA = OrderCodeFlagC = OrderCodeFlagD = false;
  OrderCodeFlagB = true;

  EXPECT_TRUE(LoadChannelFile(WorkingList, "MERGE.33"));
  const std::vector<ChannelRecord> got = List();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], RecordOf(three));
  EXPECT_EQ(got[1], RecordOf(five));
  EXPECT_EQ(got[2], RecordOf(seven));
  // The third node is channel 7, the one the load had to create.
  EXPECT_EQ(WorkingList->Next->Next->Next->CreatedByEditor, 1);
  EXPECT_EQ(TwoTonePairs, kFilePairs);
  EXPECT_TRUE(OptionSN);
  EXPECT_FALSE(OptionH);
  EXPECT_TRUE(OrderCodeFlagB);
  EXPECT_FALSE(OrderCodeFlagA || OrderCodeFlagC || OrderCodeFlagD);
  // What the file brought in differs from the settings in memory: the next PROGRAM EPROM
  // writes it.
  EXPECT_TRUE(TwoToneChanged);
  EXPECT_TRUE(ConfigChanged);
}

TEST_F(ChannelFileTest, SettingsEqualToThoseInMemoryMarkNothingChanged) {
  WriteHost(HostC("SAME.33"), FileBytes(Channel(1, 2000, 0, 1)));
  // Only the pairs and OptionSN repeat what is in memory. The other five bytes are all 1 and must
  // not set a change flag, because loading does not use them.
  WriteHost(HostC("SAME.GL3"), SettingsBytes(TwoTonePairs, OptionSN ? 1 : 0, 1, 1, 1, 1, 1));
  EXPECT_TRUE(LoadChannelFile(WorkingList, "SAME.33"));
  EXPECT_FALSE(TwoToneChanged);
  EXPECT_FALSE(ConfigChanged);
}

TEST_F(ChannelFileTest, CapacityDecidesHowManyRecordsAreRead) {
  Use(3);  // 501 channels, numbered up to 9999
  ASSERT_EQ(RadioLimits.MaxChannels, 501);
  struct Case {
    int inList;
    std::size_t loaded;
    const char* message;  // first line of the warning, none when empty
  } cases[] = {
      {498, 3, ""},
      {499, 2, " There are too many channels in this file to add them all too the     "},
      {500, 0, " There are too many channels entered to add any more from a file,  "},
  };
  // Numbers 601 to 603 lie clear of the 1 to 500 already in the list, so no record replaces
  // another and each needs room of its own.
  WriteHost(HostC("MORE.33"), Concat({FileBytes(Channel(601, 2000, 0, 1)),
                                      FileBytes(Channel(602, 2000, 0, 1)),
                                      FileBytes(Channel(603, 2000, 0, 1))}));
  WriteHost(HostC("MORE.GL3"), SettingsBytes(kFilePairs, 0, 0, 0, 0, 0, 0));
  for (const Case& c : cases) {
    ClearChannelList(WorkingList);
    for (int k = 1; k <= c.inList; ++k) Append(Channel(static_cast<std::uint16_t>(k), 2000, 0, 1));
    const std::string first = c.message;
    if (!first.empty()) {
      At([&, first] {
        EXPECT_EQ(WindowText(4, 10, first.size()), first);
        EXPECT_TRUE(SpanHasAttr(4, 10, first.size(), kInverseAttr));
        EXPECT_NE(WindowRow(13).find("Hit a Key to Continue..."), std::string::npos);
      });
      Type(scr::kbEnter);
    }
    // True means that the file was read, not that channels were added: it is returned even in the
    // case where none is.
    EXPECT_TRUE(LoadChannelFile(WorkingList, "MORE.33"));
    EXPECT_EQ(CountChannelNodes(WorkingList), c.inList + c.loaded) << c.inList;
    // The settings come from the companion in every case.
    EXPECT_EQ(TwoTonePairs, kFilePairs);
    // Puts other pairs back in memory, so the next round cannot pass on values left over from this
    // one.
    SetDefaultConfig();
  }
}

TEST_F(ChannelFileTest, MissingCompanionIsReportedAndKeepsTheSettings) {
  const auto pairs = TwoTonePairs;
  // The short companion below is built with this byte as 0, so the true value shows that nothing
  // was taken from it.
  OptionSN = true;
  WriteHost(HostC("ALONE.33"), FileBytes(Channel(4, 2000, 0, 1)));
  WriteHost(HostC("SHORT.33"), FileBytes(Channel(6, 2000, 0, 1)));
  Bytes shortSettings = SettingsBytes(kFilePairs, 0, 0, 0, 0, 0, 0);
  // All eight words are still there and only the flags are cut off. The pairs must be left alone
  // even so: a companion is used whole or not at all.
  shortSettings.resize(16);  // OptionSN missing
  WriteHost(HostC("SHORT.GL3"), shortSettings);
  for (const char* name : {"ALONE.33", "SHORT.33"}) {
    At([&] {
      const int row = RowWith("IO error reading configuration file ! Hit return to continue..");
      EXPECT_NE(row, 0) << ScreenDump();
      if (row != 0) {
        EXPECT_EQ(WindowText(1, row, 10), "IO error r");
      }
    });
    // The other messages go on at any key, this one only at Return. The x has to be swallowed
    // without effect, and the empty key queue checked below shows that both keys were read.
    TypeText("x");  // only Return goes on
    Type(scr::kbEnter);
    EXPECT_TRUE(LoadChannelFile(WorkingList, name));
    EXPECT_EQ(keys_->pending(), 0u);
    EXPECT_EQ(TwoTonePairs, pairs);
    EXPECT_TRUE(OptionSN);
    EXPECT_FALSE(TwoToneChanged || ConfigChanged);
  }
  EXPECT_EQ(CountChannelNodes(WorkingList), 2);  // the channels were loaded all the same
}

TEST_F(ChannelFileTest, UnreadableChannelFileIsReportedAndChangesNothing) {
  Append(Channel(1, 2000, 0, 1));
  // A directory with a channel file's name does exist but cannot be opened as a file, which leads
  // to the access message instead of the one for a missing file.
  std::filesystem::create_directory(HostC("DIR.33"));
  const auto pairs = TwoTonePairs;
  struct Case {
    const char* name;
    std::string message;
  } cases[] = {
      {"GONE.33", " No file GONE.33 found, hit a key to continue.. "},
      {"DIR.33", " File access denied, hit a key to continue.. "},
  };
  for (const Case& c : cases) {
    At([&] { EXPECT_EQ(WindowText(2, 12, c.message.size()), c.message) << ScreenDump(); });
    Type(scr::kbEnter);
    EXPECT_FALSE(LoadChannelFile(WorkingList, c.name));
    EXPECT_EQ(CountChannelNodes(WorkingList), 1);
    EXPECT_EQ(TwoTonePairs, pairs);
    EXPECT_FALSE(OptionSN);
  }
}

TEST_F(ChannelFileTest, TornFileLoadsItsWholeRecordsAndReportsTheTailWithTheWholeName) {
  Append(Channel(1, 2000, 0, 1));
  const Fields two = Channel(2, 2100, 5, 0x20);
  const Fields three = Channel(3, 2200, 6, 0x40);
  struct Case {
    const char* name;
    // A tail of 22 or 1 bytes is less than the 27 of a whole record and must be reported. A tail
    // of 0 ends exactly on a record and must bring no message.
    std::size_t tail;  // bytes of the torn last record
  } cases[] = {{"TORNFILE.33", 22}, {"T.33", 1}, {"WHOLE.33", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearChannelList(WorkingList);
    Append(Channel(1, 2000, 0, 1));
    SetDefaultConfig();
    Bytes bytes = Concat({FileBytes(two), FileBytes(three), FileBytes(Channel(4, 2300, 7, 0x60))});
    // Cuts into the third record: with a tail of 22 the file has 2 * 27 + 22 = 76 bytes. Channel 4
    // must then never appear in the list, not even in part.
    bytes.resize(2 * kChannelRecordSize + c.tail);
    WriteHost(HostC(c.name), bytes);
    const std::string base = std::string(c.name).substr(0, std::string(c.name).find('.'));
    WriteHost(HostC(base + ".GL3"), SettingsBytes(kFilePairs, 1, 0, 0, 0, 0, 0));
    std::string first, second;
    if (c.tail != 0) {
      At([&] {
        // The lines are only stored here, while the message is on the screen, and are compared
        // after the load has returned.
        first = WindowText(1, 12, 77);
        second = WindowText(1, 13, 77);
        EXPECT_TRUE(SpanHasAttr(2, 13, std::string(c.name).size() + 1, kInverseAttr));
      });
      Type(scr::kbEnter);
    }
    EXPECT_TRUE(LoadChannelFile(WorkingList, c.name));
    EXPECT_EQ(keys_->pending(), 0u);
    if (c.tail != 0) {
      EXPECT_EQ(first, "  Read past end of file - possible incompatible file, hit a key to "
                       "continue..");
      // Two blanks, the name and the padding always make 77 columns: for TORNFILE.33 that is 2 +
      // 11 + 64. This proves that the name is shown whole and that the rest of the line is blank.
      EXPECT_EQ(second, "  " + std::string(c.name) + std::string(75 - std::string(c.name).size(), ' '));
    }
    EXPECT_EQ(List(), (std::vector<ChannelRecord>{RecordOf(Channel(1, 2000, 0, 1)), RecordOf(two),
                                                  RecordOf(three)}));
    // The companion is taken as for any file.
    EXPECT_EQ(TwoTonePairs, kFilePairs);
    EXPECT_TRUE(OptionSN);
  }
}

TEST_F(ChannelFileTest, RecordsNumberedOutsideTheRadioTypeAreReportedAndLeftOut) {
  struct Case {
    std::uint8_t type;
    std::vector<std::uint16_t> inFile;
    std::vector<std::uint16_t> loaded;
    std::string first;  // first line of the report, none when empty
  } cases[] = {
      {0, {0, 5, 100, 7, 0x00FF}, {5, 7},
       " The file NUMBERS.30 holds 3 channels numbered outside 1 to 99,"},
      {0, {99, 1}, {1, 99}, ""},
      {3, {10000, 0, 9999, 0xFFFF, 1}, {1, 9999},
       " The file NUMBERS.33 holds 3 channels numbered outside 1 to 9999,"},
      {3, {0}, {}, " The file NUMBERS.33 holds 1 channel numbered outside 1 to 9999,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    Use(c.type);
    ClearChannelList(WorkingList);
    const std::string name = "NUMBERS." + ChannelFileExtension(c.type);
    Bytes bytes;
    for (std::uint16_t n : c.inFile) {
      const Bytes rec = FileBytes(Channel(n, 4000, 0, 3));
      bytes.insert(bytes.end(), rec.begin(), rec.end());
    }
    WriteHost(HostC(name), bytes);
    WriteHost(HostC("NUMBERS." + SettingsFileExtension(c.type)),
              SettingsBytes(kFilePairs, 0, 0, 0, 0, 0, 0));
    std::string first, second;
    if (!c.first.empty()) {
      At([&] {
        first = WindowText(4, 10, c.first.size());
        second = WindowText(4, 11, 70);
        EXPECT_TRUE(SpanHasAttr(4, 10, c.first.size(), kInverseAttr));
        EXPECT_NE(WindowRow(12).find("Hit a Key to Continue..."), std::string::npos);
      });
      Type(scr::kbEnter);
    }
    EXPECT_TRUE(LoadChannelFile(WorkingList, name));
    EXPECT_EQ(keys_->pending(), 0u);
    // When no report is expected, first is still empty and so equals the empty text in the table.
    EXPECT_EQ(first, c.first);
    if (!c.first.empty()) {
      EXPECT_EQ(second.substr(0, 44), " which this transceiver type does not have. ");
    }
    std::vector<std::uint16_t> numbers;
    for (const ChannelRecord& r : List()) numbers.push_back(r.ChannelNumber);
    EXPECT_EQ(numbers, c.loaded);
  }
}

TEST_F(ChannelFileTest, FileOfTenMegabytesIsReadAsFarAsTheListTakesIt) {
  // 10 MB of records numbered 1, 2, 3, ... on a 4633 (501 channels): the warning that
  // the file holds more channels than fit, and the first 501 channels.
  const std::size_t records = 10u * 1024 * 1024 / kChannelRecordSize;
  Bytes bytes;
  bytes.reserve(records * kChannelRecordSize);
  for (std::size_t k = 0; k < records; ++k) {
    // The numbers run from 1 to 9999 and start again, so every one is within the type's range: k =
    // 9998 gives 9999 and k = 9999 gives 1. Only the capacity can then stop the load.
    const Bytes rec = FileBytes(Channel(static_cast<std::uint16_t>(k % 9999 + 1), 4000, 0, 3));
    bytes.insert(bytes.end(), rec.begin(), rec.end());
  }
  WriteHost(HostC("HUGE.33"), bytes);
  WriteHost(HostC("HUGE.GL3"), SettingsBytes(kFilePairs, 0, 0, 0, 0, 0, 0));
  At([&] {
    EXPECT_EQ(WindowText(4, 10, 70),
              " There are too many channels in this file to add them all too the     ");
  });
  Type(scr::kbEnter);
  EXPECT_TRUE(LoadChannelFile(WorkingList, "HUGE.33"));
  EXPECT_EQ(keys_->pending(), 0u);
  ASSERT_EQ(CountChannelNodes(WorkingList), 501);
  EXPECT_EQ(WorkingList->Next->Record.ChannelNumber, 1);

  // 10 MB of zeros: every record numbered 0, so none is loaded, and the report says so.
  ClearChannelList(WorkingList);
  // 10 MB is 10485760 bytes, that is 388361 records of 27 bytes and 13 bytes over. The file for
  // HUGE.33 was built from whole records and so has no such tail.
  WriteHost(HostC("ZERO.33"), Bytes(10u * 1024 * 1024, 0x00));
  WriteHost(HostC("ZERO.GL3"), SettingsBytes(kFilePairs, 0, 0, 0, 0, 0, 0));
  // Two messages follow each other in this load, first the count of numbers outside the range and
  // then the torn tail, so the checks and keys are queued in that order.
  At([&] {
    const std::string want =
        " The file ZERO.33 holds " + std::to_string(records) + " channels numbered outside";
    EXPECT_EQ(WindowText(4, 10, want.size()), want);
  });
  Type(scr::kbEnter);
  // 10 MB is no whole number of records either.
  At([&] { EXPECT_EQ(WindowText(2, 12, 22), " Read past end of file"); });
  Type(scr::kbEnter);
  EXPECT_TRUE(LoadChannelFile(WorkingList, "ZERO.33"));
  EXPECT_EQ(keys_->pending(), 0u);
  EXPECT_EQ(CountChannelNodes(WorkingList), 0);
}

TEST_F(ChannelFileTest, SavedFilesLoadBackIntoAnEmptyList) {
  Use(4);
  // The channels are appended in rising order, because loading sorts by number and the lists are
  // compared element by element.
  Append(Channel(1, 2000, 0, 0x11));
  Append(Channel(2, 3000, 1, 0x22));
  Append(Channel(40, 4000, 2, 0x33));
  const std::vector<ChannelRecord> saved = List();
  TwoTonePairs = kFilePairs;
  OptionSN = true;
  bool stopped = false;
  SaveChannelFile(WorkingList, "ROUND.33S", stopped);
  ClearChannelList(WorkingList);
  // Takes the saved pairs and OptionSN out of memory again, so that finding them afterwards proves
  // they came from the companion.
  SetDefaultConfig();
  EXPECT_TRUE(LoadChannelFile(WorkingList, "ROUND.33S"));
  EXPECT_EQ(List(), saved);
  EXPECT_EQ(TwoTonePairs, kFilePairs);
  EXPECT_TRUE(OptionSN);
}

// ---- File lists and the name test ----------------------------------------------------------

TEST_F(ChannelFileTest, ListsHoldTheFilesOfTheirSelectorSortedByName) {
  // Mixes upper and lower case, other radio types, a configuration file and an unrelated file.
  // Names are listed in capitals, the base padded to eight places and the extension to three, so
  // mid.30b appears as "MID     .30B".
  for (const char* n : {"ZED.30B", "ALPHA.30B", "mid.30b", "OTHER.30", "FOUR.33S", "CONF.GCF", "NOTE.TXT"})
    WriteHost(HostC(n), {});
  // Has a matching extension, but only files may be listed.
  std::filesystem::create_directory(HostC("DIR.30B"));
  Use(2);
  MenuRecord m;
  bool found = false;
  BuildFileList(kRadioTypeFiles, m, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(Listed(m), (std::vector<std::string>{" [ ALPHA   .30B ] ", " [ MID     .30B ] ",
                                                 " [ ZED     .30B ] "}));
  EXPECT_EQ(m.Title, "SELECT FILE");
  EXPECT_EQ(m.Mode, kMenuSelect);
  for (int k = 1; k <= kMaxHelpItems; ++k) {
    EXPECT_EQ(m.HelpCount[static_cast<std::size_t>(k)], 1);
    EXPECT_EQ(m.HelpLines[static_cast<std::size_t>(k)][1], " ");
  }

  BuildFileList(kAllChannelFiles, m, found);
  EXPECT_EQ(Listed(m), (std::vector<std::string>{" [ ALPHA   .30B ] ", " [ FOUR    .33S ] ",
                                                 " [ MID     .30B ] ", " [ OTHER   .30  ] ",
                                                 " [ ZED     .30B ] "}));
  Use(1);
  // The menu is the one just filled with five files. With no .30S file present, the call has to
  // set the count back to 0 as well as answer false.
  BuildFileList(kRadioTypeFiles, m, found);
  EXPECT_FALSE(found);
  EXPECT_EQ(m.ItemCount, 0);
}

TEST_F(ChannelFileTest, ChannelListsComeFromTheWorkDriveAndConfigurationListsFromParameterThree) {
  WriteHost(HostC("ONC.33"), {});
  WriteHost(HostC("ONC.GCF"), {});
  WriteHost(HostD("OND.33"), {});
  WriteHost(HostD("OND.GCF"), {});
  struct Case {
    std::vector<const char*> params;
    std::string channelFile;
    std::string configFile;
  } cases[] = {
      {{}, " [ ONC     .33  ] ", " [ ONC     .GCF ] "},
      {{"d:"}, " [ OND     .33  ] ", " [ ONC     .GCF ] "},
      {{"d:", "x.dat", "D"}, " [ OND     .33  ] ", " [ OND     .GCF ] "},
      {{"c:", "x.dat", "dee"}, " [ ONC     .33  ] ", " [ OND     .GCF ] "},
      {{"c:", "x.dat", "z:"}, " [ ONC     .33  ] ", " [ ONC     .GCF ] "},
  };
  for (const Case& c : cases) {
    Params(c.params);
    MenuRecord m;
    bool found = false;
    BuildFileList(kRadioTypeFiles, m, found);
    ASSERT_EQ(m.ItemCount, 1);
    EXPECT_EQ(m.Items[1], c.channelFile);
    BuildFileList(kGlobalConfigFiles, m, found);
    ASSERT_EQ(m.ItemCount, 1);
    EXPECT_EQ(m.Items[1], c.configFile);
  }
}

TEST_F(ChannelFileTest, ListStopsAtThreeHundredFiles) {
  // One file more than the list can hold, created in falling order so that the sorted result does
  // not simply follow the order of creation.
  for (int k = 301; k >= 1; --k) WriteHost(HostC("F" + std::to_string(k) + ".33"), {});
  MenuRecord m;
  bool found = false;
  BuildFileList(kAllChannelFiles, m, found);
  EXPECT_EQ(m.ItemCount, 300);
  // Items count from 1, so the range covers elements 1 to 300. The order is by text, where F10
  // comes before F2.
  EXPECT_TRUE(std::is_sorted(m.Items.begin() + 1, m.Items.begin() + 301));
  EXPECT_FALSE(std::filesystem::exists(HostC("SOWRK.$$$")));
}

TEST_F(ChannelFileTest, NameTestUsesTheSelectorsExtensionOnly) {
  WriteHost(HostC("TAKEN.33"), {});
  WriteHost(HostC("OTHER.30S"), {});
  Use(3);
  struct Case {
    const char* name;
    std::uint8_t selector;
    bool exists;
  } cases[] = {
      {"TAKEN.33", kRadioTypeFiles, true},   {"taken.33", kRadioTypeFiles, true},
      {"TAKEN", kRadioTypeFiles, true},      {"TAKE.33", kRadioTypeFiles, false},
      {"OTHER.33", kRadioTypeFiles, false},  {"OTHER.33", kAllChannelFiles, true},
      {"TAKEN.33", kGlobalConfigFiles, false},
  };
  for (const Case& c : cases) {
    // Starts out wrong on purpose, so a call that does not set the result cannot pass.
    bool exists = !c.exists;
    ChannelFileExists(c.name, c.selector, exists);
    // Without the conversion the selector, a byte, would be printed as a character.
    EXPECT_EQ(exists, c.exists) << c.name << " " << int(c.selector);
  }
}

}  // namespace
}  // namespace promcore
