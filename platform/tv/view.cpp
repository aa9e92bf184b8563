/*
 * Implements the base view: a rectangle in its owner's coordinates that draws itself, takes events
 * and carries state flags. Drawing runs from drawView through the virtual draw to writeCells,
 * which asks cellVisibility for each cell whether views in front hide or shade it. Moves and
 * resizes go through locate, which limits the size before it calls changeBounds. Coordinates,
 * colors and events are all resolved by walking up the owner chain. The command set and the top
 * view are shared by all views.
 */
#include "platform/tv/view.h"

#include <algorithm>
#include <climits>

#include "platform/screen/screen.h"
#include "platform/tv/group.h"
#include "platform/tv/program.h"

namespace {

TCommandSet initialCommands() {
  TCommandSet s = TCommandSet::all();
  for (ushort c : {cmZoom, cmClose, cmResize, cmNext, cmPrev}) s.disableCmd(c);
  return s;
}

enum class CellVis { Hidden, Shown, Shadowed };

// The shadow is two strips, p being in the coordinates of the owner of s. With a shadow of 2 by 1,
// a view from (10, 5) to (20, 10) shades columns 20 and 21 in rows 6 to 10, and columns 12 to 19
// in row 10.
bool inShadow(const TView* s, TPoint p) {
  const TPoint sh = TView::shadowSize;
  if (sh.x <= 0 && sh.y <= 0) return false;
  TRect r = s->getBounds();
  TRect right(r.b.x, r.a.y + sh.y, r.b.x + sh.x, r.b.y + sh.y);
  TRect bottom(r.a.x + sh.x, r.b.y, r.b.x, r.b.y + sh.y);
  return right.contains(p) || bottom.contains(p);
}

// How the screen cell at global position g looks through the views in front of v: hidden by one
// of them, under the shadow of one, or shown. The cell must lie inside every owner of v.
CellVis cellVisibility(const TView* v, TPoint g) {
  if (g.x < 0 || g.y < 0 || g.x >= scr::kColumns || g.y >= scr::kRows) return CellVis::Hidden;
  bool shadowed = false;
  const TView* cur = v;
  while (cur->owner != nullptr) {
    const TGroup* grp = cur->owner;
    TPoint local = grp->makeLocal(g);
    if (!grp->getExtent().contains(local)) return CellVis::Hidden;
    const auto& z = grp->zOrder();
    // zOrder runs from back to front, so only the views after cur can cover it.
    auto it = std::find(z.begin(), z.end(), cur);
    if (it != z.end()) {
      for (++it; it != z.end(); ++it) {
        const TView* s = *it;
        if ((s->state & sfVisible) == 0) continue;
        if (s->getBounds().contains(local)) return CellVis::Hidden;
        // The search goes on, since a view further in front may still hide the cell.
        if ((s->state & sfShadow) != 0 && inShadow(s, local)) shadowed = true;
      }
    }
    // The owner may itself be covered by its neighbours, so the same test is repeated one level
    // up.
    cur = grp;
  }
  return shadowed ? CellVis::Shadowed : CellVis::Shown;
}

}  // namespace

bool TView::showMarkers = false;
TPoint TView::shadowSize{2, 1};
uchar TView::shadowAttr = 0x08;
uchar TView::errorAttr = 0xCF;
TCommandSet TView::curCommandSet = initialCommands();
// Only records that the set changed; the functions that enable or disable commands send no
// broadcast themselves.
bool TView::commandSetChanged = false;
TView* TView::TheTopView = nullptr;

TView::TView(const TRect& bounds) { setBounds(bounds); }

TView::~TView() {
  // Neither the owner nor TheTopView may keep a pointer to a view that is gone.
  if (owner != nullptr) owner->removeView(this);
  if (TheTopView == this) TheTopView = nullptr;
}

void TView::shutDown() {
  // Hidden while it still has an owner, because setState needs the owner to redraw the place and
  // hand on the focus.
  hide();
  if (owner != nullptr) owner->remove(this);
}

// --- geometry

TRect TView::getBounds() const { return TRect(origin, origin + size); }
TRect TView::getExtent() const { return TRect(0, 0, size.x, size.y); }

