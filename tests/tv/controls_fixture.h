// A headless application for the tests of the dialog controls: the screen is the cell array,
// input comes from a script, time from a virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/dos/clock.h"
#include "platform/screen/headless.h"
#include "platform/screen/screen.h"
#include "platform/tv/desktop.h"
#include "platform/tv/dialog.h"
#include "platform/tv/program.h"
#include "tests/support/headless_fixture.h"

namespace ctltest {

class ControlsTest : public testing::Test {
 protected:
  void SetUp() override {
    hb = testsupport::installHeadlessScreen(2000);
    TProgram::idleWaitMs = 0;
    TProgram::appPalette = apColor;
    TView::showMarkers = false;
    app = new TApplication();
  }
  void TearDown() override {
    TObject::destroy(app);
    app = nullptr;
    testsupport::resetFrameworkSettings();
  }

  // A dialog on the desktop (not modal) at the desktop's top left.
  TDialog* openDialog(int width, int height, const char* title = "Test") {
    auto* d = new TDialog(TRect(0, 0, width, height), title);
    TProgram::deskTop->insert(d);
    return d;
  }
  // Runs a dialog modally on the desktop with the keys already scripted.
  ushort run(TDialog* d) { return TProgram::deskTop->execView(d); }

  static TEvent key(ushort code, uchar shift = 0) { return testsupport::keyEvent(code, shift); }
  static TEvent broadcast(ushort command, void* info) {
    TEvent e;
    e.what = evBroadcast;
    e.message = MessageEvent{command, info};
    return e;
  }
  // Hands a key to a view the way its owner would (the focused phase).
  static bool press(TView* v, ushort code, uchar shift = 0) {
    TEvent e = key(code, shift);
    v->handleEvent(e);
    return e.what == evNothing;
  }
  // Types plain characters into a view.
  static void type(TView* v, const std::string& s) {
    for (char c : s) press(v, ushort(static_cast<unsigned char>(c)));
  }
  // The next command event waiting in the application's queue (0 when none).
  ushort nextQueuedCommand() {
    TEvent e;
    app->getEvent(e);
    return e.what == evCommand ? e.message.command : 0;
  }

  // A row of the screen as UTF-8 text.
  static std::string row(int y) { return scr::screen().rowText(y); }
  // Part of a row as UTF-8 text.
  static std::string text(int x, int y, int width) {
    std::string bytes = scr::screen().rowBytes(y).substr(std::size_t(x), std::size_t(width));
    return scr::cp437ToUtf8(bytes);
  }
  static std::uint8_t attr(int x, int y) { return scr::screen().attrAt(x, y); }

  dos::ScopedVirtualClock clock;
  scr::HeadlessBackend* hb = nullptr;
  TApplication* app = nullptr;
};

}  // namespace ctltest
