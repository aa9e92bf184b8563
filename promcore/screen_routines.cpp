/*
 * Draws the frame and handles positioned text, keys, sound and printer status on top of the crt
 * and lpt layers. Window, cursor and colours are state held by crt, so InitScreen or
 * OpenFramedWindow must run before the positioned writes. DrawFrame and RestoreScreen leave the
 * whole screen as the window, which would shift later writes onto the frame's row and column.
 */
#include "promcore/screen_routines.h"

#include <cmath>

#include "platform/crt/crt.h"
#include "platform/printer/printer.h"

namespace promcore {

namespace {

constexpr std::size_t kWriteMax = 80;

std::string_view cut(std::string_view text, std::size_t n) {
  return text.size() > n ? text.substr(0, n) : text;
}

void windowInsideFrame() { crt::window(2, 2, 78, 24); }

}  // namespace

void InitScreen() {
  DrawFrame();
  windowInsideFrame();
  NormalVideo();
  ClearScreen();
}

void RestoreScreen() {
  crt::gotoXY(1, 1);
  crt::window(1, 1, 80, 25);
  crt::clrScr();
}

void DrawFrame() {
  NormalVideo();
  crt::window(1, 1, 80, 25);
  crt::clrScr();
  // 77 bars plus two corners fill columns 1 to 79 and leave column 80 blank; the window inside
  // spans 78 - 2 + 1 = 77 columns.
  const std::string bar(77, '\xCD');
  crt::gotoXY(1, 1);
  crt::write("\xC9" + bar + "\xBB");
  for (int row = 2; row <= 24; ++row) {
    crt::gotoXY(1, row);
    crt::write("\xBA");
    crt::gotoXY(79, row);
    crt::write("\xBA");
  }
  crt::gotoXY(1, 25);
  crt::write("\xC8" + bar + "\xBC");
}

void OpenFramedWindow() {
  DrawFrame();
  windowInsideFrame();
  ClearScreen();
}

void ClearScreen() { crt::clrScr(); }

void HomeCursor() { crt::gotoXY(1, 1); }

void NormalVideo() {
  crt::textColor(crt::White);
  crt::textBackground(crt::Black);
}

void InverseVideo() {
  crt::textColor(crt::Black);
  crt::textBackground(crt::LightGray);
}

void SetPos(int column, int row, bool inverse) {
  if (inverse)
    InverseVideo();
  else
    NormalVideo();
  crt::gotoXY(column, row);
}

void WriteAt(std::string_view text, int column, int row, bool inverse) {
  SetPos(column, row, inverse);
  crt::write(cut(text, kWriteMax));
  NormalVideo();
}

void WriteIntAt(std::int16_t value, int column, int row, bool inverse) {
  SetPos(column, row, inverse);
  crt::write(std::to_string(value));
  NormalVideo();
}

void ClearToEndOfScreen() {
  // The cursor is saved because the loop moves it. Clearing line by line spares the rows above, so
  // a call from (1,3) keeps the title and message lines.
  const int x = crt::whereX();
  const int y = crt::whereY();
  crt::clrEol();
  for (int row = y + 1; row <= kWindowRows; ++row) {
    crt::gotoXY(1, row);
    crt::clrEol();
  }
  crt::gotoXY(x, y);
}

void ClearWorkArea() {
  NormalVideo();
  crt::gotoXY(1, 3);
  ClearToEndOfScreen();
}

void ClearMenuArea() {
  ClearWorkArea();
  ClearMessageLine();
  CursorOff();
}

void ShowTitle(std::string_view text) { WriteAt(text, 1, 1, false); }

void ClearTitleLine() { WriteAt(std::string(75, ' '), 1, 1, false); }

void ShowMessage(std::string_view text, bool inverse) { WriteAt(text, 1, 2, inverse); }

void ClearMessageLine() { WriteAt(std::string(74, ' '), 1, 2, false); }

void ShowPleaseWait() {
  ClearScreen();
  WriteAt(" Please Wait... ", 30, 12, true);
}

// Shows the prompt but does not wait; WaitForReturn does that and then replaces the prompt.
void PromptReturnToContinue() {
  ClearMenuArea();
  ShowMessage(" Hit < RETURN > to continue.", false);
}

void WaitForReturn() {
  std::uint8_t code = 0;
  bool extended = false;
  do {
    GetKey(code, extended);
  } while (code != kKeyReturn);
  ClearMessageLine();
  ShowMessage(" Wait.", false);
}

bool ReadYesNo() {
  for (;;) {
    std::uint8_t code = 0;
    bool extended = false;
    GetKey(code, extended);
    if (code == 'y' || code == 'Y') return true;
    if (code == 'n' || code == 'N') return false;
  }
}

void FlushKeys() {
  while (crt::keyPressed()) crt::readKey();
}

void WaitAnyKey() {
  FlushKeys();
  crt::readKey();
}

void GetKey(std::uint8_t& Code, bool& Extended) {
  char c = crt::readKey();
  // The Up arrow arrives as 0 and then 0x48, which is also the letter H, so a caller that must
  // tell them apart has to look at Extended.
  Extended = c == 0;
  if (Extended) c = crt::readKey();
  Code = static_cast<std::uint8_t>(c);
}

bool KeyAvailable() { return crt::keyPressed(); }

std::string ReadLine() { return crt::readLn(); }

void CursorOff() { crt::setCursorShape(0x0909); }

void CursorOn() { crt::setCursorShape(0x0408); }

unsigned NoteFrequency(std::int8_t Note, std::int8_t Octave) {
  // Dividing by 12.0 keeps the fraction of an octave: note 9 in octave 3 gives 2 + 0.75 = 2.75,
  // and 258.1613 * 2^2.75 is about 1736.7, cut to 1736.
  const double exponent = (Octave - 1) + Note / 12.0;
  return static_cast<unsigned>(std::trunc(258.1613 * std::pow(2.0, exponent)));
}

void PlayNote(std::int8_t Note, std::int8_t Octave, std::uint8_t Tenths) {
  crt::sound(NoteFrequency(Note, Octave));
  crt::delay(static_cast<unsigned>(Tenths) * 100U);
  crt::noSound();
}

void AlertBeep() { PlayNote(9, 3, 2); }

// Compares the entire status, so one extra bit set beside the ready ones already gives false.
bool PrinterReady() { return lpt::printerStatus(0) == lpt::kReady; }

void DeleteScreenLine() {
  const int x = crt::whereX();
  const int y = crt::whereY();
  // delLine acts on the cursor's row, so the cursor goes to row 4 first; the rows below move up
  // and rows 1 to 3 stay.
  crt::gotoXY(1, 4);
  crt::delLine();
  crt::gotoXY(x, y);
}

void InsertScreenLine() {
  const int x = crt::whereX();
  const int y = crt::whereY();
  crt::gotoXY(1, 4);
  crt::insLine();
  crt::gotoXY(x, y);
}

}  // namespace promcore
