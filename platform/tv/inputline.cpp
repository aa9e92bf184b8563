/*
 * Edits one line of text in a fixed buffer, using character indexes for the cursor (curPos), the
 * first visible character (firstPos) and the selection from selStart up to, but not including,
 * selEnd. handleEvent passes keys to handleKey, which leaves scrolling, redrawing and clearing the
 * event to its caller and reports whether the key was used. A mouse press is followed to its
 * release inside one call. The text starts in column 1, as the outer columns belong to the scroll
 * arrows.
 */
#include "platform/tv/inputline.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr char kLeftArrow = '\x11';
constexpr char kRightArrow = '\x10';

// Only a space separates words, so A:\X.TXT is a single word.
bool isWordChar(char c) { return c != ' '; }
}  // namespace

TInputLine::TInputLine(const TRect& bounds, int aCapacity)
    : TView(bounds), data(nullptr), maxLen(std::max(aCapacity, 1) - 1) {
  // The extra byte is for the terminator; a capacity of 0 or less still gets one byte and holds an
  // empty text.
  buffer_ = std::make_unique<char[]>(static_cast<std::size_t>(maxLen) + 1);
  data = buffer_.get();
  data[0] = '\0';
  state |= sfCursorVis;
  options |= ofSelectable | ofFirstClick;
}

TPalette& TInputLine::getPalette() const {
  // 1 passive, 2 active, 3 selected text, 4 arrows.
  static TPalette palette("\x13\x13\x14\x15");
  return palette;
}

int TInputLine::length() const { return static_cast<int>(std::strlen(data)); }

bool TInputLine::canScroll(int delta) const {
  if (delta < 0) return firstPos > 0;
  // Two columns are lost to the arrows: at width 10, 9 characters can scroll from firstPos 0 (11 >
  // 10) but not from 1 (10 > 10).
  if (delta > 0) return length() - firstPos + 2 > size.x;
  return false;
}

void TInputLine::draw() {
  const uchar color = uchar(state & sfFocused ? getColor(2) : getColor(1));
  TDrawBuffer b;
  b.moveChar(0, ' ', color, size.x);
  const int len = length();
  if (firstPos < len && size.x > 2) {
    b.moveStr(1, std::string_view(data + firstPos, static_cast<std::size_t>(len - firstPos)),
              color, size.x - 2);
  }
  if (canScroll(1)) b.moveChar(size.x - 1, kRightArrow, uchar(getColor(4)), 1);
  if (state & sfSelected) {
    if (canScroll(-1)) b.moveChar(0, kLeftArrow, uchar(getColor(4)), 1);
    const int l = std::max(0, selStart - firstPos);
    const int r = std::min(size.x - 2, selEnd - firstPos);
    // Character 0 changes only the colour. With width 10, firstPos 3 and a selection from 1 to 6,
    // l = 0 and r = 3, so columns 1 to 3 are marked.
    if (l < r) b.moveChar(l + 1, 0, uchar(getColor(3)), r - l);
  }
  writeLine(0, 0, size.x, size.y, b);
  setCursor(curPos - firstPos + 1, 0);
}

std::size_t TInputLine::dataSize() { return static_cast<std::size_t>(maxLen) + 1; }

void TInputLine::getData(void* rec) {
  char* out = static_cast<char*>(rec);
  const std::size_t len = static_cast<std::size_t>(length());
  std::memcpy(out, data, len);
  std::memset(out + len, 0, dataSize() - len);
}

void TInputLine::setData(void* rec) {
  // The record holds maxLen + 1 bytes; the copy stops at its terminator.
  const char* in = static_cast<const char*>(rec);
  const std::size_t len = strnlen(in, static_cast<std::size_t>(maxLen));
  std::memcpy(data, in, len);
  data[len] = '\0';
  selectAll(true);
}

void TInputLine::setText(const char* s) {
  const std::size_t len = s != nullptr ? strnlen(s, static_cast<std::size_t>(maxLen)) : 0;
  if (len > 0) std::memcpy(data, s, len);
  data[len] = '\0';
  curPos = static_cast<int>(len);
  selStart = selEnd = 0;
  firstPos = 0;
  adjustFirstPos();
  drawView();
}

// Keeps the cursor between column 1 and the last one: with curPos 20 and width 12, firstPos
// becomes at least 10, which puts the cursor in column 11.
void TInputLine::adjustFirstPos() {
  if (firstPos > curPos) firstPos = curPos;
  const int i = curPos - size.x + 2;
  if (firstPos < i) firstPos = i;
  if (firstPos < 0) firstPos = 0;
}

void TInputLine::selectAll(bool enable) {
  selStart = 0;
  selEnd = enable ? length() : 0;
  curPos = selEnd;
  anchor_ = 0;
  firstPos = std::max(0, curPos - size.x + 2);
  drawView();
}

void TInputLine::eraseAt(int pos, int count) {
  const int len = length();
  if (pos < 0 || count <= 0 || pos >= len) return;
  count = std::min(count, len - pos);
  // The + 1 moves the terminator too: taking 2 from ABCDE at 1 moves 3 bytes and leaves ADE.
  // Adjusting curPos is left to the caller.
  std::memmove(data + pos, data + pos + count, static_cast<std::size_t>(len - pos - count) + 1);
}

void TInputLine::deleteSelect() {
  if (selStart < selEnd) {
    eraseAt(selStart, selEnd - selStart);
    curPos = selStart;
  }
  selStart = selEnd = 0;
}

