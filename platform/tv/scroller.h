// TScroller: a view onto something larger than itself, moved by a horizontal and a vertical
// scroll bar. delta is the position of the view's top left corner in the larger whole (the bars'
// values), limit the size of the whole. The bars are shown while the scroller is active and
// selected, and hidden otherwise (so that only the focused scroller's bars take keys).
#pragma once

#include "platform/tv/scrollbar.h"
#include "platform/tv/view.h"

class TScroller : public TView {
 public:
  TScroller(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar);

  void changeBounds(const TRect& bounds) override;
  TPalette& getPalette() const override;
  void handleEvent(TEvent& event) override;
  void setState(ushort aState, bool enable) override;
  void shutDown() override;

  // Takes delta from the bars and redraws when it moved.
  virtual void scrollDraw();
  void scrollTo(int x, int y);
  void setLimit(int x, int y);

  TPoint delta;
  TPoint limit;
  TScrollBar* hScrollBar;
  TScrollBar* vScrollBar;

 protected:
  void checkDraw();
  int drawLock = 0;
  bool drawFlag = false;

 private:
  void showSBar(TScrollBar* bar);
};
