// The menu tree and the routing of every menu command to the object that carries it out, in
// the whole program as main builds it (with recording stand-ins in the object slots).
#include <string>
#include <vector>

#include "tests/app/km_fixture.h"

namespace {

using kmtest::KmTest;

struct MenuCase {
  ushort menuKey;      // Alt key of the menu
  int menuIndex;       // its place on the bar (F10, then Right this often)
  char letter;         // highlighted letter of the item
  std::string expect;  // what reached which target ("help:<window title>" for help screens)
};

// Every item of the four menus, and where its command must arrive.
const std::vector<MenuCase> kItems = {
    {kbAltF, 0, 'n', "file:140"},   {kbAltF, 0, 'l', "file:141"},
    {kbAltF, 0, 's', "file:142"},   {kbAltF, 0, 'a', "file:143"},
    {kbAltF, 0, 'd', "file:144"},   {kbAltF, 0, 'r', "file:145"},
    {kbAltF, 0, 'p', "file:147"},   {kbAltF, 0, 'm', "file:146"},
    {kbAltF, 0, 'e', "file:148"},   {kbAltF, 0, 'i', "file:149"},
    {kbAltF, 0, 'c', "file:150"},   {kbAltF, 0, 'o', "file:155"},
    {kbAltT, 1, 'r', "link:180"},   {kbAltT, 1, 'p', "link:181"},
    {kbAltT, 1, 'v', "link:182"},   {kbAltT, 1, 'c', "link:183"},
    {kbAltO, 2, 'p', "print:162"},  {kbAltO, 2, 's', "link:186"},
    {kbAltO, 2, 'l', "file:152"},   {kbAltO, 2, 'c', "editor:200"},
    {kbAltH, 3, 'a', "help:About KV"},
    {kbAltH, 3, 'l', "help:Layout of the Main Screen"},
    {kbAltH, 3, 'c', "help:Entering channel information"},
    {kbAltH, 3, 's', "help:Special Keys"},
    {kbAltH, 3, 'o', "help:Using Standard Settings"},
    {kbAltH, 3, 't', "help:The Two Channel Lists"},
    {kbAltH, 3, 'e', "help:Editing the Channel List"},
    {kbAltH, 3, 'm', "help:Using a Mouse"},
};

const char kMenuLetters[] = "ftoh";

const char* const kHelpTitles[] = {
    "Getting Around KV",       "About KV",           "Layout of the Main Screen",
    "Entering channel information", "Special Keys",   "Using Standard Settings",
    "The Two Channel Lists",   "Editing the Channel List", "Using a Mouse"};

class RoutingTest : public KmTest {
 protected:
  // After an item that opens a help screen: notes the title in the window's frame (screen
  // line 1) and closes the window with Esc.
  void noteHelpScreen() {
    hb->pushCall([this] {
      const std::string top = hb->rowText(1);
      std::string seen = "help:?";
      for (const char* title : kHelpTitles)
        if (top.find(std::string(" ") + title + " ") != std::string::npos) seen = std::string("help:") + title;
      log.entries.push_back(seen);
    });
    hb->pushKey(kbEsc);
  }

