// The text-screen and keyboard facility, drawn into scr::screen() and fed by scr::backend().
//
// All positions kept here are absolute 1-based screen coordinates (column 1..80, row 1..25);
// the screen buffer counts its cells from 0, so every access goes through cellAt()/putCell().
#include "platform/crt/crt.h"

#include <deque>
#include <string>

#include "platform/dos/clock.h"
#include "platform/screen/screen.h"

namespace crt {
namespace {

constexpr std::uint8_t kBel = 0x07;
constexpr std::uint8_t kBs = 0x08;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kCr = 0x0D;

// How often a wait on another device looks for a key when keys arrive on no descriptor.
constexpr std::uint32_t kKeyLookMs = 50;

struct State {
  int winLeft = 1;
  int winTop = 1;
  int winRight = scr::kColumns;
  int winBottom = scr::kRows;
  int curX = 1;  // absolute
  int curY = 1;
  std::uint8_t attr = 0x07;
  bool scanPending = false;      // the second code of an extended key is still to be read
  char pendingScan = 0;
  std::deque<std::uint16_t> typed;  // key words seen by keyPressed() but not yet read
  std::string soundLog;
};

State& st() {
  static State s;
  return s;
}

scr::Cell cellAt(int x, int y) { return scr::screen().cell(x - 1, y - 1); }
void putCell(int x, int y, scr::Cell c) { scr::screen().setCell(x - 1, y - 1, c); }

void syncCursor() {
  const State& s = st();
  scr::screen().setCursor(s.curX - 1, s.curY - 1);
}

scr::Cell blank() { return scr::Cell{' ', st().attr}; }

void fillRow(int y, int fromX, int toX) {
  for (int x = fromX; x <= toX; ++x) putCell(x, y, blank());
}

// Moves window rows [from+1, bottom] up by one onto [from, bottom-1]; the bottom row is blanked.
void shiftUp(int from) {
  const State& s = st();
  for (int y = from; y < s.winBottom; ++y)
    for (int x = s.winLeft; x <= s.winRight; ++x) putCell(x, y, cellAt(x, y + 1));
  fillRow(s.winBottom, s.winLeft, s.winRight);
}

// Moves window rows [from, bottom-1] down by one onto [from+1, bottom]; row `from` is blanked.
void shiftDown(int from) {
  const State& s = st();
  for (int y = s.winBottom; y > from; --y)
    for (int x = s.winLeft; x <= s.winRight; ++x) putCell(x, y, cellAt(x, y - 1));
  fillRow(from, s.winLeft, s.winRight);
}

// One line down; at the window's bottom the window scrolls up instead.
void lineFeed() {
  State& s = st();
  if (s.curY < s.winBottom) {
    ++s.curY;
  } else {
    shiftUp(s.winTop);
  }
}

// Writes one byte without moving the screen cursor (callers sync once at the end).
void put(std::uint8_t c) {
  State& s = st();
  switch (c) {
    case kBel:
      scr::backend().beep();
      return;
    case kBs:
      if (s.curX > s.winLeft) --s.curX;
      return;
    case kLf:
      lineFeed();
      return;
    case kCr:
      s.curX = s.winLeft;
      return;
    default:
      break;
  }
  putCell(s.curX, s.curY, scr::Cell{c, s.attr});
  // As on the PC: the cursor moves on at once, so a character in the last column wraps the
  // cursor to the next line, and one in the bottom right corner scrolls the window.
  if (++s.curX > s.winRight) {
    s.curX = s.winLeft;
    lineFeed();
  }
}

bool isKeyEvent(const scr::InputEvent& ev) { return ev.kind == scr::InputEvent::Kind::Key; }

// Takes the next key word: one seen by keyPressed() first, else from the back end (waiting).
std::uint16_t nextKeyWord() {
  State& s = st();
  if (!s.typed.empty()) {
    const std::uint16_t k = s.typed.front();
    s.typed.pop_front();
    return k;
  }
  scr::flush();
  scr::InputEvent ev;
  // The back end sleeps until input comes; it wakes by itself only once in a while.
  for (;;) {
    if (scr::backend().poll(ev, scr::kIdleWaitMs) && isKeyEvent(ev)) return ev.key;
  }
}

}  // namespace

void init() {
  State& s = st();
  s.winLeft = 1;
  s.winTop = 1;
  s.winRight = scr::kColumns;
  s.winBottom = scr::kRows;
  s.curX = 1;
  s.curY = 1;
  s.attr = 0x07;
  s.scanPending = false;
  s.pendingScan = 0;
  s.typed.clear();
  syncCursor();
}

void window(int x1, int y1, int x2, int y2) {
  // An impossible window is ignored, as the PC facility does.
  if (x1 < 1 || y1 < 1 || x2 > scr::kColumns || y2 > scr::kRows || x1 > x2 || y1 > y2) return;
  State& s = st();
  s.winLeft = x1;
  s.winTop = y1;
  s.winRight = x2;
  s.winBottom = y2;
  s.curX = x1;
  s.curY = y1;
  syncCursor();
}

void gotoXY(int x, int y) {
  State& s = st();
  if (x < 1 || y < 1 || x > s.winRight - s.winLeft + 1 || y > s.winBottom - s.winTop + 1) return;
  s.curX = s.winLeft + x - 1;
  s.curY = s.winTop + y - 1;
  syncCursor();
}

int whereX() { return st().curX - st().winLeft + 1; }
int whereY() { return st().curY - st().winTop + 1; }

void textColor(std::uint8_t colour) {
  State& s = st();
  const std::uint8_t blink = (colour & 0xF0) != 0 ? 0x80 : 0x00;
  s.attr = static_cast<std::uint8_t>((s.attr & 0x70) | (colour & 0x0F) | blink);
}

void textBackground(std::uint8_t colour) {
  State& s = st();
  s.attr = static_cast<std::uint8_t>((s.attr & 0x8F) | ((colour & 0x07) << 4));
}

std::uint8_t textAttr() { return st().attr; }
void setTextAttr(std::uint8_t attr) { st().attr = attr; }

void clrScr() {
  State& s = st();
  for (int y = s.winTop; y <= s.winBottom; ++y) fillRow(y, s.winLeft, s.winRight);
  s.curX = s.winLeft;
  s.curY = s.winTop;
  syncCursor();
}

void clrEol() {
  const State& s = st();
  fillRow(s.curY, s.curX, s.winRight);
}

void insLine() { shiftDown(st().curY); }
void delLine() { shiftUp(st().curY); }

void write(std::string_view text) {
  for (const char c : text) put(static_cast<std::uint8_t>(c));
  syncCursor();
}

void writeChar(char c) {
  put(static_cast<std::uint8_t>(c));
  syncCursor();
}

void writeLn(std::string_view text) {
  for (const char c : text) put(static_cast<std::uint8_t>(c));
  put(kCr);
  put(kLf);
  syncCursor();
}

char readKey() {
  State& s = st();
  if (s.scanPending) {
    s.scanPending = false;
    return s.pendingScan;
  }
  const std::uint16_t key = nextKeyWord();
  const auto ch = static_cast<std::uint8_t>(key & 0xFF);
  const auto scan = static_cast<std::uint8_t>(key >> 8);
  // 00h marks an extended key; E0h does on the enhanced keyboard's own keys (with a scan code),
  // while E0h with no scan code is the character itself, typed on the numeric pad.
  if (ch == 0x00 || (ch == 0xE0 && scan != 0)) {
    s.scanPending = true;
    s.pendingScan = static_cast<char>(scan);
    return 0;
  }
  return static_cast<char>(ch);
}

bool keyPressed() {
  State& s = st();
  if (s.scanPending || !s.typed.empty()) return true;
  scr::flush();
  scr::InputEvent ev;
  while (scr::backend().poll(ev, 0)) {
    if (isKeyEvent(ev)) {
      s.typed.push_back(ev.key);
      return true;
    }
  }
  return false;
}

int keyDescriptor() { return scr::backend().inputDescriptor(); }

std::uint32_t keyLookMs(std::uint32_t maxMs) {
  const State& s = st();
  if (s.scanPending || !s.typed.empty()) return 0;
  scr::Backend& b = scr::backend();
  if (b.inputDescriptor() < 0) return maxMs < kKeyLookMs ? maxMs : kKeyLookMs;
  const int due = b.msUntilInputDue();
  if (due >= 0 && static_cast<std::uint32_t>(due) < maxMs) return static_cast<std::uint32_t>(due);
  return maxMs;
}

std::string readLn(std::size_t maxLen) {
  std::string line;
  for (;;) {
    const char c = readKey();
    if (c == 0) {
      readKey();  // an extended key has no place in a line: its scan code goes too
      continue;
    }
    const auto b = static_cast<std::uint8_t>(c);
    if (b == kCr) break;
    if (b == kBs) {
      if (line.empty()) continue;
      line.pop_back();
      State& s = st();
      // Rub out the last echoed character, also when the echo had wrapped onto this line.
      if (s.curX > s.winLeft) {
        --s.curX;
      } else if (s.curY > s.winTop) {
        s.curX = s.winRight;
        --s.curY;
      }
      putCell(s.curX, s.curY, blank());
      syncCursor();
      continue;
    }
    if (b < 0x20 || line.size() >= maxLen) continue;
    line.push_back(c);
    writeChar(c);
  }
  writeLn();
  return line;
}

void delay(unsigned ms) {
  scr::flush();
  dos::delayMs(ms);
}

void sound(unsigned hz) {
  State& s = st();
  if (!s.soundLog.empty()) s.soundLog.push_back(' ');
  s.soundLog += std::to_string(hz);
  scr::backend().beep();
}

void noSound() {
  State& s = st();
  if (!s.soundLog.empty()) s.soundLog.push_back(' ');
  s.soundLog.push_back('0');
}

void setCursorShape(std::uint16_t shape) {
  // A start line below the 8-line character cell (or the BIOS's own hide bit) leaves the
  // cursor out of sight, as 0909h does.
  const unsigned start = (shape >> 8) & 0x1F;
  if (start > 7) shape = static_cast<std::uint16_t>(shape | scr::kCursorHidden);
  scr::screen().setCursorShape(shape);
}

std::string takeSoundLog() {
  std::string log;
  log.swap(st().soundLog);
  return log;
}

}  // namespace crt
