#include "platform/tv/label.h"

#include <gtest/gtest.h>

#include "platform/screen/keys.h"
#include "platform/tv/button.h"
#include "platform/tv/inputline.h"
#include "platform/tv/radio.h"
#include "tests/tv/controls_fixture.h"

namespace {

class LabelTest : public ctltest::ControlsTest {
 protected:
  void build() {
    dialog = openDialog(60, 12);
    name = new TInputLine(TRect(20, 2, 40, 3), 9);
    nameLabel = new TLabel(TRect(2, 2, 18, 3), "~N~ew File Name:", name);
    comment = new TInputLine(TRect(20, 4, 50, 5), 40);
    commentLabel = new TLabel(TRect(2, 4, 12, 5), "Co~m~ment:", comment);
    ok = new TButton(TRect(30, 8, 45, 10), "~O~k", cmOK, bfDefault);
    dialog->insert(comment);
    dialog->insert(commentLabel);
    dialog->insert(ok);
    dialog->insert(name);
    dialog->insert(nameLabel);
    comment->focus();
  }
  TDialog* dialog = nullptr;
  TInputLine* name = nullptr;
  TInputLine* comment = nullptr;
  TLabel* nameLabel = nullptr;
  TLabel* commentLabel = nullptr;
  TButton* ok = nullptr;
};

TEST_F(LabelTest, AltHotKeyFocusesTheLinkedViewAndLightsTheLabel) {
  build();
  EXPECT_TRUE(commentLabel->isLight());
  EXPECT_FALSE(nameLabel->isLight());
  TEvent e = key(scr::kbAltN);
  dialog->handleEvent(e);
  EXPECT_EQ(e.what, evNothing);
  EXPECT_TRUE(name->state & sfFocused);
  EXPECT_TRUE(nameLabel->isLight());
  EXPECT_FALSE(commentLabel->isLight());
  // The label's text shows in the selected-label colour while its view has the focus.
  EXPECT_EQ(text(3, 3, 15), "New File Name: ");
  EXPECT_EQ(attr(4, 3), 0x7F);
  EXPECT_EQ(attr(4, 5), 0x70);
}

TEST_F(LabelTest, PlainLetterWorksOnlyAfterTheFocusedView) {
  build();
  // The focused input line takes the letter itself.
  TEvent e = key('n');
  dialog->handleEvent(e);
  EXPECT_TRUE(comment->state & sfFocused);
  EXPECT_STREQ(comment->data, "n");
  // From a button, which does not take letters, the letter reaches the label.
  ok->focus();
  e = key('m');
  dialog->handleEvent(e);
  EXPECT_TRUE(comment->state & sfFocused);
}

TEST_F(LabelTest, MouseClickOnTheLabelFocusesTheLink) {
  build();
  hb->pushMouseDown(5, 3);
  hb->pushMouseUp(5, 3);
  hb->pushKey(scr::kbEsc);
  run(dialog);
  EXPECT_TRUE(name->state & sfSelected);
}

TEST_F(LabelTest, HiddenLabelAndHiddenViewAreNotReached) {
  dialog = openDialog(60, 12);
  auto* visibleButtons =
      new TRadioButtons(TRect(5, 2, 17, 4), new TSItem("Yes", new TSItem("No", nullptr)));
  auto* hiddenButtons =
      new TRadioButtons(TRect(30, 2, 44, 4), new TSItem("Standard", new TSItem("Card", nullptr)));
  auto* hiddenLabel = new TLabel(TRect(30, 1, 44, 2), "Print For~m~at", hiddenButtons);
  auto* visibleLabel = new TLabel(TRect(5, 1, 17, 2), "~P~rompt", hiddenButtons);
  dialog->insert(visibleButtons);
  dialog->insert(hiddenButtons);
  dialog->insert(hiddenLabel);
  dialog->insert(visibleLabel);
  hiddenButtons->hide();
  hiddenLabel->hide();
  visibleButtons->focus();
  // The hidden label ignores its key; a visible label linked to a hidden view reaches nothing.
  TEvent e = key(scr::kbAltM);
  dialog->handleEvent(e);
  EXPECT_NE(e.what, evNothing);
  e = key(scr::kbAltP);
  dialog->handleEvent(e);
  EXPECT_TRUE(visibleButtons->state & sfFocused);
  EXPECT_FALSE(hiddenButtons->state & sfFocused);
  // Tab does not stop at the hidden view either.
  e = key(scr::kbTab);
  dialog->handleEvent(e);
  EXPECT_TRUE(visibleButtons->state & sfFocused);
}

}  // namespace
