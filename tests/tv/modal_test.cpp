// The program's event loop and modal views: idle passes in every modal loop, the order of
// events, status-line keys, dialogs' keys and commands, valid() vetoing the end or a close.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tv_fixture.h"

namespace {

constexpr ushort cmTwo = 200;

// The framework's own longest idle sleep, before a fixture sets another.
const int kDefaultIdleWaitMs = TProgram::idleWaitMs;

class TestApp : public TApplication {
 public:
  TestApp() : TProgInit(&TestApp::initStatusLine, &TProgram::initMenuBar, &TProgram::initDeskTop) {}
  static TStatusLine* initStatusLine(TRect r) {
    r.a.y = r.b.y - 1;
    return new TStatusLine(r, *new TStatusDef(0, 0xFFFF) + *new TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit) +
                                  *new TStatusItem(nullptr, kbF2, cmTwo));
  }
  void idle() override {
    TApplication::idle();
    ++idles;
    if (onIdle) onIdle();
  }
  void eventError(TEvent& e) override { errors.push_back(e.word()); }
  int idles = 0;
  std::vector<ushort> errors;
  std::function<void()> onIdle;
};

class LogDialog : public TDialog {
 public:
  LogDialog() : TWindowInit(&TDialog::initFrame), TDialog(TRect(10, 5, 50, 15), "Log") {}
  void handleEvent(TEvent& e) override {
    if (e.what == evCommand) commands.push_back(e.message.command);
    TDialog::handleEvent(e);
  }
  bool valid(ushort command) override {
    if (command == cmOK) {
      ++okChecks;
      return allowOK;
    }
    return TDialog::valid(command);
  }
  std::vector<ushort> commands;
  bool allowOK = true;
  int okChecks = 0;
};

void post(ushort what, ushort command) {
  TEvent e;
  e.what = what;
  e.message = MessageEvent{command, nullptr};
  TProgram::application->putEvent(e);
}

}  // namespace

TEST_F(TvTest, RunEndsOnQuitAndDropsUnhandledEventsIntoEventError) {
  TestApp app;
  hb->pushWait(50);
  hb->pushKey(kbF2);     // bound without text: becomes command 200, which nobody handles
  hb->pushKey(kbAltX);   // "~Alt-X~ Exit": cmQuit
  EXPECT_EQ(app.run(), cmQuit);
  EXPECT_EQ(app.errors, (std::vector<ushort>{cmTwo}));
  EXPECT_GE(app.idles, 5);
  EXPECT_TRUE(hb->contains("Alt-X Exit"));
}

TEST_F(TvTest, ModalDialogKeepsIdleRunningAndGivesTheFocusBack) {
  TestApp app;
  auto* w = new TWindow(TRect(0, 0, 30, 10), "Behind", 1);
  auto* field = new Probe(TRect(1, 1, 10, 2), "field", nullptr);
  w->insert(field);
  TProgram::deskTop->insert(w);
  ASSERT_TRUE(field->getState(sfFocused));

  auto* d = new LogDialog;
  int idlesInDialog = 0;
  app.onIdle = [&] {
    if (TView::TheTopView == d) ++idlesInDialog;
  };
  hb->pushWait(100);
  hb->pushCall([&] { EXPECT_FALSE(field->getState(sfFocused)); });
  hb->pushKey(kbEsc);
  EXPECT_EQ(TProgram::deskTop->execView(d), cmCancel);
  EXPECT_GE(idlesInDialog, 5);
  EXPECT_EQ(d->owner, nullptr);  // execView inserted it and took it out again
  EXPECT_EQ(TView::TheTopView, nullptr);
  EXPECT_TRUE(field->getState(sfFocused));
  TObject::destroy(d);
}

TEST_F(TvTest, QueuedEventsComeFirstAndStatusLineKeysReachTheModalDialog) {
  TestApp app;
  auto* d = new LogDialog;
  std::string log;
  auto* p = new Probe(TRect(1, 1, 10, 2), "p", &log);
  d->insert(p);
  post(evCommand, 201);
  post(evCommand, 202);
  hb->pushKey(kbF2);
  hb->pushKey(kbEnter);
  hb->pushKey(kbEsc);
  EXPECT_EQ(TProgram::deskTop->execView(d), cmCancel);
  EXPECT_EQ(d->commands, (std::vector<ushort>{201, 202, cmTwo, cmCancel}));
  // The focused control sees Enter first; the dialog then broadcasts cmDefault.
  EXPECT_EQ(log, "p:c201 p:c202 p:c200 p:k p:b14 p:k p:c11 ");
  TObject::destroy(d);
}

