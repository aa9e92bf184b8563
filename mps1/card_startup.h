// The card build's start-up and port set-up: the card's port address menu, reached from the
// radio-type menu's " [ Change SETUP  ]", and the card settings file "mondo.384" (the port base,
// one 16-bit little-endian word) in the current directory.
#pragma once

#include <cstdint>
#include <string>

namespace mps1 {

inline constexpr const char* kCardSettingsFile = "mondo.384";

// The card module's initialisation: there is nothing to do.
void CardUnitInit();
// "CURRENT SELECTION IS HEX ADDRESS 300, ESC to Exit" for the base in CardPortBase.
std::string PortAddressTitle();
// Builds the port address menu and runs it with the radio type's badge.
void PortAddressMenu(std::uint16_t& Choice);
// The port set-up: items 1 to 4 set CardPortBase to 300h, 308h, 310h, 318h until FINISHED or
// Esc; then the base is saved. The driver keeps the base it got at start-up.
void ChangeSetup();
// Writes "mondo.384" (through a temporary file). Returns 0 or the DOS error number.
int SaveCardSettings();

}  // namespace mps1
