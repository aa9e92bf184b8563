// The copy and move screen: the main list (left) and the alternative list (right) side by
// side. F5 copies and F8 moves the channels marked in the focused list, or its current channel
// when none is marked, into the other list; a channel whose number is there already is
// overwritten, skipped or the whole operation cancelled, as the operator answers. Every change
// goes at once into the channel store, and the channel editor is refreshed after each F5 / F8.
//
// The file manager's Merge builds it over the whole desktop, runs it modally and destroys it
// when the operator leaves it with Esc.
#pragma once

#include <cstdint>
#include <string>

#include "chanstore/channelstore.h"
#include "platform/tv/group.h"
#include "platform/tv/scroller.h"
#include "platform/tv/window.h"

class TScrollBar;

// The channel rows of one list. Items are the list's channels in slot order (the occupied
// slots, which are slots 0 to n - 1 of a sorted list); the vertical scroll bar holds the
// position: 1 .. n, value = current item + 1 (all three 0 for an empty list).
class ListScroller : public TScroller {
 public:
  static constexpr int kRowWidth = 38;
  // An empty row of the channel columns.
  static constexpr const char* kBlankRow = "  \xB3    \xB3         \xB3         \xB3    \xB3  \xB3  ";

  ListScroller(const TRect& bounds, TScrollBar* aVScrollBar, std::int16_t aList);
  ~ListScroller() override;

  void draw() override;
  void handleEvent(TEvent& event) override;

  // Takes the list's channels afresh, sets the scroll bar and scrolls to the first item.
  void refresh();
  // Items shown (n).
  int itemCount() const { return count_; }
  // The slot of an item (-1 outside 0 .. n - 1).
  std::int16_t slotOf(int item) const;
  // The item the scroll bar points at (0 for an empty list).
  int current() const;
  bool isMarked(int item) const;
  void toggleMark(int item);
  void unmark(int item);
  void clearMarks();
  // The row of an item: its mark and its channel in the columns, 38 characters.
  std::string rowText(int item) const;

  std::int16_t list;
  std::int16_t topItem = 0;
  std::int16_t currentItem = 0;
  char marks[kChannelsPerList];
  std::int16_t markedCount = 0;

 private:
  void scrollToValue(int value);
  void scrollTo(int value) { TScroller::scrollTo(0, value); }

  std::int16_t count_ = 0;
  std::int16_t slots_[kChannelsPerList];
};

// One list's window: the column header, its rule, the channel rows and the scroll bar.
class ListWindow : public TWindow {
 public:
  ListWindow(const TRect& bounds, const char* aTitle, std::int16_t list);
  ~ListWindow() override;

  // cmCancel is always valid; everything else as the window says.
  bool valid(ushort command) override;
  // Draws the channel rows again.
  virtual void redraw();
  // Takes the list afresh (n, scroll bar) and shows its first item.
  void refresh();

  std::int16_t list() const { return scroller->list; }

  ListScroller* scroller = nullptr;
  TScrollBar* scrollBar = nullptr;
};

class ListBuffer : public TGroup {
 public:
  // The two windows over the left and the right half of bounds (the desktop's extent).
  explicit ListBuffer(const TRect& bounds);

  // Esc leaves, Tab and Shift-Tab go to the other window, F5 copies, F8 moves; everything
  // then goes on to the windows.
  void handleEvent(TEvent& event) override;
  // cmCancel is always valid; everything else as the group says.
  bool valid(ushort command) override;

  void copyChannels();
  void moveChannels();
  // Writes channel into the destination's list; false stops the operation.
  bool placeChannel(ListWindow* destination);

  // The window with the focus (the source of F5 and F8) and the other one.
  ListWindow* focusedWindow() const;
  ListWindow* otherWindow() const;

  ListWindow* mainWindow = nullptr;
  ListWindow* altWindow = nullptr;
  ChannelSlot channel;
  std::int16_t moving = 0;
  std::int16_t overwriteAll = 0;
  std::int16_t skipped = 0;

 private:
  void transfer(bool move);
  // Asks whether the channel may overwrite the one of the same number (cmOK overwrite, cmYes
  // all, cmNo skip, cmCancel stop).
  ushort askOverwrite();
};
