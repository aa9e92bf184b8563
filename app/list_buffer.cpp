/*
 * Shows the two channel lists side by side and copies or moves channels between them through
 * ChannelStore. ListScroller keeps its own table of occupied slots and a mark for each item, but
 * reads a channel's contents from the store whenever it draws the row. The scroll bar's value is
 * the position: key handling changes it, and draw works out the highlighted and top items from it.
 * A transfer takes the focused window as its source, passes one channel at a time through the
 * shared channel field to placeChannel, and sorts and refreshes the lists only after the last one.
 */
#include "app/list_buffer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/commands.h"
#include "app/file_manager.h"
#include "app/handlers.h"
#include "app/printout.h"
#include "platform/tv/button.h"
#include "platform/tv/desktop.h"
#include "platform/tv/dialog.h"
#include "platform/tv/msgbox.h"
#include "platform/tv/program.h"
#include "platform/tv/scrollbar.h"
#include "platform/tv/stattext.h"
#include "tcvrlink/transceiverlink.h"

namespace {

constexpr const char* kHeader5860 =
    "Sl\xB3"
    "Chan\xB3Tx/Rx  (kHz)  Rx   \xB3 SB \xB3SC\xB3TT";
constexpr const char* kHeader5720 =
    "Sl\xB3"
    "Chan\xB3Tx/Rx  (kHz)  Rx   \xB3  E \xB3SC\xB3TT";
// The crossings stand at columns 2, 7, 17, 27, 32 and 35, like the separators in kBlankRow, and
// rowText writes its fields between them. A column that moves has to move in all three places.
constexpr const char* kRule =
    "\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC5\xC4\xC4";

// Puts text into row at a column, within the row.
void place(std::string& row, std::size_t column, const char* text) {
  // The same number of characters is taken out and put in, so the row keeps its length: in a row
  // of 38, three characters placed at column 36 lose the last one.
  const std::size_t length = std::strlen(text);
  if (column >= row.size()) return;
  row.replace(column, std::min(length, row.size() - column), text, std::min(length, row.size() - column));
}

std::string frequencyText(ChannelFrequency f, const char* none) {
  // 0xFFFF means that no frequency is set; the caller's text then fills the column, " Inhibit "
  // for transmit and blanks for receive.
  if (f.kHz == 0xFFFF) return none;
  char column[16];
  formatKHz(column, f.kHz, f.hundredths);
  return column;
}

// A window title: the lead text and the file's name, or "KV Buffer" for a list without one.
std::string windowTitle(const char* lead, const char* name) {
  // The bounded length keeps the read inside the name field even when a name fills it without a
  // terminator.
  const std::size_t length = name != nullptr ? strnlen(name, FileManager::kNameSize) : 0;
  if (length == 0) return std::string(lead) + "KV Buffer";
  return std::string(lead) + std::string(name, length);
}

}  // namespace

// --- ListScroller

ListScroller::ListScroller(const TRect& bounds, TScrollBar* aVScrollBar, std::int16_t aList)
    : TScroller(bounds, nullptr, aVScrollBar), list(aList) {
  std::fill(std::begin(marks), std::end(marks), ' ');
  std::fill(std::begin(slots_), std::end(slots_), std::int16_t{-1});
}

ListScroller::~ListScroller() = default;

// Rebuilds the table from item to slot: with channels in slots 0, 2 and 5 only, items 0 to 2 map
// to those slots and the bar runs from 1 to 3. Marks belong to item positions and are not touched
// here, so a caller that has reordered the list must clear them itself, as transfer does.
void ListScroller::refresh() {
  count_ = 0;
  for (std::int16_t s = 0; s < kChannelsPerList; ++s) {
    std::int16_t number = 0;
    ChannelStore::getNumber(s, list, number);
    if (number != 0) slots_[count_++] = s;
  }
  for (int i = count_; i < kChannelsPerList; ++i) slots_[i] = -1;
  if (vScrollBar != nullptr) {
    const int pageStep = vScrollBar->size.y - 1;
    if (count_ == 0)
      vScrollBar->setParams(0, 0, 0, pageStep, 1);
    else
      vScrollBar->setParams(vScrollBar->value, 1, count_, pageStep, 1);
  }
  scrollTo(count_ == 0 ? 0 : 1);
  drawView();
}

