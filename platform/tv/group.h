// TGroup: a view made of subviews, which it owns. Subviews are kept in insertion order, which is
// the Tab order and the order of the data record; a view inserted later lies in front of those
// inserted before it (makeFirst and putInFrontOf change the front-to-back order only).
#pragma once

#include <functional>
#include <vector>

#include "platform/tv/view.h"

// Modes of setCurrent.
enum selectMode { normalSelect, enterSelect, leaveSelect };
// Phases of the dispatch of a focused event.
enum phaseType { phFocused, phPreProcess, phPostProcess };

class TGroup : public TView {
 public:
  explicit TGroup(const TRect& bounds);
  ~TGroup() override;

  // Destroys every subview, then leaves the owner.
  void shutDown() override;

  // Inserts p in front of the other subviews and draws it. A selectable, visible view becomes
  // the current view (so after a dialog is built the last control inserted is current;
  // selectNext(false) then moves to the first).
  void insert(TView* p);
  // Inserts p just behind target in the front-to-back order (insertion order: at the end).
  void insertBefore(TView* p, TView* target);
  // Takes p out (hiding it first); p is not deleted.
  void remove(TView* p);
  // Shuts p down (which removes it) and deletes it.
  void destroy(TView* p) { TObject::destroy(p); }

  // Subviews in insertion order.
  const std::vector<TView*>& subviews() const { return list_; }
  TView* first() const { return list_.empty() ? nullptr : list_.front(); }
  // Calls f for every subview in insertion order.
  void forEach(const std::function<void(TView*)>& f);
  // The first subview in insertion order for which f holds.
  TView* firstThat(const std::function<bool(TView*)>& f);
  // The frontmost visible subview that contains the point (owner coordinates of the subviews).
  TView* viewAt(TPoint p);

  // Focus.
  TView* current = nullptr;
  void setCurrent(TView* p, selectMode mode);
  void resetCurrent();
  // Moves the focus to the next selectable subview in insertion order (forwards false, as Tab
  // does) or to the previous one (forwards true, as Shift-Tab does), wrapping around.
  void selectNext(bool forwards);
  bool focusNext(bool forwards);
  void setState(ushort aState, bool enable) override;

  // Events: positional events go to the frontmost subview under the mouse; key and command
  // events to the subviews with ofPreProcess, then the current subview, then the subviews with
  // ofPostProcess; broadcasts (and everything else) to every subview until one clears it.
  void handleEvent(TEvent& event) override;
  phaseType phase = phFocused;

  // Modal execution.
  ushort execView(TView* p);
  ushort execute() override;
  void endModal(ushort command) override;
  virtual void eventError(TEvent& event);
  ushort endState = 0;

  bool valid(ushort command) override;
  ushort getHelpCtx() override;

  void draw() override;
  void redraw();  // draws every subview
  void changeBounds(const TRect& bounds) override;

  // Data: the subviews' records one after the other in insertion order (hidden views too).
  std::size_t dataSize() override;
  void getData(void* rec) override;
  void setData(void* rec) override;

  // Front-to-back order (back first) used by drawing and occlusion.
  const std::vector<TView*>& zOrder() const { return z_; }

 private:
  friend class TView;
  void removeView(TView* p);
  void doHandleEvent(TView* p, TEvent& event);
  std::vector<TView*> list_;  // insertion order
  std::vector<TView*> z_;     // back to front
};
