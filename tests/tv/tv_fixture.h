// Common set-up of the framework tests: a headless screen with a scripted input, a virtual
// clock, and the framework's program-wide settings put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/dos/clock.h"
#include "platform/screen/headless.h"
#include "platform/screen/screen.h"
#include "platform/tv/tv.h"
#include "tests/support/headless_fixture.h"

class TvTest : public ::testing::Test {
 protected:
  TvTest() {
    hb = testsupport::installHeadlessScreen(2000);
    testsupport::throwWhenScriptExhausted(hb);
    scr::screen().clear();
    TProgram::idleWaitMs = 10;
  }
  ~TvTest() override {
    testsupport::resetFrameworkSettings();
  }

  // Screen row y (as shown now, before any flush) as UTF-8 text.
  static std::string row(int y) { return scr::screen().rowText(y); }
  // Cells x to x + n - 1 of row y as UTF-8 text.
  static std::string text(int x, int y, int n) {
    return scr::cp437ToUtf8(scr::screen().rowBytes(y).substr(std::size_t(x), std::size_t(n)));
  }
  static unsigned char ch(int x, int y) { return scr::screen().cell(x, y).ch; }
  static unsigned char attr(int x, int y) { return scr::screen().cell(x, y).attr; }

  dos::ScopedVirtualClock clock_;
  scr::HeadlessBackend* hb = nullptr;
};

// A view that records what reaches it.
class Probe : public TView {
 public:
  Probe(const TRect& r, std::string aName, std::string* aLog, ushort opts = ofSelectable)
      : TView(r), name(std::move(aName)), log(aLog) {
    options |= opts;
    eventMask |= evBroadcast;
  }
  void handleEvent(TEvent& e) override {
    TView::handleEvent(e);
    if (e.what == evNothing) return;
    bool focusNote = e.what == evBroadcast &&
                     (e.message.command == cmReceivedFocus || e.message.command == cmReleasedFocus);
    if (log != nullptr && (!focusNote || logFocus)) {
      *log += name;
      switch (e.what) {
        case evKeyDown: *log += ":k"; break;
        case evCommand: *log += ":c" + std::to_string(e.message.command); break;
        case evBroadcast: *log += ":b" + std::to_string(e.message.command); break;
        case evMouseDown: *log += ":m"; break;
        default: *log += ":?"; break;
      }
      *log += " ";
    }
    if (clears && e.what != evBroadcast) clearEvent(e);
    if (clearsBroadcast && e.what == evBroadcast) clearEvent(e);
  }
  std::string name;
  std::string* log;
  bool clears = false;
  bool logFocus = false;
  bool clearsBroadcast = false;
};
