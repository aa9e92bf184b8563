/*
 * Keeps a focused index and a first visible row over a numbered range of items, and turns keys,
 * mouse and scroll bar messages into focus moves. Such a move is clamped by focusItemNum, then
 * focusItem scrolls, updates the vertical bar and redraws. The bar and the focus follow each
 * other; handleEvent ignores a bar value equal to the focus, which ends the exchange. The list box
 * takes its range and texts from a collection. The sorted one lets the base class handle a key
 * first and searches with what is left over.
 */
#include "platform/tv/listviewer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/tv/group.h"

namespace {
constexpr std::size_t kMaxText = 255;
}  // namespace

// --- TListViewer

TListViewer::TListViewer(const TRect& bounds, ushort, TScrollBar* aHScrollBar,
                         TScrollBar* aVScrollBar)
    : TView(bounds), hScrollBar(aHScrollBar), vScrollBar(aVScrollBar) {
  options |= ofFirstClick | ofSelectable;
  eventMask |= evBroadcast;
  // A page is one row less than the height, so one row stays in sight as a landmark: 10 rows give
  // a step of 9. The minimum of 1 covers tiny views.
  if (vScrollBar != nullptr) vScrollBar->setStep(std::max(size.y - 1, 1), 1);
  if (hScrollBar != nullptr) hScrollBar->setStep(std::max(size.x, 1), 1);
}

void TListViewer::shutDown() {
  // The bars are not owned, so the pointers are dropped without destroying anything; the code here
  // tests them for null before use.
  hScrollBar = nullptr;
  vScrollBar = nullptr;
  TView::shutDown();
}

TPalette& TListViewer::getPalette() const {
  // 1 active, 2 inactive, 3 focused, 4 selected, 5 divider.
  static TPalette palette("\x1A\x1A\x1B\x1C\x1D");
  return palette;
}

void TListViewer::changeBounds(const TRect& bounds) {
  TView::changeBounds(bounds);
  if (hScrollBar != nullptr) hScrollBar->setStep(std::max(size.x, 1), hScrollBar->arStep);
  if (vScrollBar != nullptr) vScrollBar->setStep(std::max(size.y - 1, 1), vScrollBar->arStep);
}

void TListViewer::getText(char* dest, int, int) { dest[0] = '\0'; }

bool TListViewer::isSelected(int item) { return item == focused; }

void TListViewer::selectItem(int) { message(owner, evBroadcast, cmListItemSelected, this); }

void TListViewer::draw() {
  const bool active = getState(sfSelected | sfActive);
  const uchar normal = uchar(active ? getColor(1) : getColor(2));
  const uchar focusedColor = uchar(getColor(3));
  const uchar selectedColor = uchar(getColor(4));
  // Column 0 is kept for the marker, and the buffer caps the rest: width 30 gives 29, width 300
  // gives 255, width 0 gives 0 and no text is fetched.
  const int maxLen = std::clamp(size.x - 1, 0, int(kMaxText));
  char text[kMaxText + 1];
  TDrawBuffer b;
  for (int y = 0; y < size.y; ++y) {
    const int item = topItem + y;
    uchar color = normal;
    if (item < range) {
      if (active && item == focused) {
        color = focusedColor;
        setCursor(1, y);
      } else if (isSelected(item)) {
        // The focused item of an inactive list also lands here, since isSelected by default
        // answers for the focus.
        color = selectedColor;
      }
    }
    b.moveChar(0, ' ', color, size.x);
    if (item < range && maxLen > 0) {
      // Terminated before and after the call: a getText that writes nothing shows as empty, and
      // one that fills the whole length is still closed.
      text[0] = '\0';
      getText(text, item, maxLen);
      text[maxLen] = '\0';
      b.moveStr(1, text, color, maxLen);
      if (showMarkers && item == focused) b.putChar(0, '\x10');
    }
    writeLine(0, y, size.x, 1, b);
  }
}

// Scrolls by the least amount that shows the focus. With 5 rows and topItem 0, focus 7 gives
// topItem 3, so rows 3 to 7 show.
void TListViewer::keepTopInRange() {
  const int rows = std::max(size.y, 1);
  if (focused < topItem) {
    topItem = focused;
  } else if (focused >= topItem + rows) {
    topItem = focused - rows + 1;
  }
  topItem = std::max(0, std::min(topItem, std::max(0, range - 1)));
}

