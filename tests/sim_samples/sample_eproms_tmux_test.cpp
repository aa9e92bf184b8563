// The sample EPROMs of sample-eproms tried in the built promser in a real terminal, as the
// README has the operator do it.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/harness/tmux_session.h"
#include "tests/sim_samples/sample_dir.h"

namespace {

namespace fs = std::filesystem;

class SampleEpromsInPromser : public sample_test::SampleDir {
 protected:
  SampleEpromsInPromser() : SampleDir("samples-tmux") {}
};

// Each sample as promser's data file, as the README has the operator try it: READ EPROM lists
// the later of its two programmings, CHANNEL ENTRY shows the sample's channels and is left
// with Esc as they stand (every channel passes the editor's checks), and PROGRAM EPROM writes
// them back (they pass the check before programming on the model's own numbers and
// frequencies).
TEST_F(SampleEpromsInPromser, EverySampleIsEditedAndProgrammedAsItStands) {
  TMUX_SKIP_IF_MISSING();
  ASSERT_EQ(Run("'" + dir_.string() + "'"), 0);
  struct Case {
    const char* name;
    std::vector<std::string> typeKeys;  // from 4630B, the first of SELECT TCVR TYPE
  };
  const Case cases[] = {{"4630", {"Right"}},
                        {"4630S", {"Right", "Down"}},
                        {"4630B", {}},
                        {"4633", {"Down"}},
                        {"4633S", {"Down", "Down"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path work = dir_ / (std::string("run-") + c.name);
    fs::create_directory(work);
    fs::copy_file(dir_ / (std::string(c.name) + ".bin"), work / "eprom.dat");
    harness::TmuxSession::Options o =
        harness::TmuxSession::command({harness::buildPath("ma1000/promser")});
    o.workDir = work.string();
    harness::TmuxSession t(o);
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.waitFor("Press  <RETURN> to Continue")) << t.capture();
    t.sendKeys({"Enter"});
    ASSERT_TRUE(t.waitFor("SELECT TCVR TYPE")) << t.capture();
    std::vector<std::string> keys = c.typeKeys;
    keys.push_back("Enter");
    t.sendKeys(keys);
    ASSERT_TRUE(t.waitFor(std::string("RADIO ") + c.name + " ")) << t.capture();
    ASSERT_TRUE(t.waitFor("SELECT FUNCTION")) << t.capture();
    t.sendKeys({"Down", "Enter"});  // READ EPROM
    ASSERT_TRUE(t.waitFor("EPROM Information.")) << t.capture();
    EXPECT_TRUE(t.waitFor("No. of Channels  :   6")) << t.capture();
    EXPECT_TRUE(t.waitFor("1  05/03/1991   09:07:45")) << t.capture();
    t.sendKeys({"k"});
    ASSERT_TRUE(t.waitFor("SELECT FUNCTION")) << t.capture();
    t.sendKeys({"Down", "Down", "Enter"});  // CHANNEL ENTRY
    ASSERT_TRUE(t.waitFor("Channels:6")) << t.capture();
    EXPECT_TRUE(t.waitFor("    5   INHIBIT  8291.1")) << t.capture();
    t.sendKeys({"Escape"});
    ASSERT_TRUE(t.waitFor("SAVE FILE TO")) << t.capture();
    t.sendKeys({"Right", "Right", "Enter"});  // FILE NOT SAVED
    ASSERT_TRUE(t.waitFor("SELECT FUNCTION")) << t.capture();
    t.sendKeys({"Up", "Up", "Right", "Enter"});  // from CHANNEL ENTRY to PROGRAM EPROM
    EXPECT_TRUE(t.waitFor("Programming Completed Successfully !")) << t.capture();
  }
}

}  // namespace
