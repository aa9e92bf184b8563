/*
 * Makes a set of subviews act as one view: it stacks and draws them, passes events on, moves the
 * selection and runs a view modally. Two lists hold the same pointers: list_ in order of
 * insertion, for event passes, selection and record data, and z_ from back to front, for drawing
 * and hit tests. insertBefore() and removeView() have to keep the two in step. Event and drawing
 * passes walk a copy of a list, because the views they call may add or remove others.
 */
#include "platform/tv/group.h"

#include <algorithm>

#include "platform/tv/program.h"
#include "platform/tv/statusline.h"

TGroup::TGroup(const TRect& bounds) : TView(bounds) {
  options |= ofSelectable | ofBuffered;
  eventMask = 0xFFFF;
}

TGroup::~TGroup() {
  // Subviews that were not shut down go with the group, without drawing.
  std::vector<TView*> views = list_;
  // The lists are emptied and each owner is cleared before its delete, so a destructor that looks
  // at its owner finds none instead of this half-destroyed group.
  list_.clear();
  z_.clear();
  current = nullptr;
  for (TView* p : views) {
    p->owner = nullptr;
    delete p;
  }
}

void TGroup::shutDown() {
  hide();
  std::vector<TView*> views = list_;
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    // Destroying one view may take others with it, so each pointer is looked up in the live list
    // before it is used.
    if (std::find(list_.begin(), list_.end(), *it) != list_.end()) TObject::destroy(*it);
  }
  current = nullptr;
  TView::shutDown();
}

void TGroup::insert(TView* p) { insertBefore(p, nullptr); }

// Without a target, or with one that is not in this group, p goes on top; otherwise it lands
// directly beneath target. Only z_ follows target: list_ gets p at its end either way, so
// selection order and data layout depend on the order of the insert calls.
void TGroup::insertBefore(TView* p, TView* target) {
  // A view that is already here stays where it is, so this call cannot restack it.
  if (p == nullptr || p->owner == this) return;
  if (p->owner != nullptr) p->owner->remove(p);
  if (p->options & ofCenterX) p->origin.x = (size.x - p->size.x) / 2;
  if (p->options & ofCenterY) p->origin.y = (size.y - p->size.y) / 2;
  p->owner = this;
  list_.push_back(p);
  auto t = target == nullptr ? z_.end() : std::find(z_.begin(), z_.end(), target);
  z_.insert(t, p);
  if (state & sfActive) p->setState(sfActive, true);
  if (p->state & sfVisible) {
    p->drawView();
    if ((p->options & ofSelectable) && (p->state & sfDisabled) == 0) setCurrent(p, normalSelect);
  }
}

void TGroup::removeView(TView* p) {
  if (current == p) current = nullptr;
  list_.erase(std::remove(list_.begin(), list_.end(), p), list_.end());
  z_.erase(std::remove(z_.begin(), z_.end(), p), z_.end());
}

void TGroup::remove(TView* p) {
  if (p == nullptr || p->owner != this) return;
  bool wasVisible = (p->state & sfVisible) != 0;
  p->hide();
  // p has to lose focus and selection through setCurrent() first; removeView() would only null
  // current and leave both state bits set in p.
  if (current == p) setCurrent(nullptr, normalSelect);
  removeView(p);
  p->owner = nullptr;
  // Puts the bit back after hide(), so that a later insert() draws the view again.
  if (wasVisible) p->state |= sfVisible;
}

void TGroup::forEach(const std::function<void(TView*)>& f) {
  std::vector<TView*> views = list_;
  for (TView* p : views) {
    if (std::find(list_.begin(), list_.end(), p) != list_.end()) f(p);
  }
}

// Walks the live list, not a copy, so the test must not insert or remove views.
TView* TGroup::firstThat(const std::function<bool(TView*)>& f) {
  for (TView* p : list_) {
    if (f(p)) return p;
  }
  return nullptr;
}

TView* TGroup::viewAt(TPoint p) {
  for (auto it = z_.rbegin(); it != z_.rend(); ++it) {
    TView* v = *it;
    if ((v->state & sfVisible) != 0 && v->getBounds().contains(p)) return v;
  }
  return nullptr;
}

