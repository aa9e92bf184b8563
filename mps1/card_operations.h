// The card operations layer: the program's only way to the MPS1 card driver. Every driver call
// goes through CardCall, which shows the driver's error texts ("M: ..." lines, then
// "Hit return to continue..." and a wait for Return) when asked to. On top of it: EPROM type
// selection, reading and programming the image, whole-chip reads and writes for copying, the
// blank test, the start-up self-test with its hardware error screen, and the card's start.
//
// The 32 KB image always lies at ImageBuffer offsets 0 to 7FFFh; for a 64 KB EPROM it is the
// chip's upper half (8000h-FFFFh). Whole-chip copies of a 64 KB EPROM use all 65,536 bytes of
// the buffer. Results: true means the operation failed.
#pragma once

#include <cstdint>

namespace mps1 {

// One driver call. Shows the error when Show is set and the result is not 0. Returns the
// driver's result, or 0 when ShowCardError accepted a self-test result.
std::uint16_t CardCall(std::uint16_t P1, std::uint16_t P2, std::uint16_t P3, std::uint16_t Func,
                       bool Show);
// Shows the text of a non-zero driver result as lines from the next screen line on and waits
// for Return (not for results of 32 and above). A self-test result whose status word is 0400h
// (the socket's data lines alone) is accepted silently: Code becomes 0.
void ShowCardError(std::uint16_t& Code);

void CardSelectEprom(std::uint16_t EpromType);
bool CardReadImage(std::uint16_t EpromType);
// " Programming EPROM...  " then " Verifying   EPROM...  " at (30,12).
bool CardProgramAndVerify(std::uint16_t EpromType);
// The whole chip by RadioType: 32 KB for the 4630 models, 64 KB for the others.
bool CardReadCopy();
bool CardProgramCopy();
// True when First..Last is not blank (or the test did not run); FailAddr is then the address
// the driver reports, else 0.
bool CardBlankTest(std::uint16_t& FailAddr, std::uint16_t First, std::uint16_t Last, bool Show);
// The self-test at start-up. When the card is usable the driver gets Buffer (65,536 bytes) and
// the result of that hand-over is returned; otherwise the hardware error screen is shown from
// the cursor on, Return is awaited, the window is cleared and the self-test's result returned.
std::uint16_t CardHardwareCheck(std::uint8_t* Buffer);
// Gives the driver CardPortBase and runs CardHardwareCheck.
void CardInit(std::uint8_t* Buffer);

}  // namespace mps1
