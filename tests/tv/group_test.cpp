// Groups: focus and Tab order, focus notifications, the dispatch phases, broadcasts, mouse
// events, the data record and ownership.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tv_fixture.h"

namespace {

// A dialog that logs the focus notifications it receives from its subviews.
class FocusLog : public TDialog {
 public:
  FocusLog(std::vector<std::string>* aLog) : TWindowInit(&TDialog::initFrame), TDialog(TRect(5, 3, 45, 13), "F"), log(aLog) {}
  // Logging comes before the base class call, so an entry does not depend on what TDialog does
  // with the event. The event is passed on in either case.
  void handleEvent(TEvent& e) override {
    if (e.what == evBroadcast && (e.message.command == cmReceivedFocus || e.message.command == cmReleasedFocus)) {
      // The untyped pointer is first turned back into the TView it was sent as. The dynamic cast
      // then gives null for views that are not probes, and these are left out of the log.
      auto* v = dynamic_cast<Probe*>(static_cast<TView*>(e.message.infoPtr));
      if (v != nullptr) log->push_back(std::string(e.message.command == cmReceivedFocus ? "+" : "-") + v->name);
    }
    TDialog::handleEvent(e);
  }
  std::vector<std::string>* log;
};

TEvent key(ushort k) { return testsupport::keyEvent(k); }

// Serves for both commands and broadcasts, since the two share the message part of the event and
// differ in the value of what.
TEvent command(ushort what, ushort cmd) {
  TEvent e;
  e.what = what;
  e.message = MessageEvent{cmd, nullptr};
  return e;
}

// The cast is unchecked, so the current view of the group passed in has to be a Probe or null.
std::string currentName(TGroup* g) { return g->current == nullptr ? "-" : static_cast<Probe*>(g->current)->name; }

}  // namespace

TEST_F(TvTest, InsertFocusesTheNewestSelectableViewAndTabFollowsInsertionOrder) {
  TApplication app;
  std::vector<std::string> log;
  auto* d = new FocusLog(&log);
  auto* a = new Probe(TRect(1, 1, 5, 2), "a", nullptr);
  // Options of 0 make this view unselectable, so neither insertion nor Tab may make it current.
  auto* label = new Probe(TRect(1, 2, 5, 3), "label", nullptr, 0);
  auto* b = new Probe(TRect(1, 3, 5, 4), "b", nullptr);
  auto* c = new Probe(TRect(1, 4, 5, 5), "c", nullptr);
  d->insert(a);
  d->insert(label);
  d->insert(b);
  d->insert(c);
  EXPECT_EQ(currentName(d), "c");
  // From c, the last view inserted, the step wraps round to a, the first.
  d->selectNext(false);  // the usual last step of building a dialog
  EXPECT_EQ(currentName(d), "a");
  TProgram::deskTop->insert(d);
  // Being current in the dialog is not enough: a gets sfFocused once the dialog itself has the
  // focus on the desktop.
  EXPECT_TRUE(a->getState(sfFocused));
  EXPECT_FALSE(b->getState(sfFocused));
  EXPECT_TRUE(d->getState(sfActive));

  std::string order;
  // Starting at a, four Tabs visit b, c, a and b, so the wrap is covered and label is skipped. The
  // Shift-Tab loop below starts from b and goes a, c, b.
  for (int i = 0; i < 4; ++i) {
    TEvent t = key(kbTab);
    d->handleEvent(t);
    EXPECT_EQ(t.what, evNothing);
    order += currentName(d);
  }
  EXPECT_EQ(order, "bcab");
  order.clear();
  for (int i = 0; i < 3; ++i) {
    TEvent t = key(kbShiftTab);
    d->handleEvent(t);
    order += currentName(d);
  }
  EXPECT_EQ(order, "acb");

  // Hidden and disabled views are passed over; hiding another view leaves the focus alone.
  a->select();
  b->hide();
  EXPECT_EQ(currentName(d), "a");
  TEvent t = key(kbTab);
  d->handleEvent(t);
  EXPECT_EQ(currentName(d), "c");
  b->show();
  b->setState(sfDisabled, true);
  // This steps the opposite way to the false used above. Going back from c it meets b, which is
  // disabled, and label, which is not selectable, before it reaches a.
  d->selectNext(true);
  EXPECT_EQ(currentName(d), "a");
  // Hiding the focused view hands the focus on.
  a->hide();
  // The check leaves open which view takes over; what counts is that a hidden view keeps neither
  // the current place nor the focus.
  EXPECT_NE(currentName(d), "a");
  EXPECT_FALSE(a->getState(sfFocused));
}