std::int16_t ListScroller::slotOf(int item) const {
  if (item < 0 || item >= count_) return -1;
  return slots_[item];
}

// A bar value beyond the list is held to the last item: value 5 with three channels gives item 2.
int ListScroller::current() const {
  const int value = vScrollBar != nullptr ? vScrollBar->value : 0;
  if (count_ == 0 || value <= 0) return 0;
  return std::min(value, static_cast<int>(count_)) - 1;
}

bool ListScroller::isMarked(int item) const {
  return item >= 0 && item < kChannelsPerList && marks[item] == '*';
}

// Marks and markedCount must change together, since transfer looks at the count alone to choose
// between the marked items and the current one.
void ListScroller::toggleMark(int item) {
  if (item < 0 || item >= count_) return;
  if (marks[item] == '*') {
    marks[item] = ' ';
    --markedCount;
  } else {
    marks[item] = '*';
    ++markedCount;
  }
}

void ListScroller::unmark(int item) {
  if (!isMarked(item)) return;
  marks[item] = ' ';
  --markedCount;
}

void ListScroller::clearMarks() {
  std::fill(std::begin(marks), std::end(marks), ' ');
  markedCount = 0;
}

std::string ListScroller::rowText(int item) const {
  std::string row = kBlankRow;
  const std::int16_t slot = slotOf(item);
  if (slot < 0) return row;
  ChannelSlot c;
  ChannelStore::getNumber(slot, list, c.number);
  // A slot emptied by a move in progress shows as an empty row.
  if (c.number == 0) return row;
  ChannelStore::getSlot(c, list, slot);
  row[0] = ' ';
  row[1] = marks[item];
  char text[16];
  std::snprintf(text, sizeof text, "%4d", c.number);
  place(row, 3, text);
  place(row, 8, frequencyText(c.tx, " Inhibit ").c_str());
  place(row, 18, frequencyText(c.rx, "         ").c_str());
  if (ChannelStore::isExportModel()) {
    // The extra zeroed byte ends the string even when the stored field is full.
    char sideband[sizeof c.sideband + 1] = {};
    std::memcpy(sideband, c.sideband, sizeof c.sideband);
    std::snprintf(text, sizeof text, "%2s", sideband);
    place(row, 29, text);
  } else {
    char emergency[sizeof c.emergency + 1] = {};
    std::memcpy(emergency, c.emergency, sizeof c.emergency);
    std::snprintf(text, sizeof text, "%1s", emergency);
    place(row, 30, text);
  }
  place(row, 33, "  ");
  place(row, 36, "  ");
  return row.substr(0, kRowWidth);
}

void ListScroller::draw() {
  const int rows = size.y;
  const int n = count_;
  const auto normal = static_cast<uchar>(getColor(1));
  const auto selected = static_cast<uchar>(getColor(2));
  if (n == 0) {
    topItem = 0;
    currentItem = 0;
  } else {
    const int value = vScrollBar != nullptr ? vScrollBar->value : 0;
    const int now = value > 0 ? value - 1 : 0;
    // A step of one item scrolls only when the highlight would leave the window. A larger jump
    // shifts the top by the same distance, so the highlight keeps its screen row unless an end of
    // the list stops it: with 30 items in 10 rows, going from item 0 to item 29 would put the top
    // at 29, which is held to 20, and the highlight lands on the bottom row.
    const int moved = now - currentItem;
    if (moved == 1 || moved == -1) {
      if (now < topItem)
        topItem = static_cast<std::int16_t>(now);
      else if (now >= topItem + rows)
        topItem = static_cast<std::int16_t>(topItem + 1);
    } else {
      const int last = std::max(0, n - rows);
      topItem = static_cast<std::int16_t>(std::clamp(topItem + moved, 0, last));
    }
    currentItem = static_cast<std::int16_t>(now);
  }
  for (int r = 0; r < rows; ++r) {
    const int item = topItem + r;
    TDrawBuffer line;
    line.moveChar(0, ' ', normal, size.x);
    if (n > 0 && item < n) {
      line.moveStr(0, rowText(item), item == currentItem ? selected : normal, kRowWidth);
    } else {
      line.moveStr(0, kBlankRow, normal, kRowWidth);
    }
    writeViewLine(this, 0, r, size.x, line);
  }
}

