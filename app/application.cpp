#include "app/application.h"

#include <cstdio>

#include "app/commands.h"
#include "app/handlers.h"
#include "app/menubar.h"
#include "app/statusline.h"
#include "chanstore/configfile.h"
#include "platform/dos/errors.h"
#include "platform/dos/program.h"
#include "platform/tv/desktop.h"
#include "platform/tv/msgbox.h"

namespace {

// Set while the idle work runs: a message box opened from inside it (a configuration that
// cannot be written) runs its own modal loop, whose idle passes must not start the idle work
// again.
bool idleWorkRunning = false;

}  // namespace

TPalette kmColorPalette() {
  TPalette p(cpAppColor);
  p[4] = 0x79;   // menu item shortcut letter
  p[5] = 0x0F;   // selected menu item
  p[7] = 0x09;   // shortcut letter of the selected menu item
  p[42] = 0x20;  // default button
  p[43] = 0x0F;  // selected button
  p[45] = 0x2B;  // button shortcut letter
  p[51] = 0x0F;  // selected text of an input line
  return p;
}

ProgrammerApp::ProgrammerApp()
    : TProgInit(&ProgrammerApp::initStatusLine, &ProgrammerApp::initMenuBar, &TProgram::initDeskTop) {
  if (menuBar != nullptr) menuBar->drawView();
  if (statusLine != nullptr) statusLine->drawView();
}

ProgrammerApp::~ProgrammerApp() = default;

TMenuBar* ProgrammerApp::initMenuBar(TRect r) {
  r.b.y = r.a.y + 1;
  return new CommandMenuBar(r, CommandMenuBar::buildMenu());
}

TStatusLine* ProgrammerApp::initStatusLine(TRect) {
  return new HintStatusLine(TRect(0, 24, 80, 25));
}

void ProgrammerApp::handleEvent(TEvent& event) {
  TApplication::handleEvent(event);
  if (event.what == evCommand && event.message.command == cmRunShell) {
    dosShell();
    clearEvent(event);
  }
}

TPalette& ProgrammerApp::getPalette() const {
  static TPalette color = kmColorPalette();
  static TPalette blackWhite(cpAppBlackWhite);
  static TPalette monochrome(cpAppMonochrome);
  if (dos::getEnv("KM").has_value()) {
    shadowSize = TPoint{0, 0};
    showMarkers = true;
    appPalette = apMonochrome;
  }
  switch (appPalette) {
    case apBlackWhite:
      return blackWhite;
    case apMonochrome:
      return monochrome;
    default:
      return color;
  }
}

void ProgrammerApp::eventError(TEvent&) {}

void ProgrammerApp::idle() {
  TApplication::idle();
  if (idleWorkRunning) return;
  idleWorkRunning = true;
  sendCommand(printManager, cmSpoolTick);
  sendCommand(fileInfoLine, cmClockTick);
  sendCommand(configFile, cmSaveConfig);
  idleWorkRunning = false;
}

void ProgrammerApp::dosShell() {
  if (!dos::getEnv("COMSPEC").has_value()) {
    messageBox("No Command Processor is available. The environment variable 'COMSPEC' must be "
               "defined to use this feature.",
               mfError | mfOKButton);
    return;
  }
  suspend();
  int exitCode = 0;
  dos::runCommand("cls", exitCode);
  std::fputs("Remember to type EXIT to return to KV!!!!", stdout);
  std::fflush(stdout);
  const int error = dos::runCommandProcessor(exitCode);
  // The screen comes back before a failure is shown, so that the operator sees the box.
  resume();
  if (deskTop != nullptr) deskTop->redraw();
  if (menuBar != nullptr) menuBar->drawView();
  if (statusLine != nullptr) statusLine->drawView();
  if (error != 0)
    messageBox(mfError | mfOKButton, "Could not start the command processor - %s.",
               dos::errorText(error).c_str());
}