TEST_F(TvTest, FocusChangesNotifyTheOwnerSynchronouslyReleaseFirst) {
  TApplication app;
  std::vector<std::string> log;
  auto* d = new FocusLog(&log);
  auto* a = new Probe(TRect(1, 1, 5, 2), "a", nullptr);
  auto* b = new Probe(TRect(1, 3, 5, 4), "b", nullptr);
  d->insert(a);
  d->insert(b);
  d->selectNext(false);
  TProgram::deskTop->insert(d);  // the dialog gets the focus: its current view receives it
  // The current view also changed while the dialog was being built, but the dialog had no focus
  // then, so those changes left no entries.
  EXPECT_EQ(log, (std::vector<std::string>{"+a"}));
  log.clear();
  b->focus();
  // The order matters to owners that track the focused view: the old view has to let go before the
  // new one reports.
  EXPECT_EQ(log, (std::vector<std::string>{"-a", "+b"}));
  EXPECT_TRUE(b->getState(sfSelected | sfFocused));
  EXPECT_FALSE(a->getState(sfSelected));
  log.clear();
  // A view in a group without the focus is selected but not focused: no notification.
  auto* other = new TDialog(TRect(50, 3, 70, 10), "O");
  auto* x = new Probe(TRect(1, 1, 5, 2), "x", nullptr);
  other->insert(x);
  EXPECT_TRUE(x->getState(sfSelected));
  EXPECT_FALSE(x->getState(sfFocused));
  // This dialog was never inserted anywhere, so no owner will delete it. Its subview x goes with
  // it.
  TObject::destroy(other);
  EXPECT_TRUE(log.empty());
}

TEST_F(TvTest, FocusedEventsRunPreProcessThenCurrentThenPostProcess) {
  TApplication app;
  std::string log;
  auto* g = new TGroup(TRect(0, 0, 40, 10));
  auto* post = new Probe(TRect(0, 0, 1, 1), "post", &log, ofPostProcess);
  auto* pre = new Probe(TRect(0, 1, 1, 2), "pre", &log, ofPreProcess);
  auto* cur = new Probe(TRect(0, 2, 1, 3), "cur", &log);
  auto* idle = new Probe(TRect(0, 3, 1, 4), "idle", &log, 0);
  // The views go in as post, pre, cur, so the expected log differs from insertion order and the
  // phases alone can explain it.
  g->insert(post);
  g->insert(pre);
  g->insert(cur);
  g->insert(idle);
  TProgram::deskTop->insert(g);
  // The options given to post, pre and idle do not include ofSelectable, which leaves cur as the
  // view that takes the focused phase.
  ASSERT_EQ(g->current, cur);

  TEvent k = key('x');
  g->handleEvent(k);
  EXPECT_EQ(log, "pre:k cur:k post:k ");
  log.clear();
  TEvent c = command(evCommand, 200);
  g->handleEvent(c);
  // Commands take the same three-phase route as keys. The idle view appears in neither log, as it
  // is not current and asks for no extra phase.
  EXPECT_EQ(log, "pre:c200 cur:c200 post:c200 ");

  // A view that handles the event ends its way.
  log.clear();
  pre->clears = true;
  TEvent k2 = key('y');
  g->handleEvent(k2);
  EXPECT_EQ(log, "pre:k ");
  EXPECT_EQ(k2.what, evNothing);
  // Clearing an event resets its type but leaves the key data in place, so a caller can still see
  // which key was handled.
  EXPECT_EQ(k2.keyDown.keyCode, 'y');
  pre->clears = false;
  log.clear();
  cur->clears = true;
  TEvent k3 = key('z');
  g->handleEvent(k3);
  // With cur clearing the key, the post-process phase is never reached.
  EXPECT_EQ(log, "pre:k cur:k ");
}

