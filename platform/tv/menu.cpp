/*
 * Builds trees of menu items, finds items by letter or shortcut, and runs a menu as a modal loop.
 * An opening event reaches the bar's handleEvent; activate saves it and starts execute through
 * execView, then posts the chosen command as an event. While the loop runs, openChild links the
 * bar to the innermost box and parentMenu leads back; openBox and closeFrom extend and cut this
 * chain. The boxes leave input to execute, which steers them from the bar. The bar deletes the
 * item tree, while boxes just borrow their part of it.
 */
#include "platform/tv/menu.h"

#include <algorithm>
#include <cctype>

#include "platform/tv/group.h"

// --- items and menus

TMenuItem::TMenuItem(const char* aName, ushort aCommand, ushort aKeyCode, ushort aHelpCtx, const char* p,
                     TMenuItem* aNext)
    : next(aNext),
      name(aName != nullptr ? aName : ""),
      command(aCommand),
      keyCode(aKeyCode),
      helpCtx(aHelpCtx),
      param(p != nullptr ? p : "") {}

// Command 0 together with a name is what isSubMenu tests, so a command item must not use 0. The
// key code given here is not found by hotKey, which skips submenu items.
TMenuItem::TMenuItem(const char* aName, ushort aKeyCode, TMenu* aSubMenu, ushort aHelpCtx, TMenuItem* aNext)
    : next(aNext),
      name(aName != nullptr ? aName : ""),
      command(0),
      keyCode(aKeyCode),
      helpCtx(aHelpCtx),
      subMenu(aSubMenu) {}

// Leaves next alone: the chain belongs to the TMenu, whose destructor walks it. Deleting next here
// as well would free items twice.
TMenuItem::~TMenuItem() { delete subMenu; }

void TMenuItem::append(TMenuItem* aNext) {
  TMenuItem* p = this;
  while (p->next != nullptr) p = p->next;
  // aNext may head a chain of its own, which is then joined whole. An item already in this chain
  // must not be appended, as that would make a ring and the walks would not end.
  p->next = aNext;
}

TMenuItem& newLine() {
  // The missing name is what makes it a separator. The item is on the heap, and the menu it is put
  // into deletes it.
  return *new TMenuItem(nullptr, ushort(0), ushort(0), hcNoContext, nullptr, nullptr);
}

TSubMenu::TSubMenu(const char* nm, ushort key, ushort helpCtx)
    : TMenuItem(nm, key, static_cast<TMenu*>(nullptr), helpCtx) {}

TSubMenu& operator+(TSubMenu& s, TMenuItem& i) {
  // Goes to the last submenu but returns the first, so a long sum works from left to right: in
  // file + open + edit + undo, undo lands in edit and the result is still file.
  TMenuItem* sub = &s;
  while (sub->next != nullptr) sub = sub->next;
  if (sub->subMenu == nullptr) {
    // The first item added also becomes the default of the new menu.
    sub->subMenu = new TMenu(i);
  } else {
    sub->subMenu->items->append(&i);
  }
  return s;
}

TSubMenu& operator+(TSubMenu& s1, TSubMenu& s2) {
  // Chains the two side by side. To nest one submenu inside another, pass the inner one as a
  // TMenuItem&, otherwise this overload is picked.
  s1.append(&s2);
  return s1;
}

TMenu::~TMenu() {
  while (items != nullptr) {
    TMenuItem* i = items;
    // Step on before deleting, since next lives in the item. Items must therefore come from new
    // and belong to one menu.
    items = i->next;
    delete i;
  }
}

// --- helpers

