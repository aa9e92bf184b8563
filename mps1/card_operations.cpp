/*
 * Turns operations on the EPROM card into driver calls and their results into plain success or
 * failure. Calls pass through CardCall, which may hand a failure to ShowCardError; that function
 * can set the result back to 0, so callers decide by what CardCall returns. Details of a failure
 * sit in the driver's status word, which StatusWordQuiet fetches with a second call right after
 * the failed one. CardInit has to come first, since it gives the driver its port base and the
 * buffer.
 */
#include "mps1/card_operations.h"

#include <string>

#include "mps1/card_driver.h"
#include "platform/crt/crt.h"
#include "promcore/globals.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"

namespace mps1 {

namespace {

constexpr std::uint16_t kSocketDataOnly = CardTestSocketData;  // 0400h: an EPROM in the socket
constexpr const char* kHitReturn = "Hit return to continue...";

// Show is false because ShowCardError itself calls this: a failure here must not open another
// error display.
std::uint16_t StatusWordQuiet() { return CardCall(0, 0, 0, CardFnStatusWord, false); }

// The message of a driver result; empty for the results that have none.
std::string ErrorText(std::uint16_t code) {
  switch (code) {
    case CardOk: return "M: No Error !";
    case CardInvalidFunction: return "M: Invalid Function !";
    case 2:
    case 3: return "M: Reserved Mondo Error !";
    case CardNoEprom: return "M: No EPROM selected !";
    case CardEndTooLow: return "M: End address too low !";
    case CardAddressRange: return "M: EPROM address out of range !";
    case CardCompareFailed: return "M: Comparison with EPROM failed !";
    case CardBlankFailed: return "M: Blank Test of EPROM failed !";
    case CardProgramFailed:
      return "M: Program EPROM Failed : Addr>" + std::to_string(StatusWordQuiet());
    case CardOverProgramFailed: return "M: Over-Program of EPROM failed !";
    default: break;
  }
  if (code >= 8 && code <= 15) return "M: Reserved Mondo Error : " + std::to_string(code);
  return {};
}

// The last EPROM address of a whole chip of the chosen radio type.
std::uint16_t WholeChipLast() { return promcore::Is32KModel(promcore::RadioType) ? 0x7FFF : 0xFFFF; }

bool Is64KType(std::uint16_t type) { return type == CardType64K; }

}  // namespace

std::uint16_t CardCall(std::uint16_t P1, std::uint16_t P2, std::uint16_t P3, std::uint16_t Func,
                       bool Show) {
  std::uint16_t r = CardDriver(P1, P2, P3, Func);
  if (r != 0 && Show) ShowCardError(r);
  return r;
}

void ShowCardError(std::uint16_t& Code) {
  // The cursor usually stands behind a status text: the messages start on the next line.
  crt::writeLn();
  if (Code == CardHardwareError) {
    const std::uint16_t d = StatusWordQuiet();
    if (d == kSocketDataOnly) {
      Code = 0;
      return;
    }
    crt::writeLn("M: Mondotronics HARDWARE ERROR : " + std::to_string(d));
    if ((d & CardTestModuleMask) != 0)
      crt::writeLn("Probable missing socket module or bad connection to module.");
    crt::writeLn(kHitReturn);
    promcore::ReadLine();
    return;
  }
  const std::string text = ErrorText(Code);
  if (!text.empty()) crt::writeLn(text);
  // A code from 1 to 31 that has no text still stops for Return.
  if (Code > 0 && Code < 32) {
    crt::writeLn(kHitReturn);
    promcore::ReadLine();
  }
}

void CardSelectEprom(std::uint16_t EpromType) { CardCall(0, 0, 0, EpromType, true); }

bool CardReadImage(std::uint16_t EpromType) {
  // Reading takes the buffer offset in P1 and the EPROM addresses in P2 and P3, so for a 64 KB
  // chip addresses 8000h to FFFFh land at offsets 0 to 7FFFh.
  const std::uint16_t first = Is64KType(EpromType) ? 0x8000 : 0x0000;
  const std::uint16_t last = Is64KType(EpromType) ? 0xFFFF : 0x7FFF;
  return CardCall(0, last, first, CardFnRead, true) != 0;
}

bool CardProgramAndVerify(std::uint16_t EpromType) {
  // Programming swaps the roles: P1 is the EPROM address, P2 and P3 are buffer offsets. With start
  // 8000h, offset 7FFFh goes to address FFFFh.
  const std::uint16_t start = Is64KType(EpromType) ? 0x8000 : 0x0000;
  promcore::WriteAt(" Programming EPROM...  ", 30, 12, true);
  // The driver verifies each pass itself and tries once more; then one more full comparison.
  std::uint16_t r = CardCall(start, 0x7FFF, 0, CardFnProgram, true);
  if (r == 0) {
    promcore::WriteAt(" Verifying   EPROM...  ", 30, 12, true);
    r = CardCall(start, 0x7FFF, 0, CardFnVerify, true);
  }
  return r != 0;
}

// In a whole-chip copy buffer offset and EPROM address are equal, so both start at 0 in either
// direction.
bool CardReadCopy() { return CardCall(0, WholeChipLast(), 0, CardFnRead, true) != 0; }

bool CardProgramCopy() {
  const std::uint16_t last = WholeChipLast();
  promcore::WriteAt(" Programming EPROM...  ", 30, 12, true);
  // Function 89h ends with its own verify.
  return CardCall(0, last, 0, CardFnProgram, true) != 0;
}

bool CardBlankTest(std::uint16_t& FailAddr, std::uint16_t First, std::uint16_t Last, bool Show) {
  const std::uint16_t r = CardCall(0, Last, First, CardFnBlankCheck, Show);
  if (r != 0) {
    // Asked for before another driver operation can store a new status word.
    FailAddr = StatusWordQuiet();
    return true;
  }
  FailAddr = 0;
  return false;
}

std::uint16_t CardHardwareCheck(std::uint8_t* Buffer) {
  std::uint16_t r = CardCall(0, 0, 0, CardFnSelfTest, false);
  // Stays 0 on the error screen when the self-test failed with a result other than
  // CardHardwareError.
  std::uint16_t d = 0;
  if (r == CardHardwareError) {
    d = CardCall(0, 0, 0, CardFnStatusWord, false);
    // An EPROM in the socket, or a fault of the socket's data lines alone, does not stop the card.
    if (d == kSocketDataOnly) r = 0;
  }
  if (r == 0) {
    // The driver takes the buffer as a 16-bit segment in P3, and only once the test result has
    // been accepted.
    const std::uint16_t segment = CardBufferSegment(Buffer, promcore::kImageBufferSize);
    return CardCall(0, 0, segment, CardFnSetBuffer, true);
  }
  crt::writeLn();
  crt::writeLn("Mondotronics Hardware Error No. " + std::to_string(r) + " " + std::to_string(d));
  crt::writeLn("===============================");
  crt::writeLn("1. Check that module is plugged in correctly to PC card.");
  crt::writeLn("2. Check DIP switches on Mondotronics PC card");
  crt::writeLn("   (refer Mondotronics manual).");
  crt::writeLn();
  crt::writeLn("        push RETURN to continue ... ");
  promcore::ReadLine();
  promcore::ClearScreen();
  return r;
}

void CardInit(std::uint8_t* Buffer) {
  // The port base goes first: the self-test already needs the card's ports.
  CardCall(0, 0, promcore::CardPortBase, CardFnSetPort, true);
  CardHardwareCheck(Buffer);
}

}  // namespace mps1
