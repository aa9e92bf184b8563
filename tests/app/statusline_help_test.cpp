// The status line's keys and hints by help context, and the help screens.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/help.h"
#include "app/statusline.h"
#include "tests/app/km_fixture.h"

namespace {

using kmtest::KmTest;

// These tests check the status line's text and the help screens, mostly by playing a scripted
// session of the whole program on a headless screen. Keys, waits and callbacks are queued on hb
// first, and run then plays them to the end. What is on screen has to be copied into locals by a
// callback during the session and is compared once run has returned. Tests of the hint and topic
// tables call those functions directly and queue nothing.
class StatusHelpTest : public KmTest {
 protected:
  // Runs km with the stand-ins; the script was pushed by the test and ends with Alt-Q.
  void run(KmParts parts) {
    testing::internal::CaptureStdout();
    runKm(parts);
    testing::internal::GetCapturedStdout();
  }
  // The rows 1 to 23 that hold text inside a help window's frame, as seen now.
  std::vector<std::string> helpLines() const {
    std::vector<std::string> lines;
    // Rows 2 to 22 lie between the frame's rows 1 and 23. The cut to 76 cells is made on the CP437
    // bytes, one per cell, because in UTF-8 a frame character takes several bytes and would shift
    // the columns.
    for (int y = 2; y < 23; ++y) {
      const std::string row = scr::cp437ToUtf8(hb->shown().rowBytes(y).substr(2, 76));
      // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the row becomes an
      // empty string. Blank rows inside the text are kept, so an index into the result is still a
      // line number.
      lines.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }
};

TEST_F(StatusHelpTest, HintsByHelpContext) {
  HintStatusLine line(TRect(0, 24, 80, 25));
  struct Case {
    ushort context;
    const char* hint;
  };
  // The last three contexts have no hint of their own and show that the fallback text is used, for
  // 0 as well as for numbers between known ones.
  const Case cases[] = {
      {1000, "Perform operations on Channel Data Files"},
      {1012, "Leave KV for now"},
      {1029, "Describe all the spcial key combinations in KV"},
      {1034, "Run an MS-DOS shell with KV in the background"},
      {1100, "Enter transmit frequency: 2,000 to 24,000kHz"},
      {1101, "Enter receive frequency: 250 to 30,000kHz"},
      {1109, "Enter new channel number to move this data"},
      {1200, "Press Esc to Cancel; Press Tab to move between fields/options"},
      {1201, "Press Esc to Cancel this help screen or press Enter when you've read it"},
      {1300, "Up,Dn,PgUp,PgDn-moving Ins,Space,GrPl,GrMn-select Tab-switch F5-copy F8-move"},
      {0, "Press Esc to Cancel"},
      {1018, "Press Esc to Cancel"},
      {1104, "Press Esc to Cancel"},
  };
  for (const Case& c : cases) EXPECT_STREQ(line.hint(c.context), c.hint) << c.context;
}

// With a menu open: the menu's keys and the highlighted item's hint; Alt-G is not bound there,
// Alt-X quits.
TEST_F(StatusHelpTest, StatusLineWhileAMenuIsOpen) {
  std::vector<std::string> bottoms;
  // Queues a snapshot of the bottom row behind the key pushed just before it. The wait gives the
  // program time to handle that key and redraw. The callback holds a reference to bottoms, which
  // therefore has to outlive run.
  auto note = [&] {
    hb->pushWait(30);
    hb->pushCall([&] { bottoms.push_back(hb->rowText(24).substr(0, 70)); });
  };
  hb->pushKey(kbAltF);
  note();
  hb->pushKey(kbDown);
  note();
  hb->pushKey(kbAltG);
  hb->pushKey(kbAltX);
  run(recordingParts());
  ASSERT_EQ(bottoms.size(), 2u);
  // rfind with position 0 can match only at the start of the row, so this is a prefix test. The
  // expected text is 65 bytes in UTF-8, which fits in the 70 bytes kept.
  EXPECT_EQ(bottoms[0].rfind(" Alt-Q Quit (Esc to edit) \u2502 Start a brand new Channel Data File", 0), 0u)
      << bottoms[0];
  EXPECT_EQ(bottoms[1].rfind(" Alt-Q Quit (Esc to edit) \u2502 Open an existing Channel Data File", 0), 0u)
      << bottoms[1];
  // The whole log is compared, so a command caused by Alt-G would show up here as an extra entry.
  EXPECT_EQ(log.entries, (std::vector<std::string>{"file:157", "file:151"}));
}

// Inside a dialog only F1 is bound, and the dialog ignores the command it makes.
TEST_F(StatusHelpTest, F1DoesNothingInsideADialog) {
  KmParts parts = recordingParts();
  // This print handler opens a message box from inside its command handler, which keeps a dialog
  // with the hcDialog context on screen while the next scripted keys arrive.
  parts.makePrintManager = [this] {
    auto* h = new kmtest::RecordingHandler("print", &log);
    h->onCommand = [](ushort command) {
      if (command == cmPrinterOptions) messageBoxHelp(hcDialog, mfConfirmation | mfYesButton | mfNoButton, "Print now?");
    };
    return h;
  };
  // Both flags start with the value that fails the test, so a callback that is never reached
  // cannot pass unnoticed.
  bool boxShown = false, helpShown = true;
  hb->pushKey(kbAltO);
  hb->pushKeys("p");
  hb->pushWait(30);
  hb->pushCall([&] { boxShown = hb->contains("Print now?"); });
  hb->pushKey(kbF1);
  hb->pushKey(kbAltX);
  hb->pushWait(30);
  hb->pushCall([&] { helpShown = hb->contains("Getting Around KV"); });
  // The box has to be closed before Alt-Q, which is not bound while a dialog is open.
  hb->pushKey(kbEsc);
  hb->pushKey(kbAltQ);
  run(parts);
  EXPECT_TRUE(boxShown);
  EXPECT_FALSE(helpShown);
  // Alt-X was pressed while the box was up and leaves no entry of its own; file:151 comes once,
  // from the final Alt-Q.
  EXPECT_EQ(log.entries, (std::vector<std::string>{"file:157", "print:162", "file:151"}));
}

TEST_F(StatusHelpTest, SpecialKeysHasEighteenLinesAndNineteenForHalvo) {
  // Each pass is a complete session of its own, with HALVO changed before the program starts.
  for (const bool halvo : {false, true}) {
    if (halvo)
      ::setenv("HALVO", "", 1);
    else
      ::unsetenv("HALVO");
    std::vector<std::string> lines;
    std::string frameTop, frameBottom;
    hb->pushKey(kbAltH);
    hb->pushKeys("s");
    hb->pushWait(30);
    hb->pushCall([&] {
      lines = helpLines();
      frameTop = hb->rowText(1);
      frameBottom = hb->rowText(23);
    });
    hb->pushKeys("\r");  // Enter closes the help screen
    hb->pushWait(30);
    hb->pushCall([&] { EXPECT_FALSE(hb->contains("Special Keys")); });
    hb->pushKey(kbAltQ);
    // The log is replaced so that entries from the first pass do not carry over into the second.
    log = kmtest::Log();
    run(recordingParts());
    ::unsetenv("HALVO");
    // HALVO is already removed at this point, because a failing ASSERT leaves the test at once and
    // would otherwise pass the variable on to later tests.
    ASSERT_EQ(lines.size(), halvo ? 19u : 18u);
    EXPECT_EQ(lines[0], "Arrow   Move in field/menu   \u2502 Alt-A  Select the Save As menu");
    EXPECT_EQ(lines[17], "                             \u2502 Alt-X  Exit from KV (same as Alt-Q)");
    if (halvo) {
      EXPECT_EQ(lines[18], "[Halvo only: Alt-Z Zot tcvr memory; Alt-Y Program test frequencies.]");
    }
    // 80 by 23 at the desktop's top left, titled, closed by its icon only.
    EXPECT_EQ(frameTop.rfind("\u2554\u2550[\u25A0]", 0), 0u) << frameTop;
    EXPECT_NE(frameTop.find(" Special Keys "), std::string::npos) << frameTop;
    EXPECT_EQ(frameBottom.rfind("\u255A", 0), 0u) << frameBottom;
    // The corner takes three bytes in UTF-8, hence the last three bytes of the row.
    EXPECT_EQ(frameBottom.substr(frameBottom.size() - 3), "\u255D") << frameBottom;
  }
}

TEST_F(StatusHelpTest, GettingAroundAndChannelInformationTexts) {
  std::vector<std::string> gettingAround, channelInfo;
  hb->pushKey(kbF1);
  hb->pushWait(30);
  hb->pushCall([&] { gettingAround = helpLines(); });
  hb->pushKey(kbEsc);
  hb->pushKey(kbAltH);
  hb->pushKeys("c");
  hb->pushWait(30);
  hb->pushCall([&] { channelInfo = helpLines(); });
  hb->pushKey(kbEsc);
  hb->pushKey(kbAltQ);
  run(recordingParts());
  ASSERT_EQ(gettingAround.size(), 18u);
  EXPECT_EQ(gettingAround[0], "To quit KV, hold down Alt and type Q (Alt-Q).");
  EXPECT_EQ(gettingAround[5], "   menu, then press the highlighted menu option character,or");
  EXPECT_EQ(gettingAround[17], "transceiver, select Help menu options (Alt-H).");
  ASSERT_EQ(channelInfo.size(), 19u);
  EXPECT_EQ(channelInfo[0], "Each channel in the channel list has six channel items:");
  // The headings fix the columns used below: Field Name starts at 25 (12 characters and 13 blanks)
  // and Enter at 42 (25 + 10 + 7).
  EXPECT_EQ(channelInfo[2], "Channel Item             Field Name       Enter");
  // The line character is several bytes long in UTF-8, so the rule is built by appending strings
  // and not with the fill constructor.
  std::string rule;
  for (int i = 0; i < 71; ++i) rule += "\u2500";
  EXPECT_EQ(channelInfo[3], rule);
  // A third-column entry that takes two lines goes on at column 42.
  EXPECT_EQ(channelInfo[4].find("Tx/Rx"), 25u);
  EXPECT_EQ(channelInfo[5], std::string(42, ' ') + "to inhibit");
}

TEST_F(StatusHelpTest, EveryTopicHasItsTitleAndNumberOfLines) {
  struct Case {
    const char* title;
    std::size_t lines;
  };
  // The position in this table is the topic number, the same number that helpTopicOf returns.
  const Case cases[kHelpTopicCount] = {
      {"Getting Around KV", 18},     {"About KV", 19},
      {"Layout of the Main Screen", 14}, {"Entering channel information", 19},
      {"Special Keys", 18},          {"Using Standard Settings", 8},
      {"The Two Channel Lists", 17}, {"Editing the Channel List", 20},
      {"Using a Mouse", 18}};
  for (int topic = 0; topic < kHelpTopicCount; ++topic) {
    const HelpTopic& t = helpTopic(topic);
    EXPECT_STREQ(t.title, cases[topic].title);
    const std::string text = t.text;
    std::size_t lines = 1, longest = 0, start = 0;
    // The loop runs one step past the last character so that the end of the text closes the final
    // line. For "ab\nc", i = 2 gives length 2 and a second line, and i = 4 gives length 1 without
    // counting another.
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == '\n') {
        longest = std::max(longest, i - start);
        start = i + 1;
        if (i < text.size()) ++lines;
      }
    }
    EXPECT_EQ(lines, cases[topic].lines) << t.title;
    EXPECT_LE(longest, 76u) << t.title << ": every line fits the window";
  }
}

TEST_F(StatusHelpTest, HelpCommandsAndTheirTopics) {
  struct Case {
    ushort command;
    int topic;
  };
  // Commands 106 and 107 map to topics 8 and 7, against the order of the others. The values 99 and
  // 111 lie just outside the range, and -1 means that a command has no help topic.
  const Case cases[] = {{220, 0}, {100, 1}, {101, 2}, {102, 3}, {103, 4}, {104, 5}, {105, 6},
                        {107, 7}, {106, 8}, {108, -1}, {109, -1}, {110, -1}, {99, -1}, {111, -1}};
  for (const Case& c : cases) EXPECT_EQ(helpTopicOf(c.command), c.topic) << c.command;
}

}  // namespace
