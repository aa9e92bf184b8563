/*
 * Edits one short text in data and shows it padded with blanks to a set width. setData and
 * selectAll prepare the selection and scroll position; handleEvent then turns keys and mouse
 * actions into changes of data, curPos, the selection and firstPos, and redraws. Keys go through
 * handleKey, which tells whether the event was used, while draw builds its picture from
 * displayText and places the cursor from cursorColumn. curPos must stay between 0 and length(),
 * because an insertion moves memory relative to it.
 */
#include "app/channel_input_line.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/tv/drawbuffer.h"
#include "platform/tv/tvkeys.h"

namespace {
constexpr char kLeftArrow = '\x11';
constexpr char kRightArrow = '\x10';

// Matches the widths in displayText: "146.5" padded to 8 columns has its point in column 6, and a
// channel number padded to 4 has its last digit in column 3.
int pointColumnFor(int maxLen) {
  if (maxLen >= 6) return 6;
  if (maxLen >= 4) return 3;
  return 2;
}

// The decimal value at the start of a text, leading spaces skipped.
long leadingValue(const char* s) {
  while (*s == ' ') ++s;
  // The loop stops once the value reaches 100000, so a long run of digits cannot overflow;
  // "1234567" yields 123456. A text without leading digits yields 0.
  long v = 0;
  while (std::isdigit(static_cast<unsigned char>(*s)) && v < 100000) v = v * 10 + (*s++ - '0');
  return v;
}

std::string rightAligned(const char* s, std::size_t width) {
  std::string t(s);
  if (t.size() < width) t.insert(0, width - t.size(), ' ');
  return t;
}
}  // namespace

ChannelInputLine::ChannelInputLine(const TRect& bounds, int capacity)
    : TView(bounds),
      maxLen(static_cast<short>(std::max(capacity, 1) - 1)),
      cursorColumn(0),
      pointColumn(0) {
  // room() depends on maxLen, which must be set first. A capacity of 7 gives maxLen 6, room 8 and
  // 9 bytes with the terminator. data just points into buffer_, which owns the memory.
  buffer_ = std::make_unique<char[]>(static_cast<std::size_t>(room()) + 1);
  data = buffer_.get();
  data[0] = '\0';
  pointColumn = static_cast<short>(pointColumnFor(maxLen));
  cursorColumn = pointColumn;
  state |= sfCursorVis;
  options |= ofSelectable | ofFirstClick;
}

TPalette& ChannelInputLine::getPalette() const {
  // 1 passive, 2 active, 3 selected text, 4 arrows.
  static TPalette palette("\x13\x13\x14\x15");
  return palette;
}

int ChannelInputLine::length() const { return static_cast<int>(std::strlen(data)); }

// A null s empties the text. memmove allows s to point into data itself, and curPos is pulled back
// when the new text is shorter, since an insertion behind the terminator would compute a negative
// length.
void ChannelInputLine::setText(const char* s) {
  const std::size_t len = s != nullptr ? strnlen(s, static_cast<std::size_t>(room())) : 0;
  if (len > 0) std::memmove(data, s, len);
  data[len] = '\0';
  if (curPos > static_cast<int>(len)) curPos = static_cast<short>(len);
}

std::string ChannelInputLine::displayText() const {
  // The width grows with the digits behind the point: "12." fills 7 columns, "12.5" 8 and "12.50"
  // 9, which leaves the point in column 6 in these cases. A text wider than its width, such as
  // "Inhibit", is returned uncut.
  if (frequencyLayout()) {
    const char* point = std::strchr(data, '.');
    if (point == nullptr) return rightAligned(data, 6);
    const std::size_t after = std::strlen(point + 1);
    if (after == 0) return rightAligned(data, 7);
    if (after == 1) return rightAligned(data, 8);
    return rightAligned(data, 9);
  }
  // A channel text that is zero or has no leading number is shown as blank, though data keeps its
  // characters.
  if (leadingValue(data) == 0) return std::string();
  return rightAligned(data, maxLen > 3 ? 4 : 2);
}

short ChannelInputLine::displayColumnOf(int pos) const {
  // The display is the text with blanks in front of it (none when the text is wider).
  const int pad = std::max(0, static_cast<int>(displayText().size()) - length());
  return static_cast<short>(pad + pos);
}

bool ChannelInputLine::canScroll(int delta) const {
  if (delta < 0) return firstPos > 0;
  // The 2 stands for the outer columns kept for the arrows: with size.x 8, seven characters from
  // firstPos need 9 columns and can scroll.
  if (delta > 0) return length() - firstPos + 2 > size.x;
  return false;
}