TEST_F(TvTest, BroadcastsReachEverySubviewUntilOneClearsThem) {
  TApplication app;
  std::string log;
  auto* g = new TGroup(TRect(0, 0, 40, 10));
  auto* a = new Probe(TRect(0, 0, 1, 1), "a", &log, 0);
  auto* hidden = new Probe(TRect(0, 1, 1, 2), "h", &log, 0);
  auto* disabled = new Probe(TRect(0, 2, 1, 3), "d", &log);
  auto* b = new Probe(TRect(0, 3, 1, 4), "b", &log, ofSelectable);
  g->insert(a);
  g->insert(hidden);
  g->insert(disabled);
  g->insert(b);
  hidden->hide();
  disabled->setState(sfDisabled, true);
  TProgram::deskTop->insert(g);
  log.clear();
  TEvent e = command(evBroadcast, 300);
  g->handleEvent(e);
  // Broadcasts run in insertion order and also reach hidden and disabled views, which the focus
  // and mouse rules pass over.
  EXPECT_EQ(log, "a:b300 h:b300 d:b300 b:b300 ");
  log.clear();
  hidden->clearsBroadcast = true;
  TEvent e2 = command(evBroadcast, 301);
  g->handleEvent(e2);
  EXPECT_EQ(log, "a:b301 h:b301 ");
  EXPECT_EQ(e2.what, evNothing);
  // Clearing leaves the address of the view that did it in infoPtr, so the sender can find out who
  // answered.
  EXPECT_EQ(e2.message.infoPtr, hidden);
}

TEST_F(TvTest, MouseGoesToTheFrontmostViewUnderThePointer) {
  TApplication app;
  std::string log;
  auto* g = new TGroup(TRect(0, 0, 40, 10));  // on the desktop, whose row 0 is screen row 1
  auto* back = new Probe(TRect(0, 0, 10, 5), "back", &log, ofSelectable | ofFirstClick);
  auto* front = new Probe(TRect(5, 0, 15, 5), "front", &log, ofSelectable | ofFirstClick);
  auto* off = new Probe(TRect(20, 0, 30, 5), "off", &log, ofSelectable | ofFirstClick);
  auto* eater = new Probe(TRect(30, 0, 40, 5), "eater", &log, ofSelectable);
  g->insert(back);
  g->insert(front);
  g->insert(off);
  g->insert(eater);
  off->setState(sfDisabled, true);
  TProgram::deskTop->insert(g);
  // The coordinates are those of the screen, so y = 2 is row 1 of the group. A new event is built
  // for each click because handling one can clear it.
  auto click = [&](int x, int y) {
    TEvent m;
    m.what = evMouseDown;
    m.mouse.where = TPoint{x, y};
    m.mouse.buttons = mbLeftButton;
    g->handleEvent(m);
  };
  // The right edge of a rectangle is exclusive: back covers columns 0 to 9 and front 5 to 14, so
  // column 7 lies in both and column 2 in back alone.
  click(7, 2);   // both cover it: the later one is in front
  click(2, 2);
  click(25, 2);  // disabled: nothing
  EXPECT_EQ(log, "front:m back:m ");
  EXPECT_EQ(g->current, back);  // the click focused it
  log.clear();
  click(35, 2);  // without ofFirstClick the focusing click is eaten
  EXPECT_EQ(log, "");
  EXPECT_EQ(g->current, eater);
  // The view is current by now, so the second click at the same place is delivered.
  click(35, 2);
  EXPECT_EQ(log, "eater:m ");
  // makeFirst brings the back view to the front.
  log.clear();
  back->makeFirst();
  // The same point went to front before; the change of stacking order alone sends it to back.
  click(7, 2);
  EXPECT_EQ(log, "back:m ");
}

namespace {

// A view with a two-byte value for the data record tests. It stores the low byte first by hand, so
// the expected bytes do not depend on the machine's byte order.
class Field : public TView {
 public:
  Field(int y, ushort v) : TView(TRect(0, y, 4, y + 1)), value(v) {}
  std::size_t dataSize() override { return 2; }
  void getData(void* rec) override {
    auto* b = static_cast<unsigned char*>(rec);
    b[0] = uchar(value & 0xFF);
    b[1] = uchar(value >> 8);
  }
  void setData(void* rec) override {
    auto* b = static_cast<unsigned char*>(rec);
    value = ushort(b[0] | (b[1] << 8));
  }
  ushort value;
};

}  // namespace

