// Moving about the grid: between fields and rows, scrolling over the fifteen slots, the
// scroll bar, the checks before a row is left, and the standard settings of new channels.
#include "tests/app_editor/editor_fixture.h"

namespace edtest {
namespace {

// Channel i lands in slot i - 1 on 2000 + 100 * i kHz, so channels(15) ends with channel 15 on
// 3500 kHz. That fixed relation lets the tests turn topSlot and row into an expected number:
// number = topSlot + row + 1. The casts are needed because a braced list does not accept a
// narrowing from int.
std::vector<Channel> channels(int n) {
  std::vector<Channel> list;
  for (int i = 1; i <= n; ++i) list.push_back({std::int16_t(i), std::uint16_t(2000 + 100 * i), 0});
  return list;
}

TEST_F(EditorTest, DownMovesToTheFirstEmptyRowAndNoFurther) {
  start();
  load(channels(4));
  // With four channels rows 0 to 3 are filled and row 4 is the empty one. Starting in column 1
  // shows the difference between the two kinds of row: the column survives three moves, then falls
  // back to 0 on row 4.
  keys({scr::kbTab});  // Tx/Rx column
  const int bells = bellsSounded();
  keys({scr::kbDown, scr::kbDown, scr::kbDown});
  EXPECT_EQ(focus().row, 3);
  EXPECT_EQ(focus().column, 1) << "a row with a channel keeps the column";
  keys({scr::kbDown});
  EXPECT_EQ(focus().row, 4);
  EXPECT_EQ(focus().column, 0) << "an empty row is entered at its channel field";
  EXPECT_EQ(bellsSounded(), bells);
  keys({scr::kbDown});
  EXPECT_EQ(focus().row, 4);
  EXPECT_EQ(bellsSounded(), bells + 1);
  keys({scr::kbEnter});
  EXPECT_EQ(bellsSounded(), bells + 2) << "Enter is Down";
  keys({scr::kbUp, scr::kbUp, scr::kbUp, scr::kbUp, scr::kbUp, scr::kbUp});
  EXPECT_EQ(focus().row, 0) << "Up in the top row stays there";
  EXPECT_EQ(editor->topSlot, 0);
  expectGridMatchesList("down");
}

// A full list has no empty row to move to, so Down ends in a message instead of the bell. End
// shows slots from 9 on with the focus in row 5, which is slot 9 + 5 = 14, channel 15.
TEST_F(EditorTest, DownFromTheFifteenthChannelSaysThereIsNoMoreSpace) {
  start();
  load(channels(15));
  keys({scr::kbEnd});
  ASSERT_EQ(focus().row, 5);
  ASSERT_EQ(editor->topSlot, 9);
  ASSERT_EQ(editor->rowNumber(5), 15);
  // The key and the expected box are both queued before run(), since the box comes up while the
  // key is being handled.
  hb->pushKey(scr::kbDown);
  expectBox();
  run();
  EXPECT_EQ(takeBoxes(), std::vector<std::string>{
                             "Error: No more space for channels in transceiver. (Currently maximum of 15)"});
  EXPECT_EQ(focus().row, 5);
  expectGridMatchesList("full");
}

TEST_F(EditorTest, ScrollingPastTheTenthRowAndTheScrollBar) {
  start();
  load(channels(15));
  TScrollBar* sb = editor->scrollBar;
  // The bar counts from 1: its value is topSlot + row + 1. The maximum of 16 here is the fifteen
  // channels and one more position; after PgDn further down it is 15, so it must not be taken as a
  // constant.
  EXPECT_EQ(sb->value, 1);
  EXPECT_EQ(sb->maxVal, 16);
  for (int i = 0; i < 9; ++i) keys({scr::kbDown});
  EXPECT_EQ(focus().row, 9);
  EXPECT_EQ(editor->topSlot, 0);
  // The tenth Down finds the focus already in the last of the ten rows, so the row stays and
  // topSlot goes from 0 to 1. Row 9 then shows slot 10, channel 11, and the bar stands at 1 + 9 +
  // 1 = 11.
  keys({scr::kbDown});
  EXPECT_EQ(focus().row, 9);
  EXPECT_EQ(editor->topSlot, 1) << "the grid scrolls by one row";
  EXPECT_EQ(editor->rowNumber(9), 11);
  EXPECT_EQ(editor->rowNumber(0), 2);
  EXPECT_EQ(sb->value, 11);
  expectGridMatchesList("scrolled");
  keys({scr::kbDown, scr::kbDown, scr::kbDown, scr::kbDown});
  EXPECT_EQ(editor->topSlot, 5);
  EXPECT_EQ(editor->rowNumber(9), 15);
  expectGridMatchesList("at the end");
  // Nine Ups only carry the focus from row 9 to row 0 while topSlot stays 5. The next Up has no
  // row left and scrolls, which puts channel 5 in the top row.
  for (int i = 0; i < 9; ++i) keys({scr::kbUp});
  EXPECT_EQ(focus().row, 0);
  EXPECT_EQ(editor->topSlot, 5);
  keys({scr::kbUp});
  EXPECT_EQ(editor->topSlot, 4);
  EXPECT_EQ(editor->rowNumber(0), 5);
  expectGridMatchesList("back up");

  keys({scr::kbHome});
  EXPECT_EQ(editor->topSlot, 0);
  EXPECT_EQ(focus().row, 0);
  keys({scr::kbPgDn});
  EXPECT_EQ(editor->topSlot, 9);
  EXPECT_EQ(focus().row, 0);
  EXPECT_EQ(sb->value, 10);
  EXPECT_EQ(sb->maxVal, 15);
  keys({scr::kbPgUp});
  EXPECT_EQ(editor->topSlot, 0);
  keys({scr::kbEnd});
  EXPECT_EQ(editor->topSlot, 9);
  EXPECT_EQ(focus().row, 5);
  EXPECT_EQ(editor->rowNumber(5), 15);
  expectGridMatchesList("keys");
}

// A click on another field leaves the focused one only when its value passes, as Tab does:
// a refused frequency or channel number shows its message and keeps the focus; one that
// passes lets the click move the focus.
TEST_F(EditorTest, AClickOnAnotherFieldLeavesTheFocusedOneOnlyWhenItPasses) {
  struct Case {
    const char* name;
    int column;
    const char* typed;
    const char* box;  // empty: the focus moves
  } cases[] = {
      {"frequency below the range", 1, "1", "Error: Frequency out of range."},
      {"Rx above the range", 2, "30001", "Error: Frequency out of range."},
      {"channel number used", 0, "2", "Warning: Channel Number Already Used."},
      {"frequency in range", 1, "3000", ""},
  };
  start();
  for (const Case& c : cases) {
    load({{1, 2182, 0}, {2, 4125, 0}});
    for (int i = 0; i < c.column; ++i) keys({scr::kbTab});
    ASSERT_EQ(focus().column, c.column) << c.name;
    if (c.column == 0) keys({scr::kbBack, scr::kbBack});
    type(c.typed);
    // The click goes to the channel field of the second row.
    const TPoint at = editor->numberField(0, 1)->makeGlobal(TPoint{2, 0});
    hb->pushMouseDown(at.x, at.y);
    hb->pushMouseUp(at.x, at.y);
    if (c.box[0] != '\0') expectBox();
    run();
    if (c.box[0] != '\0') {
      EXPECT_EQ(takeBoxes(), std::vector<std::string>{c.box}) << c.name;
      EXPECT_EQ(focus().column, c.column) << c.name;
      EXPECT_EQ(focus().row, 0) << c.name;
    } else {
      EXPECT_TRUE(takeBoxes().empty()) << c.name;
      EXPECT_EQ(focus().column, 0) << c.name;
      EXPECT_EQ(focus().row, 1) << c.name;
    }
  }
}

// The scroll bar's arrow moves the focus to another row only when the focused field passes.
TEST_F(EditorTest, TheScrollBarLeavesARefusedFrequencyOnlyOnceItIsMended) {
  start();
  load({{1, 2182, 0}, {2, 4125, 0}});
  keys({scr::kbTab});
  type("1");
  TScrollBar* sb = editor->scrollBar;
  const TPoint downArrow = sb->makeGlobal(TPoint{0, sb->size.y - 1});
  hb->pushMouseDown(downArrow.x, downArrow.y);
  hb->pushMouseUp(downArrow.x, downArrow.y);
  expectBox();
  run();
  EXPECT_EQ(takeBoxes(), std::vector<std::string>{"Error: Frequency out of range."});
  EXPECT_EQ(focus().column, 1);
  EXPECT_EQ(focus().row, 0);
  EXPECT_EQ(sb->value, 1);
  keys({scr::kbBack});
  type("3000");
  hb->pushMouseDown(downArrow.x, downArrow.y);
  hb->pushMouseUp(downArrow.x, downArrow.y);
  run();
  EXPECT_TRUE(takeBoxes().empty());
  EXPECT_EQ(focus().row, 1);
  EXPECT_EQ(slot(0).tx, (ChannelFrequency{3000, 0}));
  expectGridMatchesList("scroll bar after the mend");
}

// Home, End, PgUp and PgDn leave a refused frequency only once it is mended, as Up and Down do.
TEST_F(EditorTest, HomeEndAndThePageKeysLeaveARefusedFrequencyOnlyOnceItIsMended) {
  struct Case {
    const char* name;
    ushort key;
  } cases[] = {{"Home", scr::kbHome}, {"End", scr::kbEnd}, {"PgUp", scr::kbPgUp}, {"PgDn", scr::kbPgDn}};
  start();
  for (const Case& c : cases) {
    load(channels(12));
    keys({scr::kbDown, scr::kbTab});
    ASSERT_EQ(focus().row, 1) << c.name;
    type("1");
    hb->pushKey(c.key);
    expectBox();
    run();
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{"Error: Frequency out of range."}) << c.name;
    EXPECT_EQ(focus().column, 1) << c.name;
    EXPECT_EQ(focus().row, 1) << c.name;
    EXPECT_EQ(editor->topSlot, 0) << c.name;
    keys({scr::kbBack});
    type("3000");
    keys({c.key});
    EXPECT_TRUE(takeBoxes().empty()) << c.name;
    EXPECT_EQ(focus().column, 0) << c.name << ": the key moves the focus once the value passes";
    EXPECT_EQ(slot(1).tx, (ChannelFrequency{3000, 0})) << c.name;
  }
}

TEST_F(EditorTest, TheScrollBarMovesTheFocusAndScrolls) {
  start();
  load(channels(15));
  TScrollBar* sb = editor->scrollBar;
  // Mouse events take screen coordinates, hence makeGlobal on a cell of the bar. Cell y = 0 is the
  // up arrow, size.y - 1 the down arrow, and size.y - 2, just above it, is used for a page step.
  const TPoint downArrow = sb->makeGlobal(TPoint{0, sb->size.y - 1});
  hb->pushMouseDown(downArrow.x, downArrow.y);
  hb->pushMouseUp(downArrow.x, downArrow.y);
  run();
  EXPECT_EQ(focus().row, 1) << "one step: the next row";
  EXPECT_EQ(sb->value, 2);
  // A page down: well past the next row, the grid scrolls.
  const TPoint page = sb->makeGlobal(TPoint{0, sb->size.y - 2});
  hb->pushMouseDown(page.x, page.y);
  hb->pushMouseUp(page.x, page.y);
  run();
  EXPECT_EQ(editor->topSlot, 9);
  EXPECT_EQ(focus().row, 0);
  EXPECT_EQ(sb->value, 10);
  expectGridMatchesList("scroll bar");
  // One step up takes the bar from 10 to 9. The focus is already in row 0, so the step shows as
  // topSlot 8 (8 + 0 + 1 = 9) and not as a change of row.
  const TPoint upArrow = sb->makeGlobal(TPoint{0, 0});
  hb->pushMouseDown(upArrow.x, upArrow.y);
  hb->pushMouseUp(upArrow.x, upArrow.y);
  run();
  EXPECT_EQ(editor->topSlot, 8);
  EXPECT_EQ(focus().row, 0);
  expectGridMatchesList("scroll bar up");
}

TEST_F(EditorTest, AShortListAlwaysShowsSlotZeroInTheTopRow) {
  start();
  // Six channels fit into the ten rows, so neither PgDn nor End may scroll. The last channel is
  // slot 5, which gives row 5 and a bar value of 6.
  load(channels(6));
  keys({scr::kbPgDn});
  EXPECT_EQ(editor->topSlot, 0);
  // PgDn aims at the row after the last channel, and the scroll bar it sets to the last
  // channel brings the focus back up to that channel's row.
  EXPECT_EQ(focus().row, 5);
  EXPECT_EQ(editor->scrollBar->value, 6);
  keys({scr::kbHome});
  EXPECT_EQ(focus().row, 0);
  keys({scr::kbEnd});
  EXPECT_EQ(editor->topSlot, 0);
  EXPECT_EQ(focus().row, 5);
  EXPECT_EQ(focus().column, 0);
  expectGridMatchesList("short");
}

TEST_F(EditorTest, TabAndShiftTabWalkTheRowAndWrapOnlyToAListedChannel) {
  start();
  load(channels(2));
  std::vector<int> columns;
  for (int i = 0; i < 5; ++i) {
    keys({scr::kbTab});
    columns.push_back(focus().column);
  }
  EXPECT_EQ(columns, (std::vector<int>{1, 2, 3, 4, 5}));
  keys({scr::kbTab});
  EXPECT_EQ(focus().row, 1) << "the next row holds a channel";
  EXPECT_EQ(focus().column, 0);
  keys({scr::kbShiftTab});
  EXPECT_EQ(focus().row, 0);
  EXPECT_EQ(focus().column, 5);
  keys({scr::kbDown, scr::kbTab, scr::kbTab, scr::kbTab, scr::kbTab, scr::kbTab});
  ASSERT_EQ(focus().row, 1);
  ASSERT_EQ(focus().column, 5);
  // This count is the base for both refusals below: Tab at the end of the last channel's row adds
  // one bell, Shift-Tab in the very first field the second.
  const int bells = bellsSounded();
  keys({scr::kbTab});
  EXPECT_EQ(focus().row, 1) << "the row below is empty";
  EXPECT_EQ(bellsSounded(), bells + 1);
  keys({scr::kbHome});
  keys({scr::kbShiftTab});
  EXPECT_EQ(bellsSounded(), bells + 2) << "nothing before the first field";
  // Left at the start and Right at the end of a field move between fields.
  keys({scr::kbRight});
  EXPECT_EQ(focus().column, 1);
  keys({scr::kbLeft});
  EXPECT_EQ(focus().column, 1) << "Left first takes the cursor to the start of the text";
  keys({scr::kbHome});
  EXPECT_EQ(focus().column, 0) << "Home is the grid's: the first channel";
}

TEST_F(EditorTest, ARowIsLeftOnlyWithANumberAndAFrequency) {
  start();
  load(channels(2));
  keys({scr::kbDown, scr::kbDown});
  ASSERT_EQ(focus().row, 2);
  keys({scr::kbTab});
  type("5000");
  hb->pushKey(scr::kbUp);
  expectBox();
  run();
  EXPECT_EQ(takeBoxes(), std::vector<std::string>{"Error: You must enter a channel number."});
  EXPECT_EQ(focus().row, 2);
  keys({scr::kbShiftTab});
  type("9");
  keys({scr::kbTab});
  // Space replaces the 5000 typed before, so the row now has number 9 but neither a transmit nor a
  // receive frequency. That gets it past the first check and into the second.
  type(" ");  // Inhibit
  keys({scr::kbShiftTab});
  hb->pushKey(scr::kbUp);
  expectBox();
  run();
  EXPECT_EQ(takeBoxes(), std::vector<std::string>{"Error: You must enter a transmit or receive frequency."});
  EXPECT_EQ(focus().row, 2);
  expectGridMatchesList("refused");
}

TEST_F(EditorTest, ANewChannelIsSortedIntoTheListWhenItsRowIsLeft) {
  start();
  load({{2, 2000, 0}, {5, 5000, 0}, {8, 8000, 0}});
  keys({scr::kbDown, scr::kbDown, scr::kbDown});
  ASSERT_EQ(focus().row, 3);
  type("3");
  keys({scr::kbTab});
  type("3500.25");
  keys({scr::kbTab});
  type("3600");
  // The channel is already in slot 3 while its row is being typed, behind 2, 5 and 8. Sorting
  // waits until the row is left: only after Up does it stand in slot 1.
  EXPECT_EQ(slot(3).number, 3);
  EXPECT_EQ(slot(3).rx, (ChannelFrequency{3600, 0}));
  expectGridMatchesList("typed");
  keys({scr::kbUp});
  std::vector<int> numbers;
  for (int s = 0; s < 4; ++s) numbers.push_back(slot(s).number);
  EXPECT_EQ(numbers, (std::vector<int>{2, 3, 5, 8}));
  EXPECT_EQ(editor->rowNumber(1), 3);
  EXPECT_EQ(scr::screen().rowBytes(5).substr(1, 28), "  3   3,500.25   3,600      ");
  EXPECT_TRUE(ChannelStore::isModified(0));
  expectGridMatchesList("sorted");
}

TEST_F(EditorTest, ANewChannelGetsTheStandardSettingsShownInItsRow) {
  // The three standard settings stand six bytes apart and come back at the end of the test: offset
  // 304 as sideband U, 310 as emergency E, 316 as selcall S. The buffer has to be filled before
  // start() is given it.
  std::vector<std::uint8_t> cfg(324, 0);
  const char* dir = "C:\\TOOLS\\KM";
  std::memcpy(cfg.data(), dir, std::strlen(dir));
  cfg[84] = 1;
  cfg[92] = 2;
  cfg[304] = 'U';
  cfg[310] = 'E';
  cfg[316] = 'S';
  cfg[322] = 1;
  start(false, &cfg);
  load({{2, 2000, 0}});
  keys({scr::kbDown});
  ASSERT_EQ(focus().row, 1);
  keys({scr::kbTab});
  char sideband[4] = {};
  ChannelStore::getSideband(0, 0, sideband);
  EXPECT_STREQ(sideband, "") << "a row without a channel number gets no standard settings";
  ChannelStore::getSideband(1, 0, sideband);
  EXPECT_STREQ(sideband, "");
  keys({scr::kbShiftTab});
  type("4");
  keys({scr::kbTab});
  type("7000");
  const ChannelSlot c = slot(1);
  EXPECT_STREQ(c.emergency, "E");
  EXPECT_STREQ(c.selcall, "S");
  EXPECT_STREQ(c.sideband, "U");
  EXPECT_EQ(shown(3, 1), " E");
  EXPECT_EQ(shown(4, 1), " S");
  expectGridMatchesList("standard settings");
  // A channel that has them keeps what the operator chose.
  keys({scr::kbTab, scr::kbTab});
  // The operator's choice is kept as a single blank, which is not the same as the empty string of
  // a row that has had no settings. A change that merged the two could bring the standard E back.
  type(" ");
  EXPECT_STREQ(slot(1).emergency, " ");
  keys({scr::kbShiftTab, scr::kbShiftTab});
  // Two Shift-Tabs lead from column 3 to column 1, so this 5 goes into the Tx/Rx field and the
  // channel number stays 4. Editing the frequency again must not hand out the standard settings a
  // second time.
  type("5");
  EXPECT_STREQ(slot(1).emergency, " ");
  expectGridMatchesList("kept");
}

TEST_F(EditorTest, ALoadedChannelKeepsItsOptionTextsWhenItsFrequencyFieldsAreEdited) {
  // Standard settings of a fresh configuration: no texts. A 5720 channel keeps its emergency
  // and selcall options without a sideband; focusing or typing in Tx/Rx and Rx leaves them.
  start();
  load({{4, 4000, 0, 0xFFFF, 0xFF, "E", "S", "Ship to shore"}});
  keys({scr::kbTab, scr::kbBack});
  type("0");
  keys({scr::kbTab});
  type("4100");
  keys({scr::kbShiftTab, scr::kbShiftTab});
  const ChannelSlot c = slot(0);
  EXPECT_EQ(c.tx, (ChannelFrequency{4000, 0}));
  EXPECT_EQ(c.rx, (ChannelFrequency{4100, 0}));
  EXPECT_STREQ(c.emergency, "E");
  EXPECT_STREQ(c.selcall, "S");
  EXPECT_STREQ(c.comment, "Ship to shore");
  EXPECT_EQ(shown(3, 0), " E");
  EXPECT_EQ(shown(4, 0), " S");
  expectGridMatchesList("loaded texts kept");
}

TEST_F(EditorTest, RefreshKeepsChannelsBehindAnEmptySlot) {
  start();
  // A list as a file may bring it: an empty first slot, a channel behind it, marked sorted.
  std::uint8_t image[643] = {};
  // The image is 3 leading bytes and sixteen records of 40 bytes, 3 + 16 * 40 = 643. In a record
  // bytes 0 and 1 hold the number, 2 and 3 the transmit kHz, low byte first (0x1388 = 5000), byte
  // 4 the hundredths, and the comment starts at byte 20.
  image[2] = 1;  // sorted
  for (int s = 0; s < 16; ++s) {
    std::uint8_t* p = image + 3 + 40 * s;
    p[2] = p[3] = p[4] = p[5] = p[6] = p[7] = 0xFF;
  }
  std::uint8_t* second = image + 3 + 40;
  second[0] = 5;
  second[1] = 0;
  second[2] = 0x88;  // 5000 kHz
  second[3] = 0x13;
  second[4] = 0;
  std::memcpy(second + 20, "Behind", 6);
  ChannelStore::loadImage(image, 643, 0);
  // The refresh has to look past the empty slot 0 instead of taking it for the end of the list. It
  // also must not mark the list as modified, as nothing in it was changed.
  message(editor, evCommand, cmRefreshList, nullptr);
  EXPECT_EQ(slot(1).number, 5);
  EXPECT_EQ(slot(1).tx, (ChannelFrequency{5000, 0}));
  EXPECT_STREQ(slot(1).comment, "Behind");
  EXPECT_EQ(editor->rowNumber(1), 5);
  EXPECT_FALSE(ChannelStore::isModified(0));
  expectGridMatchesList("hole");
}

TEST_F(EditorTest, ValidateCurrentAndRefreshList) {
  start();
  load(channels(3));
  keys({scr::kbDown});
  // Row 1 holds channel 2, so typing 1 makes a duplicate of the top row. validateCurrent() still
  // accepts it; the duplicate is reported when Tab tries to leave the field.
  type("1");
  EXPECT_TRUE(editor->validateCurrent()) << "the channel column is not checked here";
  hb->pushKey(scr::kbTab);
  expectBox();
  run();
  EXPECT_EQ(takeBoxes(), std::vector<std::string>{"Warning: Channel Number Already Used."});
  EXPECT_EQ(focus().column, 0) << "a used number keeps the focus";
  (void)takeBoxes();
  // The refresh goes through although the number in row 1 was just refused, and it puts the focus
  // back to the first field.
  message(editor, evCommand, cmRefreshList, nullptr);
  EXPECT_EQ(focus().row, 0);
  EXPECT_EQ(focus().column, 0);
  EXPECT_EQ(editor->topSlot, 0);
}

}  // namespace
}  // namespace edtest