void ListScroller::scrollToValue(int value) {
  // A bar already at this value does not move and so causes no redraw; the rows are drawn directly
  // instead.
  if (vScrollBar != nullptr && vScrollBar->value == value)
    drawView();
  else
    scrollTo(value);
}

void ListScroller::handleEvent(TEvent& event) {
  if (event.what == evKeyDown) {
    const ushort key = event.keyDown.keyCode;
    const int n = count_;
    const int value = vScrollBar != nullptr ? vScrollBar->value : 0;
    const int pageStep = vScrollBar != nullptr ? vScrollBar->pgStep : 1;
    bool handled = true;
    switch (key) {
      case kbUp:
      case kbDown:
      case kbPgUp:
      case kbPgDn:
      case kbHome:
      case kbEnd:
      case kbSpace:
      case kbIns:
      case kbGrayPlus:
      case kbGrayMinus:
        break;
      default:
        handled = false;
    }
    // These keys are consumed even when the list is empty, so neither the base class nor the
    // scroll bar acts on them as well.
    if (handled) {
      if (n > 0) {
        switch (key) {
          case kbUp:
            if (value > 1) scrollTo(value - 1); else drawView();
            break;
          case kbDown:
            if (value < n) scrollTo(value + 1); else drawView();
            break;
          case kbPgUp: scrollToValue(std::max(1, value - pageStep)); break;
          case kbPgDn: scrollToValue(std::min(n, value + pageStep)); break;
          case kbHome: scrollToValue(1); break;
          case kbEnd: scrollToValue(n); break;
          case kbSpace:
            toggleMark(current());
            drawView();
            break;
          case kbIns:
            toggleMark(current());
            // Ins steps down after marking, so repeated presses mark a run of channels; on the
            // last item it only redraws to show the mark.
            if (value < n) scrollTo(value + 1); else drawView();
            break;
          case kbGrayPlus:
            for (int i = 0; i < n; ++i) marks[i] = '*';
            markedCount = static_cast<std::int16_t>(n);
            drawView();
            break;
          case kbGrayMinus:
            clearMarks();
            drawView();
            break;
          default: break;
        }
      }
      clearEvent(event);
      return;
    }
  }
  TScroller::handleEvent(event);
}

// --- ListWindow

ListWindow::ListWindow(const TRect& bounds, const char* aTitle, std::int16_t list)
    : TWindowInit(&TWindow::initFrame), TWindow(bounds, aTitle, wnNoNumber) {
  // Without flags the window cannot be moved, resized, zoomed or closed, so the two lists keep
  // their places side by side.
  flags = 0;
  state &= static_cast<ushort>(~sfShadow);
  const int w = size.x;
  const int h = size.y;
  insert(new TStaticText(TRect(1, 1, w - 1, 2),
                         ChannelStore::isExportModel() ? kHeader5860 : kHeader5720));
  insert(new TStaticText(TRect(1, 2, w - 1, 3), kRule));
  // The bar has to exist before the scroller that is tied to it, and refresh needs both.
  // Post-processing lets the bar see keys that the focused scroller left unused.
  scrollBar = new TScrollBar(TRect(w - 1, 3, w, h - 1));
  scrollBar->options |= ofPostProcess;
  insert(scrollBar);
  scroller = new ListScroller(TRect(1, 3, w - 1, h - 1), scrollBar, list);
  insert(scroller);
  refresh();
}

