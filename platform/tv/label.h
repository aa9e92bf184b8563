// TLabel: the caption of another view. Its "~x~" letter (with Alt, or alone when the owner asks
// its views after the focused one) and a click on it focus the linked view; it lights up while
// the linked view has the focus. A hidden label does nothing.
#pragma once

#include "platform/tv/stattext.h"

class TLabel : public TStaticText {
 public:
  TLabel(const TRect& bounds, const char* aText, TView* aLink);

  void draw() override;
  void handleEvent(TEvent& event) override;
  TPalette& getPalette() const override;
  void shutDown() override;

  TView* getLink() const { return link; }
  bool isLight() const { return light; }

 protected:
  void focusLink(TEvent& event);

  TView* link;
  bool light = false;
};
