// CHANNEL ENTRY driven by keys on the headless screen: entering, editing, inserting and deleting
// channels, the rows it shows, scrolling and paging, the messages at the list ends, the help
// browser, the deleted-channel table, and PROGRAM EPROM afterwards clearing exactly the deleted
// channels in the image.
#include "promcore/channel_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/crt/crt.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "promcore/channel_fields.h"
#include "promcore/channel_list.h"
#include "promcore/globals.h"
#include "promcore/image_decode.h"
#include "promcore/image_verify.h"
#include "promcore/main_loop.h"
#include "promcore/program_eprom.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"
#include "sim/samples/golden_image.h"
#include "tests/promcore/golden/image_fixture.h"
#include "tests/promcore/support/test_device.h"

namespace promcore {
namespace {

using promcore_test::ImageFixture;

// PC text attributes: 0x70 is black on light grey, 0x0F bright white on black. The tests find the
// current field by the first and an unselected one by the second.
constexpr std::uint8_t kInverse = 0x70;
constexpr std::uint8_t kNormal = 0x0F;

const std::string kHint = "Assistance may be gained by the HELP (F1 key)";
// The trailing blanks in these texts do not matter to the checks, because Pad fills both short and
// long ones up to the same width.
const std::string kAtFirst = " Currently at first channel in list.   ";
const std::string kAtLast = " Currently at last channel in list.    ";
const std::string kNothingToDelete = " No channels to delete, enter channels.";
const std::string kNoChannels = " No channels entered, enter channels.  ";
const std::string kDouble = " * WARNING Double channels not allowed.";
const std::string kTooMany = " Too many channels have been entered.";

// resize also cuts, so a text longer than n loses its end without notice. Pass a width at least as
// long as the text.
std::string Pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// One editor row as the screen shows it, columns 1 to 41.
std::string Line(const std::string& chan, const std::string& txrx, const std::string& rx,
                 const std::string& options) {
  // The widths add up to 41: 1 + 4 + 2 + 8 + 1 + 8 + 1 + 16. So Chan starts in column 2, TxRxFreq
  // in 8, RxFreq in 17 and the options in 26, the columns the attribute checks below use.
  return " " + Pad(chan, 4) + "  " + Pad(txrx, 8) + " " + Pad(rx, 8) + " " + Pad(options, 16);
}

// Each test first queues its keys with Type and TypeText and its checks with At, and then calls
// the routine under test, which works through the queue in that order. A check therefore sees the
// screen after the keys queued before it and before those queued after it.
class EntryTest : public ImageFixture {
 protected:
  void SetUp() override {
    ImageFixture::SetUp();
    Use(3);
    // Starts from 0 so that the 1 some tests expect afterwards can come only from the run itself.
    FileOperationMode = 0;
    // Throws away sounds logged during the set-up, so that the first Beeps call counts the test's
    // own beeps.
    crt::takeSoundLog();
  }
  // SetRadioLimits takes no arguments, so the type and option H have to be set before the call.
  static void Use(std::uint8_t type) {
    RadioType = type;
    OptionH = false;
    SetRadioLimits();
  }
  // Appends a simplex channel.
  static ChannelNode* Add(std::uint16_t number, std::uint16_t kHz = 2000, std::uint8_t hund = 0) {
    // The walk starts at the list head, which holds no channel itself. On an empty list cur stays
    // on the head and the new node becomes the first channel.
    ChannelNode* cur = WorkingList;
    while (cur->Next != nullptr) cur = cur->Next;
    // This call has to leave cur on the new node, since the lines below fill that node in.
    // Otherwise they would overwrite the channel before it.
    InsertChannelNode(cur, 1);
    cur->Record.ChannelNumber = number;
    // Just the receive side is set. For a simplex channel the editor shows this frequency in the
    // TxRxFreq column and leaves RxFreq blank.
    cur->Record.RxKHz = kHz;
    cur->Record.RxHundredths = hund;
    return cur;
  }
  // Channel k gets 2000 + k kHz, so channel 19 is on 2019 kHz. ChanLine relies on this to rebuild
  // the row from the number alone.
  static void AddRange(int first, int last) {
    for (int k = first; k <= last; ++k)
      Add(static_cast<std::uint16_t>(k), static_cast<std::uint16_t>(2000 + k));
  }
  static std::string Row(int row) { return WindowText(1, row, 41); }
  static std::string Message() { return WindowText(1, 2, 60); }
  // Valid for channels made by AddRange. The number is right-aligned in four columns, as the
  // editor shows a stored channel, whereas a number being typed into a blank field stands at the
  // left.
  static std::string ChanLine(int number) {
    char chan[8];
    std::snprintf(chan, sizeof chan, "%4d", number);
    return Line(chan, FrequencyText(static_cast<std::uint16_t>(2000 + number), 0), "", "");
  }
  // Number of alert beeps since the last call.
  static int Beeps() {
    // Taking the log also empties it, so two calls in a row never count the same beep twice. A
    // check that skips Beeps leaves its beeps for the next one.
    const std::string log = crt::takeSoundLog();
    int n = 0;
    for (std::size_t p = log.find("1736"); p != std::string::npos; p = log.find("1736", p + 1)) ++n;
    return n;
  }
  static int CursorColumn() { return scr::screen().cursorX(); }
  static int CursorRow() { return scr::screen().cursorY(); }
  // Checks, when the program next waits for a key, that the field at (column, row) of the
  // given width is the inverse one.
  void ExpectCurrentField(int column, int row, int width, const std::string& where) {
    At([=] { EXPECT_TRUE(SpanHasAttr(column, row, static_cast<std::size_t>(width), kInverse))
                 << where << "\n" << ScreenDump(); });
  }
  // A help line: the text, and blanks to the end of the window row.
  static void ExpectLine(int row, const std::string& text) {
    EXPECT_EQ(WindowText(1, row, 77), Pad(text, 77)) << "row " << row;
  }
  void ExpectMessage(const std::string& text, const std::string& where) {
    At([=] { EXPECT_EQ(Message(), Pad(text, 60)) << where; });
  }
  // The table counts from 1: entry 0 is skipped, and with a count of 2 the numbers are in entries
  // 1 and 2.
  std::vector<std::uint16_t> Deleted() const {
    return std::vector<std::uint16_t>(DeletedChannelTable.begin() + 1,
                                      DeletedChannelTable.begin() + 1 + DeletedChannelCount);
  }
};

TEST_F(EntryTest, EmptyListOpensOneBlankChannelAndEscDropsIt) {
  Use(0);
  At([&] {
    EXPECT_EQ(WindowText(1, 1, 20), "CHANNEL ENTRY       ");
    EXPECT_EQ(WindowText(25, 1, 13), "ESC to exit  ");
    EXPECT_TRUE(SpanHasAttr(25, 1, 13, kNormal));
    EXPECT_EQ(WindowText(38, 1, 25), "Filename : Not Named Yet ");
    EXPECT_TRUE(SpanHasAttr(38, 1, 25, kInverse));
    EXPECT_EQ(WindowText(64, 1, 12), " RADIO 4630 ");
    EXPECT_TRUE(SpanHasAttr(64, 1, 12, kInverse));
    // The blank channel opened for typing counts here, although the list is empty again once Esc
    // has dropped it.
    EXPECT_EQ(WindowText(64, 2, 12), "Channels:1  ");
    EXPECT_EQ(WindowText(1, 3, 42), " Chan   TxRxFreq RxFreq  Options Enabled  ");
    EXPECT_EQ(Row(4), Pad("", 41));
    EXPECT_TRUE(SpanHasAttr(2, 4, 4, kInverse));
    EXPECT_TRUE(SpanHasAttr(8, 4, 8, kNormal));
    EXPECT_EQ(CursorColumn(), 2);
    EXPECT_EQ(CursorRow(), 4);
  });
  Type(scr::kbEsc);
  ChannelEntry();
  EXPECT_EQ(CountChannelNodes(WorkingList), 0);
  EXPECT_EQ(FileOperationMode, 1);
  EXPECT_EQ(Beeps(), 0);
  EXPECT_FALSE(ChannelsDeleted);
}

TEST_F(EntryTest, TitleRowNamesTheFileAndTheRadio) {
  struct Case {
    std::uint8_t type;
    const char* file;
    std::string label;
    std::string radio;
  };
  // The extension goes whatever its length, and 16 letters without one are cut to 14. A blank name
  // and the three-letter "abc" both show as not named.
  const Case cases[] = {
      {0, " ", "Not Named Yet ", " RADIO 4630 "},
      {1, "abc", "Not Named Yet ", " RADIO 4630S"},
      {2, "MYCHANS.30B", "MYCHANS", " RADIO 4630B "},
      {3, "PROMFILE.33", "PROMFILE", " RADIO 4633 "},
      {4, "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMN", " RADIO 4633S "},
  };
  for (const Case& c : cases) {
    Use(c.type);
    ChannelFileName = c.file;
    // Capturing c by reference works because ChannelEntry below runs the check within the same
    // pass of the loop.
    At([&] {
      EXPECT_EQ(WindowText(38, 1, 11 + c.label.size()), "Filename : " + c.label) << c.file;
      EXPECT_EQ(WindowText(64, 1, c.radio.size()), c.radio);
    });
    // Esc drops the untouched blank channel, so the next case starts with an empty list again.
    Type(scr::kbEsc);
    ChannelEntry();
  }
}

TEST_F(EntryTest, ChannelsEnteredByKeysAreStoredAndSorted) {
  Use(0);
  TypeText("12");
  At([&] {
    EXPECT_EQ(WindowText(2, 4, 4), "12  ");
    EXPECT_TRUE(SpanHasAttr(2, 4, 4, kInverse));
    EXPECT_EQ(CursorColumn(), 4);  // a two-character field: the cursor stands behind it
  });
  // Moves from Chan to TxRxFreq. Tab below does the same from TxRxFreq to RxFreq, which stays
  // blank here and makes channel 12 simplex.
  Type(scr::kbRight);
  TypeText("2182.5");
  Type(scr::kbTab);
  Type(scr::kbRight);
  TypeText("s");
  // Enter accepts channel 12 and opens a blank one on the row below, hence the count of 2.
  Type(scr::kbEnter);
  At([&] {
    // The typed number has moved to the right of its field, 2182.5 is shown with its decimal, and
    // the lower case s appears as S at its own place in the options column.
    EXPECT_EQ(Row(4), Line("  12", " 2182.5 ", "", "      S"));
    EXPECT_TRUE(SpanHasAttr(2, 4, 40, kNormal));
    EXPECT_EQ(Row(5), Pad("", 41));
    EXPECT_TRUE(SpanHasAttr(2, 5, 4, kInverse));
    EXPECT_EQ(WindowText(64, 2, 12), "Channels:2  ");
  });
  TypeText("5");
  Type(scr::kbRight);
  TypeText("4125");
  Type(scr::kbRight);
  TypeText("4417");
  Type(scr::kbEsc);
  ChannelEntry();

  // Channel 12 was entered first, so this order shows that the list has been sorted by the time
  // ChannelEntry returns.
  ASSERT_EQ(Numbers(WorkingList), (std::vector<std::uint16_t>{5, 12}));
  const ChannelRecord& five = Find(WorkingList, 5)->Record;
  // With both fields filled, TxRxFreq is the transmit frequency, 4125, and RxFreq the receive
  // frequency, 4417.
  EXPECT_EQ(five.RxKHz, 4417);
  EXPECT_EQ(five.RxHundredths, 0);
  EXPECT_EQ(five.TxKHz, 4125);
  EXPECT_EQ(five.TxHundredths, 0);
  EXPECT_EQ(five.TxEnabled, 1);
  const ChannelRecord& twelve = Find(WorkingList, 12)->Record;
  EXPECT_EQ(twelve.RxKHz, 2182);
  // The fraction is kept in hundredths of a kHz: the .5 of 2182.5 becomes 50.
  EXPECT_EQ(twelve.RxHundredths, 50);
  // A simplex channel keeps its frequency on the receive side, and 0xFFFF here says that there is
  // no separate transmit frequency.
  EXPECT_EQ(twelve.TxKHz, 0xFFFF);
  // The field is the reverse of the option: S was typed, so the off flag is 0.
  EXPECT_EQ(twelve.SelcallOff, 0);
  EXPECT_EQ(FileOperationMode, 1);
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(EntryTest, ChannelInsertedAndDeletedInTheMiddle) {
  AddRange(1, 5);
  Type(scr::kbDown);
  Type(scr::kbDown);
  // Ins opens the new row below the current channel. The focus is on channel 3 in row 6, so the
  // blank appears in row 7 and channels 4 and 5 move down.
  Type(scr::kbIns);
  At([&] {
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(Row(3 + k), ChanLine(k));
    EXPECT_EQ(Row(7), Pad("", 41));
    EXPECT_TRUE(SpanHasAttr(2, 7, 4, kInverse));
    EXPECT_EQ(Row(8), ChanLine(4));
    EXPECT_EQ(Row(9), ChanLine(5));
    EXPECT_EQ(Row(10), Pad("", 41));
  });
  TypeText("9");
  Type(scr::kbRight);
  TypeText("3000");
  Type(scr::kbUp);  // back onto channel 3, in the TxRxFreq field
  ExpectCurrentField(8, 6, 8, "channel 3");
  Type(scr::kbDel);
  At([&] {
    // Channel 9 has moved up into the row of the deleted channel 3 and takes the focus in the same
    // field. It still stands before 4, as the rows are not re-sorted during editing.
    EXPECT_EQ(Row(6), Line("   9", " 3000.0 ", "", ""));
    EXPECT_TRUE(SpanHasAttr(8, 6, 8, kInverse));
    EXPECT_EQ(Row(7), ChanLine(4));
    EXPECT_EQ(Row(8), ChanLine(5));
    EXPECT_EQ(Row(9), Pad("", 41));
    // Five channels, plus the inserted one, less the deleted one.
    EXPECT_EQ(WindowText(64, 2, 12), "Channels:5  ");
  });
  Type(scr::kbEsc);
  ChannelEntry();
  EXPECT_EQ(Numbers(WorkingList), (std::vector<std::uint16_t>{1, 2, 4, 5, 9}));
  EXPECT_EQ(Deleted(), (std::vector<std::uint16_t>{3}));
  EXPECT_TRUE(ChannelsDeleted);
}

TEST_F(EntryTest, MessagesAtTheEndsOfTheList) {
  AddRange(1, 3);
  Type(scr::kbUp);
  ExpectMessage(kAtFirst, "Up on the first channel");
  ExpectCurrentField(2, 4, 4, "first");
  Type(scr::kbDown);
  ExpectMessage("", "the next key clears the message");
  ExpectCurrentField(2, 5, 4, "second");
  // The first of these two moves reaches channel 3 in row 6. The second has nowhere to go and
  // gives the message.
  Type(scr::kbDown);
  Type(scr::kbDown);
  ExpectMessage(kAtLast, "Down on the last channel");
  ExpectCurrentField(2, 6, 4, "last");
  Type(scr::kbPgDn);
  ExpectMessage(kAtLast, "PgDn on the last channel");
  // From channel 3 a full page up would pass the start, so it stops at the first channel and gives
  // no message.
  Type(scr::kbPgUp);
  ExpectMessage("", "PgUp to the first");
  ExpectCurrentField(2, 4, 4, "first again");
  Type(scr::kbPgUp);
  ExpectMessage(kAtFirst, "PgUp on the first channel");
  Type(scr::kbEsc);
  ChannelEntry();
  // One beep for each refused move: Up and PgUp on the first channel, Down and PgDn on the last.
  EXPECT_EQ(Beeps(), 4);
}

TEST_F(EntryTest, RefusedMovesBeepAndGiveTheHelpHint) {
  Use(0);
  Add(8);
  TypeText("7a");
  // "7a" is not a number, so the move is refused: the text stays on the screen, the cursor returns
  // to the start of the field, and the record still holds 8.
  Type(scr::kbDown);
  At([&] {
    EXPECT_EQ(Message(), Pad(kHint, 60));
    EXPECT_EQ(WindowText(2, 4, 4), "7a  ");
    EXPECT_EQ(CursorColumn(), 2);
    EXPECT_EQ(CursorRow(), 4);
    EXPECT_EQ(Find(WorkingList, 8)->Record.ChannelNumber, 8);
    EXPECT_EQ(Beeps(), 1);
  });
  Type(scr::kbCtrlA);  // no key of the editor: two beeps
  At([&] {
    EXPECT_EQ(Message(), Pad(kHint, 60));
    // The check before this one took the log, so these two beeps belong to Ctrl-A alone.
    EXPECT_EQ(Beeps(), 2);
  });
  for (std::uint16_t key : {scr::kbHome, scr::kbEnd, scr::kbF2, scr::kbShiftTab}) Type(key);
  At([&] {
    EXPECT_EQ(Message(), Pad("", 60));  // they do nothing
    EXPECT_EQ(Beeps(), 0);
  });
  // The cursor is back on the first column, so 6 replaces the 7 and the blank replaces the a,
  // which leaves a valid number.
  TypeText("6 ");
  Type(scr::kbEsc);
  ChannelEntry();
  EXPECT_EQ(Numbers(WorkingList), (std::vector<std::uint16_t>{6}));
}

TEST_F(EntryTest, DownOnRow22ScrollsAndUpOnRow4ScrollsBack) {
  AddRange(1, 30);
  // Eighteen moves take the focus from row 4 to row 22, which is channel 19. Row 23 already shows
  // the channel after it, and the list has not scrolled yet.
  for (int i = 0; i < 18; ++i) Type(scr::kbDown);
  At([&] {
    EXPECT_EQ(Row(22), ChanLine(19));
    EXPECT_EQ(Row(23), ChanLine(20));
    EXPECT_TRUE(SpanHasAttr(2, 22, 4, kInverse));
  });
  Type(scr::kbDown);
  At([&] {
    // The focus stays on row 22 while the rows move up by one, so the twenty rows 4 to 23 now show
    // channels 2 to 21.
    EXPECT_EQ(Row(4), ChanLine(2));
    EXPECT_EQ(Row(21), ChanLine(19));
    EXPECT_EQ(Row(22), ChanLine(20));
    EXPECT_EQ(Row(23), ChanLine(21));
    EXPECT_TRUE(SpanHasAttr(2, 22, 4, kInverse));
    EXPECT_TRUE(SpanHasAttr(2, 21, 4, kNormal));
  });
  // Eighteen moves back from row 22 reach row 4 without scrolling. The next Up is the one that has
  // to scroll.
  for (int i = 0; i < 18; ++i) Type(scr::kbUp);
  ExpectCurrentField(2, 4, 4, "channel 2 on row 4");
  Type(scr::kbUp);
  At([&] {
    EXPECT_EQ(Row(4), ChanLine(1));
    EXPECT_EQ(Row(5), ChanLine(2));
    EXPECT_EQ(Row(23), ChanLine(20));
    EXPECT_TRUE(SpanHasAttr(2, 4, 4, kInverse));
    EXPECT_TRUE(SpanHasAttr(2, 5, 4, kNormal));
  });
  Type(scr::kbEsc);
  ChannelEntry();
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(EntryTest, PagesMoveTwentyChannelsAndStopAtTheEnds) {
  AddRange(1, 30);
  for (int i = 0; i < 4; ++i) Type(scr::kbDown);
  Type(scr::kbPgDn);  // from the 5th to the 25th, drawn on row 4
  At([&] {
    for (int k = 25; k <= 30; ++k) EXPECT_EQ(Row(4 + k - 25), ChanLine(k));
    EXPECT_EQ(Row(10), Pad("", 41));
    EXPECT_TRUE(SpanHasAttr(2, 4, 4, kInverse));
  });
  // 25 + 20 lies past the end, so the page stops at the last channel. That is a move and not a
  // refusal, unlike PgDn on the last channel.
  Type(scr::kbPgDn);  // to the 30th
  At([&] {
    EXPECT_EQ(Row(4), ChanLine(30));
    EXPECT_EQ(Row(5), Pad("", 41));
  });
  Type(scr::kbPgUp);  // to the 10th
  At([&] {
    // 30 - 20 gives channel 10 on row 4, and the twenty rows below the heading then hold 10 to 29.
    for (int k = 10; k <= 29; ++k) EXPECT_EQ(Row(4 + k - 10), ChanLine(k));
    EXPECT_TRUE(SpanHasAttr(2, 4, 4, kInverse));
  });
  Type(scr::kbPgUp);  // to the 1st
  ExpectCurrentField(2, 4, 4, "first");
  At([&] { EXPECT_EQ(Row(4), ChanLine(1)); });
  Type(scr::kbEsc);
  ChannelEntry();
}

TEST_F(EntryTest, DeletingTheLastChannelMovesUpOneRow) {
  AddRange(1, 3);
  Type(scr::kbDown);
  Type(scr::kbDown);
  Type(scr::kbDel);
  // There is no channel below to move up, so the focus goes to the one before, and the freed row
  // has to be blanked.
  At([&] {
    EXPECT_TRUE(SpanHasAttr(2, 5, 4, kInverse));
    EXPECT_EQ(Row(5), ChanLine(2));
    EXPECT_EQ(Row(6), Pad("", 41));
  });
  Type(scr::kbEsc);
  ChannelEntry();
  EXPECT_EQ(Numbers(WorkingList), (std::vector<std::uint16_t>{1, 2}));
  EXPECT_EQ(Deleted(), (std::vector<std::uint16_t>{3}));
}

TEST_F(EntryTest, DeletingUntilTheListIsEmpty) {
  Add(4);
  Type(scr::kbDel);
  // With no channel left, row 4 stays as a blank row with its Chan field inverse, but the cursor
  // is hidden.
  At([&] {
    EXPECT_EQ(Message(), Pad(kNoChannels, 60));
    EXPECT_EQ(Row(4), Pad("", 41));
    EXPECT_TRUE(SpanHasAttr(2, 4, 4, kInverse));
    EXPECT_FALSE(scr::screen().cursorVisible());
    EXPECT_EQ(Beeps(), 1);
  });
  Type(scr::kbDel);
  At([&] {
    EXPECT_EQ(Message(), Pad(kNothingToDelete, 60));
    EXPECT_EQ(Beeps(), 1);
  });
  Type(scr::kbDown);  // a move on an empty list
  At([&] { EXPECT_EQ(Message(), Pad(kNoChannels, 60)); });
  Type(scr::kbEsc);
  ChannelEntry();
  EXPECT_EQ(CountChannelNodes(WorkingList), 0);
  EXPECT_EQ(Deleted(), (std::vector<std::uint16_t>{4}));
}

TEST_F(EntryTest, TypingIntoAnEmptyListStartsAChannel) {
  Add(4);
  Type(scr::kbDel);
  // On an empty list the first typed character creates the channel, so neither Ins nor Enter is
  // needed.
  TypeText("7");
  Type(scr::kbRight);
  TypeText("2500");
  Type(scr::kbEsc);
  ChannelEntry();
  EXPECT_EQ(Numbers(WorkingList), (std::vector<std::uint16_t>{7}));
  EXPECT_EQ(Find(WorkingList, 7)->Record.RxKHz, 2500);
}

TEST_F(EntryTest, DeletedTableHoldsEachRealNumberOnce) {
  Add(12);
  Add(13);
  Type(scr::kbDel);  // 12
  Type(scr::kbEnter);  // a new channel after 13 ...
  TypeText("12");  // ... numbered 12 again
  Type(scr::kbRight);
  TypeText("2000");
  Type(scr::kbDel);  // 12 deleted a second time
  Type(scr::kbIns);  // a channel that never gets a number
  Type(scr::kbDel);
  Type(scr::kbEsc);
  ChannelEntry();
  EXPECT_EQ(Numbers(WorkingList), (std::vector<std::uint16_t>{13}));
  // Number 12 was deleted twice but is entered once, and the channel without a number leaves no
  // entry.
  EXPECT_EQ(Deleted(), (std::vector<std::uint16_t>{12}));
  EXPECT_TRUE(ChannelsDeleted);
  EXPECT_TRUE(IsDeletedChannel(12));
  EXPECT_FALSE(IsDeletedChannel(13));
}

TEST_F(EntryTest, FullDeletedTableRefusesANewNumberAndKeepsTheChannel) {
  // The numbers start at 1001, so channel 7 below is not in the table and would need an entry of
  // its own.
  for (int i = 1; i <= kMaxDeletedChannels; ++i)
    RecordDeletedChannel(static_cast<std::uint16_t>(1000 + i));
  ASSERT_EQ(DeletedChannelCount, kMaxDeletedChannels);
  Add(7);
  Add(1001);  // already in the table
  Type(scr::kbDel);
  At([&] {
    // Without a free entry the deletion could not be recorded, and PROGRAM EPROM would not know
    // about it. So the key is refused and the channel stays.
    EXPECT_EQ(Message(), Pad(kHint, 60));
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(Row(4), Line("   7", " 2000.0 ", "", ""));
  });
  Type(scr::kbDown);
  // Channel 1001 can go although the table is full, because its number is already there and needs
  // no new entry.
  Type(scr::kbDel);
  Type(scr::kbEsc);
  ChannelEntry();
  EXPECT_EQ(Numbers(WorkingList), (std::vector<std::uint16_t>{7}));
  EXPECT_EQ(DeletedChannelCount, kMaxDeletedChannels);
  EXPECT_FALSE(IsDeletedChannel(7));
  EXPECT_TRUE(IsDeletedChannel(1501));  // the last entry
}

TEST_F(EntryTest, DeletedNumbersBeyondTheChannelsOfA4630AreStillFound) {
  Use(0);
  // Fills 99 entries, as many as a 4630 has channels, so that 150 lands in entry 100. A search
  // that stopped at the radio's channel count would miss it.
  for (int i = 1; i <= 99; ++i) RecordDeletedChannel(static_cast<std::uint16_t>(i));
  Add(150);  // shown as "##", deleted all the same
  Type(scr::kbDel);
  Type(scr::kbEsc);
  ChannelEntry();
  EXPECT_EQ(DeletedChannelCount, 100);
  EXPECT_TRUE(IsDeletedChannel(150));
}

TEST_F(EntryTest, TypedLettersAreNotTakenForExtendedKeys) {
  Add(7);
  // 'S' shares its code with Del, 'H' with Up, 'P' with Down, ';' with F1.
  TypeText("H");
  At([&] {
    // The letter replaces just the blank under the cursor, and the 7 at the right of the field
    // stays.
    EXPECT_EQ(WindowText(2, 4, 4), "H  7");
    EXPECT_EQ(WindowText(1, 1, 13), "CHANNEL ENTRY");
  });
  Type(scr::kbBack);
  // The Backspace before this has blanked the H, so the field holds a valid number and may be
  // left. Left from the first field goes to the last one.
  Type(scr::kbLeft);  // round to the options
  TypeText("SP;");
  At([&] { EXPECT_EQ(WindowText(26, 4, 4), "SP; "); });
  // Removes the semicolon and the P and leaves S, a valid option, so that Esc is accepted.
  for (int i = 0; i < 2; ++i) Type(scr::kbBack);
  Type(scr::kbEsc);
  ChannelEntry();
  ASSERT_EQ(Numbers(WorkingList), (std::vector<std::uint16_t>{7}));
  EXPECT_EQ(Find(WorkingList, 7)->Record.SelcallOff, 0);
  // Had S been taken for Del, channel 7 would be in the table.
  EXPECT_EQ(DeletedChannelCount, 0);
  EXPECT_FALSE(ChannelsDeleted);
}

TEST_F(EntryTest, BackspaceBlanksWithinAField) {
  Add(7);
  Type(scr::kbRight);
  TypeText("12345678");  // the cursor stays on the last position
  Type(scr::kbBack);     // at the end of a full field: blanks the last character
  At([&] { EXPECT_EQ(WindowText(8, 4, 8), "1234567 "); });
  Type(scr::kbBack);
  At([&] { EXPECT_EQ(WindowText(8, 4, 8), "123456  "); });
  for (int i = 0; i < 4; ++i) Type(scr::kbBack);
  At([&] { EXPECT_EQ(WindowText(8, 4, 8), "12      "); });
  Type(scr::kbEsc);  // 12 kHz is out of range
  At([&] {
    EXPECT_EQ(Message(), Pad("Freq out of range.", 60));
    // A refused frequency is not stored: the record keeps the old value until the field holds a
    // valid one.
    EXPECT_EQ(Find(WorkingList, 7)->Record.RxKHz, 2000);
    EXPECT_EQ(CursorColumn(), 15);  // the refused frequency puts the cursor on its last column
  });
  // Five steps back from column 15 lead to column 10, just behind the "12" in columns 8 and 9. The
  // three zeros then make 12000.
  for (int i = 0; i < 5; ++i) Type(scr::kbBack);
  TypeText("000");
  Type(scr::kbEsc);
  ChannelEntry();
  EXPECT_EQ(Find(WorkingList, 7)->Record.RxKHz, 12000);
}

TEST_F(EntryTest, FrequencyNeededToLeaveTheFrequencyFields) {
  TypeText("7");
  Type(scr::kbRight);  // to TxRxFreq
  Type(scr::kbRight);  // to RxFreq: allowed without a frequency
  ExpectCurrentField(17, 4, 8, "RxFreq");
  // Both frequency fields are empty now. The operator may move between the two, but not out of the
  // pair to the options or to Chan.
  Type(scr::kbRight);  // from RxFreq: refused
  At([&] {
    EXPECT_EQ(Message(), Pad(kHint, 60));
    EXPECT_TRUE(SpanHasAttr(17, 4, 8, kInverse));
    EXPECT_EQ(Beeps(), 1);
  });
  Type(scr::kbLeft);  // back to TxRxFreq
  Type(scr::kbLeft);  // from TxRxFreq: refused
  At([&] {
    EXPECT_EQ(Message(), Pad(kHint, 60));
    EXPECT_TRUE(SpanHasAttr(8, 4, 8, kInverse));
  });
  TypeText("3");  // a digit into " INHIBIT" starts a new frequency
  At([&] { EXPECT_EQ(WindowText(8, 4, 8), "3       "); });
  TypeText("000");
  Type(scr::kbLeft);
  ExpectCurrentField(2, 4, 4, "Chan");
  Type(scr::kbEsc);
  ChannelEntry();
  // The frequency typed into TxRxFreq alone is stored on the receive side with transmitting
  // enabled, as for any simplex channel.
  EXPECT_EQ(Find(WorkingList, 7)->Record.RxKHz, 3000);
  EXPECT_EQ(Find(WorkingList, 7)->Record.TxEnabled, 1);
}

TEST_F(EntryTest, DigitIntoInhibitStartsATransmitFrequency) {
  ChannelNode* n = Add(5, 8291, 10);
  // Makes the channel receive-only: TxRxFreq then shows INHIBIT, and the receive frequency moves
  // into the RxFreq column.
  n->Record.TxEnabled = 0;
  At([&] { EXPECT_EQ(Row(4), Line("   5", " INHIBIT", " 8291.1 ", "")); });
  Type(scr::kbRight);
  TypeText("8");
  At([&] { EXPECT_EQ(WindowText(8, 4, 8), "8       "); });
  TypeText("300");
  Type(scr::kbEsc);
  ChannelEntry();
  const ChannelRecord& r = Find(WorkingList, 5)->Record;
  EXPECT_EQ(r.RxKHz, 8291);
  EXPECT_EQ(r.RxHundredths, 10);
  // The receive frequency was already set, so the typed 8300 goes to the transmit side and the
  // channel gets two frequencies.
  EXPECT_EQ(r.TxKHz, 8300);
  EXPECT_EQ(r.TxEnabled, 1);
}

TEST_F(EntryTest, ChanFieldTakesTwoOrFourDigitsByRadioType) {
  struct Case {
    std::uint8_t type;
    const char* keys;
    const char* shown;
    std::uint16_t number;
  };
  // A third key is dropped in a two-digit field, while in a four-digit field the fifth replaces
  // the fourth: 98765 leaves 9875.
  const Case cases[] = {
      {0, "123", "12  ", 12},
      {1, "987", "98  ", 98},
      {2, "5", "5   ", 5},
      {3, "1234", "1234", 1234},
      {4, "98765", "9875", 9875},  // the last key stays on the fourth position
  };
  for (const Case& c : cases) {
    Use(c.type);
    // Removes the channel of the case before. It would otherwise be the current one, and the keys
    // would edit it.
    ClearChannelList(WorkingList);
    TypeText(c.keys);
    At([&] { EXPECT_EQ(WindowText(2, 4, 4), c.shown) << c.keys; });
    Type(scr::kbRight);
    TypeText("3000");
    Type(scr::kbEsc);
    ChannelEntry();
    EXPECT_EQ(Numbers(WorkingList), (std::vector<std::uint16_t>{c.number})) << c.keys;
  }
}

TEST_F(EntryTest, DoubleNumberRefusesANewChannel) {
  Add(12);
  Add(13);
  Type(scr::kbDown);
  Type(scr::kbEnter);
  TypeText("12");
  Type(scr::kbRight);
  TypeText("2500");
  Type(scr::kbEnter);
  // The refused channel stays as typed and still counts, so the count is 3, and Enter has opened
  // no further row.
  At([&] {
    EXPECT_EQ(Message(), Pad(kDouble, 60));
    EXPECT_EQ(WindowText(64, 2, 12), "Channels:3  ");
    EXPECT_EQ(Row(6), Line("  12", " 2500.0 ", "", ""));
    EXPECT_EQ(Row(7), Pad("", 41));
  });
  Type(scr::kbLeft);
  // The field shows "  12" with the number at the right, so four characters are needed: the final
  // blank covers the old 2.
  TypeText("124 ");
  Type(scr::kbEnter);
  Type(scr::kbEsc);  // the new channel is still untouched: it goes
  ChannelEntry();
  EXPECT_EQ(Numbers(WorkingList), (std::vector<std::uint16_t>{12, 13, 124}));
}

TEST_F(EntryTest, HundredthChannelOfA4630CannotBeLeft) {
  Use(0);
  AddRange(1, 99);
  Type(scr::kbEnter);
  // Number 5 exists already, yet the messages below are about too many channels: that check comes
  // before the one for double numbers.
  TypeText("5");
  Type(scr::kbRight);
  TypeText("2000");
  Type(scr::kbEsc);
  ExpectMessage(kTooMany, "Esc on the 100th channel");
  Type(scr::kbDown);
  ExpectMessage(kTooMany, "Down on the 100th channel");
  // Deleting is the way out. It brings the count back to 99, after which Esc is accepted.
  Type(scr::kbDel);
  Type(scr::kbEsc);
  ChannelEntry();
  EXPECT_EQ(CountChannelNodes(WorkingList), 99);
}

TEST_F(EntryTest, HelpBrowserShowsTopicsAndTheirTexts) {
  Add(7);
  Type(scr::kbRight);
  Type(scr::kbF1);  // from TxRxFreq: topic 5
  // The topics lie in two columns, odd ones left and even ones right, from row 4 on. Topic 5 is
  // therefore at the left of row 6, topic 7 below it and topic 11 in row 9.
  At([&] {
    EXPECT_EQ(WindowText(1, 1, 32), "SELECT TYPE OF HELP (USE F1 KEY)");
    EXPECT_EQ(WindowText(1, 2, 24), "Use ARROWS, ESCape exits");
    EXPECT_TRUE(SpanHasAttr(1, 2, 24, kInverse));
    EXPECT_EQ(WindowText(1, 4, 19), Pad(" Introduction", 19));
    EXPECT_EQ(WindowText(21, 4, 19), Pad(" Usable keys", 19));
    EXPECT_EQ(WindowText(1, 9, 19), Pad(" Option Descriptns", 19));
    EXPECT_EQ(WindowText(1, 6, 19), Pad(" TxRxFreq entry", 19));
    EXPECT_TRUE(SpanHasAttr(1, 6, 19, kInverse));
    EXPECT_TRUE(SpanHasAttr(1, 4, 19, kNormal));
  });
  Type(scr::kbF1);
  At([&] {
    EXPECT_EQ(WindowText(1, 2, 42), "Use ARROWS for more help,ESCape to go back");
    EXPECT_EQ(WindowText(1, 3, 19), " TxRxFreq entry :  ");
    ExpectLine(4, "Use the numeric keys 0 to 9 and decimal point to enter a frequency in the");
    ExpectLine(5, "range 2000.00kHz to 24000.00kHz inclusive. If this field is left blank");
    ExpectLine(6, "then the transmitter is inhibited on this channel.");
    ExpectLine(7, "");
  });
  // Down moves by one row of the topic table, which is two topics: from 5 to 7, with the text
  // staying open.
  Type(scr::kbDown);  // the next text replaces the shown one
  At([&] {
    EXPECT_EQ(WindowText(1, 3, 16), " RxFreq entry : ");
    ExpectLine(5, "range 250.00kHz to 30000.00kHz inclusive. If this field is left blank");
    ExpectLine(6, "then the Rx frequency is the same as the TxRx freq.");
    // The prompt is gone while the new text is first shown. The next key, even one without a
    // meaning here, brings it back.
    EXPECT_EQ(WindowText(1, 2, 10), Pad("", 10));
  });
  TypeText("x");
  At([&] { EXPECT_EQ(WindowText(1, 2, 42), "Use ARROWS for more help,ESCape to go back"); });
  Type(scr::kbEsc);  // back to the topics, on topic 7
  At([&] {
    EXPECT_EQ(WindowText(1, 2, 24), "Use ARROWS, ESCape exits");
    EXPECT_TRUE(SpanHasAttr(1, 7, 19, kInverse));
    EXPECT_TRUE(SpanHasAttr(1, 6, 19, kNormal));
  });
  Type(scr::kbRight);  // topic 8
  Type(scr::kbF1);
  At([&] {
    EXPECT_EQ(WindowText(1, 3, 22), " Usable keys cont.3 : ");
    ExpectLine(4, "__K_E_Y_S__           ____K_E_Y___F_U_N_C_T_I_O_N_");
    ExpectLine(8, "Page Down             Scrolls down 20 channels.");
    ExpectLine(10, "Hit down arrow for more key explanations");
  });
  // The first Esc closes the text and returns to the topics.
  Type(scr::kbEsc);
  Type(scr::kbEsc);  // leaves the browser
  At([&] {
    EXPECT_EQ(WindowText(1, 1, 20), "CHANNEL ENTRY       ");
    EXPECT_EQ(WindowText(1, 3, 42), " Chan   TxRxFreq RxFreq  Options Enabled  ");
    EXPECT_EQ(Row(4), Line("   7", " 2000.0 ", "", ""));
    EXPECT_TRUE(SpanHasAttr(8, 4, 8, kInverse));  // still on TxRxFreq
    EXPECT_TRUE(scr::screen().cursorVisible());
  });
  Type(scr::kbEsc);
  ChannelEntry();
  EXPECT_EQ(Numbers(WorkingList), (std::vector<std::uint16_t>{7}));
}

TEST_F(EntryTest, HelpTextsFollowTheRadioTypeAndOptionH) {
  struct Case {
    std::uint8_t type;
    bool optionH;
    std::string chan, tx, rx, options;
  };
  // Option H changes the transmit range for type 2 but not for type 1, and types 1 and 4 offer T1
  // where the others offer O and LU.
  const Case cases[] = {
      {0, false, "range 1 to 99", "range 2000.00kHz to 18000.00kHz inclusive.",
       "range 1600.00kHz to 18000.00kHz inclusive.", "E, S, O, W, L, LU,"},
      {1, true, "range 1 to 99", "range 2000.00kHz to 18000.00kHz inclusive.",
       "range 1600.00kHz to 18000.00kHz inclusive.", "E, S, W, L, T1,"},
      {2, true, "range 1 to 99", "range 2000.00kHz to 23000.00kHz inc. (Opt H).",
       "range 250.00kHz to 30000.00kHz inclusive.", "E, S, O, W, L, LU,"},
      {3, false, "range 1 to 9999", "range 2000.00kHz to 24000.00kHz inclusive.",
       "range 250.00kHz to 30000.00kHz inclusive.", "E, S, O, W, L, LU,"},
      {4, false, "range 1 to 9999", "range 2000.00kHz to 24000.00kHz inclusive.",
       "range 250.00kHz to 30000.00kHz inclusive.", "E, S, W, L, T1,"},
  };
  for (const Case& c : cases) {
    // SetRadioLimits is left out here, so the limits are still those of type 3. The help has to
    // take its ranges from the type and option H themselves.
    RadioType = c.type;
    OptionH = c.optionH;
    const MenuRecord m = ChannelEntryHelp();
    EXPECT_EQ(m.ItemCount, 11);
    EXPECT_EQ(m.Mode, kMenuBrowse);
    const std::string what = std::to_string(c.type);
    // Compares the end of the line, so that "range 1 to 9999" cannot pass for "range 1 to 99".
    EXPECT_EQ(m.HelpLines[3][1].substr(m.HelpLines[3][1].size() - c.chan.size() - 1),
              " " + c.chan) << what;
    // rfind with position 0 tests whether the line begins with the text.
    EXPECT_EQ(m.HelpLines[5][2].rfind(c.tx, 0), 0u) << what;
    EXPECT_EQ(m.HelpLines[7][2].rfind(c.rx, 0), 0u) << what;
    EXPECT_NE(m.HelpLines[9][1].find(c.options), std::string::npos) << what;
    EXPECT_EQ(m.HelpCount[9], 5) << what;
    EXPECT_EQ(m.HelpLines[9][5], "Lower case input is allowed.") << what;
  }
}

// ---- With PROGRAM EPROM ---------------------------------------------------------------

class EntryProgramTest : public EntryTest {
 protected:
  void ReadIn(const golden::Golden& g) {
    UseModel(g.model);
    Load(g.image);
    // The device gets the same image as the buffer, so that chip and memory agree before the
    // editing starts.
    testdev::device().image = g.image;
    bool failed = false;
    ASSERT_EQ(VerifyEpromImage(failed, false), 0) << ScreenDump();
    bool chain = true;
    DecodeEpromImage(false, false, chain);
    ImageVerified = true;
    ImageLoaded = true;
  }
  static std::vector<ChannelRecord> Records(ChannelNode* head) {
    // Starts behind the head, which holds no channel.
    std::vector<ChannelRecord> v;
    for (auto* p = head->Next; p != nullptr; p = p->Next) v.push_back(p->Record);
    return v;
  }
};

TEST_F(EntryProgramTest, ProgramEpromClearsExactlyTheDeletedChannels) {
  const golden::Golden g = golden::GoldenManyChannels(golden::k4633, 10);
  ReadIn(g);
  // A failed assertion inside ReadIn ends just that function, so this one also stops the test when
  // the channels were not read in.
  ASSERT_EQ(CountChannelNodes(WorkingList), 10);
  // A copy, because the node is deleted below and its frequency is typed again afterwards.
  const ChannelRecord four = Find(WorkingList, 4)->Record;

  Type(scr::kbDown);
  Type(scr::kbDown);
  Type(scr::kbDel);  // 3
  Type(scr::kbDel);  // 4
  for (int i = 0; i < 5; ++i) Type(scr::kbDown);
  // After 3 and 4 are gone the focus is on 5, and five moves down lead to 10. With seven channels
  // left, 9 is then in row 10.
  Type(scr::kbDel);  // 10, the last: the focus goes to 9
  At([&] { EXPECT_TRUE(SpanHasAttr(2, 10, 4, kInverse)) << ScreenDump(); });
  Type(scr::kbEnter);  // 4 entered again with the values it had
  TypeText("4");
  Type(scr::kbRight);
  TypeText(FrequencyText(four.RxKHz, four.RxHundredths));
  Type(scr::kbEsc);
  ChannelEntry();
  ASSERT_EQ(Numbers(WorkingList), (std::vector<std::uint16_t>{1, 2, 4, 5, 6, 7, 8, 9}));
  // Entering 4 again does not take it out of the table, so PROGRAM EPROM still has to clear its
  // old record.
  EXPECT_EQ(Deleted(), (std::vector<std::uint16_t>{3, 4, 10}));
  const std::vector<ChannelRecord> edited = Records(WorkingList);

  TypeText("y");  // "Do you wish to continue ? (Y/N)"
  ProgramFailed = false;
  ProgramEprom(ProgramFailed);
  ASSERT_FALSE(ProgramFailed) << ScreenDump();

  const golden::Image after = Current();
  for (int k = 1; k <= 10; ++k) {
    // Each channel takes 16 bytes, the first one 6 bytes past channelsAt. Channel 3 is thus at
    // channelsAt + 6 + 32.
    const std::size_t at = g.channelsAt + 6 + 16 * static_cast<std::size_t>(k - 1);
    const bool deleted = k == 3 || k == 4 || k == 10;
    // Deleting clears the top bit of the first byte and leaves the other 15 bytes as they were.
    // Channel 4 is cleared here too, so its new record has to lie outside these ten places, where
    // the reading back finds it.
    EXPECT_EQ(after[at], deleted ? (g.image[at] & 0x7F) : g.image[at]) << "channel " << k;
    for (std::size_t i = 1; i < 16; ++i) EXPECT_EQ(after[at + i], g.image[at + i]) << k;
  }
  // The sum of the image's words has to come to the model's number again after the changes, or the
  // image would no longer verify.
  EXPECT_EQ(golden::WordSum(after), golden::ModelId(golden::k4633));

  // Read back, the image holds exactly the channels the list shows, 4 among them.
  DisposeChannelList(WorkingList);
  // Decoding merges into the lists it finds, so both are made anew. Otherwise the channels from
  // the editor could hide one missing in the image.
  DisposeChannelList(EpromCopyList);
  NewChannelList(WorkingList);
  NewChannelList(EpromCopyList);
  bool failed = false;
  ASSERT_EQ(VerifyEpromImage(failed, false), 0) << ScreenDump();
  bool chain = true;
  DecodeEpromImage(false, false, chain);
  const std::vector<ChannelRecord> back = Records(WorkingList);
  // Has to stop the test on a difference, since the loop below uses one index for both vectors.
  ASSERT_EQ(back.size(), edited.size());
  for (std::size_t i = 0; i < back.size(); ++i)
    EXPECT_TRUE(ChannelUnchanged(back[i], edited[i])) << edited[i].ChannelNumber;
}

TEST_F(EntryProgramTest, FromTheMainMenuThroughChannelEntryToProgramEprom) {
  const golden::Golden g = golden::GoldenManyChannels(golden::k4633, 10);
  // The image goes to the device alone, so the channels seen below can come only from the
  // program's own reading.
  testdev::device().image = g.image;
  UseModel(golden::k4633);
  SetDefaultConfig();
  ClearChangeFlags();
  auto pick = [&](int from, int to) {
    // Steps right through ten functions, and 10 wraps to 1: from 7 to 4 takes seven keys, by way
    // of 10 and 1. The first argument has to be the function that is selected at that moment.
    for (int k = from; k != to; k = k % 10 + 1) Type(scr::kbRight);
    Type(scr::kbEnter);
  };
  pick(1, 7);  // CHANNEL ENTRY reads and decodes the EPROM first
  At([&] {
    EXPECT_EQ(WindowText(1, 1, 13), "CHANNEL ENTRY");
    EXPECT_EQ(WindowText(64, 2, 13), "Channels:10  ");
  });
  Type(scr::kbDown);
  Type(scr::kbDel);  // 2
  // Deleting 2 put the focus on 3, so two moves lead to 5.
  Type(scr::kbDown);
  Type(scr::kbDown);
  Type(scr::kbDel);  // 5
  Type(scr::kbEsc);
  At([&] { EXPECT_EQ(WindowText(1, 1, 16), "SAVE FILE TO    "); });
  Type(scr::kbEsc);  // nothing saved
  At([&] { EXPECT_EQ(WindowText(1, 1, 16), "SELECT FUNCTION "); });
  // The menu comes back with CHANNEL ENTRY still selected, so the count starts at 7.
  pick(7, 4);  // PROGRAM EPROM
  TypeText("y");
  At([&] { EXPECT_EQ(WindowText(10, 11, 36), "Programming Completed Successfully !"); });
  TypeText("\r");
  // Leaves SELECT FUNCTION, which lets MainLoop return.
  Type(scr::kbEsc);
  MainLoop();

  const auto& d = testdev::device();
  ASSERT_EQ(d.programs, 1);
  // Guards the indexing below: a shorter image would be read past its end.
  ASSERT_EQ(d.programmed.size(), golden::kImageSize);
  for (int k = 1; k <= 10; ++k) {
    const std::size_t at = g.channelsAt + 6 + 16 * static_cast<std::size_t>(k - 1);
    const bool deleted = k == 2 || k == 5;
    EXPECT_EQ(d.programmed[at], deleted ? (g.image[at] & 0x7F) : g.image[at]) << "channel " << k;
  }
  EXPECT_EQ(golden::WordSum(d.programmed), golden::ModelId(golden::k4633));
}

}  // namespace
}  // namespace promcore
