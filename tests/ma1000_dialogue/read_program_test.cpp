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

// Cell attribute that the failure text and the programmer's own text are expected to carry.
constexpr std::uint8_t kInverse = 0x70;

// Drives reads and programmings of an EPROM through the promcore globals and compares the result
// in the simulated chip, the files and the image buffer. Keys and screen checks are queued before
// the call under test, because that call runs to its end without returning to the test. Where a
// test ends with keys_->pending() at 0, it proves that the program really stopped for the queued
// keys.
class ReadProgramTest : public ma1000_test::ProgrammerFixture {
 protected:
  // A copy, so a later change of the global buffer does not alter a value already taken.
  Bytes Image() const { return Bytes(promcore::ImageBuffer, promcore::ImageBuffer + promcore::kImageSize); }
  // Copies as many bytes as it is given, with no check against kImageSize; the tests here pass
  // 32768.
  void PutImage(const Bytes& image) { std::copy(image.begin(), image.end(), promcore::ImageBuffer); }
  // Queues the check of the failure screen and the key that leaves it, so it must come before the
  // call that fails. An empty text means that the heading for the programmer's message must be
  // absent, not merely that its text is blank.
  void ExpectFailureScreen(const std::string& programmerText) {
    // The text is captured by value: the check runs after this helper has returned, when a
    // temporary passed as the argument is gone.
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
    // The second argument differs between the cases (70 and 73), so that data left by the first
    // read is not what the second one expects.
    const Bytes eprom = Pattern(c.epromSize, 70 + c.radioType);
    std::copy(eprom.begin(), eprom.end(), device.eprom().begin());
    // The last 32768 bytes: the whole of a 32 KB chip, but only 8000 to FFFF of a 64 KB one. Both
    // the data file and the image are compared with this, so a read leaves a 32 KB eprom.dat even
    // for the large chip.
    const Bytes expected(eprom.end() - 32768, eprom.end());
    promcore::ImageSourceMode = 0;
    // Cleared for each case, so that finding it true afterwards shows that this read set it.
    promcore::ImageLoaded = false;
    bool ok = false;
    promcore::ReadEprom(ok, true);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(promcore::ImageLoaded);
    EXPECT_TRUE(promcore::EpromTypeSet);
    EXPECT_EQ(device.commands(), c.commands);
    EXPECT_TRUE(ReadFile("eprom.dat") == expected);
    EXPECT_TRUE(Image() == expected);
  }
}

TEST_F(ReadProgramTest, FailedReadShowsTheProgrammerTextAndKeepsTheDataFile) {
  // A data file from earlier, which the failed read must leave byte for byte as it was.
  const Bytes before = Pattern(32768, 3);
  WriteFile("eprom.dat", before);
  sim::Programmer& device = UseSimulator();
  device.setSignature("27C256");
  // The fault is keyed by the command it answers: "DS" still succeeds, "LB" gets the error, and
  // the expected commands show that no "R" follows.
  device.faults().errorReplies["LB"] = "EPROM MISSING";
  ExpectFailureScreen("'EPROM MISSING'");
  // Starts with the opposite of the expected result, so that a call that never sets it fails the
  // test.
  bool ok = true;
  ReadEpromViaProgrammer(ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(device.commands(), (Commands{"DS", "LB"}));
  EXPECT_EQ(ReadFile("eprom.dat"), before);
  EXPECT_EQ(keys_->pending(), 0u);
}

TEST_F(ReadProgramTest, ReadWithoutAProgrammerShowsOnlyTheResetRequest) {
  UseBarePort();
  // Nobody answers here, so the real sleep at each wait would only slow the test; with 0 the
  // time-outs pass on the virtual clock alone.
  serving_.waitUs = 0;
  ExpectFailureScreen("");
  bool ok = true;
  ReadEpromViaProgrammer(ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(Exists("eprom.dat"));
}

// The expected commands differ by the size of the chip and, at 64 KB, by the answer to "DB". A
// blank chip with a 64 KB data file gets the whole file from 0000; one that is not blank gets the
// image alone at 8000, because the lower half must keep what it holds.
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
    // Forgets the type that the case before may have left set; with it set the programmer would
    // not be asked "DS".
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
        // These bytes lie below 8000, outside the half selected before "DB". The case still
        // expects the not-blank road, so the check has to notice the lower half too.
        std::fill(eprom.begin(), eprom.begin() + 100, 0x00);
      } else {
        // Programming can only turn 1 bits into 0. The chip byte therefore keeps each 1 the image
        // needs and may add bit 0: an image byte of 24 hex gives 25 hex in the chip, which can
        // still become 24.
        for (std::size_t i = 0; i < 100; ++i) eprom[i] = static_cast<std::uint8_t>(image[i] | 0x01);
      }
    }
    std::copy(eprom.begin(), eprom.end(), device.eprom().begin());
    promcore::ProgramTargetMode = 0;
    bool failed = true;
    promcore::ProgramEpromFromImage(failed);
    EXPECT_FALSE(failed) << c.name << "\n" << ScreenDump();
    EXPECT_EQ(device.commands(), c.commands) << c.name;
    // The data file holds the image (the upper half of a 64 KB file).
    Bytes merged = dataFile;
    // Counting from the end serves both sizes: a 32 KB file is replaced completely, while a 64 KB
    // file keeps its first 32768 bytes.
    std::copy(image.begin(), image.end(), merged.end() - 32768);
    EXPECT_TRUE(ReadFile("eprom.dat") == merged) << c.name;
    // The expected chip starts from its contents before the run, so that a write outside the
    // intended half shows up as a difference.
    Bytes programmed = eprom;
    if (c.blank && c.epromSize == 65536) programmed = merged;
    else std::copy(image.begin(), image.end(), programmed.end() - 32768);
    EXPECT_TRUE(device.eprom() == programmed) << c.name;
    // The image travels through "tempy" only when it is sent alone; on the whole-file road
    // eprom.dat itself is the source, and "tempy" is not looked at.
    if (!(c.blank && c.epromSize == 65536)) {
      EXPECT_TRUE(ReadFile("tempy") == image) << c.name;
    }
    EXPECT_EQ(keys_->pending(), 0u);
  }
}

