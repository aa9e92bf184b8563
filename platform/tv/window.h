// Windows: a group with a frame that shows the title, the window number and the icons its flags
// ask for; the frame is drawn double when the window is active, single when it is not.
#pragma once

#include <string>

#include "platform/tv/group.h"

// Window flags.
inline constexpr uchar wfMove = 0x01, wfGrow = 0x02, wfClose = 0x04, wfZoom = 0x08;
// Window palettes.
inline constexpr int wpBlueWindow = 0, wpCyanWindow = 1, wpGrayWindow = 2;
inline constexpr short wnNoNumber = 0;

class TFrame : public TView {
 public:
  explicit TFrame(const TRect& bounds);
  void draw() override;
  TPalette& getPalette() const override;
  // Close icon, zoom icon (or a double click on the top line), moving by the top line, sizing by
  // the bottom right corner.
  void handleEvent(TEvent& event) override;
  void setState(ushort aState, bool enable) override;
};

// Carries the function that creates a window's frame. It is a virtual base: the most derived
// window class may name it, for example MyWin() : TWindowInit(&MyWin::initFrame), TWindow(...).
class TWindowInit {
 public:
  using FrameFn = TFrame* (*)(TRect);
  TWindowInit();
  explicit TWindowInit(FrameFn cFrame) : createFrame(cFrame) {}
  virtual ~TWindowInit() = default;

 protected:
  FrameFn createFrame;
};

class TWindow : public TGroup, public virtual TWindowInit {
 public:
  TWindow(const TRect& bounds, const char* aTitle, short aNumber);
  void shutDown() override;

  // Closes the window (destroying it) when valid(cmClose) agrees.
  virtual void close();
  virtual const char* getTitle(int maxSize);
  TPalette& getPalette() const override;
  // cmClose (close, or cmCancel when modal), cmZoom, Tab and Shift-Tab between the subviews.
  void handleEvent(TEvent& event) override;
  void setState(ushort aState, bool enable) override;
  void sizeLimits(TPoint& min, TPoint& max) override;
  virtual void zoom();
  static TFrame* initFrame(TRect r);

  uchar flags = wfMove | wfGrow | wfClose | wfZoom;
  TRect zoomRect;
  short number;
  int palette = wpBlueWindow;
  TFrame* frame = nullptr;
  std::string title;

  static constexpr TPoint minWinSize{16, 6};
};
