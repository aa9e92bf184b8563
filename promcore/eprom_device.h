// The programmer seam. Each program links exactly one implementation of these operations:
// the data-file build and the card build each define them; tests define a device of their own.
// Nothing in the core chooses between them at run time.
#pragma once

#include <string>

namespace promcore {

// Reads an EPROM image into the first 32,768 bytes of ImageBuffer and sets ImageLoaded. On return
// every message has been shown. Ok false: the caller does nothing more for the chosen item.
// Force false may return at once with Ok true when an image is already loaded.
void ReadEprom(bool& Ok, bool Force);
// Puts the finished image on its target. Failed false: the image is now there.
void ProgramEpromFromImage(bool& Failed);
// COPY EPROM: a self-contained dialogue that leaves the lists and flags alone.
void CopyEprom();
// After every radio-type choice: sets ImageSourceMode, ProgramTargetMode and the image file names.
void SetUpDeviceAfterRadioChoice();
// At start-up, right after the image buffer is allocated.
void StartUpDevice();

// What the two builds show differently.
// The label between the version and the file date on the banner ("   File Ver.  ").
std::string DeviceBannerLabel();
// An extra item of the radio-type menu (text and its one help line); false when there is none.
bool DeviceSetupMenuItem(std::string& Text, std::string& HelpLine);
// Runs when that extra item is chosen.
void ChangeDeviceSetup();

}  // namespace promcore
