/*
 * Builds the grid and keeps it in step with the main list: row r shows slot topSlot + r, and
 * refresh rebinds the fields whenever the top slot or the order changes. Events enter through
 * handleEvent, which notes the focused cell, lets the field veto a departure, runs commands and
 * keys, and passes the event on to KVDialog before it handles Up and Down and blank Rx fields.
 * Fields keep slot indices, so a change of order must be followed by a refresh before they are
 * used again.
 */
#include "app/channel_editor.h"

#include <cctype>
#include <cstring>
#include <string>

#include "app/commands.h"
#include "app/editor_bell.h"
#include "app/number_field.h"
#include "app/option_field.h"
#include "platform/tv/msgbox.h"
#include "platform/tv/stattext.h"
#include "platform/tv/tvkeys.h"

namespace {

constexpr const char* kHeading5860 = "Ch   Tx/Rx (kHz)  Rx       SB  Sel  Channel comment";
constexpr const char* kHeading5720 = "Ch   Tx/Rx (kHz)  Rx      OptE Sel  Channel comment";

// The rule under the heading: a horizontal line with crosses and tees under the column gaps.
std::string headingRule() {
  std::string rule(73, '\xC4');
  // The positions count characters from 1, so 4 stands for index 3.
  for (int at : {4, 26, 31, 35}) rule[std::size_t(at - 1)] = '\xC5';
  rule[15 - 1] = '\xC1';
  rule[54 - 1] = '\xC2';
  return rule;
}

// The callers pass two or three short texts, which must fit the fixed array of OptionSet. A longer
// text is cut to the size of its entry less one.
OptionSet optionSet(std::initializer_list<const char*> texts) {
  OptionSet set;
  for (const char* t : texts) {
    std::strncpy(set.texts[set.count], t, sizeof set.texts[0] - 1);
    ++set.count;
  }
  return set;
}

// The decimal value at the start of a text (leading spaces skipped; 0 when no digit).
int leadingDigits(const char* s) {
  while (*s == ' ') ++s;
  // The limit stops the loop once v has six digits, so a long run of digits cannot overflow:
  // "1234567" gives 123456. Text that starts with a letter, such as "Inhibit", gives 0.
  int v = 0;
  while (std::isdigit(static_cast<unsigned char>(*s)) && v < 100000) v = v * 10 + (*s++ - '0');
  return v;
}

}  // namespace

