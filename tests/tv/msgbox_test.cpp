/*
 * Drives the message box functions with scripted input and checks both the returned command and
 * what the box showed on screen. A box call does not return until the box closes, so each test
 * queues its keys, clicks and callbacks first and then makes the call. To look at an open box, a
 * test queues the watching callback ahead of the closing input; it copies title, bounds, help
 * context and screen rows into the fixture, where the test reads them after the call.
 */
#include "platform/tv/msgbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen/keys.h"
#include "tests/tv/controls_fixture.h"

namespace {

class MessageBoxTest : public ctltest::ControlsTest {
 protected:
  // Looks at the box while it is up: its bounds on the screen, title and help context.
  void watchBox() {
    // The callback runs later, inside the box's modal loop, while TheTopView is the dialog. A
    // failed ASSERT leaves just this lambda, so the test itself carries on with whatever the
    // fields held before.
    hb->pushCall([this] {
      TView* top = TView::TheTopView;
      ASSERT_NE(top, nullptr);
      auto* d = dynamic_cast<TDialog*>(top);
      ASSERT_NE(d, nullptr);
      title = d->title;
      // The second corner is the dialog's size made global, so b is exclusive: width is b.x - a.x
      // and the last row is b.y - 1.
      bounds = TRect(d->makeGlobal(TPoint{0, 0}), d->makeGlobal(d->size));
      helpCtx = app->getHelpCtx();
      screenText = hb->screenText();
      // Rows are appended, so a test that watches several boxes and indexes rows must clear it in
      // between.
      for (int y = bounds.a.y; y < bounds.b.y; ++y) rows.push_back(text(bounds.a.x, y, d->size.x));
    });
  }
  std::string title;
  TRect bounds;
  // Starts at a value no test expects, so a callback that did not run cannot pass for a context of
  // 1200.
  ushort helpCtx = 0xFFFF;
  std::string screenText;
  std::vector<std::string> rows;
};

TEST_F(MessageBoxTest, ResultsForEveryButtonSetAndEsc) {
  struct Case {
    const char* name;
    ushort options;
    std::vector<ushort> keys;
    ushort result;
  } cases[] = {
      {"ok: enter", mfOKButton, {scr::kbEnter}, cmOK},
      {"ok: space on the focused button", mfOKButton, {scr::kbSpace}, cmOK},
      {"ok: esc", mfOKButton, {scr::kbEsc}, cmCancel},
      {"ok/cancel: enter on the first", mfOKCancel, {scr::kbEnter}, cmOK},
      {"ok/cancel: tab to cancel", mfOKCancel, {scr::kbTab, scr::kbEnter}, cmCancel},
      {"ok/cancel: esc", mfOKCancel, {scr::kbEsc}, cmCancel},
      {"yes/no: enter is yes", mfYesButton | mfNoButton, {scr::kbEnter}, cmYes},
      {"yes/no: letter n", mfYesButton | mfNoButton, {'n'}, cmNo},
      {"yes/no: alt-n", mfYesButton | mfNoButton, {scr::kbAltN}, cmNo},
      {"yes/no: letter y after tab", mfYesButton | mfNoButton, {scr::kbTab, 'y'}, cmYes},
      {"yes/no: esc", mfYesButton | mfNoButton, {scr::kbEsc}, cmCancel},
      {"yes/no/cancel: tab tab enter", mfYesNoCancel, {scr::kbTab, scr::kbTab, scr::kbEnter}, cmCancel},
      {"yes/no/cancel: tab enter", mfYesNoCancel, {scr::kbTab, scr::kbEnter}, cmNo},
      {"yes/no/cancel: esc", mfYesNoCancel, {scr::kbEsc}, cmCancel},
      {"no buttons: enter does nothing, esc closes", 0, {scr::kbEnter, 'y', scr::kbEsc}, cmCancel},
  };
  for (const Case& c : cases) {
    for (ushort k : c.keys) hb->pushKey(k);
    EXPECT_EQ(messageBox("Save your changes?", mfConfirmation | c.options), c.result) << c.name;
    // An empty queue shows that the box took every key, for example Enter and 'y' before Esc in
    // the case without buttons. A leftover key would also spill into the next case.
    EXPECT_EQ(hb->pending(), 0u) << c.name;
    EXPECT_EQ(TView::TheTopView, nullptr) << c.name;
  }
}

TEST_F(MessageBoxTest, BoxWithoutButtonsClosesByItsCloseIcon) {
  watchBox();
  // The clicks need bounds, which are known once the watching callback has run, so a second
  // callback queues them.
  hb->pushCall([this] {
    // The close icon "[■]" stands at columns 2..4 of the frame's top line.
    hb->pushMouseDown(bounds.a.x + 3, bounds.a.y);
    hb->pushMouseUp(bounds.a.x + 3, bounds.a.y);
  });
  EXPECT_EQ(messageBox(mfError, "Could not open Serial Port. Error %d", 3), cmCancel);
  // Guards rows[0] below in case the box was not captured.
  ASSERT_FALSE(rows.empty());
  EXPECT_NE(rows[0].find("[■]"), std::string::npos);
}

TEST_F(MessageBoxTest, TitledByKindCentredAndSizedToTheText) {
  struct Case {
    ushort kind;
    const char* title;
  } cases[] = {{mfError, "Error"}, {mfWarning, "Warning"}, {mfInformation, "Information"},
               {mfConfirmation, "Confirm"}};
  for (const Case& c : cases) {
    rows.clear();
    watchBox();
    hb->pushKey(scr::kbEsc);
    messageBox("Programmed Successfully.", c.kind | mfOKButton);
    EXPECT_EQ(title, c.title);
    // Centred on the desktop (screen rows 1..23).
    const int w = bounds.b.x - bounds.a.x;
    const int h = bounds.b.y - bounds.a.y;
    EXPECT_EQ(bounds.a.x, (80 - w) / 2) << c.title;
    // The 1 skips the screen row above the desktop. With a height of 7 the top is 1 + (23 - 7) / 2
    // = 9.
    EXPECT_EQ(bounds.a.y, 1 + (23 - h) / 2) << c.title;
    // One text line, a blank line, the button row.
    EXPECT_EQ(h, 7);
    EXPECT_NE(rows[2].find("Programmed Successfully."), std::string::npos);
    EXPECT_NE(rows[4].find("OK"), std::string::npos);
  }

  // A long text wraps within the box and "\n" starts a line; every word is shown.
  rows.clear();
  watchBox();
  hb->pushKey(scr::kbEsc);
  const char* text =
      "Save your changes? Choose:\n  Yes to save your changes;\n  No to discard your changes;\n"
      "  Cancel to abort this operation.";
  messageBox(text, mfConfirmation | mfYesNoCancel);
  // Three lines more than the 7-row box above: text in rows 2 to 5, a blank row 6, buttons in row
  // 7.
  ASSERT_EQ(rows.size(), 10u);  // 4 text lines
  EXPECT_NE(rows[2].find("Save your changes? Choose:"), std::string::npos);
  EXPECT_NE(rows[5].find("  Cancel to abort this operation."), std::string::npos);
  EXPECT_NE(rows[7].find("Yes"), std::string::npos);
  EXPECT_NE(rows[7].find("No"), std::string::npos);
  EXPECT_NE(rows[7].find("Cancel"), std::string::npos);

  rows.clear();
  watchBox();
  hb->pushKey(scr::kbEsc);
  std::string longText;
  for (int i = 0; i < 20; ++i) longText += "word" + std::to_string(i) + " ";
  messageBox(longText.c_str(), mfInformation | mfOKButton);
  const int width = bounds.b.x - bounds.a.x;
  EXPECT_LE(width, 64);
  std::string shown;
  // The newline between rows keeps a word split across two rows from being found as whole.
  for (const std::string& r : rows) shown += r + "\n";
  for (int i = 0; i < 20; ++i) EXPECT_NE(shown.find("word" + std::to_string(i)), std::string::npos) << i;
}

TEST_F(MessageBoxTest, FormatsLikePrintfWithinItsLimitAndCarriesTheHelpContext) {
  watchBox();
  hb->pushKey(scr::kbEsc);
  messageBoxHelp(1200, mfConfirmation | mfYesButton | mfNoButton,
                 "%s is a 'read-only' template file. You won't be able to overwrite it. Load it anyway?",
                 "C:\\DATA\\BOAT.kvm");
  EXPECT_EQ(helpCtx, 1200);
  EXPECT_NE(screenText.find("C:\\DATA\\BOAT.kvm is a 'read-only'"), std::string::npos);

  watchBox();
  hb->pushKey(scr::kbEsc);
  messageBox(mfError | mfOKButton, "Channel %d is not available.", 16);
  // The plain call must not keep the 1200 of the box before it.
  EXPECT_EQ(helpCtx, hcNoContext);
  EXPECT_NE(screenText.find("Channel 16 is not available."), std::string::npos);

  // A text longer than the limit is cut, not written past the box's buffer.
  const std::string name(400, 'N');
  watchBox();
  hb->pushKey(scr::kbEsc);
  EXPECT_EQ(messageBox(mfError | mfOKButton, "%s could not be saved.", name.c_str()), cmCancel);
  EXPECT_EQ(screenText.find("could not be saved"), std::string::npos);
  EXPECT_NE(screenText.find(std::string(30, 'N')), std::string::npos);
}

}  // namespace
