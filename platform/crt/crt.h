// The text-screen and keyboard facility of the EPROM programmers: a text window on the 80x25
// screen, the cursor, colours, clearing, line insert/delete, writes that wrap and scroll inside
// the window, key reading, delays and sound.
//
// Coordinates are 1-based. window() takes absolute screen coordinates; every position after it
// is relative to the window's top left corner (1,1).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace crt {

// Colours of the PC text screen.
enum Colour : std::uint8_t {
  Black = 0, Blue, Green, Cyan, Red, Magenta, Brown, LightGray,
  DarkGray, LightBlue, LightGreen, LightCyan, LightRed, LightMagenta, Yellow, White,
};

// Resets the facility: whole screen as window, attribute 0x07, cursor (1,1), no key half read.
// The screen's contents and the sound log stay.
void init();

// An impossible window (outside the screen, or x2 < x1, y2 < y1) is ignored; a valid one
// homes the cursor.
void window(int x1, int y1, int x2, int y2);
void gotoXY(int x, int y);  // outside the window: ignored
int whereX();
int whereY();
void textColor(std::uint8_t colour);       // foreground 0..15 (bit 4 = blink, kept in attr bit 7)
void textBackground(std::uint8_t colour);  // background 0..7
std::uint8_t textAttr();
void setTextAttr(std::uint8_t attr);

void clrScr();   // clear the window in the current attribute, cursor to (1,1)
void clrEol();   // clear from the cursor to the window's right edge
void insLine();  // insert a blank line at the cursor row; lower rows move down inside the window
void delLine();  // delete the cursor row; lower rows move up; a blank line at the bottom

// Writes text (code page 437) at the cursor: wraps at the window's right edge, scrolls at its
// bottom; CR, LF, BS and BEL act as on DOS. As on the PC, the cursor moves on right after each
// character: one written in the window's last column puts the cursor at column 1 of the next
// row, and one written in the bottom right corner scrolls the window up at once. CR goes to
// column 1, LF one row down (scrolling at the bottom), BS one column left (not past column 1),
// BEL rings the bell and shows nothing; every other byte is shown as its glyph.
void write(std::string_view text);
void writeChar(char c);
void writeLn(std::string_view text = {});

// Reads a key: a plain key gives its character; an extended key gives 0, and the next call its
// scan code.
char readKey();
bool keyPressed();  // does not wait; a pending second code counts as a key
// For a wait on another device (a serial port) that a key should also end: the descriptor
// keys arrive on (-1 when they arrive on none), and how long, at most maxMs, such a wait may
// sleep before keyPressed() has to look again: 0 when a key is in, the time a lone Esc takes
// to count as a key, and a short while when no descriptor would wake the wait.
int keyDescriptor();
std::uint32_t keyLookMs(std::uint32_t maxMs);
// Reads a line with echo until Return (Backspace edits); the line excludes the Return, which
// moves the cursor to the start of the next line. Characters past maxLen, control characters
// and extended keys are ignored.
std::string readLn(std::size_t maxLen = 255);

void delay(unsigned ms);
void sound(unsigned hz);  // no speaker here: recorded, and the terminal bell rings
void noSound();

// BIOS cursor shape (start line high byte, end line low byte): 0909h hides it here, 0408h shows it.
void setCursorShape(std::uint16_t shape);

// The tones asked for since the last call (for tests): frequency in Hz, 0 for noSound, as
// decimal numbers separated by one blank ("1736 0" after sound(1736), noSound()).
std::string takeSoundLog();

}  // namespace crt
