/*
 * Lays out labelled items column by column and lets the user move among them and choose by mouse,
 * arrows, space or hot key. TCluster does the geometry, drawing and input, and asks its subclass
 * through mark, press and movedTo what an item's state is and what choosing it means. sel is the
 * cursor's item, while value is the data that getData and setData exchange. column and row place
 * an item and findSel reverses them, so drawing and hit testing use the same layout.
 */
#include "platform/tv/radio.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/tv/group.h"

namespace {
constexpr int kIconWidth = 5;   // " ( ) "
constexpr int kColumnGap = 1;   // between the longest text of a column and the next column
constexpr char kRadioIcon[] = " ( ) ";
constexpr char kRadioMarker = '\x07';  // bullet
}  // namespace

TCluster::TCluster(const TRect& bounds, TSItem* aStrings) : TView(bounds) {
  // The pre- and post-process options let the view see keys while another view has the focus,
  // which the hot keys in handleEvent depend on.
  options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
  while (aStrings != nullptr) {
    // The link is read before its node is deleted. The whole list is used up here, so the caller
    // must not touch or reuse it.
    TSItem* next = aStrings->next;
    strings.push_back(aStrings->value);
    delete aStrings;
    aStrings = next;
  }
  setCursor(2, 0);
  showCursor();
}

TPalette& TCluster::getPalette() const {
  // 1 normal text, 2 selected text, 3 normal shortcut, 4 selected shortcut, 5 disabled.
  static TPalette palette("\x10\x11\x12\x12\x1F");
  return palette;
}

std::size_t TCluster::dataSize() { return sizeof(std::uint16_t); }

void TCluster::getData(void* rec) { std::memcpy(rec, &value, sizeof value); }

// rec must hold at least two bytes; memcpy lets it point at any alignment inside a larger record.
void TCluster::setData(void* rec) {
  std::memcpy(&value, rec, sizeof value);
  drawView();
}

void TCluster::setState(ushort aState, bool enable) {
  TView::setState(aState, enable);
  // drawBox picks colours and the marker by focus, so a change of focus needs a redraw.
  if (aState & (sfSelected | sfFocused)) drawView();
}

int TCluster::row(int item) const { return size.y > 0 ? item % size.y : 0; }

// Sums the widths of the columns to the left. With a height of 2 and items One, Three, Two, item 2
// is in column 1 and starts at 5 + 5 + 1 = 11, since Three is the widest in column 0.
int TCluster::column(int item) const {
  if (size.y <= 0) return 0;
  const int col = item / size.y;
  int x = 0;
  for (int c = 0; c < col; ++c) {
    int widest = 0;
    for (int i = c * size.y; i < std::min((c + 1) * size.y, itemCount()); ++i) {
      widest = std::max(widest, cstrlen(strings[static_cast<std::size_t>(i)]));
    }
    x += kIconWidth + widest + kColumnGap;
  }
  return x;
}

int TCluster::findSel(TPoint p) const {
  if (!getExtent().contains(p) || size.y <= 0) return -1;
  // Rounds up so that a partly filled column counts: five items at height 2 give (5 + 1) / 2 = 3.
  const int columns = (itemCount() + size.y - 1) / size.y;
  // Searching from the right, the first column starting at or before the point is the one that
  // holds it. The gap after a column thus belongs to that column.
  for (int c = columns - 1; c >= 0; --c) {
    if (p.x >= column(c * size.y)) {
      const int item = c * size.y + p.y;
      // The last column may be short: with five items at height 2, its second row would be item 5,
      // which does not exist.
      return item < itemCount() ? item : -1;
    }
  }
  return -1;
}

void TCluster::drawBox(const char* icon, char marker) {
  // Each pair holds the text colour in the low byte and the shortcut colour in the high byte;
  // moveCStr takes both, the other calls just the low one.
  const ushort normal = getColor(0x0301);
  const ushort selected = getColor(0x0402);
  TDrawBuffer b;
  for (int y = 0; y < size.y; ++y) {
    b.moveChar(0, ' ', uchar(normal & 0xFF), size.x);
    for (int item = y; item < itemCount(); item += size.y) {
      const int x = column(item);
      // Later items in this row lie further right still, so none of them can be visible.
      if (x >= size.x) break;
      const ushort colors = (item == sel && (state & sfFocused)) ? selected : normal;
      b.moveChar(x, ' ', uchar(colors & 0xFF), std::min(size.x - x, kIconWidth));
      b.moveStr(x, icon, uchar(colors & 0xFF), size.x - x);
      if (mark(item)) b.putChar(x + 2, marker);
      b.moveCStr(x + kIconWidth, strings[static_cast<std::size_t>(item)], colors);
      if (showMarkers && (state & sfFocused) && item == sel) b.putChar(x, '\x10');
    }
    writeLine(0, y, size.x, 1, b);
  }
  // The cursor sits on the marker's cell inside the icon, two columns from the item's start.
  setCursor(column(sel) + 2, row(sel));
}

