// Typing channel numbers and frequencies into the grid: what the field shows, what the main
// list holds, and which keys are refused with the bell.
#include "tests/app_editor/editor_fixture.h"

namespace edtest {
namespace {

// The Tx/Rx field of a row as the screen shows it: the nine display columns from the first
// one after the field's margin, trailing blanks cut.
std::string txDisplay(int row) {
  std::string t = scr::screen().rowBytes(4 + row).substr(6, 9);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

TEST_F(EditorTest, TypingFrequenciesShowsAndStoresThem) {
  struct Case {
    const char* name;
    std::string keys;
    const char* display;  // display columns 0..8; the point stands in column 6
    std::uint16_t kHz;
    std::uint8_t hundredths;
    int bells;
  } cases[] = {
      {"thousands comma", "2000", " 2,000", 2000, 0, 0},
      {"one decimal means tenths", "2000.5", " 2,000.5", 2000, 50, 0},
      {"two decimals", "2000.55", " 2,000.55", 2000, 55, 0},
      {"point last", "2000.", " 2,000.", 2000, 0, 0},
      {"five kHz digits", "12345.67", "12,345.67", 12345, 67, 0},
      {"below a thousand", "250", "   250", 250, 0, 0},
      {"a sixth kHz digit is refused", "123456", "12,345", 12345, 0, 1},
      {"a third decimal is refused", "2000.555", " 2,000.55", 2000, 55, 1},
      {"a second point is refused", "24000.2.5", "24,000.25", 24000, 25, 1},
      {"letters and the comma are ignored", "2a0,0b0", " 2,000", 2000, 0, 0},
      {"no digits before the point", ".5", "      .5", 0xFFFF, 50, 0},
      {"65535 and more fail every range", "65535", "65,535", 0xFFFE, 0, 0},
      {"backspace takes the last digit", "20005\b", " 2,000", 2000, 0, 0},
      {"space gives Inhibit", " ", "Inhibit", 0xFFFF, 0xFF, 0},
      {"space again empties", "  ", "", 0xFFFF, 0xFF, 0},
      {"space over a value gives Inhibit", "2000 ", "Inhibit", 0xFFFF, 0xFF, 0},
      {"a digit after Inhibit starts afresh", " 5", "     5", 5, 0, 0},
      {"backspace empties Inhibit", " \b", "", 0xFFFF, 0xFF, 0},
      {"and then takes a new value", " \b2182", " 2,182", 2182, 0, 0},
  };
  start();
  for (const Case& c : cases) {
    load({{1, 0xFFFF, 0xFF}});
    keys({scr::kbTab});  // to the Tx/Rx field of channel 1
    ASSERT_EQ(focus().column, 1) << c.name;
    const int bellsBefore = bellsSounded();
    type(c.keys);
    EXPECT_EQ(txDisplay(0), c.display) << c.name;
    const ChannelSlot s = slot(0);
    EXPECT_EQ(s.tx.kHz, c.kHz) << c.name;
    EXPECT_EQ(s.tx.hundredths, c.hundredths) << c.name;
    EXPECT_EQ(bellsSounded() - bellsBefore, c.bells) << c.name;
    expectGridMatchesList(c.name);
  }
}

TEST_F(EditorTest, CursorStaysAtThePointColumnWhileKilohertzFillInFromTheRight) {
  start();
  load({{1, 0xFFFF, 0xFF}});
  keys({scr::kbTab});
  // The arguments are column, then row. The cursor waits in display column 6, the place of the
  // point, while digits push in from the right; typing the point moves it to 7 and the first
  // decimal to 8.
  NumberField* tx = editor->numberField(1, 0);
  EXPECT_EQ(tx->cursorColumn, 6);
  const int screenX = 5 + 1;  // the field's first display column on the screen
  struct Step {
    char key;
    int column;
  } steps[] = {{'2', 6}, {'0', 6}, {'0', 6}, {'0', 6}, {'.', 7}, {'5', 8}};
  for (const Step& st : steps) {
    type(std::string(1, st.key));
    EXPECT_EQ(tx->cursorColumn, st.column) << st.key;
    // The screen's own cursor is read next, so it is first brought into line with the focused
    // view. For '5' it must stand at 6 + 8 = 14.
    TView::resetCursor();
    EXPECT_EQ(scr::screen().cursorX(), screenX + st.column) << st.key;
    EXPECT_EQ(scr::screen().cursorY(), 4);
  }
  EXPECT_EQ(scr::screen().rowBytes(4)[screenX + 6], '.') << "the point in display column 6";
}

TEST_F(EditorTest, ReloadShowsTheLeadingSpaceAndBothDecimals) {
  start();
  // The second number is hundredths, not decimals as typed: 50 shows as .50 and 5 as .05. A loaded
  // value always shows two decimals or none here, whereas typing 2000.5 leaves " 2,000.5" on the
  // screen.
  load({{1, 2000, 50}, {2, 12345, 67}, {3, 250, 0}, {4, 2000, 0, 3000, 5}});
  EXPECT_EQ(txDisplay(0), " 2,000.50");
  EXPECT_EQ(std::string(editor->numberField(1, 0)->data), " 2,000.50");
  EXPECT_EQ(txDisplay(1), "12,345.67");
  EXPECT_EQ(txDisplay(2), "   250");
  EXPECT_EQ(std::string(editor->numberField(2, 3)->data), " 3,000.05");
  EXPECT_FALSE(ChannelStore::isModified(0)) << "showing a list writes back the same values";
  expectGridMatchesList("reload");
}

TEST_F(EditorTest, SpaceInTheRxColumnEmptiesItAndInTheChannelColumnClearsTheNumber) {
  start();
  load({{4, 2000, 0, 3000, 0}});
  keys({scr::kbTab, scr::kbTab});
  ASSERT_EQ(focus().column, 2);
  // The Rx column has no Inhibit state, so a second Space leaves the field empty instead of
  // switching it as in the Tx/Rx column. The stored value is kNoFrequency after the first Space.
  type(" ");
  EXPECT_EQ(std::string(editor->numberField(2, 0)->data), "");
  EXPECT_EQ(slot(0).rx, kNoFrequency);
  type(" ");
  EXPECT_EQ(std::string(editor->numberField(2, 0)->data), "") << "no Inhibit in the Rx column";
  keys({scr::kbShiftTab, scr::kbShiftTab});
  ASSERT_EQ(focus().column, 0);
  type(" ");
  EXPECT_EQ(slot(0).number, 0);
  EXPECT_EQ(shown(0, 0), "");
}

TEST_F(EditorTest, ChannelNumbersAreTypedOverTheSelection) {
  start();
  load({{3, 2000, 0}});
  EXPECT_EQ(shown(0, 0), "  3");
  // The old number is selected on entry, so the 1 replaces the 3 and the 2 is added to it. The 5
  // that follows finds two digits and changes nothing.
  type("12");
  EXPECT_EQ(shown(0, 0), " 12");
  EXPECT_EQ(slot(0).number, 12);
  type("5");
  EXPECT_EQ(slot(0).number, 12) << "two digits fill the field";
  expectGridMatchesList("typed");
}

// The refused values lie outside the ranges on both sides: 1999.99 and 24001 for Tx, 249 and 30001
// for Rx. The cases use different keys to leave, so that Tab, Shift-Tab, Enter, Up, Down, Left and
// Right each meet a refusal at least once.
TEST_F(EditorTest, EveryRefusalOfANumberFieldShowsItsMessageAndKeepsTheFocus) {
  struct Case {
    const char* name;
    std::vector<Channel> list;
    std::vector<ushort> moveTo;  // keys that bring the focus to the field
    std::string typed;
    ushort leave;
    const char* box;
    int column;
  } cases[] = {
      {"Tx above the range", {{1, 0xFFFF, 0xFF}}, {scr::kbTab}, "24001", scr::kbTab,
       "Error: Frequency out of range.", 1},
      {"Tx below the range", {{1, 0xFFFF, 0xFF}}, {scr::kbTab}, "1999.99", scr::kbEnter,
       "Error: Frequency out of range.", 1},
      {"65535 typed", {{1, 0xFFFF, 0xFF}}, {scr::kbTab}, "65535", scr::kbUp,
       "Error: Frequency out of range.", 1},
      {"Rx below the range", {{1, 2000, 0}}, {scr::kbTab, scr::kbTab}, "249", scr::kbDown,
       "Error: Frequency out of range.", 2},
      {"Rx above the range", {{1, 2000, 0}}, {scr::kbTab, scr::kbTab}, "30001", scr::kbShiftTab,
       "Error: Frequency out of range.", 2},
      {"Rx at the end of the text", {{1, 2000, 0}}, {scr::kbTab, scr::kbTab}, "30001", scr::kbRight,
       "Error: Frequency out of range.", 2},
      {"channel 16", {{1, 2000, 0}}, {}, "16", scr::kbTab, "Warning: Channel Number out of range.", 0},
      {"channel used twice", {{1, 2000, 0}, {2, 3000, 0}}, {scr::kbDown}, "1", scr::kbTab,
       "Warning: Channel Number Already Used.", 0},
      {"empty channel, Right at the end", {{1, 2000, 0}}, {}, " ", scr::kbRight,
       "Warning: A channel number must be entered.", 0},
      {"empty channel, Left at the start", {{1, 2000, 0}}, {}, " ", scr::kbLeft,
       "Warning: A channel number must be entered.", 0},
  };
  start();
  for (const Case& c : cases) {
    load(c.list);
    keys(std::initializer_list<ushort>{});
    // The keys of a case are in a vector, not in a braced list, so they are queued one at a time
    // and then run together.
    for (ushort k : c.moveTo) hb->pushKey(k);
    run();
    type(c.typed);
    // The cell is noted after typing and before the leaving key, as the refusal must bring back
    // both row and column. For "channel used twice" that is row 1, column 0.
    const ChannelEditor::Cell before = focus();
    ASSERT_EQ(before.column, c.column) << c.name;
    hb->pushKey(c.leave);
    expectBox();
    run();
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{c.box}) << c.name;
    EXPECT_EQ(focus().column, before.column) << c.name;
    EXPECT_EQ(focus().row, before.row) << c.name;
    expectGridMatchesList(c.name);
  }
}

TEST_F(EditorTest, AnEmptyChannelFieldMayBeLeftByTabAndUpDown) {
  start();
  load({{1, 2000, 0}});
  // Space empties the number. Tab may leave the field like this, while Left and Right from the
  // same empty field are refused in the cases above; the missing number is then caught when the
  // row is left.
  type(" ");
  keys({scr::kbTab});
  EXPECT_EQ(focus().column, 1) << "Tab from an empty channel field";
  keys({scr::kbShiftTab});
  EXPECT_EQ(focus().column, 0);
}

TEST_F(EditorTest, TabFromAnEmptyTxFieldMakesItInhibitShiftTabDoesNot) {
  start();
  // Both channels have no transmit frequency, but the first can receive on 3000. That alone
  // decides the display: Inhibit for channel 1, an empty field for channel 2.
  load({{1, 0xFFFF, 0xFF, 3000, 0}, {2, 0xFFFF, 0xFF}});
  EXPECT_EQ(std::string(editor->numberField(1, 0)->data), "Inhibit") << "receive-only channel";
  EXPECT_EQ(std::string(editor->numberField(1, 1)->data), "") << "no frequency at all";
  keys({scr::kbDown, scr::kbTab});
  ASSERT_EQ(focus().column, 1);
  ASSERT_EQ(focus().row, 1);
  keys({scr::kbShiftTab});
  EXPECT_EQ(focus().column, 0);
  EXPECT_EQ(std::string(editor->numberField(1, 1)->data), "");
  // Tab out of the empty Tx/Rx field changes its text to Inhibit, yet the slot keeps kNoFrequency.
  // The two texts stand for the same stored value.
  keys({scr::kbTab, scr::kbTab});
  EXPECT_EQ(focus().column, 2);
  EXPECT_EQ(std::string(editor->numberField(1, 1)->data), "Inhibit");
  EXPECT_EQ(slot(1).tx, kNoFrequency);
  expectGridMatchesList("inhibit");
}

TEST_F(EditorTest, AnRxEqualToTxShowsEmptyAndIsNotWrittenBack) {
  start();
  // A receive frequency equal to the transmit one is shown as an empty field, and the blank flag
  // marks it. Without the flag, passing through the field would store its empty text and lose
  // 5000.25; typing 7000 ends the state.
  load({{1, 5000, 25, 5000, 25}});
  EXPECT_EQ(std::string(editor->numberField(2, 0)->data), "");
  EXPECT_TRUE(editor->numberField(2, 0)->blank);
  keys({scr::kbTab, scr::kbTab});
  EXPECT_EQ(slot(0).rx, (ChannelFrequency{5000, 25})) << "a blank field stores nothing";
  type("7000");
  EXPECT_EQ(slot(0).rx, (ChannelFrequency{7000, 0}));
  EXPECT_FALSE(editor->numberField(2, 0)->blank);
}

}  // namespace
}  // namespace edtest