namespace edtest {
namespace {

// Keys for the grid: '>' Tab, '<' Shift-Tab, anything else typed as it is.
void pushGridKeys(scr::HeadlessBackend* hb, const std::string& keys) {
  for (char c : keys) {
    if (c == '>') {
      hb->pushKey(scr::kbTab);
    } else if (c == '<') {
      hb->pushKey(scr::kbShiftTab);
    } else {
      hb->pushKeys(std::string(1, c));
    }
  }
}

TEST_F(EditorTest, AnOptionTheOperatorChoseStaysWhateverKeyReachesTheFrequencyFields) {
  // Standard settings of a fresh configuration: sideband "U", no emergency and no selcall, so a
  // channel that is given them loses its emergency and selcall options. Once a channel holds an option text, focusing its frequency fields,
  // typing a digit there or Space ("Inhibit" in Tx/Rx, empty in Rx) all leave its options.
  struct Case {
    const char* name;
    bool model5860;
    std::vector<Channel> loaded;  // none: channel 5 typed frequency first into the empty grid
    std::string keys;             // from the channel field of row 0 (typed) or its Tx/Rx (loaded)
    const char* sideband;
    const char* emergency;
    const char* selcall;
    const char* tx;  // the Tx/Rx field at the end
  } cases[] = {
      // Tab, 12345.50, Tab, 12000, Shift-Tab twice, 5; Tab to Sel, Space until S; back to Tx/Rx.
      // The typed channel got the standard settings (sideband "U") when Tx/Rx took the focus.
      {"typed channel, S chosen, Space in Tx/Rx", false, {}, ">>>>  <<< ", "U", "", "S", "Inhibit"},
      {"typed channel, S chosen, Space in Rx", false, {}, ">>>>  << ", "U", "", "S", "12,345.50"},
      {"typed channel, S chosen, digit in Rx", false, {}, ">>>>  <<4", "U", "", "S", "12,345.50"},
      {"typed channel, S chosen, focus back to Tx/Rx", false, {}, ">>>>  <<<", "U", "", "S", "12,345.50"},
      {"loaded 5720 channel, Space in Tx/Rx", false, {{4, 4000, 0, 0xFFFF, 0xFF, "", "S", "Four"}}, " ",
       "", "", "S", "Inhibit"},
      {"loaded 5720 channel, Space in Rx", false, {{4, 4000, 0, 0xFFFF, 0xFF, "E", "", "Four"}}, "> ",
       "", "E", "", " 4,000"},
      {"loaded 5860 channel without a sideband, Space in Tx/Rx", true,
       {{4, 4000, 0, 0xFFFF, 0xFF, "", "S", "Four"}}, " ", "", "", "S", "Inhibit"},
      {"loaded 5860 channel without a sideband, Space in Rx", true,
       {{4, 4000, 0, 0xFFFF, 0xFF, "E", "", "Four"}}, "> ", "", "E", "", " 4,000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    start(c.model5860);
    if (c.loaded.empty()) {
      keys({scr::kbTab});
      type("12345.50");
      keys({scr::kbTab});
      type("12000");
      keys({scr::kbShiftTab, scr::kbShiftTab});
      type("5");
    } else {
      load(c.loaded);
      keys({scr::kbTab});
    }
    pushGridKeys(hb, c.keys);
    run();
    const ChannelSlot s = slot(0);
    EXPECT_STREQ(s.sideband, c.sideband);
    EXPECT_STREQ(s.emergency, c.emergency);
    EXPECT_STREQ(s.selcall, c.selcall);
    EXPECT_EQ(std::string(editor->numberField(1, 0)->data), c.tx);
    expectGridMatchesList(c.name);
  }
}

}  // namespace
}  // namespace edtest
