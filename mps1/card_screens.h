// The card build's EPROM screens: read the image through the card, program and verify it, copy
// a whole EPROM onto any number of blank ones, the picture of the card's EPROM holder and the
// programming-voltage menu of the 32 KB EPROMs.
#pragma once

#include <cstdint>
#include <string>

namespace mps1 {

// The card's EPROM type for reading (and as copy source) by RadioType: 9 or 10.
std::uint16_t ReadTypeForRadio();

// The holder picture, 15 lines of 24 code page 437 characters (rows 7 to 21).
const std::string& HolderPictureLine(int index);  // 0..14
// Shows how the EPROM goes into the holder; returns after Return with the window cleared.
void ShowHolderPicture();
// "SELECT EPROM PROG. VOLTAGE ": Choice highlights first; on return 1 (12.5 V) or 2 (21 V).
void SelectProgVoltage(std::uint16_t& Choice);

// Reads the EPROM image into the first 32,768 bytes of ImageBuffer (every call reads the chip);
// ImageLoaded follows Ok.
void ReadEpromViaCard(bool& Ok, bool Force);
// Programs and verifies the finished image. Failed false: the EPROM holds the image.
void ProgramEpromViaCard(bool& Failed);
// COPY EPROM. The image held in ImageBuffer before the copy is there again afterwards, so the
// image flags and lists still describe it.
void CopyEpromViaCard();

}  // namespace mps1
