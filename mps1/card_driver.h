// The register-level driver of the Mondotronics MPS1 EPROM programmer card.
//
// One entry point, CardDriver(P1, P2, P3, Func), runs one function of the card and returns a
// 16-bit result. It is the only code that touches the card's ports (through platform/ioport).
// Every wait is counted in periods of the card's own timebase (status port bit 1), never in
// PC time, so programming pulses and settling times keep their length on any machine.
//
// Functions and their arguments:
//   00h-0Ah  select EPROM type 0 (none) to 10                                  -> 0
//   56h      pulse map: program every byte towards 00h, store the pulse counts -> 0, 4
//   57h-7Ah  single-line diagnostics (7Ah: P3 an EPROM address, result as 8Dh)
//   80h      self-test; StatusWord gets its error bits                         -> 0, 7
//   81h      hand over the buffer: P3 a segment from CardBufferSegment         -> 0
//   83h      port base := P3 (no port is accessed)                             -> 0
//   85h      the status port's byte
//   86h      verify:  P1 EPROM start, P2 last buffer offset, P3 first offset   -> 0,4,5,6,10h
//   87h      read:    P1 first buffer offset, P2 last EPROM address, P3 first  -> 0,4,5,6
//   88h      blank check: P2 last EPROM address, P3 first                      -> 0,4,5,6,11h
//   89h      program (one pulse a byte, verify, at most one more pass)         -> 0,4,5,6,10h
//   8Ah      program with up to 25 pulses a byte and an over-program pass      -> 0,4,5,6,12h,13h
//   8Bh      adaptive: up to 25 pulses, then one pulse of 83 periods per pulse -> 0,4,5,6,12h,13h
//   8Ch      quick: up to 15 short pulses a byte, then a verify pass           -> 0,4,5,6,10h,12h
//   8Dh      read one byte: P3 the address; high byte the masked address's     -> the byte
//   8Eh      StatusWord (not cleared by reading)
//   others   1, no port touched
// For 10h to 13h StatusWord holds the EPROM address of the failing byte.
//
// A timebase that stops (no card at the port base: every port reads FFh; or a card whose
// timebase is stuck) ends every wait after a bounded number of polls; the type selection, the
// read, verify, blank check and programming functions then end with result 7 and StatusWord
// 0008h (the self-test's timebase bit). The functions that use the buffer (56h, 86h, 87h,
// 89h-8Ch) give 1 without touching a port until a buffer has been handed over.
//
// On this machine the driver cannot switch the processor's interrupts off; as every wait
// counts timebase periods, a wait the host stretches only gets longer. Before the first wait of
// a call the screen goes to the terminal (dos::beforeWait), so that a status text written
// before a long operation is seen while it runs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mps1 {

// Function codes.
inline constexpr std::uint16_t CardFnSelectType = 0x00;  // 00h-0Ah: the code is the type
inline constexpr std::uint16_t CardFnPulseMap = 0x56;
inline constexpr std::uint16_t CardFnDiagTimebase = 0x57;  // first of the diagnostics
inline constexpr std::uint16_t CardFnDiagReadByte = 0x7A;  // last of the diagnostics
inline constexpr std::uint16_t CardFnSelfTest = 0x80;
inline constexpr std::uint16_t CardFnSetBuffer = 0x81;
inline constexpr std::uint16_t CardFnSetPort = 0x83;
inline constexpr std::uint16_t CardFnStatusPort = 0x85;
inline constexpr std::uint16_t CardFnVerify = 0x86;
inline constexpr std::uint16_t CardFnRead = 0x87;
inline constexpr std::uint16_t CardFnBlankCheck = 0x88;
inline constexpr std::uint16_t CardFnProgram = 0x89;
inline constexpr std::uint16_t CardFnProgramFixed = 0x8A;
inline constexpr std::uint16_t CardFnProgramAdaptive = 0x8B;
inline constexpr std::uint16_t CardFnProgramQuick = 0x8C;
inline constexpr std::uint16_t CardFnReadByte = 0x8D;
inline constexpr std::uint16_t CardFnStatusWord = 0x8E;

// Results.
inline constexpr std::uint16_t CardOk = 0;
inline constexpr std::uint16_t CardInvalidFunction = 1;
inline constexpr std::uint16_t CardNoEprom = 4;
inline constexpr std::uint16_t CardEndTooLow = 5;
inline constexpr std::uint16_t CardAddressRange = 6;
inline constexpr std::uint16_t CardHardwareError = 7;
inline constexpr std::uint16_t CardCompareFailed = 0x10;
inline constexpr std::uint16_t CardBlankFailed = 0x11;
inline constexpr std::uint16_t CardProgramFailed = 0x12;
inline constexpr std::uint16_t CardOverProgramFailed = 0x13;

// EPROM types (the function codes 00h-0Ah).
inline constexpr std::uint16_t CardTypeNone = 0;
inline constexpr std::uint16_t CardType32K21V = 8;   // 27256 at 21 V
inline constexpr std::uint16_t CardType32K12V = 9;   // 27C256 at 12.5 V
inline constexpr std::uint16_t CardType64K = 10;     // 27C512
inline constexpr std::uint16_t CardTypeCount = 11;

// Error bits of the self-test in StatusWord.
inline constexpr std::uint16_t CardTestDataLoop = 0x0001;
inline constexpr std::uint16_t CardTestControlA = 0x0002;
inline constexpr std::uint16_t CardTestControlB = 0x0004;
inline constexpr std::uint16_t CardTestTimebase = 0x0008;
inline constexpr std::uint16_t CardTestLoopLow = 0x0010;
inline constexpr std::uint16_t CardTestLoopHigh = 0x0020;
inline constexpr std::uint16_t CardTestModuleLine = 0x0040;
inline constexpr std::uint16_t CardTestModuleEcho = 0x0080;
inline constexpr std::uint16_t CardTestAddressLow = 0x0100;
inline constexpr std::uint16_t CardTestAddressHigh = 0x0200;
inline constexpr std::uint16_t CardTestSocketData = 0x0400;
inline constexpr std::uint16_t CardTestAll = 0x07FF;
inline constexpr std::uint16_t CardTestModuleMask = 0x00C0;  // socket module missing or loose

std::uint16_t CardDriver(std::uint16_t P1, std::uint16_t P2, std::uint16_t P3, std::uint16_t Func);

// The 64 KB window through which the driver reaches the caller's buffer: buffer offsets 0 to
// FFFFh are bytes 0 to 65,535 of `buffer`. Returns the segment to hand over with function 81h,
// or 0 (which hands over no buffer) when `buffer` is null or smaller than 65,536 bytes.
// Registering another buffer replaces the window: a driver that was handed the segment then
// reaches the new buffer.
std::uint16_t CardBufferSegment(std::uint8_t* buffer, std::size_t size);

// The driver's state as at program start: port base 300h, no buffer, no type, zero copies of
// the control registers, StatusWord 0. No port is accessed.
void ResetCardDriver();

}  // namespace mps1
