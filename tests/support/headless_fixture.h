// Pieces the screen-based tests share: a headless screen with a scripted input in place of the
// terminal, and the framework's program-wide settings put back as a new program has them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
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

// The title of the modal view on top, or "<nothing modal>" when no window is on top.
inline std::string topWindowTitle() {
  auto* top = dynamic_cast<TWindow*>(TView::TheTopView);
  return top != nullptr ? top->title : "<nothing modal>";
}

// When the script reaches this point: lets `note` look at the modal view on top, then ends that
// view with the command, as its button would. The modal loop takes one more event before it
// ends: a mouse move to (mouseX, 24) that changes nothing.
inline void answerWhenReached(scr::HeadlessBackend* hb, ushort command, std::function<void()> note,
                              int mouseX = 0) {
  hb->pushCall([note = std::move(note), command] {
    note();
    if (auto* top = dynamic_cast<TGroup*>(TView::TheTopView)) top->endModal(command);
  });
  hb->pushMouseMove(mouseX, 24, 0);
}

// Puts a command event into the application's event queue, as a menu item or a key would.
inline void postCommand(ushort command) {
  TEvent e;
  e.what = evCommand;
  e.message = MessageEvent{command, nullptr};
  TProgram::application->putEvent(e);
}

}  // namespace testsupport
