/*
 * Draws a window's border and lets the user close, zoom, move and size the window. The frame is a
 * subview that reads the flags, number, title and state from its owner whenever it draws or gets a
 * mouse press. A click on an icon is posted as a command that carries the window's pointer, and
 * the window picks it up in its own event handler, while moving and sizing run directly as a drag.
 * Selecting a window makes it active and enables the commands its flags allow.
 */
#include "platform/tv/window.h"

#include <algorithm>
#include <string>

// The default for window classes that name no creator of their own. As a virtual base this is
// built before TWindow's constructor body, which already calls createFrame.
TWindowInit::TWindowInit() : createFrame(&TWindow::initFrame) {}

// --- frame

TFrame::TFrame(const TRect& bounds) : TView(bounds) {
  // The right and bottom edges follow the owner's corner, so the frame still covers the whole
  // window after a resize.
  growMode = gfGrowHiX | gfGrowHiY;
  eventMask |= evBroadcast;
}

TPalette& TFrame::getPalette() const {
  static TPalette palette(cpFrame);
  return palette;
}

// draw() chooses lines and colours by these two states, so a change of either needs a repaint.
void TFrame::setState(ushort aState, bool enable) {
  TView::setState(aState, enable);
  if (aState & (sfActive | sfDragging)) drawView();
}

void TFrame::draw() {
  auto* w = dynamic_cast<TWindow*>(owner);
  bool active = owner != nullptr && (owner->state & sfActive) != 0;
  bool dragging = owner != nullptr && (owner->state & sfDragging) != 0;
  // The low byte colours the lines, the high byte the text between tildes in moveCStr. An active
  // frame (0x0503) has lines in colour 3 and icon symbols in colour 5.
  ushort cFrame;
  ushort cTitle;
  if (dragging) {
    cFrame = getColor(0x0505);
    cTitle = getColor(0x0005);
  } else if (!active) {
    cFrame = getColor(0x0101);
    cTitle = getColor(0x0002);
  } else {
    cFrame = getColor(0x0503);
    cTitle = getColor(0x0004);
  }
  const bool dbl = active && !dragging;
  const char tl = dbl ? '\xC9' : '\xDA', tr = dbl ? '\xBB' : '\xBF', bl = dbl ? '\xC8' : '\xC0',
             br = dbl ? '\xBC' : '\xD9', hz = dbl ? '\xCD' : '\xC4', vt = dbl ? '\xBA' : '\xB3';
  const uchar fAttr = uchar(cFrame & 0xFF);
  const int width = size.x;
  uchar flags = w != nullptr ? w->flags : 0;

  // Top line: corners, title, number and icons.
  TDrawBuffer top;
  top.moveChar(0, hz, fAttr, width);
  top.putChar(0, tl);
  top.putChar(width - 1, tr);
  // Ten columns are kept from the title, and four more when a number shows: width 40 with number 3
  // leaves room 26, so the title and its two blanks are cut at 28.
  int room = width - 10;
  if (w != nullptr && w->number != wnNoNumber && w->number < 10) {
    room -= 4;
    int at = (flags & wfZoom) ? 7 : 3;
    top.putChar(width - at, char('0' + w->number));
  }
  if (w != nullptr && room > 0) {
    const char* t = w->getTitle(room);
    if (t != nullptr && *t != '\0') {
      std::string text = std::string(" ") + t + " ";
      if (int(text.size()) > room + 2) text.resize(std::size_t(room + 2));
      int x = std::max(1, (width - int(text.size())) / 2);
      top.moveStr(x, text, uchar(cTitle & 0xFF));
    }
  }
  // Written after the title, so the icons win where the two overlap.
  if (active && !dragging) {
    if (flags & wfClose) top.moveCStr(2, "[~\xFE~]", cFrame);
    if (flags & wfZoom) {
      TPoint min, max;
      owner->sizeLimits(min, max);
      top.moveCStr(width - 5, owner->size == max ? "[~\x12~]" : "[~\x18~]", cFrame);
    }
  }
  writeLine(0, 0, width, 1, top);

  TDrawBuffer mid;
  mid.moveChar(0, ' ', fAttr, width);
  mid.putChar(0, vt);
  mid.putChar(width - 1, vt);
  if (size.y > 2) writeLine(0, 1, width, size.y - 2, mid);

  if (size.y > 1) {
    TDrawBuffer bottom;
    bottom.moveChar(0, hz, fAttr, width);
    bottom.putChar(0, bl);
    bottom.putChar(width - 1, br);
    // The grip covers the last two columns, the same two that handleEvent accepts for sizing.
    if (active && !dragging && (flags & wfGrow)) bottom.moveCStr(width - 2, "~\xC4\xD9~", cFrame);
    writeLine(0, size.y - 1, width, 1, bottom);
  }
}

