// Global configuration files built byte by byte from the record layout: the record search, the
// placing of each record kind into the item being built, missing records and their error box,
// short, corrupt and overlong files, the drive of command-line parameter 3, and PROGRAM EPROM
// taking its settings records from a file chosen in the CHOOSE FILE list.
#include "promcore/global_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos/drives.h"
#include "platform/screen/keys.h"
#include "promcore/eprom_image.h"
#include "promcore/file_selection.h"
#include "promcore/globals.h"
#include "promcore/image_decode.h"
#include "promcore/image_verify.h"
#include "promcore/program_eprom.h"
#include "sim/samples/golden_image.h"
#include "tests/promcore/golden/image_fixture.h"
#include "tests/promcore/support/drives_fixture.h"
#include "tests/promcore/support/test_device.h"

namespace promcore {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One record as the layout has it: four 16h, the ID, L, a byte nobody reads, L data bytes.
Bytes GcfRecord(std::uint8_t id, const Bytes& data, std::uint8_t spare = 0x00) {
  // The length byte is the data size cut to 8 bits, so data may hold at most 255 bytes. The header
  // takes 7 bytes, which puts the first data byte at offset 7 of the record.
  Bytes r = {0x16, 0x16, 0x16, 0x16, id, static_cast<std::uint8_t>(data.size()), spare};
  r.insert(r.end(), data.begin(), data.end());
  return r;
}
// A record whose length byte says L whatever data follows.
Bytes GcfHeader(std::uint8_t id, std::uint8_t L) { return {0x16, 0x16, 0x16, 0x16, id, L, 0x00}; }

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Fill(std::size_t n, std::uint8_t fill) { return Bytes(n, fill); }

// Rising bytes give neighbouring positions different values, so a copy shifted by one byte shows
// up in a comparison. Values wrap after FFh.
Bytes Seq(std::uint8_t first, std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(first + i);
  return b;
}

// ---- The record search ----------------------------------------------------------------

TEST(GcfRecordSearch, FindsTheFirstMarkerWithTheId) {
  // matched says that four 16h and the ID were found; whole also needs the length byte, the spare
  // byte and all the data to lie inside the bytes. Ten zeros in front of a record give data offset
  // 10 + 7 = 17.
  const struct {
    const char* what;
    Bytes bytes;
    std::uint8_t id;
    bool matched, whole;
    std::size_t dataOffset;
    std::uint8_t length;
  } cases[] = {
      {"at the start", GcfRecord(5, {1, 2, 3}), 5, true, true, 7, 3},
      {"behind other bytes", Cat({Fill(10, 0x00), GcfRecord(7, {9, 9})}), 7, true, true, 17, 2},
      {"behind a record of another ID", Cat({GcfRecord(4, {1}), GcfRecord(6, {2, 3})}), 6, true,
       true, 15, 2},
      {"the first of two with the ID", Cat({GcfRecord(5, {1}), GcfRecord(5, {2, 2})}), 5, true,
       true, 7, 1},
      {"five 16h: the match starts at the second", Cat({{0x16}, GcfRecord(5, {8})}), 5, true, true,
       8, 1},
      {"length 0", GcfRecord(6, {}), 6, true, true, 7, 0},
      {"data ending at the last byte", GcfRecord(2, Fill(255, 0xAA)), 2, true, true, 7, 255},
      {"no record of the ID", Cat({GcfRecord(4, {1}), GcfRecord(6, {2})}), 5, false, false, 0, 0},
      {"three 16h only", {0x16, 0x16, 0x16, 0x05, 0x01, 0x00, 0x07}, 5, false, false, 0, 0},
      {"marker and ID without the length byte", {0x00, 0x16, 0x16, 0x16, 0x16, 0x05}, 5, true,
       false, 0, 0},
      {"header without the spare byte", {0x16, 0x16, 0x16, 0x16, 0x05, 0x00}, 5, true, false, 0,
       0},
      {"length past the end", Cat({GcfHeader(5, 10), Fill(9, 0x11)}), 5, true, false, 7, 10},
      {"nothing", {}, 5, false, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const GcfRecordSpan r = FindGlobalConfigRecord(c.bytes, c.id);
    EXPECT_EQ(r.matched, c.matched);
    EXPECT_EQ(r.whole, c.whole);
    // Offset and length carry meaning only for a whole record, so they are compared only there.
    if (c.whole) {
      EXPECT_EQ(r.dataOffset, c.dataOffset);
      EXPECT_EQ(r.length, c.length);
    }
  }
}

// ---- Reading a file -------------------------------------------------------------------

class GcfFileTest : public promcore_test::DrivesFixture {
 protected:
  // A key left over means that an expected box never came up. The chosen file name is a global and
  // is cleared here so that it does not reach the next test.
  void TearDown() override {
    EXPECT_EQ(keys_->pending(), 0u) << "the reader did not wait for every key typed";
    GlobalConfigFile.clear();
    promcore_test::DrivesFixture::TearDown();
  }
  // Binary mode keeps the record bytes unchanged, and trunc drops the rest of a longer file
  // written earlier under the same name.
  void WriteFileD(const std::string& name, const Bytes& bytes) {
    std::ofstream f(HostD(name), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The item as the reader leaves it: 255 bytes filled with EEh beforehand.
  struct Result {
    bool found = false;
    // 99h is a marker: if it is still there after a read, the reader did not touch the length.
    std::uint8_t L = 0x99;
    Bytes item = Bytes(kGcfItemLimit, 0xEE);
  };
  static Result Read(const std::string& path, std::uint8_t id, std::uint8_t start) {
    Result r;
    ReadGlobalConfigRecord(r.item, r.found, path, id, start, r.L);
    return r;
  }
  // Call this before the read: the reader waits for a key while its box is up, so the screen check
  // and the key must already be queued.
  void ExpectNotFoundBox(std::uint8_t id) {
    // The check runs after this function has returned, so the ID is captured by value.
    At([=] {
      EXPECT_EQ(WindowText(10, 11, 56), " Error in Global Configuration File or Record Not Found ");
      // The fixed text is 40 characters long and the ID adds its own digits, so a one-digit ID
      // reads 41 columns.
      EXPECT_EQ(WindowText(10, 12, 40 + std::to_string(id).size()),
                " Using default settings for Record ID = " + std::to_string(id));
    });
    Type(scr::kbSpace);
  }
};

TEST_F(GcfFileTest, EachRecordKindIsPlacedFromItsStartByte) {
  // The five loose 16h run into the marker of record 4, so the search meets nine in a row and must
  // match the last four before the ID. The second record 5, with 3 bytes, must lose to the first
  // with 21, whose spare byte of FFh must have no effect.
  WriteFileC("SITE.GCF", Cat({Fill(3, 0x00), GcfRecord(2, Seq(0x20, 40)), Fill(5, 0x16),
                             GcfRecord(4, Seq(0x40, 19)), GcfRecord(5, Seq(0x50, 21), 0xFF),
                             GcfRecord(6, Seq(0x60, 8)), GcfRecord(7, Seq(0x70, 2)),
                             GcfRecord(5, Seq(0x90, 3))}));
  const struct {
    std::uint8_t id, start;
    std::size_t count;
    std::uint8_t first;
  } cases[] = {{2, 31, 40, 0x20}, {4, 17, 19, 0x40}, {5, 1, 21, 0x50}, {6, 1, 8, 0x60},
               {7, 1, 2, 0x70}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.id));
    const Result r = Read("SITE.GCF", c.id, c.start);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.L, c.count);
    // The start byte counts from 1. Record 2 starts at 31, so its 40 bytes fill indexes 30 to 69
    // and everything around them must still be EEh.
    Bytes want(kGcfItemLimit, 0xEE);
    const Bytes data = Seq(c.first, c.count);
    std::copy(data.begin(), data.end(), want.begin() + (c.start - 1));
    EXPECT_EQ(r.item, want);
  }
}

// A missing record must be told apart from a record of length 0, so the caller's length and item
// both have to keep their earlier values.
TEST_F(GcfFileTest, MissingRecordShowsTheBoxAndLeavesItemAndLengthAlone) {
  WriteFileC("SITE.GCF", Cat({GcfRecord(2, Seq(1, 34)), GcfRecord(5, Seq(1, 5))}));
  ExpectNotFoundBox(7);
  const Result r = Read("SITE.GCF", 7, 1);
  EXPECT_FALSE(r.found);
  EXPECT_EQ(r.L, 0x99);
  EXPECT_EQ(r.item, Bytes(kGcfItemLimit, 0xEE));
}

TEST_F(GcfFileTest, BrokenFilesCountAsMissingRecords) {
  // This record is 7 + 6 = 13 bytes long. Behind 4995 bytes it would end at byte 5008, past the
  // 5000 bytes the reader takes in.
  const Bytes good = GcfRecord(5, Seq(0x30, 6));
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"shorter than a header", {0x16, 0x16, 0x16}},
      {"header cut after the ID", {0x16, 0x16, 0x16, 0x16, 0x05}},
      {"length running past the end", Cat({GcfHeader(5, 200), Seq(1, 50)})},
      {"length one past the end", Cat({GcfHeader(5, 7), Seq(1, 6)})},
      {"record behind the first 5000 bytes", Cat({Fill(5000, 0x00), good})},
      {"record across the 5000th byte", Cat({Fill(4995, 0x00), good})},
      {"a broken first record hides a later good one", Cat({GcfHeader(5, 250), Fill(10, 0), good})},
      {"ID in the wrong place", {0x16, 0x16, 0x16, 0x16, 0x00, 0x05, 0x01, 0x00}},
  };
  // The cases share one file name and each write replaces the last. Every round queues its own
  // box, since each broken file must report itself and leave length and item alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileC("BAD.GCF", c.bytes);
    ExpectNotFoundBox(5);
    const Result r = Read("BAD.GCF", 5, 1);
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.L, 0x99);
    EXPECT_EQ(r.item, Bytes(kGcfItemLimit, 0xEE));
  }
  // A record that ends on the 5000th byte is still read.
  WriteFileC("EDGE.GCF", Cat({Fill(5000 - good.size(), 0x00), good}));
  // The filler is 5000 - 13 = 4987 bytes, so the last data byte is exactly the 5000th and the
  // record counts as whole.
  const Result r = Read("EDGE.GCF", 5, 1);
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.L, 6);
}

