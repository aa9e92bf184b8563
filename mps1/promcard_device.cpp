// The programmer seam of promcard: every image comes from the EPROM through the MPS1 card and
// every programmed image goes back onto it.
#include "mps1/card_operations.h"
#include "mps1/card_screens.h"
#include "mps1/card_startup.h"
#include "promcore/eprom_device.h"
#include "promcore/globals.h"

namespace promcore {

void ReadEprom(bool& Ok, bool Force) { mps1::ReadEpromViaCard(Ok, Force); }

void ProgramEpromFromImage(bool& Failed) { mps1::ProgramEpromViaCard(Failed); }

void CopyEprom() { mps1::CopyEpromViaCard(); }

void SetUpDeviceAfterRadioChoice() {
  ImageSourceMode = 0;
  ProgramTargetMode = 0;
}

void StartUpDevice() { mps1::CardInit(ImageBuffer); }

std::string DeviceBannerLabel() { return "  Mondo Ver.  "; }

bool DeviceSetupMenuItem(std::string& Text, std::string& HelpLine) {
  Text = " [ Change SETUP  ]";
  HelpLine = "Sets the Mondotronics Port Address";
  return true;
}

void ChangeDeviceSetup() { mps1::ChangeSetup(); }

}  // namespace promcore
