// The configuration's failure box on the application's screen, with idle passes running
// behind it as they do in the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "chanstore/configfile.h"
#include "platform/dos/clock.h"
#include "platform/dos/drives.h"
#include "platform/screen/headless.h"
#include "platform/screen/screen.h"
#include "platform/tv/tv.h"
#include "tests/support/headless_fixture.h"

namespace fs = std::filesystem;

namespace {

ConfigFile* target = nullptr;
int idlePasses = 0;

void saveConfig() {
  TEvent ev;
  ev.what = evCommand;
  ev.message.command = cmSaveConfig;
  target->handleEvent(ev);
}

// An application whose idle step ends with cmSaveConfig, as the program's does.
class IdleApp : public TApplication {
 public:
  void idle() override {
    TApplication::idle();
    ++idlePasses;
    saveConfig();
  }
};

bool screenShows(const std::string& text) {
  for (int y = 0; y < 25; ++y)
    if (scr::screen().rowText(y).find(text) != std::string::npos) return true;
  return false;
}

TEST(ConfigFileBox, OneErrorBoxPerFailedChangeWhileIdlePassesGoOn) {
  const fs::path root = fs::temp_directory_path() / ("chanstore-box-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "km");
  ASSERT_EQ(dos::mapDrive('C', root.string()), 0);

  scr::HeadlessBackend* hb = testsupport::installHeadlessScreen(2000);
  testsupport::throwWhenScriptExhausted(hb);
  dos::ScopedVirtualClock clock;
  TProgram::idleWaitMs = 10;
  {
    IdleApp app;
    ConfigFile cfg("C:\\KM\\KM");
    target = &cfg;
    fs::permissions(root / "km" / "CONFIG.KVM", fs::perms::owner_read);

    std::int16_t device = 2;
    cfg.set(1, &device);
    bool shownInBox = false;
    int passesBefore = 0;
    hb->pushCall([&] {
      shownInBox = screenShows("Could not open your configuration file 'CONFIG.KVM'.") &&
                   screenShows("Error");
      passesBefore = idlePasses;
    });
    hb->pushWait(200);  // idle passes run while the box waits
    hb->pushKey(kbEnter);
    saveConfig();
    EXPECT_TRUE(shownInBox);
    EXPECT_GT(idlePasses, passesBefore) << "idle passes ran behind the box";
    EXPECT_FALSE(screenShows("Could not open your configuration file"));
    EXPECT_FALSE(cfg.isDirty());
    saveConfig();  // nothing more to report: the script would run dry otherwise
    target = nullptr;
  }
  fs::remove_all(root);
  dos::resetDrivesFromEnvironment();
}

}  // namespace
