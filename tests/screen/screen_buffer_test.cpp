/*
 * Checks the 80 by 25 character buffer on its own, then the scripted back end that displays it
 * without a terminal, then the mapping from characters to key words. Output goes one way: a test
 * writes to the global screen, a flush or a wait hands it to the back end, and the test asks the
 * back end what it shows. Input goes the other way: a test pushes a script and polls it out again.
 * The fixture gives each of its tests a fresh back end and a virtual clock, so time moves by exact
 * steps.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/dos/clock.h"
#include "platform/screen/headless.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"

namespace {

using scr::Cell;
using scr::InputEvent;
using scr::ScreenBuffer;

TEST(ScreenBuffer, WriteClipsAtTheRightEdgeAndIgnoresOutsideRows) {
  ScreenBuffer s;
  // Seven characters from column 76 would end in column 82; A to D take columns 76 to 79 and the
  // rest is dropped instead of running on into row 4.
  s.write(76, 3, "ABCDEFG", 0x1F);
  EXPECT_EQ(s.rowBytes(3).substr(74), "  ABCD");
  EXPECT_EQ(s.attrAt(79, 3), 0x1F);
  EXPECT_EQ(s.attrAt(75, 3), 0x07);
  s.write(-2, 4, "xyz", 0x70);  // starts left of the screen: only what falls on it
  EXPECT_EQ(s.rowBytes(4).substr(0, 2), "z ");
  s.write(0, 25, "nowhere", 0x70);
  s.write(0, -1, "nowhere", 0x70);
  for (int y = 0; y < scr::kRows; ++y) EXPECT_EQ(s.rowText(y).find("nowhere"), std::string::npos);
}

TEST(ScreenBuffer, CellsOutsideAreBlankAndIgnored) {
  ScreenBuffer s;
  // In row-major storage column 80 of row 0 would be the first cell of row 1, which is why the
  // loop below looks at all the rows.
  s.setCell(80, 0, Cell{'X', 0x4F});
  s.setCell(0, 25, Cell{'X', 0x4F});
  s.setCell(-1, -1, Cell{'X', 0x4F});
  EXPECT_EQ(s.cell(80, 0), (Cell{' ', 0x07}));
  EXPECT_EQ(s.cell(-1, 3), (Cell{' ', 0x07}));
  for (int y = 0; y < scr::kRows; ++y) EXPECT_EQ(s.rowBytes(y), std::string(80, ' '));
}

TEST(ScreenBuffer, FillIsClippedToTheScreen) {
  ScreenBuffer s;
  s.fill(78, 23, 5, 5, Cell{0xB1, 0x17});
  EXPECT_EQ(s.rowText(23).substr(s.rowText(23).size() - 6), "▒▒");
  EXPECT_EQ(s.cell(78, 24).ch, 0xB1);
  EXPECT_EQ(s.cell(77, 24).ch, ' ');
  EXPECT_EQ(s.cell(79, 22).ch, ' ');
  s.clear(0x1E);
  EXPECT_EQ(s.cell(79, 24), (Cell{' ', 0x1E}));
}

TEST(ScreenBuffer, RowTextIsUtf8WithTrailingBlanks) {
  ScreenBuffer s;
  s.write(0, 0, "\xC9\xCD\xBB", 0x07);
  const std::string row = s.rowText(0);
  EXPECT_EQ(row.substr(0, 9), "╔═╗");
  // The three box characters take 3 bytes each and the 77 blanks one each: 86 bytes for 80
  // columns. Offsets into rowText() are therefore bytes, not columns.
  EXPECT_EQ(row.size(), 9u + 77u);
}

TEST(ScreenBuffer, CursorShapeDecidesVisibility) {
  ScreenBuffer s;
  EXPECT_TRUE(s.cursorVisible());
  s.setCursorShape(scr::kCursorHidden | 0x0007);
  EXPECT_FALSE(s.cursorVisible());
  s.setCursorShape(scr::kCursorBlock);
  EXPECT_TRUE(s.cursorVisible());
}

class HeadlessTest : public ::testing::Test {
 protected:
  // The plain pointer is taken before the move, as setBackend() becomes the owner. The screen is
  // global and keeps what an earlier test wrote, hence the clear.
  void SetUp() override {
    auto b = std::make_unique<scr::HeadlessBackend>();
    h = b.get();
    scr::setBackend(std::move(b));
    scr::screen().clear();
  }
  // Puts an empty back end in place, because handlers and scripted calls may refer to locals of
  // the test body that are gone by now. h must not be used after this.
  void TearDown() override { scr::setBackend(std::make_unique<scr::HeadlessBackend>()); }

  scr::HeadlessBackend* h = nullptr;
  dos::ScopedVirtualClock clock;
};

TEST_F(HeadlessTest, IsTheDefaultBackEnd) { EXPECT_NE(scr::headless(), nullptr); }

TEST_F(HeadlessTest, ShowsTheScreenAsOfTheLastFlush) {
  scr::screen().write(2, 5, "Hello \xB3 world", 0x1E);
  EXPECT_FALSE(h->contains("Hello"));  // not shown until flushed
  scr::flush();
  EXPECT_EQ(h->updates(), 1);
  EXPECT_EQ(h->rowText(5).substr(0, 18), "  Hello │ world ");
  EXPECT_EQ(h->attrAt(2, 5), 0x1E);
  EXPECT_EQ(h->attrAt(1, 5), 0x07);
  EXPECT_EQ(h->find("│ w"), (std::pair<int, int>{8, 5}));
  EXPECT_EQ(h->find("absent"), std::nullopt);
  EXPECT_EQ(h->find("€"), std::nullopt);
  scr::screen().write(2, 5, "Bye  ", 0x07);
  EXPECT_TRUE(h->contains("Hello"));
  scr::flush();
  EXPECT_FALSE(h->contains("Hello"));
  // 25 rows of 80 columns and a line end each, plus the two extra bytes of the bar in column 8,
  // which the shorter text left in place.
  EXPECT_EQ(h->screenText().size(), 25u * 81u + 2u);  // one 3-byte glyph
}

TEST_F(HeadlessTest, DeliversTheScriptInOrderWithCallsBetween) {
  std::vector<std::string> log;
  h->pushKey(scr::kbAltX);
  // The call takes no poll of its own: it runs during the poll that delivers the next event, so
  // the log is empty after the first event and has one entry from the second on.
  h->pushCall([&] { log.push_back("call"); });
  h->pushKeys("aZ\r\x1b");
  h->pushMouseDown(3, 4);
  h->pushMouseMove(5, 4);
  h->pushMouseUp(5, 4);
  // Expands to four events, press, release, press, release, with the double click flag on the
  // second press alone.
  h->pushDoubleClick(7, 8);
  InputEvent ev;
  struct Want {
    InputEvent::Kind kind;
    std::uint16_t key;
    std::uint8_t shift;
    int x, y;
    std::uint8_t buttons;
    bool dbl;
  };
  using K = InputEvent::Kind;
  // Buttons are those still down after the event: 1 during the drag, 0 on a release. A key word
  // has the scan code in its high byte and the character in the low one, and the capital Z brings
  // a left Shift that was not scripted.
  const Want want[] = {
      {K::Key, scr::kbAltX, 0, 0, 0, 0, false},   {K::Key, 0x1E61, 0, 0, 0, 0, false},
      {K::Key, 0x2C5A, scr::kShiftLeft, 0, 0, 0, false},
      {K::Key, scr::kbEnter, 0, 0, 0, 0, false},  {K::Key, scr::kbEsc, 0, 0, 0, 0, false},
      {K::MouseDown, 0, 0, 3, 4, 1, false},       {K::MouseMove, 0, 0, 5, 4, 1, false},
      {K::MouseUp, 0, 0, 5, 4, 0, false},         {K::MouseDown, 0, 0, 7, 8, 1, false},
      {K::MouseUp, 0, 0, 7, 8, 0, false},         {K::MouseDown, 0, 0, 7, 8, 1, true},
      {K::MouseUp, 0, 0, 7, 8, 0, false},
  };
  for (std::size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(h->poll(ev, 0));
    EXPECT_EQ(ev.kind, want[i].kind);
    EXPECT_EQ(ev.key, want[i].key);
    EXPECT_EQ(ev.shift, want[i].shift);
    if (ev.kind != K::Key) {
      EXPECT_EQ(ev.x, want[i].x);
      EXPECT_EQ(ev.y, want[i].y);
      EXPECT_EQ(ev.buttons, want[i].buttons);
      EXPECT_EQ(ev.doubleClick, want[i].dbl);
    }
    EXPECT_EQ(log.size(), i == 0 ? 0u : 1u);
  }
  EXPECT_EQ(h->pending(), 0u);
}

TEST_F(HeadlessTest, ShiftStateIsHeldFlagsPlusTheLastEventsFlags) {
  h->pushKeys("A");
  // Set after the key was pushed and still found in the event: held flags are joined at delivery,
  // not when the script is written.
  h->setShiftState(scr::kShiftCtrl);
  InputEvent ev;
  ASSERT_TRUE(h->poll(ev, 0));
  EXPECT_EQ(ev.shift, scr::kShiftCtrl | scr::kShiftLeft);
  EXPECT_EQ(h->shiftState(), scr::kShiftCtrl | scr::kShiftLeft);
  // An empty handler takes the place of the default, which ends the program once the script has
  // run out. The poll that finds nothing drops the Shift of the last event and leaves the held
  // Ctrl.
  h->setExhaustedHandler([] {});
  EXPECT_FALSE(h->poll(ev, 0));
  EXPECT_EQ(h->shiftState(), scr::kShiftCtrl);
}

TEST_F(HeadlessTest, EmptyPollsMoveTheVirtualClock) {
  InputEvent ev;
  h->setExhaustedHandler([] {});
  // The clock moves by the full timeout of a poll that finds nothing, and a timeout of 0 leaves it
  // alone, so the sum is 55.
  EXPECT_FALSE(h->poll(ev, 55));
  EXPECT_FALSE(h->poll(ev, 0));
  EXPECT_EQ(clock->monotonicMs(), 55u);
}

TEST_F(HeadlessTest, WaitHoldsTheScriptUntilTheClockPassesIt) {
  h->pushWait(1000);
  h->pushKey(scr::kbF1);
  InputEvent ev;
  int polls = 0;
  while (!h->poll(ev, 100)) ASSERT_LT(++polls, 100);
  EXPECT_EQ(ev.key, scr::kbF1);
  EXPECT_GE(clock->monotonicMs(), 1000u);
  EXPECT_LE(clock->monotonicMs(), 1100u);
}

// As on a terminal, a long poll that the script's pause ends delivers what follows the pause
// when the pause is over, not at the end of the poll's own time.
TEST_F(HeadlessTest, LongPollEndsWithTheScriptsPause) {
  h->pushWait(250);
  h->pushKey(scr::kbF1);
  InputEvent ev;
  ASSERT_TRUE(h->poll(ev, 1000));
  EXPECT_EQ(ev.key, scr::kbF1);
  EXPECT_EQ(clock->monotonicMs(), 250u);
}

TEST_F(HeadlessTest, ExhaustedScriptCallsTheHandlerAfterTheLimit) {
  int calls = 0;
  h->setExhaustLimit(10);
  h->setExhaustedHandler([&] { ++calls; });
  InputEvent ev;
  // Nine empty polls stay one below the limit. The nine after the key would bring the total to 18
  // if the event did not reset the count; the tenth in a row calls the handler.
  for (int i = 0; i < 9; ++i) h->poll(ev, 0);
  EXPECT_EQ(calls, 0);
  h->pushKey(scr::kbEnter);  // an event in between starts the count again
  EXPECT_TRUE(h->poll(ev, 0));
  for (int i = 0; i < 9; ++i) h->poll(ev, 0);
  EXPECT_EQ(calls, 0);
  h->poll(ev, 0);
  EXPECT_EQ(calls, 1);
}

TEST(HeadlessDeathTest, ExhaustedScriptEndsTheProgramByDefault) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Builds its own back end with no handler set, so polling past the limit of 5 must end the child
  // with status 1 and the message on standard error.
  EXPECT_EXIT(
      {
        scr::HeadlessBackend h;
        h.setExhaustLimit(5);
        InputEvent ev;
        for (int i = 0; i < 10; ++i) h.poll(ev, 0);
      },
      ::testing::ExitedWithCode(1), "headless input script exhausted");
}

TEST_F(HeadlessTest, RecordsBeepsAndTerminalHandover) {
  scr::backend().beep();
  scr::backend().beep();
  scr::backend().suspend();
  EXPECT_TRUE(h->suspended());
  scr::backend().resume();
  EXPECT_EQ(h->beeps(), 2);
  EXPECT_EQ(h->suspends(), 1);
  EXPECT_EQ(h->resumes(), 1);
  EXPECT_FALSE(h->suspended());
}

// Whether the back end was last shown exactly what the screen holds: every cell, the cursor's
// place and its shape.
bool ShownAsItIs(const ScreenBuffer& shown) {
  const ScreenBuffer& s = scr::screen();
  for (int y = 0; y < scr::kRows; ++y)
    for (int x = 0; x < scr::kColumns; ++x)
      if (shown.cell(x, y) != s.cell(x, y)) return false;
  return shown.cursorX() == s.cursorX() && shown.cursorY() == s.cursorY() &&
         shown.cursorShape() == s.cursorShape();
}

// A wait shows the screen when anything on it changed since it was last shown, however small
// the change; when nothing did (also when the same things were written again), the back end
// is not asked to show anything.
TEST_F(HeadlessTest, AWaitShowsEveryChangeAndNothingWhenNothingChanged) {
  struct Case {
    const char* what;
    std::function<void(ScreenBuffer&)> change;
    bool shown;
  };
  const Case cases[] = {
      {"one character", [](ScreenBuffer& s) { s.setCell(3, 2, Cell{'X', 0x07}); }, true},
      {"one attribute", [](ScreenBuffer& s) { s.setCell(0, 2, Cell{'R', 0x4F}); }, true},
      {"a written text", [](ScreenBuffer& s) { s.write(40, 24, "ab", 0x07); }, true},
      {"a filled cell", [](ScreenBuffer& s) { s.fill(79, 24, 1, 1, Cell{0xB1, 0x07}); }, true},
      {"a clear in other colours", [](ScreenBuffer& s) { s.clear(0x17); }, true},
      {"the cursor's place only", [](ScreenBuffer& s) { s.setCursor(11, 3); }, true},
      {"the cursor off the screen", [](ScreenBuffer& s) { s.setCursor(-1, -1); }, true},
      {"the cursor's shape only", [](ScreenBuffer& s) { s.setCursorShape(scr::kCursorBlock); }, true},
      {"the cursor hidden", [](ScreenBuffer& s) { s.setCursorShape(scr::kCursorHidden | 0x0607); }, true},
      {"a changed copy put back",
       [](ScreenBuffer& s) {
         // The change arrives by assigning a whole buffer and not through a writing method on the
         // screen itself; it must count just the same.
         ScreenBuffer other = s;
         other.setCell(1, 2, Cell{'x', 0x07});
         s = other;
       },
       true},
      {"a character and back again",
       [](ScreenBuffer& s) {
         // Column 3 of READY holds a D, so the cells end as they were shown. An update is still
         // expected: a write that altered a cell counts even if a later one undoes it.
         s.setCell(3, 2, Cell{'X', 0x07});
         s.setCell(3, 2, Cell{'D', 0x07});
       },
       true},
      {"nothing", [](ScreenBuffer&) {}, false},
      {"the same again",
       [](ScreenBuffer& s) {
         s.write(0, 2, "READY", 0x07);
         s.setCell(79, 24, Cell{' ', 0x07});
         s.fill(70, 20, 10, 5, Cell{' ', 0x07});
         s.setCursor(10, 3);
         s.setCursorShape(scr::kCursorUnderline);
         s.write(0, 25, "nowhere", 0x70);
         s.setCell(80, 0, Cell{'X', 0x4F});
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenBuffer& s = scr::screen();
    // Every case starts from the same picture, and the first wait shows it. The update count is
    // read after that, or the update of the starting picture would be added to that of the change.
    s.clear(0x07);
    s.write(0, 2, "READY", 0x07);
    s.setCursor(10, 3);
    s.setCursorShape(scr::kCursorUnderline);
    dos::delayMs(10);
    ASSERT_TRUE(ShownAsItIs(h->shown()));
    const int before = h->updates();
    c.change(s);
    dos::delayMs(10);
    EXPECT_EQ(h->updates(), before + (c.shown ? 1 : 0));
    EXPECT_TRUE(ShownAsItIs(h->shown()));
  }
}

// A back end that shows only what it is asked to, and can want to draw afresh.
class CountingBackend final : public scr::Backend {
 public:
  void update(const ScreenBuffer&) override { ++updates; }
  bool poll(InputEvent&, int) override { return false; }
  std::uint8_t shiftState() override { return 0; }
  void beep() override {}
  void suspend() override {}
  void resume() override {}
  bool hasMouse() override { return false; }
  bool redrawPending() override { return redraw; }
  int updates = 0;
  bool redraw = false;
};

TEST_F(HeadlessTest, AnUnchangedScreenIsShownToANewBackEndAndToOneThatRedraws) {
  scr::flush();
  const int before = h->updates();
  scr::flush();
  EXPECT_EQ(h->updates(), before);
  // A back end installed afterwards has shown nothing yet.
  auto b = std::make_unique<CountingBackend>();
  CountingBackend* counting = b.get();
  scr::setBackend(std::move(b));
  scr::flush();
  EXPECT_EQ(counting->updates, 1);
  scr::flush();
  EXPECT_EQ(counting->updates, 1);
  // One that has to draw afresh (its terminal changed size) is given the screen at every wait.
  counting->redraw = true;
  // Nothing on the screen changed, yet each wait adds an update, since redraw stays set: 1 + 2 =
  // 3.
  dos::delayMs(10);
  dos::delayMs(10);
  EXPECT_EQ(counting->updates, 3);
}

TEST(KeyWords, OfCharactersTypedOnTheirOwn) {
  struct Case {
    std::uint8_t ch;
    std::uint16_t key;
    bool shift;
  };
  // Both characters of a key share the scan code, as 0x1E for a and A, and differ in the low byte.
  // Control codes become Ctrl with a letter, except those with a key of their own, such as Tab and
  // Esc. 0x82 belongs to no key here, so its scan code is 0.
  const Case cases[] = {
      {'a', 0x1E61, false}, {'A', 0x1E41, true},  {'z', 0x2C7A, false}, {'1', 0x0231, false},
      {'!', 0x0221, true},  {'0', 0x0B30, false}, {')', 0x0B29, true},  {' ', 0x3920, false},
      {'-', 0x0C2D, false}, {'_', 0x0C5F, true},  {'=', 0x0D3D, false}, {'+', 0x0D2B, true},
      {'[', 0x1A5B, false}, {'{', 0x1A7B, true},  {']', 0x1B5D, false}, {';', 0x273B, false},
      {':', 0x273A, true},  {'\'', 0x2827, false}, {'"', 0x2822, true}, {'`', 0x2960, false},
      {'~', 0x297E, true},  {'\\', 0x2B5C, false}, {'|', 0x2B7C, true}, {',', 0x332C, false},
      {'<', 0x333C, true},  {'.', 0x342E, false}, {'>', 0x343E, true},  {'/', 0x352F, false},
      {'?', 0x353F, true},  {'@', 0x0340, true},  {'#', 0x0423, true},  {'^', 0x075E, true},
      {'*', 0x092A, true},  {'(', 0x0A28, true},  {'\r', scr::kbEnter, false},
      {'\n', scr::kbCtrlEnter, false}, {'\t', scr::kbTab, false}, {'\b', scr::kbBack, false},
      {0x1B, scr::kbEsc, false}, {0x03, scr::kbCtrlC, false}, {0x10, scr::kbCtrlP, false},
      {0x14, scr::kbCtrlT, false}, {0x19, scr::kbCtrlY, false}, {0x1A, scr::kbCtrlZ, false},
      {0x01, scr::kbCtrlA, false}, {0x82, 0x0082, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ch));
    EXPECT_EQ(scr::keyWordOf(c.ch), c.key);
    EXPECT_EQ(scr::needsShift(c.ch), c.shift);
  }
}

}  // namespace
