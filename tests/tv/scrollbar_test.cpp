#include "platform/tv/scrollbar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen/keys.h"
#include "platform/tv/window.h"
#include "tests/tv/controls_fixture.h"

namespace {

// Records the scroll-bar broadcasts that reach the owner.
class BarWatcher : public TView {
 public:
  explicit BarWatcher(std::vector<std::pair<ushort, int>>* aLog) : TView(TRect(0, 0, 0, 0)), log(aLog) {
    eventMask |= evBroadcast;
  }
  void handleEvent(TEvent& e) override {
    if (e.what == evBroadcast &&
        (e.message.command == cmScrollBarChanged || e.message.command == cmScrollBarClicked)) {
      auto* bar = static_cast<TScrollBar*>(e.message.infoPtr);
      log->emplace_back(e.message.command, bar->value);
    }
  }
  std::vector<std::pair<ushort, int>>* log;
};

class ScrollBarTest : public ctltest::ControlsTest {
 protected:
  // A vertical bar of 10 cells at dialog column 30, rows 1..10 (screen column 30, rows 2..11).
  TScrollBar* vertical(int value = 10) {
    dialog = openDialog(40, 14);
    dialog->insert(new BarWatcher(&log));
    bar = new TScrollBar(TRect(30, 1, 31, 11));
    dialog->insert(bar);
    bar->setParams(value, 0, 20, 5, 1);
    log.clear();
    return bar;
  }
  // Queues mouse events for the bar's tracking loop, then presses at (x, y).
  void click(int x, int y, const std::vector<TEvent>& then) {
    for (TEvent e : then) app->putEvent(e);
    TEvent down = mouse(evMouseDown, x, y);
    bar->handleEvent(down);
  }
  static TEvent mouse(ushort what, int x, int y) {
    TEvent e;
    e.what = what;
    e.mouse.where = TPoint{x, y};
    e.mouse.buttons = what == evMouseUp ? 0 : mbLeftButton;
    return e;
  }
  TDialog* dialog = nullptr;
  TScrollBar* bar = nullptr;
  std::vector<std::pair<ushort, int>> log;
};

TEST_F(ScrollBarTest, SetParamsClampsAndBroadcastsOnlyWhenTheValueChanges) {
  vertical(1);
  struct Case {
    int value, min, max;
    int wantValue, wantMin, wantMax;
    bool broadcast;
  } cases[] = {
      {1, 1, 15, 1, 1, 15, false},   // the value stays: no broadcast
      {5, 1, 3, 3, 1, 3, true},      // above the maximum: clamped to it
      {0, 1, 7, 1, 1, 7, true},      // below the minimum: raised to it
      {1, 1, 7, 1, 1, 7, false},
      {4, 5, 2, 5, 5, 5, true},      // a maximum below the minimum is raised to the minimum
      {0, 0, 0, 0, 0, 0, true},      // an empty list
      {-3, 0, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    log.clear();
    bar->setParams(c.value, c.min, c.max, 9, 1);
    EXPECT_EQ(bar->value, c.wantValue) << c.value << " in " << c.min << ".." << c.max;
    EXPECT_EQ(bar->minVal, c.wantMin);
    EXPECT_EQ(bar->maxVal, c.wantMax);
    EXPECT_EQ(log.size(), c.broadcast ? 1u : 0u) << c.value << " in " << c.min << ".." << c.max;
    if (!log.empty()) {
      EXPECT_EQ(log[0].first, cmScrollBarChanged);
      EXPECT_EQ(log[0].second, c.wantValue);
    }
  }
  EXPECT_EQ(bar->pgStep, 9);
  EXPECT_EQ(bar->arStep, 1);
}

TEST_F(ScrollBarTest, DrawsArrowsPageAreaAndThumb) {
  vertical(10);
  // Thumb at 1 + (10 * 7 + 10) / 20 = 5.
  EXPECT_EQ(bar->thumbPos(), 5);
  std::string column;
  for (int y = 2; y < 12; ++y) column += text(30, y, 1);
  EXPECT_EQ(column, "▲▒▒▒▒■▒▒▒▼");
  bar->setValue(20);
  column.clear();
  for (int y = 2; y < 12; ++y) column += text(30, y, 1);
  EXPECT_EQ(column, "▲▒▒▒▒▒▒▒■▼");
  // A horizontal bar.
  auto* h = new TScrollBar(TRect(2, 12, 12, 13));
  dialog->insert(h);
  h->setParams(0, 0, 4, 2, 1);
  EXPECT_EQ(text(2, 13, 10), "◄■▒▒▒▒▒▒▒►");
}

TEST_F(ScrollBarTest, DrawnInTheColoursOfItsWindowInEveryLook) {
  // The bar's page area and its arrows and thumb, as the application palettes give them for a
  // bar in a dialog and in a blue window; never the error colour (bright white on red).
  struct Case {
    int look;
    bool inDialog;
    std::uint8_t page, controls;
  } cases[] = {
      {apColor, true, 0x13, 0x13},      {apBlackWhite, true, 0x70, 0x07},
      {apMonochrome, true, 0x07, 0x07}, {apColor, false, 0x31, 0x31},
      {apMonochrome, false, 0x70, 0x70},
  };
  for (const Case& c : cases) {
    TProgram::appPalette = c.look;
    TGroup* box = c.inDialog ? static_cast<TGroup*>(new TDialog(TRect(0, 0, 40, 14), "Bars"))
                             : new TWindow(TRect(0, 0, 40, 14), "Bars", 1);
    TProgram::deskTop->insert(box);
    auto* v = new TScrollBar(TRect(30, 1, 31, 11));
    auto* h = new TScrollBar(TRect(2, 12, 12, 13));
    box->insert(v);
    box->insert(h);
    v->setParams(10, 0, 20, 5, 1);
    h->setParams(0, 0, 4, 2, 1);
    box->drawView();
    const std::string where = std::to_string(c.look) + (c.inDialog ? " dialog" : " window");
    // Vertical: screen column 30, rows 2..11, thumb on row 7; horizontal: row 13, columns 2..11,
    // thumb in column 3.
    for (int y = 2; y < 12; ++y) {
      const bool control = y == 2 || y == 11 || y == 7;
      EXPECT_EQ(attr(30, y), control ? c.controls : c.page) << where << " row " << y;
    }
    for (int x = 2; x < 12; ++x) {
      const bool control = x == 2 || x == 11 || x == 3;
      EXPECT_EQ(attr(x, 13), control ? c.controls : c.page) << where << " column " << x;
    }
    TObject::destroy(box);
  }
}

TEST_F(ScrollBarTest, ArrowsAndPageAreaStepAndRepeatWhileHeld) {
  vertical(10);
  // A click on the up arrow: the clicked broadcast, then one step.
  click(30, 2, {mouse(evMouseUp, 30, 2)});
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].first, cmScrollBarClicked);
  EXPECT_EQ(log[1], std::make_pair(cmScrollBarChanged, 9));
  // Held on the down arrow: one step at once and one for each auto-repeat.
  click(30, 11, {mouse(evMouseAuto, 30, 11), mouse(evMouseAuto, 30, 11), mouse(evMouseAuto, 30, 11),
                 mouse(evMouseUp, 30, 11)});
  EXPECT_EQ(bar->value, 13);
  // Auto-repeats with the mouse moved off the arrow do nothing.
  click(30, 11, {mouse(evMouseAuto, 35, 11), mouse(evMouseAuto, 35, 11), mouse(evMouseUp, 35, 11)});
  EXPECT_EQ(bar->value, 14);
  // The page area below the thumb steps by the page step until the thumb passes the mouse (cell
  // 4): 0 -> 5 (thumb at 3) -> 10 (thumb at 5), then it stops rather than stepping back.
  bar->setValue(0);
  click(30, 6, {mouse(evMouseAuto, 30, 6), mouse(evMouseAuto, 30, 6), mouse(evMouseAuto, 30, 6),
                mouse(evMouseUp, 30, 6)});
  EXPECT_EQ(bar->value, 10);
  // Above the thumb: a page back.
  click(30, 3, {mouse(evMouseUp, 30, 3)});
  EXPECT_EQ(bar->value, 5);
}