// The model is asked once, so that the heading and the fourth column agree. Row 0 lies at y 3 and
// row 9 at y 12, just above the bottom frame of the 14-line window.
ChannelEditor::ChannelEditor()
    : TWindowInit(&TWindow::initFrame), KVDialog(TRect(0, 0, 80, 14), "Channel List"), ChannelStore() {
  setState(sfShadow, false);
  flags = 0;
  const bool export5860 = isExportModel();
  insert(new TStaticText(TRect(1, 1, 79, 2), export5860 ? kHeading5860 : kHeading5720));
  insert(new TStaticText(TRect(1, 2, 79, 3), headingRule().c_str()));

  for (int r = 0; r < kRows; ++r) {
    const int y = 3 + r;
    const auto s = static_cast<std::int16_t>(r);
    // At first each row is bound to the slot of its own number; refresh binds it to others later.
    auto* ch = new NumberField(&ChannelStore::setNumber, &ChannelStore::getNumber, s,
                               &ChannelStore::isUniqueNumber, TRect(1, y, 6, y + 1), 3, 15, 0);
    ch->helpCtx = hcChannelNumberField;
    auto* tx = new NumberField(&ChannelStore::setTx, &ChannelStore::getTx, s, TRect(5, y, 17, y + 1),
                               10, 24000, 2000, true);
    tx->helpCtx = hcTxField;
    auto* rx = new NumberField(&ChannelStore::setRx, &ChannelStore::getRx, s,
                               TRect(16, y, 29, y + 1), 10, 30000, 250, false);
    rx->helpCtx = hcRxField;
    OptionField* opt;
    // The fourth column edits the sideband on the export model and the emergency option otherwise.
    // Both land in opts[0], so the rest of the editor need not know the model.
    if (export5860) {
      opt = new OptionField(&ChannelStore::setSideband, &ChannelStore::getSideband,
                            optionSet({"L", "U", "LU"}), true, true, s, TRect(27, y, 32, y + 1), 3);
      opt->helpCtx = hcSidebandField;
    } else {
      opt = new OptionField(&ChannelStore::setEmergency, &ChannelStore::getEmergency,
                            optionSet({"E", " "}), false, true, s, TRect(27, y, 32, y + 1), 2);
      opt->helpCtx = hcEmergencyField;
    }
    auto* sel = new OptionField(&ChannelStore::setSelcall, &ChannelStore::getSelcall,
                                optionSet({" ", "S"}), false, true, s, TRect(32, y, 38, y + 1), 3);
    sel->helpCtx = hcSelcallField;
    // The comment field holds as many characters as a slot's comment (19), so that a comment
    // read from a file or a transceiver is shown whole and written back as it was.
    auto* comment = new OptionField(&ChannelStore::setComment, &ChannelStore::getComment,
                                    OptionSet{}, false, false, s, TRect(35, y, 78, y + 1),
                                    int(sizeof(ChannelSlot::comment)));
    comment->helpCtx = hcCommentField;
    // Columns 0 to 2 are kept in numbers and columns 3 to 5 in opts; field() depends on this
    // split. The window owns the inserted views, and the arrays only point to them.
    numbers[0][r] = ch;
    numbers[1][r] = tx;
    numbers[2][r] = rx;
    opts[0][r] = opt;
    opts[1][r] = sel;
    opts[2][r] = comment;
    for (TView* v : {static_cast<TView*>(ch), static_cast<TView*>(tx), static_cast<TView*>(rx),
                     static_cast<TView*>(opt), static_cast<TView*>(sel), static_cast<TView*>(comment)}) {
      insert(v);
    }
  }

  focusField(0, 0);
  getSlot(copyBuffer, 0, 0);
  // This needs all rows in place, because it reads the slot of the first number field and then
  // rebinds every row.
  rememberTop();
  topSlot = focusedSlot = 0;
  copiedNumber = 0;
}

TView* ChannelEditor::field(int column, int row) const {
  if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return nullptr;
  if (column < 3) return numbers[column][row];
  // Column 4, for example, is opts[1].
  return opts[column - 3][row];
}

void ChannelEditor::focusField(int column, int row) {
  if (TView* v = field(column, row)) v->select();
}

// When no field carries the mark the answer is the top left cell, so callers always get a cell
// inside the grid.
ChannelEditor::Cell ChannelEditor::findFocus() const {
  // While the window has the focus, the focused field; otherwise the one that will get it.
  const ushort mark = (state & sfFocused) ? sfFocused : sfSelected;
  for (int c = 0; c < kColumns; ++c) {
    for (int r = 0; r < kRows; ++r) {
      const TView* v = field(c, r);
      if (v != nullptr && (v->state & mark) == mark) return Cell{c, r};
    }
  }
  return Cell{0, 0};
}

// Reads the text on the screen and not the store, so a number still being typed counts already.
int ChannelEditor::rowNumber(int row) const {
  if (row < 0 || row >= kRows) return 0;
  return leadingDigits(numbers[0][row]->data);
}

// The pair lives on the stack, so the event is handled at once and not queued. It goes straight to
// KVDialog, past this class's own event phases.
void ChannelEditor::setScrollBar(int value, int maximum) {
  std::int16_t pair[2] = {static_cast<std::int16_t>(value), static_cast<std::int16_t>(maximum)};
  TEvent e;
  e.what = evCommand;
  e.message = MessageEvent{cmSetScrollBar, pair};
  KVDialog::handleEvent(e);
}

// Both 0 and 0xFFFF count as no frequency. Equal Tx and Rx, say 5000 and 5000, set the last flag
// of the Rx field; a Tx without a frequency beside an Rx of 5000 sets the middle flag of the Tx
// field.
void ChannelEditor::bindNumberFields(int row, std::int16_t s) {
  ChannelFrequency tx, rx;
  getTx(s, 0, tx);
  getRx(s, 0, rx);
  numbers[0][row]->rebind(s, false, false);
  numbers[2][row]->rebind(s, false, rx == tx);
  const bool txNone = tx.kHz == 0xFFFF || tx.kHz == 0;
  const bool rxNone = rx.kHz == 0xFFFF || rx.kHz == 0;
  numbers[1][row]->rebind(s, txNone && !rxNone, false);
}

