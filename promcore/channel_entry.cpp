/*
 * Runs a full-screen table editor for the channel list, with its own help browser. The list is
 * doubly linked behind a head node that is not a channel, so a current node equal to the head
 * means the list is empty. A loop reads one key, passes it to a handler and shows a hint if the
 * handler failed without a message of its own. Typed characters gather in a text buffer, which is
 * committed on a sideways move and goes through a chain of checks before the arrow and page keys
 * change channel. The current node and its screen row must change together, since redraws count
 * back from the row to find the top of the page. The list is sorted once the editor ends.
 */
#include "promcore/channel_entry.h"

#include <string>

#include "promcore/channel_fields.h"
#include "promcore/channel_list.h"
#include "promcore/globals.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"

namespace promcore {

namespace {

constexpr int kFirstRow = 4;
// The current channel stops one row above the end of the page, so the operator sees what comes
// next. A page covers rows 4 to 23.
constexpr int kLastCurrentRow = 22;  // row 23 shows one further channel
constexpr int kPageRows = 20;

constexpr char kHelpHint[] = "Assistance may be gained by the HELP (F1 key)";
constexpr char kAtFirst[] = " Currently at first channel in list.   ";
constexpr char kAtLast[] = " Currently at last channel in list.    ";
constexpr char kNothingToDelete[] = " No channels to delete, enter channels.";
constexpr char kBrowsePrompt[] = "Use ARROWS, ESCape exits";
constexpr char kTextPrompt[] = "Use ARROWS for more help,ESCape to go back";

// Second codes of the extended keys the editor answers.
constexpr std::uint8_t kScanF1 = 0x3B;
constexpr std::uint8_t kScanUp = 0x48;
constexpr std::uint8_t kScanPgUp = 0x49;
constexpr std::uint8_t kScanLeft = 0x4B;
constexpr std::uint8_t kScanRight = 0x4D;
constexpr std::uint8_t kScanDown = 0x50;
constexpr std::uint8_t kScanPgDn = 0x51;
constexpr std::uint8_t kScanIns = 0x52;
constexpr std::uint8_t kScanDel = 0x53;

constexpr std::uint8_t kCharBackspace = 0x08;
constexpr std::uint8_t kCharTab = 0x09;

bool isHead(const ChannelNode* n) { return n->Prev == nullptr; }

// The head test must come first, because the head has no Prev to look at.
bool isFirst(const ChannelNode* n) { return !isHead(n) && isHead(n->Prev); }

bool isLast(const ChannelNode* n) { return n->Next == nullptr; }

const char* radioLabel(std::uint8_t type) {
  switch (type) {
    case 0: return " RADIO 4630 ";
    case 1: return " RADIO 4630S";
    case 2: return " RADIO 4630B ";
    case 3: return " RADIO 4633 ";
    case 4: return " RADIO 4633S ";
    default: return "";
  }
}

// A name of three characters or fewer counts as unnamed. Otherwise the text before the first dot
// is shown, cut to 14 characters: BASE1.DAT gives BASE1, and a name without a dot is kept whole.
std::string fileLabel() {
  if (ChannelFileName.size() <= 3) return "Not Named Yet ";
  std::string s = ChannelFileName.substr(0, ChannelFileName.find('.'));
  if (s.size() > 14) s.resize(14);
  return s;
}

void drawHeaderRows() {
  WriteAt("ESC to exit  ", 25, 1, false);
  WriteAt("Filename : " + fileLabel(), 38, 1, true);
  WriteAt(" Chan   TxRxFreq RxFreq  Options Enabled  ", 1, 3, false);
}

void drawTitle() { WriteAt("CHANNEL ENTRY       ", 1, 1, false); }

// A channel number the table should hold: one the operator or an EPROM gave the channel.
bool isRealNumber(std::uint16_t n) {
  // 0xFFFF is refused for every radio, but 0x00FF only for the 32K models; elsewhere 255 is an
  // ordinary channel number.
  if (n == 0 || n == 0xFFFF) return false;
  return !(Is32KModel(RadioType) && n == 0x00FF);
}

class Editor {
 public:
  void Run();

 private:
  ChannelNode* head_ = nullptr;
  // The channel being edited, shown on row_. It equals head_ when the list is empty, and handlers
  // test for that before they treat it as a channel.
  ChannelNode* cur_ = nullptr;
  int field_ = 0;
  int row_ = kFirstRow;
  // The text of the current field as typed so far. It can differ from the record until it is
  // committed, and takeShownText replaces it with the record's text.
  std::string text_;
  int count_ = 0;
  bool exit_ = false;

