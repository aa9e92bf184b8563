// km as main builds it: the information line and the instruction panel on the main screen, the
// clock going on in the idle passes, and File, Merge opening the copy and move screen, which
// Esc leaves with its changes kept.
#include <sys/stat.h>

#include "tests/app_screens/screens_fixture.h"
#include "tests/support/scratch_dir.h"

namespace screens {
namespace {

class KmScreensTest : public testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("DOMESTIC");
    oldCwd = testsupport::workingDirectory();
    root = testsupport::freshTestDirectory("km-screens-main");
    std::filesystem::create_directories(root / "KM");
    ASSERT_EQ(dos::mapDrive('C', root.string()), 0);
    ASSERT_EQ(dos::setCurrentDrive(3), 0);
    hb = testsupport::installHeadlessScreen(2000);
    testsupport::throwWhenScriptExhausted(hb);
    scr::screen().clear();
    TProgram::idleWaitMs = 10;  // on the virtual clock
  }
  void TearDown() override {
    hb->clearScript();
    FileManager::makeCopyMoveScreen = nullptr;
    delete commentIndex;
    commentIndex = nullptr;
    TView::shadowSize = TPoint{2, 1};
    TView::showMarkers = false;
    TProgram::appPalette = apColor;
    TView::TheTopView = nullptr;
    if (ChannelStore::listsAreSwapped()) ChannelStore::swapLists();
    if (!oldCwd.empty() && ::chdir(oldCwd.c_str()) != 0) ADD_FAILURE() << "cannot go back";
    dos::resetDrivesFromEnvironment();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  void answer(ushort command) {
    testsupport::answerWhenReached(hb, command, [this] { titles.push_back(testsupport::topWindowTitle()); }, 79);
  }
  static std::string utf8(int x, int y, int n) {
    return scr::cp437ToUtf8(scr::screen().rowBytes(y).substr(std::size_t(x), std::size_t(n)));
  }

  std::filesystem::path root;
  std::string oldCwd;
  dos::ScopedVirtualClock clock{dos::DateTime{1993, 6, 30, 3, 21, 49, 8, 0}};
  scr::HeadlessBackend* hb = nullptr;
  std::vector<std::string> titles;
};

TEST_F(KmScreensTest, TheMainScreenShowsTheLineAndThePanelAndMergeOpensTheCopyScreen) {
  KmParts parts = standardParts();
  parts.makeFileManager = [] { return static_cast<CommandHandler*>(new FileManager); };
  parts.makeTransceiverLink = nullptr;
  parts.freeHeap = [] { return std::uint64_t{1} << 30; };
  parts.overlay = [](const std::string&, const std::vector<std::string>&) { return 2; };

  // A few idle passes first.
  hb->pushWait(100);
  hb->pushCall([] {
    EXPECT_EQ(utf8(0, 15, 18), "File:             ");
    EXPECT_EQ(utf8(18, 15, 2), "│ ");
    EXPECT_EQ(utf8(64, 15, 16), "Wed Jun 30 21:49");
    EXPECT_EQ(utf8(1, 17, 42), "                                  USING KV");
    EXPECT_EQ(utf8(1, 21, 71), " 4. Select OptE using space bar       │ 9.  Press Alt-W to program 5720");
    // Two channels for the copy screen.
    ChannelStore::setNumber(0, 0, 3);
    ChannelStore::setTx(0, 0, ChannelFrequency{2182, 0});
    ChannelStore::setNumber(1, 0, 8);
    ChannelStore::setTx(1, 0, ChannelFrequency{4125, 50});
  });
  // A minute later the clock says so.
  hb->pushWait(60000);
  hb->pushCall([] { EXPECT_EQ(utf8(64, 15, 16), "Wed Jun 30 21:50"); });
  // File, Merge.
  hb->pushKey(kbAltF);
  hb->pushKeys("m");
  hb->pushCall([] {
    auto* screen = dynamic_cast<ListBuffer*>(TView::TheTopView);
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(utf8(0, 1, 40).find("Main List: KV Buffer"), std::string::npos);
    EXPECT_EQ(utf8(1, 4, 38), "  │   3│  2182   │         │    │  │  ");
    EXPECT_EQ(utf8(1, 5, 38), "  │   8│  4125.50│         │    │  │  ");
  });
  hb->pushKey(kbTab);
  hb->pushKey(kbGrayPlus);
  hb->pushKey(kbF8);
  hb->pushCall([] { EXPECT_EQ(utf8(41, 5, 38), "  │   8│  4125.50│         │    │  │  "); });
  hb->pushKey(kbEsc);
  hb->pushCall([] {
    EXPECT_EQ(TView::TheTopView, nullptr);
    EXPECT_EQ(ChannelStore::countChannels(0), 0);
    EXPECT_EQ(ChannelStore::countChannels(1), 2);
  });
  hb->pushKey(kbAltQ);
  answer(cmYes);  // Are you sure you want to leave KV?
  answer(cmNo);   // Do you want to save the changes you made?
  std::string self = "C:\\KM";
  char* argv[] = {self.data(), nullptr};
  const int rc = kmMain(1, argv, parts);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(titles, (std::vector<std::string>{"Confirm", "Confirm"}));
  EXPECT_EQ(fileInfoLine, nullptr);
}

}  // namespace
}  // namespace screens
