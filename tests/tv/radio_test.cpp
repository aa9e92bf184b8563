#include "platform/tv/radio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/screen/keys.h"
#include "platform/tv/button.h"
#include "tests/tv/controls_fixture.h"

namespace {

class RadioTest : public ctltest::ControlsTest {
 protected:
  // "LPT1:", "LPT2:", "~F~ile", "None" in one column of four rows at dialog (5, 2), then an OK
  // button.
  TRadioButtons* build() {
    dialog = openDialog(40, 12);
    radio = new TRadioButtons(
        TRect(5, 2, 17, 6),
        new TSItem("LPT1:", new TSItem("LPT2:", new TSItem("~F~ile", new TSItem("None", nullptr)))));
    ok = new TButton(TRect(20, 8, 30, 10), "~O~k", cmOK, bfDefault);
    dialog->insert(radio);
    dialog->insert(ok);
    radio->focus();
    return radio;
  }
  std::uint16_t data() {
    std::uint16_t v = 0xFFFF;
    EXPECT_EQ(radio->dataSize(), 2u);
    radio->getData(&v);
    return v;
  }
  TDialog* dialog = nullptr;
  TRadioButtons* radio = nullptr;
  TButton* ok = nullptr;
};

TEST_F(RadioTest, DataIsTheSixteenBitItemNumber) {
  build();
  EXPECT_EQ(data(), 0);
  const std::uint16_t two = 2;
  radio->setData(const_cast<std::uint16_t*>(&two));
  EXPECT_EQ(data(), 2);
  EXPECT_EQ(radio->sel, 2);
  // The marker shows on the third row.
  EXPECT_EQ(text(5, 5, 10), " (•) File ");
  EXPECT_EQ(text(5, 3, 10), " ( ) LPT1:");
  // In a dialog's data record the value takes two bytes in host order, as other 16-bit fields.
  std::vector<unsigned char> rec(dialog->dataSize(), 0xAA);
  dialog->getData(rec.data());
  ASSERT_EQ(rec.size(), 2u);
  std::uint16_t fromRecord;
  std::memcpy(&fromRecord, rec.data(), 2);
  EXPECT_EQ(fromRecord, 2);
}

TEST_F(RadioTest, ArrowsSpaceLettersAndMouse) {
  build();
  struct Step {
    const char* name;
    ushort key;
    std::uint16_t value;
  } steps[] = {
      {"down", scr::kbDown, 1},
      {"down", scr::kbDown, 2},
      {"down", scr::kbDown, 3},
      {"down wraps to the first", scr::kbDown, 0},
      {"up wraps to the last", scr::kbUp, 3},
      {"left in one column stays", scr::kbLeft, 3},
      {"ctrl-e is up", scr::kbCtrlE, 2},
      {"letter of an item", 'f', 2},
      {"alt and the letter", scr::kbAltF, 2},
      {"space on the cursor item", ' ', 2},
  };
  for (const Step& s : steps) {
    EXPECT_TRUE(press(radio, s.key)) << s.name;
    EXPECT_EQ(data(), s.value) << s.name;
  }
  // Alt-F from the button reaches the radio buttons (pre-process) and focuses them.
  press(radio, scr::kbUp);
  ok->focus();
  TEvent e = key(scr::kbAltF);
  dialog->handleEvent(e);
  EXPECT_EQ(data(), 2);
  EXPECT_TRUE(radio->state & sfFocused);
  // A click on the fourth item (screen row 6) chooses it.
  hb->pushMouseDown(8, 6);
  hb->pushMouseUp(8, 6);
  hb->pushKey(scr::kbEsc);
  run(dialog);
  EXPECT_EQ(data(), 3);
}

TEST_F(RadioTest, ItemsFillColumnsAsHighAsTheView) {
  dialog = openDialog(40, 8);
  radio = new TRadioButtons(
      TRect(2, 2, 30, 4),
      new TSItem("Yes", new TSItem("No", new TSItem("Ask me", new TSItem("Off", nullptr)))));
  dialog->insert(radio);
  radio->focus();
  // Two rows: Yes/No in the first column, Ask me/Off in the second, which starts after the
  // widest text of the first (icon of 5, text of 3, one blank).
  EXPECT_EQ(text(2, 3, 20), " (•) Yes  ( ) Ask me");
  EXPECT_EQ(text(2, 4, 20), " ( ) No   ( ) Off   ");
  press(radio, scr::kbRight);
  EXPECT_EQ(data(), 2);
  press(radio, scr::kbDown);
  EXPECT_EQ(data(), 3);
  press(radio, scr::kbLeft);
  EXPECT_EQ(data(), 1);
  // The cursor stands on the marker of the item under it.
  EXPECT_EQ(radio->cursor.x, 2);
  EXPECT_EQ(radio->cursor.y, 1);
}

TEST_F(RadioTest, HiddenButtonsKeepTheirDataAndIgnoreKeys) {
  build();
  const std::uint16_t one = 1;
  radio->setData(const_cast<std::uint16_t*>(&one));
  ok->focus();
  radio->hide();
  TEvent e = key(scr::kbAltF);
  dialog->handleEvent(e);
  EXPECT_NE(e.what, evNothing);
  EXPECT_EQ(data(), 1);
  EXPECT_TRUE(ok->state & sfFocused);
}

}  // namespace