void TCluster::moveSel(int item) {
  sel = item;
  movedTo(sel);
  drawView();
}

void TCluster::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  // Past this point there is at least one item, so sel can be moved and pressed. Hidden or
  // disabled clusters leave the event for others.
  if ((state & (sfVisible | sfDisabled)) != sfVisible || itemCount() == 0) return;

  if (event.what == evMouseDown) {
    int item = findSel(makeLocal(event.mouse.where));
    if (item >= 0) {
      sel = item;
      drawView();
    }
    // While the button is held just the cursor follows the mouse; value waits for the release.
    while (mouseEvent(event, evMouseMove)) {
      item = findSel(makeLocal(event.mouse.where));
      if (item >= 0 && item != sel) {
        sel = item;
        drawView();
      }
    }
    // Released over an item: that item is chosen.
    item = findSel(makeLocal(event.mouse.where));
    if (item >= 0) {
      sel = item;
      movedTo(sel);
      press(sel);
      drawView();
    }
    clearEvent(event);
    return;
  }

  if (event.what != evKeyDown) return;
  const ushort key = ctrlToArrow(event.keyDown.keyCode);
  if (state & sfFocused) {
    const int count = itemCount();
    switch (key) {
      case kbUp:
        // Up and Down wrap round the whole list and run on from one column to the next.
        moveSel(sel > 0 ? sel - 1 : count - 1);
        clearEvent(event);
        return;
      case kbDown:
        moveSel(sel + 1 < count ? sel + 1 : 0);
        clearEvent(event);
        return;
      case kbRight:
        // A step of size.y keeps the row. With five items at height 2, Right goes from 1 to 3 but
        // stays at 3, since 5 is past the end; the key is used up either way.
        if (sel + size.y < count) moveSel(sel + size.y);
        clearEvent(event);
        return;
      case kbLeft:
        if (sel - size.y >= 0) moveSel(sel - size.y);
        clearEvent(event);
        return;
      default:
        break;
    }
    if (event.keyDown.charCode() == ' ') {
      press(sel);
      drawView();
      clearEvent(event);
      return;
    }
  }
  // Hot keys: Alt and the letter anywhere in the owner; the letter alone while focused or when the
  // owner asks its views after the focused one.
  const uchar ch = event.keyDown.charCode();
  const bool plainAllowed =
      (state & sfFocused) || (owner != nullptr && owner->phase == phPostProcess);
  for (int item = 0; item < itemCount(); ++item) {
    const char c = hotKey(strings[static_cast<std::size_t>(item)].c_str());
    // Without this test, an item lacking a hot key would match any key that has no character, as
    // both would be 0.
    if (c == 0) continue;
    if (event.keyDown.keyCode == getAltCode(c) ||
        (plainAllowed && std::toupper(ch) == static_cast<unsigned char>(c))) {
      // focus() can fail, for instance when the focused view will not let go. The choice then
      // stays as it was, but the key is still consumed.
      if (focus()) {
        sel = item;
        movedTo(sel);
        press(sel);
        drawView();
      }
      clearEvent(event);
      return;
    }
  }
}

TRadioButtons::TRadioButtons(const TRect& bounds, TSItem* aStrings) : TCluster(bounds, aStrings) {}

void TRadioButtons::draw() { drawBox(kRadioIcon, kRadioMarker); }

// The mark is derived from value, so choosing one item unmarks the previous one with no further
// step.
bool TRadioButtons::mark(int item) { return item == value; }

void TRadioButtons::press(int item) { value = static_cast<std::uint16_t>(item); }

// Moving the cursor by arrow key also chooses, so value follows at once without the space bar.
void TRadioButtons::movedTo(int item) { value = static_cast<std::uint16_t>(item); }

void TRadioButtons::setData(void* rec) {
  TCluster::setData(rec);
  // A value past the last item puts the cursor on item 0 but is itself kept: 7 with three items
  // marks nothing, and getData returns 7. The base has already drawn with the old sel, so another
  // draw follows.
  sel = value < itemCount() ? value : 0;
  drawView();
}