TEST_F(GcfFileTest, RecordTooShortForItsDataIsAnErrorOfTheFile) {
  const struct {
    std::uint8_t id, L, start;
    bool found;
  } cases[] = {
      {2, 0, 31, false}, {2, 30, 31, false}, {2, 31, 31, true},  // 30 bytes are the program's
      {4, 0, 17, false}, {4, 16, 17, false}, {4, 17, 17, true},  // 16 bytes are the program's
      {5, 0, 1, false},  {5, 1, 1, true},    {7, 0, 1, false},
      {6, 0, 1, true},  // a selnac record of length 0 means: no selnac record
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " of length " + std::to_string(c.L));
    WriteFileC("SHORT.GCF", Cat({GcfRecord(c.id, Seq(0x41, c.L)), Fill(3u * 1024 * 1024, 0x00)}));
    if (!c.found) {
      const std::string reason =
          " The record's length " + std::to_string(c.L) + " leaves no room for its data. ";
      At([reason] { EXPECT_EQ(WindowText(10, 13, reason.size()), reason); });
      ExpectNotFoundBox(c.id);
    }
    const Result r = Read("SHORT.GCF", c.id, c.start);
    EXPECT_EQ(r.found, c.found);
    EXPECT_EQ(r.L, c.found ? c.L : 0x99);
  }
}

