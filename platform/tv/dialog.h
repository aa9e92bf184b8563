// Dialogs: grey windows that can be moved and closed. Esc posts cmCancel, Enter broadcasts
// cmDefault (to the default button); cmOK, cmCancel, cmYes and cmNo end a modal dialog.
#pragma once

#include "platform/tv/window.h"

inline constexpr int dpBlueDialog = 0, dpCyanDialog = 1, dpGrayDialog = 2;

class TDialog : public TWindow {
 public:
  TDialog(const TRect& bounds, const char* aTitle);
  TPalette& getPalette() const override;
  void handleEvent(TEvent& event) override;
  // cmCancel is always valid; other commands as the subviews say.
  bool valid(ushort command) override;
};