TEST_F(ScrollBarTest, HeldArrowRepeatsOnTheProgramsAutoEvents) {
  vertical(0);
  TProgram::idleWaitMs = 10;  // each idle pass lets 10 ms of virtual time go by
  hb->pushMouseDown(30, 11);
  hb->pushWait(1000);
  hb->pushMouseUp(30, 11);
  hb->pushKey(scr::kbEsc);
  run(dialog);
  // One step at once, then one per auto-repeat: after a first delay, several a second.
  EXPECT_GT(bar->value, 5);
  EXPECT_LT(bar->value, 20);
  const int held = bar->value;
  hb->pushMouseDown(30, 11);
  hb->pushMouseUp(30, 11);
  hb->pushKey(scr::kbEsc);
  run(dialog);
  EXPECT_EQ(bar->value, held + 1);
}

TEST_F(ScrollBarTest, ThumbFollowsTheMouse) {
  vertical(10);
  click(30, 7, {mouse(evMouseMove, 30, 10), mouse(evMouseMove, 30, 40), mouse(evMouseUp, 30, 40)});
  EXPECT_EQ(bar->value, 20);
  click(30, 10, {mouse(evMouseMove, 30, 3), mouse(evMouseUp, 30, 3)});
  EXPECT_EQ(bar->value, 0);
  click(30, 3, {mouse(evMouseMove, 30, 6), mouse(evMouseUp, 30, 6)});
  EXPECT_EQ(bar->value, 9);  // track cell 4 of 1..8: (3 * 20 + 3) / 7
}

TEST_F(ScrollBarTest, KeysWhileVisible) {
  vertical(10);
  struct Case {
    ushort key;
    int value;
  } cases[] = {{scr::kbDown, 11}, {scr::kbUp, 10}, {scr::kbPgDn, 15}, {scr::kbPgDn, 20},
               {scr::kbDown, 20}, {scr::kbPgUp, 15}, {0x8400, 0}, {0x7600, 20}};
  for (const Case& c : cases) {
    EXPECT_TRUE(press(bar, c.key)) << std::hex << c.key;
    EXPECT_EQ(bar->value, c.value) << std::hex << c.key;
  }
  EXPECT_FALSE(press(bar, scr::kbLeft));
  bar->hide();
  EXPECT_FALSE(press(bar, scr::kbUp));
  EXPECT_EQ(bar->value, 20);
}

}  // namespace