  // Each field has its own cursor position, counted from 1, so text_ is indexed with the position
  // minus one.
  std::uint8_t& cursor() { return FieldCursor[static_cast<std::size_t>(field_)]; }

  void drawLine(const ChannelNode* n, int row);
  void drawPage(const ChannelNode* from);
  void clearFromRow(int row);
  void drawCurrentField(bool inverse);
  void writeTypedField();
  void placeCursor() { PlaceFieldCursor(field_, row_); }
  void takeShownText() {
    text_ = FieldShownText(cur_->Record, field_);
    cursor() = 1;
  }
  ChannelNode* topNode() const;

  void fullCheck(bool& ok, bool withListCheck);
  void atListEnd(const char* message);
  void moveUp();
  void moveDown();
  void pageUp();
  void pageDown();
  void redrawAfterInsert();
  void redrawAfterDelete();
  void sideways(bool right, bool& ok);
  void insertChannel(bool& ok);
  void deleteChannel(bool& ok);
  void leave(bool& ok);
  void backspace(bool& ok);
  void typeChar(char c);
  void help();
  void showEmptyChanField();
};

void Editor::drawLine(const ChannelNode* n, int row) {
  if (isHead(n)) {
    clearFromRow(row);
    return;
  }
  for (int f = 0; f <= 3; ++f) DrawField(n, f, row, false);
}

void Editor::clearFromRow(int row) {
  SetPos(1, row, false);
  ClearToEndOfScreen();
}

// Draws up to 20 channels from the given one and clears what is left below. Three channels fill
// rows 4 to 6, and clearing starts at row 7, which removes lines of a longer page shown before.
void Editor::drawPage(const ChannelNode* from) {
  if (isHead(from)) return;
  int row = kFirstRow;
  const ChannelNode* n = from;
  for (; n != nullptr && row < kFirstRow + kPageRows; n = n->Next, ++row) drawLine(n, row);
  if (row <= kWindowRows) clearFromRow(row);
}

void Editor::drawCurrentField(bool inverse) {
  if (isHead(cur_)) return;
  DrawField(cur_, field_, row_, inverse);
}

void Editor::writeTypedField() {
  std::string s = text_;
  // Padding to four characters overwrites leftovers of a longer number on the screen.
  if (field_ == kFieldChan && s.size() < 4) s.resize(4, ' ');
  WriteAt(s, FieldColumn(field_), row_, true);
}

// Finds the channel on the first row by going back one node per row: with the current channel on
// row 7 it takes three steps. It stops at the first channel if the list is shorter than that, so
// it does not return the head unless the current node is the head.
ChannelNode* Editor::topNode() const {
  ChannelNode* top = cur_;
  for (int i = 0; i < row_ - kFirstRow && !isFirst(top) && !isHead(top); ++i) top = top->Prev;
  return top;
}

// Runs the checks in order and stops at the first failure, so a later check sees only a channel
// that passed the earlier ones. Callers that deal with an empty list themselves pass false for
// withListCheck.
void Editor::fullCheck(bool& ok, bool withListCheck) {
  ok = true;
  if (withListCheck) CheckListNotEmpty(cur_, head_, field_, row_, ok);
  if (ok) ValidateChannel(cur_, row_, text_, field_, ok);
  if (ok) CheckChannelFrequencies(cur_, row_, text_, field_, ok);
  // count_ is refreshed at the start of each pass of the key loop, so it matches the list as it
  // stood before this key.
  if (ok) CheckDuplicateAndCapacity(head_, cur_, field_, row_, count_, ok);
}

// The key is answered without a move. MessageShown makes the next key clear the message.
void Editor::atListEnd(const char* message) {
  drawCurrentField(true);
  takeShownText();
  AlertBeep();
  ShowMessage(message, false);
  MessageShown = true;
}

void Editor::moveUp() {
  if (isFirst(cur_)) {
    atListEnd(kAtFirst);
    return;
  }
  // The highlight is removed while cur_ and row_ still name the old place, because
  // drawCurrentField works from both.
  drawCurrentField(false);
  // On the top row the screen scrolls instead of the cursor: a line is opened there and the
  // previous channel drawn into it.
  if (row_ == kFirstRow) {
    InsertScreenLine();
    cur_ = cur_->Prev;
    drawLine(cur_, row_);
  } else {
    cur_ = cur_->Prev;
    --row_;
  }
  drawCurrentField(true);
  takeShownText();
}

void Editor::moveDown() {
  if (isLast(cur_)) {
    atListEnd(kAtLast);
    return;
  }
  drawCurrentField(false);
  // At row 22 the page scrolls up by one line and the current row stays. The channel after the new
  // current one, if there is one, is drawn on row 23.
  if (row_ == kLastCurrentRow) {
    DeleteScreenLine();
    cur_ = cur_->Next;
    if (cur_->Next != nullptr) drawLine(cur_->Next, row_ + 1);
  } else {
    cur_ = cur_->Next;
    ++row_;
  }
  drawCurrentField(true);
  takeShownText();
}

void Editor::pageUp() {
  if (isFirst(cur_)) {
    atListEnd(kAtFirst);
    return;
  }
  // Goes back 20 channels or to the first, and puts the result on the top row: from the 30th to
  // the 10th, from the 12th to the 1st.
  for (int i = 0; i < kPageRows && !isFirst(cur_); ++i) cur_ = cur_->Prev;
  row_ = kFirstRow;
  drawPage(cur_);
  takeShownText();
  drawCurrentField(true);
}

void Editor::pageDown() {
  if (isLast(cur_)) {
    atListEnd(kAtLast);
    return;
  }
  // Stops at the last channel, which may then stand alone on the page: from the 45th of 50 it goes
  // to the 50th on row 4.
  for (int i = 0; i < kPageRows && !isLast(cur_); ++i) cur_ = cur_->Next;
  row_ = kFirstRow;
  drawPage(cur_);
  takeShownText();
  drawCurrentField(true);
}

// Expects cur_ to be the new channel already. Above row 20 the row moves down with it: an insert
// at row 19 ends on row 20. From row 20 on the row stays, so the top of the page moves on by one
// channel instead. A first channel keeps its row, having none above it.
void Editor::redrawAfterInsert() {
  if (row_ < 20 && !isFirst(cur_)) ++row_;
  ChannelNode* top = topNode();
  clearFromRow(row_);
  drawPage(top);
  field_ = kFieldChan;
  drawCurrentField(true);
  takeShownText();
}

// Repaints the page around the current channel. Callers must have corrected row_ first, since
// topNode() counts from it; the help screen also uses this to restore the table.
void Editor::redrawAfterDelete() {
  if (isHead(cur_)) {
    clearFromRow(row_);
    return;
  }
  ChannelNode* top = topNode();
  clearFromRow(row_);
  drawPage(top);
  drawCurrentField(true);
  takeShownText();
}

void Editor::showEmptyChanField() {
  // The list is empty: an empty Chan field stands ready on the first row.
  row_ = kFirstRow;
  field_ = kFieldChan;
  text_ = std::string(4, ' ');
  // There is no record behind this field yet. The first character typed makes typeChar insert the
  // channel.
  FieldCursor[kFieldChan] = 1;
  WriteAt(text_, FieldColumn(kFieldChan), row_, true);
}

void Editor::sideways(bool right, bool& ok) {
  CheckListNotEmpty(cur_, head_, field_, row_, ok);
  // Commits the text first, because the frequency test below reads the record and not the typed
  // text.
  if (ok) CommitField(text_, field_, row_, cur_, ok);
  // The two frequency fields can be left at their outer sides only when the channel has a
  // frequency: going right from RxFreq or left from TxRxFreq. Moving between the two is free, so
  // the operator can fill in either.
  const int guarded = right ? kFieldRx : kFieldTxRx;
  if (ok && field_ == guarded) {
    ok = !HasNoFrequency(cur_->Record);
    FieldCursor[static_cast<std::size_t>(guarded)] = 1;
  }
  if (!ok) {
    AlertBeep();
    return;
  }
  drawCurrentField(false);
  // Adding 3 is one step left with wrap-around and no negative value: field 0 goes to 3, field 2
  // to 1.
  field_ = right ? (field_ + 1) % 4 : (field_ + 3) % 4;
  drawCurrentField(true);
  takeShownText();
}

// The current channel must pass the checks before another is started, so unfinished entries do not
// pile up. On an empty list there is nothing to check.
void Editor::insertChannel(bool& ok) {
  if (isHead(cur_))
    ok = true;
  else
    fullCheck(ok, false);
  if (!ok) {
    AlertBeep();
    return;
  }
  InsertChannelNode(cur_, 1);
  redrawAfterInsert();
}

void Editor::deleteChannel(bool& ok) {
  if (isHead(cur_)) {
    // Because MessageShown is set here, the key loop does not replace this message with the
    // general help hint.
    ShowMessage(kNothingToDelete, false);
    MessageShown = true;
    placeCursor();
    CursorOff();
    AlertBeep();
    ok = false;
    return;
  }
  // Must run before the unlinking, while the record still supplies the number.
  if (!RecordDeletedChannel(cur_->Record.ChannelNumber)) {
    // No room to remember the number: the channel stays, so the EPROM and the list agree.
    AlertBeep();
    ok = false;
    return;
  }
  ChannelsDeleted = true;
  bool hadNext = false;
  UnlinkChannelNode(cur_, hadNext);
  // With a following channel, that one moves up into the same row. Without one the current channel
  // is the one above, so the row goes up too, unless it is already the top row.
  if (!hadNext && row_ > kFirstRow) --row_;
  redrawAfterDelete();
  ok = true;
  // Deleting the last remaining channel ends here with ok false, and the table falls back to the
  // empty Chan field.
  CheckListNotEmpty(cur_, head_, field_, row_, ok);
  if (!ok) {
    AlertBeep();
    CursorOff();
    showEmptyChanField();
  }
}

void Editor::leave(bool& ok) {
  // A channel left wholly blank is dropped instead of failing the checks. Run() itself starts such
  // a channel when the list is empty, so Escape straight after opening can still leave.
  if (!isHead(cur_) && field_ == kFieldChan && text_ == std::string(4, ' ') &&
      FormatChannelOptions(cur_->Record) == std::string(16, ' ') &&
      HasNoFrequency(cur_->Record)) {
    bool hadNext = false;
    UnlinkChannelNode(cur_, hadNext);
    if (!hadNext && row_ > kFirstRow) --row_;
    redrawAfterDelete();
  }
  // What remains must pass the checks, or the editor stays open.
  if (isHead(cur_))
    ok = true;
  else
    fullCheck(ok, false);
  if (!ok) AlertBeep();
  exit_ = ok;
}

// Normally steps left and blanks the character there: "12" with the cursor at 3 becomes "1" with
// the cursor at 2. In the last column the cursor may stand on the last character itself, so that
// one is blanked in place: "1234" with the cursor at 4 becomes "123" with the cursor still at 4,
// and the next key press removes the 3.
void Editor::backspace(bool& ok) {
  CheckListNotEmpty(cur_, head_, field_, row_, ok);
  if (!ok) {
    AlertBeep();
    return;
  }
  const int full = field_ == kFieldChan ? 4 : field_ == kFieldOptions ? 16 : 8;
  std::uint8_t& pos = cursor();
  if (!(pos == full && !text_.empty() && text_.back() != ' ')) {
    if (pos > 1) --pos;
  }
  // Keeps the write below inside the string when the text is shorter than the cursor position.
  if (text_.size() < pos) text_.resize(pos, ' ');
  text_[pos - 1u] = ' ';
  writeTypedField();
}

void Editor::typeChar(char c) {
  // On an empty list the first key creates the channel it belongs to. This also resets the field
  // to Chan and its cursor to 1, so it has to happen before the cursor reference is taken.
  if (isHead(cur_)) {
    InsertChannelNode(cur_, 1);
    redrawAfterInsert();
  }
  // A digit typed over the word INHIBIT clears all of it; otherwise a 5 in the first column would
  // leave 5NHIBIT. Only the all-upper and all-lower spellings are recognised.
  if (c >= '0' && c <= '9') {
    std::size_t b = text_.find_first_not_of(' ');
    std::size_t e = text_.find_last_not_of(' ');
    const std::string trimmed = b == std::string::npos ? "" : text_.substr(b, e - b + 1);
    if (trimmed == "INHIBIT" || trimmed == "inhibit") text_ = std::string(8, ' ');
  }
  text_.resize(static_cast<std::size_t>(FieldWidth(field_)), ' ');
  std::uint8_t& pos = cursor();
  if (pos >= 1 && pos <= text_.size()) text_[pos - 1u] = c;
  writeTypedField();
  // The cursor stops at the field's maximum, so further keys overwrite the last position.
  if (pos < FieldCursorMax(field_)) ++pos;
}

void Editor::help() {
  MenuRecord menu = ChannelEntryHelp();
  // Opens the topic for the current field: fields 0 to 3 give topics 3, 5, 7 and 9. The order of
  // the AddItem calls in ChannelEntryHelp must keep to this.
  BrowseHelp(menu, 2 * field_ + 3);
  CursorOn();
  ClearScreen();
  drawHeaderRows();
  drawTitle();
  if (isHead(cur_)) {
    showEmptyChanField();
    return;
  }
  redrawAfterDelete();
}

// WorkingList must already have its head node, which is read without a null test.
void Editor::Run() {
  head_ = WorkingList;
  ClearScreen();
  OpenFramedWindow();
  CursorOn();
  drawTitle();
  drawHeaderRows();

  cur_ = head_->Next;
  if (cur_ == nullptr) {
    cur_ = head_;
    // An empty list gets one blank channel at once, so the editor starts with a real record to
    // edit.
    InsertChannelNode(cur_, 1);
    text_ = std::string(4, ' ');
  }
  drawPage(cur_);
  field_ = kFieldChan;
  row_ = kFirstRow;
  drawCurrentField(true);
  text_ = FieldShownText(cur_->Record, field_);
  FieldCursor = {1, 1, 1, 1};
  MessageShown = false;
  WriteAt(radioLabel(RadioType), 64, 1, true);

  while (!exit_) {
    // Counted afresh on each pass, since the last key may have added or removed a channel.
    count_ = CountChannelNodes(head_);
    const std::string countText = "Channels:" + std::to_string(count_) + "  ";
    WriteAt(countText, 64, 2, false);
    placeCursor();

    std::uint8_t code = 0;
    bool extended = false;
    GetKey(code, extended);
    WriteAt(countText, 64, 2, false);
    CursorOn();
    // A message stays until the next key arrives and goes before that key is handled, so a new
    // message from the handler is not wiped.
    if (MessageShown) {
      ClearMessageLine();
      MessageShown = false;
    }

    bool ok = true;
    if (extended) {
      switch (code) {
        case kScanF1: help(); break;
        case kScanUp:
          fullCheck(ok, true);
          if (ok) moveUp(); else AlertBeep();
          break;
        case kScanDown:
          fullCheck(ok, true);
          if (ok) moveDown(); else AlertBeep();
          break;
        case kScanPgUp:
          fullCheck(ok, true);
          if (ok) pageUp(); else AlertBeep();
          break;
        case kScanPgDn:
          fullCheck(ok, true);
          if (ok) pageDown(); else AlertBeep();
          break;
        case kScanRight: sideways(true, ok); break;
        case kScanLeft: sideways(false, ok); break;
        case kScanIns: insertChannel(ok); break;
        case kScanDel: deleteChannel(ok); break;
        default: break;  // Home, End and every other extended key do nothing
      }
    } else if (code == kCharTab) {
      sideways(true, ok);
    } else if (code == kKeyReturn) {
      insertChannel(ok);
    } else if (code == kKeyEsc) {
      leave(ok);
    } else if (code == kCharBackspace) {
      backspace(ok);
    } else if (code >= 0x20 && code <= 0x7E) {
      typeChar(static_cast<char>(code));
    } else {
      AlertBeep();
      AlertBeep();
      ok = false;
    }

    // A handler that has shown its own message keeps it; other failures get the general hint. The
    // cursor is then put back in the field.
    if (!ok && !MessageShown) {
      ShowMessage(kHelpHint, false);
      MessageShown = true;
      placeCursor();
    }
  }
  CursorOn();
  ClearScreen();
}

// ---- Help browser ---------------------------------------------------------------------

void showTopicText(const MenuRecord& m, int topic) {
  ClearWorkArea();
  WriteAt(m.Items[static_cast<std::size_t>(topic)] + " :", 1, 3, false);
  const int lines = topic <= kMaxHelpItems ? m.HelpCount[static_cast<std::size_t>(topic)] : 0;
  for (int k = 1; k <= lines && k <= kMaxHelpLines; ++k)
    WriteAt(m.HelpLines[static_cast<std::size_t>(topic)][static_cast<std::size_t>(k)], 1, 3 + k,
            false);
}

const char* modePrompt(const MenuRecord& m) {
  return m.Mode == kMenuSelect ? " Use ARROWS & RETURN to select item." : kBrowsePrompt;
}

}  // namespace

// Returns false only when the table is full and the number is new. A number that is not real or is
// already listed needs no entry and counts as success, so the deletion can go ahead.
bool RecordDeletedChannel(std::uint16_t number) {
  if (!isRealNumber(number)) return true;
  for (int i = 1; i <= DeletedChannelCount && i <= kMaxDeletedChannels; ++i)
    if (DeletedChannelTable[static_cast<std::size_t>(i)] == number) return true;
  if (DeletedChannelCount >= kMaxDeletedChannels) return false;
  // Entries run from 1 to the count, so the count is raised first and then serves as the index:
  // with three entries the new one goes to 4.
  ++DeletedChannelCount;
  DeletedChannelTable[DeletedChannelCount] = number;
  return true;
}

// Builds the help menu to suit the radio type and options. The ranges here are only text, so a
// change to the limits the checks apply needs a matching change here.
MenuRecord ChannelEntryHelp() {
  // Types 0 to 2 are the 4630 models, whose channel numbers end at 99 instead of 9999. Marine
  // types are the two whose label ends in S.
  const bool small = RadioType <= 2;
  const bool marine = RadioType == 1 || RadioType == 4;
  const std::string keysHeader = "__K_E_Y_S__           ____K_E_Y___F_U_N_C_T_I_O_N_";
  const std::string freqLine =
      "Use the numeric keys 0 to 9 and decimal point to enter a frequency in the";
  std::string txRange;
  if (Is32KModel(RadioType))
    txRange = "range 2000.00kHz to 18000.00kHz inclusive. If this field is left blank";
  else if (OptionH)
    txRange = "range 2000.00kHz to 23000.00kHz inc. (Opt H). If this field is left blank";
  else
    txRange = "range 2000.00kHz to 24000.00kHz inclusive. If this field is left blank";
  const std::string rxRange =
      Is32KModel(RadioType)
          ? "range 1600.00kHz to 18000.00kHz inclusive. If this field is left blank"
          : "range 250.00kHz to 30000.00kHz inclusive. If this field is left blank";

  MenuRecord m;
  m.Mode = kMenuBrowse;
  m.Title = "SELECT TYPE OF HELP (USE F1 KEY)";
  m.AddItem(" Introduction",
            {"Channels are composed of the four fields called Chan, TxRxFreq,RxFreq and",
             "Options Enabled.  The field in which the data is entered appears as a dark ",
             "block. Inside  the  block  a  flashing  cursor indicates the position of ",
             "the next key entry. ESC (escape) key exits from channel entry."});
  m.AddItem(" Usable keys",
            {"__K_E_Y_S_            ____K_E_Y___F_U_N_C_T_I_O_N_",
             "0 to 9                Channel and frequency entry.",
             "Decimal               Used for frequency entry.", "  point",
             "Hit down arrow for more key explanations"});
  m.AddItem(" Chan number entry",
            {small ? "Use the numeric keys 0 to 9 to enter a channel number in the range 1 to 99"
                   : "Use the numeric keys 0 to 9 to enter a channel number in the range 1 to 9999",
             "inclusive. Duplicate channel numbers are not allowed. The channels are",
             "sorted after CHANNEL ENTRY is exited."});
  m.AddItem(" Usable keys cont.1",
            {keysHeader, "BS                    Backspaces within a field.",
             "SPACE BAR             Blanks on out a key entry.", " ",
             "Hit down arrow for more key explanations"});
  m.AddItem(" TxRxFreq entry",
            {freqLine, txRange, "then the transmitter is inhibited on this channel."});
  m.AddItem(" Usable keys cont.2",
            {keysHeader, "<- arrow              Moves left through fields.",
             "-> arrow              Moves right through fields.",
             "TAB                   Moves right through fields.",
             "Hit down arrow for more key explanations"});
  m.AddItem(" RxFreq entry",
            {freqLine, rxRange, "then the Rx frequency is the same as the TxRx freq."});
  m.AddItem(" Usable keys cont.3",
            {keysHeader, "UP arrow              Scrolls up through channels.",
             "DOWN arrow            Scrolls down thru  channels.",
             "Page Up               Scrolls up 20 channels.",
             "Page Down             Scrolls down 20 channels.", " ",
             "Hit down arrow for more key explanations"});
  if (marine)
    m.AddItem(" Option Enabling",
              {"Available options are E, S, W, L, T1, T2, T3 & T4. If L is not",
               "enabled the default is upper sideband. LU & O are not available",
               "in marine Tcvrs. Only one of the two tone pairs may be enabled on one channel.",
               "Only S OR Two Tone (T1 to T4) are allowed per channel.",
               "Lower case input is allowed."});
  else
    m.AddItem(" Option Enabling",
              {"Available options are E, S, O, W, L, LU, T1, T2, T3 & T4. If L or LU aren`t ",
               "enabled the default is upper sideband. Both L & LU may not be enabled.",
               "Only one of the two tone pairs may be enabled on one channel.",
               "Only S OR Two Tone (T1 to T4) are allowed per channel.",
               "Lower case input is allowed."});
  m.AddItem(" Usable keys cont.4",
            {"RETURN      Starts a new channel ", "INS         Starts a new channel.",
             "DEL         Deletes a channel.", "ESC         Exits from channel entry.",
             "End of key explanations. "});
  m.AddItem(" Option Descriptns",
            {"T1, T2, T3, T4 two tone calls with programmable frequencies",
             "Defaults: T1:360Hz, T2:440Hz difference frequencies, T3 & T4 are not set.",
             "LU = Side band is front panel selectable.",
             "L  = Side band set to lower side band.",
             "S  = Selective Call   E = Emergency 2-tone call",
             "W  = Whistle option   O = Transmit clarifier"});
  return m;
}

// Switches between two views, the topic menu and the text of one topic. F1 opens the text, Escape
// goes back to the menu and, from there, leaves. The arrows change the topic in both views.
void BrowseHelp(MenuRecord& Menu, int Start) {
  const int n = Menu.ItemCount < 1 ? 1 : Menu.ItemCount > kMaxMenuItems ? kMaxMenuItems
                                                                          : Menu.ItemCount;
  // The start topic is forced into 1 to n: with 11 topics, 0 becomes 1 and 15 becomes 11.
  int topic = Start < 1 ? 1 : Start > n ? n : Start;

  CursorOff();
  ClearMessageLine();
  ClearTitleLine();
  DrawMenuItems(Menu);
  ShowTitle(Menu.Title);
  DrawMenuItem(Menu, topic, true);
  ShowMessage(modePrompt(Menu), true);
  bool messageStands = true;
  bool textShown = false;

  for (;;) {
    std::uint8_t code = 0;
    bool extended = false;
    GetKey(code, extended);
    if (messageStands) {
      ClearMessageLine();
      messageStands = false;
    }
    const bool arrow = extended && (code == kKeyUp || code == kKeyDown || code == kKeyLeft ||
                                    code == kKeyRight);
    if (arrow) {
      const int next = MenuMove(Menu, topic, code);
      // The menu is not on the screen while text is shown, so only the text is replaced. In the
      // menu the old item loses its highlight before the new one gets it.
      if (textShown) {
        topic = next;
        showTopicText(Menu, topic);
      } else {
        DrawMenuItem(Menu, topic, false);
        topic = next;
        DrawMenuItem(Menu, topic, true);
      }
    } else if (extended && code == kScanF1) {
      if (!textShown) {
        ClearWorkArea();
        ClearMessageLine();
        showTopicText(Menu, topic);
        textShown = true;
      }
      ShowMessage(kTextPrompt, true);
      messageStands = true;
    } else if (!extended && code == kKeyEsc) {
      if (!textShown) break;
      textShown = false;
      ShowMessage(modePrompt(Menu), true);
      messageStands = true;
      // The text covered the menu, so it is drawn again in full, with the highlight on the topic
      // last read.
      DrawMenuItems(Menu);
      DrawMenuItem(Menu, topic, true);
    } else if (!extended && code == kKeyReturn) {
      ShowMessage(kTextPrompt, true);
      messageStands = true;
    } else {
      ShowMessage(textShown ? kTextPrompt : modePrompt(Menu), true);
      messageStands = true;
    }
  }
  CursorOn();
  ClearWorkArea();
  ClearMessageLine();
  ClearTitleLine();
}

void ChannelEntry() {
  Editor editor;
  editor.Run();
  // Sorting waits until editing is over, so channels do not change place under the operator's
  // cursor.
  SortChannelList(WorkingList);
  FileOperationMode = 1;
}

}  // namespace promcore
