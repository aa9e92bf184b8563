/*
 * Builds the root view with its desktop, status line and menu bar, and supplies the program's
 * events. getEvent takes a posted event first, then waiting input, then a repeat of a held mouse
 * button; with none of these it runs idle and blocks for the time idleWait allows. takeInput
 * records the mouse position and buttons, which the repeat and the wait depend on. Keys, and
 * presses on the status line, pass through the status line before the caller sees them.
 */
#include "platform/tv/program.h"

#include "platform/dos/clock.h"
#include "platform/dos/program.h"
#include "platform/screen/headless.h"
#include "platform/screen/screen.h"
#include "platform/tv/desktop.h"
#include "platform/tv/menu.h"
#include "platform/tv/statusline.h"

namespace {

// Auto-repeat of a held mouse button.
constexpr std::uint64_t kAutoFirstMs = 440;
constexpr std::uint64_t kAutoRepeatMs = 55;

}  // namespace

TProgram* TProgram::application = nullptr;
TStatusLine* TProgram::statusLine = nullptr;
TMenuBar* TProgram::menuBar = nullptr;
TDeskTop* TProgram::deskTop = nullptr;
int TProgram::appPalette = apColor;
// Nothing on the screen changes faster by itself than the clock's minute; a pass a second
// keeps it on time.
int TProgram::idleWaitMs = scr::kIdleWaitMs;
// Negative means that no wake was requested.
int TProgram::wakeRequestMs_ = -1;

// The shortest request wins: after 500, 200 and 300 the next wait is at most 200 ms.
void TProgram::wakeWithin(int ms) {
  if (ms < 0) ms = 0;
  if (wakeRequestMs_ < 0 || ms < wakeRequestMs_) wakeRequestMs_ = ms;
}

int TProgram::idleWait() {
  int wait = idleWaitMs < 0 ? 0 : idleWaitMs;
  if (wakeRequestMs_ >= 0 && wakeRequestMs_ < wait) wait = wakeRequestMs_;
  // A request lasts for one wait, even when idleWaitMs was shorter, so whoever needs regular wakes
  // must ask again on every pass.
  wakeRequestMs_ = -1;
  if (mouseButtons_ != 0) {
    const std::uint64_t now = dos::clock().monotonicMs();
    const std::uint64_t untilAuto = autoAt_ > now ? autoAt_ - now : 0;
    // Compared in 64 bits first, so the cast only sees values below wait, which fit an int.
    if (untilAuto < static_cast<std::uint64_t>(wait)) wait = static_cast<int>(untilAuto);
  }
  return wait;
}

TProgInit::TProgInit()
    : createStatusLine(&TProgram::initStatusLine),
      createMenuBar(&TProgram::initMenuBar),
      createDeskTop(&TProgram::initDeskTop) {}

// Each factory gets its own copy of the full extent and cuts its strip from it: of 25 rows, the
// menu bar takes row 0, the desktop rows 1 to 23 and the status line row 24. A null factory or a
// null result leaves that part out, so users of these pointers must test them.
TProgram::TProgram() : TGroup(TRect(0, 0, scr::kColumns, scr::kRows)) {
  application = this;
  state = sfVisible | sfSelected | sfFocused | sfModal | sfExposed | sfActive;
  options = 0;
  if (appPalette == apMonochrome) {
    // A monochrome screen shows no shadows and marks selected controls by characters.
    shadowSize = TPoint{0, 0};
    showMarkers = true;
  }
  scr::screen().clear();
  TRect r = getExtent();
  if (createDeskTop != nullptr && (deskTop = createDeskTop(r)) != nullptr) insert(deskTop);
  if (createStatusLine != nullptr && (statusLine = createStatusLine(r)) != nullptr) insert(statusLine);
  if (createMenuBar != nullptr && (menuBar = createMenuBar(r)) != nullptr) insert(menuBar);
}

TProgram::~TProgram() {
  if (application == this) application = nullptr;
  statusLine = nullptr;
  menuBar = nullptr;
  deskTop = nullptr;
  if (TheTopView != nullptr) TheTopView = nullptr;
}

// The pointers are cleared before the group destroys the views, so code that runs during the
// teardown finds null and not a deleted view.
void TProgram::shutDown() {
  statusLine = nullptr;
  menuBar = nullptr;
  deskTop = nullptr;
  TGroup::shutDown();
}

TStatusLine* TProgram::initStatusLine(TRect r) {
  r.a.y = r.b.y - 1;
  return new TStatusLine(r, *new TStatusDef(0, 0xFFFF));
}

TMenuBar* TProgram::initMenuBar(TRect r) {
  r.b.y = r.a.y + 1;
  return new TMenuBar(r, new TMenu());
}

