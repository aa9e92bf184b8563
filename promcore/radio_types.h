// The transceiver types the EPROM programmer serves, their limits, the radio-type menu with
// the device set-up that follows it, the image file names and the order-code suffix.
#pragma once

#include <cstdint>
#include <string>

namespace promcore {

// 0 4630, 1 4630S, 2 4630B, 3 4633, 4 4633S. 0 until the operator first chooses.
extern std::uint8_t RadioType;

struct RadioLimitsRecord {
  std::int16_t MaxChannels = 0;
  std::int16_t MaxChannelNumber = 0;
  std::int16_t TxMaxKHz = 0;
  std::int16_t TxMinKHz = 0;
  std::int16_t RxMaxKHz = 0;
  std::int16_t RxMinKHz = 0;
  std::uint16_t ModelIdWord = 0;  // the 16-bit word sum an image of this type must have
  std::string WrongEpromText;     // at most 70 characters
};
extern RadioLimitsRecord RadioLimits;

// The EPROM data file names (a path given on the command line is kept whole).
extern std::string ImageFileName;
extern std::string DataFileName;

inline constexpr int kRadioTypeCount = 5;
// "4630", "4630S", "4630B", "4633", "4633S"; "" outside 0..4.
std::string RadioModelName(std::uint8_t type);
// 32 KB EPROM models (types 0 and 1).
bool Is32KModel(std::uint8_t type);

// Sets every field of RadioLimits for RadioType and OptionH; a type outside 0..4 changes nothing.
void SetRadioLimits();
// Builds the SELECT TCVR TYPE menu and runs it.
void RadioTypeMenu(std::uint16_t& Choice);
// Radio type for an item of the radio-type menu (1..5); 0xFF for other items.
std::uint8_t RadioTypeForMenuItem(std::uint16_t item);
// The operator's choice of radio type (Esc shows the menu again), the limits, the device set-up.
void SelectRadioType();
// The EPROM data file: command-line parameter 2 (the whole of it), else "eprom.dat".
std::string DataFileParameter();
// ImageFileName and DataFileName from ImageSourceMode and command-line parameter 2.
void SetImageFileNames();
// "-0XX" .. "-9XX" from OptionH, OrderCodeFlagD, OrderCodeFlagA, OrderCodeFlagB.
std::string OrderCodeSuffix();

}  // namespace promcore