TEST_F(GcfFileTest, DataNeverRunsPastTheItem) {
  WriteFileC("BIG.GCF", GcfRecord(2, Seq(0x01, 250)));
  // The item is 255 bytes: from byte 30 on only 225 of the 250 data bytes fit.
  Result r = Read("BIG.GCF", 2, 31);
  ASSERT_TRUE(r.found);
  // The length returned is the one in the record, 250, and not the 225 bytes that were copied. A
  // caller that walks the item by this length must keep to the item's size itself.
  EXPECT_EQ(r.L, 250);
  EXPECT_EQ(Bytes(r.item.begin() + 30, r.item.end()), Seq(0x01, 225));
  // A smaller item inside a larger buffer: nothing behind it changes.
  Bytes buffer(100, 0xEE);
  bool found = false;
  std::uint8_t L = 0;
  // The span covers 40 of the 100 bytes, so from index 30 on there is room for 10 data bytes.
  // Bytes 40 to 99 belong to the caller and must stay EEh.
  ReadGlobalConfigRecord(std::span<std::uint8_t>(buffer.data(), 40), found, "BIG.GCF", 2, 31, L);
  EXPECT_TRUE(found);
  EXPECT_EQ(L, 250);
  EXPECT_EQ(Bytes(buffer.begin() + 30, buffer.begin() + 40), Seq(0x01, 10));
  EXPECT_EQ(Bytes(buffer.begin() + 40, buffer.end()), Bytes(60, 0xEE));
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 30), Bytes(30, 0xEE));
}

