// TButton: a push button with a title (its "~x~" letter is the hot key) that sends a command.
#pragma once

#include <string>

#include "platform/tv/view.h"

// Button flags.
inline constexpr ushort bfNormal = 0x00, bfDefault = 0x01;

// Broadcasts by which a focused button takes over, and gives back, the part of the default button.
inline constexpr ushort cmGrabDefault = 61, cmReleaseDefault = 62;

class TButton : public TView {
 public:
  // Puts command into the event queue (with the button as the info pointer) when pressed: by Space while focused, by its hot key (Alt and the letter; the letter
  // alone when the owner asks its other views after the focused one), by a mouse click, and by
  // the cmDefault broadcast (Enter in a dialog) while it is the default button.
  TButton(const TRect& bounds, const char* aTitle, ushort aCommand, ushort aFlags);

  void draw() override;
  void handleEvent(TEvent& event) override;
  void setState(ushort aState, bool enable) override;
  TPalette& getPalette() const override;

  virtual void press();
  void makeDefault(bool enable);

  const std::string& getTitle() const { return title; }
  ushort getCommand() const { return command; }
  bool isDefault() const { return amDefault; }

 protected:
  void drawState(bool down);

  std::string title;
  ushort command;
  ushort flags;
  bool amDefault;
};