TRect TView::getClipRect() const {
  TRect clip = getBounds();
  const TView* v = this;
  while (v->owner != nullptr) {
    clip.intersect(v->owner->getExtent());
    // Each pass clips to the owner's extent and then shifts by the owner's origin, so clip is in
    // global coordinates when the loop ends.
    clip.move(v->owner->origin.x, v->owner->origin.y);
    v = v->owner;
  }
  // Back into this view's coordinates.
  TPoint g = makeGlobal(TPoint{0, 0});
  clip.move(-g.x, -g.y);
  return clip;
}

void TView::sizeLimits(TPoint& min, TPoint& max) {
  min = TPoint{0, 0};
  if (owner != nullptr) {
    max = owner->size;
  } else {
    max = TPoint{INT_MAX, INT_MAX};
  }
}

// Changes bounds in place: corner a stays and b moves until the size is within sizeLimits, so a
// width of 100 in an owner 80 wide becomes 80.
void TView::locate(TRect& bounds) {
  TPoint min, max;
  sizeLimits(min, max);
  // std::clamp requires a low bound not above the high one; std::max ensures it, and the minimum
  // wins when the two limits conflict.
  bounds.b.x = bounds.a.x + std::clamp(bounds.b.x - bounds.a.x, min.x, std::max(min.x, max.x));
  bounds.b.y = bounds.a.y + std::clamp(bounds.b.y - bounds.a.y, min.y, std::max(min.y, max.y));
  TRect old = getBounds();
  if (bounds == old) return;
  bool visible = (state & sfVisible) != 0;
  if (owner != nullptr && visible) {
    state &= ~sfVisible;  // keep the view out of the redraw of the old place
    changeBounds(bounds);
    // The bit is set directly, because setState would draw once more and could move the focus.
    state |= sfVisible;
    owner->drawView();
  } else {
    changeBounds(bounds);
  }
}

void TView::changeBounds(const TRect& bounds) {
  setBounds(bounds);
  drawView();
}

// Only works out the new rectangle; the caller has to apply it. For a delta.x of 5, gfGrowHiX
// alone widens the view by 5, while gfGrowLoX and gfGrowHiX together move it by 5 at the same
// width.
void TView::calcBounds(TRect& bounds, TPoint delta) {
  bounds = getBounds();
  if (growMode & gfGrowLoX) bounds.a.x += delta.x;
  if (growMode & gfGrowHiX) bounds.b.x += delta.x;
  if (growMode & gfGrowLoY) bounds.a.y += delta.y;
  if (growMode & gfGrowHiY) bounds.b.y += delta.y;
  TPoint min, max;
  sizeLimits(min, max);
  bounds.b.x = bounds.a.x + std::clamp(bounds.b.x - bounds.a.x, min.x, std::max(min.x, max.x));
  bounds.b.y = bounds.a.y + std::clamp(bounds.b.y - bounds.a.y, min.y, std::max(min.y, max.y));
}

void TView::setBounds(const TRect& bounds) {
  origin = bounds.a;
  size = bounds.b - bounds.a;
}

void TView::moveTo(int x, int y) {
  TRect r(x, y, x + size.x, y + size.y);
  locate(r);
}

void TView::growTo(int x, int y) {
  TRect r(origin.x, origin.y, origin.x + x, origin.y + y);
  locate(r);
}

// A point (1, 1) in a view at (10, 5), whose outermost owner is at (2, 1), becomes (13, 7).
// makeLocal is the reverse.
TPoint TView::makeGlobal(TPoint source) const {
  for (const TView* v = this; v != nullptr; v = v->owner) source += v->origin;
  return source;
}

TPoint TView::makeLocal(TPoint source) const {
  for (const TView* v = this; v != nullptr; v = v->owner) source -= v->origin;
  return source;
}

bool TView::mouseInView(TPoint mouse) const { return getExtent().contains(makeLocal(mouse)); }

bool TView::containsMouse(const TEvent& event) const {
  return (state & sfVisible) != 0 && mouseInView(event.mouse.where);
}

