// The built promcard in a real 80x25 terminal, run as the README says: DOS_MPS1_SIM names the
// file of the EPROM in the simulated card's socket. Change SETUP, READ EPROM, PROGRAM EPROM,
// then Esc in SELECT FUNCTION; afterwards the file holds the new image in its upper half.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/harness/tmux_session.h"
#include "tests/ma1000/support/hex_text.h"
#include "tests/support/promser_session.h"
#include "sim/samples/golden_image.h"

namespace {

using harness::TmuxSession;
using promser_test::Bytes;

class PromcardTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / "promcard-tmux-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void Write(const std::string& name, const Bytes& bytes) const {
    std::ofstream(dir_ + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  Bytes Read(const std::string& name) const {
    std::ifstream f(dir_ + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  // eprom.bin: a chip with the 4633's programmed image in its upper half, the lower half blank.
  Bytes WriteProgrammed4633AboveABlankHalf() const {
    const golden::Golden g = golden::Golden4633();
    Bytes chip(32768, 0xFF);
    chip.insert(chip.end(), g.image.begin(), g.image.end());
    Write("eprom.bin", chip);
    return chip;
  }
  // promcard in the directory on a card with eprom.bin in its socket that takes its time.
  TmuxSession::Options SlowCard() const {
    TmuxSession::Options o = TmuxSession::command({harness::buildPath("mps1/promcard")});
    o.workDir = dir_;
    o.env["DOS_MPS1_SIM"] = dir_ + "/eprom.bin";
    o.env["DOS_MPS1_SIM_TIMEBASE_US"] = "10";  // a pass over 32 KB: about 1.3 s
    return o;
  }
  std::string dir_;
};

TEST_F(PromcardTerminal, ProgramTheSimulatedEprom) {
  TMUX_SKIP_IF_MISSING();
  const golden::Golden g = golden::Golden4633();
  Bytes chip = promser_test::Pattern(32768, 61);
  chip.insert(chip.end(), g.image.begin(), g.image.end());
  Write("eprom.bin", chip);

  TmuxSession::Options o = TmuxSession::command({harness::buildPath("mps1/promcard")});
  o.workDir = dir_;
  o.env["DOS_MPS1_SIM"] = dir_ + "/eprom.bin";
  o.env["DOS_MPS1_SIM_TIMEBASE_US"] = "";  // the card as fast as it is polled
  TmuxSession t(o);
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_TRUE(t.waitFor("Press  <RETURN> to Continue")) << t.capture();
  EXPECT_TRUE(t.waitFor("Mondo Ver."));
  EXPECT_FALSE(t.capture().find("Hardware Error") != std::string::npos);
  t.sendKeys({"Enter"});
  ASSERT_TRUE(t.waitFor("SELECT TCVR TYPE")) << t.capture();
  ASSERT_TRUE(t.waitFor("[ Change SETUP  ]")) << t.capture();
  t.sendKeys({"Left", "Enter"});  // Change SETUP
  ASSERT_TRUE(t.waitFor("CURRENT SELECTION IS HEX ADDRESS 300, ESC to Exit")) << t.capture();
  t.sendKeys({"Escape"});
  ASSERT_TRUE(t.waitFor("SELECT TCVR TYPE")) << t.capture();
  t.sendKeys({"Down", "Enter"});  // 4633
  ASSERT_TRUE(t.waitFor("SELECT FUNCTION")) << t.capture();

  t.sendKeys({"Right", "Right", "Enter"});  // READ EPROM
  ASSERT_TRUE(t.waitFor("Hit Return when ready..")) << t.capture();
  EXPECT_TRUE(t.waitFor("MONDOTRONIC"));
  t.sendKeys({"Enter"});
  ASSERT_TRUE(t.waitFor("EPROM Information.")) << t.capture();
  EXPECT_TRUE(t.waitFor(golden::GoldenIdent(golden::k4633).texts[2])) << t.capture();
  t.sendKeys({"k"});
  ASSERT_TRUE(t.waitFor("SELECT FUNCTION")) << t.capture();

  t.sendKeys({"Right", "Enter"});  // PROGRAM EPROM
  ASSERT_TRUE(t.waitFor("Hit Return when ready..")) << t.capture();
  t.sendKeys({"Enter"});
  ASSERT_TRUE(t.waitFor("Programming Completed Successfully !", 30000)) << t.capture();
  t.sendKeys({"Enter"});
  ASSERT_TRUE(t.waitFor("SELECT FUNCTION")) << t.capture();
  t.sendKeys({"Escape"});
  ASSERT_TRUE(t.waitForExit()) << t.capture();
  EXPECT_EQ(t.exitStatus(), 0);

  const Bytes now = Read("eprom.bin");
  ASSERT_EQ(now.size(), 65536u);
  EXPECT_TRUE(std::equal(now.begin(), now.begin() + 32768, chip.begin()));
  const Bytes image(now.begin() + 32768, now.end());
  EXPECT_NE(image, g.image);
  EXPECT_EQ(golden::WordSum(image), 0x4633);
  EXPECT_EQ(Read("mondo.384"), (Bytes{0x00, 0x03}));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"eprom.bin", "mondo.384"}));
}


