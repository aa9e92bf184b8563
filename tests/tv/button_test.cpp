#include "platform/tv/button.h"

#include <gtest/gtest.h>

#include "platform/screen/keys.h"
#include "platform/tv/inputline.h"
#include "platform/tv/stattext.h"
#include "tests/tv/controls_fixture.h"

namespace {

class ButtonTest : public ctltest::ControlsTest {
 protected:
  // A dialog with an input line, then "~O~K" (default) and "~C~ancel".
  void build() {
    dialog = openDialog(40, 10);
    input = new TInputLine(TRect(2, 2, 20, 3), 20);
    ok = new TButton(TRect(2, 5, 12, 7), "~O~K", cmOK, bfDefault);
    cancel = new TButton(TRect(14, 5, 26, 7), "~C~ancel", cmCancel, bfNormal);
    dialog->insert(input);
    dialog->insert(ok);
    dialog->insert(cancel);
    input->focus();
  }
  TDialog* dialog = nullptr;
  TInputLine* input = nullptr;
  TButton* ok = nullptr;
  TButton* cancel = nullptr;
};

TEST_F(ButtonTest, DefaultFollowsTheFocusAndEnterPressesTheDefault) {
  build();
  struct Case {
    const char* name;
    TView* focus;
    bool okDefault;
    bool cancelDefault;
    ushort enterGives;
  } cases[] = {
      {"input line", input, true, false, cmOK},
      {"cancel button", cancel, false, true, cmCancel},
      {"ok button", ok, true, false, cmOK},
      {"back to the input line", input, true, false, cmOK},
  };
  for (const Case& c : cases) {
    c.focus->focus();
    EXPECT_EQ(ok->isDefault(), c.okDefault) << c.name;
    EXPECT_EQ(cancel->isDefault(), c.cancelDefault) << c.name;
    hb->pushKey(scr::kbEnter);
    EXPECT_EQ(run(dialog), c.enterGives) << c.name;
  }
}

TEST_F(ButtonTest, HotKeysSpaceAndPlainLetters) {
  build();
  // Alt-C presses Cancel from the input line.
  hb->pushKey(scr::kbAltC);
  EXPECT_EQ(run(dialog), cmCancel);
  EXPECT_STREQ(input->data, "");

  // A plain letter goes to the focused input line, not to the button with that letter.
  input->focus();
  hb->pushKeys("oc");
  hb->pushKey(scr::kbEsc);
  EXPECT_EQ(run(dialog), cmCancel);
  EXPECT_STREQ(input->data, "oc");

  // With a button focused, the plain letter of another button presses it.
  ok->focus();
  hb->pushKeys("c");
  EXPECT_EQ(run(dialog), cmCancel);

  // Space presses the focused button.
  cancel->focus();
  ok->focus();
  hb->pushKeys(" ");
  EXPECT_EQ(run(dialog), cmOK);
}

TEST_F(ButtonTest, ZeroSizeDefaultButtonIsInvisibleAndEnterStillPressesIt) {
  // As a help screen: static texts and an empty zero-size default button sending cmCancel.
  dialog = openDialog(80, 23, "Help");
  dialog->insert(new TStaticText(TRect(2, 1, 78, 2), "To quit, hold down Alt and type Q."));
  auto* hidden = new TButton(TRect(70, 16, 70, 16), "", cmCancel, bfDefault);
  dialog->insert(hidden);
  dialog->selectNext(false);
  const std::string before = row(17);
  EXPECT_EQ(before.find('\xDC'), std::string::npos);
  hb->pushKey(scr::kbEnter);
  EXPECT_EQ(run(dialog), cmCancel);
  EXPECT_EQ(row(17), before);  // nothing drawn where the button stands
}

TEST_F(ButtonTest, DrawsTitleShadowAndColoursByState) {
  build();
  // "~O~K" centred in the 9-column face at screen row 6 (dialog row 5), shadow on the right.
  EXPECT_EQ(text(2, 6, 10), "   OK    ▄");
  EXPECT_EQ(text(2, 7, 10), " ▀▀▀▀▀▀▀▀▀");
  // Default button colours (green face, yellow shortcut), normal button colours on Cancel.
  EXPECT_EQ(attr(5, 6), 0x2E);   // shortcut letter O of the default button
  EXPECT_EQ(attr(6, 6), 0x2B);   // text of the default button
  EXPECT_EQ(attr(16, 6), 0x2E);  // Cancel: its shortcut letter
  EXPECT_EQ(attr(17, 6), 0x20);  // Cancel: normal text
  ok->focus();
  EXPECT_EQ(attr(6, 6), 0x2F);  // selected button text
}

TEST_F(ButtonTest, MarkersShowFocusAndDefaultWithoutColours) {
  TView::showMarkers = true;
  TProgram::appPalette = apMonochrome;
  build();
  // The default button is marked while the input line has the focus; shadows are blanks.
  EXPECT_EQ(text(2, 6, 10), "«  OK   » ");
  EXPECT_EQ(text(2, 7, 10), "          ");
  cancel->focus();
  EXPECT_EQ(text(2, 6, 10), "   OK     ");
  EXPECT_EQ(text(14, 6, 12), "[ Cancel  ] ");
}

TEST_F(ButtonTest, MouseClickPressesReleaseOutsideDoesNot) {
  build();
  // Screen coordinates: the OK face spans columns 2..10 of screen row 6.
  hb->pushMouseDown(5, 6);
  hb->pushMouseMove(30, 9);
  hb->pushMouseUp(30, 9);
  hb->pushMouseDown(15, 6);
  hb->pushMouseUp(15, 6);
  EXPECT_EQ(run(dialog), cmCancel);
  // A click on the shadow does nothing.
  hb->pushMouseDown(11, 6);
  hb->pushMouseUp(11, 6);
  hb->pushMouseDown(5, 6);
  hb->pushMouseUp(5, 6);
  EXPECT_EQ(run(dialog), cmOK);
}

TEST_F(ButtonTest, DisabledCommandDisablesTheButton) {
  constexpr ushort cmSpecial = 130;
  TView::disableCommand(cmSpecial);
  dialog = openDialog(40, 10);
  auto* special = new TButton(TRect(2, 2, 14, 4), "~S~pecial", cmSpecial, bfNormal);
  dialog->insert(special);
  EXPECT_TRUE(special->state & sfDisabled);
  EXPECT_FALSE(press(special, scr::kbAltS));
  TView::enableCommand(cmSpecial);
  TEvent changed = broadcast(cmCommandSetChanged, nullptr);
  dialog->handleEvent(changed);
  EXPECT_FALSE(special->state & sfDisabled);
  EXPECT_TRUE(press(special, scr::kbAltS));
  EXPECT_EQ(nextQueuedCommand(), cmSpecial);
}

}  // namespace