// Keeps control until the mouse button is released, reading events through mouseEvent. Every step
// goes through locate, so sizeLimits applies as well as the limits given here.
void TView::dragView(TEvent& event, uchar mode, TRect& limits, TPoint minSize, TPoint maxSize) {
  if (owner == nullptr || event.what != evMouseDown) return;
  setState(sfDragging, true);
  auto clampOrigin = [&](TPoint o) {
    if (mode & dmLimitLoX) o.x = std::max(o.x, limits.a.x);
    if (mode & dmLimitLoY) o.y = std::max(o.y, limits.a.y);
    if (mode & dmLimitHiX) o.x = std::min(o.x, limits.b.x - size.x);
    if (mode & dmLimitHiY) o.y = std::min(o.y, limits.b.y - size.y);
    // Always leave part of the view inside the limits.
    o.x = std::clamp(o.x, limits.a.x - size.x + 1, limits.b.x - 1);
    // With limits from 0 to 80, a view 10 wide can have x from -9 to 79. Vertically the top row
    // itself stays inside, whatever the mode.
    o.y = std::clamp(o.y, limits.a.y, limits.b.y - 1);
    return o;
  };
  if (mode & dmDragMove) {
    // Keeps the distance between pointer and corner so that the view does not jump: origin 10 with
    // the pointer at 13 gives -3, and a pointer at 20 then puts the origin at 17.
    TPoint offset = origin - owner->makeLocal(event.mouse.where);
    do {
      TPoint o = clampOrigin(owner->makeLocal(event.mouse.where) + offset);
      TRect r(o, o + size);
      locate(r);
    } while (mouseEvent(event, evMouseMove));
  } else if (mode & dmDragGrow) {
    // Here the offset ties the size to the pointer: width 30 with the pointer at 39 gives -9, so a
    // pointer at 44 makes the width 35.
    TPoint offset = size - owner->makeLocal(event.mouse.where);
    do {
      TPoint s = owner->makeLocal(event.mouse.where) + offset;
      s.x = std::clamp(s.x, minSize.x, std::max(minSize.x, maxSize.x));
      s.y = std::clamp(s.y, minSize.y, std::max(minSize.y, maxSize.y));
      TRect r(origin, origin + s);
      locate(r);
    } while (mouseEvent(event, evMouseMove));
  }
  setState(sfDragging, false);
}

// --- drawing

void TView::draw() {
  TDrawBuffer b;
  b.moveChar(0, ' ', uchar(getColor(1)), size.x);
  writeLine(0, 0, size.x, size.y, b);
}

// True when the view and all its owners are visible and the chain ends at the application, so a
// view not yet inserted draws nothing. Being covered by other views does not count here;
// writeCells tests that for each cell.
bool TView::exposed() const {
  if ((state & sfVisible) == 0 || size.x <= 0 || size.y <= 0) return false;
  const TView* v = this;
  while (v->owner != nullptr) {
    v = v->owner;
    if ((v->state & sfVisible) == 0) return false;
  }
  return v == TProgram::application && v != nullptr;
}

void TView::drawView() {
  if (!exposed()) return;
  draw();
  if ((state & sfShadow) != 0) drawShadow();
}

void TView::drawShadow() {
  if (owner == nullptr) return;
  const TPoint sh = shadowSize;
  if (sh.x <= 0 && sh.y <= 0) return;
  TRect r = getBounds();
  TRect area(r.a.x, r.a.y, r.b.x + sh.x, r.b.y + sh.y);
  auto& s = scr::screen();
  for (int y = area.a.y; y < area.b.y; ++y) {
    for (int x = area.a.x; x < area.b.x; ++x) {
      TPoint p{x, y};
      // area is the box around view and shadow together; only the two strips are to be changed.
      if (!inShadow(this, p)) continue;
      TPoint g = owner->makeGlobal(p);
      if (cellVisibility(this, g) == CellVis::Hidden) continue;
      scr::Cell c = s.cell(g.x, g.y);
      // The character already on the screen is kept and only its color changes, so what lies
      // behind must have been drawn before.
      c.attr = shadowAttr;
      s.setCell(g.x, g.y, c);
    }
  }
}

void TView::hide() {
  if ((state & sfVisible) != 0) setState(sfVisible, false);
}

void TView::show() {
  if ((state & sfVisible) == 0) setState(sfVisible, true);
}

