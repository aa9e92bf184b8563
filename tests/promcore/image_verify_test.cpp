/*
 * Runs VerifyEpromImage on images built by the golden helpers and compares the step it returns,
 * the globals it fills and the text it leaves on the screen. A return of 0 is a pass; 1 is a bad
 * header, 2 a wrong word sum, 3 a bad generation block and 4 a bad record chain. The model must be
 * selected before the check, since the expected sum and the messages depend on it. Tests that
 * expect a message box queue a key first, because the box waits for one. The last test calls the
 * generation block search directly.
 */
#include "promcore/image_verify.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "promcore/eprom_image.h"
#include "promcore/globals.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"
#include "sim/samples/golden_image.h"
#include "tests/promcore/golden/image_fixture.h"

namespace promcore {
namespace {

using golden::Golden;
using golden::Image;
using promcore_test::ImageFixture;

constexpr std::uint8_t kInverse = 0x70;

class VerifyTest : public ImageFixture {
 protected:
  // Starts with failed clear, since a set flag makes the verification skip its checks, and
  // requires the flag and the returned step to agree on every run.
  int Run(bool okBox = false) {
    bool failed = false;
    const int step = VerifyEpromImage(failed, okBox);
    EXPECT_EQ(failed, step != 0);
    return step;
  }
};

TEST_F(VerifyTest, EveryGoldenImagePassesAndTheWalkDescribesItsChain) {
  const struct {
    const char* what;
    Golden g;
  } cases[] = {
      {"4630", golden::Golden4630()},
      {"4630S", golden::GoldenFor(golden::k4630S)},
      {"4630B", golden::GoldenFor(golden::k4630B)},
      {"4633", golden::Golden4633()},
      {"4633S", golden::GoldenFor(golden::k4633S)},
      {"full history", golden::GoldenFullHistory()},
      {"501 channels", golden::GoldenManyChannels(golden::k4633, 501)},
      {"no general record", golden::GoldenNoGeneral()},
      {"nearly full", golden::GoldenNearlyFull(golden::k4633, 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UseModel(c.g.model);
    Load(c.g.image);
    ASSERT_EQ(Run(), 0) << ScreenDump();
    EXPECT_EQ(ImageChainStart, c.g.chainStart);
    EXPECT_EQ(ImageWriteAddress, c.g.endOfChain);
    EXPECT_EQ(LastRecordHeader, c.g.lastHeader);
    // The word sum of a sealed image is the model's own number, for example 4633h for a 4633, so
    // the sum also tells the models apart.
    EXPECT_EQ(ImageSum, golden::ModelId(c.g.model));
    // The end record is the last ChannelsRecord of the chain.
    const RecordDescriptor& chan = Descriptor(kChannelsRecord);
    EXPECT_TRUE(chan.present);
    EXPECT_EQ(chan.address, c.g.lastHeader);
    EXPECT_EQ(chan.itemSizePointer, golden::kChannelSizeAt);
    EXPECT_EQ(chan.itemSize, 16);
    EXPECT_EQ(chan.count, 1);
    const RecordDescriptor& hist = Descriptor(kHistoryRecord);
    EXPECT_TRUE(hist.present);
    EXPECT_EQ(hist.address, c.g.historyAt);
    EXPECT_EQ(hist.itemSize, golden::kHistorySlotSize);
    // The history count is a bit mask, not a number: each stamp in use clears one more low bit.
    // Three stamps give FFh << 3 = 7F8h, cut to F8h; none give FFh.
    EXPECT_EQ(hist.count, static_cast<std::uint8_t>(0xFF << c.g.stamps.size()));
    // A generalAt of 0 stands for an image without a general record, so its descriptor must stay
    // absent.
    EXPECT_EQ(Descriptor(kGeneralRecord).present, c.g.generalAt != 0);
    if (c.g.generalAt != 0) {
      EXPECT_EQ(Descriptor(kGeneralRecord).address, c.g.generalAt);
    }
    EXPECT_FALSE(Descriptor(kSelnacRecord).present);
  }
}

TEST_F(VerifyTest, DownwardSearchAndType50RecordsVerify) {
  golden::ChainImage ci(golden::k4633, 20, true);
  ci.IdentRec(golden::GoldenIdent(golden::k4633));
  ci.Type50Rec(3, 0x11);
  ci.HistoryRec({{1995, 6, 7, 8, 9, 10}});
  const std::uint16_t end = ci.EndRec();
  // Sealing comes after the last record, because bytes written later would change the word sum.
  ci.Seal();
  Load(ci.image());
  ASSERT_EQ(Run(), 0) << ScreenDump();
  EXPECT_EQ(ImageChainStart, ci.chainStart());
  EXPECT_EQ(LastRecordHeader, end);
  EXPECT_TRUE(Descriptor(kType50Record).present);
  EXPECT_EQ(Descriptor(kType50Record).count, 3);
  EXPECT_EQ(HeaderKind, 1);
  EXPECT_EQ(HeaderWord, 0x1234);
}

TEST_F(VerifyTest, SuccessBoxOnlyWhenAskedFor) {
  Load(golden::Golden4633().image);
  // The key is queued before the run because the success box waits for it; the pending count of 0
  // below shows that it was taken.
  AnyKey();
  ASSERT_EQ(Run(true), 0);
  EXPECT_EQ(WindowText(20, 11, 28), " EPROM Verified Correctly ! ");
  EXPECT_TRUE(SpanHasAttr(20, 11, 28, kInverse));
  EXPECT_EQ(WindowText(20, 12, 28), "  Hit any key to continue   ");
  EXPECT_EQ(keys_->pending(), 0u);

  // Wipes the first run's box, so that the blank row checked below proves the second run drew
  // none. No key is queued for that run.
  ClearScreen();
  ASSERT_EQ(Run(false), 0);
  EXPECT_EQ(WindowText(20, 11, 28), std::string(28, ' '));
  EXPECT_EQ(WindowText(22, 12, 22), " VERIFYING 4633 EPROM ");
  EXPECT_TRUE(SpanHasAttr(22, 12, 22, kInverse));
  EXPECT_EQ(WindowText(1, 1, 20), std::string(20, ' '));  // the title line is cleared at the end
}

TEST_F(VerifyTest, BrokenImagesFailAtTheirStep) {
  const Golden g = golden::Golden4633();
  // Adjusts the filler so the word sum is the model's number again. Without it a changed byte
  // would fail at step 2 and hide the later check under test.
  auto reseal = [&](Image& img) { golden::SealAt(img, g.fillerAt, golden::ModelId(g.model)); };
  // The format byte at 44 needs 001b in bits 5-3: 11h has 010b there and fails the header. 0Ah has
  // the right 001b but 010b in bits 2-0, also a header failure, while 08h with 000b there passes
  // the header and fails only at step 3. The two word sum cases are left unsealed on purpose.
  const struct {
    const char* what;
    std::function<void(Image&)> breakIt;
    int step;
  } cases[] = {
      {"header kind 3", [&](Image& i) { i[45] = 3; reseal(i); }, 1},
      {"format bits 5-3 not 001b", [&](Image& i) { i[44] = 0x11; reseal(i); }, 1},
      {"format bits 2-0 are 010b", [&](Image& i) { i[44] = 0x0A; reseal(i); }, 1},
      {"word sum one off", [&](Image& i) { i[30000] = 0xFE; }, 2},
      {"word sum of nothing", [&](Image& i) { i[g.fillerAt] ^= 0x01; }, 2},
      {"format bits 2-0 are 000b", [&](Image& i) { i[44] = 0x08; reseal(i); }, 3},
      {"generation block sum wrong", [&](Image& i) { i[48] ^= 0x01; reseal(i); }, 3},
      {"record of type 8",
       [&](Image& i) {
         i[g.responseAt] = 8;
         reseal(i);
       },
       4},
      {"next field leaves the image",
       [&](Image& i) {
         // Next addresses are stored high byte first. 7FFDh is still inside the 32,768 bytes, but
         // only three bytes remain there, too few for a record header, whose count alone sits at
         // offset 5.
         i[g.lastHeader + 1] = 0x7F;
         i[g.lastHeader + 2] = 0xFD;
         reseal(i);
       },
       4},
      {"next field beyond 32 KB",
       [&](Image& i) {
         i[g.lastHeader + 1] = 0x90;
         i[g.lastHeader + 2] = 0x00;
         reseal(i);
       },
       4},
      {"chain loops back to its start",
       [&](Image& i) {
         // Each record in this loop is valid by itself, so the walk has to notice the loop or it
         // would never end.
         i[g.lastHeader + 1] = static_cast<std::uint8_t>(g.chainStart >> 8);
         i[g.lastHeader + 2] = static_cast<std::uint8_t>(g.chainStart & 0xFF);
         reseal(i);
       },
       4},
      {"chain points at itself",
       [&](Image& i) {
         i[g.lastHeader + 1] = static_cast<std::uint8_t>(g.lastHeader >> 8);
         i[g.lastHeader + 2] = static_cast<std::uint8_t>(g.lastHeader & 0xFF);
         reseal(i);
       },
       4},
      {"item-size pointer outside the image",
       [&](Image& i) {
         // Sets the high byte of the pointer, making it at least 8000h, the first address past the
         // image.
         i[g.identAt + 3] = 0x80;
         reseal(i);
       },
       4},
      {"record body past the image end",
       [&](Image& i) {
         // The end record claims 255 items of 255 bytes (the pointer names byte 0, FFh).
         i[g.lastHeader + 3] = 0x00;
         i[g.lastHeader + 4] = 0x00;
         // 255 times 255 is 65,025 bytes, nearly twice the image. The pointer itself is valid, so
         // only the length of the body can fail.
         i[g.lastHeader + 5] = 0xFF;
         reseal(i);
       },
       4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case breaks a fresh copy, so damage does not add up from one case to the next.
    Image img = g.image;
    c.breakIt(img);
    Load(img);
    ClearScreen();
    AnyKey();
    ASSERT_EQ(Run(), c.step) << ScreenDump();
    EXPECT_EQ(WindowText(1, 4, 26), "This is not an 4633 EPROM.");
    EXPECT_EQ(WindowText(1, 5, 34), "Retry with current eprom or insert");
    EXPECT_EQ(WindowText(1, 6, 24), "another 4633 CMOS EPROM.");
    EXPECT_EQ(WindowText(1, 8, 17), " Verify Error : " + std::to_string(c.step));
    EXPECT_EQ(WindowText(1, 9, 24), "       Hit a Key...     ");
    EXPECT_TRUE(SpanHasAttr(1, 9, 24, kInverse));
    EXPECT_EQ(keys_->pending(), 0u);
  }
}

TEST_F(VerifyTest, ReadyMadeBrokenImagesFailAtTheirStep) {
  for (int step = 1; step <= 4; ++step) {
    SCOPED_TRACE(step);
    Load(golden::Broken4633(step));
    ClearScreen();
    AnyKey();
    EXPECT_EQ(Run(), step);
  }
}

TEST_F(VerifyTest, ImageOfAnotherModelIsNamed) {
  // These images are intact but belong to a model other than the selected one. They pass the
  // header and fail at step 2, where the sum names the real model; 4630 and 4630S share one name
  // on the screen.
  const struct {
    golden::Model image;
    golden::Model selected;
    const char* named;
    const char* notThis;
  } cases[] = {
      {golden::k4633, golden::k4630, " This is an 4633 EPROM !",
       "This is not an 4630 EPROM. (It maybe a Pre-Issue 3.0 EPROM)"},
      {golden::k4630, golden::k4630B, " This is an 4630(S) EPROM !", "This is not an 4630B EPROM."},
      {golden::k4630B, golden::k4633S, " This is an 4630B EPROM !", "This is not an 4633S EPROM."},
      {golden::k4633S, golden::k4633, " This is an 4633S EPROM !", "This is not an 4633 EPROM."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    UseModel(c.selected);
    Load(golden::GoldenFor(c.image).image);
    ClearScreen();
    AnyKey();
    ASSERT_EQ(Run(), 2);
    const std::string named = c.named;
    EXPECT_EQ(WindowText(1, 3, named.size()), named);
    EXPECT_TRUE(SpanHasAttr(1, 3, named.size(), kInverse));
    const std::string notThis = c.notThis;
    EXPECT_EQ(WindowText(1, 4, notThis.size()), notThis);
    EXPECT_EQ(WindowText(1, 2, 28), " Hit < RETURN > to continue.");
  }
  // A sum that is no model's names none.
  UseModel(golden::k4633);
  Image img = golden::Golden4633().image;
  // Left unsealed, so the sum moves off 4633h and matches no model; the naming row must then stay
  // blank.
  img[31000] = 0x00;
  Load(img);
  ClearScreen();
  AnyKey();
  ASSERT_EQ(Run(), 2);
  EXPECT_EQ(WindowText(1, 3, 30), std::string(30, ' '));
}

TEST_F(VerifyTest, PreIssueAndBlankImagesFailTheHeaderOnEveryModel) {
  for (std::uint16_t base : {std::uint16_t{0}, std::uint16_t{0x4000}}) {
    for (int m = 0; m < 5; ++m) {
      SCOPED_TRACE(std::to_string(base) + " model " + std::to_string(m));
      // The cast relies on the five models being numbered 0 to 4, with 0 the 4630, whose longer
      // message is checked below.
      UseModel(static_cast<golden::Model>(m));
      Load(golden::GoldenPreIssue(base).image);
      ClearScreen();
      AnyKey();
      EXPECT_EQ(Run(), 1);
      if (m == 0) {
        EXPECT_EQ(WindowText(1, 4, 59),
                  "This is not an 4630 EPROM. (It maybe a Pre-Issue 3.0 EPROM)");
      }
    }
  }
  Load(Image(golden::kImageSize, 0xFF));
  // A blank image is 16,384 words of FFFFh. Each counts as -1 in 16 bits, so the sum is 65,536 -
  // 16,384 = 49,152, or C000h.
  EXPECT_EQ(ImageWordSum(), 0xC000);
  bool failed = false;
  ClearScreen();
  AnyKey();
  EXPECT_EQ(VerifyEpromImage(failed, false), 1);
}

TEST_F(VerifyTest, FailedOnEntryChecksNothing) {
  Load(golden::Golden4633().image);
  // An arbitrary marker: a verification that ran would overwrite it with the end of the chain.
  ImageWriteAddress = 1234;
  bool failed = true;
  WriteAt("TITLE", 1, 1, false);
  VerifyEpromImage(failed, true);
  EXPECT_TRUE(failed);
  EXPECT_EQ(ImageWriteAddress, 1234);
  // The title row is cleared even when the checks are skipped.
  EXPECT_EQ(WindowText(1, 1, 5), "     ");
}

TEST_F(VerifyTest, GenerationBlockIsTheFirstMatchInTheSearchDirection) {
  // Two blocks that both sum right: upward finds the lower one, downward the upper one.
  Image img(golden::kImageSize, 0xFF);
  img[43] = 4;
  // Four data bytes and their sum, high byte first: 1 + 2 + 3 + 4 = 10 = 000Ah.
  const std::uint8_t block[6] = {1, 2, 3, 4, 0x00, 0x0A};
  std::copy(block, block + 6, img.begin() + 100);
  std::copy(block, block + 6, img.begin() + 20000);
  Load(img);
  std::uint16_t start = 0;
  ASSERT_TRUE(FindGenerationBlock(4, false, start));
  // The search returns the address just past the block: 100 + 4 data bytes + 2 sum bytes.
  EXPECT_EQ(start, 106);
  ASSERT_TRUE(FindGenerationBlock(4, true, start));
  EXPECT_EQ(start, 20006);
  EXPECT_TRUE(TrySumAt(100, 4));
  // One byte later the data adds up to 2 + 3 + 4 + 0 = 9, but the next two bytes read 0AFFh.
  EXPECT_FALSE(TrySumAt(101, 4));
  // A run of FFh never matches.
  Load(Image(golden::kImageSize, 0xFF));
  // Even 255 bytes of FFh add up to only FE01h, so the sum can never equal the FFFFh stored after
  // them.
  EXPECT_FALSE(FindGenerationBlock(255, false, start));
  EXPECT_FALSE(FindGenerationBlock(1, true, start));
}

}  // namespace
}  // namespace promcore
