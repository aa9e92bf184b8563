// A programmer device for tests of the core: it serves a fixture image on every read and keeps
// what was programmed, and counts the calls the core makes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testdev {

struct DeviceState {
  std::vector<std::uint8_t> image;     // served by reads; empty: the read fails
  std::vector<std::uint8_t> programmed;  // the image as the last program call found it
  bool programFails = false;
  bool setupItem = false;  // offer an extra set-up item in the radio-type menu
  int reads = 0;           // reads that went to the device (not the ones skipped)
  int programs = 0;
  int copies = 0;
  int setups = 0;
  int startups = 0;
  int changeSetups = 0;
};

// The state of the device; reset() gives a fresh one.
DeviceState& device();
void reset();

}  // namespace testdev