void TFrame::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  auto* w = dynamic_cast<TWindow*>(owner);
  if (w == nullptr || event.what != evMouseDown) return;
  TPoint m = makeLocal(event.mouse.where);
  bool active = (w->state & sfActive) != 0;
  // The command is queued, not carried out here, because closing the window would destroy this
  // frame while its handler is still running.
  auto post = [&](ushort command) {
    TEvent c;
    c.what = evCommand;
    c.message = MessageEvent{command, w};
    putEvent(c);
  };
  auto drag = [&](uchar mode) {
    if (w->owner == nullptr) return;
    TRect limits = w->owner->getExtent();
    TPoint min, max;
    w->sizeLimits(min, max);
    w->dragView(event, uchar(w->dragMode | mode), limits, min, max);
  };
  if (m.y == 0) {
    if ((w->flags & wfClose) && active && m.x >= 2 && m.x <= 4) {
      // The close icon acts when the button is released on it.
      while (mouseEvent(event, evMouseMove)) {
      }
      TPoint up = makeLocal(event.mouse.where);
      if (up.y == 0 && up.x >= 2 && up.x <= 4) post(cmClose);
      clearEvent(event);
      return;
    }
    // At width 40 the icon spans columns 35 to 37. A double click counts on the rest of the line
    // too.
    if ((w->flags & wfZoom) && active &&
        ((m.x >= size.x - 5 && m.x <= size.x - 3) || (event.mouse.eventFlags & meDoubleClick))) {
      post(cmZoom);
      clearEvent(event);
      return;
    }
    // Needs no active window, unlike the icons and the sizing corner.
    if (w->flags & wfMove) {
      drag(dmDragMove);
      clearEvent(event);
    }
  } else if (active && (w->flags & wfGrow) && m.x >= size.x - 2 && m.y == size.y - 1) {
    drag(dmDragGrow);
    clearEvent(event);
  }
}

// --- window

TWindow::TWindow(const TRect& bounds, const char* aTitle, short aNumber)
    : TGroup(bounds), zoomRect(bounds), number(aNumber), title(aTitle != nullptr ? aTitle : "") {
  state |= sfShadow;
  options |= ofSelectable | ofTopSelect;
  growMode = gfGrowAll | gfGrowRel;
  if (createFrame != nullptr) {
    frame = createFrame(getExtent());
    if (frame != nullptr) insert(frame);
  }
}

TFrame* TWindow::initFrame(TRect r) { return new TFrame(r); }

void TWindow::shutDown() {
  // The group owns the frame, so this pointer must not outlive the group's shutdown.
  frame = nullptr;
  TGroup::shutDown();
}

// Once valid() agrees, the object is gone when this returns, so callers must not touch it
// afterwards.
void TWindow::close() {
  if (valid(cmClose)) {
    frame = nullptr;
    TObject::destroy(this);
  }
}

const char* TWindow::getTitle(int) { return title.c_str(); }

TPalette& TWindow::getPalette() const {
  static TPalette blue(cpBlueWindow), cyan(cpCyanWindow), gray(cpGrayWindow);
  switch (palette) {
    case wpCyanWindow:
      return cyan;
    case wpGrayWindow:
      return gray;
    default:
      return blue;
  }
}

void TWindow::handleEvent(TEvent& event) {
  TGroup::handleEvent(event);
  if (event.what == evCommand) {
    ushort cmd = event.message.command;
    void* info = event.message.infoPtr;
    // A null pointer addresses whichever window receives the command; otherwise only the named
    // window reacts.
    if (cmd == cmClose && (flags & wfClose) && (info == nullptr || info == this)) {
      // Cleared before close(), which may destroy this window and leave nothing to call clearEvent
      // on.
      clearEvent(event);
      if ((state & sfModal) == 0) {
        close();
      } else {
        TEvent c;
        c.what = evCommand;
        c.message = MessageEvent{cmCancel, nullptr};
        putEvent(c);
      }
    } else if (cmd == cmZoom && (flags & wfZoom) && (info == nullptr || info == this)) {
      zoom();
      clearEvent(event);
    }
  } else if (event.what == evKeyDown) {
    if (event.keyDown.keyCode == kbTab) {
      focusNext(false);
      clearEvent(event);
    } else if (event.keyDown.keyCode == kbShiftTab) {
      focusNext(true);
      clearEvent(event);
    }
  }
}

void TWindow::setState(ushort aState, bool enable) {
  // A window is active (double frame, icons) only while it is the selected one.
  if ((aState & sfActive) && enable && (state & sfSelected) == 0) aState &= ushort(~sfActive);
  if (aState == 0) return;
  // The group call must come first: it records sfSelected, which the nested call for sfActive
  // tests at the top.
  TGroup::setState(aState, enable);
  if (aState & sfSelected) {
    setState(sfActive, enable);
    TCommandSet windowCommands;
    windowCommands.enableCmd(cmNext);
    windowCommands.enableCmd(cmPrev);
    if (flags & (wfGrow | wfMove)) windowCommands.enableCmd(cmResize);
    if (flags & wfClose) windowCommands.enableCmd(cmClose);
    if (flags & wfZoom) windowCommands.enableCmd(cmZoom);
    if (enable) {
      enableCommands(windowCommands);
    } else {
      disableCommands(windowCommands);
    }
  }
}

void TWindow::sizeLimits(TPoint& min, TPoint& max) {
  TView::sizeLimits(min, max);
  min = minWinSize;
}

void TWindow::zoom() {
  TPoint min, max;
  sizeLimits(min, max);
  if (size != max) {
    // Remembers the place to return to. The next zoom finds size equal to max and takes the other
    // branch.
    zoomRect = getBounds();
    TRect r(0, 0, max.x, max.y);
    locate(r);
  } else {
    TRect r = zoomRect;
    locate(r);
  }
}