// The other write functions end here. Each cell has the character in its low byte and the
// attribute in its high byte. cells[i] belongs to column x + i, so with x = -2 the first two are
// skipped and cells[2] lands in column 0.
void TView::writeCells(int x, int y, int w, const ushort* cells) {
  if (!exposed() || y < 0 || y >= size.y) return;
  auto& s = scr::screen();
  for (int i = 0; i < w; ++i) {
    int lx = x + i;
    if (lx < 0 || lx >= size.x) continue;
    TPoint g = makeGlobal(TPoint{lx, y});
    CellVis vis = cellVisibility(this, g);
    if (vis == CellVis::Hidden) continue;
    ushort cell = cells[i];
    uchar attr = vis == CellVis::Shadowed ? shadowAttr : uchar(cell >> 8);
    s.setCell(g.x, g.y, scr::Cell{uchar(cell & 0xFF), attr});
  }
}

void TView::writeBuf(int x, int y, int w, int h, const ushort* buf) {
  // A negative w would turn into a huge offset as std::size_t, so it counts as 0.
  for (int r = 0; r < h; ++r) writeCells(x, y + r, w, buf + std::size_t(r) * std::size_t(std::max(w, 0)));
}

void TView::writeBuf(int x, int y, int w, int h, const TDrawBuffer& b) {
  // A draw buffer holds one line: h lines read successive parts of it.
  for (int r = 0; r < h; ++r) {
    std::size_t start = std::size_t(r) * std::size_t(std::max(w, 0));
    // With w = 40, row r reads from cell 40 * r; the first row that would pass the end of the
    // buffer stops the loop.
    if (start + std::size_t(std::max(w, 0)) > std::size_t(maxViewWidth)) break;
    writeCells(x, y + r, std::min(w, maxViewWidth), b.cells() + start);
  }
}

void TView::writeLine(int x, int y, int w, int h, const ushort* buf) {
  // Unlike writeBuf, each row repeats the same cells, so one line of blanks can fill a whole view,
  // as draw does.
  for (int r = 0; r < h; ++r) writeCells(x, y + r, w, buf);
}

void TView::writeLine(int x, int y, int w, int h, const TDrawBuffer& b) {
  writeLine(x, y, std::min(w, maxViewWidth), h, b.cells());
}

void TView::writeChar(int x, int y, char c, uchar color, int count) {
  if (count <= 0) return;
  TDrawBuffer b;
  // color is a palette index here and in writeStr, while the buffer functions take finished
  // attributes.
  b.moveChar(0, c, mapColor(color), std::min(count, maxViewWidth));
  writeCells(x, y, std::min(count, maxViewWidth), b.cells());
}

void TView::writeStr(int x, int y, const char* str, uchar color) {
  if (str == nullptr) return;
  TDrawBuffer b;
  int n = b.moveStr(0, str, mapColor(color));
  writeCells(x, y, n, b.cells());
}

TPalette& TView::getPalette() const {
  // An empty palette makes mapColor pass the index on to the owner unchanged.
  static TPalette empty;
  return empty;
}

// Each palette on the way up turns the index into one for the next palette, and the last result is
// the screen attribute. In a TScroller index 2 becomes 7, which the owners then map further. Index
// 0 or one past the end of a palette gives errorAttr.
uchar TView::mapColor(uchar color) {
  if (color == 0) return errorAttr;
  const TView* p = this;
  while (p != nullptr) {
    const TPalette& pal = p->getPalette();
    if (pal.size() != 0) {
      if (color > pal.size()) return errorAttr;
      color = pal[color];
      if (color == 0) return errorAttr;
    }
    p = p->owner;
  }
  return color;
}

ushort TView::getColor(ushort color) {
  ushort result = mapColor(uchar(color & 0xFF));
  // A high byte of 0 means that no second color is wanted; mapping it would give errorAttr.
  if ((color >> 8) != 0) result = ushort(result | (mapColor(uchar(color >> 8)) << 8));
  return result;
}

// --- cursor

void TView::setCursor(int x, int y) {
  // Only stored; the screen cursor follows when resetCursor runs.
  cursor = TPoint{x, y};
}

void TView::showCursor() { setState(sfCursorVis, true); }
void TView::hideCursor() { setState(sfCursorVis, false); }
void TView::normalCursor() { setState(sfCursorIns, false); }
void TView::blockCursor() { setState(sfCursorIns, true); }

