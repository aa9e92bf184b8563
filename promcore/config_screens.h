// CONFIGURATION: the settings of the transceiver that live outside the channels — the four
// two-tone frequency pairs T1 to T4 and option SN. The screens change TwoTonePairs and
// OptionSN and set TwoToneChanged or ConfigChanged, which make the next PROGRAM EPROM append a
// new two-tone or general record.
//
// A tone is stored as a divisor of a fixed clock value: about 1666333.333 / f for f Hz, FFFFh
// for no tone. Pair k's first word is its "a" tone, its second word its "b" tone.
#pragma once

#include <cstdint>

namespace promcore {

using TwoToneDivisor = std::uint16_t;

inline constexpr TwoToneDivisor kNoTone = 0xFFFF;
// The clock value the divisors divide, as the program's 6-byte real holds it
// (95h FCh A9h EAh 68h 4Bh).
inline constexpr double kToneClock = 1666333.333000183;

// The tone in whole Hz; 0 for FFFFh (no tone) and for 0 (no usable tone).
std::uint32_t DivisorToFrequency(TwoToneDivisor d);
// The divisor of a tone; FFFFh for 0 Hz. Tones below 26 Hz give the largest divisor FFFEh.
TwoToneDivisor FrequencyToDivisor(std::uint32_t f);

// True when a channel of WorkingList selects the pair: TwoToneOff 0 and TonePair = code
// (3 = T1, 2 = T2, 1 = T3, 0 = T4).
bool IsTonePairUsed(std::uint8_t code);

// Main-menu item CONFIGURATION.
void ConfigurationMenu();
void OptionSnMenu();
void TwoToneEditor();

}  // namespace promcore
