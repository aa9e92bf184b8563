// ChannelEditor: the "Channel List" window, a grid of 10 rows by 6 columns of fields over the
// 15 channel slots of the main list. It scrolls the rows over the slots, moves the focus
// between fields and rows, validates a field before the focus leaves it, gives new channels
// the standard settings, and carries the operations on whole channels (goto, copy, cut,
// paste, swap, the standard channel options dialog and the build information box).
#pragma once

#include <cstdint>

#include "app/kvdialog.h"
#include "chanstore/channelstore.h"

class NumberField;
class OptionField;

class ChannelEditor : public KVDialog, public ChannelStore {
 public:
  static constexpr int kRows = 10;
  static constexpr int kColumns = 6;

  ChannelEditor();

  void handleEvent(TEvent& event) override;

  // Validates the focused field (the channel column always passes); also before goto and swap.
  bool validateCurrent();

  // --- operations on whole channels
  void gotoChannel();
  void copyChannel();
  void cutChannel();
  void pasteChannel();
  void swapChannels();
  void standardOptionsDialog();
  void showBuildInfo();

  // --- the grid
  struct Cell {
    int column = 0;
    int row = 0;
  };
  // The field that has the focus (the current field while the window is not focused).
  Cell findFocus() const;
  // The channel number shown in a row (0 for none).
  int rowNumber(int row) const;
  // Shows the slots from `first` on in every row (allRows), or the focused row afresh.
  void refresh(bool allRows, int first);
  void bindNumberFields(int row, std::int16_t s);
  void scrollTo(int slot);
  void rememberTop();
  void nextField(bool forward);
  void moveRow(bool up);
  bool checkRow(int row);

  NumberField* numberField(int column, int row) const { return numbers[column][row]; }
  OptionField* optionField(int column, int row) const { return opts[column - 3][row]; }
  TView* field(int column, int row) const;
  void focusField(int column, int row);

  std::int16_t copiedNumber = 0;
  ChannelSlot copyBuffer;
  std::int16_t topSlot = 0;
  std::int16_t focusedSlot = 0;

 private:
  // Validation of the focused field as Tab does it: before Tab, Shift-Tab, a click or a key
  // moves the focus elsewhere.
  bool focusedFieldLetsGo(const Cell& f);
  // Sorts the main list; a change of order is shown at once by a full refresh.
  void sortAndRefresh();
  // Gives a listed channel the standard settings and shows them in its row.
  void giveStandardSettings(std::int16_t s);
  // Whether a slot holds any option text (sideband, emergency or selcall). Only a channel
  // without any is new: the texts of a loaded channel (an emergency or selcall option with no
  // sideband, as the 5720 keeps them) or those the operator chose stay.
  static bool holdsOptionText(std::int16_t s);
  // In the Tx/Rx and Rx columns: the channel of the focused row gets the standard settings
  // when it is new. sortFirst: the list is sorted first, and the focus follows the channel.
  void standardSettingsForNewChannel(const Cell& f, bool sortFirst);
  void setScrollBar(int value, int maximum);

  // --- the phases of handleEvent
  // Home, End, PgUp and PgDn: the keys that jump to another row.
  static bool isRowJump(ushort key);
  // Whether an event takes the focus to another field or row: a click on another field of the
  // grid or on the scroll bar, or a row jump.
  bool leavesFocusedField(TEvent& event);
  // The commands the editor answers; false for any other command.
  bool runCommand(ushort command, const Cell& f);
  // The keys that end in the editor (Tab, Shift-Tab, Enter and the operations on whole
  // channels); false for any other key.
  bool runKey(ushort key, const Cell& f);
  // Home, End, PgUp and PgDn scroll the rows and move the focus; other keys do nothing here.
  void jumpRows(ushort key);
  // The scroll bar moved: one row up or down as Up and Down, further as PgUp and PgDn.
  void followScrollBar();
  // Space (the list sorted first), a digit and the notifications whose number has a digit as
  // its low byte (a field's cmReceivedFocus, the scroll bar's cmScrollBarChanged) give a new
  // channel in the focused row the standard settings.
  void offerStandardSettings(ushort word, const Cell& f);
  // Up or Down that the field let go: the focus leaves the row only when checkRow passes.
  void leaveRow(TEvent& event, const Cell& f);
  // Tab and cmNextField: an empty Tx/Rx field becomes "Inhibit" as it is left forward.
  void nextFieldForward(const Cell& f);
  // PgDn and a scroll-bar jump down: the list shown from slot, the focus on the first empty
  // row of a short list or else on the top row, and the scroll bar set to match.
  void jumpDownTo(int slot);
  // PgUp and a scroll-bar jump up: the list shown from slot, the focus on the top row.
  void jumpUpTo(int slot);
  // An Rx field that shows nothing because its Rx repeats Tx/Rx keeps repeating it when the
  // Tx/Rx frequency changes.
  void keepBlankRxWithTx();
  // A small dialog with a two-character input line: the number typed, or -1 for Cancel.
  int askNumber(const char* title, const TRect& bounds, ushort helpContext, const char* prompt,
                const TRect& okBounds, const TRect& cancelBounds, const TRect& lineBounds);

  NumberField* numbers[3][kRows] = {};
  OptionField* opts[3][kRows] = {};
};