TEST_F(GcfFileTest, NoFileChosenReadsNothingAndSaysNothing) {
  const Result r = Read("", 2, 31);  // would wait for a key if it showed the box
  EXPECT_FALSE(r.found);
  EXPECT_EQ(r.L, 0x99);
  // With no file chosen the length functions fall back without a box: 0 for record 6 and 6 for
  // record 7.
  GlobalConfigFile.clear();
  EXPECT_EQ(GcfSelnacLength(), 0);
  EXPECT_EQ(GcfResponseLength(), 6);
  std::uint8_t L = 7;
  Bytes item(255, 0);
  // A false result leaves the length at 7, so callers can set their default before the call.
  EXPECT_FALSE(ReadChosenGlobalConfig(5, 1, item, L));
  EXPECT_EQ(L, 7);
}

TEST_F(GcfFileTest, ChosenFileThatCannotBeOpenedIsReportedNotPassedOverSilently) {
  ExpectNotFoundBox(4);
  Result r = Read("GONE.GCF", 4, 17);
  EXPECT_FALSE(r.found);
  // A directory under the chosen name exists but cannot be read as a file, and it must end in the
  // same box as a missing one.
  std::filesystem::create_directory(HostC("DIR.GCF"));
  ExpectNotFoundBox(5);
  r = Read("DIR.GCF", 5, 1);
  EXPECT_FALSE(r.found);
}

TEST_F(GcfFileTest, ReadFailureAfterTheOpenEndsTheProgram) {
  // Reading the start of a process's memory file fails with an I/O error.
  dos::mapDrive('E', "/proc/self");
  std::uint8_t L = 0;
  bool found = false;
  Bytes item(255, 0);
  // The statement runs in a child process, so the exit with code 161 does not end the test run
  // itself. Unlike a file that cannot be opened, a failing read shows no box and does not return.
  EXPECT_EXIT(ReadGlobalConfigRecord(item, found, "E:MEM", 5, 1, L),
              testing::ExitedWithCode(161), "Runtime error 161");
}

TEST_F(GcfFileTest, LengthsOfTheSelnacAndResponseRecords) {
  WriteFileC("SITE.GCF", Cat({GcfRecord(6, Seq(1, 10)), GcfRecord(7, Seq(1, 4))}));
  GlobalConfigFile = "SITE.GCF";
  // Both functions return the length byte of their record in the chosen file. The file is
  // rewritten several times below and the results follow it, so they must read it afresh on each
  // call.
  EXPECT_EQ(GcfSelnacLength(), 10);
  EXPECT_EQ(GcfResponseLength(), 4);
  WriteFileC("SITE.GCF", GcfRecord(6, {}));
  EXPECT_EQ(GcfSelnacLength(), 0);  // found, no box, but no data
  ExpectNotFoundBox(7);
  // The missing record gives the built-in length of 6 after its box has been answered.
  EXPECT_EQ(GcfResponseLength(), 6);
  WriteFileC("SITE.GCF", GcfRecord(7, Seq(1, 8)));
  ExpectNotFoundBox(6);
  // A missing record 6 gives 0 just as an empty one does; the box is the only difference.
  EXPECT_EQ(GcfSelnacLength(), 0);
  EXPECT_EQ(GcfResponseLength(), 8);
}

