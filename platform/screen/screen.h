// The 80x25 text screen: one code page 437 character and one attribute per cell, a cursor with
// a BIOS cursor shape, and the back end that shows it and delivers keys and mouse events.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace scr {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;  // low nibble foreground, high nibble background (bit 7 bright bg / blink)
  friend bool operator==(const Cell&, const Cell&) = default;
};

// BIOS cursor shape: start scan line in the high byte, end scan line in the low byte.
// Bit 5 of the start line (0x2000) hides the cursor, as the BIOS does.
inline constexpr std::uint16_t kCursorHidden = 0x2000;
inline constexpr std::uint16_t kCursorUnderline = 0x0607;
inline constexpr std::uint16_t kCursorBlock = 0x0007;

class ScreenBuffer {
 public:
  ScreenBuffer() { clear(); }
  // A copy is a screen that was never shown.
  ScreenBuffer(const ScreenBuffer& other) { *this = other; }
  ScreenBuffer& operator=(const ScreenBuffer& other);

  Cell cell(int x, int y) const;                 // out of range: a blank cell
  void setCell(int x, int y, Cell c);            // out of range: ignored
  void clear(std::uint8_t attr = 0x07);
  // Writes code page 437 bytes from (x,y) on one row, clipped at the right edge.
  void write(int x, int y, std::string_view cp437, std::uint8_t attr);
  void fill(int x, int y, int width, int height, Cell c);

  int cursorX() const { return cursorX_; }
  int cursorY() const { return cursorY_; }
  void setCursor(int x, int y);
  std::uint16_t cursorShape() const { return cursorShape_; }
  void setCursorShape(std::uint16_t shape);
  // The cursor is shown when its shape does not hide it.
  bool cursorVisible() const { return (cursorShape_ & kCursorHidden) == 0; }

  // Row y as UTF-8 text (code page 437 glyphs mapped to Unicode; trailing blanks kept).
  std::string rowText(int y) const;
  // Row y as the raw code page 437 bytes.
  std::string rowBytes(int y) const;
  std::uint8_t attrAt(int x, int y) const { return cell(x, y).attr; }

  // Whether a cell, the cursor's place or its shape is other than when markShown() was last
  // called (a new screen or a copy: yes); markUnshown() has it count as changed. flush() shows
  // only a screen that changed.
  bool changed() const { return changed_; }
  void markShown() { changed_ = false; }
  void markUnshown() { changed_ = true; }

 private:
  void put(std::size_t index, Cell c);

  std::array<Cell, kColumns * kRows> cells_{};
  int cursorX_ = 0;
  int cursorY_ = 0;
  std::uint16_t cursorShape_ = kCursorUnderline;
  bool changed_ = true;
};

// The screen every program draws into.
ScreenBuffer& screen();

// Unicode code point of a code page 437 byte (0x00..0x1F as the glyphs a PC shows).
char32_t cp437ToUnicode(std::uint8_t b);
// UTF-8 text of code page 437 bytes.
std::string cp437ToUtf8(std::string_view cp437);
// Code page 437 byte of a code point, or '?' when it has none.
std::uint8_t unicodeToCp437(char32_t c);

// BIOS keyboard shift flags (as at 0040:0017).
enum ShiftFlags : std::uint8_t {
  kShiftRight = 0x01,
  kShiftLeft = 0x02,
  kShiftCtrl = 0x04,
  kShiftAlt = 0x08,
};

struct InputEvent {
  enum class Kind : std::uint8_t { None, Key, MouseDown, MouseUp, MouseMove };
  Kind kind = Kind::None;
  std::uint16_t key = 0;       // BIOS key word: scan code high byte, character low byte
  std::uint8_t shift = 0;      // ShiftFlags at the time of the event
  int x = 0;                   // mouse column 0..79
  int y = 0;                   // mouse row 0..24
  std::uint8_t buttons = 0;    // bit 0 left, bit 1 right (buttons held after the event)
  bool doubleClick = false;    // MouseDown that completes a double click
};

// Shows the screen and delivers input. The terminal back end runs on ncursesw; the headless
// back end is for tests.
class Backend {
 public:
  virtual ~Backend() = default;
  // Shows what changed on the screen since the last call.
  virtual void update(const ScreenBuffer& s) = 0;
  // Waits at most waitMs for an input event (0 = do not wait). False when none came.
  virtual bool poll(InputEvent& ev, int waitMs) = 0;
  // The shift flags as they are now.
  virtual std::uint8_t shiftState() = 0;
  // Sounds the bell (the PC has a speaker; a terminal has a bell).
  virtual void beep() = 0;
  // Gives the terminal back (for a shell or a child program) and takes it again.
  virtual void suspend() = 0;
  virtual void resume() = 0;
  // Whether a mouse is present.
  virtual bool hasMouse() = 0;
  // Whether the next update() has to draw even a screen that has not changed since the one
  // before (a terminal whose size changed or that something else wrote on).
  virtual bool redrawPending() { return false; }
  // For a wait on another device (a serial port) that input should also end: the descriptor
  // input arrives on, -1 when it arrives on none (such a wait then looks for input now and
  // then), and in how many ms input already begun becomes an event by time alone (a lone Esc
  // that no key sequence followed; 0: an event is in, -1: nothing has begun).
  virtual int inputDescriptor() { return -1; }
  virtual int msUntilInputDue() { return -1; }
};

// How long a program waiting for input sleeps before it looks around again: once a second
// (km's clock keeps its minute; the EPROM programmers only wait on).
inline constexpr int kIdleWaitMs = 1000;

// The back end in use (a headless one until a program installs another).
Backend& backend();
// Installs a back end; the previous one is destroyed.
void setBackend(std::unique_ptr<Backend> b);

// Shows the screen now (backend().update(screen())) when it changed since it was last shown or
// the back end has to draw it afresh; otherwise there is nothing to send and nothing is done.
// Every wait calls it (dos::beforeWait), so a wait on a screen that stays as it is costs
// nothing here.
void flush();

}  // namespace scr