// Does no clamping: item must lie within the range. focused is stored before the bar is told, so a
// message sent back by the bar finds both equal.
void TListViewer::focusItem(int item) {
  focused = item;
  keepTopInRange();
  if (vScrollBar != nullptr) vScrollBar->setValue(item);
  drawView();
}

void TListViewer::focusItemNum(int item) {
  if (range <= 0) return;
  focusItem(std::clamp(item, 0, range - 1));
}

void TListViewer::setRange(int aRange) {
  range = std::max(aRange, 0);
  // Shrinking moves the focus to the last item: from 10 items to 4, focus 8 becomes 3. An empty
  // list keeps focus 0, so users of focused must also test it against range.
  if (focused >= range) focused = range > 0 ? range - 1 : 0;
  if (focused < 0) focused = 0;
  if (topItem >= range) topItem = 0;
  keepTopInRange();
  if (vScrollBar != nullptr) {
    // The bar's maximum is the last index, not the count; an empty list gives 0 to 0.
    vScrollBar->setParams(focused, 0, std::max(range - 1, 0), vScrollBar->pgStep, vScrollBar->arStep);
  }
  drawView();
}

void TListViewer::setState(ushort aState, bool enable) {
  TView::setState(aState, enable);
  // The bars follow active and visible; a change of sfSelected matters for the redraw, because the
  // colors depend on it.
  if (aState & (sfSelected | sfActive | sfVisible)) {
    const bool show = getState(sfActive) && getState(sfVisible);
    for (TScrollBar* bar : {hScrollBar, vScrollBar}) {
      if (bar == nullptr) continue;
      if (show) {
        bar->show();
      } else {
        bar->hide();
      }
    }
    drawView();
  }
}

void TListViewer::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  if (event.what == evMouseDown) {
    // Read before the loop, because mouseEvent overwrites event with the later ones.
    const bool doubleClick = (event.mouse.eventFlags & meDoubleClick) != 0;
    do {
      const TPoint mouse = makeLocal(event.mouse.where);
      if (getExtent().contains(mouse)) {
        const int item = topItem + mouse.y;
        if (item < range && item != focused) focusItem(item);
      } else if (event.what == evMouseAuto || event.what == evMouseDown) {
        // Above or below the list with the button held: scroll one item at a time.
        if (mouse.y < 0) {
          focusItemNum(focused - 1);
        } else if (mouse.y >= size.y) {
          focusItemNum(focused + 1);
        }
      }
    } while (mouseEvent(event, evMouseMove | evMouseAuto));
    if (doubleClick && focused < range) selectItem(focused);
    clearEvent(event);
    return;
  }
  if (event.what == evKeyDown) {
    if (event.keyDown.charCode() == ' ' && focused < range) {
      selectItem(focused);
      clearEvent(event);
      return;
    }
    const int page = std::max(size.y - 1, 1);
    int item;
    switch (ctrlToArrow(event.keyDown.keyCode)) {
      case kbUp: item = focused - 1; break;
      case kbDown: item = focused + 1; break;
      case kbPgDn: item = focused + page; break;
      case kbPgUp: item = focused - page; break;
      case kbHome:
      case kbCtrlPgUp: item = 0; break;
      case kbEnd:
      case kbCtrlPgDn: item = range - 1; break;
      default: return;
    }
    // In an empty list End yields -1, but focusItemNum returns early then; the key still counts as
    // handled.
    focusItemNum(item);
    clearEvent(event);
    return;
  }
  if (event.what == evBroadcast && (options & ofSelectable)) {
    void* info = event.message.infoPtr;
    // Null must be refused first: a missing bar is null too and would compare equal to it.
    if (info == nullptr || (info != hScrollBar && info != vScrollBar)) return;
    if (event.message.command == cmScrollBarClicked) {
      focus();
    } else if (event.message.command == cmScrollBarChanged) {
      if (info == vScrollBar && vScrollBar->value != focused) focusItemNum(vScrollBar->value);
      drawView();
    }
  }
}

// --- TListBox

TListBox::TListBox(const TRect& bounds, ushort aNumCols, TScrollBar* aScrollBar)
    : TListViewer(bounds, aNumCols, nullptr, aScrollBar) {
  setRange(0);
}

