/*
 * Runs a window that behaves like a dialog and carries a scroll bar in its right frame column. Esc
 * and Enter are not acted on at once but put back in the event queue in another form, so Esc
 * returns through handleEvent as cmCancel and only then ends a modal run. The owner sets the bar's
 * position and range by command, while its page and arrow steps stay fixed.
 */
#include "app/kvdialog.h"

#include <cstdint>

#include "app/commands.h"
#include "platform/tv/palette.h"

namespace {
constexpr int kPageStep = 9;
constexpr int kArrowStep = 1;
}  // namespace

KVDialog::KVDialog(const TRect& bounds, const char* aTitle)
    : TWindowInit(&TWindow::initFrame), TWindow(bounds, aTitle, wnNoNumber) {
  growMode = 0;
  flags = wfMove | wfClose;
  // The right frame column from the fourth row down to the row above the bottom frame line,
  // worked out from the bounds as given (the window stands at its owner's origin).
  const TRect r(bounds.b.x - 1, bounds.a.y + 3, bounds.b.x, bounds.b.y - 1);
  scrollBar = new TScrollBar(r);
  insert(scrollBar);
  scrollBar->setParams(1, 1, 15, kPageStep, kArrowStep);
}

void KVDialog::handleEvent(TEvent& event) {
  if (event.what == evKeyDown) {
    if (event.keyDown.keyCode == kbEsc) {
      event.what = evCommand;
      event.message = MessageEvent{cmCancel, nullptr};
      putEvent(event);
      clearEvent(event);
    } else if (event.keyDown.keyCode == kbEnter) {
      event.what = evBroadcast;
      event.message = MessageEvent{cmDefault, nullptr};
      putEvent(event);
      clearEvent(event);
    }
  } else if (event.what == evCommand) {
    switch (event.message.command) {
      case cmOK:
      case cmCancel:
      case cmYes:
      case cmNo:
        // Outside a modal run these commands stay uncleared, so the window and its subviews still
        // receive them.
        if (state & sfModal) {
          endModal(event.message.command);
          clearEvent(event);
        }
        break;
      case cmSetScrollBar: {
        const auto* pair = static_cast<const std::int16_t*>(event.message.infoPtr);
        // The pair 3 and 20 gives position 3 in a range of 1 to 20; a null pointer leaves the bar
        // unchanged, but the event is consumed either way.
        if (pair != nullptr && scrollBar != nullptr) {
          scrollBar->setParams(pair[0], 1, pair[1], kPageStep, kArrowStep);
        }
        clearEvent(event);
        break;
      }
      default:
        break;
    }
  }
  TWindow::handleEvent(event);
}

bool KVDialog::valid(ushort command) {
  if (command == cmCancel) return true;
  return TGroup::valid(command);
}

TPalette& KVDialog::getPalette() const {
  static TPalette palette(cpDialog);
  return palette;
}
