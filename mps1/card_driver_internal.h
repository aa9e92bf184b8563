// The driver's state and the primitives that its functions share (card_driver.cpp,
// programming_algorithms.cpp, self_test.cpp). Nothing outside the driver includes this.
#pragma once

#include <cstdint>

namespace mps1::detail {

// Control A bits.
inline constexpr std::uint8_t VppSwitch0 = 0x01;
inline constexpr std::uint8_t VppSwitch1 = 0x02;
inline constexpr std::uint8_t VppSwitch2 = 0x04;
inline constexpr std::uint8_t Level12V5 = 0x08;
inline constexpr std::uint8_t ProgSupply = 0x10;
inline constexpr std::uint8_t Level21V = 0x20;
inline constexpr std::uint8_t OeLine = 0x40;
inline constexpr std::uint8_t SocketOff = 0x80;
inline constexpr std::uint8_t AllVppSwitches = VppSwitch0 | VppSwitch1 | VppSwitch2;

// Control B bits.
inline constexpr std::uint8_t CeLine = 0x01;
inline constexpr std::uint8_t LoopB1 = 0x02;
inline constexpr std::uint8_t DataRelease = 0x10;
inline constexpr std::uint8_t LoopB5 = 0x20;
inline constexpr std::uint8_t LoopB7 = 0x80;

// Status port bits.
inline constexpr std::uint8_t Timebase = 0x02;

// Waits, in timebase periods.
inline constexpr unsigned WaitRaise = 1;
inline constexpr unsigned WaitShort = 4;
inline constexpr unsigned WaitLevel = 12;
inline constexpr unsigned WaitHighByte = 14;
inline constexpr unsigned WaitSupply = 28;
inline constexpr unsigned WaitSocket = 1384;

// Polls of the status port for one level of the timebase before it counts as stopped. A
// period of the card's timebase is a few dozen microseconds and one read of an ISA port takes
// at least about a microsecond, so this bound lies far beyond any working card.
inline constexpr unsigned TimebasePollLimit = 100000;

struct DriverState {
  std::uint16_t StatusWord = 0;
  std::uint16_t PulseTicks = 0;
  std::uint16_t BufferSegment = 0;
  std::uint16_t PortBase = 0x300;
  std::uint16_t ControlAPort = 0x301;
  std::uint16_t StatusPort = 0x302;
  std::uint16_t DataInPort = 0x303;
  std::uint16_t DataOutPort = 0x304;
  std::uint16_t AddressLowPort = 0x305;
  std::uint16_t AddressHighPort = 0x306;
  std::uint16_t ControlBPort = 0x307;
  std::uint8_t PulseCount = 0;
  std::uint8_t ControlAShadow = 0;
  std::uint8_t ControlBShadow = 0;
  std::uint8_t EpromType = 0;
  std::uint8_t CurrentHigh = 0;
  // Set by a wait whose timebase stopped; cleared at every entry.
  bool TimebaseLost = false;
  // The screen went to the terminal before the first wait of this call; cleared at every entry.
  bool ScreenShown = false;
};

extern DriverState Driver;

struct EpromTypeInfo {
  std::uint16_t AddressMask;
  std::uint8_t FixedHigh;
};
const EpromTypeInfo& TypeInfo();  // of the selected type

// The caller's buffer, or null before it has been handed over.
std::uint8_t* Buffer();

// Port access.
std::uint8_t ReadStatus();
std::uint8_t ReadDataIn();
void Out(std::uint16_t port, std::uint8_t value);

// A bit of a control register through its copy: the whole copy is written.
void SetA(std::uint8_t mask, bool on);
void SetB(std::uint8_t mask, bool on);
void WriteControlA();
void WriteControlB();

void WaitTicks(unsigned n);
void PutAddress(std::uint16_t a);
std::uint16_t ReadByteAt(std::uint16_t a);
void ResetSocket();

// Verify (86h), also the last step of each pass of 89h.
std::uint16_t VerifyRange(std::uint16_t start, std::uint16_t lastOffset, std::uint16_t firstOffset);

// Programming levels, each one write of control A.
void SelectLevelNone();
void SelectLevel21V();
void SelectLevel12V5();

// Functions of programming_algorithms.cpp and self_test.cpp.
std::uint16_t Program(std::uint16_t P1, std::uint16_t P2, std::uint16_t P3);
std::uint16_t ProgramFixed(std::uint16_t P1, std::uint16_t P2, std::uint16_t P3);
std::uint16_t ProgramAdaptive(std::uint16_t P1, std::uint16_t P2, std::uint16_t P3);
std::uint16_t ProgramQuick(std::uint16_t P1, std::uint16_t P2, std::uint16_t P3);
std::uint16_t PulseMap();
std::uint16_t SelfTest();
std::uint16_t Diagnostic(std::uint16_t code, std::uint16_t P3);

}  // namespace mps1::detail