void TInputLine::insertChar(char c) {
  const int len = length();
  // sfCursorIns means overwriting here, which works in a full line too; at the end of the text
  // there is nothing to overwrite, so the character is added if there is room.
  if ((state & sfCursorIns) && curPos < len) {
    data[curPos++] = c;  // overwrite mode
    return;
  }
  if (len >= maxLen) return;  // full: the character is not taken
  std::memmove(data + curPos + 1, data + curPos, static_cast<std::size_t>(len - curPos) + 1);
  data[curPos++] = c;
}

void TInputLine::setSelection(int anchor, int pos) {
  selStart = std::min(anchor, pos);
  selEnd = std::max(anchor, pos);
}

int TInputLine::mouseDelta(const TEvent& event) const {
  const TPoint mouse = makeLocal(event.mouse.where);
  if (mouse.x <= 0) return -1;
  if (mouse.x >= size.x - 1) return 1;
  return 0;
}

int TInputLine::mousePos(const TEvent& event) const {
  const TPoint mouse = makeLocal(event.mouse.where);
  // Column 1 shows firstPos, so column 4 with firstPos 10 is position 13.
  const int pos = std::max(mouse.x, 1) + firstPos - 1;
  return std::clamp(pos, 0, length());
}

void TInputLine::setState(ushort aState, bool enable) {
  TView::setState(aState, enable);
  if (aState == sfSelected || (aState == sfActive && (state & sfSelected))) {
    selectAll(enable);
  } else if (aState & sfFocused) {
    drawView();
  }
}

bool TInputLine::handleKey(TEvent& event) {
  const ushort key = ctrlToArrow(event.keyDown.keyCode);
  const bool shift = (event.keyDown.controlKeyState & kbShift) != 0;
  const int len = length();
  const int before = curPos;
  bool movement = true;
  switch (key) {
    case kbLeft:
      if (curPos > 0) --curPos;
      break;
    case kbRight:
      if (curPos < len) ++curPos;
      break;
    case kbHome:
      curPos = 0;
      break;
    case kbEnd:
      curPos = len;
      break;
    // Blanks are skipped first, then the word: from the end of ONE TWO the cursor goes to 4, then
    // to 0.
    case kbCtrlLeft:
      while (curPos > 0 && !isWordChar(data[curPos - 1])) --curPos;
      while (curPos > 0 && isWordChar(data[curPos - 1])) --curPos;
      break;
    case kbCtrlRight:
      while (curPos < len && isWordChar(data[curPos])) ++curPos;
      while (curPos < len && !isWordChar(data[curPos])) ++curPos;
      break;
    default:
      movement = false;
      break;
  }
  if (movement) {
    if (shift) {
      // The anchor is taken only when a selection begins, so further Shift moves stretch or shrink
      // it: from 5, two steps right select 5 to 7.
      if (selStart == selEnd) anchor_ = before;
      setSelection(anchor_, curPos);
    } else {
      selStart = selEnd = 0;
    }
    return true;
  }

  switch (key) {
    case kbBack:
      if (selStart < selEnd) {
        deleteSelect();
      } else if (curPos > 0) {
        eraseAt(curPos - 1, 1);
        --curPos;
        // Moving firstPos along keeps the cursor in its column and the text before it in view.
        if (firstPos > 0) --firstPos;
      }
      break;
    case kbDel:
      if (selStart < selEnd) {
        deleteSelect();
      } else {
        eraseAt(curPos, 1);
      }
      break;
    case kbIns:
      setState(sfCursorIns, !(state & sfCursorIns));
      break;
    case kbCtrlY:
      data[0] = '\0';
      curPos = 0;
      break;
    default: {
      const uchar ch = event.keyDown.charCode();
      // Returning before deleteSelect leaves the selection intact for a key this line does not
      // use.
      if (ch < ' ' || ch == 0x7F) return false;  // not an editing key: left to others
      // Deleting first makes room in a full line for the new character.
      deleteSelect();
      insertChar(static_cast<char>(ch));
      break;
    }
  }
  selStart = selEnd = 0;
  return true;
}

void TInputLine::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  if (!(state & sfSelected)) return;
  if (event.what == evMouseDown) {
    if (event.mouse.eventFlags & meDoubleClick) {
      selectAll(true);
      clearEvent(event);
      return;
    }
    int delta = mouseDelta(event);
    if (delta != 0 && canScroll(delta)) {
      // Scroll while the button is held on an arrow.
      do {
        if (event.what == evMouseAuto || event.what == evMouseDown) {
          delta = mouseDelta(event);
          if (canScroll(delta)) {
            // Only the view moves; curPos stays, and adjustFirstPos brings it back into sight at
            // the next key the line uses.
            firstPos += delta;
            drawView();
          }
        }
      } while (mouseEvent(event, evMouseAuto));
      clearEvent(event);
      return;
    }
    const int anchor = mousePos(event);
    curPos = anchor;
    selStart = selEnd = anchor;
    drawView();
    while (mouseEvent(event, evMouseMove | evMouseAuto)) {
      delta = mouseDelta(event);
      if (event.what == evMouseAuto && delta != 0 && canScroll(delta)) firstPos += delta;
      // Read after scrolling, because mousePos adds the new firstPos.
      curPos = mousePos(event);
      setSelection(anchor, curPos);
      drawView();
    }
    clearEvent(event);
    return;
  }
  if (event.what == evKeyDown) {
    if (handleKey(event)) {
      adjustFirstPos();
      drawView();
      clearEvent(event);
    }
  }
}