ListWindow::~ListWindow() = default;

bool ListWindow::valid(ushort command) {
  if (command == cmCancel) return true;
  return TWindow::valid(command);
}

void ListWindow::redraw() { scroller->drawView(); }

void ListWindow::refresh() { scroller->refresh(); }

// --- ListBuffer

ListBuffer::ListBuffer(const TRect& bounds) : TGroup(bounds) {
  helpCtx = hcCopyMoveScreen;
  const FileManager* files = theFileManager();
  TRect left = getExtent();
  // On an 80-column desktop the left window covers columns 0 to 39, and the move by 40 puts the
  // right one exactly beside it.
  left.b.x = left.a.x + (left.b.x - left.a.x) / 2;
  TRect right = left;
  right.move(40, 0);
  const std::string mainTitle = windowTitle("Main List: ", files != nullptr ? files->mainFileName() : nullptr);
  const std::string altTitle =
      windowTitle("Alternative List: ", files != nullptr ? files->alternateFileName() : nullptr);
  mainWindow = new ListWindow(left, mainTitle.c_str(), 0);
  insert(mainWindow);
  altWindow = new ListWindow(right, altTitle.c_str(), 1);
  insert(altWindow);
}

bool ListBuffer::valid(ushort command) {
  if (command == cmCancel) return true;
  return TGroup::valid(command);
}

// Anything other than the alternative window being current counts as the main one, so a source and
// a different destination exist at all times once both windows are built.
ListWindow* ListBuffer::focusedWindow() const { return current == altWindow ? altWindow : mainWindow; }

ListWindow* ListBuffer::otherWindow() const { return current == altWindow ? mainWindow : altWindow; }

void ListBuffer::handleEvent(TEvent& event) {
  if (event.what == evKeyDown) {
    switch (event.keyDown.keyCode) {
      case kbEsc:
        event.what = evCommand;
        event.message = MessageEvent{cmCancel, nullptr};
        // The modal run ends here directly; the event, now a cancel command, still goes on to the
        // windows below.
        endModal(cmCancel);
        break;
      case kbTab:
      case kbShiftTab:
        otherWindow()->select();
        clearEvent(event);
        break;
      case kbF5:
        // The key is cleared before the transfer, so the group's handling afterwards finds nothing
        // to pass to the windows. The editor is told to refresh even if the operator cancelled,
        // because earlier channels may already have been written.
        clearEvent(event);
        copyChannels();
        sendCommand(channelEditor, cmRefreshList);
        break;
      case kbF8:
        clearEvent(event);
        moveChannels();
        sendCommand(channelEditor, cmRefreshList);
        break;
      default: break;
    }
  }
  TGroup::handleEvent(event);
}

void ListBuffer::copyChannels() { transfer(false); }

void ListBuffer::moveChannels() { transfer(true); }

// Carries out both F5 and F8. An answer of All holds for one call only, since overwriteAll starts
// at 0 each time. Stopping midway undoes nothing: channels already taken stay in the destination,
// and the sorting and refreshing below still run.
void ListBuffer::transfer(bool move) {
  overwriteAll = 0;
  moving = move ? 1 : 0;
  ListWindow* source = focusedWindow();
  ListWindow* destination = otherWindow();
  ListScroller* from = source->scroller;
  const std::int16_t sourceList = from->list;
  const int n = from->itemCount();
  if (n == 0) {
    messageBox("Channel list is empty.", mfError);
    return;
  }
  // Takes one item's channel to the destination; false when the operation is to stop.
  auto takeItem = [&](int item) {
    // Slots come from the table made at the last refresh. Clearing a source slot does not shift
    // the others, so the remaining items still point at their channels; sorting the source inside
    // the loop would break that.
    const std::int16_t slot = from->slotOf(item);
    if (slot < 0) return true;
    channel = ChannelSlot{};
    ChannelStore::getNumber(slot, sourceList, channel.number);
    ChannelStore::getSlot(channel, sourceList, slot);
    if (!placeChannel(destination)) return false;
    // A skipped channel stays in the source. When copying it also keeps its mark, as do items not
    // reached after a stop, so another F5 takes up just those.
    if (skipped == 0) {
      if (move)
        ChannelStore::clearSlot(sourceList, slot, true);
      else
        from->unmark(item);
    }
    return true;
  };
  if (from->markedCount > 0) {
    for (int i = 0; i < n; ++i) {
      if (from->isMarked(i) && !takeItem(i)) break;
    }
  } else {
    takeItem(from->current());
  }
  // New channels went into the first empty slots, so the list is put in order before it is shown.
  // Its old marks are dropped because the same positions may now hold other channels.
  ChannelStore::sortList(destination->list());
  destination->scroller->clearMarks();
  if (move) {
    ChannelStore::sortList(sourceList);
    from->clearMarks();
    source->refresh();
  }
  destination->refresh();
  mainWindow->redraw();
  altWindow->redraw();
}

