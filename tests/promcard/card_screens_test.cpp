// The card build's EPROM screens on the headless screen against the simulated card: the holder
// picture, the programming-voltage menu, READ EPROM, PROGRAM EPROM and COPY EPROM.
#include "mps1/card_screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "mps1/card_driver.h"
#include "platform/ioport/ioport.h"
#include "platform/screen/headless.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "promcore/globals.h"
#include "promcore/screen_routines.h"
#include "tests/ma1000/support/hex_text.h"
#include "tests/promcard/card_fixture.h"

namespace mps1 {
namespace {

using promcard_test::Bytes;
using promser_test::Pattern;
using simcard::Chip;

// In a text attribute the high digit is the background and the low digit the foreground, so 0x70
// is black on light grey.
constexpr std::uint8_t kInverse = 0x70;
constexpr std::uint8_t kLevel21V = 0x20;   // control A: 21 V programming level
constexpr std::uint8_t kLevel12V5 = 0x08;  // control A: 12.5 V programming level
constexpr std::uint8_t kSupplyOff = 0x80;  // control A: socket supply off

// The holder as the operator sees it.
const char* const kPicture[15] = {
    "╔══════════════════════╗", "║  █   MONDOTRONIC     ║", "║  ▌       MPS1        ║",
    "║  ▌┌─────┬───┬─────┐  ║", "║  ▀┤Pin 1└───┘     ├  ║", "║   ┤               ├  ║",
    "║   ┤   63-48XXX    ├  ║", "║   ┤               ├  ║", "║   ┤               ├  ║",
    "║   ┤               ├  ║", "║   ┤               ├  ║", "║   ┤               ├  ║",
    "║   ┤               ├  ║", "║   └───────────────┘  ║", "╚══════════════════════╝",
};

// Items of a two-item menu: 1 at column 1, 2 at column 21, both on window row 4.
int ItemColumn(int k) { return k == 1 ? 1 : 21; }

// The tests work as scripts: At queues a check and Type queues a key, and both wait until the
// screen routine called later in the test asks for keys. The script must be queued before that
// call, in the order in which the screens appear. At adds no key, so checks queued one after
// another look at the same wait.
class CardScreensTest : public promcard_test::CardFixture {
 protected:
  void SetUp() override {
    CardFixture::SetUp();
    promcore::ClearScreen();
  }

