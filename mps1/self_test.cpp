// The card's self-test (80h) and the single-line diagnostics (57h to 7Ah).
#include "mps1/card_driver.h"
#include "mps1/card_driver_internal.h"

namespace mps1::detail {

namespace {

constexpr unsigned kTimebaseReads = 255;
constexpr unsigned kSocketDataReads = 65535;
constexpr unsigned kDiagnosticRepeats = 255;
// Settling time of the loop line on status bit 4: this many reads of the status port. Each
// read is a bus cycle of its own, so the delay does not shrink on a faster processor.
constexpr unsigned kSettleReads = 65535;

bool StatusBit(unsigned bit) { return (ReadStatus() >> bit) & 1; }

void SettleDelay() {
  for (unsigned i = 0; i < kSettleReads; ++i) ReadStatus();
}

// Up to 255 reads until the timebase reads 1, then up to 255 until it reads 0.
bool TimebaseToggles() {
  bool high = false;
  for (unsigned i = 0; i < kTimebaseReads && !high; ++i) high = (ReadStatus() & Timebase) != 0;
  if (!high) return false;
  for (unsigned i = 0; i < kTimebaseReads; ++i) {
    if ((ReadStatus() & Timebase) == 0) return true;
  }
  return false;
}

bool DataInReads(std::uint8_t value) {
  for (unsigned i = 0; i < kSocketDataReads; ++i) {
    if (ReadDataIn() == value) return true;
  }
  return false;
}

void Pass(std::uint16_t bit) { Driver.StatusWord &= static_cast<std::uint16_t>(~bit); }

// A port line that comes back on a status bit: the bit reads 0 after 00h is written and 1
// after `set`; then the test bit passes.
void EchoTest(std::uint16_t port, std::uint8_t set, unsigned statusBit, std::uint16_t testBit) {
  Out(port, 0x00);
  if (StatusBit(statusBit)) return;
  Out(port, set);
  if (StatusBit(statusBit)) Pass(testBit);
}

}  // namespace

std::uint16_t SelfTest() {
  Driver.StatusWord = CardTestAll;

  // Data loop-back through the card's own drivers.
  SetB(DataRelease, false);
  Out(Driver.DataOutPort, 0xAA);
  if (ReadDataIn() == 0xAA) {
    Out(Driver.DataOutPort, 0x55);
    if (ReadDataIn() == 0x55) Pass(CardTestDataLoop);
  }
  SetB(DataRelease, true);

  // Control A bit 3 on status bit 2, written past the copy.
  EchoTest(Driver.ControlAPort, 0x08, 2, CardTestControlA);
  // Control B bit 7 on status bit 6, written past the copy.
  EchoTest(Driver.ControlBPort, 0x80, 6, CardTestControlB);

  if (TimebaseToggles()) {
    Pass(CardTestTimebase);
    SetB(LoopB5, false);
    SettleDelay();
    if (StatusBit(4)) {
      Pass(CardTestLoopLow);
      SetB(LoopB5, true);
      SettleDelay();
      if (!StatusBit(4)) Pass(CardTestLoopHigh);
    }
  }

  SetB(LoopB5, false);
  if (!StatusBit(5)) Pass(CardTestModuleLine);

  SetB(LoopB1, false);
  if (!StatusBit(7)) {
    SetB(LoopB1, true);
    if (StatusBit(7)) Pass(CardTestModuleEcho);
  }

  EchoTest(Driver.AddressLowPort, 0x01, 0, CardTestAddressLow);
  EchoTest(Driver.AddressHighPort, 0x04, 3, CardTestAddressHigh);

  // The socket's data lines follow its supply. Without the module (only its two bits and
  // this one still failed) there is nothing to test.
  if (Driver.StatusWord == (CardTestModuleMask | CardTestSocketData)) {
    Pass(CardTestSocketData);
  } else {
    SetB(DataRelease, true);
    SetA(SocketOff, false);
    WaitTicks(WaitSocket);
    if (DataInReads(0xFF)) {
      SetA(SocketOff, true);
      WaitTicks(WaitSocket);
      if (DataInReads(0x00)) Pass(CardTestSocketData);
    }
  }

  if (Driver.StatusWord != 0) return CardHardwareError;
  ResetSocket();
  return CardOk;
}

std::uint16_t Diagnostic(std::uint16_t code, std::uint16_t P3) {
  auto repeat = [](auto&& step) {
    for (unsigned i = 0; i < kDiagnosticRepeats; ++i) step();
  };
  auto toggleSwitch = [&](std::uint8_t sw) {
    repeat([&] {
      SetA(sw, true);
      WaitTicks(WaitRaise);
      SetA(sw, false);
      WaitTicks(WaitShort);
    });
  };
  switch (code) {
    case 0x57: return TimebaseToggles() ? 0x00 : 0xFF;
    case 0x58:
      SetB(DataRelease, true);
      Out(Driver.DataOutPort, 0xFF);
      break;
    case 0x59:
      SetB(DataRelease, false);
      Out(Driver.DataOutPort, 0x00);
      break;
    case 0x5A: PutAddress(0xFFFF); break;
    case 0x5B: PutAddress(0x0000); break;
    case 0x5C: SetB(DataRelease, false); break;
    case 0x5D: SetB(DataRelease, true); break;
    case 0x5E: SetB(CeLine, true); break;
    case 0x5F: SetB(CeLine, false); break;
    case 0x60:
      SetA(SocketOff, false);
      WaitTicks(WaitSocket);
      break;
    case 0x61:
      SetA(SocketOff, true);
      WaitTicks(WaitSocket);
      break;
    case 0x62:
      SetA(ProgSupply, false);
      WaitTicks(WaitSupply);
      break;
    case 0x63:
      SetA(ProgSupply, true);
      WaitTicks(WaitSupply);
      break;
    case 0x64: SetA(OeLine, true); break;
    case 0x65:
      SetA(OeLine, false);
      WaitTicks(WaitShort);
      break;
    case 0x66:
    case 0x68:
    case 0x6A: {
      const std::uint8_t sw = code == 0x66 ? VppSwitch0 : code == 0x68 ? VppSwitch1 : VppSwitch2;
      SetA(sw, true);
      WaitTicks(WaitRaise);
      break;
    }
    case 0x67:
    case 0x69:
    case 0x6B: {
      const std::uint8_t sw = code == 0x67 ? VppSwitch0 : code == 0x69 ? VppSwitch1 : VppSwitch2;
      SetA(sw, false);
      WaitTicks(WaitShort);
      break;
    }
    case 0x6C:
      Driver.ControlAShadow &= static_cast<std::uint8_t>(~AllVppSwitches);
      WriteControlA();
      WaitTicks(WaitLevel);
      break;
    case 0x6D: SelectLevelNone(); break;
    case 0x6E: SelectLevel21V(); break;
    case 0x6F: SelectLevel12V5(); break;
    case 0x70:
      repeat([] {
        SetB(DataRelease, false);
        WaitTicks(WaitSupply);
        SetB(DataRelease, true);
        WaitTicks(WaitSupply);
      });
      break;
    case 0x71:
      repeat([] {
        SetB(CeLine, true);
        WaitTicks(WaitSupply);
        SetB(CeLine, false);
        WaitTicks(WaitSupply);
      });
      break;
    case 0x72:
      repeat([] {
        SetA(SocketOff, false);
        WaitTicks(WaitSocket);
        SetA(SocketOff, true);
        WaitTicks(WaitSocket);
      });
      break;
    case 0x73:
      SetA(SocketOff, false);
      WaitTicks(WaitSocket);
      repeat([] {
        SetA(ProgSupply, false);
        WaitTicks(WaitSupply);
        SetA(ProgSupply, true);
        WaitTicks(WaitSupply);
      });
      SetA(SocketOff, true);
      WaitTicks(WaitSocket);
      break;
    case 0x74:
      repeat([] {
        SetA(OeLine, true);
        SetA(OeLine, false);
        WaitTicks(WaitShort);
      });
      break;
    case 0x75: toggleSwitch(VppSwitch0); break;
    case 0x76: toggleSwitch(VppSwitch1); break;
    case 0x77: toggleSwitch(VppSwitch2); break;
    case 0x78:
      SetB(DataRelease, false);
      repeat([] {
        Out(Driver.DataOutPort, 0xFF);
        WaitTicks(WaitSupply);
        Out(Driver.DataOutPort, 0x00);
        WaitTicks(WaitSupply);
      });
      break;
    case 0x79:
      repeat([] {
        PutAddress(0xFFFF);
        PutAddress(0x0000);
      });
      break;
    case 0x7A: return ReadByteAt(P3);
    default: break;
  }
  return 0;
}

}  // namespace mps1::detail
