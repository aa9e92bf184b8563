/*
 * Feeds the byte strings terminals send to InputDecoder and checks the key words, shift flags and
 * mouse events that come out. The decoder is given the time with each call and never has to sleep,
 * so tests choose their own milliseconds. Bytes that could still grow into a longer sequence are
 * held back until more input settles them or expire releases them after the delay. Most tests go
 * through decodeAll with a fresh decoder for each case; those on timing, split input and reset
 * call feed and expire themselves, because there the state kept between calls is the point.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/screen/input_decoder.h"
#include "platform/screen/keys.h"

namespace {

using scr::InputDecoder;
using scr::InputEvent;
using K = InputEvent::Kind;
constexpr std::uint8_t S = scr::kShiftLeft;
constexpr std::uint8_t C = scr::kShiftCtrl;
constexpr std::uint8_t A = scr::kShiftAlt;

// Feeds all bytes at once and lets every pending byte time out.
std::vector<InputEvent> decodeAll(const std::string& bytes) {
  InputDecoder d;
  std::vector<InputEvent> out;
  d.feed(bytes, 1000, out);
  // The clock jumps 99 seconds past the feed, so a lone ESC still being held comes out as a key.
  d.expire(100000, out);
  return out;
}

// One key press: the bytes as the terminal sends them and the single event they must give.
struct KeyCase {
  const char* what;
  // ESC before a letter such as a or c is written as two adjoining literals, since in one literal
  // the letter would be read as a further digit of the hex escape.
  std::string bytes;
  // Scan code in the high byte, character in the low byte: 0x1E61 is the A key (0x1E) with 'a'
  // (0x61), and 0x1E41 the same key with 'A'.
  std::uint16_t key;
  // Modifiers reported beside the word. They can tell apart presses that share one: Up and
  // Shift-Up both arrive as kbUp, but only the second carries S.
  std::uint8_t shift;
};

// What terminals send for each key, and the BIOS word it must arrive as.
const KeyCase kKeys[] = {
    {"a", "a", 0x1E61, 0},
    {"capital A", "A", 0x1E41, S},
    {"digit 5", "5", 0x0635, 0},
    {"space", " ", scr::kbSpace, 0},
    {"e acute (UTF-8)", "\xC3\xA9", 0x0082, 0},
    {"pound sign (UTF-8)", "\xC2\xA3", 0x009C, 0},
    {"Enter", "\r", scr::kbEnter, 0},
    {"Ctrl-Enter", "\n", scr::kbCtrlEnter, C},
    {"Tab", "\t", scr::kbTab, 0},
    {"Shift-Tab", "\x1b[Z", scr::kbShiftTab, S},
    {"Backspace (DEL)", "\x7f", scr::kbBack, 0},
    {"Backspace (BS)", "\b", scr::kbBack, 0},
    {"Esc", "\x1b", scr::kbEsc, 0},
    {"Ctrl-A", "\x01", scr::kbCtrlA, C},
    {"Ctrl-C", "\x03", scr::kbCtrlC, C},
    {"Ctrl-P", "\x10", scr::kbCtrlP, C},
    {"Ctrl-Q", "\x11", scr::kbCtrlQ, C},
    {"Ctrl-S", "\x13", scr::kbCtrlS, C},
    {"Ctrl-T", "\x14", scr::kbCtrlT, C},
    {"Ctrl-Y", "\x19", scr::kbCtrlY, C},
    {"Ctrl-Z", "\x1a", scr::kbCtrlZ, C},
    {"Alt-a", "\x1b" "a", scr::kbAltA, A},
    {"Alt-c", "\x1b" "c", scr::kbAltC, A},
    {"Alt-g", "\x1b" "g", scr::kbAltG, A},
    {"Alt-i", "\x1b" "i", scr::kbAltI, A},
    {"Alt-q", "\x1b" "q", scr::kbAltQ, A},
    {"Alt-w", "\x1b" "w", scr::kbAltW, A},
    {"Alt-x", "\x1b" "x", scr::kbAltX, A},
    {"Alt-z", "\x1b" "z", scr::kbAltZ, A},
    {"Alt-X (shifted)", "\x1b" "X", scr::kbAltX, A | S},
    {"Alt-o", "\x1b" "o", scr::kbAltO, A},
    {"Alt-O alone (times out)", "\x1bO", scr::kbAltO, A | S},
    {"Alt-1", "\x1b" "1", scr::kbAlt1, A},
    {"Alt-9", "\x1b" "9", scr::kbAlt9, A},
    {"Alt-0", "\x1b" "0", scr::kbAlt0, A},
    {"Alt-minus", "\x1b-", scr::kbAltMinus, A},
    {"Alt-equals", "\x1b=", scr::kbAltEqual, A},
    {"Alt-Backspace", "\x1b\x7f", scr::kbAltBack, A},
    {"Up", "\x1b[A", scr::kbUp, 0},
    {"Down", "\x1b[B", scr::kbDown, 0},
    {"Right", "\x1b[C", scr::kbRight, 0},
    {"Left", "\x1b[D", scr::kbLeft, 0},
    {"Up (application mode)", "\x1bOA", scr::kbUp, 0},
    {"Down (application mode)", "\x1bOB", scr::kbDown, 0},
    {"Right (application mode)", "\x1bOC", scr::kbRight, 0},
    {"Left (application mode)", "\x1bOD", scr::kbLeft, 0},
    {"Shift-Up", "\x1b[1;2A", scr::kbUp, S},
    {"Ctrl-Left", "\x1b[1;5D", scr::kbCtrlLeft, C},
    {"Ctrl-Right", "\x1b[1;5C", scr::kbCtrlRight, C},
    {"Ctrl-Up", "\x1b[1;5A", scr::kbCtrlUp, C},
    {"Ctrl-Down", "\x1b[1;5B", scr::kbCtrlDown, C},
    {"Alt-Up", "\x1b[1;3A", scr::kbAltUp, A},
    {"Ctrl-Left (rxvt)", "\x1bOd", scr::kbCtrlLeft, C},
    {"Home", "\x1b[H", scr::kbHome, 0},
    {"End", "\x1b[F", scr::kbEnd, 0},
    {"Home (application mode)", "\x1bOH", scr::kbHome, 0},
    {"End (application mode)", "\x1bOF", scr::kbEnd, 0},
    {"Home (vt)", "\x1b[1~", scr::kbHome, 0},
    {"End (vt)", "\x1b[4~", scr::kbEnd, 0},
    {"Home (rxvt)", "\x1b[7~", scr::kbHome, 0},
    {"End (rxvt)", "\x1b[8~", scr::kbEnd, 0},
    {"Ins", "\x1b[2~", scr::kbIns, 0},
    {"Del", "\x1b[3~", scr::kbDel, 0},
    {"PgUp", "\x1b[5~", scr::kbPgUp, 0},
    {"PgDn", "\x1b[6~", scr::kbPgDn, 0},
    {"Ctrl-Home", "\x1b[1;5H", scr::kbCtrlHome, C},
    {"Ctrl-End", "\x1b[1;5F", scr::kbCtrlEnd, C},
    {"Ctrl-PgUp", "\x1b[5;5~", scr::kbCtrlPgUp, C},
    {"Ctrl-PgDn", "\x1b[6;5~", scr::kbCtrlPgDn, C},
    {"Ctrl-Ins", "\x1b[2;5~", scr::kbCtrlIns, C},
    {"Ctrl-Del", "\x1b[3;5~", scr::kbCtrlDel, C},
    {"Shift-Del", "\x1b[3;2~", scr::kbDel, S},
    {"Ctrl-PgUp (rxvt)", "\x1b[5^", scr::kbCtrlPgUp, C},
    {"Shift-Home (rxvt)", "\x1b[7$", scr::kbHome, S},
    {"F1", "\x1bOP", scr::kbF1, 0},
    {"F2", "\x1bOQ", scr::kbF2, 0},
    {"F3", "\x1bOR", scr::kbF3, 0},
    {"F4", "\x1bOS", scr::kbF4, 0},
    {"F1 (vt)", "\x1b[11~", scr::kbF1, 0},
    {"F1 (linux)", "\x1b[[A", scr::kbF1, 0},
    {"F5 (linux)", "\x1b[[E", scr::kbF5, 0},
    {"F5", "\x1b[15~", scr::kbF5, 0},
    {"F6", "\x1b[17~", scr::kbF6, 0},
    {"F7", "\x1b[18~", scr::kbF7, 0},
    {"F8", "\x1b[19~", scr::kbF8, 0},
    {"F9", "\x1b[20~", scr::kbF9, 0},
    {"F10", "\x1b[21~", scr::kbF10, 0},
    {"Shift-F1", "\x1b[1;2P", scr::kbShiftF1, S},
    {"Shift-F1 (SS3 form)", "\x1bO2P", scr::kbShiftF1, S},
    {"Shift-F5", "\x1b[15;2~", scr::kbShiftF5, S},
    {"Shift-F10", "\x1b[21;2~", scr::kbShiftF10, S},
    {"Ctrl-F1", "\x1b[1;5P", scr::kbCtrlF1, C},
    {"Ctrl-F4", "\x1b[1;5S", scr::kbCtrlF4, C},
    {"Ctrl-F10", "\x1b[21;5~", scr::kbCtrlF10, C},
    {"Alt-F1", "\x1b[1;3P", scr::kbAltF1, A},
    {"Alt-F3", "\x1b[1;3R", scr::kbAltF3, A},
    {"Alt-F8", "\x1b[19;3~", scr::kbAltF8, A},
    {"Alt-F10", "\x1b[21;3~", scr::kbAltF10, A},
    {"Meta-F2 counts as Alt", "\x1b[1;9Q", scr::kbAltF2, A},
    {"Ctrl-Alt-F1: Alt wins", "\x1b[1;7P", scr::kbAltF1, A | C},
    {"gray plus", "\x1bOk", scr::kbGrayPlus, 0},
    {"gray minus", "\x1bOm", scr::kbGrayMinus, 0},
    {"keypad Enter", "\x1bOM", scr::kbEnter, 0},
    {"keypad 7", "\x1bOw", 0x4737, 0},
    {"keypad 0", "\x1bOp", 0x5230, 0},
};

TEST(InputDecoder, EveryKeyArrivesAsItsBiosWord) {
  for (const auto& c : kKeys) {
    SCOPED_TRACE(c.what);
    const auto events = decodeAll(c.bytes);
    // Guards the events[0] below against an empty result. A failed ASSERT leaves the whole test,
    // so later rows of the table are then not tried.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, K::Key);
    EXPECT_EQ(events[0].key, c.key) << std::hex << events[0].key;
    EXPECT_EQ(events[0].shift, c.shift);
  }
}

// Joins the table into one input and expects the same keys in the same order, which shows that no
// sequence takes bytes from its neighbour.
TEST(InputDecoder, KeysSentTogetherStayApart) {
  // As a fast typist or a paste delivers them: one read, several keys.
  std::string all;
  for (const auto& c : kKeys) {
    const std::string b = c.bytes;
    // Both are beginnings of longer sequences: ESC O followed by an A, for example, would read as
    // Up.
    if (b == "\x1b" || b == "\x1bO") continue;  // only ends by waiting
    all += b;
  }
  const auto events = decodeAll(all);
  std::size_t i = 0;
  for (const auto& c : kKeys) {
    const std::string b = c.bytes;
    // The same two rows must be skipped here as above, or i would no longer point at the event of
    // this row.
    if (b == "\x1b" || b == "\x1bO") continue;
    SCOPED_TRACE(c.what);
    ASSERT_LT(i, events.size());
    EXPECT_EQ(events[i].key, c.key);
    ++i;
  }
  // Catches surplus events after the last expected key.
  EXPECT_EQ(i, events.size());
}

TEST(InputDecoder, SequencesSplitAcrossReadsAreJoined) {
  for (const auto& c : kKeys) {
    SCOPED_TRACE(c.what);
    InputDecoder d;
    std::vector<InputEvent> out;
    // One byte per call, 1 ms apart: the 7 bytes of Shift-F10 arrive at 1000 to 1006, well inside
    // the Esc delay. The two-byte UTF-8 characters are split in the same way.
    for (std::size_t i = 0; i < c.bytes.size(); ++i) d.feed(c.bytes.substr(i, 1), 1000 + i, out);
    d.expire(100000, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].key, c.key);
  }
}

TEST(InputDecoder, EscIsDeliveredOnlyAfterTheDelay) {
  InputDecoder d;
  std::vector<InputEvent> out;
  d.feed("\x1b", 1000, out);
  EXPECT_TRUE(out.empty());
  // The wait is counted from the time the ESC was fed, so at that very moment the full delay
  // remains.
  EXPECT_EQ(d.msUntilExpiry(1000), InputDecoder::kDefaultEscDelayMs);
  // The limit is inclusive: one millisecond before it nothing comes out, exactly on it the Esc
  // does.
  d.expire(1000 + InputDecoder::kDefaultEscDelayMs - 1, out);
  EXPECT_TRUE(out.empty());
  d.expire(1000 + InputDecoder::kDefaultEscDelayMs, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key, scr::kbEsc);
  // -1 means that nothing is pending, so a caller has no deadline to wait for.
  EXPECT_EQ(d.msUntilExpiry(5000), -1);
}

TEST(InputDecoder, ALetterWithinTheDelayMakesAltLetterAfterItEsc) {
  InputDecoder d;
  std::vector<InputEvent> out;
  d.feed("\x1b", 1000, out);
  // 50 ms after the ESC the two bytes still belong together and give one Alt key.
  d.feed("f", 1050, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key, scr::kbAltF);
  out.clear();
  d.feed("\x1b", 2000, out);
  // No expire is called here: feed itself must notice that the held ESC is overdue and deliver it
  // before the new byte. The f is then a plain key, 0x2166, scan code 0x21 with 'f' (0x66).
  d.feed("f", 2000 + InputDecoder::kDefaultEscDelayMs + 1, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].key, scr::kbEsc);
  EXPECT_EQ(out[1].key, 0x2166);
}

// Most inputs end in an x that must arrive as 0x2D78, which proves that the decoder dropped the
// odd part and nothing after it. Some are not dropped entirely: a second ESC or a Ctrl-C sets the
// held Esc free, a control character inside a sequence abandons the sequence but is itself
// delivered, and ESC O before a z falls apart into Alt-O and the letter (0x2C7A).
TEST(InputDecoder, OddInputIsDroppedWithoutLosingWhatFollows) {
  struct Case {
    const char* what;
    std::string bytes;
    // The expected words in order; the comparison of whole vectors also catches missing and extra
    // keys.
    std::vector<std::uint16_t> keys;
  };
  const std::vector<Case> cases = {
      {"Esc pressed twice", "\x1b\x1b", {scr::kbEsc, scr::kbEsc}},
      {"Esc then Ctrl-C", "\x1b\x03", {scr::kbEsc, scr::kbCtrlC}},
      {"F12 is no key here", "\x1b[24~x", {0x2D78}},
      {"focus report", "\x1b[Ix", {0x2D78}},
      {"wheel report", "\x1b[<64;10;5Mx", {0x2D78}},
      {"stray continuation byte", "\x80x", {0x2D78}},
      {"broken UTF-8", "\xC3x", {0x2D78}},
      {"character without a glyph (euro)", "\xE2\x82\xACx", {0x2D78}},
      {"unfinished sequence at the end", "x\x1b[1;", {0x2D78}},
      {"control character inside a sequence", "\x1b[1\x03", {scr::kbCtrlC}},
      {"absurd parameter", "\x1b[99999999999~x", {0x2D78}},
      {"ESC O with no key letter", "\x1bOz", {scr::kbAltO, 0x2C7A}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto events = decodeAll(c.bytes);
    std::vector<std::uint16_t> keys;
    for (const auto& e : events) keys.push_back(e.key);
    EXPECT_EQ(keys, c.keys);
  }
}

// An expected mouse event. The last two fields have defaults so that plain single clicks without
// modifiers can leave them out.
struct MouseWant {
  K kind;
  // Screen cells counted from 0, while the terminal reports count from 1.
  int x, y;
  // The buttons held after the event, not the one that changed: 1 is left, 2 is right, 3 is both,
  // so releasing the last one gives 0.
  std::uint8_t buttons;
  bool dbl = false;
  std::uint8_t shift = 0;
};

void expectMouse(const std::vector<InputEvent>& got, const std::vector<MouseWant>& want) {
  // Keeps the loop from running past the shorter list. In a helper, a failed ASSERT returns only
  // from the helper; the calling test goes on.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].kind, want[i].kind);
    EXPECT_EQ(got[i].x, want[i].x);
    EXPECT_EQ(got[i].y, want[i].y);
    EXPECT_EQ(got[i].buttons, want[i].buttons);
    EXPECT_EQ(got[i].doubleClick, want[i].dbl);
    EXPECT_EQ(got[i].shift, want[i].shift);
  }
}

// Builds a report of the older form: ESC [ M and three bytes, each raised by 32 to stay clear of
// the control codes. Button code 0 at column 1, row 1 becomes a space and two exclamation marks;
// column 40 becomes 72, the letter H.
std::string x10(int cb, int col, int row) {
  return std::string("\x1b[M") + static_cast<char>(cb + 32) + static_cast<char>(col + 32) +
         static_cast<char>(row + 32);
}

// In this form a final M is a press or a motion and a final m a release. Adding 32 to the button
// number marks a drag and adding 4 marks Shift, so 32 is a drag with the left button and 6 is the
// right button (2) with Shift.
TEST(InputDecoder, SgrMouseReports) {
  // Left press at column 10 row 5 (1-based in the report), drag, release; right click with Shift.
  const auto events = decodeAll(
      "\x1b[<0;10;5M\x1b[<32;11;5M\x1b[<32;12;6M\x1b[<0;12;6m\x1b[<6;80;25M\x1b[<6;80;25m");
  expectMouse(events, {
                          {K::MouseDown, 9, 4, 1},
                          {K::MouseMove, 10, 4, 1},
                          {K::MouseMove, 11, 5, 1},
                          {K::MouseUp, 11, 5, 0},
                          {K::MouseDown, 79, 24, 2, false, S},
                          {K::MouseUp, 79, 24, 0, false, S},
                      });
}

// Here a release is code 3 whatever button was down, so the decoder can only clear what it holds.
// Code 16 is a left press with Ctrl; its release carries no modifier and is expected with shift 0.
TEST(InputDecoder, X10MouseReports) {
  const auto events = decodeAll(x10(0, 1, 1) + x10(32, 3, 2) + x10(3, 3, 2) + x10(2, 40, 12) +
                                x10(3, 40, 12) + x10(16, 5, 5) + x10(3, 5, 5));
  expectMouse(events, {
                          {K::MouseDown, 0, 0, 1},
                          {K::MouseMove, 2, 1, 1},
                          {K::MouseUp, 2, 1, 0},
                          {K::MouseDown, 39, 11, 2},
                          {K::MouseUp, 39, 11, 0},
                          {K::MouseDown, 4, 4, 1, false, C},
                          {K::MouseUp, 4, 4, 0},
                      });
}

// The mask goes 1, 3, 2, 0: the second press adds the right button to the left one, and releasing
// the left one first leaves the right one held.
TEST(InputDecoder, BothButtonsAreTrackedApart) {
  const auto events = decodeAll("\x1b[<0;1;1M\x1b[<2;1;1M\x1b[<0;1;1m\x1b[<2;1;1m");
  expectMouse(events, {
                          {K::MouseDown, 0, 0, 1},
                          {K::MouseDown, 0, 0, 3},
                          {K::MouseUp, 0, 0, 2},
                          {K::MouseUp, 0, 0, 0},
                      });
}

// Eight reports give three events. The press at 100;30 and its release vanish together; the press
// at 79;24 is cell 78,23, and its drag and release at 120;40 are both pulled back to the corner
// cell 79,24; the three middle-button reports (1 and 33) give nothing.
TEST(InputDecoder, MouseOffThe80x25ScreenOrWithTheMiddleButton) {
  // A press beside the screen is no click; a drag that leaves the screen stays on its edge;
  // the middle button is not a button of this machine.
  const auto events = decodeAll(
      "\x1b[<0;100;30M\x1b[<0;100;30m"
      "\x1b[<0;79;24M\x1b[<32;120;40M\x1b[<0;120;40m"
      "\x1b[<1;5;5M\x1b[<33;6;5M\x1b[<1;6;5m");
  expectMouse(events, {
                          {K::MouseDown, 78, 23, 1},
                          {K::MouseMove, 79, 24, 1},
                          {K::MouseUp, 79, 24, 0},
                      });
}

// Each case replays its presses on one decoder and checks the double-click flag of every press.
// The pair has to match in cell and button, and a press that completed a double click does not
// serve as the first half of another: four quick presses give false, true, false, true.
TEST(InputDecoder, DoubleClickIsTwoPressesOnOneCellWithinTheTime) {
  struct Press {
    // Time of the press relative to the start of the case.
    std::uint64_t ms;
    int col;
    int button;
    bool dbl;
  };
  struct Case {
    const char* what;
    std::vector<Press> presses;
  };
  // The cases are built around the decoder's own constant, so they stay on the limit if it
  // changes.
  const int T = InputDecoder::kDoubleClickMs;
  const std::vector<Case> cases = {
      {"quick pair", {{0, 5, 0, false}, {100, 5, 0, true}}},
      {"at the limit", {{0, 5, 0, false}, {std::uint64_t(T), 5, 0, true}}},
      {"too slow", {{0, 5, 0, false}, {std::uint64_t(T) + 1, 5, 0, false}}},
      {"another cell", {{0, 5, 0, false}, {100, 6, 0, false}}},
      {"another button", {{0, 5, 0, false}, {100, 5, 2, false}}},
      {"third press starts anew", {{0, 5, 0, false}, {100, 5, 0, true}, {200, 5, 0, false},
                                   {300, 5, 0, true}}},
      {"slow then quick", {{0, 5, 0, false}, {1000, 5, 0, false}, {1100, 5, 0, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Made once per case and not per press, since the decoder has to remember the previous press.
    InputDecoder d;
    for (const auto& p : c.presses) {
      std::vector<InputEvent> out;
      std::string report = "\x1b[<";
      report += std::to_string(p.button);
      report += ';';
      report += std::to_string(p.col);
      report += ";3";
      d.feed(report + "M", 5000 + p.ms, out);
      // The release follows 10 ms later, which fixes where the time is counted from. In the
      // too-slow case the second press comes T + 1 ms after the first press but only T - 9 ms
      // after its release, and it must not count as double.
      d.feed(report + "m", 5000 + p.ms + 10, out);
      ASSERT_EQ(out.size(), 2u);
      EXPECT_EQ(out[0].kind, K::MouseDown);
      EXPECT_EQ(out[0].doubleClick, p.dbl) << "press at " << p.ms;
    }
  }
}

TEST(InputDecoder, ResetForgetsHeldButtonsAndThePendingEsc) {
  InputDecoder d;
  std::vector<InputEvent> out;
  // Leaves two things open at once: the left button held and an ESC waiting for its next byte.
  d.feed("\x1b[<0;3;3M\x1b", 0, out);
  d.reset();
  out.clear();
  // The new press comes 50 ms after the old one on the same cell, soon enough to count as a double
  // click had the old one been remembered.
  d.feed("\x1b[<0;3;3m\x1b[<0;3;3M", 50, out);
  d.expire(100000, out);
  ASSERT_EQ(out.size(), 1u);  // the release of a press before the reset is not reported
  EXPECT_EQ(out[0].kind, K::MouseDown);
  EXPECT_FALSE(out[0].doubleClick);
}

}  // namespace

namespace {

// The named key words against what the keyboard gives for each letter, digit and F-key.
TEST(InputDecoder, NamedKeyWordsMatchTheKeysThatMakeThem) {
  // Entry i belongs to the letter 'a' + i, here and in alt, so both lists must stay in
  // alphabetical order.
  const std::uint16_t ctrl[26] = {
      scr::kbCtrlA, scr::kbCtrlB, scr::kbCtrlC, scr::kbCtrlD, scr::kbCtrlE, scr::kbCtrlF,
      scr::kbCtrlG, scr::kbCtrlH, scr::kbCtrlI, scr::kbCtrlJ, scr::kbCtrlK, scr::kbCtrlL,
      scr::kbCtrlM, scr::kbCtrlN, scr::kbCtrlO, scr::kbCtrlP, scr::kbCtrlQ, scr::kbCtrlR,
      scr::kbCtrlS, scr::kbCtrlT, scr::kbCtrlU, scr::kbCtrlV, scr::kbCtrlW, scr::kbCtrlX,
      scr::kbCtrlY, scr::kbCtrlZ};
  const std::uint16_t alt[26] = {
      scr::kbAltA, scr::kbAltB, scr::kbAltC, scr::kbAltD, scr::kbAltE, scr::kbAltF, scr::kbAltG,
      scr::kbAltH, scr::kbAltI, scr::kbAltJ, scr::kbAltK, scr::kbAltL, scr::kbAltM, scr::kbAltN,
      scr::kbAltO, scr::kbAltP, scr::kbAltQ, scr::kbAltR, scr::kbAltS, scr::kbAltT, scr::kbAltU,
      scr::kbAltV, scr::kbAltW, scr::kbAltX, scr::kbAltY, scr::kbAltZ};
  // Control codes that also are Backspace, Tab, Ctrl-Enter and Enter keep those meanings.
  const std::set<int> keysOfTheirOwn = {'h', 'i', 'j', 'm'};
  for (int i = 0; i < 26; ++i) {
    const char letter = static_cast<char>('a' + i);
    SCOPED_TRACE(letter);
    const auto plain = decodeAll(std::string(1, letter));
    ASSERT_EQ(plain.size(), 1u);
    // Ctrl and Alt words carry the letter key's scan code.
    EXPECT_EQ(ctrl[i] >> 8, plain[0].key >> 8);
    // The low byte is the control code, 1 for A up to 26 for Z. For A the three words are 0x1E61
    // plain, 0x1E01 with Ctrl and 0x1E00 with Alt, whose low byte is 0.
    EXPECT_EQ(ctrl[i] & 0xFF, i + 1);
    EXPECT_EQ(alt[i], plain[0].key & 0xFF00);
    const auto withAlt = decodeAll(std::string("\x1b") + letter);
    ASSERT_EQ(withAlt.size(), 1u);
    EXPECT_EQ(withAlt[0].key, alt[i]);
    if (!keysOfTheirOwn.count(letter)) {
      const auto withCtrl = decodeAll(std::string(1, static_cast<char>(i + 1)));
      ASSERT_EQ(withCtrl.size(), 1u);
      EXPECT_EQ(withCtrl[0].key, ctrl[i]);
    }
  }
  // Indexed by the digit itself, so Alt-0 comes first although its key lies after the 9.
  const std::uint16_t altDigits[10] = {scr::kbAlt0, scr::kbAlt1, scr::kbAlt2, scr::kbAlt3,
                                       scr::kbAlt4, scr::kbAlt5, scr::kbAlt6, scr::kbAlt7,
                                       scr::kbAlt8, scr::kbAlt9};
  for (int d = 0; d < 10; ++d) {
    const auto ev = decodeAll(std::string("\x1b") + static_cast<char>('0' + d));
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].key, altDigits[d]) << d;
  }
  const std::uint16_t plainF[10] = {scr::kbF1, scr::kbF2, scr::kbF3, scr::kbF4, scr::kbF5,
                                    scr::kbF6, scr::kbF7, scr::kbF8, scr::kbF9, scr::kbF10};
  const std::uint16_t shiftF[10] = {scr::kbShiftF1, scr::kbShiftF2, scr::kbShiftF3,
                                    scr::kbShiftF4, scr::kbShiftF5, scr::kbShiftF6,
                                    scr::kbShiftF7, scr::kbShiftF8, scr::kbShiftF9,
                                    scr::kbShiftF10};
  const std::uint16_t ctrlF[10] = {scr::kbCtrlF1, scr::kbCtrlF2, scr::kbCtrlF3, scr::kbCtrlF4,
                                   scr::kbCtrlF5, scr::kbCtrlF6, scr::kbCtrlF7, scr::kbCtrlF8,
                                   scr::kbCtrlF9, scr::kbCtrlF10};
  const std::uint16_t altF[10] = {scr::kbAltF1, scr::kbAltF2, scr::kbAltF3, scr::kbAltF4,
                                  scr::kbAltF5, scr::kbAltF6, scr::kbAltF7, scr::kbAltF8,
                                  scr::kbAltF9, scr::kbAltF10};
  // xterm's numbers of F1..F10 in the "CSI n ~" form.
  const int vtNumber[10] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21};
  for (int f = 0; f < 10; ++f) {
    SCOPED_TRACE(f + 1);
    const std::string n = std::to_string(vtNumber[f]);
    const struct {
      // The modifier parameter is 1 plus a sum of bits, Shift 1, Alt 2 and Ctrl 4, which gives 2,
      // 3 and 5; without a modifier it is left out.
      const char* mod;
      std::uint16_t want;
      // Scan code of F1 in this group; the other nine keys follow it without a gap.
      int scanBase;
    } forms[] = {{"", plainF[f], 0x3B}, {";2", shiftF[f], 0x54}, {";5", ctrlF[f], 0x5E},
                 {";3", altF[f], 0x68}};
    for (const auto& form : forms) {
      const auto ev = decodeAll("\x1b[" + n + form.mod + "~");
      ASSERT_EQ(ev.size(), 1u);
      EXPECT_EQ(ev[0].key, form.want);
      // Checks the named constant itself, apart from the decoder. An F-key has no character, so
      // its low byte is 0: Ctrl-F5 is 0x5E + 4 = 0x62, giving the word 0x6200.
      EXPECT_EQ(form.want, (form.scanBase + f) << 8);
    }
  }
}

}  // namespace
