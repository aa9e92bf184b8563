// Pieces the screen-based tests share: a headless screen with a scripted input in place of the
// terminal, and the framework's program-wide settings put back as a new program has them.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/screen/headless.h"
#include "platform/screen/screen.h"
#include "platform/tv/tv.h"

namespace testsupport {

// Installs a fresh headless back end as the screen and returns it (the screen owns it). After
// exhaustLimit polls with an empty script the back end calls its exhausted handler.
inline scr::HeadlessBackend* installHeadlessScreen(std::uint64_t exhaustLimit) {
  auto backend = std::make_unique<scr::HeadlessBackend>();
  scr::HeadlessBackend* hb = backend.get();
  hb->setExhaustLimit(exhaustLimit);
  scr::setBackend(std::move(backend));
  return hb;
}

// An exhausted script ends the test with an exception rather than waiting for ever.
inline void throwWhenScriptExhausted(scr::HeadlessBackend* hb) {
  hb->setExhaustedHandler([] { throw std::runtime_error("input script exhausted"); });
}

// The framework's program-wide settings as a new program has them: shadows, no markers, the
// colour palette, every command enabled but the window commands, no modal view on top.
inline void resetFrameworkSettings() {
  TView::shadowSize = TPoint{2, 1};
  TView::showMarkers = false;
  TProgram::appPalette = apColor;
  TCommandSet all = TCommandSet::all();
  for (ushort c : {cmZoom, cmClose, cmResize, cmNext, cmPrev}) all.disableCmd(c);
  TView::curCommandSet = all;
  TView::commandSetChanged = false;
  TView::TheTopView = nullptr;
}

// A key press as the framework delivers it: the BIOS key word and the shift flags.
inline TEvent keyEvent(ushort code, uchar shift = 0) {
  TEvent e;
  e.what = evKeyDown;
  e.keyDown = KeyDownEvent{code, shift};
  return e;
}

// Puts a command event into the application's event queue, as a menu item or a key would.
inline void postCommand(ushort command) {
  TEvent e;
  e.what = evCommand;
  e.message = MessageEvent{command, nullptr};
  TProgram::application->putEvent(e);
}

}  // namespace testsupport