ushort ListBuffer::askOverwrite() {
  auto* d = new TDialog(TRect(15, 8, 65, 15), moving != 0 ? " Move " : " Copy ");
  d->helpCtx = hcDialog;
  char text[64];
  std::snprintf(text, sizeof text, "The channel number %d already exists.", channel.number);
  d->insert(new TStaticText(TRect(6, 1, 43, 2), text));
  d->insert(new TStaticText(TRect(4, 2, 46, 3), "Do you wish to write over the old channel?"));
  d->insert(new TButton(TRect(4, 4, 17, 6), "~O~verwrite", cmOK, bfDefault));
  d->insert(new TButton(TRect(18, 4, 25, 6), "~A~ll", cmYes, bfNormal));
  d->insert(new TButton(TRect(27, 4, 35, 6), "~S~kip", cmNo, bfNormal));
  d->insert(new TButton(TRect(37, 4, 47, 6), "~C~ancel", cmCancel, bfNormal));
  d->selectNext(false);
  // The question runs on the desktop, or inside this group when there is no desktop. execView
  // returns only after the answer, so the dialog can be destroyed straight away.
  TGroup* desk = TProgram::deskTop != nullptr ? static_cast<TGroup*>(TProgram::deskTop) : this;
  const ushort answer = desk->execView(d);
  TObject::destroy(d);
  return answer;
}

// Returns true for a skipped channel as well, because the operation goes on; takeItem reads
// skipped to tell the two apart. False means that the operator cancelled, the list is full or the
// channel has no number.
bool ListBuffer::placeChannel(ListWindow* destination) {
  skipped = 0;
  if (channel.number == 0) return false;
  const std::int16_t list = destination->list();
  std::int16_t target = -1;
  for (std::int16_t s = 0; s < kChannelsPerList && target < 0; ++s) {
    std::int16_t number = 0;
    ChannelStore::getNumber(s, list, number);
    if (number == channel.number) target = s;
  }
  if (target >= 0) {
    // The question is asked for each duplicate until All is chosen. With channel 12 already in
    // slot 4, Overwrite writes to slot 4 and adds no second 12.
    if (overwriteAll == 0) {
      switch (askOverwrite()) {
        case cmOK: break;
        case cmYes: overwriteAll = 1; break;
        case cmNo: skipped = 1; return true;
        default: return false;
      }
    }
  } else {
    // Only a new number needs room, so channels already present can be overwritten in a full list.
    if (ChannelStore::countChannels(list) >= kChannelsPerList) {
      messageBox("Destination Channel list is full.", mfError);
      return false;
    }
    for (std::int16_t s = 0; s < kChannelsPerList && target < 0; ++s) {
      std::int16_t number = 0;
      ChannelStore::getNumber(s, list, number);
      if (number == 0) target = s;
    }
    if (target < 0) return false;
  }
  ChannelStore::setNumber(target, list, channel.number);
  ChannelStore::setSlot(channel, list, target);
  return true;
}