TEST_F(TvTest, DialogEndsOnlyWhenValidAgrees) {
  TestApp app;
  auto* d = new LogDialog;
  d->allowOK = false;
  hb->pushCall([] { post(evCommand, cmOK); });
  hb->pushWait(30);
  hb->pushCall([&] {
    d->allowOK = true;
    post(evCommand, cmOK);
  });
  hb->pushWait(30);
  EXPECT_EQ(TProgram::deskTop->execView(d), cmOK);
  EXPECT_EQ(d->okChecks, 2);
  TObject::destroy(d);
}

TEST_F(TvTest, CloseIconOfAModalDialogCancelsIt) {
  TestApp app;
  auto* d = new LogDialog;  // desktop (10,5): screen column 10, row 6
  hb->pushMouseDown(13, 6);
  hb->pushMouseUp(13, 6);
  EXPECT_EQ(TProgram::deskTop->execView(d), cmCancel);
  EXPECT_EQ(d->commands, (std::vector<ushort>{cmClose, cmCancel}));
  TObject::destroy(d);
}

namespace {

bool windowGone = false;
class Guarded : public TWindow {
 public:
  Guarded() : TWindowInit(&TWindow::initFrame), TWindow(TRect(0, 0, 30, 10), "Guarded", wnNoNumber) {}
  ~Guarded() override { windowGone = true; }
  bool valid(ushort command) override { return command == cmClose ? allow : TWindow::valid(command); }
  bool allow = false;
};

}  // namespace

TEST_F(TvTest, ValidVetoesClosingAWindow) {
  TestApp app;
  windowGone = false;
  auto* w = new Guarded;
  TProgram::deskTop->insert(w);
  message(w, evCommand, cmClose, nullptr);
  EXPECT_FALSE(windowGone);
  EXPECT_EQ(w->owner, TProgram::deskTop);
  message(w, evCommand, cmClose, TProgram::deskTop);  // meant for another window
  EXPECT_FALSE(windowGone);
  w->allow = true;
  message(w, evCommand, cmClose, w);
  EXPECT_TRUE(windowGone);
  EXPECT_EQ(TProgram::deskTop->subviews().size(), 1u);
}

TEST_F(TvTest, QuitWaitsForValid) {
  TestApp app;
  auto* w = new Guarded;  // refuses cmClose only: cmQuit passes
  TProgram::deskTop->insert(w);
  struct Refuser : TView {
    Refuser() : TView(TRect(0, 0, 1, 1)) {}
    bool valid(ushort c) override { return c != cmQuit || ++asked > 1; }
    int asked = 0;
  };
  auto* r = new Refuser;
  w->insert(r);
  hb->pushKey(kbAltX);
  hb->pushKey(kbAltX);
  EXPECT_EQ(app.run(), cmQuit);
  EXPECT_EQ(r->asked, 2);
}

namespace {

class MouseCounter : public TView {
 public:
  MouseCounter() : TView(TRect(0, 0, 20, 5)) { options |= ofSelectable | ofFirstClick; }
  void handleEvent(TEvent& e) override {
    TView::handleEvent(e);
    if (e.what != evMouseDown) return;
    if (e.mouse.eventFlags & meDoubleClick) ++doubleClicks;
    ++presses;
    while (mouseEvent(e, evMouseAuto | evMouseMove)) {
      if (e.what == evMouseAuto) ++autos;
    }
    clearEvent(e);
  }
  int presses = 0, doubleClicks = 0, autos = 0;
};

}  // namespace

TEST_F(TvTest, HeldButtonRepeatsAndDoubleClicksAreFlagged) {
  TestApp app;
  auto* m = new MouseCounter;
  TProgram::deskTop->insert(m);
  hb->pushMouseDown(3, 3);
  hb->pushWait(1000);  // held for a second of the clock
  hb->pushMouseUp(3, 3);
  hb->pushDoubleClick(4, 3);
  hb->pushKey(kbAltX);
  EXPECT_EQ(app.run(), cmQuit);
  EXPECT_EQ(m->presses, 3);
  EXPECT_EQ(m->doubleClicks, 1);
  // The first repeat after about 0.44 s, then one every 55 ms.
  EXPECT_GE(m->autos, 8);
  EXPECT_LE(m->autos, 12);
}

