// TStaticText: a fixed text in a dialog or window. "\n" starts a new line, long lines wrap at
// blanks, and what does not fit the view is cut off.
#pragma once

#include <string>
#include <vector>

#include "platform/tv/view.h"

class TStaticText : public TView {
 public:
  TStaticText(const TRect& bounds, const char* aText);

  void draw() override;
  TPalette& getPalette() const override;

  // The text shown (a derived class may make it up as it draws).
  virtual void getText(std::string& s) const;

  // The lines a text takes in a given width: broken at "\n", and wrapped before a word that
  // would pass the right edge (a word longer than the width is cut at the edge).
  static std::vector<std::string> wrap(const std::string& text, int width);

 protected:
  std::string text;
};
