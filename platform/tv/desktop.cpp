/*
 * Fills the desktop with a pattern by way of a background view, which the group creates and
 * inserts at its own full extent.
 */
#include "platform/tv/desktop.h"

TBackground::TBackground(const TRect& bounds, char aPattern) : TView(bounds), pattern(aPattern) {
  growMode = gfGrowHiX | gfGrowHiY;
}

void TBackground::draw() {
  TDrawBuffer b;
  // One row is prepared, and writeLine repeats it over the view's height.
  b.moveChar(0, pattern, uchar(getColor(1)), size.x);
  writeLine(0, 0, size.x, size.y, b);
}

TPalette& TBackground::getPalette() const {
  static TPalette palette(cpBackground);
  return palette;
}

TDeskTop::TDeskTop(const TRect& bounds) : TGroup(bounds) {
  growMode = gfGrowHiX | gfGrowHiY;
  background = initBackground(getExtent());
  if (background != nullptr) insert(background);
}

TBackground* TDeskTop::initBackground(TRect r) { return new TBackground(r, defaultBkgrnd); }
