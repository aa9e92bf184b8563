#include "platform/tv/scroller.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/screen/keys.h"
#include "platform/tv/window.h"
#include "tests/tv/controls_fixture.h"

namespace {

// Shows rows "row N" of a long text from delta on.
class RowScroller : public TScroller {
 public:
  using TScroller::TScroller;
  void draw() override {
    TDrawBuffer b;
    for (int y = 0; y < size.y; ++y) {
      b.moveChar(0, ' ', uchar(getColor(1)), size.x);
      b.moveStr(0, "row " + std::to_string(delta.y + y), uchar(getColor(1)));
      writeLine(0, y, size.x, 1, b);
    }
    ++draws;
  }
  int draws = 0;
};

class ScrollerTest : public ctltest::ControlsTest {};

TEST_F(ScrollerTest, FollowsItsBarAndShowsTheBarOnlyWhileSelected) {
  // Two windows side by side, each with a scroller and its vertical bar.
  auto* left = new TWindow(TRect(0, 0, 40, 12), "Left", wnNoNumber);
  auto* right = new TWindow(TRect(40, 0, 80, 12), "Right", wnNoNumber);
  auto* leftBar = new TScrollBar(TRect(39, 1, 40, 11));
  auto* rightBar = new TScrollBar(TRect(39, 1, 40, 11));
  left->insert(leftBar);
  right->insert(rightBar);
  auto* leftRows = new RowScroller(TRect(1, 1, 39, 11), nullptr, leftBar);
  auto* rightRows = new RowScroller(TRect(1, 1, 39, 11), nullptr, rightBar);
  left->insert(leftRows);
  right->insert(rightRows);
  TProgram::deskTop->insert(left);
  TProgram::deskTop->insert(right);
  left->select();

  leftRows->setLimit(0, 50);
  EXPECT_EQ(leftBar->maxVal, 40);  // 50 rows, 10 shown
  EXPECT_EQ(leftBar->pgStep, 9);
  EXPECT_TRUE(leftBar->state & sfVisible);
  EXPECT_FALSE(rightBar->state & sfVisible);

  // The bar moves the view.
  leftBar->setValue(7);
  EXPECT_EQ(leftRows->delta.y, 7);
  EXPECT_EQ(text(1, 2, 5), "row 7");
  // scrollTo moves bar and view with one redraw.
  const int before = leftRows->draws;
  leftRows->scrollTo(0, 30);
  EXPECT_EQ(leftBar->value, 30);
  EXPECT_EQ(leftRows->delta.y, 30);
  EXPECT_EQ(leftRows->draws, before + 1);
  EXPECT_EQ(text(1, 2, 6), "row 30");
  // Only the selected scroller's bar is shown, so only it takes keys.
  right->select();
  EXPECT_FALSE(leftBar->state & sfVisible);
  EXPECT_TRUE(rightBar->state & sfVisible);
}

}  // namespace
