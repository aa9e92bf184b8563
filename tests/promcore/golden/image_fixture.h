// The core on the headless screen with an image buffer, fresh image state and a golden image
// loaded on request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "promcore/channel_list.h"
#include "sim/samples/golden_image.h"
#include "tests/promcore/support/core_fixture.h"

namespace promcore_test {

class ImageFixture : public CoreFixture {
 protected:
  void SetUp() override;

  // RadioType and its limits.
  static void UseModel(golden::Model m);
  // The image into the first 32 KB of ImageBuffer.
  static void Load(const golden::Image& img);
  // The first 32 KB of ImageBuffer.
  static golden::Image Current();
  // The node of a channel, or nullptr.
  static promcore::ChannelNode* Find(promcore::ChannelNode* head, std::uint16_t number);
  static std::vector<std::uint16_t> Numbers(promcore::ChannelNode* head);
  // Types any key when the program next waits for one.
  void AnyKey();
};

}  // namespace promcore_test