namespace {

TMenuItem* firstSelectable(TMenu* m) {
  if (m == nullptr) return nullptr;
  for (TMenuItem* i = m->items; i != nullptr; i = i->next) {
    if (!i->isSeparator()) return i;
  }
  return nullptr;
}

TMenuItem* lastSelectable(TMenu* m) {
  TMenuItem* last = nullptr;
  if (m == nullptr) return nullptr;
  for (TMenuItem* i = m->items; i != nullptr; i = i->next) {
    if (!i->isSeparator()) last = i;
  }
  return last;
}

// The next (or previous) item that is not a separator, wrapping around.
TMenuItem* stepItem(TMenu* m, TMenuItem* cur, bool forward) {
  if (m == nullptr || m->items == nullptr) return nullptr;
  std::vector<TMenuItem*> all;
  for (TMenuItem* i = m->items; i != nullptr; i = i->next) all.push_back(i);
  int n = int(all.size());
  auto it = std::find(all.begin(), all.end(), cur);
  // When cur is not in the menu, start just outside the end being entered: with 4 items, forward
  // starts at 3 and first tries 0, backward starts at 0 and first tries 3.
  int start = it == all.end() ? (forward ? n - 1 : 0) : int(it - all.begin());
  for (int k = 1; k <= n; ++k) {
    // The extra + n is needed because % keeps the sign: from 0 back by 1 in 3 items, -1 becomes 2.
    // Running k up to n lets a sole selectable item be found again.
    int idx = forward ? (start + k) % n : ((start - k) % n + n) % n;
    if (!all[std::size_t(idx)]->isSeparator()) return all[std::size_t(idx)];
  }
  return cur;
}

bool isBar(const TMenuView* v) { return dynamic_cast<const TMenuBar*>(v) != nullptr; }

void closeFrom(TMenuView* v) {
  if (v == nullptr || v->openChild == nullptr) return;
  // Innermost box first. Each parent drops its pointer before its box is destroyed, so the chain
  // does not lead to a dead view. v itself stays open.
  closeFrom(v->openChild);
  TMenuView* child = v->openChild;
  v->openChild = nullptr;
  TObject::destroy(child);
}

TMenuBar* barOf(TMenuView* v) {
  while (v != nullptr && !isBar(v)) v = v->parentMenu;
  return static_cast<TMenuBar*>(v);
}

// Opens the box of v's current item when that item is a submenu.
void openBox(TMenuView* v) {
  // A menu has at most one open box, so the old one goes even when the current item turns out to
  // open nothing.
  closeFrom(v);
  TMenuItem* item = v->current;
  TMenuBar* bar = barOf(v);
  if (item == nullptr || !item->isSubMenu() || item->subMenu == nullptr || bar == nullptr ||
      bar->owner == nullptr) {
    return;
  }
  TGroup* g = bar->owner;
  TRect r = v->getItemRect(item);
  // From the bar the box hangs under the item. From a box it overlaps the right border and starts
  // one row higher, to put its first item level with the parent's: origin row 1 and item row 3
  // give a top of 3, with the first item on row 4.
  TPoint at = isBar(v) ? TPoint{v->origin.x + r.a.x, v->origin.y + r.b.y}
                       : TPoint{v->origin.x + v->size.x - 1, v->origin.y + r.a.y - 1};
  TRect bounds = TMenuBox::boxBounds(item->subMenu, at.x, at.y, g->getExtent());
  auto* box = new TMenuBox(bounds, item->subMenu, v);
  TMenuItem* d = item->subMenu->deflt;
  // A box opens with something highlighted where possible, so Enter works at once; a menu of
  // separators alone leaves current null.
  box->current = (d != nullptr && !d->isSeparator()) ? d : firstSelectable(item->subMenu);
  v->openChild = box;
  g->insert(box);
}

}  // namespace

// --- menu views

TMenuView::TMenuView(const TRect& bounds, TMenu* aMenu, TMenuView* aParent)
    : TView(bounds), parentMenu(aParent), menu(aMenu) {
  eventMask |= evBroadcast;
}

TMenuItem* TMenuView::findItem(char ch) {
  if (menu == nullptr || ch == 0) return nullptr;
  char up = char(std::toupper(static_cast<unsigned char>(ch)));
  for (TMenuItem* i = menu->items; i != nullptr; i = i->next) {
    // The :: picks the free function that reads the marked letter; the member hotKey would hide
    // it. If two items share a letter, the first wins.
    if (!i->isSeparator() && ::hotKey(i->name.c_str()) == up) return i;
  }
  return nullptr;
}

