#include "platform/tv/inputline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/screen/keys.h"
#include "tests/tv/controls_fixture.h"

namespace {

class InputLineTest : public ctltest::ControlsTest {
 protected:
  // An input line of the given capacity, focused in a dialog, holding text with the cursor at pos
  // and nothing selected.
  TInputLine* make(int capacity, const char* initial = "", int pos = -1, int width = 12) {
    dialog = openDialog(40, 8);
    auto* line = new TInputLine(TRect(2, 2, 2 + width, 3), capacity);
    dialog->insert(line);
    line->focus();
    std::vector<char> rec(line->dataSize(), '\0');
    std::strncpy(rec.data(), initial, rec.size() - 1);
    line->setData(rec.data());
    line->selStart = line->selEnd = 0;
    if (pos >= 0) line->curPos = pos;
    return line;
  }
  TDialog* dialog = nullptr;
};

TEST_F(InputLineTest, CapacityOfNHoldsNMinusOneCharacters) {
  TInputLine* line = make(5);
  EXPECT_EQ(line->dataSize(), 5u);
  type(line, "abcdefg");
  EXPECT_STREQ(line->data, "abcd");
  EXPECT_EQ(line->curPos, 4);
  // The record is the text and its terminator, zero-filled.
  char rec[5] = {'x', 'x', 'x', 'x', 'x'};
  line->getData(rec);
  EXPECT_EQ(std::string(rec, 5), std::string("abcd\0", 5));
  // setData stops at maxLen characters even when the record is not terminated there.
  const char longer[5] = {'W', 'X', 'Y', 'Z', 'Q'};
  line->setData(const_cast<char*>(longer));
  EXPECT_STREQ(line->data, "WXYZ");
}

TEST_F(InputLineTest, EditingKeys) {
  struct Case {
    const char* name;
    const char* initial;
    int pos;
    std::vector<ushort> keys;
    const char* text;
    int curPos;
  } cases[] = {
      {"type inserts at the cursor", "ac", 1, {'b'}, "abc", 2},
      {"left and right stop at the ends", "ab", 1, {scr::kbLeft, scr::kbLeft, 'x', scr::kbRight, scr::kbRight, scr::kbRight, 'y'}, "xaby", 4},
      {"home and end", "abc", 1, {scr::kbHome, '1', scr::kbEnd, '2'}, "1abc2", 5},
      {"backspace removes before the cursor", "abc", 2, {scr::kbBack}, "ac", 1},
      {"backspace at the start does nothing", "abc", 0, {scr::kbBack}, "abc", 0},
      {"del removes at the cursor", "abc", 1, {scr::kbDel}, "ac", 1},
      {"del at the end does nothing", "abc", 3, {scr::kbDel}, "abc", 3},
      {"ctrl-y empties", "abc", 2, {scr::kbCtrlY}, "", 0},
      {"ins switches to overwrite", "abcd", 1, {scr::kbIns, 'X', 'Y'}, "aXYd", 3},
      {"overwrite at the end appends", "ab", 2, {scr::kbIns, 'c'}, "abc", 3},
      {"ins twice is insert again", "ab", 1, {scr::kbIns, scr::kbIns, 'X'}, "aXb", 2},
      {"ctrl-left and ctrl-right by words", "one two three", 13, {scr::kbCtrlLeft, scr::kbCtrlLeft, '_'}, "one _two three", 5},
      {"ctrl-right", "one two", 0, {scr::kbCtrlRight, '_'}, "one _two", 5},
      // The Ctrl keys that stand for cursor keys.
      {"ctrl-s left, ctrl-d right", "ab", 1, {scr::kbCtrlS, 'x', scr::kbCtrlD, 'y'}, "xayb", 3},
      {"ctrl-a home, ctrl-f end", "ab", 1, {scr::kbCtrlA, '<', scr::kbCtrlF, '>'}, "<ab>", 4},
      {"ctrl-g del, ctrl-h backspace", "abcd", 2, {scr::kbCtrlG, scr::kbCtrlH}, "ad", 1},
      {"ctrl-v ins", "abc", 0, {scr::kbCtrlV, 'X'}, "Xbc", 1},
      {"code page 437 characters are text", "", 0, {0x00E1, 0x0082}, "\xE1\x82", 2},
  };
  for (const Case& c : cases) {
    TInputLine* line = make(20, c.initial, c.pos);
    for (ushort k : c.keys) EXPECT_TRUE(press(line, k)) << c.name << " key " << std::hex << k;
    EXPECT_STREQ(line->data, c.text) << c.name;
    EXPECT_EQ(line->curPos, c.curPos) << c.name;
    TObject::destroy(dialog);
  }
}

TEST_F(InputLineTest, OtherControlKeysAreLeftToTheOwner) {
  TInputLine* line = make(20, "abc", 1);
  for (ushort k : {scr::kbTab, scr::kbEnter, scr::kbEsc, scr::kbShiftTab, scr::kbUp, scr::kbDown, scr::kbF1}) {
    EXPECT_FALSE(press(line, k)) << std::hex << k;
  }
  EXPECT_STREQ(line->data, "abc");
}

TEST_F(InputLineTest, FocusSelectsAllAndTypingReplacesTheSelection) {
  dialog = openDialog(40, 8);
  auto* first = new TInputLine(TRect(2, 2, 14, 3), 20);
  auto* second = new TInputLine(TRect(2, 4, 14, 5), 20);
  dialog->insert(first);
  dialog->insert(second);
  second->setText("2000");
  first->focus();
  EXPECT_EQ(second->selEnd, 0);
  second->focus();
  EXPECT_EQ(second->selStart, 0);
  EXPECT_EQ(second->selEnd, 4);
  EXPECT_EQ(second->curPos, 4);
  // Leaving drops the selection; coming back selects all again.
  first->focus();
  EXPECT_EQ(second->selStart, second->selEnd);
  second->focus();
  type(second, "7");
  EXPECT_STREQ(second->data, "7");
  // Backspace and Del remove a selection whole.
  second->selectAll(true);
  EXPECT_TRUE(press(second, scr::kbBack));
  EXPECT_STREQ(second->data, "");
}

TEST_F(InputLineTest, ShiftWithCursorKeysSelects) {
  TInputLine* line = make(20, "abcdef", 1);
  press(line, scr::kbRight, scr::kShiftLeft);
  press(line, scr::kbRight, scr::kShiftLeft);
  EXPECT_EQ(line->selStart, 1);
  EXPECT_EQ(line->selEnd, 3);
  press(line, scr::kbLeft, scr::kShiftLeft);
  EXPECT_EQ(line->selEnd, 2);
  press(line, scr::kbDel);
  EXPECT_STREQ(line->data, "acdef");
  // Shift-End from the middle, then a plain cursor key drops the selection.
  press(line, scr::kbEnd, scr::kShiftRight);
  EXPECT_EQ(line->selStart, 1);
  EXPECT_EQ(line->selEnd, 5);
  press(line, scr::kbHome);
  EXPECT_EQ(line->selStart, line->selEnd);
}

TEST_F(InputLineTest, DrawsScrollArrowsSelectionAndCursor) {
  // 8 columns show 6 characters between the arrow columns.
  TInputLine* line = make(30, "", -1, 8);
  type(line, "abcdefghij");
  // Screen row 3, columns 2..9: the text scrolled so that the cursor stays in view.
  EXPECT_EQ(text(2, 3, 8), "◄efghij ");  // left arrow at column 0, the cursor in the last
  EXPECT_EQ(line->cursor.x, 7);
  press(line, scr::kbHome);
  EXPECT_EQ(text(2, 3, 8), " abcdef►");
  EXPECT_EQ(line->firstPos, 0);
  EXPECT_EQ(line->cursor.x, 1);
  line->selectAll(true);
  // The selected text uses the selection colour, the arrows theirs.
  EXPECT_EQ(attr(4, 3), 0x2F);
  EXPECT_EQ(attr(2, 3), 0x1A);
}

TEST_F(InputLineTest, MouseClickPlacesTheCursorAndDragSelects) {
  TInputLine* line = make(20, "abcdefgh", 8, 12);
  // Screen: the line is at row 3, text from column 3.
  hb->pushMouseDown(5, 3);
  hb->pushMouseMove(8, 3);
  hb->pushMouseUp(8, 3);
  hb->pushKey(scr::kbEsc);
  run(dialog);
  EXPECT_EQ(line->selStart, 2);
  EXPECT_EQ(line->selEnd, 5);
  EXPECT_EQ(line->curPos, 5);
  hb->pushDoubleClick(4, 3);
  hb->pushKey(scr::kbEsc);
  run(dialog);
  EXPECT_EQ(line->selStart, 0);
  EXPECT_EQ(line->selEnd, 8);
}

}  // namespace
