// The dialog base and the channel input line on their own, in a plain framework application.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/channel_input_line.h"
#include "app/commands.h"
#include "app/kvdialog.h"
#include "platform/dos/clock.h"
#include "platform/screen/headless.h"
#include "platform/screen/screen.h"
#include "platform/tv/tv.h"
#include "tests/support/headless_fixture.h"

namespace {

// These tests drive the dialog base and the channel input line without the rest of the program.
// Most pass an event straight to a view's handleEvent and then read its fields, the application's
// queue or the screen cells; modal cases queue a script before execView, which does not return
// until the dialog ends. Each test gets a new screen and application. Views inserted into the
// desktop go away with the application, while dialogs run modally are destroyed by the test.
class BaseViewsTest : public testing::Test {
 protected:
  void SetUp() override {
    hb = testsupport::installHeadlessScreen(200);
    // A modal loop whose script has run out throws here, so a dialog that fails to close ends the
    // test instead of hanging it.
    testsupport::throwWhenScriptExhausted(hb);
    TProgram::idleWaitMs = 0;
    app = new TApplication();
  }
  void TearDown() override {
    TObject::destroy(app);
    testsupport::resetFrameworkSettings();
  }
  static TEvent key(ushort code) { return testsupport::keyEvent(code); }
  // Takes the events waiting in the application's queue, as "c<command>" / "b<command>".
  std::string queued() {
    // Reading removes the events, so a second call reports only what was queued since. A cmCancel
    // command followed by a cmDefault broadcast reads "c11 b14 ", with a blank after each entry.
    std::string s;
    for (;;) {
      TEvent e;
      app->getEvent(e);
      if (e.what == evNothing) break;
      s += (e.what == evCommand ? "c" : e.what == evBroadcast ? "b" : "?") + std::to_string(e.message.command) + " ";
    }
    return s;
  }
  dos::ScopedVirtualClock clock;
  scr::HeadlessBackend* hb = nullptr;
  TApplication* app = nullptr;
};

// A view that notes the keys it receives and may refuse to close.
class KeyProbe : public TView {
 public:
  // Without ofSelectable the dialog would never make this view current, and key events go to the
  // current view.
  explicit KeyProbe(const TRect& r) : TView(r) { options |= ofSelectable; }
  void handleEvent(TEvent& e) override {
    if (e.what == evKeyDown) keys += std::to_string(e.keyDown.keyCode) + " ";
  }
  bool valid(ushort) override { return !refuse; }
  std::string keys;
  bool refuse = false;
};

TEST_F(BaseViewsTest, DialogBaseTakesEscAndEnterBeforeItsSubviews) {
  auto* w = new KVDialog(TRect(0, 0, 40, 12), "Base");
  auto* probe = new KeyProbe(TRect(2, 2, 10, 3));
  w->insert(probe);
  TProgram::deskTop->insert(w);
  // The letter is the control case: it does arrive at the probe, which shows that Esc and Enter
  // were stopped by the dialog and not lost for want of a current view.
  for (ushort k : {scr::kbEsc, scr::kbEnter, ushort('a')}) {
    TEvent e = key(k);
    w->handleEvent(e);
  }
  EXPECT_EQ(probe->keys, std::to_string('a') + " ") << "Esc and Enter never reach the subview";
  EXPECT_EQ(queued(), "c11 b14 ") << "cmCancel posted, cmDefault broadcast";
  // cmCancel reaches a window that is not modal: nothing closes it.
  TEvent cancel;
  cancel.what = evCommand;
  cancel.message = MessageEvent{cmCancel, nullptr};
  w->handleEvent(cancel);
  EXPECT_EQ(w->owner, TProgram::deskTop);
  EXPECT_EQ(w->flags, wfMove | wfClose);
  EXPECT_EQ(w->growMode, 0);
  probe->refuse = true;
  // Cancelling succeeds although the subview refuses, while cmOK depends on the subview's answer.
  EXPECT_TRUE(w->valid(cmCancel));
  EXPECT_FALSE(w->valid(cmOK));
}

TEST_F(BaseViewsTest, DialogBaseEndsModallyOnTheClosingCommands) {
  for (ushort cmd : {cmOK, cmCancel, cmYes, cmNo}) {
    auto* w = new KVDialog(TRect(0, 0, 40, 12), "Base");
    // The callback is queued before execView because that call blocks. It runs inside the modal
    // loop and hands the command to the dialog, whose result execView returns.
    hb->pushCall([w, cmd] { message(w, evCommand, cmd, nullptr); });
    EXPECT_EQ(TProgram::deskTop->execView(w), cmd);
    // execView leaves the dialog to its caller, so it is destroyed here on each pass.
    TObject::destroy(w);
  }
  auto* w = new KVDialog(TRect(0, 0, 40, 12), "Base");
  hb->pushKey(scr::kbEsc);
  EXPECT_EQ(TProgram::deskTop->execView(w), cmCancel) << "Esc in a modal window";
  TObject::destroy(w);
}

TEST_F(BaseViewsTest, DialogBaseScrollBarAndItsCommand) {
  auto* w = new KVDialog(TRect(0, 0, 80, 14), "Base");
  TProgram::deskTop->insert(w);
  TScrollBar* sb = w->scrollBar;
  ASSERT_NE(sb, nullptr);
  // The bar covers rows 3 to 12 of the last column, as the right and bottom bounds are exclusive.
  EXPECT_EQ(sb->getBounds(), TRect(79, 3, 80, 13));
  EXPECT_EQ(sb->owner, w);
  EXPECT_EQ(sb->value, 1);
  EXPECT_EQ(sb->minVal, 1);
  EXPECT_EQ(sb->maxVal, 15);
  EXPECT_EQ(sb->pgStep, 9);
  EXPECT_EQ(sb->arStep, 1);
  // Each case gives a value and a maximum, then what the bar holds. The value is kept between 1
  // and the maximum: 5 of 3 becomes 3, and 0 of 7 becomes 1. A maximum of 0 is raised to 1, which
  // pulls the value 2 down to 1.
  struct Case {
    std::int16_t value, maximum;
    int shownValue, shownMax;
  } cases[] = {{5, 3, 3, 3}, {0, 7, 1, 7}, {4, 15, 4, 15}, {2, 0, 1, 1}};
  for (const Case& c : cases) {
    // The command carries a pointer to two 16-bit numbers, value first and maximum second. The
    // array is local, so the dialog has to read it before handleEvent returns.
    std::int16_t pair[2] = {c.value, c.maximum};
    TEvent e;
    e.what = evCommand;
    e.message = MessageEvent{cmSetScrollBar, pair};
    w->handleEvent(e);
    EXPECT_EQ(e.what, evNothing);
    EXPECT_EQ(sb->value, c.shownValue) << c.value << "," << c.maximum;
    EXPECT_EQ(sb->minVal, 1);
    EXPECT_EQ(sb->maxVal, c.shownMax) << c.value << "," << c.maximum;
    EXPECT_EQ(sb->pgStep, 9);
  }
  const TPalette& p = w->getPalette();
  ASSERT_EQ(p.size(), 32);
  // Palette entries count from 1. The two ends fit a run of 32 consecutive values, 0x20 + 31 =
  // 0x3F.
  EXPECT_EQ(p[1], 0x20);
  EXPECT_EQ(p[32], 0x3F);
  EXPECT_STREQ(w->streamableName(), "KVDialog");
}

class InputLineTest : public BaseViewsTest {
 protected:
  ChannelInputLine* line(int capacity, const char* text, int width = 12) {
    // Every call adds a dialog at the same place on the desktop, so the newest one covers those
    // before it and is the one whose cells are read from the screen.
    auto* d = new TDialog(TRect(0, 0, 40, 6), "Line");
    auto* l = new ChannelInputLine(TRect(1, 2, 1 + width, 3), capacity);
    d->insert(l);
    TProgram::deskTop->insert(d);
    l->setText(text);
    // Clears the selection and puts the insertion point at 0, so that a typed character is
    // inserted and does not replace the text.
    l->selectAll(false);
    l->drawView();
    return l;
  }
  // The view's cells from column 1 on (the text area), trailing blanks cut.
  static std::string cells(const ChannelInputLine* l) {
    const TPoint g = l->makeGlobal(TPoint{1, 0});
    // The first and last columns of the view are not text, so the default width of 12 leaves 10
    // cells. Leading blanks are kept because they show the alignment.
    std::string t = scr::screen().rowBytes(g.y).substr(std::size_t(g.x), std::size_t(l->size.x - 2));
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  }
  static void press(ChannelInputLine* l, ushort code) {
    TEvent e = key(code);
    l->handleEvent(e);
  }
};

TEST_F(InputLineTest, TextIsRightAlignedOnThePointColumn) {
  // With capacity 10 the decimal point belongs in column 6. "2,000.5" has it at index 5 and moves
  // right by one; "250" has none and gets three blanks to end just before that column. "Inhibit"
  // is longer than six characters and starts at column 0. A lone "0" is shown as blank.
  struct Case {
    int capacity;
    const char* text;
    const char* shown;
  } cases[] = {
      {10, "12,345.67", "12,345.67"}, {10, " 2,000.50", " 2,000.50"}, {10, "250", "   250"},
      {10, "2,000.5", " 2,000.5"},    {10, "2,000.", " 2,000."},      {10, "Inhibit", "Inhibit"},
      {3, "7", " 7"},                 {3, "0", ""},                   {3, "", ""},
      {5, "12", "  12"},              {3, " 9", " 9"},
  };
  for (const Case& c : cases) {
    ChannelInputLine* l = line(c.capacity, c.text);
    EXPECT_EQ(cells(l), c.shown) << c.capacity << " '" << c.text << "'";
  }
}

TEST_F(InputLineTest, PointAndCursorColumnsByCapacity) {
  struct Case {
    int capacity;
    int point;
  } cases[] = {{10, 6}, {7, 6}, {6, 3}, {5, 3}, {4, 2}, {3, 2}};
  for (const Case& c : cases) {
    ChannelInputLine l(TRect(0, 0, 12, 1), c.capacity);
    EXPECT_EQ(l.pointColumn, c.point) << c.capacity;
    EXPECT_EQ(l.cursorColumn, c.point) << c.capacity;
    EXPECT_EQ(l.dataSize(), std::size_t(c.capacity));
  }
  ChannelInputLine* l = line(10, "2000");
  l->selectAll(true);
  // Selecting a text puts the cursor column at its length, 4 for "2000". For an empty text it
  // returns to the point column, not to 0.
  EXPECT_EQ(l->cursorColumn, 4);
  EXPECT_EQ(l->selEnd, 4);
  l->setText("");
  l->selectAll(true);
  EXPECT_EQ(l->cursorColumn, 6);
}

TEST_F(InputLineTest, CursorColumnRulesOfTheEditingKeys) {
  ChannelInputLine* l = line(10, "");
  // The framework's input line edits only while it is selected, so this comes before the first
  // key.
  l->select();
  for (char c : std::string("2000")) press(l, ushort(c));
  EXPECT_STREQ(l->data, "2000");
  // Digits typed before the point leave the cursor in column 6 while the number grows to the left.
  // The point and each digit after it move the cursor right by one.
  EXPECT_EQ(l->cursorColumn, 6);
  press(l, '.');
  EXPECT_EQ(l->cursorColumn, 7);
  press(l, '5');
  EXPECT_EQ(l->cursorColumn, 8);
  EXPECT_EQ(l->curPos, 6);

  press(l, scr::kbIns);
  EXPECT_STREQ(l->data, "2000.5");
  press(l, scr::kbHome);
  EXPECT_EQ(l->curPos, 0);
  EXPECT_EQ(l->cursorColumn, 8) << "Home moves the insertion point only";
  // With the insertion point at 0 there is nothing to delete, yet the cursor column still steps
  // back from 8 to 7. The two positions are kept separately, and End then changes only curPos.
  press(l, scr::kbBack);
  EXPECT_STREQ(l->data, "2000.5") << "nothing before the start";
  EXPECT_EQ(l->cursorColumn, 7);
  press(l, scr::kbEnd);
  EXPECT_EQ(l->curPos, 6);
  EXPECT_EQ(l->cursorColumn, 7);
  press(l, scr::kbCtrlY);
  EXPECT_STREQ(l->data, "");
  EXPECT_EQ(l->curPos, 0);
  EXPECT_EQ(l->cursorColumn, 7) << "Ctrl-Y leaves the cursor column";
  for (ushort k : {scr::kbTab, scr::kbEnter, scr::kbCtrlB}) {
    TEvent e = key(k);
    l->handleEvent(e);
    EXPECT_EQ(e.what, evKeyDown) << k << " reaches the owner";
  }
}

TEST_F(InputLineTest, DelTakesTheCharacterAtTheCursor) {
  ChannelInputLine* l = line(10, "2000.55");
  l->select();
  press(l, scr::kbHome);
  const short column = l->cursorColumn;
  press(l, scr::kbDel);
  EXPECT_STREQ(l->data, "000.55");
  EXPECT_EQ(l->curPos, 0);
  // The text is one character shorter, and the cursor column moves right by one although the
  // insertion point stays at 0.
  EXPECT_EQ(l->cursorColumn, column + 1);
}

TEST_F(InputLineTest, AFullTextBehindALeadingSpaceTakesOneMoreAndNoMore) {
  ChannelInputLine* l = line(10, " 2,000.50");
  l->select();
  // Selecting the line also selects its text, and the first key would replace it, so the selection
  // is cleared again.
  l->selectAll(false);
  // Steps over the leading space, so that the digit goes in at index 1 and the text grows from
  // nine characters to ten.
  press(l, scr::kbRight);
  press(l, '1');
  EXPECT_STREQ(l->data, " 12,000.50");
  press(l, '3');
  EXPECT_STREQ(l->data, " 12,000.50") << "ten characters are the most";
  ChannelInputLine* full = line(10, "12,345.67");
  full->select();
  full->selectAll(false);
  // This text also has nine characters but no leading space, and the digit is refused although the
  // capacity is 10.
  press(full, '8');
  EXPECT_STREQ(full->data, "12,345.67");
}

TEST_F(InputLineTest, TheFocusedValueIsHighlightedToItsDisplayEnd) {
  ChannelInputLine* l = line(10, "2,000.5");
  auto* other = new ChannelInputLine(TRect(1, 3, 13, 4), 10);
  l->owner->insert(other);
  // The other line was inserted last, so the focus is given to this one explicitly before the
  // colours are compared.
  l->select();
  const TPoint g = l->makeGlobal(TPoint{0, 0});
  l->drawView();
  const std::uint8_t selected = scr::screen().attrAt(g.x + 1, g.y);
  // The text is shifted by one to bring its point to column 6, which puts the final 5 in display
  // column 7. The view's first cell precedes the text, hence g.x + 8.
  EXPECT_EQ(scr::screen().attrAt(g.x + 8, g.y), selected) << "display column 7 (the 5)";
  EXPECT_NE(selected, scr::screen().attrAt(g.x + 1, g.y + 1)) << "the other line is not highlighted";
  EXPECT_NE(scr::screen().attrAt(g.x + 9, g.y), selected) << "nothing after the value";
  // The screen's cursor is brought up to date here, before its position is read.
  TView::resetCursor();
  EXPECT_EQ(scr::screen().cursorX(), g.x + l->cursorColumn + 1);
}

}  // namespace