TEST_F(TvTest, DataRecordFollowsInsertionOrderIncludingHiddenViews) {
  TGroup g(TRect(0, 0, 10, 10));
  auto* f1 = new Field(0, 0x0102);
  auto* f2 = new Field(1, 0x0304);
  auto* f3 = new Field(2, 0x0506);
  g.insert(f1);
  g.insert(new TView(TRect(0, 3, 1, 4)));  // no data
  g.insert(f2);
  g.insert(f3);
  // These calls change the stacking order, which must not change the record: its layout follows
  // insertion, so f1, f2 and f3 keep their places.
  f3->makeFirst();
  f1->putInFrontOf(f3);
  f2->hide();
  // Three fields of two bytes each make 6. The plain view adds nothing, and the hidden f2 still
  // counts.
  EXPECT_EQ(g.dataSize(), 6u);
  unsigned char rec[6] = {};
  g.getData(rec);
  // The value 0x0102 is written as 02 01, and the other two follow in the same way.
  const unsigned char want[6] = {0x02, 0x01, 0x04, 0x03, 0x06, 0x05};
  EXPECT_EQ(std::memcmp(rec, want, 6), 0);
  const unsigned char next[6] = {0xAA, 0x00, 0xBB, 0x00, 0xCC, 0x00};
  std::memcpy(rec, next, 6);
  g.setData(rec);
  EXPECT_EQ(f1->value, 0xAA);
  EXPECT_EQ(f2->value, 0xBB);
  EXPECT_EQ(f3->value, 0xCC);
}

namespace {

// Counts destructor calls in one variable for the whole file, so a test has to set it to 0 before
// relying on it.
int deleted = 0;
class Counted : public TView {
 public:
  explicit Counted(const TRect& r) : TView(r) {}
  ~Counted() override { ++deleted; }
};

}  // namespace

TEST_F(TvTest, GroupsOwnTheirSubviews) {
  TApplication app;
  deleted = 0;
  auto* g = new TGroup(TRect(0, 0, 20, 5));
  auto* a = new Counted(TRect(0, 0, 5, 1));
  auto* b = new Counted(TRect(0, 1, 5, 2));
  g->insert(a);
  g->insert(b);
  TProgram::deskTop->insert(g);
  // Removal only detaches the view. Until it is inserted again below, a has no owner and the test
  // is responsible for it.
  g->remove(a);
  EXPECT_EQ(a->owner, nullptr);
  EXPECT_EQ(g->subviews().size(), 1u);
  EXPECT_EQ(deleted, 0);
  // In contrast to remove, this takes the view out and deletes it.
  g->destroy(b);
  EXPECT_EQ(deleted, 1);
  g->insert(a);
  g->insert(new Counted(TRect(0, 2, 5, 3)));
  TObject::destroy(g);
  // One deletion was b; the group's end adds a, which it owns again, and the new view.
  EXPECT_EQ(deleted, 3);
  EXPECT_EQ(TProgram::deskTop->subviews().size(), 1u);  // only the background is left
}

TEST_F(TvTest, CentredViewsAndGrowModesFollowTheOwner) {
  TApplication app;
  auto* d = new TDialog(TRect(0, 0, 40, 9), "C");
  // The option is set before insertion, because inserting is what computes the position: (80 - 40)
  // / 2 = 20 and (23 - 9) / 2 = 7.
  d->options |= ofCentered;
  TProgram::deskTop->insert(d);  // 80 x 23
  EXPECT_EQ(d->origin, (TPoint{20, 7}));

  auto* g = new TGroup(TRect(0, 0, 20, 10));
  auto* fixed = new TView(TRect(1, 1, 5, 2));
  auto* stretch = new TView(TRect(1, 2, 5, 3));
  // These flags tie only the lower right corner to the owner. The group grows by 10 columns and 2
  // rows, so that corner moves from (5, 3) to (15, 5) while the upper left stays.
  stretch->growMode = gfGrowHiX | gfGrowHiY;
  auto* follow = new TView(TRect(15, 8, 19, 9));
  // Here both corners move with the owner's lower right corner, so the view keeps its size and
  // shifts by 10 and 2, from (15, 8) to (25, 10).
  follow->growMode = gfGrowAll;
  g->insert(fixed);
  g->insert(stretch);
  g->insert(follow);
  TRect r(0, 0, 30, 12);
  g->locate(r);
  EXPECT_EQ(fixed->getBounds(), TRect(1, 1, 5, 2));
  EXPECT_EQ(stretch->getBounds(), TRect(1, 2, 15, 5));
  EXPECT_EQ(follow->getBounds(), TRect(25, 10, 29, 11));
  // The group was never put on the desktop, so the test has to destroy it itself.
  TObject::destroy(g);
}
