/*
 * Draws a push button as a face with a shadow, and turns clicks, keys and the default broadcast
 * into one queued command. handleEvent picks out the triggers, and each ends in press(), which
 * queues the command instead of running it. drawState paints both the raised and the pressed look.
 * amDefault is shared state: a button built with bfDefault holds the role until another button
 * gains focus, whose makeDefault broadcasts through the owner, and takes it back when that focus
 * is lost.
 */
#include "platform/tv/button.h"

#include <cctype>

#include "platform/tv/group.h"

namespace {
constexpr char kShadowTop = '\xDC';     // lower half block
constexpr char kShadowSide = '\xDB';    // full block
constexpr char kShadowBottom = '\xDF';  // upper half block
constexpr char kMarkerLeft = '[', kMarkerRight = ']';
constexpr char kDefaultLeft = '\xAE', kDefaultRight = '\xAF';  // double angle quotes
}  // namespace

TButton::TButton(const TRect& bounds, const char* aTitle, ushort aCommand, ushort aFlags)
    : TView(bounds),
      title(aTitle != nullptr ? aTitle : ""),
      command(aCommand),
      flags(aFlags),
      amDefault((aFlags & bfDefault) != 0) {
  // Preprocessing lets the Alt key work before the focused view sees it, and postprocessing lets
  // the bare letter work after that view has passed on it.
  options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
  eventMask |= evBroadcast;
  if (!commandEnabled(aCommand)) state |= sfDisabled;
}

TPalette& TButton::getPalette() const {
  // 1 normal text, 2 default text, 3 selected text, 4 disabled text, 5 normal shortcut,
  // 6 default shortcut, 7 selected shortcut, 8 shadow.
  static TPalette palette("\x0A\x0B\x0C\x0D\x0E\x0E\x0E\x0F");
  return palette;
}

void TButton::draw() { drawState(false); }

void TButton::drawState(bool down) {
  if (size.x <= 0 || size.y <= 0) return;  // a button of no size shows nothing
  ushort colors;
  // The order decides when several states hold: disabled beats selected, and selected beats
  // default. Each pair carries two palette entries, so 0x0703 means entry 3 for the title and
  // entry 7 for its hot key.
  if (state & sfDisabled) {
    colors = getColor(0x0404);
  } else if (state & sfSelected) {
    colors = getColor(0x0703);
  } else if (amDefault) {
    colors = getColor(0x0602);
  } else {
    colors = getColor(0x0501);
  }
  const uchar face = uchar(colors & 0xFF);
  const uchar shadow = uchar(getColor(8));
  const int faceWidth = size.x > 1 ? size.x - 1 : 1;
  const int faceRows = size.y > 1 ? size.y - 1 : 1;
  const int titleRow = (faceRows - 1) / 2;
  const int shift = down ? 1 : 0;  // a pressed face moves over its shadow

  TDrawBuffer b;
  for (int y = 0; y < faceRows; ++y) {
    // Shadow colour goes under the whole row first, so that a face shifted right by one leaves
    // column 0 in shadow.
    b.moveChar(0, ' ', shadow, size.x);
    b.moveChar(shift, ' ', face, faceWidth);
    if (!down && size.x > 1) {
      const char side = showMarkers ? ' ' : (y == 0 ? kShadowTop : kShadowSide);
      b.moveChar(faceWidth, side, shadow, 1);
    }
    if (y == titleRow && !title.empty()) {
      const int len = cstrlen(title);
      // A size.x of 12 gives a face of 11, and a two-letter title then starts at (11 - 2) / 2 = 4.
      int start = (faceWidth - len) / 2;
      if (start < 1) start = faceWidth > len ? 1 : 0;
      b.moveCStr(start + shift, title, colors);
      if (showMarkers && !down && faceWidth >= 2) {
        char left = ' ', right = ' ';
        if (state & sfSelected) {
          left = kMarkerLeft;
          right = kMarkerRight;
        } else if (amDefault) {
          left = kDefaultLeft;
          right = kDefaultRight;
        }
        b.putChar(0, left);
        b.putChar(faceWidth - 1, right);
      }
    }
    writeLine(0, y, size.x, 1, b);
  }
  if (size.y > 1) {
    b.moveChar(0, ' ', shadow, size.x);
    if (!down && !showMarkers) b.moveChar(1, kShadowBottom, shadow, size.x - 1);
    writeLine(0, size.y - 1, size.x, 1, b);
  }
}