TEST_F(GcfFileTest, ChosenFileIsReadFromTheDriveOfParameterThree) {
  // Both drives hold a file of the same name with different data and lengths, so the bytes read
  // show which drive was used.
  WriteFileC("SITE.GCF", GcfRecord(5, {0xC0}));
  WriteFileD("SITE.GCF", GcfRecord(5, {0xD0, 0xD1}));
  GlobalConfigFile = "SITE.GCF";
  Bytes item(255, 0);
  std::uint8_t L = 0;
  ASSERT_TRUE(ReadChosenGlobalConfig(5, 1, item, L));
  EXPECT_EQ(L, 1);
  EXPECT_EQ(item[0], 0xC0);

  const char* argv[] = {"promser", "c:", "eprom.dat", "d:"};
  // Entry 0 is the program name, so "d:" is parameter 3. The chosen name holds no drive and stays
  // the same; only the parameter moves the read from C to D.
  SetCommandLine(4, argv);
  ASSERT_TRUE(ReadChosenGlobalConfig(5, 1, item, L));
  EXPECT_EQ(L, 2);
  EXPECT_EQ(item[0], 0xD0);
  EXPECT_EQ(item[1], 0xD1);
}

// ---- PROGRAM EPROM with a chosen file -------------------------------------------------

// The fixture's virtual clock starts at 1 January 2000, 12:00:00.
const golden::Stamp kNow{2000, 1, 1, 12, 0, 0};