  void choose(const MenuCase& c, bool byF10) {
    if (byF10) {
      // F10 highlights the bar (at the menu used last); the menu's letter opens it.
      hb->pushKey(kbF10);
      hb->pushKeys(std::string(1, kMenuLetters[c.menuIndex]));
    } else {
      hb->pushKey(c.menuKey);
    }
    hb->pushKeys(std::string(1, c.letter));
    if (c.expect.rfind("help:", 0) == 0) noteHelpScreen();
  }
};

TEST_F(RoutingTest, EveryMenuItemReachesItsTargetByAltKeyAndByF10) {
  std::vector<std::string> expected;
  for (const MenuCase& c : kItems) {
    choose(c, false);
    expected.push_back(c.expect);
  }
  for (const MenuCase& c : kItems) {
    choose(c, true);
    expected.push_back(c.expect);
  }
  hb->pushKey(kbAltX);
  expected.push_back("file:151");
  EXPECT_EQ(runKm(recordingParts()), 0);
  // cmStartUp comes first, straight from main.
  ASSERT_FALSE(log.entries.empty());
  EXPECT_EQ(log.entries.front(), "file:157");
  std::vector<std::string> got(log.entries.begin() + 1, log.entries.end());
  EXPECT_EQ(got, expected);
  EXPECT_EQ(hb->beeps(), 0);
}

TEST_F(RoutingTest, EachMenuOpensWithItsAltKeyAndByF10) {
  struct Open {
    ushort key;
    int index;
    const char* firstItem;
    const char* lastItem;
  };
  const Open menus[] = {{kbAltF, 0, "New...", "Quit"},
                        {kbAltT, 1, "Read...", "Clear All Channels..."},
                        {kbAltO, 2, "Printer Options...", "Standard Channel Settings..."},
                        {kbAltH, 3, "About KV...", "Mouse Usage..."}};
  std::vector<std::string> seen;
  auto note = [&](const Open& m) {
    hb->pushCall([&, m] {
      seen.push_back(std::string(m.firstItem) + (hb->contains(m.firstItem) && hb->contains(m.lastItem) ? " open" : " closed"));
    });
    hb->pushKey(kbEsc);
  };
  for (const Open& m : menus) {
    hb->pushKey(m.key);
    note(m);
  }
  for (const Open& m : menus) {
    hb->pushKey(kbF10);
    hb->pushKeys(std::string(1, kMenuLetters[m.index]));
    note(m);
  }
  // F10 and Down open the menu highlighted on the bar: the one used last.
  hb->pushKey(kbF10);
  hb->pushKey(kbDown);
  note(menus[3]);
  hb->pushKey(kbAltX);
  runKm(recordingParts());
  const std::vector<std::string> expected = {
      "New... open", "Read... open", "Printer Options... open", "About KV... open",
      "New... open", "Read... open", "Printer Options... open", "About KV... open",
      "About KV... open"};
  EXPECT_EQ(seen, expected);
}

TEST_F(RoutingTest, MenuBarAndStatusLineAreShownBeforeTheLoopStarts) {
  std::string top, firstBottom, bottom;
  hb->pushCall([&] {
    top = hb->rowText(0);
    firstBottom = hb->rowText(24);
  });
  hb->pushWait(50);
  hb->pushCall([&] { bottom = hb->rowText(24); });
  hb->pushKey(kbAltX);
  runKm(recordingParts());
  EXPECT_EQ(top.substr(0, 34), "  File  Transceiver  Options  Help");
  EXPECT_NE(firstBottom.find("Press Esc to Cancel"), std::string::npos) << firstBottom;
  // From the first idle pass on it follows the channel editor, which has the focus: the
  // keys and the hint of its field.
  EXPECT_NE(bottom.find("Alt-Q Quit"), std::string::npos) << bottom;
  EXPECT_NE(bottom.find("Enter transmit frequency: 2,000 to 24,000kHz"), std::string::npos) << bottom;
}

// Commands that no menu item sends, put into the event queue as a key or another object
// would: the routed ones reach their target, the others go on to the focused view.
TEST_F(RoutingTest, CommandsWithoutMenuItemsByNumber) {
  struct Case {
    ushort command;
    const char* expect;
  };
  const Case cases[] = {
      {cmTestFrequencies, "file:153"},  {cmAllocateSerialNo, "file:158"},
      {cmWipeMemory, "link:187"},       {cmReadIdentification, "link:188"},
      {184, "link:184"},                {185, "link:185"},
      {189, "link:189"},                {cmClearAllChannels, "link:192"},
      {206, "editor:206"},              {207, "editor:207"},
      {208, "editor:208"},              {108, ""},
      {109, ""},                        {110, ""},
      // Not routed: only ever handed straight to their target, so they reach the focused
      // view like any other command.
      {cmProgrammed, "editor:154"},     {cmClearFileName, "editor:156"},
      {cmGotoChannel, "editor:201"},    {cmNextField, "editor:203"},
      {190, "editor:190"},              {191, "editor:191"},
      {205, "editor:205"},              {209, "editor:209"},
      {139, "editor:139"},              {159, "editor:159"},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    const ushort command = c.command;
    hb->pushCall([command] { post(command); });
    if (*c.expect != '\0') expected.push_back(c.expect);
  }
  hb->pushWait(30);  // the queued commands go first
  hb->pushKey(kbAltX);
  expected.push_back("file:151");
  runKm(recordingParts());
  std::vector<std::string> got(log.entries.begin() + 1, log.entries.end());
  EXPECT_EQ(got, expected);
  EXPECT_EQ(hb->beeps(), 0);
}

// The status-line keys of the main screen (focus in a channel field).
TEST_F(RoutingTest, StatusLineKeysOfTheChannelFields) {
  hb->pushKey(kbAltY);
  hb->pushKey(kbAltZ);
  hb->pushKey(kbAltG);
  hb->pushKey(kbF1);
  noteHelpScreen();
  hb->pushKey(kbAltQ);
  runKm(recordingParts());
  const std::vector<std::string> expected = {"file:157", "file:153", "link:187", "editor:201",
                                             "help:Getting Around KV", "file:151"};
  EXPECT_EQ(log.entries, expected);
}

// With the focus elsewhere than on the channel editor, Standard Channel Settings still
// reaches it, while commands that travel to the focused view do not.
TEST_F(RoutingTest, StandardSettingsReachTheEditorWithoutTheFocus) {
  hb->pushKey(kbAltO);
  hb->pushKeys("c");
  hb->pushCall([] { post(cmGotoChannel); });
  hb->pushCall([] { post(206); });
  hb->pushWait(30);
  hb->pushKey(kbAltQ);
  runKm(recordingParts(false));
  const std::vector<std::string> expected = {"file:157", "editor:200", "editor:206", "file:151"};
  EXPECT_EQ(log.entries, expected);
}

// Objects that are not built receive nothing, and nothing else reacts in their place.
TEST_F(RoutingTest, MissingTargetsReceiveNothing) {
  KmParts parts = recordingParts();
  parts.makePrintManager = nullptr;
  parts.makeTransceiverLink = nullptr;
  parts.makeChannelEditor = nullptr;
  hb->pushKey(kbAltO);
  hb->pushKeys("p");
  hb->pushKey(kbAltR);
  hb->pushKey(kbAltO);
  hb->pushKeys("c");
  std::string screenBefore, screenAfter;
  hb->pushWait(30);
  hb->pushCall([&] { screenBefore = hb->screenText(); });
  hb->pushKey(kbAltW);
  hb->pushWait(30);
  hb->pushCall([&] { screenAfter = hb->screenText(); });
  hb->pushKey(kbAltQ);
  runKm(parts);
  const std::vector<std::string> expected = {"file:157", "file:151"};
  EXPECT_EQ(log.entries, expected);
  EXPECT_TRUE(screenBefore == screenAfter) << screenAfter;
  EXPECT_EQ(hb->beeps(), 0);
}

// The mouse: a press on a menu's title opens it, a release on an item chooses it.
TEST_F(RoutingTest, MenuItemsChosenWithTheMouse) {
  int verifyRow = -1, verifyColumn = -1, optionsColumn = -1, standardRow = -1, standardColumn = -1;
  hb->pushWait(30);
  hb->pushCall([&] {
    const auto at = hb->find("Transceiver");
    ASSERT_TRUE(at.has_value());
    hb->pushMouseDown(at->first + 1, 0);
    hb->pushWait(30);
    hb->pushCall([&] {
      const auto item = hb->find("Verify...");
      ASSERT_TRUE(item.has_value());
      verifyColumn = item->first;
      verifyRow = item->second;
      hb->pushMouseMove(verifyColumn + 1, verifyRow);
      hb->pushMouseUp(verifyColumn + 1, verifyRow);
      hb->pushWait(30);
      hb->pushCall([&] {
        const auto options = hb->find("Options");
        ASSERT_TRUE(options.has_value());
        optionsColumn = options->first;
        hb->pushMouseDown(optionsColumn + 1, 0);
        hb->pushMouseUp(optionsColumn + 1, 0);
        hb->pushWait(30);
        hb->pushCall([&] {
          const auto item2 = hb->find("Standard Channel Settings...");
          ASSERT_TRUE(item2.has_value());
          standardColumn = item2->first;
          standardRow = item2->second;
          hb->pushMouseDown(standardColumn + 2, standardRow);
          hb->pushMouseUp(standardColumn + 2, standardRow);
          hb->pushWait(30);
          hb->pushKey(kbAltQ);
        });
      });
    });
  });
  runKm(recordingParts());
  EXPECT_GT(verifyRow, 0);
  EXPECT_GT(standardRow, 0);
  const std::vector<std::string> expected = {"file:157", "link:182", "editor:200", "file:151"};
  EXPECT_EQ(log.entries, expected);
}

// A command handed straight to a handler does not pass the menu bar.
TEST_F(RoutingTest, DirectCommandsBypassTheMenuBar) {
  hb->pushCall([] { sendCommand(fileManager, cmProgrammed); });
  hb->pushWait(30);
  hb->pushKey(kbAltQ);
  runKm(recordingParts());
  const std::vector<std::string> expected = {"file:157", "file:154", "file:151"};
  EXPECT_EQ(log.entries, expected);
}

}  // namespace
