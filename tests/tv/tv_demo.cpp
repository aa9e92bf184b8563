// A small application for the terminal test: a menu bar, a status line, a window, a dialog
// with an input line and buttons, and message boxes.
#include <cstdio>
#include <cstring>

#include "platform/screen/terminal.h"
#include "platform/tv/tv.h"

namespace {

// Menu and status line items carry these command numbers, and handleEvent answers them with a
// dialog or a message box. The terminal is opened before the application is built, and run then
// dispatches events until cmQuit.
constexpr ushort cmNameDialog = 200, cmAbout = 201;

class DemoApp : public TApplication {
 public:
  DemoApp() : TProgInit(&DemoApp::initStatusLine, &DemoApp::initMenuBar, &TProgram::initDeskTop) {
    TProgram::deskTop->insert(new TWindow(TRect(2, 1, 40, 12), "Notes", 1));
  }

  static TMenuBar* initMenuBar(TRect r) {
    // The lower edge is exclusive, so a.y = 0 gives b.y = 1: one row at the top.
    r.b.y = r.a.y + 1;
    return new TMenuBar(r, *new TSubMenu("~F~ile", kbAltF) +
                               *new TMenuItem("~N~ame...", cmNameDialog, kbF2, hcNoContext, "F2") + newLine() +
                               *new TMenuItem("E~x~it", cmQuit, kbAltX, hcNoContext, "Alt-X") +
                               *new TSubMenu("~H~elp", kbAltH) +
                               *new TMenuItem("~A~bout...", cmAbout, kbNoKey));
  }

  static TStatusLine* initStatusLine(TRect r) {
    r.a.y = r.b.y - 1;
    // The range 0 to 0xFFFF covers every ushort help context, so these keys stay bound whichever
    // view has the focus. The null text binds F10 without showing it.
    return new TStatusLine(r, *new TStatusDef(0, 0xFFFF) + *new TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit) +
                                  *new TStatusItem("~F2~ Name", kbF2, cmNameDialog) +
                                  *new TStatusItem(nullptr, kbF10, cmMenu));
  }

  void handleEvent(TEvent& event) override {
    // The base class goes first; an event it clears is no longer evCommand and stops at the next
    // test.
    TApplication::handleEvent(event);
    if (event.what != evCommand) return;
    switch (event.message.command) {
      case cmNameDialog:
        askName();
        clearEvent(event);
        break;
      case cmAbout:
        messageBox("Framework demo\nfor the terminal test", mfInformation | mfOKButton);
        clearEvent(event);
        break;
      default:
        break;
    }
  }

 private:
  void askName() {
    auto* d = new TDialog(TRect(15, 5, 65, 14), "Name");
    auto* input = new TInputLine(TRect(3, 3, 40, 4), 21);
    d->insert(input);
    d->insert(new TLabel(TRect(2, 2, 20, 3), "~Y~our name", input));
    d->insert(new TButton(TRect(12, 6, 22, 8), "O~K~", cmOK, bfDefault));
    d->insert(new TButton(TRect(26, 6, 36, 8), "Cancel", cmCancel, bfNormal));
    d->selectNext(false);
    // Must match the input line's limit of 21: 20 characters and the terminating zero.
    char name[21] = {};
    ushort result = TProgram::deskTop->execView(d);
    // The dialog outlives execView, so its data is copied out before destroy frees it along with
    // its controls.
    if (result == cmOK) d->getData(name);
    TObject::destroy(d);
    if (result == cmOK) messageBox(mfInformation | mfOKButton, "Hello, %s.", name);
  }
};

}  // namespace

int main() {
  scr::openTerminal();
  DemoApp app;
  app.run();
  return 0;
}