// Three programmings in a row, where each must choose its addresses anew: whole file, image alone
// over a chip already programmed, and image alone because the data file has no lower half to send.
TEST_F(ReadProgramTest, ImageOfA64KModelAlwaysLandsInTheUpperHalf) {
  promcore::RadioType = 3;
  sim::Programmer& device = UseSimulator(65536);
  device.setSignature("27C512");
  promcore::ProgramTargetMode = 0;
  // A data file of 64 KB and a blank EPROM: the whole file (addresses 0000 to FFFF).
  const Bytes lower = Pattern(32768, 90);
  Bytes dataFile = lower;
  // The upper half of the file is FF before the merge, so the first image found in the chip at
  // 8000 can only have come from the image buffer.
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
  // Only clears bits, in every third byte, so that the second image can be programmed over the
  // first without erasing: 5A hex becomes 0A.
  for (std::size_t i = 0; i < second.size(); i += 3) second[i] &= 0x0F;
  PutImage(second);
  // The simulator keeps adding to its list of commands; the count taken here separates those of
  // the next run.
  const std::size_t before = device.commands().size();
  promcore::ProgramEpromFromImage(failed);
  ASSERT_FALSE(failed) << ScreenDump();
  EXPECT_EQ(Commands(device.commands().begin() + static_cast<long>(before), device.commands().end()),
            (Commands{"DB", "I2 8000", "I5 7FFF", "W", "I9 N", "PB"}));
  EXPECT_TRUE(Bytes(device.eprom().begin(), device.eprom().begin() + 32768) == lower);
  EXPECT_TRUE(Bytes(device.eprom().begin() + 32768, device.eprom().end()) == second);

  // A data file of 32 KB (as a read through the MA1000 leaves it) and a blank EPROM: the
  // image alone, into the upper half.
  sim::Programmer& blank = UseSimulator(65536);
  blank.setSignature("27C512");
  promcore::EpromTypeSet = false;
  WriteFile("eprom.dat", Pattern(32768, 92));
  PutImage(first);
  promcore::ProgramEpromFromImage(failed);
  ASSERT_FALSE(failed) << ScreenDump();
  EXPECT_EQ(blank.commands(), (Commands{"DS", "I2 8000", "I5 7FFF", "DB", "I2 8000", "I5 7FFF", "W", "I9 N", "PB"}));
  // With a file of 32 KB there is nothing for the lower half, which must stay FF.
  EXPECT_TRUE(Bytes(blank.eprom().begin(), blank.eprom().begin() + 32768) == Bytes(32768, 0xFF));
  EXPECT_TRUE(Bytes(blank.eprom().begin() + 32768, blank.eprom().end()) == first);
}