// Focus moves only while the group itself has it. enterSelect leaves the old view marked as
// selected and leaveSelect does not mark the new one; execView() uses the pair so that the
// interrupted view keeps its selection throughout the modal run.
void TGroup::setCurrent(TView* p, selectMode mode) {
  if (current == p) return;
  TView* old = current;
  if (old != nullptr) {
    if (state & sfFocused) old->setState(sfFocused, false);
    if (mode != enterSelect) old->setState(sfSelected, false);
  }
  current = p;
  if (p != nullptr) {
    if (mode != leaveSelect) p->setState(sfSelected, true);
    if (state & sfFocused) p->setState(sfFocused, true);
  }
}

// Takes the topmost view that is visible, enabled and selectable; when there is none, current
// becomes null.
void TGroup::resetCurrent() {
  TView* best = nullptr;
  for (auto it = z_.rbegin(); it != z_.rend(); ++it) {
    TView* v = *it;
    if ((v->state & (sfVisible | sfDisabled)) == sfVisible && (v->options & ofSelectable)) {
      best = v;
      break;
    }
  }
  setCurrent(best, normalSelect);
}

namespace {

bool selectable(const TView* v) {
  return (v->state & (sfVisible | sfDisabled)) == sfVisible && (v->options & ofSelectable) != 0;
}

}  // namespace

static TView* findNext(const std::vector<TView*>& list, TView* current, bool backwards) {
  if (list.empty()) return nullptr;
  int n = int(list.size());
  int start;
  // Without a current view the start is chosen so that the first step lands on an end of the list:
  // with 3 views, forwards goes from 2 to index 0, backwards from 0 to index 2.
  if (current == nullptr) {
    start = backwards ? 0 : n - 1;
  } else {
    auto it = std::find(list.begin(), list.end(), current);
    start = it == list.end() ? (backwards ? 0 : n - 1) : int(it - list.begin());
  }
  for (int k = 1; k <= n; ++k) {
    // The remainder of a negative number is negative in C++, so n is added before the second one:
    // start 0, k 1, n 3 gives -1, then 2.
    int i = backwards ? ((start - k) % n + n) % n : (start + k) % n;
    if (list[std::size_t(i)] == current) break;
    if (selectable(list[std::size_t(i)])) return list[std::size_t(i)];
  }
  return nullptr;
}

void TGroup::selectNext(bool forwards) {
  TView* p = findNext(list_, current, forwards);
  if (p != nullptr) p->select();
}

bool TGroup::focusNext(bool forwards) {
  TView* p = findNext(list_, current, forwards);
  // Having nowhere to go counts as success; false means that the view found refused the focus.
  return p == nullptr || p->focus();
}

void TGroup::setState(ushort aState, bool enable) {
  TView::setState(aState, enable);
  // Active and dragging states spread to all subviews, while focus goes to the current one alone.
  if (aState & (sfActive | sfDragging)) {
    forEach([&](TView* p) { p->setState(aState & (sfActive | sfDragging), enable); });
  }
  if ((aState & sfFocused) && current != nullptr) current->setState(sfFocused, enable);
}

void TGroup::doHandleEvent(TView* p, TEvent& event) {
  if (p == nullptr) return;
  if (std::find(list_.begin(), list_.end(), p) == list_.end()) return;  // gone meanwhile
  // Disabled views miss mouse, key and command events but still get broadcasts.
  if ((p->state & sfDisabled) && (event.what & (positionalEvents | focusedEvents))) return;
  if (phase == phPreProcess && (p->options & ofPreProcess) == 0) return;
  if (phase == phPostProcess && (p->options & ofPostProcess) == 0) return;
  if (event.what & p->eventMask) p->handleEvent(event);
}

void TGroup::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  if (event.what == evNothing) return;
  std::vector<TView*> views = list_;
  // Keys and commands make three passes: views with ofPreProcess, the current view, then views
  // with ofPostProcess. Once a view clears the event, the mask test in doHandleEvent() stops the
  // rest.
  if (event.what & focusedEvents) {
    phase = phPreProcess;
    for (TView* p : views) doHandleEvent(p, event);
    phase = phFocused;
    doHandleEvent(current, event);
    phase = phPostProcess;
    for (TView* p : views) doHandleEvent(p, event);
    phase = phFocused;
  } else {
    phase = phFocused;
    if (event.what & positionalEvents) {
      doHandleEvent(viewAt(makeLocal(event.mouse.where)), event);
    } else {
      for (TView* p : views) {
        if (event.what == evNothing) break;
        doHandleEvent(p, event);
      }
    }
  }
}