void ChannelEditor::refresh(bool allRows, int first) {
  const int count = countChannels(0);
  const Cell focus = findFocus();
  if (allRows) {
    // A list shorter than the grid is shown from slot 0, whatever the caller asked for.
    if (count < 10) first = 0;
    topSlot = static_cast<std::int16_t>(first);
  }
  // Every row shows its own slot, topSlot + row; a single-row refresh touches no other row.
  const int fromRow = allRows ? 0 : focus.row;
  const int toRow = allRows ? kRows - 1 : focus.row;
  for (int r = fromRow; r <= toRow; ++r) {
    int s = topSlot + r;
    if (s < 0) s = 0;
    // Rows past the end share the spare slot: with topSlot 9, rows 6 to 9 all show slot 15.
    if (s >= kChannelsPerList) s = kChannelsPerList;  // the spare slot
    const auto slot = static_cast<std::int16_t>(s);
    std::int16_t n = 0;
    getNumber(slot, 0, n);
    // Number 0 marks a slot without a channel.
    if (s < kChannelsPerList && n != 0) {
      bindNumberFields(r, slot);
    } else {
      // Only an empty slot is cleared, and without marking the list.
      clearSlot(0, slot, false);
      for (int c = 0; c < 3; ++c) numbers[c][r]->rebind(slot, false, false);
    }
    for (int c = 0; c < 3; ++c) opts[c][r]->setSlot(slot);
  }
  if (allRows) {
    // The bar counts from 1 and has one position more than there are channels, for the empty row
    // after them. With 4 channels and the focus in row 4 of an unscrolled list, value and maximum
    // are both 5.
    int value = focus.row + first + 1;
    const int maximum = count + 1;
    if (value == 0) value = 1;
    if (value > maximum) value = maximum;
    setScrollBar(value, maximum);
  }
}

void ChannelEditor::scrollTo(int slot) {
  const int count = countChannels(0);
  if (slot < 0) slot = 0;
  // Paging past the end stops at the last channel: slot 13 of a list of 12 becomes 11. An empty
  // list gives -1 here, which refresh turns into 0.
  if (slot >= count) slot = count - 1;
  topSlot = static_cast<std::int16_t>(slot);
  sortList(0);
  refresh(true, slot);
}

// Takes the top slot from the binding of the first row, then sorts and redraws even when the order
// did not change.
void ChannelEditor::rememberTop() {
  topSlot = numbers[0][0]->slot;
  sortList(0);
  refresh(true, topSlot);
}

void ChannelEditor::sortAndRefresh() {
  // The fields are rebound only when sortList reports a new order.
  if (sortList(0)) refresh(true, topSlot);
}

void ChannelEditor::giveStandardSettings(std::int16_t s) {
  applyStandardSettings(0, s);
  // The store changes even when the slot is scrolled out of view; only a visible row reloads its
  // fields. The slot is compared as well, because rows past the end are bound to the spare slot.
  const int r = s - topSlot;
  if (r >= 0 && r < kRows) {
    for (int c = 0; c < 3; ++c) {
      if (opts[c][r]->slot == s) opts[c][r]->load();
    }
  }
}

bool ChannelEditor::holdsOptionText(std::int16_t s) {
  char sideband[sizeof(ChannelSlot::sideband)] = {};
  char emergency[sizeof(ChannelSlot::emergency)] = {};
  char selcall[sizeof(ChannelSlot::selcall)] = {};
  getSideband(s, 0, sideband);
  getEmergency(s, 0, emergency);
  getSelcall(s, 0, selcall);
  // Only a leading NUL counts as no text, so a stored blank is text too.
  return sideband[0] != '\0' || emergency[0] != '\0' || selcall[0] != '\0';
}

