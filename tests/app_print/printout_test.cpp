// The channel list printout: the frequency column, the centred title lines and both layouts
// byte for byte, for both models.
#include "app/printout.h"

#include <cstring>

#include "print_fixture.h"

namespace {

using namespace printtest;

// Checks the printout formatter from its smallest pieces up to whole pages. The first tests call
// the frequency column and the title line directly; the others fill the channel store and pass a
// buffer through the fixture's format helper, which also checks the returned length. The expected
// pages come from the shared layout functions, so only the channel lines are spelled out here.
// DOMESTIC selects the model: unset or YES gives the 5720 columns, NO those of the 5860.
std::string kHz(std::uint16_t k, std::uint8_t h) {
  char buffer[16];
  // Filled with a visible character, so a terminator that was not written cannot go unnoticed.
  std::memset(buffer, 'x', sizeof buffer);
  formatKHz(buffer, k, h);
  EXPECT_EQ(buffer[9], '\0');
  return buffer;
}

TEST(FormatKHz, ColumnOfNineCharacters) {
  // A frequency takes a blank, five right-aligned digits and three places for the hundredths. 2182
  // and 5 give "  2182.05"; with no hundredths those three places stay blank.
  const struct { std::uint16_t kHz; std::uint8_t hundredths; const char* text; } cases[] = {
      {2182, 0, "  2182   "},  {2182, 5, "  2182.05"},  {12345, 50, " 12345.50"},
      {30000, 99, " 30000.99"}, {250, 1, "   250.01"},  {65534, 0, " 65534   "},
  };
  for (const auto& c : cases) EXPECT_EQ(kHz(c.kHz, c.hundredths), c.text) << c.kHz << "." << int(c.hundredths);
  // Hundredths that are no frequency never run past the column.
  EXPECT_EQ(kHz(2182, 255).size(), 9u);
}

TEST(CentreTitleLine, MarginAndCentredTitle) {
  char text[256] = {};
  std::uint16_t length = 0;
  centreTitleLine(text, kTitle.c_str(), length);
  EXPECT_EQ(std::string(text), std::string(23, ' ') + kTitle + "\n");
  // The title has 43 characters, so (70 - 43) / 2 gives 13 blanks after the margin of 10. With the
  // line feed that is 10 + 13 + 43 + 1 = 67.
  EXPECT_EQ(length, 67);
  // A second line follows the first; a 70-character title gets no extra blanks, an empty one 35.
  centreTitleLine(text, std::string(70, 'T').c_str(), length);
  EXPECT_EQ(std::string(text + 67), kMargin + std::string(70, 'T') + "\n");
  EXPECT_EQ(length, 67 + 81);
  // The length is also the place where the next line goes, so zero starts again at the front of
  // the buffer. The new terminator cuts off the older text behind it.
  length = 0;
  centreTitleLine(text, "", length);
  EXPECT_EQ(std::string(text), std::string(45, ' ') + "\n");
}

class PrintoutTest : public PrintTest {
 protected:
  std::string format(const Ident& id, bool comments, bool card, std::uint16_t roomIn = 32000) {
    // At least one element is needed even for no room, so that the untouched first character can
    // be checked.
    std::vector<char> buffer(roomIn > 0 ? roomIn : 1, 'x');
    // The room goes in as the size of the buffer and comes back as the length of the text, 0 if
    // the printout was refused.
    std::uint16_t room = roomIn;
    formatPrintout(buffer.data(), room, 0, id.fileName.c_str(), id.fileComment.c_str(), id.serial.c_str(),
                   id.order.c_str(), id.callSign.c_str(), comments, card);
    // No room: nothing is written at all.
    if (roomIn == 0) {
      EXPECT_EQ(room, 0);
      EXPECT_EQ(buffer[0], 'x');
      return "";
    }
    const std::string text(buffer.data());
    EXPECT_EQ(room, text.size());
    return text;
  }
  // Three channels: a whole frequency, an inhibited one with its own Rx, and hundredths on
  // both; an empty slot between them.
  void threeChannels() {
    putChannel(0, 1, {2182, 0}, kNoFrequency, "U", "E", "S", "Distress");
    // No Tx frequency prints as "Inhibit", while no Rx frequency, as in slot 0, leaves that column
    // blank.
    putChannel(2, 12, kNoFrequency, {12000, 0}, "L", "", "", "Listen only");
    putChannel(3, 3, {4125, 50}, {4125, 5}, "LU", "", "S", "");
  }
};

TEST_F(PrintoutTest, StandardLayoutOfModel5720) {
  ScopedEnv domestic("DOMESTIC", nullptr);
  threeChannels();
  const Ident id{"A1234", "ORD-77", "VK2XYZ", "BOAT", "The fishing fleet"};
  const std::vector<std::string> lines = {
      " 1   2182                  E   S   Distress",
      "12  Inhibit  12000                Listen only",
      " 3   4125.50   4125.05         S   ",
  };
  // This model prints the emergency mark and not the sideband; the 5860 does the reverse with the
  // same channels.
  EXPECT_EQ(format(id, true, false), standardPrintout(id, kHeader5720, lines));
}

TEST_F(PrintoutTest, StandardLayoutOfModel5860WithoutComments) {
  ScopedEnv domestic("DOMESTIC", "NO");
  threeChannels();
  const Ident id{"", "", "", "", ""};
  const std::vector<std::string> lines = {
      " 1   2182                  U   S   ",
      "12  Inhibit  12000        L       ",
      " 3   4125.50   4125.05    LU   S   ",
  };
  // Without comments the lines still keep their blanks up to the comment column, 35 characters in
  // all.
  EXPECT_EQ(format(id, false, false), standardPrintout(id, kHeader5860, lines));
}

TEST_F(PrintoutTest, CardLayoutOfBothModels) {
  threeChannels();
  const Ident id{"", "ORD-77", "VK2XYZ", "BOAT", "ignored"};
  {
    ScopedEnv domestic("DOMESTIC", "YES");
    const std::vector<std::string> lines = {
        " 1   2182                  E   S   Distress",
        "12  Inhibit  12000                Listen only",
        " 3   4125.50   4125.05         S   ",
    };
    EXPECT_EQ(format(id, true, true), cardPrintout(id, kHeader5720, lines));
  }
  {
    ScopedEnv domestic("DOMESTIC", "NO");
    const std::vector<std::string> lines = {
        " 1   2182                  U   S   ",
        "12  Inhibit  12000        L       ",
        " 3   4125.50   4125.05    LU   S   ",
    };
    EXPECT_EQ(format(id, false, true), cardPrintout(id, kHeader5860, lines));
  }
}

TEST_F(PrintoutTest, EmptyListAndSkippedSlots) {
  ScopedEnv domestic("DOMESTIC", nullptr);
  const Ident id{"S", "O", "C", "F", "K"};
  EXPECT_EQ(format(id, true, false), standardPrintout(id, kHeader5720, {}));
  // An inhibited channel without its own Rx frequency has nothing to print.
  putChannel(4, 7, kNoFrequency, kNoFrequency, "", "E", "S", "gone");
  EXPECT_EQ(format(id, true, false), standardPrintout(id, kHeader5720, {}));
}

TEST_F(PrintoutTest, TheMainListAfterASwap) {
  ScopedEnv domestic("DOMESTIC", nullptr);
  putChannel(0, 9, {6215, 0}, kNoFrequency, "", "", "", "");
  // The formatter is asked for list 0, which now means the other, cleared list.
  ChannelStore::swapLists();
  // The list that was the main list is now the alternative one; list 0 is empty.
  EXPECT_EQ(format(Ident{}, true, false), standardPrintout(Ident{}, kHeader5720, {}));
  ChannelStore::swapLists();
  EXPECT_EQ(format(Ident{}, true, false), standardPrintout(Ident{}, kHeader5720, {" 9   6215                          "}));
}

TEST_F(PrintoutTest, RoomOfTheBuffer) {
  ScopedEnv domestic("DOMESTIC", nullptr);
  for (std::int16_t slot = 0; slot < kChannelsPerList; ++slot)
    putChannel(slot, std::int16_t(slot + 1), {29999, 99}, {29999, 99}, "LU", "E", "S", "nineteen characters");
  // 1656 characters of room are refused outright and 1657 are enough. A list that does not fit is
  // never cut short: the result is empty text with length 0.
  EXPECT_EQ(format(Ident{}, true, false, 1656), "");
  EXPECT_EQ(format(Ident{}, true, false, 0), "");
  const std::string full = format(Ident{}, true, false, 1657);
  EXPECT_FALSE(full.empty());
  EXPECT_EQ(full.back(), '\f');
  // The amount of spare room must not change the text.
  EXPECT_EQ(full, format(Ident{}, true, false, 32000));
}

}  // namespace
