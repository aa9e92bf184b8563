// Operations on whole channels: goto, copy, cut, paste, swap, the standard channel options
// dialog and the build information box.
#include "tests/app_editor/editor_fixture.h"

namespace edtest {
namespace {

// Channel i stands in slot i - 1 on 2000 + 100 * i kHz, for example channel 4 in slot 3 on 2400
// kHz. The unnamed namespace keeps this function apart from the one of the same name in the grid
// tests.
std::vector<Channel> channels(int n) {
  std::vector<Channel> list;
  for (int i = 1; i <= n; ++i) list.push_back({std::int16_t(i), std::uint16_t(2000 + 100 * i), 0});
  return list;
}

// Scripts the dialogs of an operation. answer() and cancel() only queue their steps, so they must
// be called before the message() or run() that opens the dialog, and in the order in which the
// dialogs appear.
class OperationsTest : public EditorTest {
 protected:
  // At this point of the script: notes the dialog on top (title and buttons), types the keys
  // into it and presses Enter.
  void answer(const std::string& typed) {
    // The title is read when the queue gets here, with the dialog open. It has to come before the
    // keys, since Enter closes the dialog.
    hb->pushCall([this] {
      dialogs.push_back(topTitle());
    });
    hb->pushKeys(typed);
    hb->pushKey(scr::kbEnter);
  }
  void cancel() {
    hb->pushCall([this] { dialogs.push_back(topTitle()); });
    hb->pushKey(scr::kbEsc);
  }
  static std::string topTitle() {
    auto* d = dynamic_cast<TDialog*>(TView::TheTopView);
    return d == nullptr ? "<none>" : d->title;
  }
  // Covers the fifteen channel slots. The sixteenth, slot 15, is a spare one and is checked
  // separately where it matters.
  std::vector<int> numbers() {
    std::vector<int> n;
    for (int s = 0; s < 15; ++s) n.push_back(slot(s).number);
    return n;
  }
  std::vector<std::string> dialogs;
};

TEST_F(OperationsTest, GotoAChannelThatIsNotThere) {
  start();
  load(channels(5));
  // 7 is a possible number that is not in the list: one box, and the operation ends. 0 and 16 are
  // outside 1 to 15 and bring the question back after the box, which is why the loop below also
  // queues a cancel().
  answer("7");
  expectBox();
  message(editor, evCommand, cmGotoChannel, nullptr);
  EXPECT_EQ(dialogs, std::vector<std::string>{"Goto channel Number ?"});
  EXPECT_EQ(takeBoxes(), std::vector<std::string>{"Error: Channel 7 is not available."});
  EXPECT_EQ(hb->pending(), 0u) << "the operation ended";
  for (const char* n : {"0", "16"}) {
    dialogs.clear();
    answer(n);
    expectBox();
    cancel();
    message(editor, evCommand, cmGotoChannel, nullptr);
    EXPECT_EQ(dialogs, (std::vector<std::string>{"Goto channel Number ?", "Goto channel Number ?"})) << n;
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{std::string("Error: Channel ") + n + " is not available."});
  }
}

TEST_F(OperationsTest, GotoOnAShortListMovesTheFocusToTheChannelsTxField) {
  start();
  load(channels(5));
  keys({scr::kbTab, scr::kbTab, scr::kbTab});
  answer("4");
  message(editor, evCommand, cmGotoChannel, nullptr);
  EXPECT_EQ(focus().row, 3);
  EXPECT_EQ(focus().column, 1);
  EXPECT_EQ(editor->topSlot, 0);
  // The first goto left the focus in column 1, so two Tabs lead to column 3. Channel 1 is in slot
  // 0, already the top row, and then neither row nor column changes.
  keys({scr::kbTab, scr::kbTab});
  answer("1");
  message(editor, evCommand, cmGotoChannel, nullptr);
  EXPECT_EQ(focus().row, 3) << "channel 1 is in the top row: the focus stays";
  EXPECT_EQ(focus().column, 3);
}

TEST_F(OperationsTest, GotoOnALongListMakesTheChannelTheTopRow) {
  start();
  load(channels(15));
  keys({scr::kbDown, scr::kbTab});
  // Channel 12 is in slot 11, so topSlot becomes 11 and the grid moves under the focus. The focus
  // stays in row 1, which now shows channel 13 and not the channel asked for.
  answer("12");
  message(editor, evCommand, cmGotoChannel, nullptr);
  EXPECT_EQ(editor->topSlot, 11);
  EXPECT_EQ(editor->rowNumber(0), 12);
  EXPECT_EQ(focus().row, 1);
  EXPECT_EQ(focus().column, 1);
  expectGridMatchesList("goto");
}

TEST_F(OperationsTest, GotoIsRefusedWhileTheFieldIsInvalid) {
  start();
  load(channels(3));
  keys({scr::kbTab});
  // 99 kHz is below the transmit range. The field is checked before the question is asked, so the
  // box appears and no dialog title is noted.
  type("99");
  expectBox();
  message(editor, evCommand, cmGotoChannel, nullptr);
  EXPECT_EQ(takeBoxes(), std::vector<std::string>{"Error: Frequency out of range."});
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(OperationsTest, CopyThenPasteUnderANewNumber) {
  start();
  load({{1, 2000, 0}, {3, 3000, 50, 4000, 0, "E", "S", "Three"}, {5, 5000, 0}});
  keys({scr::kbDown, scr::kbCtrlC});
  EXPECT_EQ(editor->copiedNumber, 3);
  // The number 3 is still in the list, so the paste has to ask for another one. The key comes
  // first in the queue, then the answer to the dialog it opens.
  hb->pushKey(scr::kbCtrlP);
  answer("9");
  run();
  EXPECT_EQ(dialogs, std::vector<std::string>{"Channel used."});
  EXPECT_EQ(numbers(), (std::vector<int>{1, 3, 5, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  const ChannelSlot c = slot(3);
  EXPECT_EQ(c.tx, (ChannelFrequency{3000, 50}));
  EXPECT_EQ(c.rx, (ChannelFrequency{4000, 0}));
  EXPECT_STREQ(c.emergency, "E");
  EXPECT_STREQ(c.selcall, "S");
  EXPECT_STREQ(c.comment, "Three");
  EXPECT_EQ(editor->copiedNumber, 3);
  expectGridMatchesList("pasted");
}

TEST_F(OperationsTest, CopyCutPasteBringsTheChannelBackWithoutADialog) {
  start();
  load({{1, 2000, 0}, {3, 3000, 0, 0xFFFF, 0xFF, "", "S", "Three"}, {5, 5000, 0}});
  // Copy remembers the number 3 and cut then frees it, so the paste can use it again without
  // asking. After the cut the list closes up: 5 moves from slot 2 to slot 1.
  keys({scr::kbDown, scr::kbCtrlC, scr::kbCtrlT});
  EXPECT_EQ(numbers()[0], 1);
  EXPECT_EQ(numbers()[1], 5);
  EXPECT_EQ(numbers()[2], 0);
  EXPECT_TRUE(ChannelStore::isModified(0));
  expectGridMatchesList("cut");
  keys({scr::kbCtrlP});
  EXPECT_TRUE(dialogs.empty());
  EXPECT_EQ(numbers(), (std::vector<int>{1, 3, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_STREQ(slot(1).comment, "Three");
  EXPECT_STREQ(slot(1).selcall, "S");
  expectGridMatchesList("back");
}

TEST_F(OperationsTest, CutWithoutCopyPastesUnderNumberZeroWhichShowsNoChannel) {
  start();
  load({{1, 2000, 0}, {3, 3000, 0}});
  keys({scr::kbDown, scr::kbCtrlT});
  EXPECT_EQ(editor->copiedNumber, 0);
  // Cut alone leaves copiedNumber at 0, and 0 is the mark of an empty slot. The paste therefore
  // adds nothing that counts as a channel: the numbers stay 1 and then zeros.
  keys({scr::kbCtrlP});
  EXPECT_TRUE(dialogs.empty());
  EXPECT_EQ(numbers(), (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ChannelStore::countChannels(0), 1);
  expectGridMatchesList("number zero");
}

TEST_F(OperationsTest, CopyOrCutOfAnEmptyRowSoundsTheBell) {
  start();
  load(channels(2));
  keys({scr::kbDown, scr::kbDown});
  const int bells = bellsSounded();
  // Row 2 is the empty row below two channels. Each key adds one bell, and the refused copy must
  // not set copiedNumber.
  keys({scr::kbCtrlC, scr::kbCtrlT});
  EXPECT_EQ(bellsSounded(), bells + 2);
  EXPECT_EQ(editor->copiedNumber, 0);
  EXPECT_EQ(ChannelStore::countChannels(0), 2);
}

TEST_F(OperationsTest, ThePasteDialogTakesOnlyAFreeNumberFromOneToFifteen) {
  start();
  load({{1, 2000, 0}, {3, 3000, 0}});
  keys({scr::kbDown, scr::kbCtrlC});
  // Four dialogs but two boxes: 20 and 0 are out of range and each show the warning, while 1 is a
  // valid number already in use and simply brings the dialog back. The cancel at the end must
  // leave the list as it was.
  hb->pushKey(scr::kbCtrlP);
  answer("20");
  expectBox();
  answer("1");   // used: asked again at once
  answer("0");   // no channel number
  expectBox();
  cancel();
  run();
  EXPECT_EQ(dialogs, (std::vector<std::string>{"Channel used.", "Channel used.", "Channel used.",
                                               "Channel used."}));
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"Warning: Channel Number out of range.",
                                                   "Warning: Channel Number out of range."}));
  EXPECT_EQ(numbers(), (std::vector<int>{1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  expectGridMatchesList("cancelled");
}

TEST_F(OperationsTest, PasteIntoAFullListSaysSoAndLeavesTheSpareSlot) {
  start();
  load(channels(15));
  hb->pushKey(scr::kbCtrlP);
  expectBox();
  run();
  EXPECT_EQ(takeBoxes(), std::vector<std::string>{
                             "Error: No more space for channels in transceiver. (Currently maximum of 15)"});
  // Slot 15 is the one behind the fifteen channels. A paste that did not stop at the limit could
  // write there, so its number and frequency are both checked.
  EXPECT_EQ(slot(15).number, 0);
  EXPECT_EQ(slot(15).tx, kNoFrequency);
  EXPECT_EQ(ChannelStore::countChannels(0), 15);
}

TEST_F(OperationsTest, PasteNeverOverwritesAChannelOfAnUnsortedList) {
  start();
  load({{1, 2000, 0}, {2, 2200, 0}, {3, 3300, 0, 0xFFFF, 0xFF, "", "", "Keep me"}});
  keys({scr::kbCtrlC});
  // The list loses its first channel behind the editor's back and is no longer sorted.
  ChannelStore::clearSlot(0, 0, true);
  // Slot 0 is now empty with channels 2 and 3 behind it, so two channels no longer means that slot
  // 2 is free. The paste must find a really free slot; the comment "Keep me" shows that channel 3
  // was not overwritten.
  keys({scr::kbCtrlP});
  std::vector<int> n = numbers();
  EXPECT_EQ(std::vector<int>(n.begin(), n.begin() + 4), (std::vector<int>{1, 2, 3, 0}));
  bool found = false;
  const std::int16_t s = ChannelStore::findChannel(3, found, false, 1);
  ASSERT_TRUE(found);
  EXPECT_STREQ(slot(s).comment, "Keep me");
  expectGridMatchesList("unsorted");
}

TEST_F(OperationsTest, SwapExchangesTheContentsWithTheTopRowChannel) {
  start();
  load({{1, 2000, 0, 0xFFFF, 0xFF, "E", "", "One"}, {2, 2200, 0}, {5, 5000, 25, 6000, 0, "", "S", "Five"}});
  // Clears the mark first, so that the isModified check at the end can only be met by the swap
  // itself.
  ChannelStore::clearModified(0);
  // The focus is moved to channel 2 on purpose: the swap takes the channel of the top row, not the
  // focused one. Channels 1 and 5 exchange frequencies, comment and settings, while their numbers
  // stay in slots 0 and 2.
  keys({scr::kbDown, scr::kbTab});
  hb->pushKey(scr::kbAltC);
  answer("5");
  run();
  EXPECT_EQ(dialogs, std::vector<std::string>{"Swap with which channel ?"});
  EXPECT_EQ(numbers()[0], 1);
  EXPECT_EQ(numbers()[2], 5);
  EXPECT_EQ(slot(0).tx, (ChannelFrequency{5000, 25}));
  EXPECT_STREQ(slot(0).comment, "Five");
  EXPECT_STREQ(slot(0).selcall, "S");
  EXPECT_EQ(slot(2).tx, (ChannelFrequency{2000, 0}));
  EXPECT_STREQ(slot(2).comment, "One");
  EXPECT_STREQ(slot(2).emergency, "E");
  EXPECT_TRUE(ChannelStore::isModified(0));
  expectGridMatchesList("swapped");
}

TEST_F(OperationsTest, SwapWithZeroOrSixteenAsksAgain) {
  start();
  load(channels(3));
  hb->pushKey(scr::kbAltC);
  // Each refused number shows its box and asks again, so 0, 16 and the cancel make three dialogs.
  // Nothing may be marked as modified.
  answer("0");
  expectBox();
  answer("16");
  expectBox();
  cancel();
  run();
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"Error: Channel 0 is not available.",
                                                   "Error: Channel 16 is not available."}));
  EXPECT_EQ(dialogs.size(), 3u);
  EXPECT_FALSE(ChannelStore::isModified(0));
}

TEST_F(OperationsTest, StandardOptionsOfModel5720WriteTheConfiguration) {
  start();
  // The checks run from the queue because the dialog exists only while message() is working. A
  // failed ASSERT in here leaves just this lambda, and the test goes on with the next queued key.
  hb->pushCall([this] {
    auto* d = dynamic_cast<TDialog*>(TView::TheTopView);
    ASSERT_NE(d, nullptr);
    dialogs.push_back(d->title);
    // The groups are told apart by their order among the subviews: sideband, emergency, selcall.
    // All three exist for both models, and the one that does not apply is hidden, so the indexes
    // stay the same.
    std::vector<TRadioButtons*> radios;
    for (TView* v : d->subviews()) {
      if (auto* r = dynamic_cast<TRadioButtons*>(v)) radios.push_back(r);
    }
    ASSERT_EQ(radios.size(), 3u);
    EXPECT_FALSE(radios[0]->getState(sfVisible)) << "no sideband for model 5720";
    EXPECT_TRUE(radios[1]->getState(sfVisible));
    EXPECT_TRUE(radios[2]->getState(sfVisible));
    EXPECT_EQ(radios[1]->value, 1) << "emergency Off (standard: empty)";
    EXPECT_EQ(radios[2]->value, 1) << "selcall Off";
    radios[1]->press(1);  // Emergency Off
    radios[2]->press(0);  // Selcall On
  });
  hb->pushKey(scr::kbEnter);
  message(editor, evCommand, cmStandardSettings, nullptr);
  EXPECT_EQ(dialogs, std::vector<std::string>{"Standard Channel Options"});
  EXPECT_STREQ(ChannelStore::standardSettings.selcall, "S");
  EXPECT_STREQ(ChannelStore::standardSettings.emergency, "");
  EXPECT_EQ(ChannelStore::standardSettings.selcallIndex, 0);
  ASSERT_TRUE(config->isDirty());
  // The new settings are in memory until save() writes them, so the file is read back afterwards.
  // Item n starts at 304 + 6 * (n - 11), which puts item 12 at 310 and item 13 at 316.
  config->save();
  FILE* f = std::fopen((root / "tools" / "CONFIG.KVM").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::uint8_t b[324] = {};
  ASSERT_EQ(std::fread(b, 1, sizeof b, f), sizeof b);
  std::fclose(f);
  EXPECT_EQ(b[304], 'U') << "item 11 unchanged";
  EXPECT_EQ(b[305], 0);
  EXPECT_EQ(b[310], 0) << "item 12: empty";
  EXPECT_EQ(b[316], 'S') << "item 13";
  EXPECT_EQ(b[317], 0);
}

TEST_F(OperationsTest, StandardOptionsOfModel5860SetTheSideband) {
  start(true);
  hb->pushCall([] {
    auto* d = dynamic_cast<TDialog*>(TView::TheTopView);
    ASSERT_NE(d, nullptr);
    std::vector<TRadioButtons*> radios;
    for (TView* v : d->subviews()) {
      if (auto* r = dynamic_cast<TRadioButtons*>(v)) radios.push_back(r);
    }
    ASSERT_EQ(radios.size(), 3u);
    EXPECT_TRUE(radios[0]->getState(sfVisible));
    EXPECT_FALSE(radios[1]->getState(sfVisible)) << "no emergency for model 5860";
    // The third button gives the two-letter value LU, which must arrive both in the standard
    // settings and in configuration item 11.
    radios[0]->press(2);  // Front Panel
  });
  hb->pushKey(scr::kbEnter);
  message(editor, evCommand, cmStandardSettings, nullptr);
  EXPECT_STREQ(ChannelStore::standardSettings.sideband, "LU");
  char item[6] = {};
  config->get(11, item);
  EXPECT_STREQ(item, "LU");
  // Cancel changes nothing.
  hb->pushCall([] {
    // Presses the first button in each group and then leaves with Esc. LU must survive, so a press
    // may not reach the settings before the dialog is confirmed.
    for (TView* v : dynamic_cast<TDialog*>(TView::TheTopView)->subviews()) {
      if (auto* r = dynamic_cast<TRadioButtons*>(v)) r->press(0);
    }
  });
  hb->pushKey(scr::kbEsc);
  message(editor, evCommand, cmStandardSettings, nullptr);
  EXPECT_STREQ(ChannelStore::standardSettings.sideband, "LU");
}

TEST_F(OperationsTest, BuildInformation) {
  start();
  load(channels(3));
  hb->pushKey(scr::kbCtrlEnter);
  expectBox();
  run();
  const std::vector<std::string> b = takeBoxes();
  ASSERT_EQ(b.size(), 1u);
  // rfind with position 0 can match only at the start, so this is a test for a prefix. The text
  // after "Produced" and the stack figure are left out of the comparison; the channel count of 3
  // comes from the loaded list.
  EXPECT_EQ(b[0].rfind("Information: KV v3.00 for 5720 Tcvrs\nProduced ", 0), 0u) << b[0];
  EXPECT_NE(b[0].find(" Channels 3\nStack space "), std::string::npos) << b[0];
}

}  // namespace
}  // namespace edtest
