/*
 * Shows a row of command items and turns clicks and keys into commands. The definitions form a
 * linked list, each with its own list of items; findItems points items at the list for the current
 * help context, and drawing, mouse hits and key lookup all walk that list. update must be called
 * for the line to notice a new context. Disabled commands are drawn in other colors and cannot be
 * triggered.
 */
#include "platform/tv/statusline.h"

#include <cstring>

TStatusDef& operator+(TStatusDef& s1, TStatusItem& s2) {
  TStatusDef* def = &s1;
  while (def->next != nullptr) def = def->next;
  if (def->items == nullptr) {
    def->items = &s2;
  } else {
    TStatusItem* cur = def->items;
    while (cur->next != nullptr) cur = cur->next;
    cur->next = &s2;
  }
  // The head is returned, not the tail, so that a chain of + can go on from it.
  return s1;
}

TStatusDef& operator+(TStatusDef& s1, TStatusDef& s2) {
  TStatusDef* def = &s1;
  while (def->next != nullptr) def = def->next;
  def->next = &s2;
  return s1;
}

TStatusLine::TStatusLine(const TRect& bounds, TStatusDef& aDefs) : TView(bounds), defs(&aDefs) {
  options |= ofPreProcess;
  // Lets cmCommandSetChanged in, on which handleEvent redraws the items.
  eventMask |= evBroadcast;
  growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
  findItems();
}

TStatusLine::~TStatusLine() {
  while (defs != nullptr) {
    TStatusDef* d = defs;
    defs = d->next;
    while (d->items != nullptr) {
      TStatusItem* i = d->items;
      d->items = i->next;
      delete i;
    }
    delete d;
  }
}

TPalette& TStatusLine::getPalette() const {
  static TPalette palette(cpStatusLine);
  return palette;
}

const char* TStatusLine::hint(ushort) { return ""; }

void TStatusLine::findItems() {
  TStatusDef* p = defs;
  while (p != nullptr && (helpCtx < p->min || helpCtx > p->max)) p = p->next;
  // When no range matches, items is null: nothing but a hint is shown and no key is bound.
  items = p != nullptr ? p->items : nullptr;
}

void TStatusLine::update() {
  TView* p = TopView();
  ushort h = p != nullptr ? p->getHelpCtx() : hcNoContext;
  if (h != helpCtx) {
    helpCtx = h;
    findItems();
    drawView();
  }
}

void TStatusLine::draw() { drawSelect(nullptr); }

void TStatusLine::drawSelect(TStatusItem* selected) {
  TDrawBuffer b;
  // Each word holds two palette indexes: the low byte for plain text, the high byte for the parts
  // marked with '~'.
  ushort cNormal = getColor(0x0301);
  ushort cSelect = getColor(0x0604);
  ushort cNormDisabled = getColor(0x0202);
  ushort cSelDisabled = getColor(0x0505);
  b.moveChar(0, ' ', uchar(cNormal), size.x);
  int i = 0;
  for (TStatusItem* t = items; t != nullptr; t = t->next) {
    if (t->text.empty()) continue;
    int l = cstrlen(t->text);
    // An item that does not fit is skipped but still advances i, so later items keep their
    // columns.
    if (i + l < size.x) {
      ushort color;
      if (commandEnabled(t->command)) {
        color = t == selected ? cSelect : cNormal;
      } else {
        color = t == selected ? cSelDisabled : cNormDisabled;
      }
      b.moveChar(i, ' ', uchar(color), 1);
      b.moveCStr(i + 1, t->text, color);
      b.moveChar(i + l + 1, ' ', uchar(color), 1);
    }
    // The text has a blank on each side: 8 characters at column 0 put the next item at column 10.
    // itemMouseIsIn must count the same way, or clicks would hit the wrong item.
    i += l + 2;
  }
  if (i < size.x - 2) {
    const char* h = hint(helpCtx);
    if (h != nullptr && *h != '\0') {
      b.moveStr(i, "\xB3 ", uchar(cNormal));
      i += 2;
      b.moveStr(i, h, uchar(cNormal), size.x - i);
    }
  }
  writeLine(0, 0, size.x, 1, b);
}

TStatusItem* TStatusLine::itemMouseIsIn(TPoint mouse) {
  if (mouse.y != 0) return nullptr;
  int i = 0;
  for (TStatusItem* t = items; t != nullptr; t = t->next) {
    if (t->text.empty()) continue;
    int k = i + cstrlen(t->text) + 2;
    if (mouse.x >= i && mouse.x < k) return t;
    i = k;
  }
  return nullptr;
}

void TStatusLine::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  switch (event.what) {
    case evMouseDown: {
      TStatusItem* t = nullptr;
      do {
        TStatusItem* under = itemMouseIsIn(makeLocal(event.mouse.where));
        // Redraws only when the pointer passes to another item or off the items.
        if (under != t) drawSelect(t = under);
      } while (mouseEvent(event, evMouseMove));
      // The place of the release decides, so letting go off the items runs nothing.
      t = itemMouseIsIn(makeLocal(event.mouse.where));
      if (t != nullptr && commandEnabled(t->command)) {
        TEvent e;
        e.what = evCommand;
        e.message = MessageEvent{t->command, nullptr};
        putEvent(e);
      }
      clearEvent(event);
      drawView();
      break;
    }
    case evKeyDown:
      for (TStatusItem* t = items; t != nullptr; t = t->next) {
        if (event.keyDown.keyCode == t->keyCode && commandEnabled(t->command)) {
          // The key event becomes the command in place and is not cleared, so it travels on as a
          // command. Items with an empty text are matched here too.
          event.what = evCommand;
          event.message = MessageEvent{t->command, nullptr};
          return;
        }
      }
      break;
    case evBroadcast:
      if (event.message.command == cmCommandSetChanged) drawView();
      break;
    default:
      break;
  }
}
