/*
 * Runs the operator's side of reading, programming and copying an EPROM, with the card operations
 * doing the port work. Each flow shows the holder picture and waits for Return before it touches
 * the chip, and selects an EPROM type before the read, blank test or program call that depends on
 * it. Image data passes through the shared ImageBuffer, which the copy flow borrows and then
 * restores. Card calls return true for failure, so that sense carries through Failed and
 * copyFailed, while Ok is its inverse.
 */
#include "mps1/card_screens.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "mps1/card_driver.h"
#include "mps1/card_operations.h"
#include "platform/crt/crt.h"
#include "promcore/globals.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"
#include "promcore/select_menu.h"

namespace mps1 {

using promcore::ClearScreen;
using promcore::CursorOff;
using promcore::CursorOn;
using promcore::WriteAt;

namespace {

// Code page 437 box characters of the picture.
constexpr char kDTopLeft = '\xC9', kDHorizontal = '\xCD', kDTopRight = '\xBB', kDVertical = '\xBA';
constexpr char kDBottomLeft = '\xC8', kDBottomRight = '\xBC';
constexpr char kFullBlock = '\xDB', kLeftHalf = '\xDD', kUpperHalf = '\xDF';
constexpr char kTopLeft = '\xDA', kHorizontal = '\xC4', kTeeDown = '\xC2', kTopRight = '\xBF';
constexpr char kTeeLeft = '\xB4', kBottomLeft = '\xC0', kBottomRight = '\xD9', kTeeRight = '\xC3';

std::string Run(char c, std::size_t n) { return std::string(n, c); }

// Every row must come to 24 characters or the right border breaks. The body row, for instance, is
// 1 + 3 + 1 + 15 + 1 + 2 + 1 = 24.
std::array<std::string, 15> MakePicture() {
  const std::string side(1, kDVertical);
  const std::string body =
      side + "   " + kTeeLeft + Run(' ', 15) + kTeeRight + "  " + side;
  std::array<std::string, 15> p;
  p[0] = kDTopLeft + Run(kDHorizontal, 22) + kDTopRight;
  p[1] = side + "  " + kFullBlock + "   MONDOTRONIC     " + side;
  p[2] = side + "  " + kLeftHalf + "       MPS1        " + side;
  p[3] = side + "  " + kLeftHalf + kTopLeft + Run(kHorizontal, 5) + kTeeDown + Run(kHorizontal, 3) +
         kTeeDown + Run(kHorizontal, 5) + kTopRight + "  " + side;
  p[4] = side + "  " + kUpperHalf + kTeeLeft + "Pin 1" + kBottomLeft + Run(kHorizontal, 3) +
         kBottomRight + "     " + kTeeRight + "  " + side;
  p[5] = body;
  p[6] = side + "   " + kTeeLeft + "   63-48XXX    " + kTeeRight + "  " + side;
  for (int i = 7; i <= 12; ++i) p[static_cast<std::size_t>(i)] = body;
  p[13] = side + "   " + kBottomLeft + Run(kHorizontal, 15) + kBottomRight + "  " + side;
  p[14] = kDBottomLeft + Run(kDHorizontal, 22) + kDBottomRight;
  return p;
}

// The programming type of a 32 KB EPROM for the voltage item: 9 (12.5 V) or 8 (21 V).
std::uint16_t ProgramTypeForRadio() {
  // Models with a 64 KB EPROM get no voltage question: they read and program with the same type.
  if (!promcore::Is32KModel(promcore::RadioType)) return CardType64K;
  std::uint16_t choice = 1;
  SelectProgVoltage(choice);
  // Item 1 gives 10 - 1 = 9 and item 2 gives 10 - 2 = 8. This relies on SelectProgVoltage
  // returning nothing but 1 or 2.
  return static_cast<std::uint16_t>(10 - choice);
}

// Waits for one key and folds its case, so that callers compare with capitals only. The extended
// flag is not looked at.
std::uint8_t UpperKey() {
  std::uint8_t code = 0;
  bool extended = false;
  promcore::GetKey(code, extended);
  return static_cast<std::uint8_t>(std::toupper(code));
}

}  // namespace

std::uint16_t ReadTypeForRadio() {
  return promcore::Is32KModel(promcore::RadioType) ? CardType32K12V : CardType64K;
}

// The picture is built on the first call and kept, so the returned reference stays valid. An index
// outside 0 to 14, negative ones included, makes at() throw.
const std::string& HolderPictureLine(int index) {
  static const std::array<std::string, 15> picture = MakePicture();
  return picture.at(static_cast<std::size_t>(index));
}

void ShowHolderPicture() {
  WriteAt("Make sure EPROM is correctly inserted into the Mondotronic \"MPS1\" holder", 4, 4,
          false);
  WriteAt("as shown below.", 4, 5, false);
  for (int i = 0; i < 15; ++i) WriteAt(HolderPictureLine(i), 26, 7 + i, true);
  WriteAt(" Hit Return when ready.. ", 26, 23, true);
  CursorOff();
  // Only a Return pressed once the EPROM is in counts: keys typed while the card worked on the
  // one before are dropped.
  promcore::FlushKeys();
  // The typed line is discarded; the call serves only as the wait for Return.
  promcore::ReadLine();
  CursorOn();
  ClearScreen();
}

// Choice is both the item highlighted at first and the result, so the caller must set it
// beforehand.
void SelectProgVoltage(std::uint16_t& Choice) {
  for (;;) {
    promcore::MenuRecord menu;
    menu.Mode = promcore::kMenuSelect;
    menu.Title = "SELECT EPROM PROG. VOLTAGE ";
    menu.AddItem(" [ 12.5 volts    ]", {"Programming voltage used is 12.5 volts.",
                                         "Suitable for - NMC27C256, MBM27C256A"});
    menu.AddItem(" [ 21 volts      ]", {"Programming voltage used is 21 volts.", "Suitable for - "});
    promcore::SelectMenu(Choice, menu, promcore::RadioType);
    if (Choice == 1 || Choice == 2) return;
    Choice = 1;  // Esc: a voltage must be chosen
  }
}

void ReadEpromViaCard(bool& Ok, bool /*Force*/) {
  // The card build reads every image from the EPROM, whatever is loaded already.
  ClearScreen();
  ShowHolderPicture();
  const std::uint16_t type = ReadTypeForRadio();
  Ok = true;
  CardSelectEprom(type);
  ClearScreen();
  CursorOff();
  WriteAt(" Reading EPROM ! ", 30, 12, true);
  Ok = !CardReadImage(type);
  CursorOn();
  // A failed read also clears the flag of an image that was loaded earlier.
  promcore::ImageLoaded = Ok;
  if (!Ok) {
    crt::writeLn("Failed to Read EPROM !");
    crt::writeLn("hit return to continue...");
    promcore::ReadLine();
  }
}

void ProgramEpromViaCard(bool& Failed) {
  const std::uint16_t type = ProgramTypeForRadio();
  // The socket is powered before the operator is asked to insert the EPROM.
  CardSelectEprom(type);
  ClearScreen();
  ShowHolderPicture();
  ClearScreen();
  Failed = CardProgramAndVerify(type);
}

void CopyEpromViaCard() {
  // The copy runs through the image buffer; the image held there comes back afterwards.
  const std::vector<std::uint8_t> held(promcore::ImageBuffer,
                                       promcore::ImageBuffer + promcore::kImageBufferSize);
  // The last address, not the size: 64 KB would be 10000h, which does not fit in 16 bits, while
  // FFFFh does.
  const std::uint16_t last = promcore::Is32KModel(promcore::RadioType) ? 0x7FFF : 0xFFFF;

  bool copyFailed = false;
  ClearScreen();
  WriteAt(" Insert source EPROM. ", 30, 2, true);
  ShowHolderPicture();
  CardSelectEprom(ReadTypeForRadio());
  ClearScreen();
  CursorOff();
  WriteAt(" Reading EPROM ! ", 30, 12, true);
  copyFailed = CardReadCopy();

  std::uint8_t anotherKey = 'N';
  do {
    // Runs for every further copy too, because the source was read with the reading type. On 32 KB
    // models the voltage is therefore asked again each time.
    CardSelectEprom(ProgramTypeForRadio());
    anotherKey = 'N';
    if (!copyFailed) {
      ClearScreen();
      promcore::AlertBeep();
      // Assumes failure until a chip has been programmed. This lets the loop below start, and
      // leaves the failure standing when the operator aborts.
      copyFailed = true;
      std::uint8_t abortKey = 0;
      while (abortKey != 'A' && copyFailed) {
        WriteAt(" Insert destination EPROM. ", 30, 2, true);
        ShowHolderPicture();
        ClearScreen();
        CursorOff();
        WriteAt(" Blank Testing EPROM ! ", 30, 12, true);
        std::uint16_t failAddr = 0;
        // True also when the test could not run, so the operator then sees the same "not blank"
        // choice. The driver's own error text is suppressed here.
        const bool notBlank = CardBlankTest(failAddr, 0, last, false);
        ClearScreen();
        if (!notBlank) {
          // On failure copyFailed stays true and abortKey is still 0, so the loop goes straight
          // back to asking for a destination EPROM.
          copyFailed = CardProgramCopy();
        } else {
          WriteAt("     EPROM  NOT  Blank !    ", 30, 12, true);
          WriteAt(" (T)ry another or (A)bort ? ", 30, 13, true);
          // Only A ends the attempts; any other key counts as trying another.
          abortKey = UpperKey();
          ClearScreen();
        }
      }
    }
    if (!copyFailed) {
      ClearScreen();
      promcore::AlertBeep();
      WriteAt(" Copy Programmed Correctly ! ", 25, 11, true);
      WriteAt("Do you wish to make another copy of the same EPROM (Y/N) ? ", 5, 13, false);
      anotherKey = UpperKey();
    } else {
      // Reached after a failed source read or an abort. anotherKey is still N here, so the outer
      // loop ends as well.
      ClearScreen();
      promcore::AlertBeep();
      promcore::AlertBeep();
      WriteAt(" Copy Failed.  Hit return to continue... ", 10, 11, true);
      promcore::ReadLine();
    }
  } while (anotherKey == 'Y');

  std::copy(held.begin(), held.end(), promcore::ImageBuffer);
}

}  // namespace mps1
