/*
 * Turns a value within a range into a row or column of cells, and mouse presses, drags and keys
 * back into a value. Every change of value or range goes through setParams, which clamps it,
 * redraws the bar and tells the owner. Drawing and hit testing both take the thumb's cell from
 * thumbPos, so a press is judged by what is on the screen. A mouse press stays inside handleEvent
 * until the button is released.
 */
#include "platform/tv/scrollbar.h"

#include <algorithm>

#include "platform/tv/group.h"

namespace {
// Arrow back, arrow forward, page area, thumb, page area of a bar without range.
constexpr char kVerticalChars[5] = {'\x1E', '\x1F', '\xB1', '\xFE', '\xB2'};
constexpr char kHorizontalChars[5] = {'\x11', '\x10', '\xB1', '\xFE', '\xB2'};
}  // namespace

TScrollBar::TScrollBar(const TRect& bounds) : TView(bounds) {
  const char* chars = kHorizontalChars;
  if (size.x == 1) {
    chars = kVerticalChars;
    // Both x edges follow the owner's right edge, so the bar moves with it and stays one column
    // wide; only its height stretches.
    growMode = gfGrowLoX | gfGrowHiX | gfGrowHiY;
  } else {
    growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
  }
  std::copy(chars, chars + 5, chars_);
}

TPalette& TScrollBar::getPalette() const {
  // 1 page area, 2 arrows, 3 thumb.
  static TPalette palette("\x04\x05\x05");
  return palette;
}

// The floor of 3 keeps the track length (length - 3) from going negative and the clamp in
// dragThumb in order.
int TScrollBar::length() const { return std::max(3, isVertical() ? size.y : size.x); }

// Scales the value onto the track, rounding to the nearest cell: with 13 cells, range 0 to 100 and
// value 25, (25 * 10 + 50) / 100 + 1 gives cell 4.
int TScrollBar::thumbPos() const {
  const int range = maxVal - minVal;
  if (range <= 0) return 1;
  return ((value - minVal) * (length() - 3) + range / 2) / range + 1;
}

void TScrollBar::draw() {
  const int s = length();
  const uchar page = uchar(getColor(1));
  const uchar arrows = uchar(getColor(2));
  const uchar thumb = uchar(getColor(3));
  TDrawBuffer b;
  b.moveChar(0, chars_[0], arrows, 1);
  if (maxVal == minVal) {
    b.moveChar(1, chars_[4], page, s - 2);
  } else {
    b.moveChar(1, chars_[2], page, s - 2);
    b.moveChar(thumbPos(), chars_[3], thumb, 1);
  }
  b.moveChar(s - 1, chars_[1], arrows, 1);
  // The cells already hold attributes: a vertical bar takes one cell of the line per row.
  if (isVertical()) {
    writeBuf(0, 0, 1, size.y, b);
  } else {
    writeLine(0, 0, size.x, size.y, b);
  }
}

void TScrollBar::scrollDraw() { message(owner, evBroadcast, cmScrollBarChanged, this); }

// Bit 1 of the part number selects the page step and bit 0 the forward direction; adding 4 for a
// vertical bar changes neither.
int TScrollBar::scrollStep(int part) {
  const int step = (part & 2) ? pgStep : arStep;
  return (part & 1) ? step : -step;
}

void TScrollBar::setParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep) {
  // Must precede the clamp, which needs its lower bound not above its upper one.
  if (aMax < aMin) aMax = aMin;
  aValue = std::clamp(aValue, aMin, aMax);
  const int oldValue = value;
  const bool changed = aValue != value || aMin != minVal || aMax != maxVal;
  // All fields are stored before drawing and broadcasting, so a receiver that reads the bar sees
  // the new state.
  value = aValue;
  minVal = aMin;
  maxVal = aMax;
  pgStep = aPgStep;
  arStep = aArStep;
  if (changed) {
    drawView();
    if (oldValue != value) scrollDraw();
  }
}

void TScrollBar::setRange(int aMin, int aMax) { setParams(value, aMin, aMax, pgStep, arStep); }

void TScrollBar::setStep(int aPgStep, int aArStep) { setParams(value, minVal, maxVal, aPgStep, aArStep); }

void TScrollBar::setValue(int aValue) { setParams(aValue, minVal, maxVal, pgStep, arStep); }

int TScrollBar::partAt(TPoint local) const {
  if (!getExtent().contains(local)) return -1;
  const int mark = isVertical() ? local.y : local.x;
  const int p = thumbPos();
  const int last = length() - 1;
  int part;
  // Without a range no thumb is drawn, so its cell counts as page area.
  if (mark == p && maxVal != minVal) {
    return sbIndicator;
  } else if (mark < 1) {
    part = sbLeftArrow;
  } else if (mark < p) {
    part = sbPageLeft;
  } else if (mark < last) {
    part = sbPageRight;
  } else {
    part = sbRightArrow;
  }
  return isVertical() ? part + 4 : part;
}

void TScrollBar::dragThumb(TEvent& event) {
  const int s = length();
  do {
    const TPoint mouse = makeLocal(event.mouse.where);
    const int mark = std::clamp(isVertical() ? mouse.y : mouse.x, 1, s - 2);
    const int track = s - 3;
    const int range = maxVal - minVal;
    // The inverse of thumbPos: with 13 cells and range 0 to 100, cell 4 gives (3 * 100 + 5) / 10 =
    // 30.
    const int v = track > 0 ? minVal + ((mark - 1) * range + track / 2) / track : minVal;
    setValue(v);
  } while (mouseEvent(event, evMouseMove));
}

void TScrollBar::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  if (event.what == evMouseDown) {
    message(owner, evBroadcast, cmScrollBarClicked, this);
    const int part = partAt(makeLocal(event.mouse.where));
    if (part == sbIndicator) {
      dragThumb(event);
    } else if (part >= 0) {
      // The first step at once, then one more for each auto-repeat while the mouse stays on it.
      do {
        // The part is looked up anew each time because the thumb moves: paging stops once it
        // reaches the mouse.
        if (partAt(makeLocal(event.mouse.where)) == part) setValue(value + scrollStep(part));
      } while (mouseEvent(event, evMouseAuto));
    }
    clearEvent(event);
    return;
  }
  if (event.what != evKeyDown || !(state & sfVisible)) return;
  const ushort key = ctrlToArrow(event.keyDown.keyCode);
  int v = value;
  if (isVertical()) {
    switch (key) {
      case kbUp: v -= arStep; break;
      case kbDown: v += arStep; break;
      case kbPgUp: v -= pgStep; break;
      case kbPgDn: v += pgStep; break;
      case kbCtrlPgUp: v = minVal; break;
      case kbCtrlPgDn: v = maxVal; break;
      // Leaves the event uncleared, so other views can still take the key.
      default: return;
    }
  } else {
    switch (key) {
      case kbLeft: v -= arStep; break;
      case kbRight: v += arStep; break;
      case kbCtrlLeft: v -= pgStep; break;
      case kbCtrlRight: v += pgStep; break;
      case kbHome: v = minVal; break;
      case kbEnd: v = maxVal; break;
      default: return;
    }
  }
  // v may lie outside the range here; setParams clamps it.
  setValue(v);
  clearEvent(event);
}