void ChannelEditor::standardSettingsForNewChannel(const Cell& f, bool sortFirst) {
  if (f.column != 1 && f.column != 2) return;
  // A row without a channel number gets no standard settings.
  const int n = rowNumber(f.row);
  if (n == 0) return;
  bool found = false;
  std::int16_t s = findChannel(static_cast<std::uint16_t>(n), found, false, 1);
  if (!found || holdsOptionText(s)) return;
  if (sortFirst && sortList(0)) {
    // The sort may have moved the channel, so the old slot index is void and the channel is looked
    // up again by its number.
    refresh(true, topSlot);
    // The edited channel may have moved: the focus follows it.
    s = findChannel(static_cast<std::uint16_t>(n), found, false, 1);
    if (s - topSlot >= 0 && s - topSlot < kRows) focusField(f.column, s - topSlot);
  }
  giveStandardSettings(s);
}

// If Tx goes from 4000 to 5000 while the blank Rx still holds 4000, Rx becomes 5000. An Rx of
// 0xFFFF stays as it is, and a pair that already matches is not written again.
void ChannelEditor::keepBlankRxWithTx() {
  for (int r = 0; r < kRows; ++r) {
    const NumberField* rxField = numbers[2][r];
    if (!rxField->blank) continue;
    ChannelFrequency tx, rx;
    getTx(rxField->slot, 0, tx);
    getRx(rxField->slot, 0, rx);
    if (rx.kHz != 0xFFFF && !(rx == tx)) setRx(rxField->slot, 0, tx);
  }
}

void ChannelEditor::nextField(bool forward) {
  const Cell f = findFocus();
  // The verdict is taken before the reload, which replaces the text that was checked.
  const bool ok = focusedFieldLetsGo(f);
  // A number field shows its value as stored, whether or not it may be left.
  if (f.column < 3) numbers[f.column][f.row]->reload();
  if (!ok) return;
  if (forward) {
    if (f.column == 5) {
      // Going forward never enters a row without a channel number and never scrolls; it sounds the
      // bell instead.
      if (f.row < kRows - 1 && rowNumber(f.row + 1) != 0) {
        focusField(0, f.row + 1);
      } else {
        soundBell();
      }
    } else {
      focusField(f.column + 1, f.row);
    }
  } else {
    if (f.column == 0) {
      if (f.row > 0) {
        focusField(5, f.row - 1);
      } else {
        soundBell();
      }
    } else {
      focusField(f.column - 1, f.row);
    }
  }
}

// Works from focusedSlot, which handleEvent sets on entry, so topSlot and the focus must still
// match it.
void ChannelEditor::moveRow(bool up) {
  const Cell f = findFocus();
  const int count = countChannels(0);
  int target = f.row;
  if (up) {
    if (f.row > 0) {
      target = f.row - 1;
    } else {
      // On the top row the list scrolls under the focus; scrollTo holds the slot at 0 when there
      // is nothing above.
      scrollTo(topSlot - 1);
      target = 0;
    }
  } else if (focusedSlot < 14 && focusedSlot < count) {
    // The focus may go one row past the last channel, to enter a new one: with 4 channels it moves
    // from slot 3 to slot 4, and from there the bell sounds. Slot 14 is the last that can be
    // reached.
    if (f.row < kRows - 1) {
      target = f.row + 1;
    } else {
      scrollTo(topSlot + 1);
      target = kRows - 1;
    }
  } else if (focusedSlot >= 14) {
    messageBox(mfError, "No more space for channels in transceiver. (Currently maximum of %d)",
               count);
    const Cell now = findFocus();
    // If the box leaves the focus on a row without a number, it goes back one row.
    if (now.row != 0 && rowNumber(now.row) == 0) focusField(now.column, now.row - 1);
    return;
  } else {
    soundBell();
    return;
  }
  // A row without a number is entered at the channel column, since a channel starts with its
  // number.
  focusField(rowNumber(target) == 0 ? 0 : f.column, target);
}