// A card that takes its time (its timebase in real time): each status text of a long card
// operation is on the terminal while the operation runs. Then COPY EPROM onto a blank chip,
// the file swapped while promcard asks for the destination, as the README says.
TEST_F(PromcardTerminal, StatusTextsWhileTheCardWorksAndACopyOntoABlankChip) {
  TMUX_SKIP_IF_MISSING();
  const Bytes chip = WriteProgrammed4633AboveABlankHalf();
  TmuxSession t(SlowCard());
  ASSERT_NO_FATAL_FAILURE(testsupport::To4633Functions(t));

  t.sendKeys({"Right", "Right", "Enter"});  // READ EPROM
  ASSERT_TRUE(t.waitFor("Hit Return when ready..")) << t.capture();
  t.sendKeys({"Enter"});
  EXPECT_TRUE(t.waitFor(" Reading EPROM ! ")) << t.capture();
  ASSERT_TRUE(t.waitFor("EPROM Information.", 30000)) << t.capture();
  t.sendKeys({"k"});
  ASSERT_TRUE(t.waitFor("SELECT FUNCTION")) << t.capture();

  t.sendKeys({"Right", "Enter"});  // PROGRAM EPROM
  ASSERT_TRUE(t.waitFor("Hit Return when ready..")) << t.capture();
  t.sendKeys({"Enter"});
  EXPECT_TRUE(t.waitFor(" Programming EPROM...  ")) << t.capture();
  EXPECT_TRUE(t.waitFor(" Verifying   EPROM...  ", 30000)) << t.capture();
  ASSERT_TRUE(t.waitFor("Programming Completed Successfully !", 30000)) << t.capture();
  const Bytes programmed = Read("eprom.bin");
  EXPECT_NE(programmed, chip);
  t.sendKeys({"Enter"});
  ASSERT_TRUE(t.waitFor("SELECT FUNCTION")) << t.capture();

  t.sendKeys({"Right", "Right", "Enter"});  // COPY EPROM
  ASSERT_TRUE(t.waitFor(" Insert source EPROM. ")) << t.capture();
  t.sendKeys({"Enter"});
  EXPECT_TRUE(t.waitFor(" Reading EPROM ! ")) << t.capture();
  ASSERT_TRUE(t.waitFor(" Insert destination EPROM. ", 30000)) << t.capture();
  Write("eprom.bin", Bytes(65536, 0xFF));  // the source out, a blank chip in
  t.sendKeys({"Enter"});
  EXPECT_TRUE(t.waitFor(" Blank Testing EPROM ! ")) << t.capture();
  EXPECT_TRUE(t.waitFor(" Programming EPROM...  ", 30000)) << t.capture();
  ASSERT_TRUE(t.waitFor(" Copy Programmed Correctly ! ", 30000)) << t.capture();
  t.sendKeys({"n"});
  ASSERT_TRUE(t.waitFor("SELECT FUNCTION")) << t.capture();
  t.sendKeys({"Escape"});
  ASSERT_TRUE(t.waitForExit()) << t.capture();
  EXPECT_EQ(t.exitStatus(), 0);
  EXPECT_TRUE(Read("eprom.bin") == programmed);
}

// A Return typed while the card reads the source is no answer to the destination prompt that
// follows: the prompt stays until the operator has put the blank chip in and pressed Return.
TEST_F(PromcardTerminal, KeyTypedDuringTheSourceReadDoesNotPassTheDestinationPrompt) {
  TMUX_SKIP_IF_MISSING();
  const Bytes chip = WriteProgrammed4633AboveABlankHalf();
  TmuxSession t(SlowCard());
  ASSERT_NO_FATAL_FAILURE(testsupport::To4633Functions(t));
  t.sendKeys({"Right", "Right", "Right", "Right", "Right", "Enter"});  // COPY EPROM
  ASSERT_TRUE(t.waitFor(" Insert source EPROM. ")) << t.capture();
  t.sendKeys({"Enter"});
  ASSERT_TRUE(t.waitFor(" Reading EPROM ! ")) << t.capture();
  t.sendKeys({"Enter"});  // typed ahead, while the source is read
  ASSERT_TRUE(t.waitFor(" Insert destination EPROM. ", 30000)) << t.capture();
  ASSERT_TRUE(t.waitFor("Hit Return when ready..")) << t.capture();
  // A character typed now comes back from the prompt's line input: the Return typed before
  // it, taken first, did not answer the prompt.
  t.sendText("#");
  ASSERT_TRUE(t.waitFor("#")) << t.capture();
  EXPECT_EQ(t.capture().find(" Blank Testing EPROM ! "), std::string::npos) << t.capture();
  EXPECT_TRUE(t.waitFor(" Insert destination EPROM. ", 0)) << t.capture();
  t.sendKeys({"BSpace"});
  Write("eprom.bin", Bytes(65536, 0xFF));  // the source out, a blank chip in
  t.sendKeys({"Enter"});
  ASSERT_TRUE(t.waitFor(" Copy Programmed Correctly ! ", 30000)) << t.capture();
  EXPECT_TRUE(Read("eprom.bin") == chip);
}

}  // namespace
