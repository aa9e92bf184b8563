// The sample EPROMs of sample-eproms: one per model with its programmed image where the model
// keeps it, the same in Intel HEX as an outside tool reads it, and the two blank chips.
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/harness/tmux_session.h"
#include "tests/sim_samples/sample_dir.h"
#include "sim/samples/golden_image.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes ReadBytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

class SampleEproms : public sample_test::SampleDir {
 protected:
  SampleEproms() : SampleDir("samples") {}
};

TEST_F(SampleEproms, OneEpromPerModelAndTwoBlankChips) {
  ASSERT_EQ(Run("'" + dir_.string() + "'"), 0);
  struct Case {
    golden::Model model;
    const char* name;
  };
  const Case cases[] = {{golden::k4630, "4630"},
                        {golden::k4630S, "4630S"},
                        {golden::k4630B, "4630B"},
                        {golden::k4633, "4633"},
                        {golden::k4633S, "4633S"}};
  const bool peer = std::system("command -v srec_cat >/dev/null 2>&1") == 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes chip = ReadBytes(dir_ / (std::string(c.name) + ".bin"));
    const std::size_t size = golden::Is32K(c.model) ? 0x8000 : 0x10000;
    ASSERT_EQ(chip.size(), size);
    // The image in the upper 32 KB: the model's word sum; below it a blank half.
    const golden::Image image(chip.end() - 0x8000, chip.end());
    EXPECT_EQ(golden::WordSum(image), golden::ModelId(c.model));
    EXPECT_TRUE(std::all_of(chip.begin(), chip.end() - 0x8000, [](std::uint8_t b) { return b == 0xFF; }));
    if (peer) {
      const fs::path back = dir_ / "back.bin";
      const std::string cmd = "srec_cat '" + (dir_ / (std::string(c.name) + ".hex")).string() +
                              "' -intel -fill 0xFF 0 " + std::to_string(size) + " -o '" +
                              back.string() + "' -binary";
      ASSERT_EQ(std::system(cmd.c_str()), 0);
      EXPECT_TRUE(ReadBytes(back) == chip);
    }
  }
  EXPECT_EQ(ReadBytes(dir_ / "blank256.bin"), Bytes(0x8000, 0xFF));
  EXPECT_EQ(ReadBytes(dir_ / "blank512.bin"), Bytes(0x10000, 0xFF));
  // Nothing else is left there.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_))
    if (e.path().filename() != "back.bin") names.push_back(e.path().filename().string());
  EXPECT_EQ(names.size(), 12u);
}

TEST_F(SampleEproms, UsageAndBadDirectory) {
  EXPECT_EQ(Run("--help"), 0);
  EXPECT_EQ(Run("--bogus"), 2);
  EXPECT_EQ(Run("'" + (dir_ / "missing").string() + "'"), 1);
  EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
