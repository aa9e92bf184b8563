// TListViewer shows a range of items, one per line in one column, and lets the user move a focus
// bar over them (keys, mouse, its scroll bar). TListBox shows a collection of texts; TSortedListBox shows a
// sorted collection and moves the focus as the user types the start of an item (incremental
// search).
#pragma once

#include <cstdint>
#include <string>

#include "platform/tv/collection.h"
#include "platform/tv/scrollbar.h"
#include "platform/tv/view.h"

// Broadcast of a list viewer whose focused item was chosen (Space, double click).
inline constexpr ushort cmListItemSelected = 58;

class TListViewer : public TView {
 public:
  // The lists of this framework have one column: aNumCols is taken as 1 whatever it says.
  TListViewer(const TRect& bounds, ushort aNumCols, TScrollBar* aHScrollBar,
              TScrollBar* aVScrollBar);

  void changeBounds(const TRect& bounds) override;
  void draw() override;
  void handleEvent(TEvent& event) override;
  void setState(ushort aState, bool enable) override;
  TPalette& getPalette() const override;
  void shutDown() override;

  // Makes item the focused item and scrolls it into view.
  virtual void focusItem(int item);
  // The text of an item, at most maxLen characters, into dest (which holds maxLen + 1 bytes).
  virtual void getText(char* dest, int item, int maxLen);
  virtual bool isSelected(int item);
  // Broadcasts cmListItemSelected to the owner.
  virtual void selectItem(int item);
  // The number of items; the focused item stays within it.
  void setRange(int aRange);
  // focusItem with item kept within the range.
  void focusItemNum(int item);

  TScrollBar* hScrollBar;
  TScrollBar* vScrollBar;
  int numCols = 1;
  int topItem = 0;
  int focused = 0;
  int range = 0;

 private:
  // Keeps the focused item within the rows shown.
  void keepTopInRange();
};

// The record of a list box: its collection and the focused item.
struct TListBoxRec {
  TCollection* items = nullptr;
  std::uint16_t selection = 0;
};

class TListBox : public TListViewer {
 public:
  // One vertical scroll bar (or none).
  TListBox(const TRect& bounds, ushort aNumCols, TScrollBar* aScrollBar);

  std::size_t dataSize() override;
  void getData(void* rec) override;
  void setData(void* rec) override;
  // Items are terminated texts.
  void getText(char* dest, int item, int maxLen) override;
  // Shows another collection; the previous one is destroyed (TCollection::destroy). The focus
  // goes to the first item. The list box does not destroy its last collection when it goes
  // itself: whoever gave it one destroys it (or calls newList(nullptr) first).
  virtual void newList(TCollection* aList);
  TCollection* list() const { return items; }

 protected:
  TCollection* items = nullptr;
};

class TSortedListBox : public TListBox {
 public:
  TSortedListBox(const TRect& bounds, ushort aNumCols, TScrollBar* aScrollBar);

  // Typing the start of an item moves the focus to the first item that begins with what was
  // typed (letters that match nothing are swallowed); Backspace takes back the last letter.
  void handleEvent(TEvent& event) override;
  void newList(TCollection* aList) override;
  // The collection when it is a sorted one (searching needs that), else nullptr.
  TSortedCollection* list() const { return dynamic_cast<TSortedCollection*>(items); }

  // The search key of what was typed, for the collection's search(). The key must stay valid
  // until the next call.
  virtual const void* getKey(const char* s);

  // What has been typed so far.
  const std::string& searchText() const { return searchText_; }

 protected:
  // Shift flags of the key that began the current search.
  std::uint8_t shiftState = 0;

 private:
  // The first item whose key begins with text, or -1.
  int findPrefix(const std::string& text);
  std::string searchText_;
  int searchFocus_ = -1;  // the item the last search focused
};
