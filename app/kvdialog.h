// KVDialog: the program's dialog-like window. It looks like a dialog, owns a vertical scroll
// bar that its owner sets with cmSetScrollBar, and handles Esc, Enter and the closing commands
// before its subviews see them, so the focused subview never receives Esc or Enter as keys.
#pragma once

#include "platform/tv/scrollbar.h"
#include "platform/tv/window.h"

class KVDialog : public TWindow {
 public:
  KVDialog(const TRect& bounds, const char* aTitle);

  // Esc posts cmCancel, Enter broadcasts cmDefault; cmOK, cmCancel, cmYes and cmNo end a modal
  // window; cmSetScrollBar (info: the new value and the new maximum, two 16-bit integers)
  // sets the scroll bar. Then the window's own handling.
  void handleEvent(TEvent& event) override;
  // cmCancel is always valid; other commands as the subviews say.
  bool valid(ushort command) override;
  TPalette& getPalette() const override;
  virtual const char* streamableName() const { return "KVDialog"; }

  TScrollBar* scrollBar = nullptr;
};