void ChannelInputLine::draw() {
  const uchar color = uchar((state & sfFocused) ? getColor(2) : getColor(1));
  TDrawBuffer b;
  b.moveChar(0, ' ', color, size.x);
  const std::string shown = displayText();
  if (firstPos < static_cast<int>(shown.size()) && size.x > 2) {
    b.moveStr(1, std::string_view(shown).substr(static_cast<std::size_t>(firstPos)), color,
              size.x - 2);
  }
  if (canScroll(1)) b.moveChar(size.x - 1, kRightArrow, uchar(getColor(4)), 1);
  if (state & sfSelected) {
    if (canScroll(-1)) b.moveChar(0, kLeftArrow, uchar(getColor(4)), 1);
    int end = 0;
    if (data[0] == '\0') {
      end = 0;
    } else if (std::strcmp(data, "Inhibit") == 0) {
      end = 7;
    } else if (const char* point = std::strchr(data, '.'); point == nullptr) {
      end = 6;
    } else {
      const std::size_t after = std::strlen(point + 1);
      end = after == 0 ? 7 : after == 1 ? 8 : 9;
    }
    // Both ends are made relative to firstPos and clipped to the columns between the arrows. The
    // character 0 makes moveChar change just the colour and keep the text under it.
    const int l = std::max(0, selStart - firstPos);
    const int r = std::min(size.x - 2, end - firstPos);
    if (l < r) b.moveChar(l + 1, 0, uchar(getColor(3)), r - l);
  }
  writeLine(0, 0, size.x, size.y, b);
  setCursor(cursorColumn - firstPos + 1, 0);
}

std::size_t ChannelInputLine::dataSize() { return static_cast<std::size_t>(maxLen) + 1; }

void ChannelInputLine::getData(void* rec) {
  char* out = static_cast<char*>(rec);
  // At most maxLen characters are handed out although the buffer holds two more; the rest of the
  // record is filled with NULs.
  const std::size_t len = strnlen(data, static_cast<std::size_t>(maxLen));
  std::memcpy(out, data, len);
  std::memset(out + len, 0, dataSize() - len);
}

void ChannelInputLine::setData(void* rec) {
  const char* in = static_cast<const char*>(rec);
  const std::size_t len = strnlen(in, static_cast<std::size_t>(maxLen));
  std::memcpy(data, in, len);
  data[len] = '\0';
  selectAll(true);
}

void ChannelInputLine::setState(ushort aState, bool enable) {
  // The base class goes first because the test below reads the updated state.
  TView::setState(aState, enable);
  if (aState == sfSelected || (aState == sfActive && (state & sfSelected))) {
    selectAll(enable);
  } else if (aState & sfFocused) {
    drawView();
  }
}

void ChannelInputLine::selectAll(bool enable) {
  selStart = 0;
  selEnd = static_cast<short>(enable ? length() : 0);
  curPos = selEnd;
  cursorColumn = selEnd != 0 ? selEnd : pointColumn;
  // Scrolls so that the end of the text stays between the arrows: length 9 and size.x 8 give
  // firstPos 4, which puts the end in view column 6.
  firstPos = static_cast<short>(std::max(0, curPos - size.x + 3));
  drawView();
}

void ChannelInputLine::eraseAt(int pos, int count) {
  const int len = length();
  if (pos < 0 || count <= 0 || pos >= len) return;
  count = std::min(count, len - pos);
  // The extra byte moves the terminator along: removing 2 characters at position 1 from "12345"
  // moves "45" and the NUL, giving "145".
  std::memmove(data + pos, data + pos + count, static_cast<std::size_t>(len - pos - count) + 1);
}

// selStart and selEnd keep their values here; handleEvent clears both after a handled key.
void ChannelInputLine::deleteSelect(bool resetColumn) {
  if (selStart < selEnd) {
    eraseAt(selStart, selEnd - selStart);
    curPos = selStart;
    if (resetColumn) cursorColumn = pointColumn;
  }
}

int ChannelInputLine::mouseDelta(const TEvent& event) const {
  const TPoint mouse = makeLocal(event.mouse.where);
  if (mouse.x <= 0) return -1;
  if (mouse.x >= size.x - 1) return 1;
  return 0;
}

int ChannelInputLine::mousePos(const TEvent& event) const {
  const TPoint mouse = makeLocal(event.mouse.where);
  const int pos = std::max(mouse.x, 1) + firstPos - 1;
  return std::clamp(pos, 0, length());
}