std::size_t TListBox::dataSize() { return sizeof(TListBoxRec); }

void TListBox::getData(void* rec) {
  TListBoxRec r;
  r.items = items;
  r.selection = static_cast<std::uint16_t>(focused);
  std::memcpy(rec, &r, sizeof r);
}

void TListBox::setData(void* rec) {
  TListBoxRec r;
  std::memcpy(&r, rec, sizeof r);
  // The list goes first because newList resets the focus to 0; the stored selection is then
  // clamped to the new range.
  newList(r.items);
  focusItemNum(r.selection);
  drawView();
}

void TListBox::getText(char* dest, int item, int maxLen) {
  dest[0] = '\0';
  if (items == nullptr || item < 0 || item >= items->getCount() || maxLen <= 0) return;
  const char* s = static_cast<const char*>(items->at(item));
  if (s == nullptr) return;
  const std::size_t n = strnlen(s, static_cast<std::size_t>(maxLen));
  std::memcpy(dest, s, n);
  dest[n] = '\0';
}

void TListBox::newList(TCollection* aList) {
  // Passing the current collection again keeps it and just rereads its count, which is how to show
  // items added to it.
  if (aList != items) TCollection::destroy(items);
  items = aList;
  focused = 0;
  topItem = 0;
  setRange(items != nullptr ? items->getCount() : 0);
  if (range > 0) focusItem(0);
  drawView();
}

// --- TSortedListBox

TSortedListBox::TSortedListBox(const TRect& bounds, ushort aNumCols, TScrollBar* aScrollBar)
    : TListBox(bounds, aNumCols, aScrollBar) {}

const void* TSortedListBox::getKey(const char* s) { return s; }

void TSortedListBox::newList(TCollection* aList) {
  // With searchFocus_ at -1 no focus matches, so the next key starts a new search.
  TListBox::newList(aList);
  searchText_.clear();
  searchFocus_ = -1;
}

int TSortedListBox::findPrefix(const std::string& text) {
  TSortedCollection* c = list();
  if (c == nullptr || text.empty()) return -1;
  ccIndex index = 0;
  // Only the position is used, as an exact match is not needed. With "alpha", "beta", "bravo",
  // typing "b" gives 1 and "beta" sorts before "b\xFF", so 1 is returned; "c" gives 3, past the
  // end, hence -1.
  c->search(getKey(text.c_str()), index);
  if (index >= range || index >= c->getCount()) return -1;
  // The item begins with text when it sorts before text followed by the highest character.
  // (The key of the first call is not used after the second call.)
  const std::string upper = text + '\xFF';
  if (c->compare(c->keyOf(c->at(index)), getKey(upper.c_str())) >= 0) return -1;
  return index;
}

void TSortedListBox::handleEvent(TEvent& event) {
  // A search goes on only while the focus stays where the search put it.
  if (event.what == evKeyDown && focused != searchFocus_) searchText_.clear();
  const int before = focused;
  TListBox::handleEvent(event);
  if (event.what == evNothing && focused != before) {
    searchText_.clear();  // a cursor key or the mouse moved the focus
    searchFocus_ = -1;
  }
  if (event.what != evKeyDown) return;
  const uchar ch = event.keyDown.charCode();
  if (event.keyDown.keyCode == kbBack) {
    // With nothing typed, Backspace stays unhandled for other views.
    if (searchText_.empty()) return;
    searchText_.pop_back();
    if (!searchText_.empty()) {
      const int item = findPrefix(searchText_);
      if (item >= 0 && item != focused) focusItem(item);
    }
    searchFocus_ = focused;
    clearEvent(event);
    return;
  }
  if (ch < ' ' || ch == 0x7F) return;
  // Set before findPrefix, so that a getKey override can already read it for the first letter.
  if (searchText_.empty()) shiftState = event.keyDown.controlKeyState;
  // Tried on a copy, so a letter that matches nothing leaves the text typed so far intact.
  const std::string candidate = searchText_ + static_cast<char>(ch);
  const int item = findPrefix(candidate);
  if (item >= 0) {
    searchText_ = candidate;
    if (item != focused) focusItem(item);
    searchFocus_ = focused;
    clearEvent(event);
  } else if (std::isalnum(ch)) {
    clearEvent(event);  // a letter that matches nothing is not a hot key of another view
  }
}