class GcfProgramTest : public promcore_test::ImageFixture {
 protected:
  void SetUp() override {
    chooser_ = ChooseGlobalConfigFile;
    reader_ = ReadGlobalConfig;
    ImageFixture::SetUp();
    char templ[] = "/tmp/promgcf-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    dir_ = templ;
    dos::mapDrive('C', dir_);
    dos::setCurrentDrive(3);
    dos::changeDirectory("C:\\");
  }
  void TearDown() override {
    EXPECT_EQ(keys_->pending(), 0u) << "keys left unread";
    GlobalConfigFile.clear();
    ChooseGlobalConfigFile = chooser_;
    ReadGlobalConfig = reader_;
    dos::resetDrivesFromEnvironment();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    ImageFixture::TearDown();
  }
  void WriteFile(const std::string& name, const Bytes& bytes) {
    std::ofstream f(dir_ + "/" + name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // PROGRAM EPROM with its settings records read from the file chosen in the CHOOSE FILE list.
  void ChooseFromTheFileList() {
    ChooseGlobalConfigFile = &FileOperations;
    InstallGlobalConfigReader();
  }
  void Program() {
    ProgramFailed = false;
    ProgramEprom(ProgramFailed);
    ASSERT_FALSE(ProgramFailed) << ScreenDump();
  }
  // Answers with Space, in turn, the box that names each record of `ids` whose built-in bytes
  // are used; `reason`, where given, is the line below the record's ID for each (22 columns).
  void AnswerTheDefaultSettingsBoxes(std::initializer_list<int> ids,
                                     std::string (*reason)(int) = nullptr) {
    for (int id : ids) {
      At([this, id, reason] {
        EXPECT_EQ(WindowText(10, 12, 41), " Using default settings for Record ID = " +
                                              std::to_string(id)) << ScreenDump();
        if (reason != nullptr) {
          EXPECT_EQ(WindowText(10, 13, 22), reason(id));
        }
      });
      Type(scr::kbSpace);
    }
  }
  // The image in the buffer, byte for byte.
  void ExpectImage(const golden::Image& want) {
    const golden::Image got(ImageBuffer, ImageBuffer + golden::kImageSize);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "image byte " << i;
  }
  void ReadIn(const golden::Golden& g, const golden::Image& image) {
    UseModel(g.model);
    Load(image);
    bool failed = false;
    ASSERT_EQ(VerifyEpromImage(failed, false), 0) << ScreenDump();
    bool chain = true;
    DecodeEpromImage(false, false, chain);
    ImageVerified = ImageLoaded = true;
  }

  GlobalConfigChooser chooser_ = nullptr;
  GlobalConfigReader reader_ = nullptr;
  std::string dir_;
};

TEST_F(GcfProgramTest, ChosenFileSuppliesTheSettingsRecords) {
  // The file's records need item sizes 34, 19 and 5: bytes in front of the image header hold them.
  const golden::Golden g = golden::Golden4633();
  golden::Image image = g.image;
  image[31] = 34;
  image[41] = 19;
  image[42] = 5;
  golden::SealAt(image, g.fillerAt, 0x4633);
  ReadIn(g, image);

  // General: item length 34, so 4 of the 34 data bytes follow the order and serial numbers.
  WriteFile("SITE.GCF",
            Cat({Fill(12, 0x00), GcfRecord(2, Cat({{0xA1, 0xA2, 0xA3, 0xA4}, Fill(30, 0x5A)})),
                 GcfRecord(4, Cat({{0xB1, 0xB2, 0xB3}, Fill(16, 0x5B)})),
                 GcfRecord(5, {0xC1, 0xC2, 0xC3, 0xC4, 0xC5}), Fill(3, 0x16),
                 GcfRecord(6, {0xD1, 0xD2, 0xD3, 0xD4}), GcfRecord(7, {0xE1, 0xE2}),
                 GcfRecord(5, {0x99})}));
  ChooseFromTheFileList();
  At([&] {
    EXPECT_EQ(WindowText(1, 1, 11), "CHOOSE FILE");
    EXPECT_NE(ScreenDump().find("SITE    .GCF"), std::string::npos) << ScreenDump();
  });
  Type(scr::kbEnter);
  ASSERT_NO_FATAL_FAILURE(Program());
  EXPECT_EQ(GlobalConfigFile, "SITE.GCF");
  EXPECT_TRUE(GlobalConfigInUse);
  EXPECT_EQ(testdev::device().programs, 1);

  golden::AppendedRecords e{image, g.endOfChain, g.lastHeader};
  // The EPROM's own order and serial number stay.
  Bytes general =
      golden::GeneralItem(golden::k4633, golden::kGoldenOrder, golden::kGoldenSerial, 0x7B);
  general.resize(34);
  std::copy_n(Bytes{0xA1, 0xA2, 0xA3, 0xA4}.begin(), 4, general.begin() + 30);
  e.Record(2, 31, 1, general);
  Bytes tone = golden::TwoToneItem({1344, 1894, 1262, 1894, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
  tone.resize(19);
  std::copy_n(Bytes{0xB1, 0xB2, 0xB3}.begin(), 3, tone.begin() + 16);
  e.Record(4, 41, 1, tone);
  e.Record(5, 42, 1, {0xC1, 0xC2, 0xC3, 0xC4, 0xC5});
  e.Record(6, golden::kSelnacSizeAt, 2, {0xD1, 0xD2, 0xD3, 0xD4});
  const std::size_t filler = e.StampHistory(g.historyAt, kNow);
  e.Record(7, golden::kResponseSizeAt, 1, {0xE1, 0xE2});
  e.End();
  golden::SealAt(e.img, static_cast<std::uint16_t>(filler), 0x4633);

  ASSERT_NO_FATAL_FAILURE(ExpectImage(e.img));
  EXPECT_EQ(golden::WordSum(golden::Image(ImageBuffer, ImageBuffer + golden::kImageSize)), 0x4633);
}

TEST_F(GcfProgramTest, FileWithoutTheRecordsGivesTheBoxesAndTheBuiltInBytes) {
  const golden::Golden g = golden::Golden4633();
  ReadIn(g, g.image);
  WriteFile("EMPTY.GCF", Fill(64, 0x00));
  ChooseFromTheFileList();
  Type(scr::kbEnter);
  // One box for each record asked for: general, two tone, selcall, selnac, then the response
  // record's length and the response record itself.
  AnswerTheDefaultSettingsBoxes({2, 4, 5, 6, 7, 7});
  ASSERT_NO_FATAL_FAILURE(Program());

  ExpectImage(golden::Golden4633WithBuiltInSettings(kNow));
}

TEST_F(GcfProgramTest, RecordsOfLengthZeroGiveTheBoxesAndTheBuiltInBytes) {
  const golden::Golden g = golden::Golden4633();
  ReadIn(g, g.image);
  WriteFile("ZERO.GCF", Cat({GcfRecord(2, {}), GcfRecord(4, {}), GcfRecord(5, {}),
                             GcfRecord(7, {})}));
  ChooseFromTheFileList();
  Type(scr::kbEnter);
  // General, two tone and selcall are too short; selnac is missing; the response record's
  // length is asked for, then the record itself.
  AnswerTheDefaultSettingsBoxes({2, 4, 5, 6, 7, 7}, [](int id) {
    return id == 6 ? std::string(22, ' ') : std::string(" The record's length 0");
  });
  ASSERT_NO_FATAL_FAILURE(Program());

  ExpectImage(golden::Golden4633WithBuiltInSettings(kNow));
}

TEST_F(GcfProgramTest, RecordWhoseItemSizeTheEpromLacksIsNamedAndTheOthersAreProgrammed) {
  // The 4633 image holds the item sizes 35, 20 and 2 but no byte of 19: the selcall record
  // of the file (the length of a 4630's) cannot go in; the file's other records can. Three
  // megabytes behind the records change nothing.
  const golden::Golden g = golden::Golden4633();
  ReadIn(g, g.image);
  // L of records 2 and 4 is the whole item's length: 5 and 4 of their data bytes are used.
  WriteFile("SITE.GCF", Cat({GcfRecord(2, Cat({{0xFF, 0xFF, 0x00, 0x79, 0xA5}, Fill(30, 0x5A)})),
                             GcfRecord(4, Cat({{0xB1, 0xB2, 0xB3, 0xB4}, Fill(16, 0x5B)})),
                             GcfRecord(5, Seq(0xC0, 19)),
                             GcfRecord(6, {0xD1, 0xD2}), GcfRecord(7, Seq(0xE0, 6)),
                             Fill(3u * 1024 * 1024, 0x00)}));
  ChooseFromTheFileList();
  Type(scr::kbEnter);
  At([&] {
    EXPECT_EQ(WindowText(10, 11, 56), " Error in Global Configuration File or Record Not Found ")
        << ScreenDump();
    EXPECT_EQ(WindowText(10, 12, 41), " Using default settings for Record ID = 5");
    EXPECT_EQ(WindowText(10, 13, 59), " This EPROM holds no item size of 19 bytes for its length. ");
  });
  Type(scr::kbSpace);
  ASSERT_NO_FATAL_FAILURE(Program());
  EXPECT_EQ(keys_->pending(), 0u);

  golden::AppendedRecords e{g.image, g.endOfChain, g.lastHeader};
  Bytes general =
      golden::GeneralItem(golden::k4633, golden::kGoldenOrder, golden::kGoldenSerial, 0x7B);
  std::copy_n(Bytes{0xFF, 0xFF, 0x00, 0x79, 0xA5}.begin(), 5, general.begin() + 30);
  e.Record(2, golden::kGeneralSizeAt, 1, general);
  Bytes tone = golden::TwoToneItem({1344, 1894, 1262, 1894, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
  std::copy_n(Bytes{0xB1, 0xB2, 0xB3, 0xB4}.begin(), 4, tone.begin() + 16);
  e.Record(4, golden::kTwoToneSizeAt, 1, tone);
  e.Record(5, golden::kSelcallSizeAt, 1, golden::SelcallItem(golden::k4633));
  e.Record(6, golden::kSelnacSizeAt, 1, {0xD1, 0xD2});
  const std::size_t filler = e.StampHistory(g.historyAt, kNow);
  e.Record(7, golden::kResponseSizeAt, 3, Seq(0xE0, 6));
  e.End();
  golden::SealAt(e.img, static_cast<std::uint16_t>(filler), 0x4633);
  ExpectImage(e.img);
}

}  // namespace
}  // namespace promcore