bool ChannelInputLine::handleKey(TEvent& event) {
  const ushort key = ctrlToArrow(event.keyDown.keyCode);
  const int len = length();
  switch (key) {
    case kbLeft:
      if (curPos > 0) {
        --curPos;
        --cursorColumn;
      }
      break;
    case kbRight:
      if (curPos < len) ++curPos;
      if (cursorColumn < len) ++cursorColumn;
      break;
    case kbHome:
      curPos = 0;
      break;
    case kbEnd:
      curPos = static_cast<short>(len);
      break;
    case kbBack:
      if (cursorColumn > pointColumn) --cursorColumn;
      if (curPos > 0) {
        eraseAt(curPos - 1, 1);
        --curPos;
        if (firstPos > 0) --firstPos;
      }
      break;
    case kbDel: {
      bool took = false;
      // Without a selection the character at curPos is selected, so that deleteSelect removes it.
      // The shorter text gets one more blank in front, which shifts the display one column right,
      // and the cursor goes with it.
      if (selStart == selEnd && curPos < len) {
        selStart = curPos;
        selEnd = static_cast<short>(curPos + 1);
        took = true;
      }
      deleteSelect(false);
      if (took) ++cursorColumn;
      break;
    }
    case kbIns:
      break;  // the field has no overwrite mode
    case kbCtrlY:
      data[0] = '\0';
      curPos = 0;
      break;
    default: {
      const uchar c = uchar(key & 0xFF);
      if (c < ' ') return false;  // not an editing key: left to the owner
      // Left of the point the text grows leftwards and the cursor stays put; the point and the
      // digits behind it move it one column right.
      if (c == '.') {
        ++cursorColumn;
      } else if (std::isdigit(c) && cursorColumn > pointColumn) {
        ++cursorColumn;
      }
      if (data[0] != '\0') deleteSelect(true);
      const int n = length();
      // A full text admits one more character behind a leading space.
      const int limit = data[0] == ' ' ? maxLen + 1 : maxLen;
      // A character that does not fit is dropped, yet the key still counts as handled.
      if (n < limit && n < room()) {
        if (firstPos > curPos) firstPos = curPos;
        std::memmove(data + curPos + 1, data + curPos, static_cast<std::size_t>(n - curPos) + 1);
        data[curPos] = static_cast<char>(c);
        ++curPos;
      }
      break;
    }
  }
  return true;
}

void ChannelInputLine::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  if (!(state & sfSelected)) return;
  if (event.what == evMouseDown) {
    if (event.mouse.eventFlags & meDoubleClick) {
      // selectAll moves the cursor column, so a double click saves and restores it.
      const short column = cursorColumn;
      selectAll(true);
      cursorColumn = column;
      drawView();
      clearEvent(event);
      return;
    }
    int delta = mouseDelta(event);
    // A press on an outer column scrolls for as long as the button is held and leaves curPos and
    // the selection alone.
    if (delta != 0 && canScroll(delta)) {
      do {
        if (event.what == evMouseAuto || event.what == evMouseDown) {
          delta = mouseDelta(event);
          if (canScroll(delta)) {
            firstPos = static_cast<short>(firstPos + delta);
            drawView();
          }
        }
      } while (mouseEvent(event, evMouseAuto));
      clearEvent(event);
      return;
    }
    // anchor stays fixed during a drag, and the selection spans from it to the mouse in either
    // direction.
    const int anchor = mousePos(event);
    curPos = static_cast<short>(anchor);
    selStart = selEnd = static_cast<short>(anchor);
    drawView();
    while (mouseEvent(event, evMouseMove | evMouseAuto)) {
      delta = mouseDelta(event);
      if (event.what == evMouseAuto && delta != 0 && canScroll(delta)) {
        firstPos = static_cast<short>(firstPos + delta);
      }
      curPos = static_cast<short>(mousePos(event));
      selStart = static_cast<short>(std::min(anchor, int(curPos)));
      selEnd = static_cast<short>(std::max(anchor, int(curPos)));
      drawView();
    }
    clearEvent(event);
    return;
  }
  if (event.what == evKeyDown && handleKey(event)) {
    selStart = selEnd = 0;
    firstPos = std::min(firstPos, curPos);
    firstPos = static_cast<short>(std::max(int(firstPos), curPos - size.x + 3));
    drawView();
    clearEvent(event);
  }
}
