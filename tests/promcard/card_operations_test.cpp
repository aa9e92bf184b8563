// The card operations layer against the simulated card: reads and programming in the ranges
// of each EPROM type, whole-chip copies, the blank test, the driver's error texts with their
// wait for Return, and the start-up self-test with its hardware error screen.
#include "mps1/card_operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mps1/card_driver.h"
#include "platform/screen/keys.h"
#include "promcore/globals.h"
#include "promcore/screen_routines.h"
#include "tests/ma1000/support/hex_text.h"
#include "tests/promcard/card_fixture.h"

namespace mps1 {
namespace {

using promcard_test::Bytes;
using promser_test::Pattern;
using simcard::Chip;

// Puts a chip image into the simulated card, calls the operations and checks the result, the
// window text, the image buffer and the chip contents. The operations that return a bool answer
// true for failure. A Return has to be scripted before a call that will wait for it, and a pending
// count of 0 afterwards shows that it was taken. Reading and programming need the buffer handed to
// the driver first and an EPROM type selected; the chip is put in before either operation.
constexpr const char* kPrompt = "Hit return to continue...";

class CardOperationsTest : public promcard_test::CardFixture {
 protected:
  void SetUp() override {
    CardFixture::SetUp();
    // Leaves the cursor on row 1, which is why the tests expect the first message on row 2.
    promcore::ClearScreen();
  }
  // Types Return for a wait that must come; pending() tells whether it was taken.
  void TypeReturn() { Type(scr::kbEnter); }
  // The text of a window row from column 1, without the blanks behind it.
  static std::string Line(int row) {
    // On a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
    // empty string.
    std::string s = WindowRow(row);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
};

TEST_F(CardOperationsTest, ErrorTextsAndTheWaitForReturn) {
  struct Case {
    std::uint16_t code;
    std::string text;  // empty: no text line
    bool waits;
  };
  // Codes 20 and 31 have no text but still wait, while 32 and FFFFh do neither. Messages that
  // carry a number kept by the driver are tested separately below.
  const Case cases[] = {
      {1, "M: Invalid Function !", true},
      {2, "M: Reserved Mondo Error !", true},
      {3, "M: Reserved Mondo Error !", true},
      {4, "M: No EPROM selected !", true},
      {5, "M: End address too low !", true},
      {6, "M: EPROM address out of range !", true},
      {8, "M: Reserved Mondo Error : 8", true},
      {9, "M: Reserved Mondo Error : 9", true},
      {15, "M: Reserved Mondo Error : 15", true},
      {0x10, "M: Comparison with EPROM failed !", true},
      {0x11, "M: Blank Test of EPROM failed !", true},
      {0x13, "M: Over-Program of EPROM failed !", true},
      {20, "", true},
      {31, "", true},
      {32, "", false},
      {0xFFFF, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    promcore::ClearScreen();
    // A case that does not wait leaves its Return in the script, where it would upset the next
    // case's count.
    keys_->clearScript();
    TypeReturn();
    std::uint16_t code = c.code;
    ShowCardError(code);
    EXPECT_EQ(code, c.code);
    // The messages start on the line below the cursor's.
    int row = 2;
    if (!c.text.empty()) {
      // Reading one column more than the text proves that nothing follows it. The row advances
      // only when there is a text, so the prompt is expected on row 3 after a message but on row 2
      // for code 20.
      EXPECT_EQ(WindowText(1, row++, c.text.size() + 1), c.text + " ");
    }
    if (c.waits) {
      EXPECT_EQ(WindowText(1, row, 26), std::string(kPrompt) + " ") << ScreenDump();
      EXPECT_EQ(keys_->pending(), 0u);
    } else {
      EXPECT_TRUE(WindowEmptyFrom(1)) << ScreenDump();
      // One typed Return counts as two pending entries, so 2 means that none of it was consumed.
      EXPECT_EQ(keys_->pending(), 2u);  // the Return is still there
    }
  }
}

TEST_F(CardOperationsTest, ProgramFailureNamesTheAddressTheDriverKept) {
  Bytes chip(32768, 0xFF);
  chip[1234] = 0x00;
  card_.insert(Chip::C27C256, chip);
  std::uint16_t failAddr = 0;
  CardSelectEprom(CardType32K12V);
  // Nothing is programmed here: the failing blank test makes the driver remember address 1234.
  // ShowCardError receives only the code, so the address in its text has to come from the driver.
  ASSERT_TRUE(CardBlankTest(failAddr, 0, 0x7FFF, false));
  ASSERT_EQ(failAddr, 1234);
  TypeReturn();
  std::uint16_t code = CardProgramFailed;
  ShowCardError(code);
  EXPECT_EQ(WindowText(1, 2, 36), "M: Program EPROM Failed : Addr>1234 ") << ScreenDump();
  EXPECT_EQ(WindowText(1, 3, 25), kPrompt);
  EXPECT_EQ(keys_->pending(), 0u);
}

TEST_F(CardOperationsTest, SelfTestResultsShownWithDisplay) {
  // The socket module missing: error word 00C0h.
  card_.faults().moduleMissing = true;
  // Without display the call only returns the code and leaves the error word in the driver, for
  // ShowCardError to print below in decimal: 00C0h is 128 + 64 = 192.
  ASSERT_EQ(CardCall(0, 0, 0, CardFnSelfTest, false), CardHardwareError);
  TypeReturn();
  std::uint16_t code = CardHardwareError;
  ShowCardError(code);
  EXPECT_EQ(code, CardHardwareError);
  EXPECT_EQ(WindowText(1, 2, 37), "M: Mondotronics HARDWARE ERROR : 192 ") << ScreenDump();
  EXPECT_EQ(Line(3), "Probable missing socket module or bad connection to module.");
  EXPECT_EQ(WindowText(1, 4, 25), kPrompt);
  EXPECT_EQ(keys_->pending(), 0u);

  // A stopped timebase (error word 0008h): no word about the module.
  promcore::ClearScreen();
  card_.faults().moduleMissing = false;
  card_.faults().timebaseStuck = 0;
  // The EPROM type goes in the function argument, so selecting a type can report a hardware error
  // too, not just the self-test.
  ASSERT_EQ(CardCall(0, 0, 0, CardType32K12V, false), CardHardwareError);
  TypeReturn();
  code = CardHardwareError;
  ShowCardError(code);
  EXPECT_EQ(WindowText(1, 2, 35), "M: Mondotronics HARDWARE ERROR : 8 ") << ScreenDump();
  EXPECT_EQ(WindowText(1, 3, 25), kPrompt);
  EXPECT_EQ(keys_->pending(), 0u);
}

TEST_F(CardOperationsTest, SocketDataErrorAloneIsAcceptedSilently) {
  // An EPROM full of 00h in the socket: only the socket's data lines fail (0400h).
  card_.insert(Chip::C27C256, Bytes(32768, 0x00));
  // The same condition is an error when the display is off. It becomes 0 only in the call with
  // display, so a caller that passes false has to deal with this code itself.
  ASSERT_EQ(CardCall(0, 0, 0, CardFnSelfTest, false), CardHardwareError);
  // Passed to the display: accepted, nothing shown, no wait.
  EXPECT_EQ(CardCall(0, 0, 0, CardFnSelfTest, true), 0);
  EXPECT_TRUE(WindowEmptyFrom(1)) << ScreenDump();
  EXPECT_EQ(keys_->pending(), 0u);
}

TEST_F(CardOperationsTest, CardCallShowsOnlyWhenAsked) {
  // No Return is scripted yet, so this call must come back without waiting.
  EXPECT_EQ(CardCall(0, 0, 0, 0x99, false), CardInvalidFunction);
  EXPECT_TRUE(WindowEmptyFrom(1));
  TypeReturn();
  EXPECT_EQ(CardCall(0, 0, 0, 0x99, true), CardInvalidFunction);
  EXPECT_EQ(WindowText(1, 2, 21), "M: Invalid Function !");
  EXPECT_EQ(keys_->pending(), 0u);
}

TEST_F(CardOperationsTest, ReadImageTakesTheImageHalfOfEachChip) {
  // Without the buffer handed over the driver refuses to read, as the failing hardware check below
  // shows.
  HandOverBuffer();
  struct Case {
    Chip chip;
    std::uint16_t type;
    std::size_t from;  // chip address of buffer offset 0
  };
  // For the 64 KB chip only the upper half is the image: chip address 8000h lands at buffer offset
  // 0 and FFFFh at 7FFFh.
  for (const Case c : {Case{Chip::C27C256, CardType32K12V, 0}, Case{Chip::C27C256, CardType32K21V, 0},
                       Case{Chip::C27C512, CardType64K, 0x8000}}) {
    SCOPED_TRACE(c.type);
    // The filler marks bytes the read does not write, so both a short read and one that runs past
    // 32 KB would show.
    std::fill(promcore::ImageBuffer, promcore::ImageBuffer + promcore::kImageBufferSize, 0x5A);
    const Bytes chip = Pattern(simcard::chipSize(c.chip), c.type);
    card_.insert(c.chip, chip);
    CardSelectEprom(c.type);
    EXPECT_FALSE(CardReadImage(c.type));
    EXPECT_TRUE(Buffer() == Bytes(chip.begin() + static_cast<long>(c.from),
                                  chip.begin() + static_cast<long>(c.from) + 32768));
    // The rest of the buffer is not touched.
    EXPECT_TRUE(std::all_of(promcore::ImageBuffer + 32768,
                            promcore::ImageBuffer + promcore::kImageBufferSize,
                            [](std::uint8_t b) { return b == 0x5A; }));
    EXPECT_TRUE(WindowEmptyFrom(1));
  }
}

TEST_F(CardOperationsTest, ProgramAndVerifyWritesTheImageRange) {
  HandOverBuffer();
  struct Case {
    Chip chip;
    std::uint16_t type;
    std::size_t at;
  };
  for (const Case c : {Case{Chip::C27C256, CardType32K12V, 0}, Case{Chip::C27C256, CardType32K21V, 0},
                       Case{Chip::C27C512, CardType64K, 0x8000}}) {
    SCOPED_TRACE(c.type);
    // A 64 KB chip whose lower half holds the transceiver's own data.
    Bytes chip(simcard::chipSize(c.chip), 0xFF);
    const Bytes lower = Pattern(32768, 70);
    // Only the 64 KB case has a half that programming must leave alone; a 32 KB chip is all image.
    if (c.at) std::copy(lower.begin(), lower.end(), chip.begin());
    card_.insert(c.chip, chip);
    // The seed differs from the lower half's 70 and changes with the type, so an image written to
    // the wrong half or left from another case would not match.
    const Bytes image = Pattern(32768, 71 + c.type);
    FillBuffer(image);
    promcore::ClearScreen();
    CardSelectEprom(c.type);
    EXPECT_FALSE(CardProgramAndVerify(c.type));
    // Both progress texts are 23 characters wide at the same place, so the verify text covers the
    // programming one completely and is what remains at the end.
    EXPECT_EQ(WindowText(30, 12, 23), " Verifying   EPROM...  ");
    EXPECT_EQ(WindowAttr(30, 12), promcore::kInverseAttr);
    const Bytes& now = card_.contents();
    EXPECT_TRUE(Bytes(now.begin() + static_cast<long>(c.at),
                      now.begin() + static_cast<long>(c.at) + 32768) == image);
    if (c.at) {
      EXPECT_TRUE(Bytes(now.begin(), now.begin() + 32768) == lower);
    }
    EXPECT_EQ(keys_->pending(), 0u);
  }
}

TEST_F(CardOperationsTest, FailedProgrammingShowsTheDriverTextAndSkipsTheVerify) {
  HandOverBuffer();
  card_.insertBlank(Chip::C27C256);
  card_.faults().neverPrograms.insert(0x0100);
  // The image is FFh except at 0100h, so on a blank chip that is the only byte that needs
  // programming, and it is the one that cannot take it.
  Bytes image(32768, 0xFF);
  image[0x0100] = 0x12;
  FillBuffer(image);
  TypeReturn();
  CardSelectEprom(CardType32K12V);
  EXPECT_TRUE(CardProgramAndVerify(CardType32K12V));
  // The programming text is still there because the verify, which would have replaced it, was not
  // reached. The error follows on the next row, 13.
  EXPECT_EQ(WindowText(30, 12, 23), " Programming EPROM...  ") << ScreenDump();
  EXPECT_EQ(WindowText(1, 13, 34), "M: Comparison with EPROM failed ! ");
  EXPECT_EQ(WindowText(1, 14, 25), kPrompt);
  EXPECT_FALSE(OnScreen("Verifying"));
  EXPECT_EQ(keys_->pending(), 0u);
}

TEST_F(CardOperationsTest, WholeChipCopyReadsAndProgramsTheWholeChip) {
  HandOverBuffer();
  struct Case {
    std::uint8_t radioType;
    Chip chip;
    std::uint16_t readType, programType;
  };
  for (const Case c : {Case{0, Chip::C27C256, CardType32K12V, CardType32K12V},
                       Case{1, Chip::C27C256, CardType32K12V, CardType32K21V},
                       Case{3, Chip::C27C512, CardType64K, CardType64K}}) {
    SCOPED_TRACE(int(c.radioType));
    // The copy calls take no type argument, so what chip they work on is set beforehand, through
    // RadioType and the selected EPROM type.
    promcore::RadioType = c.radioType;
    const std::size_t size = simcard::chipSize(c.chip);
    std::fill(promcore::ImageBuffer, promcore::ImageBuffer + promcore::kImageBufferSize, 0x5A);
    const Bytes source = Pattern(size, 80 + c.radioType);
    card_.insert(c.chip, source);
    CardSelectEprom(c.readType);
    EXPECT_FALSE(CardReadCopy());
    EXPECT_TRUE(Buffer(size) == source);
    // After a 32 KB chip the byte at offset 32768 must still hold the filler. A chip as large as
    // the buffer leaves no such byte, and the index would lie past its end.
    if (size < promcore::kImageBufferSize) {
      EXPECT_EQ(promcore::ImageBuffer[size], 0x5A);
    }

    // The buffer is not refilled, so what was just read from the source is programmed into the
    // blank chip, giving a full round trip.
    card_.insertBlank(c.chip);
    promcore::ClearScreen();
    CardSelectEprom(c.programType);
    EXPECT_FALSE(CardProgramCopy());
    // The programming text stays, unlike after CardProgramAndVerify, where the verify text takes
    // its place.
    EXPECT_EQ(WindowText(30, 12, 23), " Programming EPROM...  ");
    EXPECT_TRUE(card_.contents() == source);
  }
}

TEST_F(CardOperationsTest, BlankTestReportsTheFirstProgrammedByte) {
  Bytes chip(32768, 0xFF);
  card_.insert(Chip::C27C256, chip);
  CardSelectEprom(CardType32K12V);
  // A starting value other than 0 shows that a passing test sets the address to 0 and does not
  // just leave it alone.
  std::uint16_t failAddr = 0xABCD;
  EXPECT_FALSE(CardBlankTest(failAddr, 0, 0x7FFF, true));
  EXPECT_EQ(failAddr, 0);

  chip[5] = 0x00;
  card_.insert(Chip::C27C256, chip);
  EXPECT_TRUE(CardBlankTest(failAddr, 0, 0x7FFF, false));
  EXPECT_EQ(failAddr, 5);
  EXPECT_TRUE(WindowEmptyFrom(1));
  EXPECT_EQ(keys_->pending(), 0u);

  // Only the range asked for is tested.
  EXPECT_FALSE(CardBlankTest(failAddr, 6, 0x7FFF, false));

  // Typed only now, because this is the one call here that both fails and has the display on, and
  // so waits.
  TypeReturn();
  EXPECT_TRUE(CardBlankTest(failAddr, 0, 0x7FFF, true));
  EXPECT_EQ(WindowText(1, 2, 31), "M: Blank Test of EPROM failed !");
  EXPECT_EQ(keys_->pending(), 0u);
}

TEST_F(CardOperationsTest, PassingHardwareCheckHandsTheBufferOver) {
  // The chip full of 00h raises the socket data error, which the check must accept, so both
  // contents have to pass.
  for (const Bytes& chip : {Bytes(32768, 0xFF), Bytes(32768, 0x00)}) {
    SCOPED_TRACE(int(chip[0]));
    // Takes the driver back to its starting state, so that in the second round the buffer can only
    // come from that round's own check.
    ResetCardDriver();
    card_.insert(Chip::C27C256, chip);
    EXPECT_EQ(CardHardwareCheck(promcore::ImageBuffer), 0);
    EXPECT_TRUE(WindowEmptyFrom(1));
    EXPECT_EQ(keys_->pending(), 0u);
    // 5Ah occurs in neither chip, so the comparison below succeeds only if the read really filled
    // the buffer.
    std::fill(promcore::ImageBuffer, promcore::ImageBuffer + 32768, 0x5A);
    CardSelectEprom(CardType32K12V);
    EXPECT_FALSE(CardReadImage(CardType32K12V));
    EXPECT_TRUE(Buffer() == chip);
  }
}

TEST_F(CardOperationsTest, FailingHardwareCheckShowsTheErrorScreenAndWaits) {
  ioport::AbsentBus absent;
  struct Case {
    const char* name;
    bool moduleMissing;
    ioport::PortBus* bus;
    std::uint16_t port;
    std::string line;
  };
  // The number at the end of each line is the error word in decimal: 192 is 00C0h, the module
  // fault alone, and 2047 is 07FFh, all eleven low bits set, when nothing answers at the port. In
  // the last case the card stays at 300h while the driver looks for it at 308h.
  const Case cases[] = {
      {"socket module missing", true, nullptr, 0x300, "Mondotronics Hardware Error No. 7 192"},
      {"no card on the bus", false, &absent, 0x300, "Mondotronics Hardware Error No. 7 2047"},
      {"card at another base", false, nullptr, 0x308, "Mondotronics Hardware Error No. 7 2047"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCardDriver();
    promcore::ClearScreen();
    keys_->clearScript();
    card_.insertBlank(Chip::C27C256);
    card_.faults().moduleMissing = c.moduleMissing;
    std::unique_ptr<ioport::ScopedBus> other;
    // Puts the empty bus in front of the fixture's card for this case only; other.reset() below
    // ends that before the next one.
    if (c.bus) other = std::make_unique<ioport::ScopedBus>(*c.bus);
    promcore::CardPortBase = c.port;
    // The screen is checked from within the keyboard script, while CardInit waits, because it is
    // cleared again by the time CardInit returns. The check therefore has to be queued before the
    // Return.
    At([this, &c] {
      EXPECT_EQ(WindowText(1, 2, c.line.size() + 1), c.line + " ") << ScreenDump();
      EXPECT_EQ(WindowText(1, 3, 32), std::string(31, '=') + " ");
      EXPECT_EQ(WindowText(1, 4, 57), "1. Check that module is plugged in correctly to PC card. ");
      EXPECT_EQ(WindowText(1, 5, 46), "2. Check DIP switches on Mondotronics PC card ");
      EXPECT_EQ(WindowText(1, 6, 32), "   (refer Mondotronics manual). ");
      EXPECT_EQ(WindowText(1, 7, 40), std::string(40, ' '));
      EXPECT_EQ(WindowText(1, 8, 38), "        push RETURN to continue ...   ");
    });
    TypeReturn();
    CardInit(promcore::ImageBuffer);
    EXPECT_EQ(keys_->pending(), 0u);
    EXPECT_TRUE(WindowEmptyFrom(1)) << ScreenDump();
    other.reset();
    // With the fault gone, the refusal below does not come from the missing module.
    card_.faults().moduleMissing = false;

    // The driver has no buffer: the buffer operations are refused and the buffer is safe.
    std::fill(promcore::ImageBuffer, promcore::ImageBuffer + promcore::kImageBufferSize, 0x5A);
    EXPECT_EQ(CardCall(0, 0x7FFF, 0, CardFnRead, false), CardInvalidFunction);
    EXPECT_TRUE(std::all_of(promcore::ImageBuffer, promcore::ImageBuffer + promcore::kImageBufferSize,
                            [](std::uint8_t b) { return b == 0x5A; }));
  }
}

TEST_F(CardOperationsTest, CardInitAddressesTheCardAtTheSavedBase) {
  // The same simulated card as the fixture's, answering at another base.
  simcard::CardBus at310(card_, 0x310);
  ioport::ScopedBus scoped(at310);
  card_.insertBlank(Chip::C27C256);
  promcore::CardPortBase = 0x310;
  // No Return is scripted, so the check has to pass without waiting. The read below then shows
  // that the buffer was handed over and that the driver uses the base in CardPortBase.
  CardInit(promcore::ImageBuffer);
  EXPECT_TRUE(WindowEmptyFrom(1));
  EXPECT_EQ(keys_->pending(), 0u);
  CardSelectEprom(CardType32K12V);
  EXPECT_FALSE(CardReadImage(CardType32K12V));
  EXPECT_TRUE(Buffer() == Bytes(32768, 0xFF));
}

}  // namespace
}  // namespace mps1