namespace edtest {
namespace {

TEST_F(EditorTest, NoThirdDecimalWhereverTheCursorStands) {
  start();
  load({{1, 0xFFFF, 0xFF}});
  keys({scr::kbTab});
  type("2000.55");
  const int bells = bellsSounded();
  keys({scr::kbLeft});
  type("1");
  EXPECT_EQ(bellsSounded(), bells + 1);
  EXPECT_EQ(std::string(editor->numberField(1, 0)->data), "2,000.55");
  EXPECT_EQ(slot(0).tx, (ChannelFrequency{2000, 55}));
  // The text is 2,000.55. One Left has already put the cursor between the two decimals, and two
  // more put it just before the point. A point is refused there too, but a digit is taken, and the
  // comma moves: 2,000 and 3 become 20,003.
  keys({scr::kbLeft, scr::kbLeft});
  type(".");
  EXPECT_EQ(bellsSounded(), bells + 2) << "no second point";
  type("3");
  EXPECT_EQ(std::string(editor->numberField(1, 0)->data), "20,003.55") << "digits before the point are taken";
  EXPECT_EQ(slot(0).tx, (ChannelFrequency{20003, 55}));
}

TEST_F(EditorTest, HundredthsAboveNinetyNineFromAListNeverGoBackToIt) {
  start();
  // Hundredths of 150 show as .15. The second channel has 255, the value used for no frequency,
  // beside valid kHz. After the load neither slot may hold more than 99.
  load({{1, 2000, 150}, {2, 3000, 255}});
  EXPECT_EQ(std::string(editor->numberField(1, 0)->data), " 2,000.15");
  EXPECT_LE(slot(0).tx.hundredths, 99);
  EXPECT_LE(slot(1).tx.hundredths, 99);
  expectGridMatchesList("hundredths");
}

TEST_F(EditorTest, AnRxShownEmptyFollowsTheTxRxFrequency) {
  start();
  load({{1, 5000, 25, 5000, 25}, {2, 6000, 0}});
  keys({scr::kbTab});
  // Channel 1's Rx is blank because it equals Tx, so it has to move along from 5000.25 to 7000.
  // Channel 2 has no receive frequency at all and must not be given one.
  type("7000");
  EXPECT_EQ(slot(0).tx, (ChannelFrequency{7000, 0}));
  EXPECT_EQ(slot(0).rx, (ChannelFrequency{7000, 0})) << "the empty Rx still means: as Tx/Rx";
  EXPECT_EQ(slot(1).rx, kNoFrequency) << "no Rx stays no Rx";
  expectGridMatchesList("follows");
}

TEST_F(EditorTest, SpaceInTheTxColumnOfANewChannelGivesTheStandardSettingsToThatChannel) {
  // A new channel 2 typed behind 4 and 6 (the list no longer in order), the focus then on its
  // Tx/Rx field, with the standard settings sideband and selcall of the configuration.
  auto newChannelTwo = [this](char sideband, char selcall) {
    std::vector<std::uint8_t> cfg(324, 0);
    std::memcpy(cfg.data(), "C:\\TOOLS\\KM", 11);
    cfg[304] = std::uint8_t(sideband);
    cfg[316] = std::uint8_t(selcall);
    cfg[322] = 1;
    TearDown();
    start(false, &cfg);
    load({{4, 4000, 0, 0xFFFF, 0xFF, "E", "", "Four", "U"}, {6, 6000, 0, 0xFFFF, 0xFF, "", "S", "Six", "U"}});
    keys({scr::kbDown, scr::kbDown});
    ASSERT_EQ(focus().row, 2);
    type("2");
    keys({scr::kbTab});
    ASSERT_EQ(focus().column, 1);
  };
  // Channel 2 in slot s, with no Tx frequency (none typed, then "Inhibit") and no emergency.
  auto expectChannelTwoInhibited = [](int s, const char* sideband, const char* selcall, const char* at) {
    EXPECT_EQ(slot(s).number, 2) << at;
    EXPECT_EQ(slot(s).tx, kNoFrequency) << at;
    EXPECT_STREQ(slot(s).emergency, "") << at;
    EXPECT_STREQ(slot(s).selcall, selcall) << at;
    EXPECT_STREQ(slot(s).sideband, sideband) << at;
  };

  // Sideband U and selcall S: channel 2 takes them as its Tx/Rx field takes the focus; Space
  // then makes it "Inhibit" and leaves the options it holds, and the other channels, alone.
  ASSERT_NO_FATAL_FAILURE(newChannelTwo('U', 'S'));
  expectChannelTwoInhibited(2, "U", "S", "before Space");
  type(" ");
  expectChannelTwoInhibited(2, "U", "S", "Space");
  EXPECT_EQ(std::string(editor->numberField(1, 2)->data), "Inhibit");
  EXPECT_EQ(slot(0).number, 4);
  EXPECT_EQ(slot(0).tx, (ChannelFrequency{4000, 0})) << "Space went to channel 2, not to 4";
  EXPECT_STREQ(slot(0).comment, "Four");
  EXPECT_STREQ(slot(0).emergency, "E");
  EXPECT_EQ(slot(1).number, 6);
  EXPECT_STREQ(slot(1).comment, "Six");
  expectGridMatchesList("options held");

  // Standard settings without any text: channel 2 still holds no option text when Space
  // reaches it, so Space gives it the standard settings once the list is sorted, and the
  // focus follows channel 2 to the top row.
  ASSERT_NO_FATAL_FAILURE(newChannelTwo('\0', '\0'));
  type(" ");
  expectChannelTwoInhibited(0, "", "", "Space, sorted");
  EXPECT_EQ(std::string(editor->numberField(1, 0)->data), "Inhibit");
  EXPECT_EQ(focus().row, 0);
  EXPECT_EQ(focus().column, 1);
  EXPECT_EQ(slot(1).number, 4);
  EXPECT_EQ(slot(1).tx, (ChannelFrequency{4000, 0})) << "Space went to channel 2, not to 4";
  EXPECT_STREQ(slot(1).emergency, "E");
  EXPECT_EQ(slot(2).number, 6);
  EXPECT_STREQ(slot(2).selcall, "S");
  expectGridMatchesList("sorted");
}

}  // namespace
}  // namespace edtest

