// The built promser in a real 80x25 terminal, run as the README says: in the directory of an
// EPROM data file in Intel HEX form, READ EPROM, PROGRAM EPROM, EXIT PROGRAM; afterwards the
// data file is Intel HEX with the new image in its upper half. A signal that ends the program
// after READ EPROM leaves the data file as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/harness/tmux_session.h"
#include "tests/ma1000/support/hex_text.h"
#include "sim/samples/golden_image.h"
#include "tests/support/promser_session.h"

namespace {

using harness::TmuxSession;
using promser_test::Bytes;

class PromserTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / "promser-tmux-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const {
    std::ifstream f(dir_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // promser started in the directory.
  TmuxSession::Options InDir() const {
    TmuxSession::Options o = TmuxSession::command({harness::buildPath("ma1000/promser")});
    o.workDir = dir_;
    return o;
  }
  // Past the title to SELECT FUNCTION for the 4630.
  static void To4630Functions(TmuxSession& t) { testsupport::PromserTo4630Functions(t); }
  // READ EPROM from SELECT FUNCTION: the binary goes to a work file.
  static void ReadEpromIntoAWorkFile(TmuxSession& t) {
    t.sendKeys({"Right", "Right", "Enter"});
    ASSERT_TRUE(t.waitFor("EPROM Information.")) << t.capture();
  }
  std::string dir_;
};

TEST_F(PromserTerminal, ReadAndProgramAnIntelHexDataFile) {
  TMUX_SKIP_IF_MISSING();
  const golden::Golden g = golden::Golden4633();
  Bytes binary = promser_test::Pattern(32768, 60);
  binary.insert(binary.end(), g.image.begin(), g.image.end());
  Write("eprom.dat", promser_test::HexText(binary));

  TmuxSession t(InDir());
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_TRUE(t.waitFor("Press  <RETURN> to Continue")) << t.capture();
  EXPECT_TRUE(t.waitFor("HALVO OPTION 384PC PROGRAMMER"));
  EXPECT_TRUE(t.waitFor("File Ver."));
  t.sendKeys({"Enter"});
  ASSERT_TRUE(t.waitFor("SELECT TCVR TYPE")) << t.capture();
  t.sendKeys({"Down", "Enter"});  // 4633
  ASSERT_TRUE(t.waitFor("RADIO 4633")) << t.capture();
  ASSERT_TRUE(t.waitFor("SELECT FUNCTION")) << t.capture();

  t.sendKeys({"Right", "Right", "Enter"});  // READ EPROM
  ASSERT_TRUE(t.waitFor("EPROM Information.")) << t.capture();
  EXPECT_TRUE(t.waitFor(golden::GoldenIdent(golden::k4633).texts[2])) << t.capture();
  EXPECT_TRUE(t.waitFor("Channels were programmed into the EPROM on the following dates"));
  EXPECT_TRUE(t.waitFor("Hit any key to return to main menu."));
  t.sendKeys({"k"});
  ASSERT_TRUE(t.waitFor("SELECT FUNCTION")) << t.capture();

  t.sendKeys({"Right", "Enter"});  // PROGRAM EPROM
  ASSERT_TRUE(t.waitFor("Programming Completed Successfully !")) << t.capture();
  t.sendKeys({"Enter"});
  ASSERT_TRUE(t.waitFor("SELECT FUNCTION")) << t.capture();
  // From PROGRAM EPROM on to EXIT PROGRAM.
  t.sendKeys({"Right", "Right", "Right", "Right", "Right", "Right", "Enter"});
  ASSERT_TRUE(t.waitForExit()) << t.capture();
  EXPECT_EQ(t.exitStatus(), 0);

  const std::string text = Read("eprom.dat");
  Bytes now;
  ASSERT_TRUE(promser_test::ParseHexText(text, now)) << text.substr(0, 200);
  EXPECT_TRUE(std::equal(now.begin(), now.begin() + 32768, binary.begin()));
  const Bytes image(now.begin() + 32768, now.end());
  EXPECT_NE(image, g.image);
  EXPECT_EQ(golden::WordSum(image), 0x4633);
  EXPECT_EQ(Names(), std::vector<std::string>{"eprom.dat"});
}

TEST_F(PromserTerminal, SignalThatEndsTheProgramLeavesTheIntelHexDataFileAsItWas) {
  TMUX_SKIP_IF_MISSING();
  const golden::Golden g = golden::Golden4630();
  // Written by another tool: 16-byte records. It is never rewritten by reading it.
  const std::string text = promser_test::HexText(g.image, 16);
  Write("eprom.dat", text);
  for (int sig : {SIGHUP, SIGTERM, SIGKILL}) {
    SCOPED_TRACE(sig);
    TmuxSession t(InDir());
    ASSERT_NO_FATAL_FAILURE(To4630Functions(t));
    ASSERT_NO_FATAL_FAILURE(ReadEpromIntoAWorkFile(t));
    EXPECT_EQ(Read("eprom.dat"), text);
    EXPECT_EQ(Names().size(), 2u);
    const int pid = t.programPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, sig), 0);
    ASSERT_TRUE(t.waitForExit()) << t.capture();
    EXPECT_EQ(t.exitStatus(), 128 + sig);
    EXPECT_EQ(Read("eprom.dat"), text);
    if (sig == SIGKILL) continue;  // nothing of the program runs any more
    EXPECT_EQ(Names(), std::vector<std::string>{"eprom.dat"});  // the work file went
    EXPECT_FALSE(t.alternateScreen());  // the terminal was put back as well
  }
}

