// Verification, decoding and programming of thousands of damaged images: nothing may read or
// write outside the image, hang or crash, and PROGRAM EPROM either refuses and leaves the image
// as it was or only clears bits and restores the word sum.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/screen/keys.h"
#include "promcore/eprom_image.h"
#include "promcore/globals.h"
#include "promcore/image_decode.h"
#include "promcore/image_verify.h"
#include "promcore/program_eprom.h"
#include "promcore/radio_types.h"
#include "sim/samples/golden_image.h"
#include "tests/promcore/golden/image_fixture.h"
#include "tests/promcore/support/test_device.h"

namespace promcore {
namespace {

using golden::Image;
using promcore_test::ImageFixture;

struct Seed {
  golden::Model model;
  Image image;
  std::uint16_t filler;   // 0: no word sum to restore (older layout)
  std::vector<std::uint16_t> hot;  // addresses worth hitting: header, links, pointers, counts
};

std::vector<Seed> Seeds() {
  std::vector<Seed> seeds;
  auto chain = [&](const golden::Golden& g) {
    Seed s{g.model, g.image, g.fillerAt, {43, 44, 45, 46, 47}};
    // Every record header of the chain.
    std::uint32_t a = g.chainStart;
    for (int guard = 0; a + 6 <= golden::kImageSize && guard < 100; ++guard) {
      for (std::uint16_t i = 0; i < 6; ++i) s.hot.push_back(static_cast<std::uint16_t>(a + i));
      const std::uint32_t next = (g.image[a + 1] << 8) | g.image[a + 2];
      if (next == 0xFFFF) break;
      a = next;
    }
    for (std::uint16_t i = golden::kIdentSizeAt; i <= golden::kType50SizeAt; ++i) s.hot.push_back(i);
    seeds.push_back(s);
  };
  chain(golden::Golden4630());
  chain(golden::Golden4633());
  chain(golden::GoldenFullHistory());
  chain(golden::GoldenNoGeneral());
  chain(golden::GoldenManyChannels(golden::k4633, 300));
  chain(golden::GoldenNearlyFull(golden::k4633, 40));
  for (std::uint16_t base : {std::uint16_t{0}, std::uint16_t{0x4000}}) {
    const auto p = golden::GoldenPreIssue(base, 12);
    Seed s{golden::k4630, p.image, 0, {8, 9, 44}};
    for (std::uint16_t r : {0x100, 0x101, 0x102, 0x107, 0x108, 0x122, 0x123, 0x130, 0x131,
                            0x202, 0x203, 0x204, 0x205, 0x2FF})
      s.hot.push_back(static_cast<std::uint16_t>(base + r));
    seeds.push_back(s);
  }
  return seeds;
}

class MutationTest : public ImageFixture {};

TEST_F(MutationTest, DamagedImagesAreHandledWithinTheImage) {
  const auto seeds = Seeds();
  std::mt19937 rng(0x384C0DE);
  const int kRuns = 3000;
  int verified = 0, programmed = 0, refused = 0;
  for (int run = 0; run < kRuns; ++run) {
    const Seed& seed = seeds[static_cast<std::size_t>(run) % seeds.size()];
    Image img = seed.image;
    const int hits = 1 + static_cast<int>(rng() % 6);
    for (int h = 0; h < hits; ++h) {
      std::uint32_t at;
      if (rng() % 3 != 0 && !seed.hot.empty())
        at = seed.hot[rng() % seed.hot.size()];
      else
        at = rng() % golden::kImageSize;
      switch (rng() % 4) {
        case 0: img[at] = static_cast<std::uint8_t>(rng()); break;
        case 1: img[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
        case 2: img[at] = 0xFF; break;
        default: img[at] = 0x00; break;
      }
    }
    // Most runs keep the word sum right, so that the later steps are reached too.
    if (seed.filler != 0 && rng() % 4 != 0) golden::SealAt(img, seed.filler, golden::ModelId(seed.model));

    SCOPED_TRACE("run " + std::to_string(run));
    DisposeChannelList(WorkingList);
    DisposeChannelList(EpromCopyList);
    NewChannelList(WorkingList);
    NewChannelList(EpromCopyList);
    ResetEpromState();
    SetDefaultConfig();
    ClearChangeFlags();
    UseModel(seed.model);
    Load(img);
    keys_->clearScript();
    for (int k = 0; k < 4; ++k) AnyKey();

    bool failed = false;
    VerifyEpromImage(failed, false);
    bool chain = true;
    DecodeEpromImage(false, false, chain);
    ASSERT_LE(CountChannelNodes(WorkingList), 255 * 128);
    ASSERT_LE(DecodeContext.historyCount, kHistoryTableSize);
    if (failed) continue;
    ++verified;

    // Change a channel (or add one) and program.
    if (WorkingList->Next != nullptr)
      WorkingList->Next->Record.RxKHz = static_cast<std::uint16_t>(WorkingList->Next->Record.RxKHz ^ 1);
    const Image before = Current();
    keys_->clearScript();
    for (int k = 0; k < 4; ++k) AnyKey();
    bool pf = false;
    ProgramEprom(pf);
    const Image after = Current();
    if (pf) {
      ++refused;
      ASSERT_EQ(after, before);
      continue;
    }
    ++programmed;
    for (std::size_t i = 0; i < after.size(); ++i) ASSERT_EQ(after[i] & ~before[i] & 0xFF, 0) << i;
    ASSERT_EQ(golden::WordSum(after), golden::ModelId(seed.model));
    bool again = false;
    ASSERT_EQ(VerifyEpromImage(again, false), 0);
  }
  keys_->clearScript();
  // The runs reach every stage.
  EXPECT_GT(verified, kRuns / 10);
  EXPECT_GT(programmed, kRuns / 20);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace promcore
