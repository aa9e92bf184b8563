// The SELECT FUNCTION menu and the main loop of the EPROM programmer.
#pragma once

#include <cstdint>

namespace promcore {

// Builds the SELECT FUNCTION menu for the current RadioType and runs it.
void MainMenu(std::uint16_t& Choice);
// Runs the main menu until EXIT PROGRAM or Esc.
void MainLoop();
// NEW FILE/RADIO: back to the "normal" state with a new radio-type choice.
void NewFileRadio();
// Verifies the image (its failure goes to ProgramFailed), decodes it whatever the verification
// found, then ImageVerified := not ProgramFailed. ChainLayout comes back false only for an
// image decoded in the older layout.
void VerifyAndDecodeEprom(bool ShowInfo, bool ShowVerified, bool& ChainLayout);

}  // namespace promcore
