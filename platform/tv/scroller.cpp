/*
 * Keeps a view's offset into larger content in step with two scroll bars, either of which may be
 * null. A bar's change broadcast reaches handleEvent, which calls scrollDraw to copy the bar
 * values into delta. drawLock holds redraws back while bars are being set, drawFlag remembers that
 * one is due, and checkDraw carries it out once the lock is back at zero.
 */
#include "platform/tv/scroller.h"

TScroller::TScroller(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar)
    : TView(bounds), hScrollBar(aHScrollBar), vScrollBar(aVScrollBar) {
  options |= ofSelectable;
  eventMask |= evBroadcast;
}

void TScroller::shutDown() {
  // Cleared first, so that state changes during the base shutDown no longer reach the bars.
  hScrollBar = nullptr;
  vScrollBar = nullptr;
  TView::shutDown();
}

TPalette& TScroller::getPalette() const {
  // 1 normal text, 2 selected text.
  static TPalette palette("\x06\x07");
  return palette;
}

void TScroller::changeBounds(const TRect& bounds) {
  setBounds(bounds);
  ++drawLock;
  setLimit(limit.x, limit.y);
  --drawLock;
  // The whole view is drawn next in any case, so a redraw left pending by setLimit is dropped.
  drawFlag = false;
  drawView();
}

void TScroller::checkDraw() {
  if (drawLock == 0 && drawFlag) {
    drawFlag = false;
    drawView();
  }
}

void TScroller::scrollDraw() {
  TPoint d{hScrollBar != nullptr ? hScrollBar->value : 0,
           vScrollBar != nullptr ? vScrollBar->value : 0};
  if (!(d == delta)) {
    // Keeps the cursor on the same spot of the content: when delta.y goes from 10 to 12, cursor.y
    // drops by 2.
    setCursor(cursor.x + delta.x - d.x, cursor.y + delta.y - d.y);
    delta = d;
    drawFlag = true;
  }
  checkDraw();
}

void TScroller::scrollTo(int x, int y) {
  ++drawLock;
  if (hScrollBar != nullptr) hScrollBar->setValue(x);
  if (vScrollBar != nullptr) vScrollBar->setValue(y);
  --drawLock;
  checkDraw();
}

void TScroller::setLimit(int x, int y) {
  limit = TPoint{x, y};
  ++drawLock;
  if (hScrollBar != nullptr) {
    // A limit of 100 in a view 80 wide gives the range 0 to 20 and a page step of 79. Content
    // smaller than the view gives a negative maximum, which setParams raises to 0.
    hScrollBar->setParams(hScrollBar->value, 0, x - size.x, size.x - 1, hScrollBar->arStep);
  }
  if (vScrollBar != nullptr) {
    vScrollBar->setParams(vScrollBar->value, 0, y - size.y, size.y - 1, vScrollBar->arStep);
  }
  --drawLock;
  checkDraw();
}

void TScroller::showSBar(TScrollBar* bar) {
  if (bar == nullptr) return;
  if (getState(sfActive | sfSelected)) {
    bar->show();
  } else {
    bar->hide();
  }
}

void TScroller::setState(ushort aState, bool enable) {
  TView::setState(aState, enable);
  if (aState & (sfActive | sfSelected)) {
    showSBar(hScrollBar);
    showSBar(vScrollBar);
  }
}

void TScroller::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  if (event.what == evBroadcast && event.message.command == cmScrollBarChanged &&
      event.message.infoPtr != nullptr &&
      (event.message.infoPtr == hScrollBar || event.message.infoPtr == vScrollBar)) {
    scrollDraw();
  }
}