TDeskTop* TProgram::initDeskTop(TRect r) {
  r.a.y += 1;
  r.b.y -= 1;
  return new TDeskTop(r);
}

// Returns false both when nothing arrived within waitMs and when the input is of a kind not
// handled here; in the latter case event has already been reset.
bool TProgram::takeInput(TEvent& event, int waitMs) {
  scr::InputEvent in;
  if (!scr::backend().poll(in, waitMs)) return false;
  event = TEvent();
  event.mouse.controlKeyState = in.shift;
  switch (in.kind) {
    case scr::InputEvent::Kind::Key:
      event.what = evKeyDown;
      event.keyDown = KeyDownEvent{in.key, in.shift};
      event.mouse.where = mouseWhere_;
      event.mouse.buttons = mouseButtons_;
      return true;
    case scr::InputEvent::Kind::MouseDown:
    case scr::InputEvent::Kind::MouseUp:
    case scr::InputEvent::Kind::MouseMove:
      mouseWhere_ = TPoint{in.x, in.y};
      mouseButtons_ = in.buttons;
      event.mouse.where = mouseWhere_;
      event.mouse.buttons = in.buttons;
      if (in.kind == scr::InputEvent::Kind::MouseDown) {
        event.what = evMouseDown;
        if (in.doubleClick) event.mouse.eventFlags = meDoubleClick;
        // A press at 1000 ms repeats from 1440 ms on. A release needs no reset here, because the
        // repeat also requires a button to be down.
        autoAt_ = dos::clock().monotonicMs() + kAutoFirstMs;
      } else if (in.kind == scr::InputEvent::Kind::MouseUp) {
        event.what = evMouseUp;
      } else {
        event.what = evMouseMove;
        event.mouse.eventFlags = meMouseMoved;
      }
      return true;
    default:
      return false;
  }
}

void TProgram::getEvent(TEvent& event) {
  if (!pending_.empty()) {
    event = pending_.front();
    pending_.pop_front();
  } else {
    resetCursor();
    scr::flush();
    if (!takeInput(event, 0)) {
      std::uint64_t now = dos::clock().monotonicMs();
      if (mouseButtons_ != 0 && now >= autoAt_) {
        event = TEvent();
        event.what = evMouseAuto;
        event.mouse.where = mouseWhere_;
        event.mouse.buttons = mouseButtons_;
        // Counted from now and not from the missed deadline, so a late pass yields one repeat and
        // not a burst.
        autoAt_ = now + kAutoRepeatMs;
      } else {
        idle();
        resetCursor();
        // idle may have drawn something, which must reach the screen before the wait blocks.
        scr::flush();
        if (!takeInput(event, idleWait())) event = TEvent();
      }
    }
  }
  if (statusLine != nullptr) {
    if (event.what == evKeyDown ||
        (event.what == evMouseDown && viewAt(makeLocal(event.mouse.where)) == statusLine)) {
      statusLine->update();  // the bindings of the help context in force now
      statusLine->handleEvent(event);
    }
  }
}

void TProgram::putEvent(TEvent& event) { pending_.push_back(event); }

// The views come first, so one that clears cmQuit keeps the program running.
void TProgram::handleEvent(TEvent& event) {
  TGroup::handleEvent(event);
  if (event.what == evCommand && event.message.command == cmQuit) {
    endModal(cmQuit);
    clearEvent(event);
  }
}

TPalette& TProgram::getPalette() const {
  static TPalette color(cpAppColor), blackWhite(cpAppBlackWhite), monochrome(cpAppMonochrome);
  switch (appPalette) {
    case apBlackWhite:
      return blackWhite;
    case apMonochrome:
      return monochrome;
    default:
      return color;
  }
}

// However many command changes set the flag since the last pass, they cause a single broadcast.
void TProgram::idle() {
  if (statusLine != nullptr) statusLine->update();
  if (commandSetChanged) {
    message(this, evBroadcast, cmCommandSetChanged, nullptr);
    commandSetChanged = false;
  }
}

void TProgram::eventError(TEvent&) {}

// The terminal is handed over through the DOS layer, so that a program run while this one is
// suspended (a shell) nests inside the hand-over and does not take the terminal back before
// resume(). The headless back end of the tests has no terminal hand-over and is told directly.
void TProgram::suspend() {
  if (scr::headless() != nullptr) scr::backend().suspend();
  dos::suspendTerminal();
}

// Undoes suspend in reverse order, then repaints, since another program may have written on the
// terminal.
void TProgram::resume() {
  dos::resumeTerminal();
  if (scr::headless() != nullptr) scr::backend().resume();
  redraw();
}

TApplication::TApplication() = default;
TApplication::~TApplication() = default;