  static bool PictureShown() {
    // Index i is window row 7 + i, so the fifteen picture lines cover rows 7 to 21. The window
    // holds CP437 characters and the table UTF-8 text, hence the conversion before comparing.
    for (int i = 0; i < 15; ++i)
      if (scr::cp437ToUtf8(WindowText(26, 7 + i, 24)) != kPicture[i]) return false;
    return WindowText(26, 23, 25) == " Hit Return when ready.. ";
  }
  // The holder picture is up: check it (and what else `also` wants), then Return.
  void Picture(std::function<void()> also = {}) {
    // The check runs after Picture has returned, so `also` is captured by value; a reference to
    // the parameter would dangle by then.
    At([also] {
      EXPECT_TRUE(PictureShown()) << ScreenDump();
      if (also) also();
    });
    Type(scr::kbEnter);
  }
  static bool VoltageMenuShown() { return OnScreen("SELECT EPROM PROG. VOLTAGE"); }
  // The attribute of the item's first cell stands for the whole item.
  static bool Highlighted(int k) { return WindowAttr(ItemColumn(k), 4) == kInverse; }
  // The voltage menu is up with item 1 highlighted: choose item k.
  void Voltage(int k) {
    At([] {
      EXPECT_TRUE(VoltageMenuShown()) << ScreenDump();
      EXPECT_TRUE(Highlighted(1));
    });
    // The highlight starts on item 1, so item 2 needs one Right before Return. A menu that opened
    // on another item would be caught by the check above.
    if (k == 2) Type(scr::kbRight);
    Type(scr::kbEnter);
  }
  // This queues a check without a key. It looks at the wait that the next queued key answers, so
  // it belongs just before the screen that should appear in place of the menu.
  void NoVoltageMenu() {
    At([] { EXPECT_FALSE(VoltageMenuShown()) << ScreenDump(); });
  }
  // Every programming pulse had the level bit and not the other.
  bool PulsesAt(std::uint8_t level) const {
    const auto& p = card_.pulses();
    // all_of is true for an empty list, so the list must also be non-empty or a run without
    // programming would pass. Both level bits are masked before comparing: 0x28, with both set,
    // matches neither 0x20 nor 0x08.
    return !p.empty() && std::all_of(p.begin(), p.end(), [level](const simcard::Pulse& x) {
      return (x.controlA & (kLevel21V | kLevel12V5)) == level;
    });
  }
};

TEST_F(CardScreensTest, HolderPictureWaitsForReturnWithTheCursorOff) {
  At([] {
    EXPECT_EQ(WindowText(4, 4, 73),
              "Make sure EPROM is correctly inserted into the Mondotronic \"MPS1\" holder ");
    EXPECT_EQ(WindowText(4, 5, 16), "as shown below. ");
    EXPECT_EQ(WindowAttr(4, 4), 0x0F);
    EXPECT_TRUE(PictureShown()) << ScreenDump();
    for (int row = 7; row <= 21; ++row) EXPECT_TRUE(SpanHasAttr(26, row, 24, kInverse)) << row;
    EXPECT_TRUE(SpanHasAttr(26, 23, 25, kInverse));
    EXPECT_FALSE(scr::screen().cursorVisible());
  });
  Type(scr::kbEnter);
  ShowHolderPicture();
  // Nothing pending means the routine went through the whole script. Without this test, queued
  // checks that were not reached would go unnoticed.
  EXPECT_EQ(keys_->pending(), 0u);
  EXPECT_TRUE(WindowEmptyFrom(1)) << ScreenDump();
  EXPECT_TRUE(scr::screen().cursorVisible());
}

TEST_F(CardScreensTest, VoltageMenuMustProduceAChoice) {
  struct Case {
    const char* name;
    std::uint16_t first;
    std::vector<std::uint16_t> keys;
    std::uint16_t result;
  };
  // The first number is the item highlighted on opening, the last the expected choice. Esc does
  // not leave the menu and drops the opening highlight: starting on 2, Esc then Return gives 1,
  // not 2.
  const Case cases[] = {
      {"Return on the first item", 1, {scr::kbEnter}, 1},
      {"the second item", 1, {scr::kbRight, scr::kbEnter}, 2},
      {"highlight starts on the second", 2, {scr::kbEnter}, 2},
      {"Esc shows the menu again on item 1", 2, {scr::kbEsc, scr::kbEnter}, 1},
      {"Esc twice, then the second", 1, {scr::kbEsc, scr::kbEsc, scr::kbRight, scr::kbEnter}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    keys_->clearScript();
    // Capturing c by reference works here because SelectProgVoltage runs the check within the same
    // pass of the loop.
    At([&c] {
      EXPECT_TRUE(VoltageMenuShown()) << ScreenDump();
      EXPECT_TRUE(OnScreen(" [ 12.5 volts    ]"));
      EXPECT_TRUE(OnScreen(" [ 21 volts      ]"));
      EXPECT_TRUE(Highlighted(c.first));
    });
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      // After an Esc the menu is up again, so its state is checked before the next key is queued.
      // For Esc, Esc, Right, Return the extra check comes before the second Esc and before Right,
      // but not before Return.
      if (i > 0 && c.keys[i - 1] == scr::kbEsc) {
        At([] {
          EXPECT_TRUE(VoltageMenuShown());
          EXPECT_TRUE(Highlighted(1)) << ScreenDump();
        });
      }
      Type(c.keys[i]);
    }
    // The argument goes both ways: it brings in the item to highlight first and takes back the
    // item chosen.
    std::uint16_t choice = c.first;
    SelectProgVoltage(choice);
    EXPECT_EQ(choice, c.result);
    EXPECT_EQ(keys_->pending(), 0u);
  }
}

TEST_F(CardScreensTest, VoltageMenuHelpLines) {
  At([] {
    EXPECT_TRUE(OnScreen("Programming voltage used is 12.5 volts.")) << ScreenDump();
    EXPECT_TRUE(OnScreen("Suitable for - NMC27C256, MBM27C256A"));
  });
  // The help text follows the highlight, so moving to the second item changes it before Return is
  // pressed.
  Type(scr::kbRight);
  At([] { EXPECT_TRUE(OnScreen("Programming voltage used is 21 volts.")) << ScreenDump(); });
  Type(scr::kbEnter);
  std::uint16_t choice = 1;
  SelectProgVoltage(choice);
  EXPECT_EQ(choice, 2);
}

TEST_F(CardScreensTest, ReadEpromReadsTheChipAtEveryCall) {
  HandOverBuffer();
  struct Case {
    std::uint8_t radioType;
    Chip chip;
    // Offset in the chip where the 32K image starts: 0 for a 27C256, and 0x8000, the upper half,
    // for a 27C512.
    std::size_t from;
  };
  for (const Case c : {Case{0, Chip::C27C256, 0}, Case{2, Chip::C27C512, 0x8000}}) {
    SCOPED_TRACE(int(c.radioType));
    promcore::RadioType = c.radioType;
    promcore::ImageLoaded = false;
    for (std::uint32_t seed : {1u, 2u}) {  // twice in a row: the second read sees the new chip
      // The pattern seeds are 1 and 2 for the first case and 3 and 4 for the second, so an image
      // left over from an earlier read is not taken for the new one.
      const Bytes chip = Pattern(simcard::chipSize(c.chip), seed + c.radioType);
      card_.insert(c.chip, chip);
      Picture();
      // Starts as the opposite of the expected result, so the routine has to set it.
      bool ok = false;
      ReadEpromViaCard(ok, false);
      EXPECT_TRUE(ok);
      EXPECT_EQ(WindowText(30, 12, 17), " Reading EPROM ! ") << ScreenDump();
      EXPECT_FALSE(PictureShown());
      EXPECT_TRUE(promcore::ImageLoaded);
      EXPECT_EQ(keys_->pending(), 0u);
      EXPECT_TRUE(Buffer() == Bytes(chip.begin() + static_cast<long>(c.from),
                                    chip.begin() + static_cast<long>(c.from) + 32768));
    }
  }
}

TEST_F(CardScreensTest, FailedReadAfterAFailedSelfTestLeavesTheBufferAlone) {
  // No buffer was handed over: the driver refuses, the buffer stays as it was.
  card_.insert(Chip::C27C256, Pattern(32768, 5));
  // Set beforehand to show that a failed read clears the flag, even though the bytes in the buffer
  // stay.
  promcore::ImageLoaded = true;
  const Bytes before = Buffer(promcore::kImageBufferSize);
  Picture();
  // Two messages follow each other, each with its own Return: first the driver's text, then the
  // screen's report that the read failed.
  At([] {
    EXPECT_EQ(WindowText(30, 12, 17), " Reading EPROM ! ");
    EXPECT_EQ(WindowText(1, 13, 22), "M: Invalid Function ! ") << ScreenDump();
    EXPECT_EQ(WindowText(1, 14, 25), "Hit return to continue...");
  });
  Type(scr::kbEnter);
  At([] {
    EXPECT_TRUE(OnScreen("Failed to Read EPROM !")) << ScreenDump();
    EXPECT_TRUE(OnScreen("hit return to continue..."));
  });
  Type(scr::kbEnter);
  bool ok = true;
  ReadEpromViaCard(ok, true);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(promcore::ImageLoaded);
  EXPECT_EQ(keys_->pending(), 0u);
  EXPECT_TRUE(Buffer(promcore::kImageBufferSize) == before);
}

TEST_F(CardScreensTest, ProgramEpromOfA32KModelAsksForTheVoltage) {
  HandOverBuffer();
  struct Case {
    std::uint8_t radioType;
    int item;
    std::uint8_t level;
  };
  // Both cases use a 32K chip and differ in the menu item, which decides the level expected in the
  // pulses: item 1 gives 0x08, item 2 gives 0x20.
  for (const Case c : {Case{0, 1, kLevel12V5}, Case{1, 2, kLevel21V}}) {
    SCOPED_TRACE(c.item);
    promcore::RadioType = c.radioType;
    card_.insertBlank(Chip::C27C256);
    // The pulse log must start empty for each case; 12.5 V pulses left from the first would make
    // the 21 V check of the second fail.
    card_.clearPulses();
    const Bytes image = Pattern(32768, 40 + c.item);
    FillBuffer(image);
    Voltage(c.item);
    // The socket is powered before the operator inserts the EPROM.
    Picture([this] { EXPECT_EQ(card_.controlA() & kSupplyOff, 0); });
    // This flag reports failure, the reverse of the `ok` of ReadEpromViaCard, so true is the value
    // that success must change.
    bool failed = true;
    ProgramEpromViaCard(failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(keys_->pending(), 0u);
    EXPECT_TRUE(card_.contents() == image);
    EXPECT_TRUE(PulsesAt(c.level));
    EXPECT_EQ(WindowText(30, 12, 23), " Verifying   EPROM...  ");
  }
}

TEST_F(CardScreensTest, ProgramEpromOfA64KModelWritesTheUpperHalfOnly) {
  HandOverBuffer();
  promcore::RadioType = 3;
  // The upper half is left erased (0xFF) for programming, while the lower half gets a pattern that
  // must survive.
  Bytes chip(65536, 0xFF);
  const Bytes lower = Pattern(32768, 60);
  std::copy(lower.begin(), lower.end(), chip.begin());
  card_.insert(Chip::C27C512, chip);
  const Bytes image = Pattern(32768, 61);
  FillBuffer(image);
  NoVoltageMenu();
  Picture();
  bool failed = true;
  ProgramEpromViaCard(failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(keys_->pending(), 0u);
  EXPECT_TRUE(Bytes(card_.contents().begin(), card_.contents().begin() + 32768) == lower);
  EXPECT_TRUE(Bytes(card_.contents().begin() + 32768, card_.contents().end()) == image);
  // Comparing contents would not reveal a pulse that leaves a byte unchanged, so the addresses are
  // checked too. ASSERT stops at the first wrong one instead of reporting thousands.
  for (const auto& p : card_.pulses()) ASSERT_GE(p.address, 0x8000u);
}

TEST_F(CardScreensTest, ProgramEpromFailureShowsTheDriverText) {
  HandOverBuffer();
  promcore::RadioType = 3;
  card_.insertBlank(Chip::C27C512);
  // Chip address 0x8010 is image offset 0x10, as the image goes to the upper half. The image is
  // all zeros, so this byte needs programming; an image byte of 0xFF would match the erased cell
  // and hide the fault.
  card_.faults().neverPrograms.insert(0x8010);
  FillBuffer(Bytes(32768, 0x00));
  Picture();
  At([] {
    EXPECT_EQ(WindowText(1, 13, 33), "M: Comparison with EPROM failed !") << ScreenDump();
  });
  Type(scr::kbEnter);
  bool failed = false;
  ProgramEpromViaCard(failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(keys_->pending(), 0u);
}

// Each copy test starts with a full, known buffer and both image flags set, so that
// ExpectImageKept can tell whether the copy disturbed them.
class CardCopyTest : public CardScreensTest {
 protected:
  void SetUp() override {
    CardScreensTest::SetUp();
    HandOverBuffer();
    // The pattern covers the whole buffer, not just a 32K image, because a 64K chip is copied too.
    held_ = Pattern(promcore::kImageBufferSize, 99);
    FillBuffer(held_);
    promcore::ImageLoaded = true;
    promcore::ImageVerified = true;
  }
  // The picture for the source or a destination; `swap` runs there (the operator's hands).
  void Insert(const char* prompt, std::function<void()> swap) {
    const std::string p = prompt;
    // The swap runs during the wait, before the queued Return is taken, so the new chip is in the
    // socket when the routine carries on. The prompt is held as a string of its own because the
    // check runs later.
    Picture([p, swap] {
      EXPECT_EQ(WindowText(30, 2, p.size()), p) << ScreenDump();
      if (swap) swap();
    });
  }
  void Destination(std::function<void()> swap) { Insert(" Insert destination EPROM. ", swap); }
  void Programmed(char answer) {
    At([] {
      EXPECT_EQ(WindowText(25, 11, 29), " Copy Programmed Correctly ! ") << ScreenDump();
      EXPECT_TRUE(OnScreen("Do you wish to make another copy of the same EPROM (Y/N) ? "));
    });
    TypeText(std::string(1, answer));
  }
  void CopyFailed() {
    At([] {
      EXPECT_EQ(WindowText(10, 11, 41), " Copy Failed.  Hit return to continue... ") << ScreenDump();
    });
    Type(scr::kbEnter);
  }
  void NotBlank(char answer) {
    At([] {
      EXPECT_EQ(WindowText(30, 12, 28), "     EPROM  NOT  Blank !    ") << ScreenDump();
      EXPECT_EQ(WindowText(30, 13, 28), " (T)ry another or (A)bort ? ");
    });
    TypeText(std::string(1, answer));
  }
  // The copy leaves the image that was in the buffer, and its flags, as they were.
  void ExpectImageKept() {
    EXPECT_TRUE(Buffer(promcore::kImageBufferSize) == held_);
    EXPECT_TRUE(promcore::ImageLoaded);
    EXPECT_TRUE(promcore::ImageVerified);
  }
  Bytes held_;
};

TEST_F(CardCopyTest, CopiesOneSourceOntoSeveralBlankEproms) {
  promcore::RadioType = 0;
  const Bytes source = Pattern(32768, 7);
  card_.insert(Chip::C27C256, source);
  std::vector<Bytes> copies;
  Insert(" Insert source EPROM. ", {});
  Voltage(1);
  Destination([this] { card_.insertBlank(Chip::C27C256); });
  Programmed('y');
  Voltage(2);  // asked once per cycle
  // The first copy must be saved before the blank chip replaces it in the socket. Clearing the
  // pulses here limits the later voltage check to the second copy.
  Destination([this, &copies] {
    copies.push_back(card_.contents());
    card_.insertBlank(Chip::C27C256);
    card_.clearPulses();
  });
  Programmed('n');
  CopyEpromViaCard();
  EXPECT_EQ(keys_->pending(), 0u);
  // The last copy is still in the socket when the routine returns.
  copies.push_back(card_.contents());
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_TRUE(copies[0] == source);
  EXPECT_TRUE(copies[1] == source);
  EXPECT_TRUE(PulsesAt(kLevel21V));  // the second copy at the voltage chosen for it
  ExpectImageKept();
}

TEST_F(CardCopyTest, NotBlankDestinationAsksTryOrAbort) {
  promcore::RadioType = 0;
  const Bytes source = Pattern(32768, 8);
  Bytes used(32768, 0xFF);
  used[0x7FFF] = 0x7F;  // the last byte counts too
  card_.insert(Chip::C27C256, source);
  Insert(" Insert source EPROM. ", {});
  Voltage(1);
  Destination([this, &used] { card_.insert(Chip::C27C256, used); });
  // T leads back to the destination picture; neither the source nor the voltage is asked for
  // again.
  NotBlank('t');
  Destination([this] { card_.insertBlank(Chip::C27C256); });
  Programmed('N');
  CopyEpromViaCard();
  EXPECT_EQ(keys_->pending(), 0u);
  EXPECT_TRUE(card_.contents() == source);
  ExpectImageKept();
}

TEST_F(CardCopyTest, AbortAtANotBlankDestinationFailsTheCopy) {
  promcore::RadioType = 1;
  const Bytes used = Pattern(32768, 9);
  card_.insert(Chip::C27C256, Pattern(32768, 10));
  Insert(" Insert source EPROM. ", {});
  Voltage(1);
  Destination([this, &used] { card_.insert(Chip::C27C256, used); });
  NotBlank('a');
  CopyFailed();
  CopyEpromViaCard();
  EXPECT_EQ(keys_->pending(), 0u);
  EXPECT_TRUE(card_.contents() == used);  // not touched
  ExpectImageKept();
}

TEST_F(CardCopyTest, FailedProgrammingAsksForAnotherDestination) {
  promcore::RadioType = 3;
  const Bytes source = Pattern(65536, 11);
  card_.insert(Chip::C27C512, source);
  Insert(" Insert source EPROM. ", {});
  NoVoltageMenu();
  Destination([this] {
    card_.insertBlank(Chip::C27C512);
    // The address lies in the lower half, which a copy writes as well, whereas PROGRAM EPROM of
    // this model starts at 0x8000.
    card_.faults().neverPrograms.insert(0x0042);
  });
  At([] {
    EXPECT_TRUE(OnScreen("M: Comparison with EPROM failed !")) << ScreenDump();
  });
  Type(scr::kbEnter);
  // After the driver's message the routine returns to the destination prompt without a failure
  // screen, and the source need not be inserted again.
  Destination([this] {
    card_.faults().neverPrograms.clear();
    card_.insertBlank(Chip::C27C512);
  });
  Programmed('n');
  CopyEpromViaCard();
  EXPECT_EQ(keys_->pending(), 0u);
  EXPECT_TRUE(card_.contents() == source);  // all 65,536 bytes
  ExpectImageKept();
}

TEST_F(CardCopyTest, SourceThatCannotBeReadFailsAfterTheVoltageMenu) {
  // Takes back the buffer handed over in SetUp, so reading the source is refused.
  ResetCardDriver();  // as after a failed self-test: no buffer
  promcore::RadioType = 0;
  card_.insert(Chip::C27C256, Pattern(32768, 12));
  Insert(" Insert source EPROM. ", {});
  At([] { EXPECT_TRUE(OnScreen("M: Invalid Function !")) << ScreenDump(); });
  Type(scr::kbEnter);
  // The failed read does not end the copy at once: the voltage menu still comes, then the failure
  // screen, with no destination prompt in between. Unlike a failed READ EPROM, this leaves
  // ImageLoaded set.
  Voltage(1);
  CopyFailed();
  CopyEpromViaCard();
  EXPECT_EQ(keys_->pending(), 0u);
  ExpectImageKept();
}


// What the terminal was last sent, looked at while the card works (every 8192nd access): the
// status texts of the long card operations must be out there while the operations run.
struct ShownWhileTheCardWorks final : ioport::PortBus {
  ShownWhileTheCardWorks(ioport::PortBus& next, std::vector<std::string> texts)
      : next_(next), texts_(std::move(texts)) {}
  std::uint8_t in(std::uint16_t port) override {
    Look();
    return next_.in(port);
  }
  void out(std::uint16_t port, std::uint8_t value) override {
    Look();
    next_.out(port, value);
  }
  void endOfAccess() override { next_.endOfAccess(); }
  void Look() {
    // Reads and writes share one counter, and the first look comes at access 8192. Even at one
    // access per byte, a pass over 32,768 bytes gives four looks.
    if (++accesses_ % 8192 != 0) return;
    for (const auto& t : texts_)
      if (scr::headless()->contains(t)) seen.insert(t);
  }
  std::set<std::string> seen;

 private:
  ioport::PortBus& next_;
  std::vector<std::string> texts_;
  std::uint64_t accesses_ = 0;
};

TEST_F(CardCopyTest, StatusTextsReachTheTerminalWhileTheCardWorks) {
  const std::string reading = " Reading EPROM ! ", programming = " Programming EPROM...  ",
                    verifying = " Verifying   EPROM...  ", blank = " Blank Testing EPROM ! ";
  struct Case {
    const char* name;
    // Compared as an exact set, so a text seen but not listed fails the case just as a missing one
    // does.
    std::set<std::string> shown;
  };
  const Case cases[] = {
      {"READ EPROM", {reading}},
      {"PROGRAM EPROM", {programming, verifying}},
      {"COPY EPROM", {reading, blank, programming}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    keys_->clearScript();
    // Clears what the previous case left and sends the empty screen out, so that an old status
    // text is not counted for this operation.
    promcore::ClearScreen();
    scr::flush();
    promcore::RadioType = 3;
    // Few bytes to program: the long part of each operation is its pass over the chip.
    Bytes chip(65536, 0xFF);
    chip[0x8000] = 0x12;
    chip[0xFFFF] = 0x34;
    card_.insert(Chip::C27C512, chip);
    ShownWhileTheCardWorks watch(bus_, {reading, programming, verifying, blank});
    // Declared after `watch` and so destroyed before it, which keeps the watching bus alive for as
    // long as it is plugged in.
    ioport::ScopedBus scoped(watch);
    const std::string name = c.name;
    bool flag = false;
    if (name == "READ EPROM") {
      Picture();
      ReadEpromViaCard(flag, true);
    } else if (name == "PROGRAM EPROM") {
      // The chip filled above only supplies the image here: its upper half goes to the buffer and
      // a blank chip takes its place, leaving two bytes to program.
      card_.insertBlank(Chip::C27C512);
      FillBuffer(Bytes(chip.begin() + 0x8000, chip.end()));
      Picture();
      ProgramEpromViaCard(flag);
    } else {
      Insert(" Insert source EPROM. ", {});
      Destination([this] { card_.insertBlank(Chip::C27C512); });
      Programmed('n');
      CopyEpromViaCard();
    }
    EXPECT_EQ(keys_->pending(), 0u);
    EXPECT_EQ(watch.seen, c.shown);
  }
}

}  // namespace
}  // namespace mps1
