// The file information line (screen line 15) and the instruction panel (screen lines 16 to 23)
// of the main screen.
#include "tests/app_screens/screens_fixture.h"

namespace screens {
namespace {

constexpr int kInfoLine = 15;

class InfoLineTest : public ScreensTest {
 protected:
  void SetUp() override { start(); }
  static std::string nameArea() { return utf8(0, kInfoLine, 18); }
  static std::string commentArea() { return utf8(18, kInfoLine, 41); }
  static std::string spareArea() { return utf8(59, kInfoLine, 5); }
  static std::string clockArea() { return utf8(64, kInfoLine, 16); }
  static std::string padded(const std::string& s, std::size_t n) {
    std::string t = s;
    t.resize(n, ' ');
    return t;
  }
  // Writes a character over a cell, so that a test can tell whether the area was drawn again.
  static void smudge(int x) { scr::screen().setCell(x, kInfoLine, scr::Cell{'#', 0x07}); }
  static char cellAt(int x) { return cells(x, kInfoLine, 1)[0]; }
  void send(ushort command, const char* text) {
    EXPECT_TRUE(sendCommand(fileInfoLine, command, const_cast<char*>(text))) << command;
  }
};

TEST_F(InfoLineTest, StartsWithTheFixedTextsAndAnEmptyClock) {
  EXPECT_EQ(nameArea(), padded("File:", 18));
  EXPECT_EQ(commentArea(), padded("│ ", 43));
  EXPECT_EQ(utf8(18, kInfoLine, 2), "│ ");
  EXPECT_EQ(spareArea(), "     ");
  EXPECT_EQ(clockArea(), std::string(16, ' '));
  // The line never takes the focus: the editor keeps it.
  EXPECT_EQ(TProgram::deskTop->current, editor);
  EXPECT_FALSE(info->options & ofSelectable);
  EXPECT_EQ(info->getBounds(), TRect(0, 14, 80, 15));
}

TEST_F(InfoLineTest, ShowsNameCommentAndSpareTextAndIgnoresWhatDoesNotFit) {
  struct Case {
    ushort command;
    const char* text;
    int column;      // screen column of the area
    int width;       // its width
    std::string shown;  // what the area shows afterwards
  };
  const Case cases[] = {
      {cmShowFileName, "BOAT", 0, 18, "File:BOAT"},
      {cmShowFileName, "BOAT.kvm", 0, 18, "File:BOAT.kvm"},
      {cmShowFileName, "ABCDEFGH.kvm", 0, 18, "File:ABCDEFGH.kvm"},
      // 13 characters: the previous name stays.
      {cmShowFileName, "ABCDEFGHI.kvm", 0, 18, "File:ABCDEFGH.kvm"},
      {cmShowFileName, "", 0, 18, "File:"},
      {cmShowFileComment, "Harbour channels", 18, 41, "│ Harbour channels"},
      {cmShowFileComment, "123456789012345678901234567890123456789", 18, 41,
       "│ 123456789012345678901234567890123456789"},
      // 41 characters: ignored.
      {cmShowFileComment, "12345678901234567890123456789012345678901", 18, 41,
       "│ 123456789012345678901234567890123456789"},
      {cmShowFileComment, "", 18, 41, "│"},
      {cmShowInfoField, "ab", 59, 5, "ab"},
      {cmShowInfoField, "abcd", 59, 5, "abcd"},
      // The area holds 4 characters: a longer text is ignored like a long name.
      {cmShowInfoField, "abcde", 59, 5, "abcd"},
  };
  for (const Case& c : cases) {
    send(c.command, c.text);
    EXPECT_EQ(utf8(c.column, kInfoLine, c.width), padded(c.shown, std::size_t(c.width) +
                                                                   (c.shown.rfind("│", 0) == 0 ? 2 : 0)))
        << c.text;
  }
  EXPECT_STREQ(info->shownName(), "");
  EXPECT_STREQ(info->shownComment(), "");
  EXPECT_STREQ(info->shownSpare(), "abcd");
}

TEST_F(InfoLineTest, TheSameTextTwiceDrawsNothing) {
  send(cmShowFileName, "BOAT");
  smudge(6);
  send(cmShowFileName, "BOAT");
  EXPECT_EQ(cellAt(6), '#');
  send(cmShowFileName, "BOAX");
  EXPECT_EQ(nameArea(), padded("File:BOAX", 18));

  send(cmShowFileComment, "Harbour");
  smudge(21);
  send(cmShowFileComment, "Harbour");
  EXPECT_EQ(cellAt(21), '#');
  // Case counts.
  send(cmShowFileComment, "harbour");
  EXPECT_EQ(utf8(18, kInfoLine, 9), "│ harbour");
}

TEST_F(InfoLineTest, OtherEventsPass) {
  EXPECT_FALSE(sendCommand(fileInfoLine, cmRefreshList));
  EXPECT_FALSE(sendCommand(fileInfoLine, cmSpoolTick));
}

TEST_F(InfoLineTest, TheIdleStepDrivesTheClockWhichChangesOncePerMinute) {
  // The virtual clock stands at Saturday, 1 January 2000, 12:00:00.
  EXPECT_EQ(clockArea(), std::string(16, ' '));
  hb->pushMouseMove(79, 24, 0);
  run();
  EXPECT_EQ(clockArea(), "Sat Jan  1 12:00");
  EXPECT_STREQ(info->shownClock(), "Sat Jan  1 12:00");

  clock->advanceMs(59000);
  smudge(70);
  run();
  EXPECT_EQ(cellAt(70), '#') << "the same minute draws nothing";
  clock->advanceMs(1000);
  hb->pushMouseMove(79, 24, 0);
  run();
  EXPECT_EQ(clockArea(), "Sat Jan  1 12:01");

  // Past midnight into the next month.
  // (The minute that has passed counts from the new start.)
  clock->setStart(dos::DateTime{2000, 1, 31, 1, 23, 58, 30, 0});
  EXPECT_TRUE(sendCommand(fileInfoLine, cmClockTick));
  EXPECT_EQ(clockArea(), "Mon Jan 31 23:59");
  clock->advanceMs(30000);
  EXPECT_TRUE(sendCommand(fileInfoLine, cmClockTick));
  EXPECT_EQ(clockArea(), "Tue Feb  1 00:00");
}

TEST_F(InfoLineTest, TheClockTextIsTheStartOfTheDateAndTimeText) {
  clock->setStart(dos::DateTime{1993, 6, 30, 3, 21, 49, 8, 0});
  char text[17];
  FileInfoLine::formatClock(text);
  EXPECT_STREQ(text, "Wed Jun 30 21:49");
}

TEST_F(InfoLineTest, LoadAndSaveAsShowTheFileOnTheLine) {
  // BOAT.KVM, byte by byte: "KM", the 40-byte comment, then the 643-byte list: empty,
  // modified and sorted flags, 16 slots of 40 bytes.
  Bytes file = {'K', 'M'};
  const std::string comment = "Harbour channels";
  for (std::size_t i = 0; i < 40; ++i) file.push_back(i < comment.size() ? std::uint8_t(comment[i]) : 0);
  file.insert(file.end(), {0, 0, 1});
  for (int s = 0; s < 16; ++s) {
    Bytes slotBytes(40, 0);
    const int number = s == 0 ? 4 : 0;
    slotBytes[0] = std::uint8_t(number);
    // Tx 2182.00 kHz in slot 0, none elsewhere; Rx none.
    const std::uint16_t tx = s == 0 ? 2182 : 0xFFFF;
    slotBytes[2] = std::uint8_t(tx & 0xFF);
    slotBytes[3] = std::uint8_t(tx >> 8);
    slotBytes[4] = s == 0 ? 0 : 0xFF;
    slotBytes[5] = 0xFF;
    slotBytes[6] = 0xFF;
    slotBytes[7] = 0xFF;
    file.insert(file.end(), slotBytes.begin(), slotBytes.end());
  }
  ASSERT_EQ(file.size(), 685u);
  ASSERT_TRUE(writeDataFile("BOAT.KVM", file));
  loadMainList("BOAT");
  EXPECT_EQ(nameArea(), padded("File:BOAT", 18));
  EXPECT_EQ(utf8(18, kInfoLine, 18), "│ Harbour channels");
  EXPECT_EQ(used(0), std::vector<int>{4});

  // Save As under the same name: the name with its extension.
  // The dialog opens in the comment field; the name field is the one before it.
  hb->pushKey(kbShiftTab);
  hb->pushKeys("BOAT\r");
  answer(cmYes);  // BOAT.kvm already exists
  answer(cmOK);   // saved successfully
  fm->saveAs();
  EXPECT_EQ(takeBoxes(), (Strings{"Confirm: BOAT.kvm already exists. Do you want to overwrite it?",
                                  "Information: BOAT.kvm saved successfully."}));
  EXPECT_EQ(nameArea(), padded("File:BOAT.kvm", 18));
}

// --- the instruction panel ------------------------------------------------------------------

class PanelTest : public ScreensTest {};

TEST_F(PanelTest, ShowsTheStepsWithTheModelLineOfEachModel) {
  for (bool model5860 : {false, true}) {
    start(model5860);
    const std::string bar = "│";
    const Strings expected = {
        "                                  USING KV",
        " 1. Enter channel number              " + bar + " 6.  Enter optional comment",
        " 2. Enter Tx/Rx, space bar to inhibit " + bar + " 7.  Repeat steps 1-6 for each channel",
        " 3. Enter Rx if different to Tx/Rx    " + bar + " 8.  Press Alt-S to save channel list",
        model5860 ? " 4. Select SB using space bar         " + bar + " 9.  Press Alt-W to program 5860"
                  : " 4. Select OptE using space bar       " + bar + " 9.  Press Alt-W to program 5720",
        " 5. Select Sel using space bar        " + bar + " 10. Press Alt-P to print channel list",
    };
    for (int line = 1; line <= 6; ++line) {
      std::string shown = utf8(1, 16 + line, 78);
      while (!shown.empty() && shown.back() == ' ') shown.pop_back();
      EXPECT_EQ(shown, expected[std::size_t(line - 1)]) << "model5860 " << model5860 << " line " << line;
    }
    // The title in the frame's top line, the frame around lines 1 to 6.
    EXPECT_NE(utf8(0, 16, 80).find("Press F1 key for help ------- Use Tab (→│) to move to the next field"),
              std::string::npos);
    EXPECT_EQ(panel->getBounds(), TRect(0, 15, 80, 23));
    EXPECT_FALSE(panel->options & ofSelectable);
    EXPECT_FALSE(panel->state & sfShadow);
    EXPECT_EQ(TProgram::deskTop->current, editor);
    TearDown();
  }
}

}  // namespace
}  // namespace screens