TMenuItem* TMenuView::hotKey(ushort keyCode) {
  if (menu == nullptr || keyCode == 0) return nullptr;
  // A stack instead of recursion: the whole of one menu is checked before its submenus, so an item
  // here beats one deeper with the same key. Disabled items are returned too, and callers must
  // test commandEnabled.
  std::vector<TMenu*> todo{menu};
  while (!todo.empty()) {
    TMenu* m = todo.back();
    todo.pop_back();
    for (TMenuItem* i = m->items; i != nullptr; i = i->next) {
      if (i->isSeparator()) continue;
      if (i->isSubMenu()) {
        if (i->subMenu != nullptr) todo.push_back(i->subMenu);
      } else if (i->keyCode == keyCode) {
        return i;
      }
    }
  }
  return nullptr;
}

// Without a layout the rectangle is empty and holds no point, so itemAt finds nothing.
TRect TMenuView::getItemRect(TMenuItem*) { return TRect(0, 0, 0, 0); }

TMenuItem* TMenuView::itemAt(TPoint local) {
  if (menu == nullptr) return nullptr;
  for (TMenuItem* i = menu->items; i != nullptr; i = i->next) {
    if (getItemRect(i).contains(local)) return i;
  }
  return nullptr;
}

ushort TMenuView::getHelpCtx() {
  TMenuView* c = this;
  while (c->openChild != nullptr) c = c->openChild;
  // Climbs from the innermost menu until a highlighted item has a context of its own. With no menu
  // running current is null, and the view's helpCtx is returned.
  while (c != nullptr && (c->current == nullptr || c->current->helpCtx == hcNoContext || c->current->isSeparator())) {
    c = c->parentMenu;
  }
  return c != nullptr ? c->current->helpCtx : helpCtx;
}

TPalette& TMenuView::getPalette() const {
  static TPalette palette(cpMenuView);
  return palette;
}

void TMenuView::handleEvent(TEvent& event) { TView::handleEvent(event); }

void TMenuView::drawItemLine(TDrawBuffer& b, TMenuItem* item, int x, int width, bool box) {
  // Each value names two palette entries. The uchar casts below keep the low one, for blanks and
  // key text, which have no marked letter.
  ushort cNormal = getColor(0x0301);
  ushort cSelect = getColor(0x0604);
  ushort cNormDisabled = getColor(0x0202);
  ushort cSelDisabled = getColor(0x0505);
  bool enabled = item->isSubMenu() || commandEnabled(item->command);
  // Notes what was drawn; choosing an item asks commandEnabled afresh.
  item->disabled = !enabled;
  ushort color = item == current ? (enabled ? cSelect : cSelDisabled) : (enabled ? cNormal : cNormDisabled);
  b.moveChar(x, ' ', uchar(color), width);
  if (box) {
    b.moveCStr(x + 1, item->name, color);
    if (item->isSubMenu()) {
      b.moveChar(x + width - 2, '\x10', uchar(color), 1);
    } else if (!item->param.empty()) {
      // Right-aligned with one blank before the border: for x 1, width 20 and "F3" the text starts
      // at 18 and column 20 stays blank.
      b.moveStr(x + width - 1 - cstrlen(item->param), item->param, uchar(color));
    }
  } else {
    b.moveCStr(x + 1, item->name, color);
  }
}

// --- box

TMenuBox::TMenuBox(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu)
    : TMenuView(bounds, aMenu, aParentMenu) {
  state |= sfShadow;
}

