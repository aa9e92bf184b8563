// Reading and programming an EPROM through the MA1000 against the simulated programmer: the
// commands in order, the image by XMODEM, the blank check's two roads on a 64 KB model, and
// the failure screens.
#include "ma1000/ma1000_read_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/screen/keys.h"
#include "promcore/eprom_device.h"
#include "promcore/globals.h"
#include "promcore/radio_types.h"
#include "tests/ma1000_dialogue/programmer_fixture.h"

namespace ma1000 {
namespace {

using promser_test::Bytes;
using promser_test::Pattern;
using Commands = std::vector<std::string>;

constexpr std::uint8_t kInverse = 0x70;

class ReadProgramTest : public ma1000_test::ProgrammerFixture {
 protected:
  // A copy of the whole image buffer, so later changes to the buffer do not reach it.
  Bytes Image() const { return Bytes(promcore::ImageBuffer, promcore::ImageBuffer + promcore::kImageSize); }
  // Copies as many bytes as it is given; the image must not be longer than kImageSize.
  void PutImage(const Bytes& image) { std::copy(image.begin(), image.end(), promcore::ImageBuffer); }
  // Queues the check and then the key that leaves the screen. An empty programmerText means that
  // the heading for the programmer's message must be absent too.
  void ExpectFailureScreen(const std::string& programmerText) {
    At([programmerText] {
      EXPECT_EQ(WindowText(12, 10, 45), " Reset MA1000, check cables and try again.   ") << ScreenDump();
      EXPECT_EQ(WindowAttr(12, 10), kInverse);
      EXPECT_EQ(WindowText(12, 11, 45), "           Hit a key to continue...          ");
      if (programmerText.empty()) {
        EXPECT_FALSE(OnScreen("MA1000 Error message :-"));
      } else {
        EXPECT_EQ(WindowText(2, 19, 23), "MA1000 Error message :-");
        EXPECT_TRUE(OnScreen(programmerText)) << ScreenDump();
      }
    });
    TypeText(" ");
  }
};

TEST_F(ReadProgramTest, ReadBringsTheEpromIntoTheDataFileAndTheImage) {
  struct Case {
    std::uint8_t radioType;
    std::size_t epromSize;
    Commands commands;
  } cases[] = {
      {0, 32768, {"DS", "LB", "R"}},
      // The upper half of a 27C512.
      {3, 65536, {"DS", "I2 8000", "I5 7FFF", "LB", "R"}},
  };
  for (const Case& c : cases) {
    promcore::RadioType = c.radioType;
    sim::Programmer& device = UseSimulator(c.epromSize);
    device.setSignature(c.epromSize == 32768 ? "27C256" : "27C512");
    // Each case has its own seed, 70 and 73, so data left from the first round cannot pass for
    // that of the second.
    const Bytes eprom = Pattern(c.epromSize, 70 + c.radioType);
    std::copy(eprom.begin(), eprom.end(), device.eprom().begin());
    // The last 32 KB: all of a 32 KB EPROM, addresses 8000 to FFFF of a 64 KB one.
    const Bytes expected(eprom.end() - 32768, eprom.end());
    promcore::ImageSourceMode = 0;
    promcore::ImageLoaded = false;
    bool ok = false;
    promcore::ReadEprom(ok, true);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(promcore::ImageLoaded);
    EXPECT_TRUE(promcore::EpromTypeSet);
    // The type flag is still set from the first round, yet the second begins with "DS" again: a
    // read asks for the type every time.
    EXPECT_EQ(device.commands(), c.commands);
    EXPECT_TRUE(ReadFile("eprom.dat") == expected);
    EXPECT_TRUE(Image() == expected);
  }
}

TEST_F(ReadProgramTest, FailedReadShowsTheProgrammerTextAndKeepsTheDataFile) {
  const Bytes before = Pattern(32768, 3);
  WriteFile("eprom.dat", before);
  sim::Programmer& device = UseSimulator();
  device.setSignature("27C256");
  device.faults().errorReplies["LB"] = "EPROM MISSING";
  // The apostrophes are part of what the programmer sends and are shown with the text.
  ExpectFailureScreen("'EPROM MISSING'");
  bool ok = true;
  ReadEpromViaProgrammer(ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(device.commands(), (Commands{"DS", "LB"}));
  // The error comes at "LB", before "R" starts the transfer, and the old data file must survive
  // byte for byte.
  EXPECT_EQ(ReadFile("eprom.dat"), before);
  EXPECT_EQ(keys_->pending(), 0u);
}

TEST_F(ReadProgramTest, ReadWithoutAProgrammerShowsOnlyTheResetRequest) {
  UseBarePort();
  // The time-outs run on the virtual clock and nobody answers, so no real time is needed.
  serving_.waitUs = 0;
  ExpectFailureScreen("");
  bool ok = true;
  ReadEpromViaProgrammer(ok);
  EXPECT_FALSE(ok);
  // A failed read must not leave an empty or partial data file behind.
  EXPECT_FALSE(Exists("eprom.dat"));
}

// "DB" is the blank check. On a 64 KB model its result picks the road: a blank EPROM gets the
// whole data file at 0000 to FFFF, any other gets the image alone at 8000. A 32 KB model sends the
// same commands either way.
TEST_F(ReadProgramTest, ProgrammingTakesTheRoadOfTheBlankCheck) {
  struct Case {
    const char* name;
    std::uint8_t radioType;
    std::size_t epromSize;
    bool blank;
    Commands commands;
  } cases[] = {
      {"32 KB blank", 0, 32768, true, {"DS", "DB", "W", "I9 N", "PB"}},
      {"32 KB not blank", 1, 32768, false, {"DS", "DB", "W", "I9 N", "PB"}},
      {"64 KB blank: the whole data file", 2, 65536, true,
       {"DS", "I2 8000", "I5 7FFF", "DB", "I2 0000", "I5 FFFF", "W", "I9 N", "PB"}},
      {"64 KB not blank: the image into the upper half", 4, 65536, false,
       {"DS", "I2 8000", "I5 7FFF", "DB", "I2 8000", "I5 7FFF", "W", "I9 N", "PB"}},
  };
  for (const Case& c : cases) {
    promcore::RadioType = c.radioType;
    // The round before leaves the type set, and "DS" would then be missing from the commands.
    promcore::EpromTypeSet = false;
    sim::Programmer& device = UseSimulator(c.epromSize);
    device.setSignature("27C512");
    const Bytes dataFile = Pattern(c.epromSize, 80);
    WriteFile("eprom.dat", dataFile);
    const Bytes image = Pattern(32768, 81);
    PutImage(image);
    Bytes eprom(c.epromSize, 0xFF);
    if (!c.blank) {
      // Bytes outside the image, or bits the image keeps set.
      if (c.epromSize == 65536) {
        // Zeros in the lower half make the EPROM not blank but lie outside the image, so
        // programming must leave them as they are.
        std::fill(eprom.begin(), eprom.begin() + 100, 0x00);
      } else {
        // Programming can clear bits but not set them. The old byte therefore keeps every bit the
        // image needs: 24 becomes 25, and clearing bit 0 gives 24 again.
        for (std::size_t i = 0; i < 100; ++i) eprom[i] = static_cast<std::uint8_t>(image[i] | 0x01);
      }
    }
    std::copy(eprom.begin(), eprom.end(), device.eprom().begin());
    promcore::ProgramTargetMode = 0;
    // Starts as a failure, so the call has to report success itself.
    bool failed = true;
    promcore::ProgramEpromFromImage(failed);
    EXPECT_FALSE(failed) << c.name << "\n" << ScreenDump();
    EXPECT_EQ(device.commands(), c.commands) << c.name;
    // The data file holds the image (the upper half of a 64 KB file).
    Bytes merged = dataFile;
    // Counted from the end, this is offset 0 in a 32 KB file and 8000 in a 64 KB one.
    std::copy(image.begin(), image.end(), merged.end() - 32768);
    EXPECT_TRUE(ReadFile("eprom.dat") == merged) << c.name;
    Bytes programmed = eprom;
    // The full send writes both halves from the data file; on the other road the bytes before the
    // image keep their old values.
    if (c.blank && c.epromSize == 65536) programmed = merged;
    else std::copy(image.begin(), image.end(), programmed.end() - 32768);
    EXPECT_TRUE(device.eprom() == programmed) << c.name;
    // When the image goes out alone it is sent from a file of its own, "tempy". On the full road
    // that file is not looked at.
    if (!(c.blank && c.epromSize == 65536)) {
      EXPECT_TRUE(ReadFile("tempy") == image) << c.name;
    }
    EXPECT_EQ(keys_->pending(), 0u);
  }
}

TEST_F(ReadProgramTest, ImageOfA64KModelAlwaysLandsInTheUpperHalf) {
  promcore::RadioType = 3;
  sim::Programmer& device = UseSimulator(65536);
  device.setSignature("27C512");
  promcore::ProgramTargetMode = 0;
  // A data file of 64 KB and a blank EPROM: the whole file (addresses 0000 to FFFF).
  const Bytes lower = Pattern(32768, 90);
  Bytes dataFile = lower;
  // The upper half is filled with FF as a placeholder; the merge has to replace it with the image.
  dataFile.resize(65536, 0xFF);
  WriteFile("eprom.dat", dataFile);
  const Bytes first = Pattern(32768, 91);
  PutImage(first);
  bool failed = true;
  promcore::ProgramEpromFromImage(failed);
  ASSERT_FALSE(failed) << ScreenDump();
  EXPECT_TRUE(Bytes(device.eprom().begin(), device.eprom().begin() + 32768) == lower);
  EXPECT_TRUE(Bytes(device.eprom().begin() + 32768, device.eprom().end()) == first);

  // The next programming (the EPROM is not blank now, the type is set): the image goes to
  // 8000 again, not to the 0000 the full send left in the programmer.
  Bytes second = first;
  // Clears the high half of every third byte, A7 to 07 for instance. Only clearing bits lets the
  // second image go over the first without erasing.
  for (std::size_t i = 0; i < second.size(); i += 3) second[i] &= 0x0F;
  PutImage(second);
  // The device is the same and its list keeps growing, so only the commands after this point are
  // compared.
  const std::size_t before = device.commands().size();
  promcore::ProgramEpromFromImage(failed);
  ASSERT_FALSE(failed) << ScreenDump();
  // With the type set there is no "DS". The addresses follow the blank check and are sent even
  // though the type step was skipped, which is what brings the image back to 8000.
  EXPECT_EQ(Commands(device.commands().begin() + static_cast<long>(before), device.commands().end()),
            (Commands{"DB", "I2 8000", "I5 7FFF", "W", "I9 N", "PB"}));
  EXPECT_TRUE(Bytes(device.eprom().begin(), device.eprom().begin() + 32768) == lower);
  EXPECT_TRUE(Bytes(device.eprom().begin() + 32768, device.eprom().end()) == second);

  // A data file of 32 KB (as a read through the MA1000 leaves it) and a blank EPROM: the
  // image alone, into the upper half.
  sim::Programmer& blank = UseSimulator(65536);
  // The simulator before this one is gone, so the name device must not be used from here on.
  blank.setSignature("27C512");
  promcore::EpromTypeSet = false;
  WriteFile("eprom.dat", Pattern(32768, 92));
  PutImage(first);
  promcore::ProgramEpromFromImage(failed);
  ASSERT_FALSE(failed) << ScreenDump();
  EXPECT_EQ(blank.commands(), (Commands{"DS", "I2 8000", "I5 7FFF", "DB", "I2 8000", "I5 7FFF", "W", "I9 N", "PB"}));
  // The lower half stays blank: a 32 KB data file has nothing to put there.
  EXPECT_TRUE(Bytes(blank.eprom().begin(), blank.eprom().begin() + 32768) == Bytes(32768, 0xFF));
  EXPECT_TRUE(Bytes(blank.eprom().begin() + 32768, blank.eprom().end()) == first);
}

TEST_F(ReadProgramTest, FailedProgrammingShowsTheTextAndAsksForTheTypeAgain) {
  promcore::RadioType = 0;
  sim::Programmer& device = UseSimulator();
  device.setSignature("27C256");
  device.faults().errorReplies["PB"] = "PROG FAIL AT 0000";
  WriteFile("eprom.dat", Pattern(32768, 1));
  PutImage(Pattern(32768, 2));
  ExpectFailureScreen("'PROG FAIL AT 0000'");
  bool failed = false;
  ProgramEpromThroughMA1000(failed);
  EXPECT_TRUE(failed);
  // A failed run clears the flag, so the next one would ask for the type again.
  EXPECT_FALSE(promcore::EpromTypeSet);
  EXPECT_EQ(keys_->pending(), 0u);

  // With the type set the next run asks the programmer no "DS".
  device.faults().errorReplies.clear();
  // Set by hand, since the failure above cleared it.
  promcore::EpromTypeSet = true;
  const std::size_t before = device.commands().size();
  failed = true;
  ProgramEpromThroughMA1000(failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(Commands(device.commands().begin() + static_cast<long>(before), device.commands().end()),
            (Commands{"DB", "W", "I9 N", "PB"}));
}

TEST_F(ReadProgramTest, EscInTheTypeMenuEndsWithoutAFailureScreen) {
  promcore::RadioType = 0;
  sim::Programmer& device = UseSimulator();  // no signature: the menu comes
  PutImage(Pattern(32768, 2));
  Type(scr::kbEsc);
  bool failed = false;
  ProgramEpromThroughMA1000(failed);
  // Giving up the menu counts as failed for the caller, but no failure screen comes and no key is
  // queued for one.
  EXPECT_TRUE(failed);
  EXPECT_EQ(device.commands(), (Commands{"DS"}));
  EXPECT_FALSE(OnScreen("Reset MA1000"));
  EXPECT_EQ(keys_->pending(), 0u);
}

TEST_F(ReadProgramTest, DataFileThatCannotBeWrittenIsNotProgrammed) {
  // No data file: the merge reports it and the programmer is not asked.
  sim::Programmer& device = UseSimulator();
  device.setSignature("27C256");
  PutImage(Pattern(32768, 2));
  promcore::ProgramTargetMode = 0;
  // How many keys the error messages take is not tested here: four spaces are offered, and the
  // handler that would fail the test on a further wait is replaced by an empty one.
  keys_->setExhaustedHandler([] {});
  for (int i = 0; i < 4; ++i) TypeText(" ");
  bool failed = false;
  promcore::ProgramEpromFromImage(failed);
  EXPECT_TRUE(failed);
  // Not one byte reached the programmer: the merge comes before anything is sent.
  EXPECT_TRUE(device.pcBytes().empty());
}

}  // namespace
}  // namespace ma1000
