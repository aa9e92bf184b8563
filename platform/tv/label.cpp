/*
 * Draws a caption that stands for another view, link, and lights up while that view has the focus.
 * Focus broadcasts make the label compare link's state with light and redraw only on a change. A
 * mouse press or the shortcut in the text sends the focus to link.
 */
#include "platform/tv/label.h"

#include <cctype>

#include "platform/tv/group.h"

TLabel::TLabel(const TRect& bounds, const char* aText, TView* aLink)
    : TStaticText(bounds, aText), link(aLink) {
  options |= ofPreProcess | ofPostProcess;
  eventMask |= evBroadcast;
}

void TLabel::shutDown() {
  // link is not owned here, only forgotten, so later events cannot reach it through the label.
  link = nullptr;
  TStaticText::shutDown();
}

TPalette& TLabel::getPalette() const {
  // 1 normal text, 2 selected text, 3 normal shortcut, 4 selected shortcut.
  static TPalette palette("\x07\x08\x09\x09");
  return palette;
}

void TLabel::draw() {
  // The low byte picks the text colour, the high byte that of the shortcut: 0x0402 is entries 2
  // and 4.
  ushort colors = light ? getColor(0x0402) : getColor(0x0301);
  TDrawBuffer b;
  b.moveChar(0, ' ', uchar(colors & 0xFF), size.x);
  if (!text.empty()) b.moveCStr(1, text, colors);
  if (showMarkers) b.putChar(0, light ? '\x10' : ' ');  // right-pointing triangle
  writeLine(0, 0, size.x, 1, b);
  if (size.y > 1) {
    b.moveChar(0, ' ', uchar(colors & 0xFF), size.x);
    writeLine(0, 1, size.x, size.y - 1, b);
  }
}

void TLabel::focusLink(TEvent& event) {
  // A hidden or disabled linked view is not reached.
  if (link != nullptr && (link->options & ofSelectable) &&
      (link->state & (sfVisible | sfDisabled)) == sfVisible) {
    link->focus();
  }
  // The event counts as used even when link cannot take the focus.
  clearEvent(event);
}

void TLabel::handleEvent(TEvent& event) {
  TStaticText::handleEvent(event);
  if (event.what == evBroadcast) {
    const ushort cmd = event.message.command;
    if (cmd == cmReceivedFocus || cmd == cmReleasedFocus) {
      const bool nowLight = link != nullptr && (link->state & sfFocused) != 0;
      if (nowLight != light) {
        light = nowLight;
        drawView();
      }
    }
    return;
  }
  if (!(state & sfVisible)) return;
  if (event.what == evMouseDown) {
    focusLink(event);
  } else if (event.what == evKeyDown) {
    const char c = hotKey(text.c_str());
    if (c == 0) return;
    const uchar ch = event.keyDown.charCode();
    // Alt with the letter works in either pass; the bare letter only after the current view has
    // had its chance, so typing in an input line is not taken as a shortcut.
    if (event.keyDown.keyCode == getAltCode(c) ||
        (owner != nullptr && owner->phase == phPostProcess &&
         std::toupper(ch) == static_cast<unsigned char>(c))) {
      focusLink(event);
    }
  }
}
