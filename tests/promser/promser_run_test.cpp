// promser from its command line to its end on the headless screen, with a golden EPROM image
// as the data file in binary and in Intel HEX form: READ EPROM, PROGRAM EPROM, READ EPROM
// again, EXIT PROGRAM; an Intel HEX data file that is only read, and one behind a symbolic
// link.
#include "ma1000/promser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "platform/dos/fatal.h"
#include "platform/dos/files.h"
#include "platform/screen/keys.h"
#include "promcore/channel_list.h"
#include "promcore/eprom_data_file.h"
#include "promcore/globals.h"
#include "tests/ma1000/support/promser_fixture.h"
#include "sim/samples/golden_image.h"

namespace ma1000 {
namespace {

using promser_test::Bytes;
using promser_test::HexText;
using promser_test::ParseHexText;
using promser_test::Pattern;

class PromserRunTest : public promser_test::PromserFixture {
 protected:
  void SetUp() override {
    PromserFixture::SetUp();
    WriteFile("PROMSER.EXE", {0x4D, 0x5A});
    dos::DateTime t;
    t.day = 2;
    t.month = 3;
    t.year = 1996;
    ASSERT_EQ(dos::setFileTime("C:\\PROMSER.EXE", dos::packDosDate(t), dos::packDosTime(t)), 0);
  }
  void TearDown() override {
    dos::runProgramEndHooks();
    PromserFixture::TearDown();
  }
  int Run(std::vector<std::string> args) {
    const std::string self = Host("PROMSER.EXE");
    std::vector<const char*> argv{self.c_str()};
    for (const auto& a : args) argv.push_back(a.c_str());
    return PromserMain(static_cast<int>(argv.size()), argv.data());
  }
  // Main menu: from item `from` to item `to` with Right, then Return.
  void Pick(int from, int to) {
    for (int k = from; k != to; k = k % 10 + 1) Type(scr::kbRight);
    Type(scr::kbEnter);
  }
  // The EPROM Information screen of READ EPROM with `later` programming dates listed.
  void ExpectInformation(const golden::Golden& g, int later) {
    At([this, &g, later] {
      EXPECT_EQ(WindowText(30, 4, 20), " EPROM Information. ") << ScreenDump();
      EXPECT_EQ(WindowText(29, 8, golden::GoldenIdent(g.model).texts[2].size()),
                golden::GoldenIdent(g.model).texts[2]);
      EXPECT_EQ(WindowText(10, 14, 20), "Channels were progra");
      for (int i = 1; i <= later; ++i)
        EXPECT_EQ(WindowText(25, 14 + i, 4), (i < 10 ? " " : "") + std::to_string(i) + "  ") << i;
      EXPECT_EQ(WindowText(25, 15 + later, 4), "    ");
      EXPECT_EQ(WindowText(20, 22, 37), " Hit any key to return to main menu. ");
    });
    TypeText("k");
  }
  // Banner, radio type (moves in the SELECT TCVR TYPE menu), then the items of the run.
  void Script(std::vector<std::uint16_t> radioKeys, const golden::Golden& g) {
    Type(scr::kbEnter);
    for (auto k : radioKeys) Type(k);
    Type(scr::kbEnter);
    Pick(1, 3);  // READ EPROM
    ExpectInformation(g, 1);
    Pick(3, 4);  // PROGRAM EPROM
    At([this] {
      EXPECT_EQ(WindowText(10, 11, 36), "Programming Completed Successfully !") << ScreenDump();
    });
    TypeText("\r");
    Pick(4, 3);  // READ EPROM: the file again, with the new date
    ExpectInformation(g, 2);
    Pick(3, 10);  // EXIT PROGRAM
  }
  static Bytes Buffer() {
    return Bytes(promcore::ImageBuffer, promcore::ImageBuffer + promcore::kImageSize);
  }
};

struct RunCase {
  const char* name;
  golden::Model model;
  std::vector<std::uint16_t> radioKeys;
  bool hex;
  std::vector<std::string> args;
  const char* file;
  bool colonFirst = false;  // a binary whose first byte is ':'
};

TEST_F(PromserRunTest, ReadProgramReadAgainAndExitOnTheDataFile) {
  const RunCase cases[] = {
      {"4633, 64 KB binary eprom.dat", golden::k4633, {scr::kbDown}, false, {}, "eprom.dat"},
      {"4633, 64 KB Intel HEX eprom.dat", golden::k4633, {scr::kbDown}, true, {}, "eprom.dat"},
      {"4630, 32 KB Intel HEX named", golden::k4630, {scr::kbRight}, true, {"c:", "r4630.hex"},
       "r4630.hex"},
      {"4633, 64 KB binary whose lower half begins with ':'", golden::k4633, {scr::kbDown}, false,
       {}, "eprom.dat", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const golden::Golden g = golden::GoldenFor(c.model);
    const bool whole64 = !golden::Is32K(c.model);
    Bytes binary = g.image;
    if (whole64) {
      binary = Pattern(32768, 50);  // the transceiver's half
      binary.insert(binary.end(), g.image.begin(), g.image.end());
    }
    if (c.colonFirst) binary[0] = ':';
    if (c.hex)
      WriteText(c.file, HexText(binary, 16));
    else
      WriteFile(c.file, binary);
    promcore::DataFileIsHex = 0;

    Script(c.radioKeys, g);
    EXPECT_EQ(Run(c.args), 0);
    EXPECT_EQ(keys_->pending(), 0u);

    Bytes now = ReadFile(c.file);
    if (c.hex) {
      const std::string text(now.begin(), now.end());
      ASSERT_TRUE(ParseHexText(text, now)) << text.substr(0, 200);
      if (!whole64) now.resize(32768);
      EXPECT_EQ(text.substr(text.size() - 13), ":00000001FF\r\n");
    }
    ASSERT_EQ(now.size(), binary.size());
    const Bytes image(now.end() - 32768, now.end());
    if (whole64) {
      EXPECT_TRUE(std::equal(now.begin(), now.begin() + 32768, binary.begin()));
    }
    EXPECT_NE(image, g.image);
    EXPECT_EQ(golden::WordSum(image), golden::ModelId(c.model));
    EXPECT_TRUE(image == Buffer());  // what the second READ EPROM took from the file
    // As an EPROM takes it: programming only clears bits.
    for (std::size_t i = 0; i < image.size(); ++i) ASSERT_EQ(image[i] & ~g.image[i], 0) << i;
    EXPECT_EQ(Files(), (std::vector<std::string>{"PROMSER.EXE", c.file}));
    std::filesystem::remove(Host(c.file));
  }
}

TEST_F(PromserRunTest, FailedMergeShowsTheFileErrorAndKeepsTheList) {
  const golden::Golden g = golden::GoldenFor(golden::k4633);
  Bytes binary = Pattern(32768, 51);
  binary.insert(binary.end(), g.image.begin(), g.image.end());
  WriteFile("eprom.dat", binary);
  int calls = 0;
  promcore::DataFileWriter = [&](dos::File& f, std::span<const std::uint8_t> bytes) {
    return ++calls == 3 ? 101 : promcore::WriteFileBytes(f, bytes);
  };
  Type(scr::kbEnter);
  Type(scr::kbDown);
  Type(scr::kbEnter);
  Pick(1, 4);  // PROGRAM EPROM reads and verifies first
  At([this] {
    EXPECT_EQ(WindowText(2, 12, 56), " Write error - disk maybe full, hit a key to continue.. ")
        << ScreenDump();
  });
  TypeText("k");
  At([this] {
    EXPECT_FALSE(OnScreen("Programming Completed Successfully !"));
    EXPECT_EQ(WindowText(1, 1, 16), "SELECT FUNCTION ");
    EXPECT_GT(promcore::CountChannelNodes(promcore::WorkingList), 0);
    EXPECT_TRUE(promcore::ImageVerified);
  });
  Pick(4, 10);
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(keys_->pending(), 0u);
  EXPECT_TRUE(ReadFile("eprom.dat") == binary);
  EXPECT_EQ(Files(), (std::vector<std::string>{"PROMSER.EXE", "eprom.dat"}));
}

TEST_F(PromserRunTest, IntelHexDataFileIsRewrittenOnlyWhenProgrammed) {
  const golden::Golden g = golden::GoldenFor(golden::k4630);
  // Written by another tool: 16-byte records.
  const std::string text = HexText(g.image, 16);

  // READ EPROM and EXIT PROGRAM: the file as the operator left it, nothing else left behind.
  WriteText("r4630.hex", text);
  Type(scr::kbEnter);
  Type(scr::kbRight);
  Type(scr::kbEnter);  // 4630
  Pick(1, 3);          // READ EPROM
  At([this, &text] { EXPECT_EQ(ReadText("r4630.hex"), text); });
  ExpectInformation(g, 1);
  Pick(3, 10);  // EXIT PROGRAM
  EXPECT_EQ(Run({"c:", "r4630.hex"}), 0);
  EXPECT_EQ(keys_->pending(), 0u);
  EXPECT_EQ(ReadText("r4630.hex"), text);
  EXPECT_EQ(Files(), (std::vector<std::string>{"PROMSER.EXE", "r4630.hex"}));

  // Programmed through a symbolic link: the file it names gets the new image.
  ASSERT_TRUE(std::filesystem::create_directory(Host("store")));
  std::filesystem::rename(Host("r4630.hex"), Host("store/r4630.hex"));
  std::filesystem::create_symlink("store/r4630.hex", Host("r4630.hex"));
  promcore::DataFileIsHex = 0;
  Script({scr::kbRight}, g);
  EXPECT_EQ(Run({"c:", "r4630.hex"}), 0);
  EXPECT_EQ(keys_->pending(), 0u);
  EXPECT_TRUE(std::filesystem::is_symlink(Host("r4630.hex")));
  const std::string now = ReadText("store/r4630.hex");
  Bytes binary;
  ASSERT_TRUE(ParseHexText(now, binary)) << now.substr(0, 200);
  binary.resize(32768);
  EXPECT_EQ(now, HexText(binary));  // a complete file in this program's form
  EXPECT_NE(binary, g.image);
  EXPECT_EQ(golden::WordSum(binary), golden::ModelId(golden::k4630));
  EXPECT_TRUE(binary == Buffer());
  // srec_cat, an outside tool, reads the same binary from it.
  if (std::system("command -v srec_cat >/dev/null 2>&1") == 0) {
    const std::string peer = "srec_cat '" + Host("store/r4630.hex") +
                             "' -intel -fill 0xFF 0 32768 -o '" + Host("peer.bin") + "' -binary";
    ASSERT_EQ(std::system(peer.c_str()), 0);
    EXPECT_TRUE(ReadFile("peer.bin") == binary);
    std::filesystem::remove(Host("peer.bin"));
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"PROMSER.EXE", "r4630.hex", "store"}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Host("store")),
                          std::filesystem::directory_iterator()),
            1);
}

using PromserRunDeathTest = PromserRunTest;

TEST_F(PromserRunDeathTest, RunTimeErrorLeavesTheIntelHexDataFileAsItWas) {
  // The child works on this test's directory: forked, not started afresh.
  GTEST_FLAG_SET(death_test_style, "fast");
  const golden::Golden g = golden::GoldenFor(golden::k4630);
  const std::string text = HexText(g.image, 16);
  WriteText("eprom.dat", text);
  EXPECT_EXIT(
      {
        Type(scr::kbEnter);
        Type(scr::kbRight);
        Type(scr::kbEnter);  // 4630
        Pick(1, 3);          // READ EPROM converts the file into the work file
        At([] { EXPECT_EQ(promcore::DataFileIsHex, 1); dos::runtimeError(106); });
        Run({});
      },
      ::testing::ExitedWithCode(106), "Runtime error 106");
  // As it was, and the work file gone.
  EXPECT_EQ(ReadText("eprom.dat"), text);
  EXPECT_EQ(Files(), (std::vector<std::string>{"PROMSER.EXE", "eprom.dat"}));
}

}  // namespace
}  // namespace ma1000
