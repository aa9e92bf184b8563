// The desktop: the group between the menu bar and the status line, drawn over a background.
#pragma once

#include "platform/tv/group.h"

class TBackground : public TView {
 public:
  TBackground(const TRect& bounds, char aPattern);
  void draw() override;
  TPalette& getPalette() const override;
  char pattern;
};

class TDeskTop : public TGroup {
 public:
  explicit TDeskTop(const TRect& bounds);
  static TBackground* initBackground(TRect r);
  static constexpr char defaultBkgrnd = '\xB0';
  TBackground* background = nullptr;
};
