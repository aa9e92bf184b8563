/*
 * Defines the device functions the core calls on top of one shared DeviceState, which tests fill
 * and inspect through testdev::device(). An image travels from there to ImageBuffer on a read and
 * back on programming; the other calls mostly just count.
 */
#include "tests/promcore/support/test_device.h"

#include <algorithm>

#include "promcore/eprom_device.h"
#include "promcore/globals.h"
#include "promcore/radio_types.h"

namespace testdev {

DeviceState& device() {
  static DeviceState state;
  return state;
}

void reset() { device() = DeviceState{}; }

}  // namespace testdev

namespace promcore {

void ReadEprom(bool& Ok, bool Force) {
  Ok = true;
  // A loaded image counts as success without touching the device, so reads stays as it was unless
  // Force is set.
  if (ImageLoaded && !Force) return;
  auto& d = testdev::device();
  ++d.reads;
  Ok = !d.image.empty();
  if (Ok) {
    // A longer image is cut to kImageSize; a shorter one leaves the tail of ImageBuffer unchanged.
    const std::size_t n = std::min(d.image.size(), kImageSize);
    std::copy_n(d.image.begin(), n, ImageBuffer);
  }
  ImageLoaded = Ok;
}

void ProgramEpromFromImage(bool& Failed) {
  auto& d = testdev::device();
  ++d.programs;
  d.programmed.assign(ImageBuffer, ImageBuffer + kImageSize);
  Failed = d.programFails;
}

void CopyEprom() { ++testdev::device().copies; }

void SetUpDeviceAfterRadioChoice() {
  ++testdev::device().setups;
  ImageSourceMode = 2;
  ProgramTargetMode = 2;
  SetImageFileNames();
}

void StartUpDevice() { ++testdev::device().startups; }

std::string DeviceBannerLabel() { return "   File Ver.  "; }

bool DeviceSetupMenuItem(std::string& Text, std::string& HelpLine) {
  if (!testdev::device().setupItem) return false;
  Text = " [ Change SETUP  ]";
  HelpLine = "Sets the port address";
  return true;
}

void ChangeDeviceSetup() { ++testdev::device().changeSetups; }

}  // namespace promcore