TRect TMenuBox::boxBounds(TMenu* aMenu, int x, int y, const TRect& limits) {
  int w = 10;
  // The two border rows; every item, separators included, adds one, so three items make a height
  // of 5.
  int h = 2;
  if (aMenu != nullptr) {
    for (TMenuItem* i = aMenu->items; i != nullptr; i = i->next) {
      ++h;
      if (i->isSeparator()) continue;
      // A four-letter name needs 10 columns; with "F3" beside it, 14.
      int l = cstrlen(i->name) + 6;
      if (i->isSubMenu()) {
        l += 3;
      } else if (!i->param.empty()) {
        l += cstrlen(i->param) + 2;
      }
      w = std::max(w, l);
    }
  }
  TRect r(x, y, x + w, y + h);
  // Right and bottom are corrected before left and top, so a box larger than the limits keeps its
  // top left corner in view. At x 75, width 14 and limit 80, it moves left by 9 to 66.
  if (r.b.x > limits.b.x) r.move(limits.b.x - r.b.x, 0);
  if (r.a.x < limits.a.x) r.move(limits.a.x - r.a.x, 0);
  if (r.b.y > limits.b.y) r.move(0, limits.b.y - r.b.y);
  if (r.a.y < limits.a.y) r.move(0, limits.a.y - r.a.y);
  return r;
}

TRect TMenuBox::getItemRect(TMenuItem* item) {
  // Counts rows as draw does, separators included; the two must agree or clicks would hit the
  // wrong item.
  int y = 1;
  for (TMenuItem* i = menu != nullptr ? menu->items : nullptr; i != nullptr; i = i->next, ++y) {
    if (i == item) return TRect(1, y, size.x - 1, y + 1);
  }
  return TRect(0, 0, 0, 0);
}

void TMenuBox::draw() {
  uchar cNormal = uchar(getColor(1));
  TDrawBuffer b;
  b.moveChar(0, '\xC4', cNormal, size.x);
  b.putChar(0, '\xDA');
  b.putChar(size.x - 1, '\xBF');
  writeLine(0, 0, size.x, 1, b);
  int y = 1;
  // Stops short of the last row, so a box with too little height still gets its bottom border.
  for (TMenuItem* i = menu != nullptr ? menu->items : nullptr; i != nullptr && y < size.y - 1; i = i->next, ++y) {
    TDrawBuffer line;
    if (i->isSeparator()) {
      line.moveChar(0, '\xC4', cNormal, size.x);
      line.putChar(0, '\xC3');
      line.putChar(size.x - 1, '\xB4');
    } else {
      line.moveChar(0, '\xB3', cNormal, 1);
      drawItemLine(line, i, 1, size.x - 2, true);
      line.moveChar(size.x - 1, '\xB3', cNormal, 1);
    }
    writeLine(0, y, size.x, 1, line);
  }
  TDrawBuffer bottom;
  bottom.moveChar(0, '\xC4', cNormal, size.x);
  bottom.putChar(0, '\xC0');
  bottom.putChar(size.x - 1, '\xD9');
  writeLine(0, size.y - 1, size.x, 1, bottom);
}

// --- bar

TMenuBar::TMenuBar(const TRect& bounds, TMenu* aMenu) : TMenuView(bounds, aMenu, nullptr) {
  growMode = gfGrowHiX;
  // Lets the bar see keys before the focused view does, so shortcuts work wherever the focus is.
  options |= ofPreProcess;
}

TMenuBar::TMenuBar(const TRect& bounds, TSubMenu& aMenu) : TMenuBar(bounds, new TMenu(aMenu)) {}

TMenuBar::~TMenuBar() {
  // The boxes hold pointers into the menu, so they go before it.
  closeFrom(this);
  delete menu;
}

TRect TMenuBar::getItemRect(TMenuItem* item) {
  int x = 1;
  for (TMenuItem* i = menu != nullptr ? menu->items : nullptr; i != nullptr; i = i->next) {
    int l = cstrlen(i->name);
    // Each name takes a blank on both sides: "File" spans columns 1 to 6 and "Edit" starts at 7. A
    // separator still takes its two blanks.
    if (i == item) return TRect(x, 0, x + l + 2, 1);
    x += l + 2;
  }
  return TRect(0, 0, 0, 0);
}

void TMenuBar::draw() {
  TDrawBuffer b;
  b.moveChar(0, ' ', uchar(getColor(1)), size.x);
  for (TMenuItem* i = menu != nullptr ? menu->items : nullptr; i != nullptr; i = i->next) {
    if (i->isSeparator()) continue;
    TRect r = getItemRect(i);
    // An item that does not fit whole is left out, along with those after it.
    if (r.b.x > size.x) break;
    drawItemLine(b, i, r.a.x, r.b.x - r.a.x, false);
  }
  writeLine(0, 0, size.x, 1, b);
}