bool ChannelEditor::checkRow(int row) {
  const int ch = rowNumber(row);
  const int tx = leadingDigits(numbers[1][row]->data);
  const int rx = leadingDigits(numbers[2][row]->data);
  // A wholly empty row may be left. Otherwise both checks run, so a row can bring up two messages;
  // "Inhibit" counts as 0 and needs an Rx frequency beside it.
  if (ch == 0 && tx == 0 && rx == 0) return true;
  bool ok = true;
  if (ch == 0) {
    messageBox("You must enter a channel number.", mfError);
    ok = false;
  }
  if (tx == 0 && rx == 0) {
    messageBox("You must enter a transmit or receive frequency.", mfError);
    ok = false;
  }
  return ok;
}

bool ChannelEditor::validateCurrent() {
  const Cell f = findFocus();
  if (f.column == 0) return true;
  if (f.column < 3) return numbers[f.column][f.row]->validate(false);
  return opts[f.column - 3][f.row]->validate();
}

bool ChannelEditor::focusedFieldLetsGo(const Cell& f) {
  return f.column < 3 ? numbers[f.column][f.row]->validate(true) : opts[f.column - 3][f.row]->validate();
}

bool ChannelEditor::isRowJump(ushort key) {
  return key == kbHome || key == kbEnd || key == kbPgUp || key == kbPgDn;
}

bool ChannelEditor::leavesFocusedField(TEvent& event) {
  if (event.what == evKeyDown) return isRowJump(event.keyDown.keyCode);
  if (event.what != evMouseDown) return false;
  // viewAt expects coordinates of the window, while the mouse event carries those of the screen.
  TView* target = viewAt(makeLocal(event.mouse.where));
  if (target == nullptr) return false;
  if (target == scrollBar) return true;
  // A click inside the current field only moves within it, so nothing has to be validated.
  if (target == current) return false;
  for (int column = 0; column < kColumns; ++column) {
    for (int row = 0; row < kRows; ++row) {
      if (field(column, row) == target) return true;
    }
  }
  return false;
}

void ChannelEditor::nextFieldForward(const Cell& f) {
  if (f.column == 1 && numbers[1][f.row]->data[0] == '\0') {
    // Sent before nextField, so that the validation there already sees the changed field.
    message(numbers[1][f.row], evCommand, cmSetInhibit, nullptr);
  }
  nextField(true);
}

void ChannelEditor::jumpDownTo(int slot) {
  const int count = countChannels(0);
  // Scrolling comes first, because it limits topSlot, from which the bar's value is taken below.
  // The bar is set last, over the value refresh gave it.
  scrollTo(slot);
  int value;
  if (count < kRows) {
    focusField(0, count);
    value = count;
  } else {
    focusField(0, 0);
    value = topSlot + 1;
  }
  setScrollBar(value, count);
}

void ChannelEditor::jumpUpTo(int slot) {
  const int count = countChannels(0);
  scrollTo(slot);
  focusField(0, 0);
  setScrollBar(topSlot + 1, count);
}

void ChannelEditor::jumpRows(ushort key) {
  const int count = countChannels(0);
  switch (key) {
    case kbHome:
      scrollTo(0);
      focusField(0, 0);
      break;
    case kbEnd:
      if (count > kRows) {
        // With 12 channels the top becomes slot 6, and row 5 then shows slot 11, the last channel.
        scrollTo(count - 6);
        focusField(0, 5);
      } else if (count >= 1) {
        focusField(0, count - 1);
      }
      break;
    case kbPgUp:
      // A page is nine slots, so one row stays in view: from top slot 9 to 0, slot 9 moves from
      // the first row to the last. A negative result is raised to 0 by scrollTo.
      jumpUpTo(topSlot - 9);
      break;
    case kbPgDn:
      jumpDownTo(topSlot + 9);
      break;
    default:
      break;
  }
}

void ChannelEditor::followScrollBar() {
  // The bar counts from 1 and slots from 0. With topSlot 2, the focus on slot 4 and the bar at 9,
  // v is 8 and the list is asked to start at slot 6. When v equals focusedSlot nothing happens.
  const int v = scrollBar->value - 1;
  if (v == focusedSlot + 1) {
    moveRow(false);
  } else if (v == focusedSlot - 1) {
    moveRow(true);
  } else if (v > focusedSlot + 1) {
    jumpDownTo(topSlot + v - focusedSlot);
  } else if (v < focusedSlot - 1) {
    jumpUpTo(topSlot - (focusedSlot - v));
  }
}