void TView::resetCursor() {
  auto& s = scr::screen();
  TView* v = TProgram::application;
  while (v != nullptr) {
    auto* g = dynamic_cast<TGroup*>(v);
    if (g == nullptr || g->current == nullptr) break;
    // Follows the current views inwards from the application, so v ends at the innermost one.
    v = g->current;
  }
  if (v != nullptr && (v->state & (sfFocused | sfCursorVis)) == (sfFocused | sfCursorVis) && v->exposed() &&
      v->getExtent().contains(v->cursor)) {
    TPoint g = v->makeGlobal(v->cursor);
    if (cellVisibility(v, g) != CellVis::Hidden) {
      s.setCursor(g.x, g.y);
      s.setCursorShape((v->state & sfCursorIns) != 0 ? scr::kCursorBlock : scr::kCursorUnderline);
      return;
    }
  }
  // Adds the hidden bit and leaves the rest of the shape as it is.
  s.setCursorShape(ushort(s.cursorShape() | scr::kCursorHidden));
}

// --- state

void TView::setState(ushort aState, bool enable) {
  if (enable) {
    state |= aState;
  } else {
    state &= ushort(~aState);
  }
  // Without an owner only the bits change: there is nothing to redraw and nobody to tell.
  if (owner == nullptr) return;
  // aState is compared as a whole, so these effects need a single flag: sfVisible | sfShadow would
  // change both bits but end in default.
  switch (aState) {
    case sfVisible:
      if (enable) {
        drawView();
      } else {
        // A hidden view cannot draw what was behind it, so its owner does.
        owner->drawView();
      }
      // A hidden current view hands the focus on; a view that shows up takes it only when
      // nothing else has it.
      if (options & ofSelectable) {
        if (enable ? owner->current == nullptr : owner->current == this) owner->resetCurrent();
      }
      break;
    case sfShadow:
      owner->drawView();
      break;
    case sfFocused:
      message(owner, evBroadcast, enable ? cmReceivedFocus : cmReleasedFocus, this);
      break;
    default:
      break;
  }
}

void TView::select() {
  if ((options & ofSelectable) == 0) return;
  if (options & ofTopSelect) makeFirst();
  if (owner != nullptr) owner->setCurrent(this, normalSelect);
}

// Works from the outermost owner inwards: the owner must get the focus before this view is
// selected in it. A view already selected or modal ends the recursion with true. The result is
// false when a current view with ofValidate refuses cmReleasedFocus, and the selection at that
// level stays as it was.
bool TView::focus() {
  bool result = true;
  if ((state & (sfSelected | sfModal)) == 0) {
    if (owner != nullptr) {
      result = owner->focus();
      if (result) {
        TView* cur = owner->current;
        if (cur == nullptr || (cur->options & ofValidate) == 0 || cur->valid(cmReleasedFocus)) {
          select();
        } else {
          return false;
        }
      }
    }
  }
  return result;
}

void TView::makeFirst() {
  if (owner == nullptr) return;
  auto& z = owner->z_;
  auto it = std::find(z.begin(), z.end(), this);
  // The end of z_ is the front, so a view already there is left alone without a redraw.
  if (it == z.end() || it + 1 == z.end()) return;
  z.erase(it);
  z.push_back(this);
  drawView();
}

void TView::putInFrontOf(TView* target) {
  if (owner == nullptr || target == this) return;
  auto& z = owner->z_;
  auto it = std::find(z.begin(), z.end(), this);
  if (it == z.end()) return;
  z.erase(it);
  // Looked up after the erase, which made the earlier iterators invalid. A null target gives the
  // start, behind all other views; an unknown target gives the end, in front.
  auto t = target == nullptr ? z.begin() : std::find(z.begin(), z.end(), target);
  // insert places the view before t, so t must first step past the target.
  if (t != z.end() && target != nullptr) ++t;
  z.insert(t, this);
  owner->drawView();
}

// Follows list_ and not z_, so raising a view does not change its neighbours. It does not wrap
// round: the last view gives null.
TView* TView::nextView() const {
  if (owner == nullptr) return nullptr;
  const auto& l = owner->list_;
  auto it = std::find(l.begin(), l.end(), this);
  if (it == l.end() || it + 1 == l.end()) return nullptr;
  return *(it + 1);
}

TView* TView::prevView() const {
  if (owner == nullptr) return nullptr;
  const auto& l = owner->list_;
  auto it = std::find(l.begin(), l.end(), this);
  if (it == l.end() || it == l.begin()) return nullptr;
  return *(it - 1);
}