TEST_F(ReadProgramTest, FailedProgrammingShowsTheTextAndAsksForTheTypeAgain) {
  promcore::RadioType = 0;
  sim::Programmer& device = UseSimulator();
  device.setSignature("27C256");
  // The error comes at "PB", the last command of the sequence, so everything before it has already
  // succeeded.
  device.faults().errorReplies["PB"] = "PROG FAIL AT 0000";
  WriteFile("eprom.dat", Pattern(32768, 1));
  PutImage(Pattern(32768, 2));
  ExpectFailureScreen("'PROG FAIL AT 0000'");
  bool failed = false;
  ProgramEpromThroughMA1000(failed);
  EXPECT_TRUE(failed);
  EXPECT_FALSE(promcore::EpromTypeSet);
  EXPECT_EQ(keys_->pending(), 0u);

  // With the type set the next run asks the programmer no "DS".
  device.faults().errorReplies.clear();
  // The failure cleared this flag, so it is set by hand to reach the run that skips the question
  // for the type.
  promcore::EpromTypeSet = true;
  const std::size_t before = device.commands().size();
  failed = true;
  ProgramEpromThroughMA1000(failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(Commands(device.commands().begin() + static_cast<long>(before), device.commands().end()),
            (Commands{"DB", "W", "I9 N", "PB"}));
}

// Runs the transfer of the image alone with both kinds of receiver and measures, in the
// simulator's log, how long the first block takes to follow "W".
TEST_F(ReadProgramTest, HalfImageAgreesOnTheCheckOfACrcReceiverWithoutWaiting) {
  struct Case {
    const char* name;
    std::uint8_t radioType;
    std::size_t epromSize;
    bool crc;
  } cases[] = {
      {"32 KB, CRC receiver", 0, 32768, true},
      {"32 KB, checksum receiver", 1, 32768, false},
      {"64 KB not blank, CRC receiver", 3, 65536, true},
  };
  for (const Case& c : cases) {
    promcore::RadioType = c.radioType;
    promcore::EpromTypeSet = true;
    sim::Programmer& device = UseSimulator(c.epromSize);
    device.faults().receiveWithCrc = c.crc;
    Bytes eprom(c.epromSize, 0xFF);
    eprom[0] = 0x00;  // not blank: the image alone goes, through "tempy"
    std::copy(eprom.begin(), eprom.end(), device.eprom().begin());
    Bytes image = Pattern(32768, 84);
    // A bit already at 0 cannot be programmed back to 1, so the image must agree with byte 0 of a
    // 32 KB chip. On the 64 KB chip this byte goes to 8000 and the match is not needed.
    image[0] = 0x00;  // what the chip already holds there
    PutImage(image);
    bool failed = true;
    ProgramEpromThroughMA1000(failed);
    EXPECT_FALSE(failed) << c.name << "\n" << ScreenDump();
    EXPECT_TRUE(Bytes(device.eprom().end() - 32768, device.eprom().end()) == image) << c.name;
    // From the line end of "W" to the first block: the receiver's first start character and
    // its next one, no ten-second wait for a start character that came before its time.
    const auto& log = device.log();
    std::uint64_t wAt = 0;
    std::uint64_t firstBlockAt = 0;
    // Starts at 1 because each step also looks at the entry before it.
    for (std::size_t i = 1; i < log.size(); ++i) {
      // Both bytes must come from the PC and stand next to each other in the log, so a "W" inside
      // another command or an echoed one does not count.
      if (log[i].fromPc && log[i].byte == '\r' && log[i - 1].fromPc && log[i - 1].byte == 'W') wAt = log[i].ms;
      // 01 is the byte that opens an XMODEM block. It counts only after the line end of "W" has
      // been found.
      if (wAt != 0 && log[i].fromPc && log[i].byte == 0x01) {
        firstBlockAt = log[i].ms;
        break;
      }
    }
    // Stays 0 if either the command or the block was not found; stopping here keeps the
    // subtraction below from wrapping round.
    ASSERT_NE(firstBlockAt, 0u) << c.name;
    EXPECT_LT(firstBlockAt - wAt, 3000u) << c.name;
  }
}

// The transfer itself breaks off here, so the screen must show the error of the send or receive
// routine and no programmer's message, not even the answer left from the blank check.
TEST_F(ReadProgramTest, FailedTransferShowsItsOwnErrorAndNoEarlierReply) {
  struct Case {
    const char* name;
    bool read;
    std::uint8_t radioType;
    std::size_t epromSize;
    int nakBlock;
    int cancelBlock;
    const char* error;
  } cases[] = {
      // Not blank: the blank check's "'NOT BLANK'" is no failure text of the send.
      {"send refused", false, 0, 32768, 1, 0, "Error in sfilexm check = 84"},
      {"send cancelled", false, 3, 65536, 0, 5, "Error in sfilexm check = 68"},
      {"receive cancelled", true, 0, 32768, 0, 5, "Error in rfilexm check = 67"},
  };
  for (const Case& c : cases) {
    promcore::RadioType = c.radioType;
    promcore::EpromTypeSet = true;
    sim::Programmer& device = UseSimulator(c.epromSize);
    device.setSignature(c.epromSize == 32768 ? "27C256" : "27C512");
    device.faults().nakBlock = c.nakBlock;
    // Far more refusals than a sender would repeat the block for, so the transfer ends by giving
    // up. It has an effect only where nakBlock names a block.
    device.faults().nakTimes = 1 << 30;
    device.faults().cancelBlock = c.cancelBlock;
    // One programmed byte makes the blank check answer that the chip is not blank, which puts an
    // earlier reply in the way of the send cases.
    device.eprom()[7] = 0x00;
    PutImage(Pattern(32768, 85));
    const std::string error = c.error;
    // The table row may be captured by reference, because the check runs during the call below,
    // while the table still exists.
    At([error, &c] {
      EXPECT_EQ(WindowText(12, 10, 45), " Reset MA1000, check cables and try again.   ") << c.name << "\n" << ScreenDump();
      EXPECT_EQ(WindowText(12, 8, error.size()), error) << c.name << "\n" << ScreenDump();
      EXPECT_FALSE(OnScreen("NOT BLANK")) << c.name;
      EXPECT_FALSE(OnScreen("MA1000 Error message :-")) << c.name;
    });
    TypeText(" ");
    bool ok = true;
    if (c.read) {
      ReadEpromViaProgrammer(ok);
    } else {
      bool failed = false;
      ProgramEpromThroughMA1000(failed);
      // Programming reports failure and reading reports success, so the result is turned round to
      // share one check.
      ok = !failed;
    }
    EXPECT_FALSE(ok) << c.name;
    EXPECT_EQ(keys_->pending(), 0u) << c.name;
  }
}

TEST_F(ReadProgramTest, ProgrammerTextStaysInItsFieldOnTheFailureScreen) {
  struct Case {
    const char* name;
    std::string error;
    std::string shown;  // from (2, 20)
  } cases[] = {
      // The programmer's reply: CR LF, the text between apostrophes, CR LF and its prompt.
      {"line ends", "PROG FAIL AT 0000", "'PROG FAIL AT 0000'+"},
      {"bell and tab inside", "BAD\a\tCHIP", "'BADCHIP'+"},
      // 78 characters collected: cut at the window's edge, nothing on the next row.
      {"longest reply", std::string(80, 'X'), "'" + std::string(75, 'X')},
  };
  for (const Case& c : cases) {
    promcore::RadioType = 0;
    promcore::EpromTypeSet = true;
    sim::Programmer& device = UseSimulator();
    device.faults().errorReplies["PB"] = c.error;
    PutImage(Pattern(32768, 2));
    const std::string shown = c.shown;
    // The count runs on through the cases, so each compares with its own start. An unchanged count
    // shows that the bell in the reply was not sounded.
    const int beeps = keys_->beeps();
    At([shown, beeps, this, &c] {
      EXPECT_EQ(WindowText(2, 19, 23), "MA1000 Error message :-") << c.name;
      // The rest of the field must be blank: the 20 characters of the first case are followed by
      // 56 spaces. The expected text may not exceed 76 characters, or this unsigned subtraction
      // would wrap.
      EXPECT_EQ(WindowText(2, 20, 76), shown + std::string(76 - shown.size(), ' ')) << c.name << "\n" << ScreenDump();
      EXPECT_EQ(WindowAttr(2, 20), kInverse) << c.name;
      // The rows below are checked from column 1, where text running over the edge would continue.
      EXPECT_EQ(WindowText(1, 21, 77), std::string(77, ' ')) << c.name << "\n" << ScreenDump();
      EXPECT_EQ(WindowText(1, 22, 77), std::string(77, ' ')) << c.name;
      EXPECT_EQ(keys_->beeps(), beeps) << c.name;
    });
    TypeText(" ");
    bool failed = false;
    ProgramEpromThroughMA1000(failed);
    EXPECT_TRUE(failed) << c.name;
    EXPECT_EQ(keys_->pending(), 0u) << c.name;
  }
}

// Leaving the menu counts as failed for the caller, but it is the operator's choice: no reset
// request appears, and nothing is sent after "DS".
TEST_F(ReadProgramTest, EscInTheTypeMenuEndsWithoutAFailureScreen) {
  promcore::RadioType = 0;
  sim::Programmer& device = UseSimulator();  // no signature: the menu comes
  PutImage(Pattern(32768, 2));
  Type(scr::kbEsc);
  bool failed = false;
  ProgramEpromThroughMA1000(failed);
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
  // The test does not fix how many keys the error report takes: four are queued, running out of
  // them does nothing, and the number left over is not checked.
  keys_->setExhaustedHandler([] {});
  for (int i = 0; i < 4; ++i) TypeText(" ");
  bool failed = false;
  promcore::ProgramEpromFromImage(failed);
  EXPECT_TRUE(failed);
  // Looks at the raw bytes rather than the commands, so that even an unfinished command line would
  // be noticed.
  EXPECT_TRUE(device.pcBytes().empty());
}

}  // namespace
}  // namespace ma1000
