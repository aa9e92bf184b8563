// The text-screen facility against the cell array: writes that wrap and scroll inside the
// window, line insert/delete, clearing, window-relative positions, keys and line input.
#include "platform/crt/crt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/clock.h"
#include "platform/screen/headless.h"
#include "platform/screen/screen.h"
#include "tests/support/keys_only_backend.h"

namespace {

// A back end that hands out scripted key words and remembers what it was shown.
class ScriptBackend final : public scr::Backend {
 public:
  std::deque<scr::InputEvent> events;
  int beeps = 0;
  int updates = 0;
  std::string lastShownRow1;              // row 1 as shown by the last update
  std::vector<std::string> shownAtPoll;  // row 1 as last shown, at every poll
  int polls = 0;

  void key(std::uint16_t word) {
    scr::InputEvent ev;
    ev.kind = scr::InputEvent::Kind::Key;
    ev.key = word;
    events.push_back(ev);
  }
  void keys(const std::string& text) {
    for (const char c : text) key(static_cast<std::uint8_t>(c));
  }
  void mouseDown() {
    scr::InputEvent ev;
    ev.kind = scr::InputEvent::Kind::MouseDown;
    events.push_back(ev);
  }

  void update(const scr::ScreenBuffer& s) override {
    ++updates;
    lastShownRow1 = s.rowBytes(0);
  }
  bool poll(scr::InputEvent& ev, int waitMs) override {
    ++polls;
    shownAtPoll.push_back(lastShownRow1);
    if (events.empty()) {
      // A waiting read with nothing scripted would hang the test: fail it instead.
      if (waitMs != 0) throw std::runtime_error("no more scripted keys");
      return false;
    }
    ev = events.front();
    events.pop_front();
    return true;
  }
  std::uint8_t shiftState() override { return 0; }
  void beep() override { ++beeps; }
  void suspend() override {}
  void resume() override {}
  bool hasMouse() override { return false; }
  int inputDescriptor() override { return descriptor; }
  int msUntilInputDue() override { return due; }
  int descriptor = -1;
  int due = -1;
};

// Keys that come at given times on the virtual clock: a poll sleeps until the next one comes or
// its time is over, as a terminal's does.
class ClockedKeys final : public testsupport::KeysOnlyBackend {
 public:
  explicit ClockedKeys(dos::VirtualClock& clock) : clock_(clock) {}
  std::deque<std::pair<std::uint64_t, std::uint16_t>> keys;  // (time, key word)
  int polls = 0;

  bool poll(scr::InputEvent& ev, int waitMs) override {
    ++polls;
    const std::uint64_t now = clock_.monotonicMs();
    const std::uint64_t until = now + static_cast<std::uint64_t>(waitMs < 0 ? 0 : waitMs);
    if (keys.empty() || keys.front().first > until) {
      clock_.advanceMs(until - now);
      return false;
    }
    if (keys.front().first > now) clock_.advanceMs(keys.front().first - now);
    ev = scr::InputEvent{};
    ev.kind = scr::InputEvent::Kind::Key;
    ev.key = keys.front().second;
    keys.pop_front();
    return true;
  }

 private:
  dos::VirtualClock& clock_;
};

// Absolute 1-based access to the cells, independent of the code under test.
scr::Cell at(int x, int y) { return scr::screen().cell(x - 1, y - 1); }
void put(int x, int y, std::uint8_t ch, std::uint8_t attr = 0x07) {
  scr::screen().setCell(x - 1, y - 1, scr::Cell{ch, attr});
}

// The test window: columns 11-15, rows 6-8 (5 x 3). The screen around it is filled with '#',
// the window's rows with "AAAAA", "BBBBB", "CCCCC".
constexpr int kLeft = 11, kTop = 6, kRight = 15, kBottom = 8;

class CrtTest : public ::testing::Test {
 protected:
  ScriptBackend* be = nullptr;

