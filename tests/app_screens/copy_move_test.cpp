// The copy and move screen of File, Merge: both lists side by side, copy (F5) and move (F8)
// of channels in both directions, the overwrite question, full and empty lists, marks, the
// scroll bar, leaving with Esc; after every step both lists of the channel store hold exactly
// what the screen shows.
#include "tests/app_screens/screens_fixture.h"

namespace screens {
namespace {

const Channel kCh3{3, 2182, 0, 0xFFFF, 0xFF, "U", "E", "S", "Coast"};
const Channel kCh7{7, 4125, 50, 4417, 5, "LU", "", "S", "Harbour"};
const Channel kCh9{9, 0xFFFF, 0xFF, 12000, 0, "L", "E", "", "Listen only"};
const Channel kOther7{7, 8000, 0, 0xFFFF, 0xFF, "", "", "", "Old seven"};
const Channel kOther9{9, 6215, 0, 6512, 0, "", "", "", "Old nine"};

Channel numbered(std::int16_t n) { return Channel{n, std::uint16_t(2000 + n), 0, 0xFFFF, 0xFF, "", "", "", ""}; }

bool sameChannel(const ChannelSlot& a, const Channel& b) {
  return a.number == b.number && a.tx == ChannelFrequency{b.txKHz, b.txHundredths} &&
         a.rx == ChannelFrequency{b.rxKHz, b.rxHundredths} && std::string(a.sideband) == b.sideband &&
         std::string(a.emergency) == b.emergency && std::string(a.selcall) == b.selcall &&
         std::string(a.comment) == b.comment;
}

class CopyMoveTest : public ScreensTest {
 protected:
  void SetUp() override { start(); }
  // After the step the script has reached: the screen against the store.
  void check(const std::string& where) {
    at([this, where] { expectScreenShowsStore(where); });
  }
  // The channel in a list that has a number (the slot that holds it).
  static ChannelSlot find(std::int16_t list, int number) {
    for (std::int16_t s = 0; s < kChannelsPerList; ++s) {
      const ChannelSlot c = slot(list, s);
      if (c.number == number) return c;
    }
    return ChannelSlot{};
  }
};

TEST_F(CopyMoveTest, ShowsBothListsSideBySide) {
  for (bool model5860 : {false, true}) {
    TearDown();
    start(model5860);
    fill(0, {kCh3, kCh7, kCh9});
    fill(1, {kOther7});
    at([&] {
      // An idle pass, which brings the status line up to date.
      TProgram::application->idle();
      ListBuffer* s = screen();
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->getBounds(), TRect(0, 0, 80, 23));
      EXPECT_EQ(s->mainWindow->getBounds(), TRect(0, 0, 40, 23));
      EXPECT_EQ(s->altWindow->getBounds(), TRect(40, 0, 80, 23));
      EXPECT_NE(utf8(0, 1, 40).find(" Main List: KV Buffer "), std::string::npos);
      EXPECT_NE(utf8(40, 1, 40).find(" Alternative List: KV Buffer "), std::string::npos);
      const std::string header = model5860 ? "Sl│Chan│Tx/Rx  (kHz)  Rx   │ SB │SC│TT"
                                           : "Sl│Chan│Tx/Rx  (kHz)  Rx   │  E │SC│TT";
      const std::string rule = "──┼────┼─────────┼─────────┼────┼──┼──";
      for (int x : {1, 41}) {
        EXPECT_EQ(utf8(x, 2, 38), header);
        EXPECT_EQ(utf8(x, 3, 38), rule);
      }
      // The rows as the operator reads them.
      EXPECT_EQ(utf8(1, 4, 38), model5860 ? "  │   3│  2182   │         │  U │  │  "
                                          : "  │   3│  2182   │         │  E │  │  ");
      EXPECT_EQ(utf8(1, 5, 38), model5860 ? "  │   7│  4125.50│  4417.05│ LU │  │  "
                                          : "  │   7│  4125.50│  4417.05│    │  │  ");
      EXPECT_EQ(utf8(1, 6, 38), model5860 ? "  │   9│ Inhibit │ 12000   │  L │  │  "
                                          : "  │   9│ Inhibit │ 12000   │  E │  │  ");
      expectScreenShowsStore("opened");
      // Only F1 is bound, and the hint lists the screen's keys.
      EXPECT_EQ(s->getHelpCtx(), hcCopyMoveScreen);
      EXPECT_NE(utf8(0, 24, 80).find("Up,Dn,PgUp,PgDn-moving Ins,Space,GrPl,GrMn-select Tab-switch F5-copy"),
                std::string::npos)
          << utf8(0, 24, 80);
      // The window inserted last has the focus.
      EXPECT_EQ(s->focusedWindow(), s->altWindow);
    });
    merge();
  }
}

TEST_F(CopyMoveTest, KeysThatAreNotTheScreensChangeNothing) {
  fill(0, {kCh3});
  fill(1, {kCh9});
  // F1 is bound, but its command reaches the screen, which shows no help; Alt-Q and Enter are
  // not the screen's keys.
  keys({kbF1, kbAltQ, kbEnter, kbF10});
  at([this] { EXPECT_NE(screen(), nullptr); });
  check("after the keys");
  merge();
  EXPECT_EQ(takeBoxes(), Strings{});
  EXPECT_EQ(used(0), std::vector<int>{3});
  EXPECT_EQ(used(1), std::vector<int>{9});
  EXPECT_EQ(editor->refreshes, 0);
}

TEST_F(CopyMoveTest, TitlesNameTheFilesTheListsCameFrom) {
  // BOAT.KVM, byte by byte: magic, 40-byte comment, flags and 16 empty slots.
  Bytes file = {'K', 'M'};
  file.resize(42, 0);
  file.insert(file.end(), {1, 0, 0});
  for (int s = 0; s < 16; ++s) {
    const Bytes empty = {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    file.insert(file.end(), empty.begin(), empty.end());
    file.resize(file.size() + 32, 0);
  }
  ASSERT_TRUE(writeDataFile("BOAT.KVM", file));
  loadMainList("BOAT");
  ASSERT_STREQ(fm->mainFileName(), "BOAT");
  at([] {
    EXPECT_NE(utf8(0, 1, 40).find(" Main List: BOAT "), std::string::npos);
    EXPECT_NE(utf8(40, 1, 40).find(" Alternative List: KV Buffer "), std::string::npos);
  });
  merge();
  // After Change Lists the file belongs to the alternative list.
  fm->changeLists();
  at([] {
    EXPECT_NE(utf8(0, 1, 40).find(" Main List: KV Buffer "), std::string::npos);
    EXPECT_NE(utf8(40, 1, 40).find(" Alternative List: BOAT "), std::string::npos);
  });
  merge();
}

TEST_F(CopyMoveTest, CopiesTheCurrentChannelWhenNoneIsMarked) {
  fill(0, {kCh3, kCh7, kCh9});
  fill(1, {});
  keys({kbTab, kbDown});
  at([this] { EXPECT_EQ(screen()->focusedWindow(), screen()->mainWindow); });
  key(kbF5);
  check("after F5");
  at([this] { EXPECT_EQ(editor->refreshes, 1); });
  merge();
  EXPECT_EQ(used(1), std::vector<int>{7});
  EXPECT_TRUE(sameChannel(slot(1, 0), kCh7));
  EXPECT_TRUE(ChannelStore::isModified(1));
  EXPECT_EQ(used(0), (std::vector<int>{3, 7, 9}));
  EXPECT_FALSE(ChannelStore::isModified(0));
  EXPECT_TRUE(takeBoxes().empty());
}

TEST_F(CopyMoveTest, CopiesFromTheAlternativeListIntoTheMainListSorted) {
  fill(0, {kCh3, kCh9});
  fill(1, {Channel{5, 3023, 0, 0xFFFF, 0xFF, "U", "E", "S", "Five"}, kCh7});
  // The alternative list has the focus when the screen opens.
  keys({kbIns, kbIns, kbF5});
  check("after F5 from the right");
  merge();
  EXPECT_EQ(numbers(0), (std::vector<int>{3, 5, 7, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(sameChannel(find(0, 5), Channel{5, 3023, 0, 0xFFFF, 0xFF, "U", "E", "S", "Five"}));
  EXPECT_TRUE(sameChannel(find(0, 7), kCh7));
  EXPECT_EQ(used(1), (std::vector<int>{5, 7}));
  EXPECT_EQ(editor->refreshes, 1);
}

TEST_F(CopyMoveTest, AChannelThatExistsIsOverwrittenOrSkippedAsAnswered) {
  fill(0, {kCh3, kCh7, kCh9});
  fill(1, {kOther7, kOther9});
  keys({kbTab, kbGrayPlus, kbF5});
  // Channel 3 goes in; 7 asks, and is skipped; 9 asks, and is overwritten.
  at([] {
    auto* d = dynamic_cast<TDialog*>(TView::TheTopView);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getBounds(), TRect(15, 8, 65, 15));
    EXPECT_EQ(d->helpCtx, hcDialog);
    Strings buttons;
    for (TView* v : d->subviews())
      if (auto* b = dynamic_cast<TButton*>(v)) buttons.push_back(b->getTitle());
    EXPECT_EQ(buttons, (Strings{"~O~verwrite", "~A~ll", "~S~kip", "~C~ancel"}));
  });
  answer(cmNo);
  answer(cmOK);
  check("after the copy");
  at([] { EXPECT_EQ(shownMarks(0).substr(0, 3), " * "); });
  merge();
  EXPECT_EQ(takeBoxes(), (Strings{" Copy : The channel number 7 already exists. Do you wish to write over the old channel?",
                                  " Copy : The channel number 9 already exists. Do you wish to write over the old channel?"}));
  EXPECT_EQ(used(1), (std::vector<int>{3, 7, 9}));
  EXPECT_TRUE(sameChannel(find(1, 3), kCh3));
  EXPECT_TRUE(sameChannel(find(1, 7), kOther7));
  EXPECT_TRUE(sameChannel(find(1, 9), kCh9));
  EXPECT_EQ(used(0), (std::vector<int>{3, 7, 9}));
}

TEST_F(CopyMoveTest, AllOverwritesWithoutAskingUntilTheOperationEnds) {
  fill(0, {kCh3, kCh7, kCh9});
  fill(1, {Channel{3, 9000, 0}, kOther7, kOther9});
  keys({kbTab, kbGrayPlus, kbF5});
  answer(cmYes);
  check("after All");
  at([] { EXPECT_EQ(shownMarks(0).substr(0, 3), "   "); });
  // A new F5 (the current channel, 3) asks again; Cancel keeps everything.
  key(kbF5);
  answer(cmCancel);
  check("after the cancelled copy");
  merge();
  EXPECT_EQ(takeBoxes(), (Strings{" Copy : The channel number 3 already exists. Do you wish to write over the old channel?",
                                  " Copy : The channel number 3 already exists. Do you wish to write over the old channel?"}));
  for (const Channel& c : {kCh3, kCh7, kCh9}) EXPECT_TRUE(sameChannel(find(1, c.number), c)) << c.number;
  EXPECT_EQ(editor->refreshes, 2);
}

TEST_F(CopyMoveTest, CancelStopsAtThatChannel) {
  fill(0, {kCh3, kCh7, kCh9});
  fill(1, {kOther7});
  keys({kbTab, kbGrayPlus, kbF8});
  at([] { EXPECT_EQ(dynamic_cast<TWindow*>(TView::TheTopView)->title, " Move "); });
  answer(cmCancel);
  check("after the cancelled move");
  merge();
  // 3 moved; 7 and 9 stay in the main list.
  EXPECT_EQ(used(0), (std::vector<int>{7, 9}));
  EXPECT_EQ(used(1), (std::vector<int>{3, 7}));
  EXPECT_TRUE(sameChannel(find(1, 7), kOther7));
}

TEST_F(CopyMoveTest, MovingASkippedChannelChangesNeitherList) {
  fill(0, {kCh7});
  fill(1, {kOther7});
  keys({kbTab, kbF8});
  answer(cmNo);
  check("after the skipped move");
  merge();
  EXPECT_TRUE(sameChannel(find(0, 7), kCh7));
  EXPECT_TRUE(sameChannel(find(1, 7), kOther7));
  EXPECT_FALSE(ChannelStore::isModified(0));
  EXPECT_FALSE(ChannelStore::isModified(1));
}

TEST_F(CopyMoveTest, MovesMarkedChannelsAndSortsBothLists) {
  fill(0, {kCh3, kCh7, kCh9});
  fill(1, {numbered(5)});
  // Space marks, Ins marks and goes down: 3 and 9 are marked.
  keys({kbTab, kbSpace, kbDown, kbDown, kbIns});
  at([] { EXPECT_EQ(shownMarks(0).substr(0, 3), "* *"); });
  check("marked");
  key(kbF8);
  check("after the move");
  at([] { EXPECT_EQ(shownMarks(0) + shownMarks(1), std::string(2 * kRowCount, ' ')); });
  merge();
  EXPECT_EQ(numbers(0), (std::vector<int>{7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(numbers(1), (std::vector<int>{3, 5, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(sameChannel(find(1, 3), kCh3));
  EXPECT_TRUE(sameChannel(find(1, 9), kCh9));
  EXPECT_TRUE(ChannelStore::isModified(0));
  EXPECT_TRUE(ChannelStore::isModified(1));
  EXPECT_EQ(editor->refreshes, 1);
}

TEST_F(CopyMoveTest, GrayMinusClearsTheMarksAndOnlyTheCurrentChannelGoes) {
  fill(0, {kCh3, kCh7, kCh9});
  fill(1, {});
  keys({kbTab, kbGrayPlus, kbGrayMinus, kbEnd, kbF5});
  check("after F5");
  merge();
  EXPECT_EQ(used(1), std::vector<int>{9});
}

TEST_F(CopyMoveTest, MovingTheOnlyChannelLeavesAnEmptyListThatIgnoresTheKeys) {
  fill(0, {kCh3});
  fill(1, {});
  keys({kbTab, kbF8});
  check("after the move");
  at([this] {
    ListScroller* rows = screen()->mainWindow->scroller;
    EXPECT_EQ(rows->itemCount(), 0);
    EXPECT_EQ(screen()->mainWindow->scrollBar->value, 0);
    EXPECT_EQ(screen()->mainWindow->scrollBar->maxVal, 0);
  });
  keys({kbDown, kbEnd, kbSpace, kbIns, kbGrayPlus});
  at([this] {
    ListScroller* rows = screen()->mainWindow->scroller;
    EXPECT_EQ(rows->markedCount, 0);
    EXPECT_EQ(screen()->mainWindow->scrollBar->value, 0);
    for (int r = 0; r < kRowCount; ++r) EXPECT_EQ(shownRow(0, r), kBlankRow) << r;
  });
  // Nothing to copy or move from an empty list.
  key(kbF5);
  answer(cmCancel);
  key(kbF8);
  answer(cmCancel);
  check("after the refusals");
  merge();
  EXPECT_EQ(takeBoxes(), (Strings{"Error: Channel list is empty.", "Error: Channel list is empty."}));
  EXPECT_EQ(used(0), std::vector<int>{});
  EXPECT_EQ(used(1), std::vector<int>{3});
  EXPECT_TRUE(sameChannel(find(1, 3), kCh3));
}

TEST_F(CopyMoveTest, AFullDestinationRefusesTheSixteenthChannel) {
  std::vector<Channel> fourteen;
  for (std::int16_t n = 1; n <= 14; ++n) fourteen.push_back(numbered(n));
  fill(1, fourteen);
  // Channels of a file written elsewhere may carry numbers above 15.
  fill(0, {numbered(15), numbered(20), numbered(21)});
  keys({kbTab, kbGrayPlus, kbF8});
  answer(cmCancel);
  check("after the move");
  merge();
  EXPECT_EQ(takeBoxes(), Strings{"Error: Destination Channel list is full."});
  // 15 was placed before the list was full; the rest stays where it was.
  EXPECT_EQ(used(0), (std::vector<int>{20, 21}));
  EXPECT_EQ(ChannelStore::countChannels(1), 15);
  EXPECT_TRUE(sameChannel(find(1, 15), numbered(15)));
}

TEST_F(CopyMoveTest, TheScrollBarHoldsThePositionAndTheCurrentRowIsHighlighted) {
  fill(0, {numbered(1), numbered(2), numbered(4), numbered(6), numbered(8)});
  fill(1, {});
  key(kbTab);
  struct Step {
    ushort key;
    int value;
  };
  const Step steps[] = {{kbDown, 2}, {kbDown, 3}, {kbEnd, 5}, {kbDown, 5}, {kbHome, 1}, {kbUp, 1},
                        {kbPgDn, 5}, {kbUp, 4},   {kbPgUp, 1}, {kbIns, 2}};
  at([this] {
    TScrollBar* bar = screen()->mainWindow->scrollBar;
    EXPECT_EQ(bar->value, 1);
    EXPECT_EQ(bar->minVal, 1);
    EXPECT_EQ(bar->maxVal, 5);
    EXPECT_EQ(bar->pgStep, 18);
    EXPECT_EQ(bar->arStep, 1);
    // The focused window's bar is on its right edge, beside the rows; the empty list's bar
    // holds nothing.
    EXPECT_EQ(cells(39, 4, 1), "\x1E");
    EXPECT_EQ(screen()->altWindow->scrollBar->maxVal, 0);
  });
  for (const Step& s : steps) {
    key(s.key);
    at([this, s] {
      ListScroller* rows = screen()->mainWindow->scroller;
      EXPECT_EQ(screen()->mainWindow->scrollBar->value, s.value) << s.key;
      EXPECT_EQ(rows->currentItem, s.value - 1) << s.key;
      const std::uint8_t normal = attr(5, 4 + (s.value == 1 ? 1 : 0));
      for (int r = 0; r < 5; ++r) {
        if (r == s.value - 1)
          EXPECT_NE(attr(5, 4 + r), normal) << "row " << r << " after " << s.key;
        else
          EXPECT_EQ(attr(5, 4 + r), normal) << "row " << r << " after " << s.key;
      }
    });
  }
  // Ins marked the first channel on its way down.
  at([] { EXPECT_EQ(shownMarks(0).substr(0, 5), "*    "); });
  check("after moving about");
  merge();
  EXPECT_EQ(takeBoxes(), Strings{});
}

TEST_F(CopyMoveTest, TheMouseMovesThroughTheScrollBarAndChoosesTheWindow) {
  fill(0, {numbered(1), numbered(2), numbered(4)});
  fill(1, {numbered(5)});
  // A click in the left window gives it the focus; its bar's down arrow moves down.
  hb->pushMouseDown(10, 10);
  hb->pushMouseUp(10, 10);
  at([this] { EXPECT_EQ(screen()->focusedWindow(), screen()->mainWindow); });
  hb->pushMouseDown(39, 22);
  hb->pushMouseUp(39, 22);
  at([this] {
    EXPECT_EQ(screen()->mainWindow->scrollBar->value, 2);
    EXPECT_EQ(screen()->mainWindow->scroller->currentItem, 1);
  });
  key(kbF5);
  check("after F5");
  merge();
  EXPECT_EQ(used(1), (std::vector<int>{2, 5}));
}

TEST_F(CopyMoveTest, EscLeavesWithTheChangesKeptAndTheMarksForgotten) {
  fill(0, {kCh3, kCh7});
  fill(1, {});
  keys({kbTab, kbF5, kbGrayPlus});
  merge();
  EXPECT_EQ(TView::TheTopView, nullptr);
  EXPECT_EQ(used(1), std::vector<int>{3});
  // Opened again: nothing is marked, the main list's first channel is current again.
  at([this] {
    EXPECT_EQ(shownMarks(0) + shownMarks(1), std::string(2 * kRowCount, ' '));
    EXPECT_EQ(screen()->mainWindow->scrollBar->value, 1);
    expectScreenShowsStore("opened again");
  });
  merge();
  // The screen is gone from the desktop.
  for (TView* v : TProgram::deskTop->subviews()) EXPECT_EQ(dynamic_cast<ListBuffer*>(v), nullptr);
}

TEST_F(CopyMoveTest, AListWithEmptySlotsBetweenItsChannelsShowsAndCopiesEveryChannel) {
  ChannelStore::clearList(0);
  put(0, 3, kCh7);
  put(0, 6, kCh3);
  fill(1, {});
  keys({kbTab, kbDown});
  at([] {
    EXPECT_EQ(utf8(1, 4, 7), "  │   7");
    EXPECT_EQ(utf8(1, 5, 7), "  │   3");
    EXPECT_EQ(utf8(1, 6, 38), utf8(1, 7, 38));  // blank rows below
  });
  key(kbF5);
  check("after F5");
  merge();
  EXPECT_EQ(used(1), std::vector<int>{3});
  EXPECT_TRUE(sameChannel(find(1, 3), kCh3));
  // The main list is left as it was.
  EXPECT_EQ(numbers(0), (std::vector<int>{0, 0, 0, 7, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(CopyMoveTest, WhileTheListsAreSwappedTheLeftWindowShowsTheMainList) {
  fill(0, {kCh3});
  fill(1, {kCh9});
  ChannelStore::swapLists();
  // The roles changed: the store's list 0 is now what was list 1.
  check("swapped");
  at([] { EXPECT_EQ(utf8(1, 4, 7), "  │   9"); });
  keys({kbTab, kbF5});
  check("after F5");
  merge();
  EXPECT_EQ(used(1), (std::vector<int>{3, 9}));
}

}  // namespace
}  // namespace screens
