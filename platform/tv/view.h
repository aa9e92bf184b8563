// TView: a rectangle of the screen that draws itself and answers events. Views live in groups
// (TGroup), which own them.
//
// Drawing goes straight into the cell screen (scr::screen()) and only where the view can be
// seen: inside every owner, not under a view in front of it (later in the owner's front-to-back
// order), and only once the view is inserted up to the application. A cell under the shadow of
// a view in front gets shadowAttr. The screen is shown, and the cursor placed at the focused
// view's cursor, whenever the program waits for input.
#pragma once

#include <cstdint>

#include "platform/tv/commandset.h"
#include "platform/tv/drawbuffer.h"
#include "platform/tv/event.h"
#include "platform/tv/geometry.h"
#include "platform/tv/object.h"
#include "platform/tv/palette.h"

class TGroup;

// State flags (TView::state).
inline constexpr ushort sfVisible = 0x0001, sfCursorVis = 0x0002, sfCursorIns = 0x0004,
                        sfShadow = 0x0008, sfActive = 0x0010, sfSelected = 0x0020,
                        sfFocused = 0x0040, sfDragging = 0x0080, sfDisabled = 0x0100,
                        sfModal = 0x0200, sfDefault = 0x0400, sfExposed = 0x0800;

// Option flags (TView::options).
inline constexpr ushort ofSelectable = 0x0001, ofTopSelect = 0x0002, ofFirstClick = 0x0004,
                        ofFramed = 0x0008, ofPreProcess = 0x0010, ofPostProcess = 0x0020,
                        ofBuffered = 0x0040, ofTileable = 0x0080, ofCenterX = 0x0100,
                        ofCenterY = 0x0200, ofCentered = 0x0300, ofValidate = 0x0400;

// Grow modes (TView::growMode): which edges follow the owner's bottom right corner.
inline constexpr uchar gfGrowLoX = 0x01, gfGrowLoY = 0x02, gfGrowHiX = 0x04, gfGrowHiY = 0x08,
                       gfGrowAll = 0x0F, gfGrowRel = 0x10;

// Drag modes (TView::dragMode).
inline constexpr uchar dmDragMove = 0x01, dmDragGrow = 0x02, dmLimitLoX = 0x10, dmLimitLoY = 0x20,
                       dmLimitHiX = 0x40, dmLimitHiY = 0x80, dmLimitAll = 0xF0;

class TView : public TObject {
 public:
  explicit TView(const TRect& bounds);
  ~TView() override;
  TView(const TView&) = delete;
  TView& operator=(const TView&) = delete;

  // Leaves the owner (hiding first).
  void shutDown() override;

  // --- geometry
  TRect getBounds() const;   // in the owner's coordinates
  TRect getExtent() const;   // (0, 0, size.x, size.y)
  TRect getClipRect() const; // the part of the extent inside every owner
  void locate(TRect& bounds);  // moves and sizes within sizeLimits, redrawing what changed
  virtual void changeBounds(const TRect& bounds);
  virtual void calcBounds(TRect& bounds, TPoint delta);  // follows an owner that grew by delta
  virtual void sizeLimits(TPoint& min, TPoint& max);
  void setBounds(const TRect& bounds);
  void moveTo(int x, int y);
  void growTo(int x, int y);
  TPoint makeGlobal(TPoint source) const;
  TPoint makeLocal(TPoint source) const;
  bool mouseInView(TPoint mouse) const;
  bool containsMouse(const TEvent& event) const;
  // Lets the user move (dmDragMove) or size (dmDragGrow) the view with the mouse held down or
  // with the arrow keys, within limits (owner coordinates).
  virtual void dragView(TEvent& event, uchar mode, TRect& limits, TPoint minSize, TPoint maxSize);

  // --- drawing
  virtual void draw();
  void drawView();        // draws the view (and its shadow) when it is exposed
  bool exposed() const;   // visible, inserted up to the application, not empty
  void hide();
  void show();
  void writeBuf(int x, int y, int w, int h, const ushort* buf);
  void writeBuf(int x, int y, int w, int h, const TDrawBuffer& b);
  void writeLine(int x, int y, int w, int h, const ushort* buf);
  void writeLine(int x, int y, int w, int h, const TDrawBuffer& b);
  void writeChar(int x, int y, char c, uchar color, int count);
  void writeStr(int x, int y, const char* str, uchar color);
  // The palette of the view (empty: colour numbers pass to the owner unchanged).
  virtual TPalette& getPalette() const;
  // Two colour numbers (low byte and high byte) mapped through the palettes to attributes.
  ushort getColor(ushort color);
  uchar mapColor(uchar color);

  // --- cursor
  void setCursor(int x, int y);
  void showCursor();
  void hideCursor();
  void normalCursor();
  void blockCursor();
  // Puts the screen cursor where the focused view wants it (or hides it).
  static void resetCursor();

  // --- state
  virtual void setState(ushort aState, bool enable);
  bool getState(ushort aState) const { return (state & aState) == aState; }
  void select();
  bool focus();
  void makeFirst();                  // to the front of the owner's views
  void putInFrontOf(TView* target);  // in front of target (nullptr: to the back)
  TView* nextView() const;           // the next view in the owner's insertion order, or nullptr
  TView* prevView() const;
  TView* TopView();                  // the innermost view in a modal state

  // --- events
  virtual void handleEvent(TEvent& event);
  virtual void getEvent(TEvent& event);
  virtual void putEvent(TEvent& event);
  void clearEvent(TEvent& event);
  // Waits for a mouse event of a kind in mask; false when the button was released.
  bool mouseEvent(TEvent& event, ushort mask);
  void keyEvent(TEvent& event);
  virtual void endModal(ushort command);
  virtual ushort execute();
  virtual bool valid(ushort command);
  virtual ushort getHelpCtx();

  // --- data record
  virtual std::size_t dataSize();
  virtual void getData(void* rec);
  virtual void setData(void* rec);

  // --- commands
  static bool commandEnabled(ushort command);
  static void enableCommand(ushort command);
  static void disableCommand(ushort command);
  static void enableCommands(const TCommandSet& commands);
  static void disableCommands(const TCommandSet& commands);
  static void getCommands(TCommandSet& commands);
  static void setCommands(const TCommandSet& commands);

  TGroup* owner = nullptr;
  TPoint origin;
  TPoint size;
  TPoint cursor;
  uchar growMode = 0;
  uchar dragMode = dmLimitLoY;
  ushort helpCtx = hcNoContext;
  ushort state = sfVisible;
  ushort options = 0;
  ushort eventMask = evMouseDown | evKeyDown | evCommand;

  // Look of the whole program.
  static bool showMarkers;      // mark selected controls by characters (for monochrome screens)
  static TPoint shadowSize;     // size of window shadows; (0, 0) switches them off
  static uchar shadowAttr;      // attribute of the cells under a shadow
  static uchar errorAttr;       // attribute of a colour number that a palette cannot map
  static TCommandSet curCommandSet;
  static bool commandSetChanged;
  static TView* TheTopView;     // the view in the innermost modal state

 private:
  friend class TGroup;
  void writeCells(int x, int y, int w, const ushort* cells);
  void drawShadow();
};
