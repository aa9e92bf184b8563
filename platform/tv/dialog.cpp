/*
 * Turns Esc and Enter into queued events that come back through the event loop, and lets the
 * closing commands end a modal run.
 */
#include "platform/tv/dialog.h"

TDialog::TDialog(const TRect& bounds, const char* aTitle)
    : TWindowInit(&TDialog::initFrame), TWindow(bounds, aTitle, wnNoNumber) {
  growMode = 0;
  flags = wfMove | wfClose;
  palette = dpGrayDialog;
}

TPalette& TDialog::getPalette() const {
  static TPalette palette(cpDialog);
  return palette;
}

void TDialog::handleEvent(TEvent& event) {
  // The base goes first, so a key that a subview consumes no longer arrives below as evKeyDown.
  TWindow::handleEvent(event);
  switch (event.what) {
    case evKeyDown:
      if (event.keyDown.keyCode == kbEsc) {
        TEvent c;
        c.what = evCommand;
        c.message = MessageEvent{cmCancel, nullptr};
        putEvent(c);
        clearEvent(event);
      } else if (event.keyDown.keyCode == kbEnter) {
        TEvent c;
        c.what = evBroadcast;
        c.message = MessageEvent{cmDefault, nullptr};
        putEvent(c);
        clearEvent(event);
      }
      break;
    case evCommand:
      switch (event.message.command) {
        case cmOK:
        case cmCancel:
        case cmYes:
        case cmNo:
          // When the dialog is not modal, the command stays uncleared for others to handle.
          if (state & sfModal) {
            endModal(event.message.command);
            clearEvent(event);
          }
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

bool TDialog::valid(ushort command) {
  // Cancelling skips the subviews' checks, so unfinished input cannot block it.
  if (command == cmCancel) return true;
  return TGroup::valid(command);
}