// TheTopView takes precedence when set; otherwise the search starts at this view itself and gives
// null when no view up the chain is modal.
TView* TView::TopView() {
  if (TheTopView != nullptr) return TheTopView;
  TView* p = this;
  while (p != nullptr && (p->state & sfModal) == 0) p = p->owner;
  return p;
}

// --- events

void TView::handleEvent(TEvent& event) {
  if (event.what == evMouseDown) {
    if ((state & (sfSelected | sfDisabled)) == 0 && (options & ofSelectable) != 0) {
      // The click that gives a view the focus is used up unless ofFirstClick is set; it is also
      // used up when the focus is refused.
      if (!focus() || (options & ofFirstClick) == 0) clearEvent(event);
    }
  }
}

void TView::getEvent(TEvent& event) {
  if (owner != nullptr) {
    owner->getEvent(event);
  } else if (TProgram::application != nullptr && TProgram::application != this) {
    // Serves a view without an owner. The test against this keeps the application from calling
    // itself without end.
    TProgram::application->getEvent(event);
  } else {
    event.what = evNothing;
  }
}

void TView::putEvent(TEvent& event) {
  if (owner != nullptr) {
    owner->putEvent(event);
  } else if (TProgram::application != nullptr && TProgram::application != this) {
    TProgram::application->putEvent(event);
  }
}

void TView::clearEvent(TEvent& event) {
  ushort word = event.message.command;
  event.what = evNothing;
  // Keeps the command but puts this view in infoPtr, which message returns to the sender as the
  // view that took the event.
  event.message = MessageEvent{word, this};
}

bool TView::mouseEvent(TEvent& event, ushort mask) {
  do {
    // Events outside the mask are read and dropped while waiting; evMouseUp gets through with any
    // mask, so a drag loop can end.
    getEvent(event);
  } while ((event.what & (mask | evMouseUp)) == 0);
  return event.what != evMouseUp;
}

void TView::keyEvent(TEvent& event) {
  do {
    getEvent(event);
  } while (event.what != evKeyDown);
}

void TView::endModal(ushort command) {
  TView* p = TopView();
  // The test against this stops a modal view from passing the command to itself without end.
  if (p != nullptr && p != this) p->endModal(command);
}

ushort TView::execute() { return cmCancel; }
bool TView::valid(ushort) { return true; }

ushort TView::getHelpCtx() {
  if (state & sfDragging) return hcDragging;
  return helpCtx;
}

std::size_t TView::dataSize() { return 0; }
void TView::getData(void*) {}
void TView::setData(void*) {}

// --- commands

bool TView::commandEnabled(ushort command) { return curCommandSet.has(command); }

void TView::enableCommand(ushort command) {
  if (!curCommandSet.has(command)) commandSetChanged = true;
  curCommandSet.enableCmd(command);
}

void TView::disableCommand(ushort command) {
  // A command above 255 does not mark the set as changed.
  if (curCommandSet.has(command) && command <= 255) commandSetChanged = true;
  curCommandSet.disableCmd(command);
}

void TView::enableCommands(const TCommandSet& commands) {
  TCommandSet before = curCommandSet;
  curCommandSet.enableCmd(commands);
  if (!(before == curCommandSet)) commandSetChanged = true;
}

void TView::disableCommands(const TCommandSet& commands) {
  TCommandSet before = curCommandSet;
  curCommandSet.disableCmd(commands);
  if (!(before == curCommandSet)) commandSetChanged = true;
}

void TView::getCommands(TCommandSet& commands) { commands = curCommandSet; }

void TView::setCommands(const TCommandSet& commands) {
  if (!(commands == curCommandSet)) commandSetChanged = true;
  curCommandSet = commands;
}

// Calls handleEvent directly, so the event has been dealt with on return. A result other than null
// is the infoPtr left by whoever cleared the event; null means that there was no receiver, that
// nobody cleared it, or that the pointer left was null.
void* message(TView* receiver, ushort what, ushort command, void* infoPtr) {
  if (receiver == nullptr) return nullptr;
  TEvent event;
  event.what = what;
  event.message = MessageEvent{command, infoPtr};
  receiver->handleEvent(event);
  if (event.what == evNothing) return event.message.infoPtr;
  return nullptr;
}
