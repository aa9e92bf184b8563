// TScrollBar: a vertical bar (one column wide) or a horizontal one, with an arrow at each end, a
// page area and a thumb that shows value between minVal and maxVal. Whenever its value changes it
// broadcasts cmScrollBarChanged to its owner (with itself as the info pointer); a mouse press on it
// first broadcasts cmScrollBarClicked. Arrows step by arStep, the page area by pgStep (repeating
// while the button is held), the thumb can be dragged. Keys reach it as a post-process view.
#pragma once

#include "platform/tv/view.h"

// Parts of a scroll bar.
inline constexpr int sbLeftArrow = 0, sbRightArrow = 1, sbPageLeft = 2, sbPageRight = 3,
                     sbUpArrow = 4, sbDownArrow = 5, sbPageUp = 6, sbPageDown = 7,
                     sbIndicator = 8;

class TScrollBar : public TView {
 public:
  explicit TScrollBar(const TRect& bounds);

  void draw() override;
  void handleEvent(TEvent& event) override;
  TPalette& getPalette() const override;

  // Broadcasts cmScrollBarChanged to the owner.
  virtual void scrollDraw();
  // The change of value for a part (an arrow or a page area).
  virtual int scrollStep(int part);

  // The maximum is raised to the minimum when below it and the value is kept within the range.
  // The bar redraws when value or range changed and broadcasts when the value changed.
  void setParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep);
  void setRange(int aMin, int aMax);
  void setStep(int aPgStep, int aArStep);
  void setValue(int aValue);

  bool isVertical() const { return size.x == 1; }
  // Position of the thumb (1 .. length - 2).
  int thumbPos() const;

  int value = 0;
  int minVal = 0;
  int maxVal = 0;
  int pgStep = 1;
  int arStep = 1;

 private:
  int length() const;                   // cells along the bar (at least 3)
  int partAt(TPoint local) const;       // -1 off the bar
  void dragThumb(TEvent& event);
  char chars_[5];
};