ushort TGroup::execView(TView* p) {
  if (p == nullptr) return cmCancel;
  ushort saveOptions = p->options;
  TGroup* saveOwner = p->owner;
  TView* saveTopView = TheTopView;
  TView* saveCurrent = current;
  TCommandSet saveCommands;
  getCommands(saveCommands);
  TheTopView = p;
  // Keeps insertBefore() from making p current by itself, which would bypass the enterSelect done
  // here.
  p->options &= ushort(~ofSelectable);
  p->setState(sfModal, true);
  setCurrent(p, enterSelect);
  if (saveOwner == nullptr) insert(p);
  ushort result = p->execute();
  // A view that came without an owner leaves without one, and is not deleted: it remains the
  // caller's.
  if (saveOwner == nullptr) remove(p);
  setCurrent(saveCurrent, leaveSelect);
  p->setState(sfModal, false);
  p->options = saveOptions;
  TheTopView = saveTopView;
  setCommands(saveCommands);
  // What has the focus again may have another help context than the view that ended: the
  // status line shows its keys and hint now, not only when the program next idles, which an
  // operation started by the answer may not let it do for a long time.
  if (TProgram::statusLine != nullptr) TProgram::statusLine->update();
  return result;
}

// endModal() ends the inner loop by setting endState; if a subview then refuses the command in
// valid(), the loop starts over. Command 0 (cmValid) cannot end it.
ushort TGroup::execute() {
  do {
    endState = 0;
    do {
      TEvent e;
      getEvent(e);
      handleEvent(e);
      if (e.what != evNothing) eventError(e);
    } while (endState == 0);
  } while (!valid(endState));
  return endState;
}

void TGroup::endModal(ushort command) {
  if (state & sfModal) {
    endState = command;
  } else {
    TView::endModal(command);
  }
}

void TGroup::eventError(TEvent& event) {
  if (owner != nullptr) owner->eventError(event);
}

bool TGroup::valid(ushort command) {
  // A focus release concerns the current view alone, and only if it has ofValidate; other commands
  // need the consent of every subview.
  if (command == cmReleasedFocus) {
    if (current != nullptr && (current->options & ofValidate)) return current->valid(command);
    return true;
  }
  for (TView* p : list_) {
    if (!p->valid(command)) return false;
  }
  return true;
}

ushort TGroup::getHelpCtx() {
  ushort h = hcNoContext;
  if (current != nullptr) h = current->getHelpCtx();
  if (h == hcNoContext) h = TView::getHelpCtx();
  return h;
}

void TGroup::draw() { redraw(); }

void TGroup::redraw() {
  std::vector<TView*> views = z_;
  for (TView* p : views) {
    if (p->state & sfVisible) p->drawView();
  }
}

void TGroup::changeBounds(const TRect& bounds) {
  TPoint delta = (bounds.b - bounds.a) - size;
  // In a pure move the subviews keep their places, which are relative to the group.
  if (delta.x == 0 && delta.y == 0) {
    setBounds(bounds);
    drawView();
    return;
  }
  ushort saveVisible = state & sfVisible;
  state &= ushort(~sfVisible);  // draw once, after every subview has its new place
  setBounds(bounds);
  for (TView* p : list_) {
    TRect r;
    p->calcBounds(r, delta);
    p->changeBounds(r);
  }
  state |= saveVisible;
  drawView();
}

// The record is the subviews' data back to back in order of insertion, without padding: sizes 2
// and 21 give offsets 0 and 2 and a total of 23. getData() and setData() rely on the same layout,
// so changing the insertion order changes the record.
std::size_t TGroup::dataSize() {
  std::size_t n = 0;
  for (TView* p : list_) n += p->dataSize();
  return n;
}

void TGroup::getData(void* rec) {
  auto* b = static_cast<unsigned char*>(rec);
  std::size_t off = 0;
  for (TView* p : list_) {
    p->getData(b + off);
    off += p->dataSize();
  }
}

void TGroup::setData(void* rec) {
  auto* b = static_cast<unsigned char*>(rec);
  std::size_t off = 0;
  for (TView* p : list_) {
    p->setData(b + off);
    off += p->dataSize();
  }
}
