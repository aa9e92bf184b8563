// Rectangles, draw buffers, key helpers and the event record.
#include <gtest/gtest.h>

#include "tv_fixture.h"

// The right and bottom edges lie just outside, so a width is simply b - a and neighbours that
// share an edge do not overlap.
TEST(TvRect, EdgesAreExclusiveAndOperationsKeepThemSo) {
  TRect r(2, 3, 10, 8);
  EXPECT_TRUE(r.contains(TPoint{2, 3}));
  EXPECT_FALSE(r.contains(TPoint{10, 3}));
  EXPECT_FALSE(r.contains(TPoint{2, 8}));
  TRect i = r;
  i.intersect(TRect(8, 7, 20, 20));
  EXPECT_EQ(i, TRect(8, 7, 10, 8));
  TRect apart = r;
  // The rectangles meet at x = 10 without sharing a column, and no row is common either, so the
  // result counts as empty.
  apart.intersect(TRect(10, 0, 12, 2));
  EXPECT_TRUE(apart.isEmpty());
  TRect u = r;
  u.Union(TRect(0, 0, 1, 1));
  EXPECT_EQ(u, TRect(0, 0, 10, 8));
  TRect g = r;
  // Growing by 1 moves all four edges outwards, to (1, 2, 11, 9); the move then takes 1 from both
  // x values.
  g.grow(1, 1).move(-1, 0);
  EXPECT_EQ(g, TRect(0, 2, 10, 9));
}

TEST(TvDrawBuffer, TildeTextSwitchesColoursAndCountsOnlyShownCharacters) {
  EXPECT_EQ(cstrlen("~F~ile"), 4);
  EXPECT_EQ(cstrlen("~Alt-Q~ Quit"), 10);
  TDrawBuffer b;
  b.moveChar(0, ' ', 0x70, 10);
  // The low attribute byte, 70h, colours plain text and the high one, 74h, the text between
  // tildes. Tildes take no cell, so four characters fill cells 1 to 4.
  int n = b.moveCStr(1, "~F~ile", 0x7470);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(b.cell(0), 0x7020);
  EXPECT_EQ(b.cell(1), 0x7400 | 'F');
  EXPECT_EQ(b.cell(2), 0x7000 | 'i');
  EXPECT_EQ(b.cell(4), 0x7000 | 'e');
  EXPECT_EQ(b.cell(5), 0x7020);
  // A zero attribute keeps what is there; a zero character keeps the characters.
  b.moveStr(6, "ab", 0);
  EXPECT_EQ(b.cell(6), 0x7000 | 'a');
  b.moveChar(6, 0, 0x1F, 2);
  EXPECT_EQ(b.cell(7), 0x1F00 | 'b');
  // Writing past the end of the buffer is clipped.
  b.moveStr(maxViewWidth - 1, "xyz", 0x07);
  EXPECT_EQ(b.cell(maxViewWidth - 1), 0x0700 | 'x');
  // The last argument limits the text to three characters: cells 2 to 4 are written and cell 5
  // keeps its blank.
  EXPECT_EQ(b.moveStr(2, "abcdef", 0x07, 3), 3);
  EXPECT_EQ(b.cell(5), 0x7020);
}

