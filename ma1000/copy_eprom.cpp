#include "ma1000/copy_eprom.h"

#include <cctype>
#include <cstdint>
#include <string>

#include "ma1000/ma1000_dialogue.h"
#include "platform/crt/crt.h"
#include "promcore/eprom_device.h"
#include "promcore/screen_routines.h"

namespace ma1000 {

using namespace promcore;

namespace {

// An opening apostrophe whose message never ends is given up after this (hundredths).
constexpr std::int32_t kMessageTimeout = 1000;

// A terminal tells a lone Esc from the start of a longer key sequence only once nothing has
// followed it for a moment (0.1 s); an Esc typed during a long wait is still held there then.
constexpr unsigned kKeySequenceMs = 150;

// The instruction screen waits for a key or a character from the programmer this long at a
// time.
constexpr std::uint32_t kIdleLookMs = 1000;

// Drops every key typed so far, also an Esc the terminal still holds back.
void DropTypedKeys() {
  FlushKeys();
  crt::delay(kKeySequenceMs);
  FlushKeys();
}

}  // namespace

// Uses rows 4 to 18, which leaves row 20 free for the programmer's messages.
void ShowCopyInstructions() {
  ClearScreen();
  WriteAt("  You may now insert the copy EPROM to program. ", 3, 4, false);
  WriteAt("  When the EPROM is in place, press the GO button ", 3, 5, false);
  WriteAt("  The red LED should flash quickly for 5-10 seconds ", 3, 6, false);
  WriteAt("  then remain on for 20-180 seconds (depending on ", 3, 7, false);
  WriteAt("  EPROM size) on successful completion the MA1000 ", 3, 8, false);
  WriteAt("  will emit a short \"peep\". If a long \"chirp\" sound ", 3, 9, false);
  WriteAt("  is heard an error has ocurred - details of the error ", 3, 10, false);
  WriteAt("  will be shown below. ", 3, 11, false);
  WriteAt("  Repeat the process of replacing the EPROMs with another", 3, 13, false);
  WriteAt("  blank EPROM and push the GO button when ready to make another", 3, 14, false);
  WriteAt("  copy.", 3, 15, false);
  WriteAt("  NOTE: To change EPROM type hit \"C\" ! ", 3, 16, false);
  WriteAt("                 To EXIT hit ESCape...                 ", 3, 18, true);
}

void MonitorProgrammerMessages(bool& InMessage) {
  std::string text;
  bool shown = false;
  const std::int32_t start = ClockHundredths();
  do {
    char c = '~';
    const bool got = TakeProgrammerChar(c);
    if (got && !InMessage && c == kErrorMark) {
      InMessage = true;
      c = '~';
      shown = true;
    } else if (got && InMessage && c == kErrorMark) {
      InMessage = false;
    }
    if (got && text.size() < kMaxReply) text += c;
    if (InMessage && !got) {
      // A message that stops half-way does not hold the keyboard for ever.
      const std::int32_t elapsed = HundredthsSince(start);
      if (elapsed > kMessageTimeout) InMessage = false;
      else WaitForProgrammer(static_cast<std::uint32_t>(kMessageTimeout - elapsed + 1) * 10);
    }
  } while (InMessage);
  if (shown) {
    if (!text.empty()) text.erase(0, 1);
    if (!text.empty()) text.pop_back();
    WriteAt(std::string(kProgrammerTextField, ' '), 2, 20, false);
    WriteAt(ProgrammerTextForField(text, kProgrammerTextField), 2, 20, true);
  }
}

void CopyEpromViaProgrammer() {
  ClearScreen();
  WriteAt("       Insert the master EPROM to COPY       ", 12, 10, true);
  WriteAt("    Hit a key to continue ESCape to exit...  ", 12, 11, true);
  std::uint8_t code = 0;
  bool extended = false;
  GetKey(code, extended);
  if (code == kKeyEsc) return;

  bool Ok = true;
  std::string Reply;
  OpenProgrammerPort(Ok);
  GetProgrammerPrompt(Ok);
  if (Ok) {
    ClearScreen();
    bool typeOk = true;
    SetEpromType(typeOk, true);
    if (typeOk) {
      ClearScreen();
      WriteAt("       Loading EPROM to copy...   ", 12, 10, true);
      SendProgrammerCommand("LB", Ok);
      AwaitProgrammerReply(Ok, Reply, 6000);
      if (Ok) {
        SendProgrammerCommand("Y96,F5", Ok);
        AwaitProgrammerReply(Ok, Reply, 600);
      }
      if (Ok) {
        ShowCopyInstructions();
        // Keys typed while the master was loading answer nothing on this screen.
        DropTypedKeys();
        std::uint8_t key = ' ';
        bool inMessage = false;
        while (key != kKeyEsc) {
          if (KeyAvailable()) GetKey(key, extended);
          if (std::toupper(key) == 'C') {
            key = '~';
            SetEpromType(Ok, true);
            ShowCopyInstructions();
            DropTypedKeys();
          }
          MonitorProgrammerMessages(inMessage);
          // Nothing to do until the operator or the programmer says something.
          if (key != kKeyEsc) WaitForProgrammer(kIdleLookMs, true);
        }
      }
    }
  }
  if (!Ok) ShowProgrammerFailure(Reply);
  CloseProgrammerPort();
}

}  // namespace ma1000

namespace promcore {

void CopyEprom() { ma1000::CopyEpromViaProgrammer(); }

}  // namespace promcore
