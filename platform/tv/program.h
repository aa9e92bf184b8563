// The program object: owns the screen's views (desktop, menu bar, status line), takes the events
// from the screen back end and runs the main modal loop.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/tv/group.h"

class TStatusLine;
class TMenuBar;
class TDeskTop;

// Carries the functions that create the status line, the menu bar and the desktop. It is a
// virtual base: the most derived application class names it in its constructor, for example
//   MyApp() : TProgInit(&MyApp::initStatusLine, &MyApp::initMenuBar, &TApplication::initDeskTop) {}
// A class that does not name it gets the framework's standard three.
class TProgInit {
 public:
  using StatusLineFn = TStatusLine* (*)(TRect);
  using MenuBarFn = TMenuBar* (*)(TRect);
  using DeskTopFn = TDeskTop* (*)(TRect);
  TProgInit();
  TProgInit(StatusLineFn cStatusLine, MenuBarFn cMenuBar, DeskTopFn cDeskTop)
      : createStatusLine(cStatusLine), createMenuBar(cMenuBar), createDeskTop(cDeskTop) {}
  virtual ~TProgInit() = default;

 protected:
  StatusLineFn createStatusLine;
  MenuBarFn createMenuBar;
  DeskTopFn createDeskTop;
};

// Application palettes (TProgram::appPalette).
inline constexpr int apColor = 0, apBlackWhite = 1, apMonochrome = 2;

class TProgram : public TGroup, public virtual TProgInit {
 public:
  TProgram();
  ~TProgram() override;
  void shutDown() override;

  // The next event: a pending (put) event, else one from the mouse or the keyboard, else
  // evNothing after an idle pass. Key events, and mouse presses on the status line, go to the
  // status line first.
  void getEvent(TEvent& event) override;
  // Queues an event; getEvent hands queued events out first, in order.
  void putEvent(TEvent& event) override;
  void handleEvent(TEvent& event) override;
  TPalette& getPalette() const override;
  // Runs whenever no event is waiting, also inside every modal loop: updates the status line and
  // broadcasts cmCommandSetChanged after a change of the enabled commands.
  virtual void idle();
  void eventError(TEvent& event) override;
  // The main modal loop; ends with the command that ended it (cmQuit).
  ushort run() { return execute(); }
  // Gives the terminal back (for a shell) and takes it again, drawing everything anew.
  virtual void suspend();
  virtual void resume();

  static TStatusLine* initStatusLine(TRect r);  // empty status line on the last row
  static TMenuBar* initMenuBar(TRect r);        // empty menu bar on the top row
  static TDeskTop* initDeskTop(TRect r);        // rows 1 to 23

  static TProgram* application;
  static TStatusLine* statusLine;
  static TMenuBar* menuBar;
  static TDeskTop* deskTop;
  // apColor, apBlackWhite or apMonochrome. Monochrome, set before the program object is built,
  // also switches the shadows off and the markers on.
  static int appPalette;
  // The longest time getEvent sleeps for input after an idle pass (ms) when nothing asked for
  // an earlier pass; 0 does not wait. The input wait ends at once when input comes.
  static int idleWaitMs;
  // Asks for the next idle pass within ms milliseconds (for work that the idle passes carry
  // on, such as a print spooler); the earliest request counts, and it holds for one wait.
  static void wakeWithin(int ms);

 private:
  bool takeInput(TEvent& event, int waitMs);
  // How long the wait after an idle pass may last: idleWaitMs, shortened by a wake-up request
  // and by the auto-repeat of a held mouse button.
  int idleWait();
  static int wakeRequestMs_;
  std::deque<TEvent> pending_;
  TPoint mouseWhere_;
  uchar mouseButtons_ = 0;
  std::uint64_t autoAt_ = 0;
};

class TApplication : public TProgram {
 public:
  TApplication();
  ~TApplication() override;
};