ushort TMenuBar::activate(TEvent& event, Start how, TMenuItem* item) {
  start_ = how;
  startItem_ = item;
  // Copied before clearEvent wipes it, because execute replays a mouse press from this copy.
  startEvent_ = event;
  clearEvent(event);
  ushort cmd = owner != nullptr ? owner->execView(this) : ushort(0);
  // Posted, not acted on here, so the command is handled as an ordinary event after the modal loop
  // has ended.
  if (cmd != 0) {
    TEvent c;
    c.what = evCommand;
    c.message = MessageEvent{cmd, nullptr};
    putEvent(c);
  }
  return cmd;
}

void TMenuBar::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  switch (event.what) {
    case evMouseDown:
      if (mouseInView(event.mouse.where)) activate(event, Start::Mouse, nullptr);
      break;
    case evKeyDown: {
      // Alt letters are tried before shortcuts, so a letter marked on the bar wins over an item
      // that uses the same Alt key.
      TMenuItem* item = findItem(getAltChar(event.keyDown.keyCode));
      if (item != nullptr) {
        activate(event, Start::Item, item);
        break;
      }
      TMenuItem* hk = hotKey(event.keyDown.keyCode);
      // The shortcut of a disabled command is left in the event, free for other views.
      if (hk != nullptr && commandEnabled(hk->command)) {
        clearEvent(event);
        TEvent c;
        c.what = evCommand;
        c.message = MessageEvent{hk->command, nullptr};
        putEvent(c);
      }
      break;
    }
    case evCommand:
      if (event.message.command == cmMenu) activate(event, Start::Key, nullptr);
      break;
    case evBroadcast:
      if (event.message.command == cmCommandSetChanged) drawView();
      break;
    default:
      break;
  }
}

