// The option columns: Space steps through the options, validation accepts only them, the
// comment takes any text, and every event writes the text back to the main list.
#include "tests/app_editor/editor_fixture.h"

namespace edtest {
namespace {

// What the main list holds for the option column of slot 0: Sel (column 4), or column 3, SB on
// the 5860 and OptE on the 5720.
std::string storedOption(int column, bool model5860) {
  // The buffer takes the 19 characters a slot can hold and a terminator. Zeroing it makes it an
  // empty string until a getter fills it.
  char stored[20] = {};
  if (column == 4) {
    ChannelStore::getSelcall(0, 0, stored);
  } else if (model5860) {
    ChannelStore::getSideband(0, 0, stored);
  } else {
    ChannelStore::getEmergency(0, 0, stored);
  }
  return stored;
}

// Space moves to the option after the current text and wraps at the end; a text that is no option
// goes to the column's first one. So "X" in SB becomes "L", and L, U, LU, L is a full round. The
// blank option of OptE and Sel is one space, not an empty string: an empty OptE goes to "E", then
// " ", then "E".
TEST_F(EditorTest, SpaceCyclesTheOptionsOfEachColumnForBothModels) {
  struct Case {
    const char* name;
    bool model5860;
    int column;
    const char* start;
    std::vector<const char*> after;  // text after each Space
  } cases[] = {
      {"SB from L", true, 3, "L", {"U", "LU", "L", "U"}},
      {"SB from empty", true, 3, "", {"L", "U"}},
      {"SB from another text", true, 3, "X", {"L"}},
      {"OptE from empty", false, 3, "", {"E", " ", "E"}},
      {"Sel of 5720", false, 4, "", {" ", "S", " "}},
      {"Sel of 5860", true, 4, "S", {" ", "S"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.model5860);
    load({{1, 2000, 0}});
    // The focus starts in column 0 after load(), so the number of Tabs equals the column number.
    for (int i = 0; i < c.column; ++i) keys({scr::kbTab});
    ASSERT_EQ(focus().column, c.column) << c.name;
    // The text is selected on arrival: typing replaces it, Backspace removes it.
    if (*c.start == '\0') {
      keys({scr::kbBack});
    } else {
      type(c.start);
    }
    for (const char* want : c.after) {
      type(" ");
      // The field and the main list are compared after every Space, so a write-back that came only
      // on leaving the field would fail here.
      EXPECT_EQ(std::string(editor->optionField(c.column, 0)->data), want) << c.name;
      EXPECT_EQ(storedOption(c.column, c.model5860), want) << c.name;
    }
    expectGridMatchesList(c.name);
    // gtest tears down only once, after the whole test body, so each case ends its own session
    // before the next start(). The fixture therefore sees one more TearDown() after the last case.
    TearDown();
  }
}

TEST_F(EditorTest, OptionValidationAcceptsOnlyTheOptions) {
  struct Case {
    const char* name;
    bool model5860;
    int column;
    const char* typed;  // typed over the field's text ("" leaves it empty)
    // The key that tries to leave the field.
    ushort leave;
    bool refused;
    // What the list holds afterwards. A refused text is in the list too, because the write-back
    // does not wait for validation: "Q" is stored although the focus stays.
    const char* stored;
  } cases[] = {
      {"Q in SB", true, 3, "Q", scr::kbTab, true, "Q"},
      {"Q in OptE", false, 3, "Q", scr::kbTab, true, "Q"},
      {"Q in Sel", false, 4, "Q", scr::kbEnter, true, "Q"},
      {"empty SB, Tab", true, 3, "", scr::kbTab, true, ""},
      {"empty SB, Right at the end: the editor's check refuses", true, 3, "", scr::kbRight, true, ""},
      {"empty OptE passes", false, 3, "", scr::kbTab, false, ""},
      {"empty Sel passes", false, 4, "", scr::kbShiftTab, false, ""},
      {"s becomes S", false, 4, "s", scr::kbTab, false, "S"},
      {"lu becomes LU", true, 3, "lu", scr::kbTab, false, "LU"},
      {"e becomes E at the left end", false, 3, "e\x01", scr::kbLeft, false, "E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.model5860);
    load({{1, 2000, 0}});
    for (int i = 0; i < c.column; ++i) keys({scr::kbTab});
    ASSERT_EQ(focus().column, c.column) << c.name;
    // Emptying the field directly and storing it gives every case the same start, without a key
    // event that could trigger validation.
    OptionField* o = editor->optionField(c.column, 0);
    o->setText("");
    o->store();
    // The character 01h in a case stands for the Left key. "e\x01" types e and steps back to the
    // left end, so that the Left in the leave column has no room to move and goes out of the
    // field.
    for (const char* p = c.typed; *p != '\0'; ++p) {
      hb->pushKey(*p == '\x01' ? scr::kbLeft : ushort(static_cast<unsigned char>(*p)));
    }
    run();
    hb->pushKey(c.leave);
    // The box is announced before run(), because it opens while the leaving key is being handled.
    if (c.refused) expectBox();
    run();
    if (c.refused) {
      EXPECT_EQ(takeBoxes(), std::vector<std::string>{
                                 "Error: Please enter a valid option. Use the Spacebar to view alternatives."})
          << c.name;
      EXPECT_EQ(focus().column, c.column) << c.name;
    } else {
      EXPECT_NE(focus().column, c.column) << c.name << ": the focus moved on";
    }
    EXPECT_EQ(storedOption(c.column, c.model5860), c.stored) << c.name;
    expectGridMatchesList(c.name);
    TearDown();
  }
}

// Whether an empty SB is refused depends on the key: Tab and Right are stopped in the test above,
// while Up changes the row. Two channels are loaded so that there is a row to go up to.
TEST_F(EditorTest, UpFromAnEmptySidebandFieldIsNotStoppedByTheField) {
  start(true);
  load({{1, 2000, 0, 0xFFFF, 0xFF, "", "", "", "U"}, {2, 3000, 0, 0xFFFF, 0xFF, "", "", "", "U"}});
  keys({scr::kbDown, scr::kbTab, scr::kbTab, scr::kbTab});
  ASSERT_EQ(focus().column, 3);
  ASSERT_EQ(focus().row, 1);
  OptionField* o = editor->optionField(3, 1);
  o->setText("");
  o->store();
  keys({scr::kbUp});
  EXPECT_EQ(focus().row, 0) << "no message, the row changes";
  EXPECT_EQ(focus().column, 3);
}

TEST_F(EditorTest, TheCommentTakesAnyTextAndSpaces) {
  start();
  load({{1, 2000, 0}});
  keys({scr::kbTab, scr::kbTab, scr::kbTab, scr::kbTab, scr::kbTab});
  ASSERT_EQ(focus().column, 5);
  // 23 characters are typed into an empty field. The last four, "2345", are dropped.
  type("Port 2 call qwerty12345");
  char stored[20] = {};
  ChannelStore::getComment(0, 0, stored);
  EXPECT_STREQ(stored, "Port 2 call qwerty1") << "19 characters fit the field, as many as a slot holds";
  EXPECT_EQ(shown(5, 0), " Port 2 call qwerty1");
  keys({scr::kbShiftTab});
  EXPECT_EQ(focus().column, 4) << "no validation in the comment column";
}

TEST_F(EditorTest, StoredTextsLongerThanTheFieldAreCutToIt) {
  start();
  load({{1, 2000, 0, 0xFFFF, 0xFF, "EX", "", "Nineteen characters"}});
  EXPECT_EQ(std::string(editor->optionField(5, 0)->data), "Nineteen characters") << "a comment fits whole";
  EXPECT_EQ(std::string(editor->optionField(3, 0)->data), "E");
  // The list is read before any key is pressed, so a difference could come only from loading and
  // drawing. "EX" shows as "E" in the one-character field but stays whole in its slot.
  char stored[20] = {};
  ChannelStore::getComment(0, 0, stored);
  EXPECT_STREQ(stored, "Nineteen characters") << "showing alone writes nothing back";
  ChannelStore::getEmergency(0, 0, stored);
  EXPECT_STREQ(stored, "EX") << "showing alone writes nothing back";
  keys({scr::kbTab, scr::kbTab, scr::kbTab, scr::kbTab, scr::kbTab});
  ASSERT_EQ(focus().column, 5);
  // Left drops the selection made on arrival and puts the cursor before the final "s". Without it
  // the typed letter would replace the whole comment.
  keys({scr::kbLeft});
  type("s");
  ChannelStore::getComment(0, 0, stored);
  EXPECT_STREQ(stored, "Nineteen characters") << "a full field takes no more";
  // Backspace removes the character before the cursor, the "r", which leaves "Nineteen charactes".
  keys({scr::kbBack});
  ChannelStore::getComment(0, 0, stored);
  EXPECT_STREQ(stored, "Nineteen charactes");
  expectGridMatchesList("cut");
}

TEST_F(EditorTest, ACommentIsChangedOnlyByWhatTheOperatorTypes) {
  struct Case {
    const char* name;
    const char* stored;         // what the channel came with
    std::vector<ushort> keys;   // pressed in the comment field (its text selected on arrival)
    const char* after;          // what the main list holds then
  } cases[] = {
      {"19 characters, Left", "Nineteen characters", {scr::kbLeft}, "Nineteen characters"},
      {"19 characters, Left and Right", "Nineteen characters", {scr::kbLeft, scr::kbRight},
       "Nineteen characters"},
      {"19 characters, a letter at the end of the full field", "Nineteen characters",
       {scr::kbLeft, scr::kbRight, 's'}, "Nineteen characters"},
      {"19 characters, Shift-Tab away", "Nineteen characters", {scr::kbShiftTab}, "Nineteen characters"},
      {"19 characters, Backspace at the end", "Nineteen characters",
       {scr::kbLeft, scr::kbRight, scr::kbBack}, "Nineteen character"},
      {"19 characters, Del in the middle", "Nineteen characters",
       {scr::kbLeft, scr::kbLeft, scr::kbLeft, scr::kbDel}, "Nineteen charactrs"},
      {"19 characters, typed over", "Nineteen characters", {'x'}, "x"},
      {"20 characters, cut to 19 by the list", "Twenty characters 20", {scr::kbLeft}, "Twenty characters 2"},
      {"18 characters, one more typed", "Eighteen character", {scr::kbLeft, scr::kbRight, 's'},
       "Eighteen characters"},
  };
  // One session serves all cases, since load() replaces the channels and puts the focus back in
  // column 0.
  start();
  for (const Case& c : cases) {
    load({{1, 2000, 0, 0xFFFF, 0xFF, "", "", c.stored}});
    char stored[20] = {};
    ChannelStore::getComment(0, 0, stored);
    const std::string before = stored;
    // The 20-character comment loses its last "0" on the way into the list, so the later checks
    // start from "Twenty characters 2".
    EXPECT_EQ(before, std::string(c.stored).substr(0, 19)) << c.name << ": the list holds 19 at most";
    EXPECT_EQ(shown(5, 0), " " + before) << c.name << ": shown whole";
    keys({scr::kbTab, scr::kbTab, scr::kbTab, scr::kbTab, scr::kbTab});
    ASSERT_EQ(focus().column, 5) << c.name;
    // The keys act on a selected text until a cursor key drops the selection. Typing x at once
    // leaves just "x", while three Lefts and Del remove the "e" at index 16 and give "Nineteen
    // charactrs".
    for (ushort k : c.keys) hb->pushKey(k);
    run();
    ChannelStore::getComment(0, 0, stored);
    EXPECT_STREQ(stored, c.after) << c.name;
    EXPECT_EQ(std::string(editor->optionField(5, 0)->data), c.after) << c.name;
    expectGridMatchesList(c.name);
  }
}

}  // namespace
}  // namespace edtest
