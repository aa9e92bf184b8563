// km as main builds it, with the real file manager: it starts in the data directory from the
// configuration and hands over to the launcher from the start-up directory after Quit.
#include <sys/stat.h>

#include <filesystem>

#include "app/file_manager.h"
#include "tests/app/km_fixture.h"
#include "tests/support/headless_fixture.h"

namespace {

class KmWithFileManager : public kmtest::KmTest {
 protected:
  static std::string currentDirectory() {
    std::string d;
    dos::getCurrentDirectory(0, d);
    return d;
  }
  // Notes the modal view's title when the script reaches this point and ends it.
  void answer(ushort command) {
    testsupport::answerWhenReached(hb, command, [this] { titles.push_back(testsupport::topWindowTitle()); });
  }
  std::vector<std::string> titles;
};

TEST_F(KmWithFileManager, StartsInTheDataDirectoryAndHandsOverFromTheStartUpDirectory) {
  // The configuration is created beside C:\KM with the data directory C:\KM next to it.
  ASSERT_EQ(::mkdir((dir + "/KM").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir + "/START").c_str(), 0755), 0);
  ASSERT_EQ(dos::changeDirectory("C:\\START"), 0);

  KmParts parts = recordingParts();
  parts.makeFileManager = [] { return static_cast<CommandHandler*>(new FileManager); };
  std::string during, atHandOver;
  parts.overlay = [&](const std::string& path, const std::vector<std::string>&) {
    atHandOver = currentDirectory();
    overlayPath = path;
    ++overlays;
    return 2;
  };
  hb->pushCall([&] { during = currentDirectory(); });
  hb->pushKey(kbAltQ);
  answer(cmYes);  // Are you sure you want to leave KV?
  testing::internal::CaptureStdout();
  runKm(parts);
  testing::internal::GetCapturedStdout();

  EXPECT_EQ(titles, std::vector<std::string>{"Confirm"});
  EXPECT_EQ(during, "C:\\KM");
  EXPECT_EQ(atHandOver, "C:\\START");
  EXPECT_EQ(overlays, 1);
  EXPECT_EQ(overlayPath, "C:\\KV.EXE");
  EXPECT_TRUE(std::filesystem::exists(dir + "/KM/COMMENTS.KV"));
}

}  // namespace