TEST(TvKeys, AltCodesHotKeysAndControlKeyMapping) {
  struct Case {
    char c;
    ushort alt;
  } cases[] = {{'f', kbAltF}, {'F', kbAltF}, {'q', kbAltQ}, {'x', kbAltX}, {'1', kbAlt1}, {'0', kbAlt0}, {'-', 0}};
  for (const auto& c : cases) {
    // Upper and lower case share one Alt code, and a character without one gives 0. The way back
    // yields the capital.
    EXPECT_EQ(getAltCode(c.c), c.alt) << c.c;
    if (c.alt != 0) {
      EXPECT_EQ(getAltChar(c.alt), char(std::toupper(static_cast<unsigned char>(c.c)))) << c.c;
    }
  }
  EXPECT_EQ(getAltChar(kbCtrlF), 0);  // a key with a character is no Alt key
  EXPECT_EQ(hotKey("Save ~a~s..."), 'A');
  EXPECT_EQ(hotKey("plain"), 0);
  // A tilde with nothing after it marks no hot key.
  EXPECT_EQ(hotKey("broken~"), 0);
  EXPECT_EQ(hotKey(nullptr), 0);

  struct Map {
    ushort in, out;
  } maps[] = {{kbCtrlS, kbLeft}, {kbCtrlD, kbRight}, {kbCtrlE, kbUp},   {kbCtrlX, kbDown},
              {kbCtrlA, kbHome}, {kbCtrlF, kbEnd},   {kbCtrlG, kbDel},  {kbCtrlV, kbIns},
              {kbCtrlR, kbPgUp}, {kbCtrlC, kbPgDn},  {kbCtrlH, kbBack}, {kbBack, kbBack},
              {kbCtrlP, kbCtrlP}, {kbEnter, kbEnter}, {0x1E61, 0x1E61}};
  // The control letters of the WordStar layout become cursor and editing keys. Others pass
  // unchanged, as does a plain 'a' (1E61h), although Ctrl-A becomes Home.
  for (const auto& m : maps) EXPECT_EQ(ctrlToArrow(m.in), m.out) << std::hex << m.in;
}

TEST(TvEvent, KeyCodeAndCommandShareOneWordThatSurvivesClearEvent) {
  TEvent e;
  e.what = evKeyDown;
  e.keyDown.keyCode = kbEnter;
  EXPECT_EQ(e.message.command, kbEnter);
  EXPECT_EQ(e.keyDown.charCode(), 0x0D);
  EXPECT_EQ(e.keyDown.scanCode(), 0x1C);
  TView v(TRect(0, 0, 1, 1));
  v.clearEvent(e);
  EXPECT_EQ(e.what, evNothing);
  // Clearing changes the kind of event and records the view that cleared it, but leaves the shared
  // word, so the key can still be read afterwards.
  EXPECT_EQ(e.keyDown.keyCode, kbEnter);
  EXPECT_EQ(e.message.infoPtr, &v);

  TEvent c;
  c.what = evBroadcast;
  c.message = MessageEvent{cmScrollBarChanged, nullptr};
  EXPECT_EQ(c.keyDown.keyCode & 0xFF, 53);
  v.clearEvent(c);
  EXPECT_EQ(c.word(), cmScrollBarChanged);
}

namespace {

// Counts every event it gets but clears only broadcast 77, so a test can tell a delivered message
// from a handled one.
class Answering : public TView {
 public:
  Answering() : TView(TRect(0, 0, 1, 1)) { eventMask |= evBroadcast; }
  void handleEvent(TEvent& e) override {
    ++calls;
    if (e.what == evBroadcast && e.message.command == 77) {
      seenInfo = e.message.infoPtr;
      clearEvent(e);
    }
  }
  int calls = 0;
  void* seenInfo = nullptr;
};

}  // namespace

TEST(TvEvent, MessageIsSynchronousAndReportsWhetherTheReceiverHandledIt) {
  EXPECT_EQ(message(nullptr, evBroadcast, 77, nullptr), nullptr);
  Answering a;
  int info = 5;
  EXPECT_EQ(message(&a, evBroadcast, 77, &info), &a);  // cleared: the clearer's address
  EXPECT_EQ(a.seenInfo, &info);
  // The receiver did run, as the count of 2 shows, but null comes back because it left the event
  // uncleared.
  EXPECT_EQ(message(&a, evBroadcast, 78, &info), nullptr);
  EXPECT_EQ(a.calls, 2);
}

TEST(TvCommandSet, HighCommandsAreAlwaysEnabled) {
  TCommandSet s;
  EXPECT_FALSE(s.has(10));
  // Numbers as high as 300 count as enabled even in an empty set, and isEmpty below takes no
  // notice of them.
  EXPECT_TRUE(s.has(300));
  s += 10;
  EXPECT_TRUE(s.has(10));
  s -= 10;
  EXPECT_TRUE(s.isEmpty());
}
