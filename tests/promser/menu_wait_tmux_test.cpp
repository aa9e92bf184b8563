// promser and promcard built, in a real 80x25 terminal, left at SELECT FUNCTION: the program
// sleeps until a key comes (it wakes by itself about once a second), and the key it waits for
// is acted on at once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/harness/process_stats.h"
#include "tests/harness/tmux_session.h"

namespace {

using harness::TmuxSession;
using Steady = std::chrono::steady_clock;

class MenuWaitTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / "menu-wait-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    // A blank 27C512 in the simulated card's socket, for promcard.
    std::ofstream(dir_ + "/eprom.bin", std::ios::binary) << std::string(65536, '\xFF');
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string dir_;
};

TEST_F(MenuWaitTerminal, TheMenuSleepsUntilAKeyAndTakesItAtOnce) {
  TMUX_SKIP_IF_MISSING();
  const char* const programs[] = {"ma1000/promser", "mps1/promcard"};
  for (const char* program : programs) {
    SCOPED_TRACE(program);
    TmuxSession::Options o = TmuxSession::command({harness::buildPath(program)});
    o.workDir = dir_;
    o.env["DOS_MPS1_SIM"] = dir_ + "/eprom.bin";
    TmuxSession t(o);
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.waitFor("Press  <RETURN> to Continue", 30000)) << t.capture();
    t.sendKeys({"Enter"});
    ASSERT_TRUE(t.waitFor("SELECT TCVR TYPE")) << t.capture();
    t.sendKeys({"Enter"});
    ASSERT_TRUE(t.waitFor("Selects a previously stored channel file")) << t.capture();
    const int pid = t.programPid();
    ASSERT_GT(pid, 0);

    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the menu is drawn
    const long before = harness::processWakeUps(pid);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const long wakeUps = harness::processWakeUps(pid) - before;
    // About once a second; a key wait that looked every 50 ms would wake 60 times.
    EXPECT_LE(wakeUps, 8) << "wake-ups in 3 s";

    // Right moves the highlight to VERIFY EPROM: its help is there long before the program
    // would have woken by itself.
    const auto sent = Steady::now();
    t.sendKeys({"Right"});
    ASSERT_TRUE(t.waitFor("Checks that the eprom file is a valid", 3000)) << t.capture();
    const auto tookMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - sent).count();
    EXPECT_LT(tookMs, 600);
    t.sendKeys({"Escape"});
    ASSERT_TRUE(t.waitForExit()) << t.capture();
  }
}

}  // namespace