  void SetUp() override {
    auto b = std::make_unique<ScriptBackend>();
    be = b.get();
    scr::setBackend(std::move(b));
    crt::init();
    crt::takeSoundLog();
    for (int y = 1; y <= scr::kRows; ++y)
      for (int x = 1; x <= scr::kColumns; ++x) put(x, y, '#');
  }

  void smallWindow() {
    for (int y = kTop; y <= kBottom; ++y)
      for (int x = kLeft; x <= kRight; ++x) put(x, y, static_cast<std::uint8_t>('A' + y - kTop));
    crt::window(kLeft, kTop, kRight, kBottom);
  }

  static std::string windowRow(int row) {
    std::string s;
    for (int x = kLeft; x <= kRight; ++x) s.push_back(static_cast<char>(at(x, kTop + row - 1).ch));
    return s;
  }

  // Everything around the small window still as the fixture left it.
  static void expectFrameUntouched() {
    for (int y = kTop - 1; y <= kBottom + 1; ++y)
      for (int x = kLeft - 1; x <= kRight + 1; ++x) {
        if (x >= kLeft && x <= kRight && y >= kTop && y <= kBottom) continue;
        EXPECT_EQ(at(x, y).ch, '#') << "cell (" << x << "," << y << ")";
      }
  }
};

struct WriteCase {
  const char* name;
  int x, y;          // window-relative start
  std::string text;  // written with crt::write
  bool line;         // crt::writeLn instead
  const char* rows[3];
  int endX, endY;
  int beeps;
};

// The wrap rule: the cursor moves on right after each character, so a character written in
// the last column puts the cursor on the next row, and one written in the bottom right corner
// scrolls the window at once, before anything else is written.
TEST_F(CrtTest, WriteWrapsAndScrollsInsideTheWindow) {
  const WriteCase cases[] = {
      {"plain", 1, 1, "abc", false, {"abcAA", "BBBBB", "CCCCC"}, 4, 1, 0},
      {"wrap at right edge", 1, 1, "abcdefg", false, {"abcde", "fgBBB", "CCCCC"}, 3, 2, 0},
      {"last column moves cursor down", 1, 1, "abcde", false, {"abcde", "BBBBB", "CCCCC"}, 1, 2, 0},
      {"bottom right corner scrolls at once", 1, 3, "vwxyz", false,
       {"BBBBB", "vwxyz", "     "}, 1, 3, 0},
      {"wrap past bottom scrolls", 4, 3, "xyz", false, {"BBBBB", "CCCxy", "z    "}, 2, 3, 0},
      {"CR to column 1", 3, 2, "ab\rX", false, {"AAAAA", "XBabB", "CCCCC"}, 2, 2, 0},
      {"LF keeps the column", 2, 1, "a\nb", false, {"AaAAA", "BBbBB", "CCCCC"}, 4, 2, 0},
      {"LF at the bottom scrolls", 2, 3, "\n", false, {"BBBBB", "CCCCC", "     "}, 2, 3, 0},
      {"BS stops at column 1", 3, 1, "\b\bX\b\bY", false, {"YAAAA", "BBBBB", "CCCCC"}, 2, 1, 0},
      {"BEL rings and prints nothing", 1, 1, "a\ab", false, {"abAAA", "BBBBB", "CCCCC"}, 3, 1, 1},
      {"other control bytes are glyphs", 1, 1, std::string("\x01\x1b\0", 3), false,
       {"\x01\x1b\0AA", "BBBBB", "CCCCC"}, 4, 1, 0},
      {"writeLn", 2, 1, "ab", true, {"AabAA", "BBBBB", "CCCCC"}, 1, 2, 0},
      {"writeLn on the bottom row scrolls", 1, 3, "x", true, {"BBBBB", "xCCCC", "     "}, 1, 3, 0},
      {"writeLn of a full bottom row scrolls twice", 1, 3, "12345", true,
       {"12345", "     ", "     "}, 1, 3, 0},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    smallWindow();
    crt::gotoXY(c.x, c.y);
    if (c.line)
      crt::writeLn(c.text);
    else
      crt::write(c.text);
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(windowRow(r), std::string(c.rows[r - 1], 5)) << "row " << r;
    EXPECT_EQ(crt::whereX(), c.endX);
    EXPECT_EQ(crt::whereY(), c.endY);
    EXPECT_EQ(be->beeps, c.beeps);
    expectFrameUntouched();
  }
}

TEST_F(CrtTest, WrittenAndScrolledInCellsTakeTheCurrentAttribute) {
  smallWindow();
  crt::textColor(crt::Yellow);
  crt::textBackground(crt::Blue);
  crt::gotoXY(5, 3);
  crt::write("z");  // bottom right: the window scrolls at once
  EXPECT_EQ(at(kRight, kBottom - 1).ch, 'z');
  EXPECT_EQ(at(kRight, kBottom - 1).attr, 0x1E);
  EXPECT_EQ(at(kLeft, kBottom - 1).attr, 0x07);  // moved up with its own attribute
  for (int x = kLeft; x <= kRight; ++x) EXPECT_EQ(at(x, kBottom), (scr::Cell{' ', 0x1E}));
}

struct LineCase {
  const char* name;
  void (*op)();
  int x, y;
  const char* rows[3];
  int endX, endY;
};

TEST_F(CrtTest, ClearInsertAndDeleteStayInsideTheWindow) {
  const LineCase cases[] = {
      {"insLine mid", crt::insLine, 3, 2, {"AAAAA", "     ", "BBBBB"}, 3, 2},
      {"insLine top", crt::insLine, 1, 1, {"     ", "AAAAA", "BBBBB"}, 1, 1},
      {"insLine bottom", crt::insLine, 5, 3, {"AAAAA", "BBBBB", "     "}, 5, 3},
      {"delLine top", crt::delLine, 2, 1, {"BBBBB", "CCCCC", "     "}, 2, 1},
      {"delLine bottom", crt::delLine, 1, 3, {"AAAAA", "BBBBB", "     "}, 1, 3},
      {"clrEol mid", crt::clrEol, 3, 2, {"AAAAA", "BB   ", "CCCCC"}, 3, 2},
      {"clrEol last column", crt::clrEol, 5, 1, {"AAAA ", "BBBBB", "CCCCC"}, 5, 1},
      {"clrScr homes", crt::clrScr, 4, 3, {"     ", "     ", "     "}, 1, 1},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    smallWindow();
    crt::textColor(crt::Black);
    crt::textBackground(crt::LightGray);
    crt::gotoXY(c.x, c.y);
    c.op();
    for (int r = 1; r <= 3; ++r) {
      EXPECT_EQ(windowRow(r), c.rows[r - 1]) << "row " << r;
      for (int x = kLeft; x <= kRight; ++x) {
        const scr::Cell cell = at(x, kTop + r - 1);
        EXPECT_EQ(cell.attr, cell.ch == ' ' ? 0x70 : 0x07) << "cell (" << x << "," << r << ")";
      }
    }
    EXPECT_EQ(crt::whereX(), c.endX);
    EXPECT_EQ(crt::whereY(), c.endY);
    expectFrameUntouched();
  }
}

TEST_F(CrtTest, PositionsAreRelativeToTheWindow) {
  crt::window(2, 2, 78, 24);  // the programmers' work window
  EXPECT_EQ(crt::whereX(), 1);
  EXPECT_EQ(crt::whereY(), 1);
  EXPECT_EQ(scr::screen().cursorX(), 1);
  EXPECT_EQ(scr::screen().cursorY(), 1);

  crt::gotoXY(77, 23);
  EXPECT_EQ(crt::whereX(), 77);
  EXPECT_EQ(crt::whereY(), 23);
  EXPECT_EQ(scr::screen().cursorX(), 77);  // absolute column 78
  EXPECT_EQ(scr::screen().cursorY(), 23);

  crt::gotoXY(30, 12);
  crt::write("Hi");
  EXPECT_EQ(at(31, 13).ch, 'H');
  EXPECT_EQ(at(32, 13).ch, 'i');

  // Outside the window: ignored.
  for (const auto& [x, y] : {std::pair{78, 1}, {1, 24}, {0, 1}, {1, 0}, {-5, 3}}) {
    crt::gotoXY(x, y);
    EXPECT_EQ(crt::whereX(), 32) << x << "," << y;
    EXPECT_EQ(crt::whereY(), 12) << x << "," << y;
  }
}

TEST_F(CrtTest, ImpossibleWindowsAreIgnored) {
  crt::window(2, 2, 78, 24);
  crt::gotoXY(5, 5);
  const struct { int x1, y1, x2, y2; } bad[] = {
      {0, 1, 80, 25}, {1, 0, 80, 25}, {1, 1, 81, 25}, {1, 1, 80, 26}, {10, 5, 9, 6}, {10, 5, 12, 4},
  };
  for (const auto& w : bad) {
    crt::window(w.x1, w.y1, w.x2, w.y2);
    EXPECT_EQ(crt::whereX(), 5);
    EXPECT_EQ(crt::whereY(), 5);
  }
  crt::clrScr();  // still the work window: the frame's cells stay
  EXPECT_EQ(at(1, 1).ch, '#');
  EXPECT_EQ(at(79, 25).ch, '#');
  EXPECT_EQ(at(2, 2).ch, ' ');
  EXPECT_EQ(at(78, 24).ch, ' ');

  crt::window(80, 25, 80, 25);  // one cell is a window
  crt::write("x");              // and writing into it scrolls it at once
  EXPECT_EQ(at(80, 25).ch, ' ');
  EXPECT_EQ(crt::whereX(), 1);
  EXPECT_EQ(crt::whereY(), 1);
}

TEST_F(CrtTest, ColoursMakeTheAttribute) {
  const struct { std::uint8_t fg, bg, attr; } cases[] = {
      {crt::White, crt::Black, 0x0F},      // normal
      {crt::Black, crt::LightGray, 0x70},  // inverse
      {crt::Yellow, crt::Blue, 0x1E},
      {crt::White + 16, crt::Black, 0x8F},  // blink
      {crt::LightRed, crt::White, 0x7C},    // background keeps 3 bits
  };
  for (const auto& c : cases) {
    crt::setTextAttr(0x07);
    crt::textColor(c.fg);
    crt::textBackground(c.bg);
    EXPECT_EQ(crt::textAttr(), c.attr) << int(c.fg) << "/" << int(c.bg);
  }
}

TEST_F(CrtTest, ReadKeyGivesExtendedKeysAsZeroThenScanCode) {
  be->key(0x1E61);  // a
  be->key(0x4800);  // Up
  be->key(0x48E0);  // Up on the enhanced keyboard's own arrows
  be->key(0x00E0);  // character E0h typed on the numeric pad
  be->mouseDown();  // not a key
  be->key(0x1C0D);  // Return
  be->key(0x3B00);  // F1
  const std::vector<char> want = {'a', 0, 0x48, 0, 0x48, static_cast<char>(0xE0), 13, 0, 0x3B};
  std::vector<char> got;
  for (std::size_t i = 0; i < want.size(); ++i) got.push_back(crt::readKey());
  EXPECT_EQ(got, want);
}

TEST_F(CrtTest, KeyPressedDoesNotWaitAndLosesNoKey) {
  EXPECT_FALSE(crt::keyPressed());
  be->key(0x4B00);  // Left
  be->key(0x1E61);
  EXPECT_TRUE(crt::keyPressed());
  EXPECT_TRUE(crt::keyPressed());
  EXPECT_EQ(crt::readKey(), 0);
  EXPECT_TRUE(crt::keyPressed());  // the scan code is still to come
  const int polls = be->polls;
  EXPECT_EQ(crt::readKey(), 0x4B);
  EXPECT_EQ(be->polls, polls);  // taken without asking the keyboard
  EXPECT_EQ(crt::readKey(), 'a');
  EXPECT_FALSE(crt::keyPressed());
}

// A key wait sleeps in the back end until the key comes, waking by itself about once a second
// (looking every 50 ms would poll 200 times in 10 s), and takes the key when it comes.
TEST(CrtKeyWait, SleepsUntilTheKeyComes) {
  dos::ScopedVirtualClock clock;
  auto b = std::make_unique<ClockedKeys>(*clock);
  ClockedKeys& keys = *b;
  scr::setBackend(std::move(b));
  crt::init();
  keys.keys.push_back({10000, 0x1E61});
  keys.keys.push_back({10250, 0x4800});  // Up
  EXPECT_EQ(crt::readKey(), 'a');
  EXPECT_EQ(clock->monotonicMs(), 10000u);
  EXPECT_LE(keys.polls, 12);
  EXPECT_EQ(crt::readKey(), 0);
  EXPECT_EQ(crt::readKey(), 0x48);
  EXPECT_EQ(clock->monotonicMs(), 10250u);
  scr::setBackend(std::make_unique<scr::HeadlessBackend>());
}

// How long a wait on another device may sleep before the keyboard is looked at again.
TEST_F(CrtTest, KeyLookTimeOfAWaitOnAnotherDevice) {
  struct Case {
    const char* what;
    int descriptor, due;
    bool typed;  // a key is already in
    std::uint32_t maxMs, want;
  } cases[] = {
      {"keys wake the wait, nothing begun", 0, -1, false, 5000, 5000},
      {"a lone Esc counts in 80 ms", 0, 80, false, 5000, 80},
      {"the wait ends before the Esc counts", 0, 80, false, 30, 30},
      {"keys arrive on no descriptor", -1, -1, false, 5000, 50},
      {"a short wait without a descriptor", -1, -1, false, 20, 20},
      {"a key is in", 0, -1, true, 5000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    crt::init();
    be->events.clear();
    be->descriptor = c.descriptor;
    be->due = c.due;
    if (c.typed) {
      be->key('k');
      ASSERT_TRUE(crt::keyPressed());
    }
    EXPECT_EQ(crt::keyDescriptor(), c.descriptor);
    EXPECT_EQ(crt::keyLookMs(c.maxMs), c.want);
  }
}

TEST_F(CrtTest, TheScreenIsShownBeforeWaitingForAKey) {
  crt::write("hi");
  be->key('x');
  EXPECT_EQ(crt::readKey(), 'x');
  ASSERT_FALSE(be->shownAtPoll.empty());
  EXPECT_EQ(be->shownAtPoll.front().substr(0, 2), "hi");

  crt::gotoXY(1, 1);
  crt::write("ok");
  be->shownAtPoll.clear();
  EXPECT_FALSE(crt::keyPressed());
  ASSERT_FALSE(be->shownAtPoll.empty());
  EXPECT_EQ(be->shownAtPoll.front().substr(0, 2), "ok");
}

struct LineInput {
  const char* name;
  std::string prompt;
  std::vector<std::uint16_t> keys;
  std::size_t maxLen;
  std::string want;
  const char* rows[3];
  int endX, endY;
};

TEST_F(CrtTest, ReadLnEchoesAndEdits) {
  const std::uint16_t bs = 0x0E08, ret = 0x1C0D, up = 0x4800, esc = 0x011B, tab = 0x0F09;
  const LineInput cases[] = {
      {"plain", "", {'o', 'k', ret}, 255, "ok", {"okAAA", "BBBBB", "CCCCC"}, 1, 2},
      {"backspace", "", {'a', 'b', 'c', bs, 'd', ret}, 255, "abd", {"abdAA", "BBBBB", "CCCCC"}, 1, 2},
      {"backspace keeps the prompt", ">", {bs, bs, 'x', ret}, 255, "x", {">xAAA", "BBBBB", "CCCCC"}, 1, 2},
      {"extended and control keys ignored", "", {'a', up, esc, tab, 'b', ret}, 255, "ab",
       {"abAAA", "BBBBB", "CCCCC"}, 1, 2},
      {"stops at maxLen", "", {'a', 'b', 'c', 'd', ret}, 2, "ab", {"abAAA", "BBBBB", "CCCCC"}, 1, 2},
      {"backspace over a wrapped echo", "", {'a', 'b', 'c', 'd', 'e', 'f', bs, bs, ret}, 255, "abcd",
       {"abcd ", " BBBB", "CCCCC"}, 1, 2},
      {"empty line", "", {ret}, 255, "", {"AAAAA", "BBBBB", "CCCCC"}, 1, 2},
  };
  for (const LineInput& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    smallWindow();
    crt::write(c.prompt);
    for (const std::uint16_t k : c.keys) be->key(k);
    EXPECT_EQ(crt::readLn(c.maxLen), c.want);
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(windowRow(r), c.rows[r - 1]) << "row " << r;
    EXPECT_EQ(crt::whereX(), c.endX);
    EXPECT_EQ(crt::whereY(), c.endY);
    EXPECT_TRUE(be->events.empty());
  }
}

TEST_F(CrtTest, DelayRunsOnTheClockAndShowsTheScreen) {
  dos::ScopedVirtualClock vc;
  const std::uint64_t t0 = vc->monotonicMs();
  const int updates = be->updates;
  crt::delay(200);
  EXPECT_EQ(vc->monotonicMs() - t0, 200u);
  EXPECT_GT(be->updates, updates);
}

TEST_F(CrtTest, SoundRingsTheBellAndIsRecorded) {
  dos::ScopedVirtualClock vc;
  crt::sound(1736);
  crt::delay(200);
  crt::noSound();
  crt::sound(440);
  EXPECT_EQ(be->beeps, 2);
  EXPECT_EQ(crt::takeSoundLog(), "1736 0 440");
  EXPECT_EQ(crt::takeSoundLog(), "");
}

TEST_F(CrtTest, CursorShapesHideAndShowTheCursor) {
  crt::setCursorShape(0x0909);
  EXPECT_FALSE(scr::screen().cursorVisible());
  crt::setCursorShape(0x0408);
  EXPECT_TRUE(scr::screen().cursorVisible());
  EXPECT_EQ(scr::screen().cursorShape(), 0x0408);
  crt::setCursorShape(0x2607);  // the BIOS's own hide bit
  EXPECT_FALSE(scr::screen().cursorVisible());
  crt::setCursorShape(0x0607);
  EXPECT_TRUE(scr::screen().cursorVisible());
}

}  // namespace

namespace {

// The same facility on the headless back end that the program tests use.
TEST(CrtOnHeadless, LineInputWaitsShowsThePromptAndEdits) {
  dos::ScopedVirtualClock vc;
  scr::setBackend(std::make_unique<scr::HeadlessBackend>());
  scr::HeadlessBackend* hb = scr::headless();
  ASSERT_NE(hb, nullptr);
  scr::screen().clear();
  crt::init();
  crt::window(2, 2, 78, 24);
  crt::gotoXY(1, 3);
  crt::write("Name: ");

  std::string shownWhileWaiting;
  hb->pushCall([&] { shownWhileWaiting = hb->rowText(3); });
  hb->pushWait(1000);  // nothing typed for a second
  hb->pushKey(0x4800);  // Up: no place in a line
  hb->pushKeys("ab\bc\r");
  EXPECT_EQ(crt::readLn(), "ac");

  EXPECT_EQ(shownWhileWaiting.substr(1, 6), "Name: ");
  EXPECT_EQ(scr::screen().rowText(3).substr(1, 9), "Name: ac ");
  EXPECT_EQ(crt::whereX(), 1);
  EXPECT_EQ(crt::whereY(), 4);
  EXPECT_GE(vc->monotonicMs(), 1000u);
  EXPECT_EQ(hb->pending(), 0u);
}

}  // namespace