bool ChannelEditor::runCommand(ushort command, const Cell& f) {
  switch (command) {
    case cmStandardSettings:
      standardOptionsDialog();
      return true;
    case cmGotoChannel:
      gotoChannel();
      return true;
    case cmRefreshList:
      refresh(true, 0);
      focusField(0, 0);
      return true;
    case cmNextField:
      nextFieldForward(f);
      return true;
    case cmPrevField:
      nextField(false);
      return true;
    default:
      return false;
  }
}

bool ChannelEditor::runKey(ushort key, const Cell& f) {
  switch (key) {
    case kbTab:
      nextFieldForward(f);
      return true;
    case kbShiftTab:
      nextField(false);
      return true;
    case kbEnter: {
      // Enter goes to the next row as Down does.
      TEvent down;
      down.what = evKeyDown;
      down.keyDown = KeyDownEvent{kbDown, 0};
      // The key is posted as a new event, so it passes through the field and the row check like a
      // typed Down.
      putEvent(down);
      return true;
    }
    case kbCtrlC:
      copyChannel();
      return true;
    case kbCtrlT:
      cutChannel();
      return true;
    case kbCtrlP:
      pasteChannel();
      return true;
    case kbAltC:
      swapChannels();
      return true;
    case kbCtrlEnter:
      showBuildInfo();
      return true;
    case kbCtrlF1:
      // Reported as handled without any action, so the key is cleared and not acted on by a field.
      return true;
    default:
      return false;
  }
}

void ChannelEditor::offerStandardSettings(ushort word, const Cell& f) {
  if (word == kbSpace) {
    standardSettingsForNewChannel(f, true);
  } else if (std::isdigit(word & 0xFF)) {
    standardSettingsForNewChannel(f, false);
  }
}

void ChannelEditor::leaveRow(TEvent& event, const Cell& f) {
  // The key is read before clearEvent and the row is checked before the sort. When the check fails
  // the key is used up and the focus stays.
  const bool up = event.keyDown.keyCode == kbUp;
  clearEvent(event);
  if (checkRow(f.row)) {
    rememberTop();
    moveRow(up);
  }
}

void ChannelEditor::handleEvent(TEvent& event) {
  // The cell is taken before anything moves the focus; the later phases work on the row where the
  // event began.
  const Cell f = findFocus();
  focusedSlot = static_cast<std::int16_t>(topSlot + f.row);

  // A click on another field or on the scroll bar, Home, End, PgUp and PgDn take the focus
  // elsewhere as Tab does: only when the focused field's value passes, else its message
  // shows and the focus stays.
  if (leavesFocusedField(event) && !focusedFieldLetsGo(f)) {
    clearEvent(event);
    return;
  }

  // The word is the key code of a key event and the command number of a command or a
  // broadcast; clearing an event leaves it in place.
  const ushort kind = event.what;
  const ushort word = event.word();
  if (kind == evCommand && runCommand(word, f)) clearEvent(event);
  // The pointer is compared so that the message of another scroll bar is not followed.
  if ((kind == evCommand || kind == evBroadcast) && word == cmScrollBarChanged &&
      event.message.infoPtr == scrollBar) {
    clearEvent(event);
    followScrollBar();
  }
  if (kind == evKeyDown) {
    if (runKey(word, f)) {
      clearEvent(event);
    } else {
      jumpRows(word);  // Home, End, PgUp, PgDn; the key goes on to the field
    }
  }
  // Uses the saved kind and word, so it also runs for events cleared above.
  if (kind == evKeyDown || kind == evCommand || kind == evBroadcast) offerStandardSettings(word, f);

  KVDialog::handleEvent(event);

  // Up or Down that the field let go: the row is checked before the focus leaves it.
  if (event.what == evKeyDown && (event.keyDown.keyCode == kbUp || event.keyDown.keyCode == kbDown)) {
    leaveRow(event, f);
  }
  // Comes last, after the fields have had the event and could change a Tx frequency.
  keepBlankRxWithTx();
}
