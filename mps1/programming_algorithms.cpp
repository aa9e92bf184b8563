// The driver functions that apply programming pulses: 89h (the one the program uses), 8Ah,
// 8Bh, 8Ch and the pulse map 56h, with the per-type set-up, pulse and set-down steps.
#include "mps1/card_driver.h"
#include "mps1/card_driver_internal.h"

namespace mps1::detail {

namespace {

constexpr std::uint16_t kStandardPulse = 28;
constexpr std::uint16_t kOverProgramPulse = 55;   // 8Ah
constexpr std::uint16_t kOverProgramPerPulse = 83;  // 8Bh
constexpr std::uint16_t kQuickPulse = 14;          // 8Ch
constexpr std::uint8_t kMostPulses = 25;           // 8Ah, 8Bh
constexpr std::uint8_t kMostQuickPulses = 15;      // 8Ch
constexpr std::uint8_t kPulseMapLimit = 63;        // 56h
// A programming pulse can only turn 1 bits into 0, so a byte of FFh on an erased chip needs none.
constexpr std::uint8_t kErased = 0xFF;

// Brings the select lines to their resting level for the type, chooses the voltage level and then
// turns on the type's Vpp switch. Types 2, 3 and 10 leave the switch to the pulse routines, which
// turn on VppSwitch0. SetDown turns the switches off, so this has to run again before another
// pass. With no type selected nothing is changed.
void SetUpForProgramming() {
  switch (Driver.EpromType) {
    case 1:
      SetA(OeLine, true);
      SetB(CeLine, false);
      SelectLevelNone();
      SetA(VppSwitch1, true);
      WaitTicks(WaitRaise);
      break;
    case 2:
    case 3:
      SetB(CeLine, true);
      SetA(OeLine, false);
      WaitTicks(WaitShort);
      if (Driver.EpromType == 2) SelectLevelNone();
      else SelectLevel21V();
      break;
    case 4:
    case 5:
    case 6:
    case 7:
      SetA(OeLine, true);
      SetB(CeLine, false);
      if (Driver.EpromType == 4 || Driver.EpromType == 6) SelectLevel21V();
      else SelectLevel12V5();
      SetA(VppSwitch2, true);
      WaitTicks(WaitRaise);
      break;
    case 8:
    case 9:
      SetA(OeLine, true);
      SetB(CeLine, true);
      if (Driver.EpromType == 8) SelectLevel21V();
      else SelectLevel12V5();
      SetA(VppSwitch2, true);
      WaitTicks(WaitRaise);
      break;
    case 10:
      SetB(CeLine, true);
      SetA(OeLine, false);
      WaitTicks(WaitShort);
      SelectLevel12V5();
      break;
    default:
      break;
  }
}

bool PulsesOnVppSwitch0() {
  return Driver.EpromType == 2 || Driver.EpromType == 3 || Driver.EpromType == 10;
}

bool PulsesOnAddressHigh() { return Driver.EpromType >= 4 && Driver.EpromType <= 7; }

// The programming pulse of 89h; the byte is on the data lines and the address set.
void ProgramPulse() {
  // Type 1 is pulsed with CeLine high; for types 8 and 9 the pulse is CeLine low.
  if (Driver.EpromType == 1) {
    SetB(CeLine, true);
    WaitTicks(Driver.PulseTicks);
    SetB(CeLine, false);
  } else if (PulsesOnVppSwitch0()) {
    // The switch stays on after the pulse and serves the following bytes until SetDown turns it
    // off.
    SetA(VppSwitch0, true);
    WaitTicks(WaitRaise);
    SetB(CeLine, false);
    WaitTicks(Driver.PulseTicks);
    SetB(CeLine, true);
  } else if (PulsesOnAddressHigh()) {
    SetB(CeLine, false);
    // Bit 6 goes low for the pulse while bit 7 is high; afterwards both are high. With CurrentHigh
    // 05h the port gets 85h and then C5h. CurrentHigh itself is not changed.
    Out(Driver.AddressHighPort, static_cast<std::uint8_t>((Driver.CurrentHigh & 0xBF) | 0x80));
    WaitTicks(Driver.PulseTicks);
    Out(Driver.AddressHighPort, static_cast<std::uint8_t>(Driver.CurrentHigh | 0xC0));
  } else {  // 8, 9
    SetB(CeLine, false);
    WaitTicks(Driver.PulseTicks);
    SetB(CeLine, true);
  }
}

// A pulse followed by a read of the byte (8Ah, 8Bh, 8Ch, 56h).
std::uint8_t PulseAndReadBack() {
  std::uint8_t b = 0;
  if (Driver.EpromType == 1) {
    SetB(CeLine, true);
    WaitTicks(Driver.PulseTicks);
    SetB(CeLine, false);
    // The data lines are released before OeLine goes low, or the card and the EPROM would drive
    // them together.
    SetB(DataRelease, true);
    SetA(OeLine, false);
    WaitTicks(WaitShort);
    b = ReadDataIn();
    SetA(OeLine, true);
  } else if (PulsesOnVppSwitch0()) {
    SetA(VppSwitch0, true);
    WaitTicks(WaitRaise);
    SetB(CeLine, false);
    WaitTicks(Driver.PulseTicks);
    SetB(CeLine, true);
    // Unlike in ProgramPulse, the switch goes off and gets a wait before the byte is read; the
    // next pulse turns it on again.
    SetA(VppSwitch0, false);
    WaitTicks(WaitShort);
    SetB(DataRelease, true);
    SetB(CeLine, false);
    b = ReadDataIn();
    SetB(CeLine, true);
  } else if (PulsesOnAddressHigh()) {
    ProgramPulse();
    SetB(DataRelease, true);
    SetA(OeLine, false);
    WaitTicks(WaitShort);
    b = ReadDataIn();
    SetA(OeLine, true);
  } else if (Driver.EpromType == 8) {
    SetB(CeLine, false);
    WaitTicks(Driver.PulseTicks);
    SetB(CeLine, true);
    SetB(DataRelease, true);
    SetA(OeLine, false);
    WaitTicks(WaitShort);
    SetB(CeLine, false);
    b = ReadDataIn();
    SetB(CeLine, true);
    SetA(OeLine, true);
  } else {  // 9: the byte is read with CeLine high
    SetB(CeLine, false);
    WaitTicks(Driver.PulseTicks);
    SetB(CeLine, true);
    SetB(DataRelease, true);
    SetA(OeLine, false);
    WaitTicks(WaitShort);
    b = ReadDataIn();
    SetA(OeLine, true);
  }
  return b;
}

// The supply is lowered first and gets the longest wait, then the Vpp switches go off one at a
// time. Callers run this after a failed range check too, because the set-up has already been done
// by then.
void SetDown() {
  SetA(ProgSupply, false);
  WaitTicks(WaitSupply);
  SetA(VppSwitch0, false);
  WaitTicks(WaitShort);
  SetA(VppSwitch1, false);
  WaitTicks(WaitShort);
  SetA(VppSwitch2, false);
  WaitTicks(WaitShort);
  SetB(CeLine, true);
  SetA(OeLine, false);
  WaitTicks(WaitShort);
}

std::uint16_t CheckRange(std::uint16_t start, std::uint16_t lastOffset, std::uint16_t firstOffset) {
  // Tested first, because the address mask below depends on the selected type.
  if (Driver.EpromType == 0) return CardNoEprom;
  if (firstOffset > lastOffset) return CardEndTooLow;
  if (start > TypeInfo().AddressMask) return CardAddressRange;
  return CardOk;
}

// Puts a byte on the data lines at an address, ready for the pulse.
void PresentByte(std::uint8_t b, std::uint16_t a) {
  // The read-back of the previous pulse released the data lines, so they are taken again for each
  // pulse.
  SetB(DataRelease, false);
  Out(Driver.DataOutPort, b);
  PutAddress(a);
}

// The start shared by 8Ah, 8Bh, 8Ch and 56h: raised supply, set-up, the pulse width; type 2
// programs with the supply low.
void StartPulseAlgorithm(std::uint16_t pulseTicks) {
  SetA(ProgSupply, true);
  WaitTicks(WaitSupply);
  SetUpForProgramming();
  Driver.PulseTicks = pulseTicks;
  if (Driver.EpromType == 2) {
    SetA(ProgSupply, false);
    WaitTicks(WaitSupply);
  }
}

// Pulses the byte at an address until it reads back, which fills the pulse budget in
// Driver.PulseCount again to `refill`; when the budget runs out first the address goes into
// the status word and programming has failed.
std::uint16_t PulseUntilTaken(std::uint8_t b, std::uint16_t a, std::uint8_t refill) {
  while (!Driver.TimebaseLost) {
    PresentByte(b, a);
    if (PulseAndReadBack() == b) {
      Driver.PulseCount = refill;
      return CardOk;
    }
    // The count must not be 0 on entry, or it would wrap to 255. Starting from 25, the 25th pulse
    // that does not take ends the attempt.
    if (--Driver.PulseCount == 0) {
      Driver.StatusWord = a;
      return CardProgramFailed;
    }
  }
  // Reached when the timebase stopped: the caller's loop then ends by the flag, not by this
  // result.
  return CardOk;
}

// One over-programming pulse at the width set in Driver.PulseTicks; a byte that does not read
// back puts its address into the status word.
std::uint16_t OverProgramPulse(std::uint8_t b, std::uint16_t a) {
  PresentByte(b, a);
  if (PulseAndReadBack() == b) return CardOk;
  Driver.StatusWord = a;
  return CardOverProgramFailed;
}

std::uint16_t ProgramPass(std::uint16_t start, std::uint16_t lastOffset,
                          std::uint16_t firstOffset) {
  SetA(ProgSupply, false);
  WaitTicks(WaitSupply);
  if (CheckRange(start, lastOffset, firstOffset) == CardOk) {
    const std::uint8_t* buffer = Buffer();
    std::uint16_t a = start;
    // The offset is 32 bits wide so that the loop can pass a last offset of FFFFh; a 16-bit
    // counter would wrap to 0 and never end. The address may wrap after the last byte, when it is
    // no longer used.
    for (std::uint32_t o = firstOffset; o <= lastOffset && !Driver.TimebaseLost; ++o, ++a) {
      SetB(DataRelease, false);
      const std::uint8_t b = buffer[o];
      if (b == kErased) continue;
      Out(Driver.DataOutPort, b);
      PutAddress(a);
      ProgramPulse();
    }
  }
  // The Vpp switches must be off and the data lines free before VerifyRange reads the chip.
  SetDown();
  SetB(DataRelease, true);
  // A failed range check gives the same result here.
  return VerifyRange(start, lastOffset, firstOffset);
}

}  // namespace

std::uint16_t Program(std::uint16_t P1, std::uint16_t P2, std::uint16_t P3) {
  Driver.PulseTicks = kStandardPulse;
  SetUpForProgramming();
  std::uint16_t r = ProgramPass(P1, P2, P3);
  // Only a failed comparison gets a second pass; a range error would come back the same. The first
  // pass ended in SetDown, so the set-up is repeated, and every byte other than FFh is pulsed
  // again, even if it already compared equal.
  if (r == CardCompareFailed) {
    Driver.PulseTicks = kStandardPulse;
    SetUpForProgramming();
    r = ProgramPass(P1, P2, P3);
  }
  return r;
}

// Works in two sweeps: each byte is pulsed until it reads back, up to 25 times, and then each gets
// one longer pulse with the supply lowered. Bytes of FFh are pulsed like the others.
std::uint16_t ProgramFixed(std::uint16_t P1, std::uint16_t P2, std::uint16_t P3) {
  Driver.PulseCount = kMostPulses;
  StartPulseAlgorithm(kStandardPulse);
  std::uint16_t r = CheckRange(P1, P2, P3);
  const std::uint8_t* buffer = Buffer();
  if (r == CardOk) {
    std::uint16_t a = P1;
    for (std::uint32_t o = P3; o <= P2 && r == CardOk && !Driver.TimebaseLost; ++o, ++a) {
      r = PulseUntilTaken(buffer[o], a, kMostPulses);
    }
  }
  if (r == CardOk) {
    SetA(ProgSupply, false);
    WaitTicks(WaitSupply);
    Driver.PulseTicks = kOverProgramPulse;
    std::uint16_t a = P1;
    for (std::uint32_t o = P3; o <= P2 && r == CardOk && !Driver.TimebaseLost; ++o, ++a)
      r = OverProgramPulse(buffer[o], a);
  }
  SetDown();
  return r;
}

// Finishes one byte before starting the next, with an over-programming pulse that grows with the
// number of pulses the byte needed.
std::uint16_t ProgramAdaptive(std::uint16_t P1, std::uint16_t P2, std::uint16_t P3) {
  Driver.PulseCount = 0;
  StartPulseAlgorithm(kStandardPulse);
  std::uint16_t r = CheckRange(P1, P2, P3);
  if (r == CardOk) {
    const std::uint8_t* buffer = Buffer();
    std::uint16_t a = P1;
    for (std::uint32_t o = P3; o <= P2 && r == CardOk && !Driver.TimebaseLost; ++o, ++a) {
      SetB(DataRelease, false);
      const std::uint8_t b = buffer[o];
      if (b != kErased) {
        // Tells a byte that took from a loop left because the timebase stopped, after which no
        // over-programming pulse may follow.
        bool took = false;
        while (!Driver.TimebaseLost) {
          PresentByte(b, a);
          const std::uint8_t back = PulseAndReadBack();
          ++Driver.PulseCount;
          if (back == b) {
            took = true;
            break;
          }
          if (Driver.PulseCount == kMostPulses) {
            Driver.StatusWord = a;
            r = CardProgramFailed;
            break;
          }
        }
        if (took) {
          // A byte that took on the third pulse gets 3 x 83 = 249 periods more. The longest, 25 x
          // 83 = 2075, fits the 16-bit field.
          Driver.PulseTicks = static_cast<std::uint16_t>(kOverProgramPerPulse * Driver.PulseCount);
          r = OverProgramPulse(b, a);
        }
        if (r != CardOk) break;
      }
      // Runs for skipped bytes as well: the next byte needs its count from 0 and the standard
      // width back after the long pulse.
      Driver.PulseCount = 0;
      Driver.PulseTicks = kStandardPulse;
    }
  }
  SetDown();
  return r;
}

// Uses short pulses and no over-programming; a second sweep then compares the bytes other than FFh
// with the programming switches off.
std::uint16_t ProgramQuick(std::uint16_t P1, std::uint16_t P2, std::uint16_t P3) {
  Driver.PulseCount = kMostQuickPulses;
  StartPulseAlgorithm(kQuickPulse);
  std::uint16_t r = CheckRange(P1, P2, P3);
  const std::uint8_t* buffer = Buffer();
  if (r == CardOk) {
    std::uint16_t a = P1;
    for (std::uint32_t o = P3; o <= P2 && r == CardOk && !Driver.TimebaseLost; ++o, ++a) {
      SetB(DataRelease, false);
      const std::uint8_t b = buffer[o];
      if (b == kErased) continue;
      r = PulseUntilTaken(b, a, kMostQuickPulses);
    }
  }
  if (r == CardOk) {
    // The steps of SetDown are taken here already, with the data lines released, so that
    // ReadByteAt can read the chip.
    SetA(ProgSupply, false);
    WaitTicks(WaitSupply);
    SetB(DataRelease, true);
    SetA(VppSwitch0, false);
    WaitTicks(WaitShort);
    SetA(VppSwitch1, false);
    WaitTicks(WaitShort);
    SetA(VppSwitch2, false);
    WaitTicks(WaitShort);
    SetB(CeLine, true);
    SetA(OeLine, false);
    WaitTicks(WaitShort);
    std::uint16_t a = P1;
    for (std::uint32_t o = P3; o <= P2 && !Driver.TimebaseLost; ++o, ++a) {
      const std::uint8_t b = buffer[o];
      if (b == kErased) continue;
      if ((ReadByteAt(a) & 0xFF) != b) {
        Driver.StatusWord = a;
        r = CardCompareFailed;
        break;
      }
    }
  }
  SetDown();
  return r;
}

// Measures how many pulses each byte needs to become 00h. The chip's contents are lost, and the
// counts overwrite the caller's buffer from offset 0 up to the type's address mask.
std::uint16_t PulseMap() {
  Driver.PulseCount = 1;
  StartPulseAlgorithm(kStandardPulse);
  std::uint16_t r = CardOk;
  if (Driver.EpromType == 0) {
    r = CardNoEprom;
  } else {
    std::uint8_t* buffer = Buffer();
    const std::uint32_t mask = TypeInfo().AddressMask;
    for (std::uint32_t a = 0; a <= mask && !Driver.TimebaseLost; ++a) {
      const auto address = static_cast<std::uint16_t>(a);
      while (!Driver.TimebaseLost) {
        PresentByte(0x00, address);
        if (PulseAndReadBack() == 0x00) break;
        // The count starts at 1, so a byte taken on the third pulse is recorded as 3. It reaches
        // 63 after 62 failed pulses, and no 63rd is given.
        if (++Driver.PulseCount == kPulseMapLimit) break;
      }
      buffer[address] = Driver.PulseCount;
      Driver.PulseCount = 1;
    }
  }
  SetDown();
  return r;
}

}  // namespace mps1::detail
