/*
 * Drives the window-relative screen and keyboard routines of promcore and reads the results back
 * from an emulated 80 by 25 text screen. Output is checked either as raw cells, counted from 0
 * over the whole screen, or through fixture helpers that count from 1 inside the frame. The input
 * routines block until a key comes, so each test queues its keys first and makes the call
 * afterwards.
 */
#include "promcore/screen_routines.h"

#include <gtest/gtest.h>

#include "platform/crt/crt.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "tests/promcore/support/core_fixture.h"

namespace promcore {
namespace {

using promcore_test::CoreFixture;

// Text-mode attribute bytes hold the background in the high four bits and the foreground in the
// low four: white on black here, black on light grey for kInverse.
constexpr std::uint8_t kNormal = 0x0F;
constexpr std::uint8_t kInverse = 0x70;

class ScreenRoutinesTest : public CoreFixture {};

TEST_F(ScreenRoutinesTest, FrameOfDoubleLinesAndTheWindowInsideIt) {
  const scr::ScreenBuffer& s = scr::screen();
  const std::string top = s.rowBytes(0);
  const std::string bottom = s.rowBytes(24);
  // One corner, 77 line characters, the other corner and a blank make 80, so the last screen
  // column stays outside the frame.
  EXPECT_EQ(top, "\xC9" + std::string(77, '\xCD') + "\xBB ");
  EXPECT_EQ(bottom, "\xC8" + std::string(77, '\xCD') + "\xBC ");
  for (int y = 1; y <= 23; ++y) {
    const std::string row = s.rowBytes(y);
    EXPECT_EQ(row[0], '\xBA') << y;
    EXPECT_EQ(row[78], '\xBA') << y;
    EXPECT_EQ(row[79], ' ') << y;
    EXPECT_EQ(row.substr(1, 77), std::string(77, ' ')) << y;
  }
  // Window position (1,1) is screen column 2, row 2; (76,23) is column 77, row 24.
  WriteAt("A", 1, 1, false);
  WriteAt("Z", 76, 23, true);
  // Cells count from 0 and window positions from 1, but the frame takes one column and one row, so
  // both systems give the same numbers inside the window.
  EXPECT_EQ(s.cell(1, 1).ch, 'A');
  EXPECT_EQ(s.cell(1, 1).attr, kNormal);
  EXPECT_EQ(s.cell(76, 23).ch, 'Z');
  EXPECT_EQ(s.cell(76, 23).attr, kInverse);
  EXPECT_EQ(s.cell(78, 23).ch, 0xBA);  // the frame is outside the window
}

TEST_F(ScreenRoutinesTest, WriteAtReturnsToNormalAndCutsAtEightyCharacters) {
  WriteAt("inverse", 5, 6, true);
  EXPECT_TRUE(SpanHasAttr(5, 6, 7, kInverse));
  EXPECT_EQ(crt::textAttr(), kNormal);
  // 100 characters: the first 77 fill row 8, the window wraps the next 3 onto row 9.
  std::string text;
  // Repeating digits make every position recognisable: row 9 must start with 7, 8, 9 (characters
  // 77 to 79), and characters 80 to 99 must appear nowhere.
  for (int i = 0; i < 100; ++i) text += static_cast<char>('0' + i % 10);
  WriteAt(text, 1, 8, false);
  EXPECT_EQ(WindowRow(8), text.substr(0, 77));
  EXPECT_EQ(WindowRow(9), text.substr(77, 3) + std::string(74, ' '));
  WriteIntAt(-1234, 10, 12, false);
  EXPECT_EQ(WindowText(10, 12, 6), "-1234 ");
}

TEST_F(ScreenRoutinesTest, LineClearsHaveTheirOwnWidths) {
  // Filling with inverse x shows both what a clear leaves behind and whether the cells it blanks
  // go back to the normal attribute.
  for (int row = 1; row <= 23; ++row) WriteAt(std::string(77, 'x'), 1, row, true);
  ClearTitleLine();
  EXPECT_EQ(WindowRow(1), std::string(75, ' ') + "xx");
  ClearMessageLine();
  EXPECT_EQ(WindowRow(2), std::string(74, ' ') + "xxx");
  EXPECT_TRUE(SpanHasAttr(1, 2, 74, kNormal));
  // Clearing starts at the cursor cell itself, so from column 30 exactly 29 characters survive on
  // row 20.
  crt::gotoXY(30, 20);
  ClearToEndOfScreen();
  EXPECT_EQ(crt::whereX(), 30);
  EXPECT_EQ(crt::whereY(), 20);
  EXPECT_EQ(WindowRow(19), std::string(77, 'x'));
  EXPECT_EQ(WindowRow(20), std::string(29, 'x') + std::string(48, ' '));
  EXPECT_EQ(WindowRow(23), std::string(77, ' '));
  // Row 2 still ends in the xxx left by ClearMessageLine, which shows that the work area starts at
  // row 3.
  ClearWorkArea();
  EXPECT_EQ(WindowRow(2), std::string(74, ' ') + "xxx");
  for (int row = 3; row <= 23; ++row) EXPECT_EQ(WindowRow(row), std::string(77, ' ')) << row;
}

TEST_F(ScreenRoutinesTest, TitleMessageAndPleaseWait) {
  ShowTitle("THE TITLE");
  ShowMessage(" message ", true);
  EXPECT_EQ(WindowText(1, 1, 10), "THE TITLE ");
  EXPECT_TRUE(SpanHasAttr(1, 1, 9, kNormal));
  EXPECT_EQ(WindowText(1, 2, 9), " message ");
  EXPECT_TRUE(SpanHasAttr(1, 2, 9, kInverse));
  ShowPleaseWait();
  // The title written above is gone, so the wait notice clears more than the place where it is
  // drawn.
  EXPECT_EQ(WindowRow(1), std::string(77, ' '));
  EXPECT_EQ(WindowText(30, 12, 16), " Please Wait... ");
  EXPECT_TRUE(SpanHasAttr(30, 12, 16, kInverse));
  PromptReturnToContinue();
  EXPECT_EQ(WindowText(1, 2, 29), " Hit < RETURN > to continue. ");
  EXPECT_FALSE(scr::screen().cursorVisible());
}

TEST_F(ScreenRoutinesTest, DeleteAndInsertRowFourKeepTheCursor) {
  for (int row = 3; row <= 6; ++row) WriteAt("row " + std::to_string(row), 1, row, false);
  crt::gotoXY(12, 9);
  DeleteScreenLine();
  EXPECT_EQ(WindowText(1, 3, 5), "row 3");
  EXPECT_EQ(WindowText(1, 4, 5), "row 5");
  EXPECT_EQ(WindowText(1, 5, 5), "row 6");
  EXPECT_EQ(crt::whereX(), 12);
  EXPECT_EQ(crt::whereY(), 9);
  // Inserting opens a blank row 4 and pushes "row 5" back down; the text deleted from row 4 does
  // not return.
  InsertScreenLine();
  EXPECT_EQ(WindowText(1, 4, 5), "     ");
  EXPECT_EQ(WindowText(1, 5, 5), "row 5");
  EXPECT_EQ(crt::whereX(), 12);
  EXPECT_EQ(crt::whereY(), 9);
}

TEST_F(ScreenRoutinesTest, CursorShapes) {
  CursorOff();
  EXPECT_FALSE(scr::screen().cursorVisible());
  CursorOn();
  EXPECT_EQ(scr::screen().cursorShape(), 0x0408);
  EXPECT_TRUE(scr::screen().cursorVisible());
}

TEST_F(ScreenRoutinesTest, NotesAndTheAlertBeep) {
  const struct {
    std::int8_t note, octave;
    unsigned hz;
  } cases[] = {{0, 1, 258}, {9, 3, 1736}, {0, 2, 516}, {11, 0, 243}, {6, 4, 2920}};
  // One octave up doubles the pitch, as 258 and 516 show for note 0.
  for (const auto& c : cases) EXPECT_EQ(NoteFrequency(c.note, c.octave), c.hz);
  // Empties the log, so that the later read holds only what AlertBeep played: note 9 of octave 3,
  // then 0.
  crt::takeSoundLog();
  const std::uint64_t before = clock_->monotonicMs();
  AlertBeep();
  EXPECT_EQ(crt::takeSoundLog(), "1736 0");
  EXPECT_EQ(clock_->monotonicMs() - before, 200u);
}

TEST_F(ScreenRoutinesTest, GetKeyGivesTheSecondCodeOfExtendedKeys) {
  // Down's second code and the letter P are both 0x50, so only the extended flag tells the two
  // keys apart.
  Type(scr::kbDown);
  Type(scr::keyWordOf('P'));
  std::uint8_t code = 0;
  bool extended = false;
  GetKey(code, extended);
  EXPECT_EQ(code, 0x50);
  EXPECT_TRUE(extended);
  GetKey(code, extended);
  EXPECT_EQ(code, 'P');
  EXPECT_FALSE(extended);
}

TEST_F(ScreenRoutinesTest, WaitForReturnIgnoresEveryOtherKey) {
  TypeText("ab");
  Type(scr::kbEsc);
  // Up arrives as two codes, and neither may be taken for Return.
  Type(scr::kbUp);
  Type(scr::kbEnter);
  TypeText("z");
  WaitForReturn();
  EXPECT_EQ(WindowText(1, 2, 7), " Wait. ");
  std::uint8_t code = 0;
  bool extended = false;
  GetKey(code, extended);
  EXPECT_EQ(code, 'z');  // nothing after the Return was taken
}

TEST_F(ScreenRoutinesTest, ReadYesNoTakesOnlyTheFourLetters) {
  const struct {
    const char* keys;
    // In the last case the hex escape stops before n, which is not a hex digit, so the text holds
    // Escape and then n.
    bool yes;
  } cases[] = {{"y", true}, {"Y", true}, {"n", false}, {"N", false}, {"abx\rY", true},
               {"1 q\x1bn", false}};
  for (const auto& c : cases) {
    TypeText(c.keys);
    EXPECT_EQ(ReadYesNo(), c.yes) << c.keys;
    // The accepted letter is the last of each text, so an empty queue means that everything before
    // it was read and refused.
    EXPECT_EQ(keys_->pending(), 0u);
  }
  EXPECT_EQ(WindowRow(1), std::string(77, ' '));  // nothing echoed
}

TEST_F(ScreenRoutinesTest, WaitAnyKeyDropsTypedKeysAndLeavesAnExtendedSecondCode) {
  TypeAhead(scr::keyWordOf('a'));
  TypeAhead(scr::keyWordOf('b'));
  Type(scr::kbRight);
  Type(scr::keyWordOf('c'));
  // Keys from TypeAhead are already waiting at the call and are thrown away; those from Type
  // arrive once the routine waits. It then reads a single code, so after an arrow key the next
  // reader gets the second code, here 0x4D, which is also the letter M.
  WaitAnyKey();
  EXPECT_EQ(static_cast<std::uint8_t>(crt::readKey()), 0x4D);  // the Right arrow's second code
  EXPECT_EQ(crt::readKey(), 'c');
}

}  // namespace
}  // namespace promcore
