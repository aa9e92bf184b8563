/*
 * Holds the program's one 80x25 screen buffer and the back end that shows it, both made on first
 * use. Drawing calls go cell by cell through put(), which marks the buffer changed only when a
 * cell really differs. flush() reads that mark, passes the buffer to the back end and then clears
 * it. Installing a back end hooks flush() into the platform's waits, so drawing code need not call
 * it before waiting.
 */
#include "platform/screen/screen.h"

#include <algorithm>

#include "platform/dos/clock.h"
#include "platform/screen/headless.h"

namespace scr {
namespace {

bool inside(int x, int y) { return x >= 0 && x < kColumns && y >= 0 && y < kRows; }

std::unique_ptr<Backend>& installedBackend() {
  static std::unique_ptr<Backend> b;
  return b;
}

}  // namespace

Cell ScreenBuffer::cell(int x, int y) const {
  if (!inside(x, y)) return Cell{};
  return cells_[static_cast<std::size_t>(y * kColumns + x)];
}

// Marks the buffer changed without comparing; the copy constructor relies on this too.
ScreenBuffer& ScreenBuffer::operator=(const ScreenBuffer& other) {
  cells_ = other.cells_;
  cursorX_ = other.cursorX_;
  cursorY_ = other.cursorY_;
  cursorShape_ = other.cursorShape_;
  changed_ = true;
  return *this;
}

void ScreenBuffer::put(std::size_t index, Cell c) {
  Cell& at = cells_[index];
  if (at == c) return;
  at = c;
  changed_ = true;
}

void ScreenBuffer::setCell(int x, int y, Cell c) {
  if (!inside(x, y)) return;
  put(static_cast<std::size_t>(y * kColumns + x), c);
}

void ScreenBuffer::clear(std::uint8_t attr) {
  for (std::size_t i = 0; i < cells_.size(); ++i) put(i, Cell{' ', attr});
}

// Clips on the left as well: four bytes written at x = -2 lose the first two, and the others land
// in columns 0 and 1.
void ScreenBuffer::write(int x, int y, std::string_view cp437, std::uint8_t attr) {
  if (y < 0 || y >= kRows) return;
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    const long cx = static_cast<long>(x) + static_cast<long>(i);
    if (cx >= kColumns) break;
    if (cx < 0) continue;
    setCell(static_cast<int>(cx), y, Cell{static_cast<std::uint8_t>(cp437[i]), attr});
  }
}

void ScreenBuffer::fill(int x, int y, int width, int height, Cell c) {
  const int x0 = std::max(x, 0);
  const int y0 = std::max(y, 0);
  // Added as long so that a large width does not overflow int. With x = 78 and width 5 the end is
  // cut from 83 to 80; a width of zero or less fills nothing.
  const long x1 = std::min<long>(static_cast<long>(x) + width, kColumns);
  const long y1 = std::min<long>(static_cast<long>(y) + height, kRows);
  for (int row = y0; row < y1; ++row)
    for (int col = x0; col < x1; ++col) setCell(col, row, c);
}

// Kept as given: a cursor moved off the screen is not shown (an old way to hide it).
void ScreenBuffer::setCursor(int x, int y) {
  if (x == cursorX_ && y == cursorY_) return;
  cursorX_ = x;
  cursorY_ = y;
  changed_ = true;
}

void ScreenBuffer::setCursorShape(std::uint16_t shape) {
  if (shape == cursorShape_) return;
  cursorShape_ = shape;
  changed_ = true;
}

std::string ScreenBuffer::rowText(int y) const { return cp437ToUtf8(rowBytes(y)); }

// A row off the screen gives 80 spaces, since cell() returns blanks there.
std::string ScreenBuffer::rowBytes(int y) const {
  std::string out(kColumns, ' ');
  for (int x = 0; x < kColumns; ++x) out[static_cast<std::size_t>(x)] = static_cast<char>(cell(x, y).ch);
  return out;
}

ScreenBuffer& screen() {
  static ScreenBuffer s;
  return s;
}

namespace {
// Every wait of the platform layers shows the screen first.
void flushBeforeWait() { flush(); }
}  // namespace

Backend& backend() {
  auto& b = installedBackend();
  if (!b) {
    b = std::make_unique<HeadlessBackend>();
    dos::setBeforeWaitHook(&flushBeforeWait);
    screen().markUnshown();
  }
  return *b;
}

void setBackend(std::unique_ptr<Backend> b) {
  dos::setBeforeWaitHook(&flushBeforeWait);
  auto& slot = installedBackend();
  // The old back end goes first, so a terminal is given back before another one takes it.
  slot.reset();
  slot = std::move(b);
  // A back end just installed has shown nothing yet.
  screen().markUnshown();
}

void flush() {
  // Fetched before the test below, because creating the default back end marks the screen unshown.
  Backend& b = backend();
  ScreenBuffer& s = screen();
  if (!s.changed() && !b.redrawPending()) return;
  b.update(s);
  s.markShown();
}

}  // namespace scr