namespace edtest {
namespace {

TEST_F(EditorTest, TypingOverTheSelectionReplacesEvenAFullFrequency) {
  start();
  // 24000.50 has five kHz digits and both decimals, so a further digit would normally be refused
  // with the bell. The text is selected after Tab, and the first digit must replace it before
  // those limits are checked.
  for (ChannelFrequency f : {ChannelFrequency{24000, 50}, ChannelFrequency{5000, 25}}) {
    load({{1, f.kHz, f.hundredths}});
    keys({scr::kbTab});
    const int bells = bellsSounded();
    type("3000.5");
    EXPECT_EQ(bellsSounded(), bells) << f.kHz;
    EXPECT_EQ(slot(0).tx, (ChannelFrequency{3000, 50})) << f.kHz;
    EXPECT_EQ(std::string(editor->numberField(1, 0)->data), "3,000.5") << f.kHz;
  }
}

}  // namespace
}  // namespace edtest

namespace edtest {
namespace {

// Keys for a frequency field: '<' Left, '>' Right, '\b' Backspace, '\x7f' Del, anything else
// typed as it is.
void pushEditKeys(scr::HeadlessBackend* hb, const std::string& keys) {
  for (char c : keys) {
    switch (c) {
      case '<': hb->pushKey(scr::kbLeft); break;
      case '>': hb->pushKey(scr::kbRight); break;
      case '\b': hb->pushKey(scr::kbBack); break;
      case '\x7f': hb->pushKey(scr::kbDel); break;
      default: hb->pushKeys(std::string(1, c)); break;
    }
  }
}

// The character the operator sees under the text cursor of the focused Tx/Rx field of row 0
// is the one that Del would take (a blank at the end of the text), and the one before it is
// the one that Backspace would take.
void expectCursorOnTheInsertionPoint(NumberField* f, const std::string& at) {
  TView::resetCursor();
  const int x = scr::screen().cursorX();
  ASSERT_EQ(scr::screen().cursorY(), 4) << at;
  const std::string row = scr::screen().rowBytes(4);
  const std::string text(f->data);
  const char under = f->curPos < int(text.size()) ? text[std::size_t(f->curPos)] : ' ';
  EXPECT_EQ(row[std::size_t(x)], under) << at << ": text '" << text << "' at " << f->curPos;
  if (f->curPos > 0 && text[0] != ' ') {
    EXPECT_EQ(row[std::size_t(x - 1)], text[std::size_t(f->curPos - 1)]) << at;
  }
}

TEST_F(EditorTest, EditingKeysAroundTheCommaAndThePointTakeTheDigitAtTheCursor) {
  struct Case {
    const char* name;
    std::uint16_t startKHz;  // FFFFh: an empty field; else the value shown on arrival
    std::uint8_t startHundredths;
    std::string keys;
    const char* display;
    std::uint16_t kHz;
    std::uint8_t hundredths;
    // The last key is refused: the bell sounds and the text, the cursor and the value stay
    // as they were before it; a text that no typing gives is never left.
    bool lastRefused = false;
  } cases[] = {
      // From the end, through the comma.
      {"typed, Backspace over the comma, then a digit", 0xFFFF, 0xFF, "2182\b7", " 2,187", 2187, 0},
      {"shown, Backspace over the comma, then a digit", 2182, 0, "\b7", " 2,187", 2187, 0},
      {"four Backspaces empty four digits", 0xFFFF, 0xFF, "2182\b\b\b\b", "", 0xFFFF, 0xFF},
      {"and the field takes a new value", 0xFFFF, 0xFF, "2182\b\b\b\b3000", " 3,000", 3000, 0},
      {"five digits back to four", 0xFFFF, 0xFF, "12345\b\b6", " 1,236", 1236, 0},
      // From the end, through the point and the comma.
      {"Backspace through the decimals and the point", 0xFFFF, 0xFF, "2182.55\b\b\b\b7", " 2,187", 2187, 0},
      {"shown value through the point", 2182, 50, "\b\b\b\b7", " 2,187", 2187, 0},
      {"Backspace to the point, new decimals", 0xFFFF, 0xFF, "2182.55\b\b7", " 2,182.7", 2182, 70},
      // From the middle, through the comma.
      {"Backspace in the middle", 0xFFFF, 0xFF, "2182<<\b5", " 2,582", 2582, 0},
      {"Backspace just behind the comma takes the digit before it", 0xFFFF, 0xFF, "2182<<<\b9",
       " 9,182", 9182, 0},
      {"Backspace behind the comma of five digits", 0xFFFF, 0xFF, "12345<<<\b7", "17,345", 17345, 0},
      {"two Backspaces behind the comma", 0xFFFF, 0xFF, "12345<<<\b\b8", " 8,345", 8345, 0},
      {"shown value, Backspace in the middle", 12345, 0, "<<\b", " 1,245", 1245, 0},
      {"Del on the digit behind the comma", 0xFFFF, 0xFF, "2182<<<\x7f" "5", " 2,582", 2582, 0},
      {"Del on the first digit", 0xFFFF, 0xFF, "2182<<<<\x7f", "   182", 182, 0},
      {"Del before the comma of five digits", 0xFFFF, 0xFF, "12345<<<<\x7f", " 1,345", 1345, 0},
      {"Del twice there", 0xFFFF, 0xFF, "12345<<<<\x7f\x7f", "   145", 145, 0},
      // From the middle, through the point.
      {"Backspace before the point", 0xFFFF, 0xFF, "2182.5<<\b", "   218.5", 218, 50},
      {"Backspace takes the point", 0xFFFF, 0xFF, "2182.5<\b", "21,825", 21825, 0},
      {"Del takes the point", 0xFFFF, 0xFF, "2182.5<<\x7f", "21,825", 21825, 0},
      {"Del behind the point", 2182, 55, "<<\x7f", " 2,182.5", 2182, 50},
      {"shown value, Backspace before the point", 12345, 67, "<<<\b\b", "   123.67", 123, 67},
      // Moving over the comma and the point.
      {"Left skips the comma", 0xFFFF, 0xFF, "2182<<<<1", "12,182", 12182, 0},
      {"Right skips the comma", 0xFFFF, 0xFF, "2182<<<<>7", "27,182", 27182, 0},
      {"Left and Right over the point", 0xFFFF, 0xFF, "2182.5<<<>>9", " 2,182.95", 2182, 95},
      {"shown value, Left to the first digit", 2182, 0, "<<<<1", " 12,182", 12182, 0},
      {"shown value, Del on the first digit", 2182, 0, "<<<<\x7f", "   182", 182, 0},
      // Backspace or Del on the point would join the decimals to the kHz digits.
      {"Backspace on the point behind four kHz digits and two decimals", 0xFFFF, 0xFF, "2000.55<<\b",
       " 2,000.55", 2000, 55, true},
      {"the same on a value shown with its blank", 2000, 55, "<<\b", " 2,000.55", 2000, 55, true},
      {"Del on the point behind four kHz digits and two decimals", 0xFFFF, 0xFF, "2000.55<<<\x7f",
       " 2,000.55", 2000, 55, true},
      {"Backspace on the point behind five kHz digits", 0xFFFF, 0xFF, "12345.6<\b",
       "12,345.6", 12345, 60, true},
      {"Del on the point behind five kHz digits", 0xFFFF, 0xFF, "12345.6<<\x7f", "12,345.6", 12345, 60, true},
      {"Del on the point of a value above the Tx/Rx range", 0xFFFF, 0xFF, "30000.5<<\x7f",
       "30,000.5", 30000, 50, true},
      // What typing could have produced stays.
      {"Backspace on the point behind four kHz digits and one decimal", 0xFFFF, 0xFF, "2182.5<\b",
       "21,825", 21825, 0},
      {"Del on the point behind three kHz digits and two decimals", 0xFFFF, 0xFF, "218.55<<<\x7f",
       "21,855", 21855, 0},
      {"Backspace on a kHz digit in front of the point", 0xFFFF, 0xFF, "2000.55<<<\b", "   200.55", 200, 55},
      {"Backspace on a decimal", 0xFFFF, 0xFF, "12345.67<\b", "12,345.7", 12345, 70},
      // A point typed in front of more than two digits would give them as decimals.
      {"a point in front of four digits", 0xFFFF, 0xFF, "2182<<<<.", " 2,182", 2182, 0, true},
      {"a point in front of three digits", 0xFFFF, 0xFF, "12345<<<.", "12,345", 12345, 0, true},
      {"a point in front of two digits", 0xFFFF, 0xFF, "2182<<.", "    21.82", 21, 82},
      {"a second point", 0xFFFF, 0xFF, "2000.5<<.", " 2,000.5", 2000, 50, true},
  };
  start();
  for (const Case& c : cases) {
    load({{1, c.startKHz, c.startHundredths}});
    keys({scr::kbTab});
    ASSERT_EQ(focus().column, 1) << c.name;
    NumberField* tx = editor->numberField(1, 0);
    // One key at a time: after each, the cursor the operator sees is where the next key acts.
    std::string done;
    std::string textBefore;
    short posBefore = 0;
    ChannelFrequency valueBefore;
    int bellsBefore = 0;
    for (char k : c.keys) {
      textBefore = tx->data;
      posBefore = tx->curPos;
      valueBefore = slot(0).tx;
      bellsBefore = bellsSounded();
      pushEditKeys(hb, std::string(1, k));
      run();
      done += k;
      expectCursorOnTheInsertionPoint(tx, std::string(c.name) + " after " + std::to_string(done.size()) + " keys");
    }
    EXPECT_EQ(bellsSounded() - bellsBefore, c.lastRefused ? 1 : 0) << c.name;
    if (c.lastRefused) {
      EXPECT_EQ(std::string(tx->data), textBefore) << c.name;
      EXPECT_EQ(tx->curPos, posBefore) << c.name;
      EXPECT_EQ(slot(0).tx, valueBefore) << c.name;
    }
    EXPECT_EQ(txDisplay(0), c.display) << c.name;
    const ChannelSlot s = slot(0);
    EXPECT_EQ(s.tx.kHz, c.kHz) << c.name;
    EXPECT_EQ(s.tx.hundredths, c.hundredths) << c.name;
    expectGridMatchesList(c.name);
  }
}

TEST_F(EditorTest, LeftFromTheFirstDigitLeavesTheFrequencyField) {
  start();
  for (const char* typed : {"", "2182"}) {
    load({{1, 2182, 0}});  // shown with a blank in front: " 2,182"
    keys({scr::kbTab});
    ASSERT_EQ(focus().column, 1) << typed;
    hb->pushKeys(typed);  // over the selection: "2,182" without the blank
    for (int i = 0; i < 4; ++i) hb->pushKey(scr::kbLeft);
    run();
    EXPECT_EQ(focus().column, 1) << typed << ": on the first digit";
    EXPECT_EQ(editor->numberField(1, 0)->data[editor->numberField(1, 0)->curPos], '2') << typed;
    keys({scr::kbLeft});
    EXPECT_EQ(focus().column, 0) << typed << ": one more Left goes to the channel field";
    EXPECT_EQ(slot(0).tx, (ChannelFrequency{2182, 0})) << typed;
  }
}

}  // namespace
}  // namespace edtest