void TButton::press() {
  TEvent e;
  e.what = evCommand;
  e.message.command = command;
  e.message.infoPtr = this;
  putEvent(e);
}

void TButton::makeDefault(bool enable) {
  // A button built with bfDefault sends no broadcast of its own; it only reacts to those of other
  // buttons in handleEvent.
  if (flags & bfDefault) return;
  message(owner, evBroadcast, enable ? cmGrabDefault : cmReleaseDefault, this);
  amDefault = enable;
  drawView();
}

void TButton::setState(ushort aState, bool enable) {
  TView::setState(aState, enable);
  if (aState & (sfSelected | sfActive)) drawView();
  if (aState & sfFocused) makeDefault(enable);
}

void TButton::handleEvent(TEvent& event) {
  // The face, without the shadow column and row.
  TRect clickRect = getExtent();
  if (clickRect.b.x > 1) --clickRect.b.x;
  if (clickRect.b.y > 1) --clickRect.b.y;

  if (event.what == evMouseDown) {
    TPoint mouse = makeLocal(event.mouse.where);
    if (!clickRect.contains(mouse)) {
      clearEvent(event);
      return;
    }
  }
  TView::handleEvent(event);

  switch (event.what) {
    case evMouseDown: {
      if (state & sfDisabled) {
        clearEvent(event);
        break;
      }
      // Starting from false makes the first pass draw the pressed face. Dragging off raises it
      // again, and a release out there leaves down false, so no command is sent.
      bool down = false;
      do {
        TPoint mouse = makeLocal(event.mouse.where);
        bool inside = clickRect.contains(mouse);
        if (inside != down) {
          down = inside;
          drawState(down);
        }
      } while (mouseEvent(event, evMouseMove));
      if (down) {
        press();
        drawState(false);
      }
      clearEvent(event);
      break;
    }
    case evKeyDown: {
      if ((state & (sfDisabled | sfVisible)) != sfVisible) break;
      const char c = hotKey(title.c_str());
      const uchar ch = event.keyDown.charCode();
      const bool altKey = c != 0 && event.keyDown.keyCode == getAltCode(c);
      // Without the test of c against 0, a title with no hot key would match keys whose character
      // code is 0.
      const bool plainKey = c != 0 && owner != nullptr && owner->phase == phPostProcess &&
                            std::toupper(ch) == static_cast<unsigned char>(c);
      const bool space = (state & sfFocused) && ch == ' ';
      if (altKey || plainKey || space) {
        press();
        clearEvent(event);
      }
      break;
    }
    case evBroadcast:
      switch (event.message.command) {
        case cmDefault:
          if (amDefault && !(state & sfDisabled)) {
            press();
            clearEvent(event);
          }
          break;
        case cmGrabDefault:
        case cmReleaseDefault:
          if (flags & bfDefault) {
            amDefault = event.message.command == cmReleaseDefault;
            drawView();
          }
          break;
        case cmCommandSetChanged: {
          const bool disabled = !commandEnabled(command);
          if (disabled != ((state & sfDisabled) != 0)) {
            // The setState override redraws only for sfSelected and sfActive, so a change of
            // sfDisabled needs the explicit drawView.
            setState(sfDisabled, disabled);
            drawView();
          }
          break;
        }
        default:
          break;
      }
      break;
    default:
      break;
  }
}
