// The screen of the EPROM programmer: a double-line frame round the 80x25 screen and a work
// window inside it (columns 2-78, rows 2-24 of the screen). Every position here is a
// (column, row) pair inside that window, from (1,1): row 1 is the title line, row 2 the message
// line, rows 3 and below the work area. Normal colours are bright white on black, inverse black
// on light grey; every positioned write returns to normal colours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace promcore {

inline constexpr std::uint8_t kNormalAttr = 0x0F;
inline constexpr std::uint8_t kInverseAttr = 0x70;
inline constexpr int kWindowColumns = 77;
inline constexpr int kWindowRows = 23;

// Key codes as GetKey returns them.
inline constexpr std::uint8_t kKeyReturn = 0x0D;
inline constexpr std::uint8_t kKeyEsc = 0x1B;
inline constexpr std::uint8_t kKeyUp = 0x48;
inline constexpr std::uint8_t kKeyLeft = 0x4B;
inline constexpr std::uint8_t kKeyRight = 0x4D;
inline constexpr std::uint8_t kKeyDown = 0x50;

// Clears the screen, draws the frame and makes the area inside it the window.
void InitScreen();
// Cursor to (1,1), whole screen as window, clear.
void RestoreScreen();

void DrawFrame();          // clear the screen, whole screen as window, draw the frame
void OpenFramedWindow();   // DrawFrame, window inside the frame, ClearScreen
void ClearScreen();        // clear the window, cursor to (1,1)
void HomeCursor();
void NormalVideo();
void InverseVideo();
void SetPos(int column, int row, bool inverse);
void WriteAt(std::string_view text, int column, int row, bool inverse);  // text cut to 80
void WriteIntAt(std::int16_t value, int column, int row, bool inverse);
void ClearToEndOfScreen();  // from the cursor to the bottom of the window; cursor returns
void ClearWorkArea();       // cursor to (1,3), normal, ClearToEndOfScreen
void ClearMenuArea();       // ClearWorkArea, ClearMessageLine, CursorOff
void ShowTitle(std::string_view text);
void ClearTitleLine();
void ShowMessage(std::string_view text, bool inverse);
void ClearMessageLine();
void ShowPleaseWait();
void PromptReturnToContinue();
void WaitForReturn();       // keys until Return, then " Wait." on the message line
bool ReadYesNo();           // keys until y, n, Y or N; true for y/Y; no echo
void WaitAnyKey();          // flush typed keys, wait for one (only its first code is taken)
// Reads one key. An extended key gives its second code with Extended set.
void GetKey(std::uint8_t& Code, bool& Extended);
bool KeyAvailable();
void FlushKeys();           // discard every key already typed
// Reads a line with echo until Return ("wait for a line of input").
std::string ReadLine();
void CursorOff();           // cursor shape 0909h
void CursorOn();            // cursor shape 0408h
// trunc(258.1613 * 2^((Octave - 1) + Note / 12)) Hz for Tenths * 100 ms, then silence.
void PlayNote(std::int8_t Note, std::int8_t Octave, std::uint8_t Tenths);
unsigned NoteFrequency(std::int8_t Note, std::int8_t Octave);
void AlertBeep();           // 1736 Hz for 200 ms
// True only when LPT1 answers the status 90h: selected, not busy, no error, paper, no time-out.
bool PrinterReady();
void DeleteScreenLine();    // delete window row 4; the cursor returns
void InsertScreenLine();    // insert a blank window row 4; the cursor returns

}  // namespace promcore