// The terminal closed under the running program (its window shut): the program gets the
// hangup while it may already be ending on the closed terminal, and the work file goes either
// way; the data file is as it was.
TEST_F(PromserTerminal, ClosedTerminalLeavesNoWorkFile) {
  TMUX_SKIP_IF_MISSING();
  const golden::Golden g = golden::Golden4630();
  const std::string text = promser_test::HexText(g.image, 16);
  Write("eprom.dat", text);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    {
      TmuxSession t(InDir());
      ASSERT_NO_FATAL_FAILURE(To4630Functions(t));
      ASSERT_NO_FATAL_FAILURE(ReadEpromIntoAWorkFile(t));
      ASSERT_EQ(Names().size(), 2u);
    }  // the session and its terminal go
    for (int i = 0; i < 100 && Names().size() > 1; ++i) ::usleep(20000);
    EXPECT_EQ(Names(), std::vector<std::string>{"eprom.dat"});
    EXPECT_EQ(Read("eprom.dat"), text);
    for (const std::string& name : Names())
      if (name != "eprom.dat") std::filesystem::remove(dir_ + "/" + name);
  }
}

// A binary data file whose first bytes hold ':' (a 27C512 whose lower half begins with ":10"),
// READ EPROM twice: both times the EPROM is read as the image it is; nothing that reaches the
// terminal speaks of an Intel HEX conversion, and the data file stays alone in its directory.
TEST_F(PromserTerminal, BinaryDataFileBeginningWithAColonIsReadWithoutAConversion) {
  TMUX_SKIP_IF_MISSING();
  const golden::Golden g = golden::Golden4633();
  Bytes binary = promser_test::Pattern(32768, 70);
  binary[0] = ':';
  binary[1] = '1';
  binary[2] = '0';
  binary.insert(binary.end(), g.image.begin(), g.image.end());
  const std::string file(binary.begin(), binary.end());
  Write("eprom.dat", file);

  TmuxSession t(InDir());
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_TRUE(t.waitFor("Press  <RETURN> to Continue")) << t.capture();
  const std::string log = dir_ + "-terminal.log";
  ASSERT_TRUE(t.recordOutput(log));
  t.sendKeys({"Enter"});
  ASSERT_TRUE(t.waitFor("SELECT TCVR TYPE")) << t.capture();
  t.sendKeys({"Down", "Enter"});  // 4633
  ASSERT_TRUE(t.waitFor("SELECT FUNCTION")) << t.capture();
  for (int read = 1; read <= 2; ++read) {
    SCOPED_TRACE(read);
    t.sendKeys({"Right", "Right", "Enter"});  // READ EPROM, from SELECT FILE
    ASSERT_TRUE(t.waitFor("EPROM Information.")) << t.capture();
    EXPECT_TRUE(t.waitFor(golden::GoldenIdent(golden::k4633).texts[2])) << t.capture();
    t.sendKeys({"k"});
    ASSERT_TRUE(t.waitFor("SELECT FUNCTION")) << t.capture();
    t.sendKeys({"Left", "Left"});  // the highlight back on SELECT FILE
    ASSERT_TRUE(t.waitForGone("EPROM Information.")) << t.capture();
    EXPECT_EQ(Read("eprom.dat"), file);
    EXPECT_EQ(Names(), std::vector<std::string>{"eprom.dat"});
  }
  t.sendKeys({"Escape"});
  ASSERT_TRUE(t.waitForExit()) << t.capture();
  std::ifstream in(log, std::ios::binary);
  const std::string sent((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(log);
  EXPECT_NE(sent.find("EPROM Information."), std::string::npos);
  EXPECT_EQ(sent.find("IntelHex"), std::string::npos);
  EXPECT_EQ(sent.find("Please Wait"), std::string::npos);
  EXPECT_EQ(Read("eprom.dat"), file);
  EXPECT_EQ(Names(), std::vector<std::string>{"eprom.dat"});
}

// An empty data file, READ EPROM for the 4630: the file error names the whole data file, on
// the line below a message that leaves no room for it.
TEST_F(PromserTerminal, FileErrorNamesTheWholeDataFile) {
  TMUX_SKIP_IF_MISSING();
  Write("eprom.dat", "");
  TmuxSession t(InDir());
  ASSERT_NO_FATAL_FAILURE(To4630Functions(t));
  t.sendKeys({"Right", "Right", "Enter"});  // READ EPROM
  const std::string message =
      "  Read past end of file - possible incompatible file, hit a key to continue..\u2551";
  ASSERT_TRUE(t.waitFor(message)) << t.capture();
  const std::vector<std::string> lines = t.lines();
  ASSERT_GE(lines.size(), 14u);
  EXPECT_EQ(lines[12], "\u2551" + message) << t.capture();
  const std::string name = "  eprom.dat" + std::string(66, ' ') + "\u2551";
  EXPECT_EQ(lines[13], "\u2551" + name) << t.capture();
  t.sendKeys({"k"});
  ASSERT_TRUE(t.waitFor("SELECT FUNCTION")) << t.capture();
  t.sendKeys({"Escape"});
  ASSERT_TRUE(t.waitForExit()) << t.capture();
  EXPECT_EQ(Read("eprom.dat"), "");
  EXPECT_EQ(Names(), std::vector<std::string>{"eprom.dat"});
}

// CHANNEL ENTRY on a simplex channel (2182.0 kHz, Rx blank): "inhibit" or a blanked TxRxFreq
// stops transmission and keeps the frequency as the receive frequency, and the Rx field shows
// it as soon as the TxRxFreq field is left (here to the Chan field, which redraws nothing else).
TEST_F(PromserTerminal, InhibitedSimplexChannelShowsItsReceiveFrequency) {
  TMUX_SKIP_IF_MISSING();
  const golden::Golden g = golden::Golden4630();
  Write("eprom.dat", std::string(g.image.begin(), g.image.end()));
  for (const char* typed : {"inhibit ", "        "}) {
    SCOPED_TRACE(std::string("typed '") + typed + "'");
    TmuxSession t(InDir());
    ASSERT_NO_FATAL_FAILURE(To4630Functions(t));
    t.sendKeys({"Down", "Down", "Down", "Enter"});  // CHANNEL ENTRY
    ASSERT_TRUE(t.waitFor("Channels:6")) << t.capture();
    ASSERT_NE(t.lines().at(4).find("    1   2182.0      "), std::string::npos) << t.capture();
    t.sendKeys({"Tab"});
    t.sendText(typed);
    t.sendKeys({"Left"});
    EXPECT_TRUE(t.waitFor("    1   INHIBIT  2182.0")) << t.capture();
  }
}

}  // namespace
