/*
 * Runs the functions of an EPROM programmer card by setting address, data and control lines
 * through I/O ports. CardDriver is the entry: it refuses buffer functions without a buffer, clears
 * the flags of the call, dispatches on the function code and turns a stopped timebase into an
 * error result. All functions share Driver, which holds the port addresses, the copies of both
 * control registers, the selected type and the last high address byte. A type must be selected
 * before a range can be read or compared, since its entry gives the address mask and fixed bits.
 */
#include "mps1/card_driver.h"

#include <array>

#include "mps1/card_driver_internal.h"
#include "platform/dos/clock.h"
#include "platform/ioport/ioport.h"

namespace mps1 {

namespace detail {

// Every function reads and changes this one state, so calls must not overlap.
DriverState Driver;

namespace {

// Address mask and the fixed bits of the address high register, by EPROM type.
constexpr std::array<EpromTypeInfo, CardTypeCount> kTypes{{
    {0x0000, 0x00},  // 0 none
    {0x07FF, 0x28},  // 1 2 KB
    {0x0FFF, 0x20},  // 2 4 KB
    {0x0FFF, 0x20},  // 3 4 KB, 21 V
    {0x1FFF, 0xC0},  // 4 8 KB, 21 V
    {0x1FFF, 0xC0},  // 5 8 KB, 12.5 V
    {0x3FFF, 0xC0},  // 6 16 KB, 21 V
    {0x3FFF, 0xC0},  // 7 16 KB, 12.5 V
    {0x7FFF, 0x80},  // 8 32 KB, 21 V
    {0x7FFF, 0x80},  // 9 32 KB, 12.5 V
    {0xFFFF, 0x00},  // 10 64 KB, 12.5 V
}};

// The one buffer window and its segment.
constexpr std::uint16_t kWindowSegment = 1;
// Only the pointer is kept: the memory stays the caller's and must outlive its use by the driver.
std::uint8_t* window = nullptr;

// Waits while the timebase reads `level`; false when it never changed.
bool WaitWhile(bool level) {
  // The poll limit bounds the wait. With no card the status port reads FFh, the timebase bit stays
  // set, and a wait for it to fall ends with false.
  for (unsigned i = 0; i < TimebasePollLimit; ++i) {
    if (((ReadStatus() & Timebase) != 0) != level) return true;
  }
  return false;
}

// The checks of the read and the blank check, in their order.
std::uint16_t CheckEpromRange(std::uint16_t first, std::uint16_t last) {
  // The order decides which error is reported when several apply. As first is not above last by
  // the third test, checking last covers both: for type 1, 0800h is over the mask 07FFh and gives
  // 6.
  if (Driver.EpromType == 0) return CardNoEprom;
  if (first > last) return CardEndTooLow;
  if (last > TypeInfo().AddressMask) return CardAddressRange;
  return CardOk;
}

// Data lines released, OeLine high, CeLine low: the state StrobeByte reads in.
void StartStrobedReads() {
  // The data lines are released and OeLine is high before CeLine goes low, so the EPROM is not
  // selected while the card still drives the data lines.
  SetB(DataRelease, true);
  SetA(OeLine, true);
  SetB(CeLine, false);
}

// One byte as the read, verify and blank check take it (CeLine low, OeLine high before).
std::uint8_t StrobeByte(std::uint16_t a) {
  // The address changes while OeLine is high, and the data is taken only after the short wait. If
  // the timebase stops, the wait returns at once and the byte means nothing; the range loops then
  // end and CardDriver reports 7.
  PutAddress(a);
  SetA(OeLine, false);
  WaitTicks(WaitShort);
  const std::uint8_t b = ReadDataIn();
  SetA(OeLine, true);
  return b;
}

void PowerUpSocket() {
  SetA(ProgSupply, false);
  WaitTicks(WaitSupply);
  // Types 4 and up have SocketOff cleared before the address high register is written; types 1 to
  // 3 only after it holds 20h. ResetSocket keeps a matching difference on the way down.
  if (Driver.EpromType >= 4) {
    SetA(SocketOff, false);
    WaitTicks(WaitSocket);
  }
  Out(Driver.AddressHighPort, 0x20);
  SetA(SocketOff, false);
  WaitTicks(WaitSocket);
  WaitTicks(WaitSocket);
  // These addresses stay below 0100h, so the high byte still equals the 0 left by ResetSocket and
  // no extra wait follows. The write also replaces the 20h above with the type's own fixed bits.
  PutAddress(static_cast<std::uint16_t>(Driver.EpromType * 2));
  SetB(CeLine, true);
  SetA(OeLine, false);
  WaitTicks(WaitShort);
  // The values of these two reads are dropped.
  ReadByteAt(0x0000);
  ReadByteAt(0x00FF);
}

std::uint16_t SelectType(std::uint16_t type) {
  // The old type must still be set here, because ResetSocket chooses its order by it and clears it
  // at the end. The new type goes in before PowerUpSocket, which looks up its fixed bits. Choosing
  // the same type again repeats the whole cycle.
  ResetSocket();
  Driver.EpromType = static_cast<std::uint8_t>(type);
  if (type != 0) PowerUpSocket();
  return CardOk;
}

std::uint16_t Read(std::uint16_t firstOffset, std::uint16_t last, std::uint16_t first) {
  const std::uint16_t r = CheckEpromRange(first, last);
  if (r == CardOk) {
    StartStrobedReads();
    std::uint8_t* buffer = Buffer();
    std::uint16_t o = firstOffset;
    // The address is counted in 32 bits so that the loop can end when last is FFFFh; a 16-bit one
    // would wrap to 0 and go on. The offset is 16 bits on purpose of the window: after FFFFh it
    // continues at 0 and stays within the 64 KB.
    for (std::uint32_t a = first; a <= last && !Driver.TimebaseLost; ++a, ++o) {
      buffer[o] = StrobeByte(static_cast<std::uint16_t>(a));
    }
  }
  // CeLine goes high also when the range was refused, so the ports are written in that case too.
  SetB(CeLine, true);
  return r;
}

std::uint16_t BlankCheck(std::uint16_t last, std::uint16_t first) {
  std::uint16_t r = CheckEpromRange(first, last);
  if (r == CardOk) {
    StartStrobedReads();
    for (std::uint32_t a = first; a <= last && !Driver.TimebaseLost; ++a) {
      if (StrobeByte(static_cast<std::uint16_t>(a)) != 0xFF) {
        // Set only for a byte that is not blank; a successful check leaves the earlier StatusWord.
        Driver.StatusWord = static_cast<std::uint16_t>(a);
        r = CardBlankFailed;
        break;
      }
    }
  }
  SetB(CeLine, true);
  SetA(OeLine, true);
  return r;
}

// Read and VerifyRange use Buffer() without a null test, so a function that reaches the buffer
// must be listed here.
bool UsesBuffer(std::uint16_t func) {
  return func == CardFnPulseMap || func == CardFnVerify || func == CardFnRead ||
         (func >= CardFnProgram && func <= CardFnProgramQuick);
}

// Functions whose result becomes 7 when the timebase stopped during the call.
bool ReportsLostTimebase(std::uint16_t func) {
  // The diagnostics, the self-test and the single-byte read are left out and keep their own
  // results; for a byte read, 7 could not be told from data.
  return func < CardTypeCount || func == CardFnPulseMap ||
         (func >= CardFnVerify && func <= CardFnProgramQuick);
}

}  // namespace

const EpromTypeInfo& TypeInfo() { return kTypes[Driver.EpromType < CardTypeCount ? Driver.EpromType : 0]; }

// Null until function 81h has handed over the segment that CardBufferSegment returned.
std::uint8_t* Buffer() {
  return Driver.BufferSegment == kWindowSegment ? window : nullptr;
}

std::uint8_t ReadStatus() { return ioport::inb(Driver.StatusPort); }
std::uint8_t ReadDataIn() { return ioport::inb(Driver.DataInPort); }
void Out(std::uint16_t port, std::uint8_t value) { ioport::outb(port, value); }

void WriteControlA() { Out(Driver.ControlAPort, Driver.ControlAShadow); }
void WriteControlB() { Out(Driver.ControlBPort, Driver.ControlBShadow); }

// Changes the masked lines in the copy and writes the whole register, so the other lines keep
// their level. A change written past the copy would be undone by the next call.
void SetA(std::uint8_t mask, bool on) {
  Driver.ControlAShadow = static_cast<std::uint8_t>(on ? Driver.ControlAShadow | mask
                                                       : Driver.ControlAShadow & ~mask);
  WriteControlA();
}

void SetB(std::uint8_t mask, bool on) {
  Driver.ControlBShadow = static_cast<std::uint8_t>(on ? Driver.ControlBShadow | mask
                                                       : Driver.ControlBShadow & ~mask);
  WriteControlB();
}

// The first period starts wherever the timebase stands, so n gives more than n - 1 and at most n
// full periods. Once TimebaseLost is set, later waits in the same call return at once, which keeps
// a call on a dead card short.
void WaitTicks(unsigned n) {
  // What the program wrote before the call (a status text) reaches the terminal before the
  // call waits on the card; once a call, so the waits keep their pace.
  if (!Driver.ScreenShown) {
    Driver.ScreenShown = true;
    dos::beforeWait();
  }
  // Each period ends on a rising edge of the timebase.
  for (unsigned i = 0; i < n && !Driver.TimebaseLost; ++i) {
    if (!WaitWhile(true) || !WaitWhile(false)) Driver.TimebaseLost = true;
  }
}

void PutAddress(std::uint16_t a) {
  // The fixed bits are added for the port only. For type 5, address 1234h puts out 34h and D2h
  // (12h with C0h).
  const auto high = static_cast<std::uint8_t>(a >> 8);
  Out(Driver.AddressLowPort, static_cast<std::uint8_t>(a & 0xFF));
  Out(Driver.AddressHighPort, static_cast<std::uint8_t>(high | TypeInfo().FixedHigh));
  // The longer wait is needed only when the high byte changes, so a run over consecutive addresses
  // pays for it once in 256 bytes.
  if (high != Driver.CurrentHigh) {
    Driver.CurrentHigh = high;
    WaitTicks(WaitHighByte);
  }
}

std::uint16_t ReadByteAt(std::uint16_t a) {
  SetB(DataRelease, true);
  SetA(OeLine, true);
  // An address beyond the type wraps instead of being refused: for type 1, 0812h reads 0012h. The
  // result carries the masked high byte, so 5Ah read at 1234h of type 5 comes back as 125Ah.
  a &= TypeInfo().AddressMask;
  PutAddress(a);
  SetB(CeLine, false);
  SetA(OeLine, false);
  WaitTicks(WaitShort);
  const std::uint8_t b = ReadDataIn();
  SetB(CeLine, true);
  return static_cast<std::uint16_t>((a & 0xFF00) | b);
}

void ResetSocket() {
  // All the Vpp switches go off in one write and get time to settle before the other lines change.
  Driver.ControlAShadow &= static_cast<std::uint8_t>(~AllVppSwitches);
  WriteControlA();
  WaitTicks(WaitLevel);
  SetB(DataRelease, true);
  SetB(CeLine, false);
  SetA(OeLine, false);
  WaitTicks(WaitShort);
  // Types up to 3 have SocketOff set before the address lines drop to 0, the others after it.
  if (Driver.EpromType <= 3) {
    SetA(SocketOff, true);
    WaitTicks(WaitSocket);
  }
  Out(Driver.AddressLowPort, 0);
  Out(Driver.AddressHighPort, 0);
  Driver.CurrentHigh = 0;
  SetA(SocketOff, true);
  WaitTicks(WaitSocket);
  // Cleared last, since the choice above depends on the type.
  Driver.EpromType = 0;
}

std::uint16_t VerifyRange(std::uint16_t start, std::uint16_t lastOffset,
                          std::uint16_t firstOffset) {
  std::uint16_t r = CardOk;
  if (Driver.EpromType == 0) r = CardNoEprom;
  else if (firstOffset > lastOffset) r = CardEndTooLow;
  else if (start > TypeInfo().AddressMask) r = CardAddressRange;
  if (r == CardOk) {
    StartStrobedReads();
    const std::uint8_t* buffer = Buffer();
    std::uint16_t a = start;
    // A 32-bit offset lets the loop end at FFFFh. It stops at the first difference and reports the
    // EPROM address, not the offset: with start 0100h and first offset 0, a difference at offset 5
    // gives 0105h.
    for (std::uint32_t o = firstOffset; o <= lastOffset && !Driver.TimebaseLost; ++o, ++a) {
      if (StrobeByte(a) != buffer[o]) {
        Driver.StatusWord = a;
        r = CardCompareFailed;
        break;
      }
    }
  }
  SetB(CeLine, true);
  SetA(OeLine, true);
  return r;
}

void SelectLevelNone() {
  Driver.ControlAShadow &= static_cast<std::uint8_t>(~(Level12V5 | Level21V));
  WriteControlA();
  SetB(LoopB5, false);
  WaitTicks(WaitLevel);
}

void SelectLevel21V() {
  // One level bit is cleared and the other set in the copy before the single write, so the port
  // does not see both on.
  Driver.ControlAShadow =
      static_cast<std::uint8_t>((Driver.ControlAShadow & ~Level12V5) | Level21V);
  WriteControlA();
  SetB(LoopB5, false);
  WaitTicks(WaitLevel);
}

// Unlike the other two level choices, this one leaves LoopB5 as it is and uses the socket wait.
void SelectLevel12V5() {
  Driver.ControlAShadow =
      static_cast<std::uint8_t>((Driver.ControlAShadow & ~Level21V) | Level12V5);
  WriteControlA();
  WaitTicks(WaitSocket);
}

}  // namespace detail

using namespace detail;

std::uint16_t CardDriver(std::uint16_t P1, std::uint16_t P2, std::uint16_t P3,
                         std::uint16_t Func) {
  // Tested before anything else, so a refused call touches no port and leaves the state alone.
  if (UsesBuffer(Func) && Buffer() == nullptr) return CardInvalidFunction;
  Driver.TimebaseLost = false;
  Driver.ScreenShown = false;
  std::uint16_t r = CardInvalidFunction;
  if (Func < CardTypeCount) {
    r = SelectType(Func);
  } else if (Func >= CardFnDiagTimebase && Func <= CardFnDiagReadByte) {
    r = Diagnostic(Func, P3);
  } else {
    switch (Func) {
      case CardFnPulseMap: r = PulseMap(); break;
      case CardFnSelfTest: r = SelfTest(); break;
      case CardFnSetBuffer:
        Driver.BufferSegment = P3;
        r = CardOk;
        break;
      case CardFnSetPort:
        Driver.PortBase = P3;
        // The registers follow the base in a row: base 0300h puts the status port at 0302h and
        // control B at 0307h. Later calls use these stored addresses.
        Driver.ControlAPort = static_cast<std::uint16_t>(P3 + 1);
        Driver.StatusPort = static_cast<std::uint16_t>(P3 + 2);
        Driver.DataInPort = static_cast<std::uint16_t>(P3 + 3);
        Driver.DataOutPort = static_cast<std::uint16_t>(P3 + 4);
        Driver.AddressLowPort = static_cast<std::uint16_t>(P3 + 5);
        Driver.AddressHighPort = static_cast<std::uint16_t>(P3 + 6);
        Driver.ControlBPort = static_cast<std::uint16_t>(P3 + 7);
        r = CardOk;
        break;
      case CardFnStatusPort: r = ReadStatus(); break;
      case CardFnVerify: r = VerifyRange(P1, P2, P3); break;
      case CardFnRead: r = Read(P1, P2, P3); break;
      case CardFnBlankCheck: r = BlankCheck(P2, P3); break;
      case CardFnProgram: r = Program(P1, P2, P3); break;
      case CardFnProgramFixed: r = ProgramFixed(P1, P2, P3); break;
      case CardFnProgramAdaptive: r = ProgramAdaptive(P1, P2, P3); break;
      case CardFnProgramQuick: r = ProgramQuick(P1, P2, P3); break;
      case CardFnReadByte: r = ReadByteAt(P3); break;
      case CardFnStatusWord: r = Driver.StatusWord; break;
      default: return CardInvalidFunction;
    }
  }
  // The lost timebase overrides whatever the function returned, a mismatch found on meaningless
  // data included, and replaces its StatusWord.
  if (Driver.TimebaseLost && ReportsLostTimebase(Func)) {
    Driver.StatusWord = CardTestTimebase;
    r = CardHardwareError;
  }
  Driver.TimebaseLost = false;
  ioport::endOfAccess();
  return r;
}

std::uint16_t CardBufferSegment(std::uint8_t* buffer, std::size_t size) {
  // Offsets are 16-bit values, so with the full 65,536 bytes each one is valid and the loops need
  // no bounds test.
  if (buffer == nullptr || size < 0x10000) return 0;
  window = buffer;
  return kWindowSegment;
}

// The registered window pointer stays, but with the segment gone from the state Buffer() gives
// null until 81h is called again.
void ResetCardDriver() { Driver = DriverState{}; }

}  // namespace mps1
