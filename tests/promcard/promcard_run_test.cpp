// promcard from its command line to its end on the headless screen: with DOS_MPS1_SIM naming
// an EPROM file that holds a golden image (READ EPROM, PROGRAM EPROM, READ EPROM again, EXIT
// PROGRAM), and with a card whose self-test fails at start-up.
#include "mps1/promcard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "mps1/card_driver.h"
#include "platform/dos/clock.h"
#include "platform/dos/fatal.h"
#include "platform/dos/files.h"
#include "platform/ioport/ioport.h"
#include "platform/screen/keys.h"
#include "promcore/globals.h"
#include "tests/ma1000/support/hex_text.h"
#include "tests/promcard/card_fixture.h"
#include "sim/samples/golden_image.h"

namespace mps1 {
namespace {

using promcard_test::Bytes;
using promser_test::Pattern;

// The radio types of the runs through the simulated card, and the key that picks each from
// the first in the list.
struct RadioCase {
  const char* name;
  golden::Model model;
  std::uint16_t radioKey;
};
const RadioCase kRadioCases[] = {
    {"4633, 27C512", golden::k4633, scr::kbDown},
    {"4630, 27C256 at 12.5 volts", golden::k4630, scr::kbRight},
};

class PromcardRunTest : public promcard_test::CardFixture {
 protected:
  void SetUp() override {
    CardFixture::SetUp();
    WriteFile("PROMCARD.EXE", {0x4D, 0x5A});
    dos::DateTime t;
    t.day = 7;
    t.month = 11;
    t.year = 1997;
    ASSERT_EQ(dos::setFileTime("C:\\PROMCARD.EXE", dos::packDosDate(t), dos::packDosTime(t)), 0);
  }
  void TearDown() override {
    dos::runProgramEndHooks();
    ioport::closeDefaultBus();
    ::unsetenv("DOS_MPS1_SIM");
    CardFixture::TearDown();
  }
  // The simulated card that promcard plugs in, its EPROM in the file `name` of drive C:.
  void UseSimulationFile(const std::string& name) {
    scoped_.reset();
    ::setenv("DOS_MPS1_SIM", Host(name).c_str(), 1);
    ioport::closeDefaultBus();
  }
  int Run(std::vector<std::string> args = {}) {
    const std::string self = Host("PROMCARD.EXE");
    std::vector<const char*> argv{self.c_str()};
    for (const auto& a : args) argv.push_back(a.c_str());
    return PromcardMain(static_cast<int>(argv.size()), argv.data());
  }
  // Main menu: from item `from` to item `to` with Right, then Return.
  void Pick(int from, int to) {
    for (int k = from; k != to; k = k % 10 + 1) Type(scr::kbRight);
    Type(scr::kbEnter);
  }
  void Banner() {
    At([] {
      EXPECT_EQ(WindowText(21, 10, 40), "     HALVO OPTION 384PC PROGRAMMER      ") << ScreenDump();
      EXPECT_EQ(WindowText(37, 12, 14), "  Mondo Ver.  ");
      EXPECT_EQ(WindowText(51, 12, 10), " 7/11/1997");
    });
    Type(scr::kbEnter);
  }
  // The banner, then the radio type chosen with `radioKey` from the first.
  void StartWithRadio(std::uint16_t radioKey) {
    Banner();
    Type(radioKey);
    Type(scr::kbEnter);
  }
  // eprom.bin as the EPROM of the simulated card, with the golden image g: a 27C512 holds the
  // transceiver's half (pattern bytes from `seed`) in front of it. Returns what the file holds.
  Bytes ChipWithGoldenImage(const golden::Golden& g, std::uint32_t seed) {
    Bytes chip = g.image;
    if (!golden::Is32K(g.model)) {
      chip = Pattern(32768, seed);
      chip.insert(chip.end(), g.image.begin(), g.image.end());
    }
    WriteFile("eprom.bin", chip);
    UseSimulationFile("eprom.bin");
    ResetCardDriver();
    return chip;
  }
  void HolderPicture() {
    At([] { EXPECT_EQ(WindowText(26, 23, 25), " Hit Return when ready.. ") << ScreenDump(); });
    Type(scr::kbEnter);
  }
  // The EPROM Information screen of READ EPROM with `later` programming dates listed.
  void ExpectInformation(const golden::Golden& g, int later) {
    At([this, &g, later] {
      EXPECT_EQ(WindowText(30, 4, 20), " EPROM Information. ") << ScreenDump();
      const std::string title = golden::GoldenIdent(g.model).texts[2];
      EXPECT_EQ(WindowText(29, 8, title.size()), title);
      EXPECT_EQ(WindowText(10, 14, 20), "Channels were progra");
      for (int i = 1; i <= later; ++i)
        EXPECT_EQ(WindowText(25, 14 + i, 4), (i < 10 ? " " : "") + std::to_string(i) + "  ") << i;
      EXPECT_EQ(WindowText(25, 15 + later, 4), "    ");
    });
    TypeText("k");
  }
  // From the banner: READ EPROM of the chip holding g, then PROGRAM EPROM (12.5 volts for a
  // 27C256) up to Return at the holder screen.
  void ReadThenProgram(const RadioCase& c, const golden::Golden& g) {
    ASSERT_NO_FATAL_FAILURE(StartWithRadio(c.radioKey));
    Pick(1, 3);  // READ EPROM
    HolderPicture();
    ExpectInformation(g, 1);
    Pick(3, 4);  // PROGRAM EPROM
    if (golden::Is32K(c.model)) {
      At([] { EXPECT_TRUE(OnScreen("SELECT EPROM PROG. VOLTAGE")) << ScreenDump(); });
      Type(scr::kbEnter);
    }
    HolderPicture();
  }
};

TEST_F(PromcardRunTest, ReadProgramReadAgainThroughTheSimulatedCard) {
  for (const RadioCase& c : kRadioCases) {
    SCOPED_TRACE(c.name);
    keys_->clearScript();
    const golden::Golden g = golden::GoldenFor(c.model);
    const bool whole64 = !golden::Is32K(c.model);
    const Bytes chip = ChipWithGoldenImage(g, 52);
    promcore::ImageLoaded = promcore::ImageVerified = false;

    ASSERT_NO_FATAL_FAILURE(ReadThenProgram(c, g));
    At([this] {
      EXPECT_EQ(WindowText(10, 11, 36), "Programming Completed Successfully !") << ScreenDump();
    });
    TypeText("\r");
    Pick(4, 3);  // READ EPROM: the chip again, with the new date
    HolderPicture();
    ExpectInformation(g, 2);
    Pick(3, 10);  // EXIT PROGRAM
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(keys_->pending(), 0u);
    ioport::closeDefaultBus();

    const Bytes now = ReadFile("eprom.bin");
    ASSERT_EQ(now.size(), chip.size());
    const Bytes image(now.end() - 32768, now.end());
    if (whole64) {
      EXPECT_TRUE(std::equal(now.begin(), now.begin() + 32768, chip.begin()));
    }
    EXPECT_NE(image, g.image);
    EXPECT_EQ(golden::WordSum(image), golden::ModelId(c.model));
    EXPECT_TRUE(image == Buffer());  // what the second READ EPROM took from the chip
    for (std::size_t i = 0; i < image.size(); ++i) ASSERT_EQ(image[i] & ~g.image[i], 0) << i;
    EXPECT_EQ(Files(), (std::vector<std::string>{"PROMCARD.EXE", "eprom.bin"}));
  }
}

// COPY EPROM with one simulated socket: the operator swaps the file for a blank one while the
// program asks for the destination EPROM, and the copy lands in the new file.
TEST_F(PromcardRunTest, CopyOntoABlankChipSwappedInAtTheDestinationPrompt) {
  for (const RadioCase& c : kRadioCases) {
    SCOPED_TRACE(c.name);
    keys_->clearScript();
    const golden::Golden g = golden::GoldenFor(c.model);
    const bool whole64 = !golden::Is32K(c.model);
    const Bytes source = ChipWithGoldenImage(g, 77);
    const Bytes blank(source.size(), 0xFF);

    ASSERT_NO_FATAL_FAILURE(StartWithRadio(c.radioKey));
    Pick(1, 6);  // COPY EPROM
    At([] { EXPECT_TRUE(OnScreen(" Insert source EPROM. ")) << ScreenDump(); });
    HolderPicture();
    if (!whole64) {
      At([] { EXPECT_TRUE(OnScreen("SELECT EPROM PROG. VOLTAGE")) << ScreenDump(); });
      Type(scr::kbEnter);
    }
    At([this, &blank] {
      EXPECT_TRUE(OnScreen(" Insert destination EPROM. ")) << ScreenDump();
      WriteFile("eprom.bin", blank);  // the source goes out, a blank chip comes in
    });
    HolderPicture();
    At([] { EXPECT_TRUE(OnScreen(" Copy Programmed Correctly ! ")) << ScreenDump(); });
    TypeText("n");
    At([] { EXPECT_TRUE(OnScreen("SELECT FUNCTION")) << ScreenDump(); });
    Type(scr::kbEsc);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(keys_->pending(), 0u);
    ioport::closeDefaultBus();
    EXPECT_TRUE(ReadFile("eprom.bin") == source);
  }
}

// A read-only EPROM file is a chip that cannot be written, whoever runs promcard: PROGRAM
// EPROM says why the simulated EPROM was not saved, the card's own verify fails, and the file
// keeps its bytes, its mode and its inode.
TEST_F(PromcardRunTest, ReadOnlyChipFileFailsItsVerifyAndStaysAsItWas) {
  for (const RadioCase& c : kRadioCases) {
    SCOPED_TRACE(c.name);
    keys_->clearScript();
    const golden::Golden g = golden::GoldenFor(c.model);
    const Bytes chip = ChipWithGoldenImage(g, 53);
    const std::string path = Host("eprom.bin");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    promcore::ImageLoaded = promcore::ImageVerified = false;

    ASSERT_NO_FATAL_FAILURE(ReadThenProgram(c, g));
    At([path] {
      EXPECT_TRUE(OnScreen("Simulated EPROM not saved: " + path + " is read-only")) << ScreenDump();
      EXPECT_TRUE(OnScreen("Hit return to continue...")) << ScreenDump();
    });
    TypeText("\r");
    At([] {
      EXPECT_TRUE(OnScreen("M: Comparison with EPROM failed !")) << ScreenDump();
      EXPECT_FALSE(OnScreen("Programming Completed Successfully !"));
    });
    TypeText("\r");
    At([] { EXPECT_TRUE(OnScreen("SELECT FUNCTION")) << ScreenDump(); });
    Type(scr::kbEsc);
    EXPECT_EQ(Run(), 0);  // nothing was left unsaved at the end
    EXPECT_EQ(keys_->pending(), 0u);
    ioport::closeDefaultBus();

    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0444u);
    EXPECT_TRUE(ReadFile("eprom.bin") == chip);
    EXPECT_EQ(Files(), (std::vector<std::string>{"PROMCARD.EXE", "eprom.bin"}));
    ::chmod(path.c_str(), 0644);
  }
}

TEST_F(PromcardRunTest, FailedSelfTestIsShownAndTheProgramCarriesOn) {
  struct Case {
    const char* name;
    bool moduleMissing;
    Bytes settings;  // mondo.384, empty: none
    std::string line;
    bool noCard;  // nothing answers at the base: the type selection fails too
  };
  const Case cases[] = {
      {"socket module missing", true, {}, "Mondotronics Hardware Error No. 7 192", false},
      {"card addressed at 308h", false, {0x08, 0x03}, "Mondotronics Hardware Error No. 7 2047", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    keys_->clearScript();
    ResetCardDriver();
    std::filesystem::remove(Host("mondo.384"));
    if (!c.settings.empty()) WriteFile("mondo.384", c.settings);
    card_.insert(simcard::Chip::C27C512, Pattern(65536, 3));
    card_.faults().moduleMissing = c.moduleMissing;
    std::fill(promcore::ImageBuffer, promcore::ImageBuffer + promcore::kImageBufferSize, 0x5A);

    At([&c] {
      EXPECT_EQ(WindowText(1, 2, c.line.size() + 1), c.line + " ") << ScreenDump();
      EXPECT_EQ(WindowText(1, 8, 36), "        push RETURN to continue ... ");
    });
    Type(scr::kbEnter);
    Banner();
    Type(scr::kbDown);
    Type(scr::kbEnter);  // 4633
    Pick(1, 3);          // READ EPROM: the driver has no buffer
    HolderPicture();
    if (c.noCard) {
      At([] { EXPECT_TRUE(OnScreen("M: Mondotronics HARDWARE ERROR : 8")) << ScreenDump(); });
      Type(scr::kbEnter);
    }
    At([] { EXPECT_TRUE(OnScreen("M: Invalid Function !")) << ScreenDump(); });
    Type(scr::kbEnter);
    At([] { EXPECT_TRUE(OnScreen("Failed to Read EPROM !")) << ScreenDump(); });
    Type(scr::kbEnter);
    At([] { EXPECT_TRUE(OnScreen("SELECT FUNCTION")) << ScreenDump(); });
    Type(scr::kbEsc);  // ends the program
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(keys_->pending(), 0u);
    EXPECT_FALSE(promcore::ImageLoaded);
    EXPECT_TRUE(std::all_of(promcore::ImageBuffer, promcore::ImageBuffer + promcore::kImageBufferSize,
                            [](std::uint8_t b) { return b == 0x5A; }));
  }
}

}  // namespace
}  // namespace mps1