TEST_F(TvTest, WaitingForInputSleepsBetweenIdlePasses) {
  TestApp app;
  hb->pushWait(1000);
  hb->pushKey(kbAltX);
  app.run();
  // One idle pass per poll wait of 10 ms, not a busy loop.
  EXPECT_GE(app.idles, 90);
  EXPECT_LE(app.idles, 105);
}

// Left alone, the loop wakes for its idle work about once a second (the clock's pace), not 100
// times; work that the idle passes carry on asks for earlier passes, and a held mouse button
// still repeats at its own pace.
TEST_F(TvTest, IdleSleepsUntilInputOrTheNextPassAskedFor) {
  struct Case {
    const char* what;
    std::uint64_t askUntilMs;  // the idle work asks for a pass within 10 ms until then
    int minIdles, maxIdles;
  };
  const Case cases[] = {
      {"nothing to do for 10 s", 0, 9, 13},
      {"a pass within 10 ms asked for during the first second", 1000, 95, 115},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TProgram::idleWaitMs = kDefaultIdleWaitMs;
    TestApp app;
    const std::uint64_t start = clock_->monotonicMs();
    app.onIdle = [&] {
      if (clock_->monotonicMs() - start < c.askUntilMs) TProgram::wakeWithin(10);
    };
    hb->pushWait(10000);
    hb->pushKey(kbAltX);
    EXPECT_EQ(app.run(), cmQuit);
    EXPECT_GE(app.idles, c.minIdles);
    EXPECT_LE(app.idles, c.maxIdles);
  }
}

TEST_F(TvTest, HeldButtonRepeatsWhileTheLoopSleepsLong) {
  TProgram::idleWaitMs = kDefaultIdleWaitMs;
  TestApp app;
  auto* m = new MouseCounter;
  TProgram::deskTop->insert(m);
  hb->pushMouseDown(3, 3);
  hb->pushWait(1000);
  hb->pushMouseUp(3, 3);
  hb->pushKey(kbAltX);
  EXPECT_EQ(app.run(), cmQuit);
  EXPECT_GE(m->autos, 8);
  EXPECT_LE(m->autos, 12);
}

TEST_F(TvTest, SuspendGivesTheTerminalBackAndResumeRedraws) {
  TestApp app;
  TProgram::deskTop->insert(new TWindow(TRect(0, 0, 30, 10), "W", wnNoNumber));
  app.suspend();
  EXPECT_TRUE(hb->suspended());
  scr::screen().clear();  // what a shell leaves behind is no concern of the screen buffer
  app.resume();
  EXPECT_FALSE(hb->suspended());
  EXPECT_EQ(text(0, 1, 3), "╔═[");
  EXPECT_EQ(ch(50, 10), 0xB0);
}

TEST_F(TvTest, WindowsMoveByTheirTopLineAndZoomByTheirIcon) {
  TestApp app;
  auto* w = new TWindow(TRect(0, 0, 30, 10), "Drag", wnNoNumber);
  TProgram::deskTop->insert(w);
  hb->pushMouseDown(10, 1);  // the top line (screen row 1 is desktop row 0)
  hb->pushMouseMove(15, 3);
  hb->pushMouseMove(20, 5);
  hb->pushMouseUp(20, 5);
  hb->pushCall([&] {
    EXPECT_EQ(w->origin, (TPoint{10, 4}));
    EXPECT_EQ(text(10, 5, 3), "╔═[");
    EXPECT_EQ(ch(0, 1), 0xB0);  // the old place shows the desktop again
  });
  // Dragging is kept inside the desktop: the top line cannot go above it.
  hb->pushMouseDown(20, 5);
  hb->pushMouseMove(20, 0);
  hb->pushMouseUp(20, 0);
  hb->pushCall([&] { EXPECT_EQ(w->origin.y, 0); });
  // The zoom icon fills the desktop; again gives the old place back.
  hb->pushCall([&] {
    TPoint icon = w->makeGlobal(TPoint{w->size.x - 4, 0});
    hb->pushMouseDown(icon.x, icon.y);
    hb->pushMouseUp(icon.x, icon.y);
    hb->pushCall([&] {
      EXPECT_EQ(w->getBounds(), TRect(0, 0, 80, 23));
      EXPECT_EQ(text(75, 1, 3), "[↕]");
    });
    hb->pushKey(kbAltX);
  });
  EXPECT_EQ(app.run(), cmQuit);
}