ushort TMenuBar::execute() {
  ushort result = 0;
  bool done = false;
  TEvent e;
  bool haveEvent = false;
  switch (start_) {
    case Start::Key: {
      TMenuItem* d = menu != nullptr ? menu->deflt : nullptr;
      current = (d != nullptr && !d->isSeparator()) ? d : firstSelectable(menu);
      drawView();
      break;
    }
    case Start::Item:
      current = startItem_;
      drawView();
      openBox(this);
      break;
    case Start::Mouse:
      e = startEvent_;
      e.what = evMouseDown;
      // The saved press becomes the first event of the loop, so the same click that started the
      // menu also picks the item under it.
      haveEvent = true;
      break;
  }

  auto choose = [&](TMenuItem* item) {
    // Null, submenu and disabled items are ignored here, and the menu then stays open.
    if (item != nullptr && !item->isSubMenu() && commandEnabled(item->command)) {
      result = item->command;
      done = true;
    }
  };

  while (!done) {
    if (!haveEvent) getEvent(e);
    haveEvent = false;
    if (e.what & evMouse) {
      if (e.what == evMouseAuto) continue;
      // The highlight follows the mouse only while a button is held.
      if (e.what == evMouseMove && e.mouse.buttons == 0) continue;
      std::vector<TMenuView*> chain;
      for (TMenuView* v = this; v != nullptr; v = v->openChild) chain.push_back(v);
      TMenuView* hit = nullptr;
      TMenuItem* item = nullptr;
      // Innermost first, because a box can overlap the one it was opened from.
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if ((*it)->mouseInView(e.mouse.where)) {
          hit = *it;
          item = hit->itemAt(hit->makeLocal(e.mouse.where));
          break;
        }
      }
      if (hit == nullptr) {
        if (e.what != evMouseMove) done = true;  // a press or release outside leaves the menu
        continue;
      }
      if (item != nullptr && item->isSeparator()) item = nullptr;
      if (item != nullptr && item != hit->current) {
        // current must be set before openBox, which opens the box of the current item. The boxes
        // of the former item are closed in between.
        hit->current = item;
        hit->drawView();
        closeFrom(hit);
        if (item->isSubMenu() && e.what != evMouseUp) openBox(hit);
      } else if (item != nullptr && item->isSubMenu() && hit->openChild == nullptr) {
        openBox(hit);
      }
      if (e.what == evMouseUp && item != nullptr) choose(item);
      // Released on the bar beside every item with no box open: nothing to stay open for.
      if (e.what == evMouseUp && hit == this && item == nullptr && openChild == nullptr) done = true;
      continue;
    }
    if (e.what == evKeyDown) {
      TMenuView* top = this;
      while (top->openChild != nullptr) top = top->openChild;
      ushort key = ctrlToArrow(e.keyDown.keyCode);
      switch (key) {
        case kbEsc:
          // Esc leaves the menu (back to where the user was); only a box opened from another
          // box closes alone.
          if (top != this && top->parentMenu != this) {
            closeFrom(top->parentMenu);
          } else {
            done = true;
          }
          break;
        case kbUp:
        case kbDown:
          if (top == this) {
            // With no box open, Down opens the current item and Up does nothing.
            if (key == kbDown) openBox(this);
          } else {
            top->current = stepItem(top->menu, top->current, key == kbDown);
            top->drawView();
          }
          break;
        case kbHome:
        case kbEnd:
          if (top != this) {
            top->current = key == kbHome ? firstSelectable(top->menu) : lastSelectable(top->menu);
            top->drawView();
          }
          break;
        case kbLeft:
        case kbRight:
          // Left in a nested box steps back one level. Right on a submenu item goes deeper. In
          // other cases both keys move along the bar.
          if (top != this && top->parentMenu != this && key == kbLeft) {
            closeFrom(top->parentMenu);
          } else if (top != this && key == kbRight && top->current != nullptr && top->current->isSubMenu()) {
            openBox(top);
          } else {
            // Must be read before closeFrom clears openChild; it carries the open state over to
            // the neighboring item.
            bool wasOpen = openChild != nullptr;
            closeFrom(this);
            current = stepItem(menu, current, key == kbRight);
            drawView();
            if (wasOpen) openBox(this);
          }
          break;
        case kbEnter:
          if (top->current != nullptr) {
            if (top->current->isSubMenu()) {
              openBox(top);
            } else {
              choose(top->current);
            }
          }
          break;
        default: {
          char alt = getAltChar(e.keyDown.keyCode);
          if (alt != 0) {
            TMenuItem* it = findItem(alt);
            if (it != nullptr) {
              closeFrom(this);
              current = it;
              drawView();
              if (it->isSubMenu()) {
                openBox(this);
              } else {
                choose(it);
              }
              break;
            }
          } else if (e.keyDown.charCode() >= ' ') {
            // A plain letter belongs to the innermost menu, while an Alt letter above belongs to
            // the bar.
            TMenuItem* it = top->findItem(char(e.keyDown.charCode()));
            if (it != nullptr) {
              top->current = it;
              top->drawView();
              closeFrom(top);
              if (it->isSubMenu()) {
                openBox(top);
              } else {
                choose(it);
              }
              break;
            }
          }
          // Reached when no letter matched. The search starts at the bar, so a shortcut works
          // whichever box is open, and null is harmless to choose.
          choose(hotKey(e.keyDown.keyCode));
          break;
        }
      }
      continue;
    }
    // cmMenu just closes the open menu; putting it back would open the menu again at once.
    if (e.what == evCommand) {
      // A command from elsewhere (a status-line key) closes the menu and then takes effect.
      if (e.message.command != cmMenu) putEvent(e);
      done = true;
    }
  }
  closeFrom(this);
  // Remembered as the start for the next keyboard opening of the bar. A non-null current came from
  // menu, so menu needs no test.
  if (current != nullptr) menu->deflt = current;
  // Takes the highlight off before the redraw and makes getHelpCtx fall back to the view's own
  // context.
  current = nullptr;
  drawView();
  return result;
}
