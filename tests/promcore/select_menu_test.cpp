/*
 * Runs the two-column selection menu and the main menu built on it by scripting a whole session in
 * advance. Keys and At callbacks form one ordered queue, so a callback sees the screen as it
 * stands after the keys before it and ahead of the keys behind it. The menu call comes last in
 * each script, because it returns only on Return or Escape. The choice variable carries the
 * starting item in and the result out.
 */
#include "promcore/select_menu.h"

#include <gtest/gtest.h>

#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "promcore/globals.h"
#include "promcore/main_loop.h"
#include "promcore/screen_routines.h"
#include "tests/promcore/support/core_fixture.h"

namespace promcore {
namespace {

using promcore_test::CoreFixture;

constexpr std::uint8_t kNormal = 0x0F;
constexpr std::uint8_t kInverse = 0x70;

// Builds a menu of numbered items with one help line each. Padding to 17 characters before the
// closing bracket makes each text 18 long, one short of the 19-column slot in which it is drawn.
MenuRecord Menu(int items, std::uint8_t mode = kMenuSelect) {
  MenuRecord m;
  m.Mode = mode;
  m.Title = "TEST MENU ";
  for (int k = 1; k <= items; ++k) {
    std::string text = " [ ITEM " + std::to_string(k);
    text.resize(17, ' ');
    m.AddItem(text + "]", {"help of item " + std::to_string(k)});
  }
  return m;
}

// Items fill the screen row by row: odd numbers start at column 1, even ones at column 21. Item 2
// sits beside item 1 on row 4, and item 10 lands on row 8, since 11 / 2 is 5 in whole numbers,
// plus 3.
int ItemColumn(int k) { return k % 2 == 1 ? 1 : 21; }
int ItemRow(int k) { return (k + 1) / 2 + 3; }

class SelectMenuTest : public CoreFixture {
 protected:
  // All 19 cells of the slot must be inverse, including the blanks after the text.
  bool Highlighted(int k) { return SpanHasAttr(ItemColumn(k), ItemRow(k), 19, kInverse); }
  // This is not the opposite of Highlighted: a slot with only part of its cells restored fails
  // both checks.
  bool Plain(int k) { return SpanHasAttr(ItemColumn(k), ItemRow(k), 19, kNormal); }
};

TEST_F(SelectMenuTest, ArrowsWalkTheColumnsAndWrap) {
  const std::uint16_t U = scr::kbUp, D = scr::kbDown, L = scr::kbLeft, R = scr::kbRight;
  // Up and Down follow a column and continue in the other one, while Left and Right simply step
  // through the item numbers. With five items Down goes 1, 3, 5, 2, 4 and back to 1, and Right
  // goes from 5 to 1. An uneven count leaves the right column one item shorter, which is why Up
  // from 1 reaches 4 with five items but 6 with six.
  const struct {
    int items;
    int start;
    std::uint16_t key;
    int expected;
  } cases[] = {
      // One item: every arrow stays.
      {1, 1, U, 1}, {1, 1, D, 1}, {1, 1, L, 1}, {1, 1, R, 1},
      // Three items: 1 3 in the left column, 2 in the right.
      {3, 1, D, 3}, {3, 3, D, 2}, {3, 2, D, 1}, {3, 1, U, 2}, {3, 2, U, 3}, {3, 3, U, 1},
      {3, 3, R, 1}, {3, 1, L, 3}, {3, 2, R, 3},
      // Five items (the radio-type menu).
      {5, 3, D, 5}, {5, 5, D, 2}, {5, 4, D, 1}, {5, 1, U, 4}, {5, 2, U, 5}, {5, 5, U, 3},
      {5, 5, R, 1}, {5, 1, L, 5},
      // Six items: both columns of three.
      {6, 5, D, 2}, {6, 6, D, 1}, {6, 1, U, 6}, {6, 2, U, 5}, {6, 4, U, 2}, {6, 6, R, 1},
      // Ten items (the SELECT FUNCTION menu).
      {10, 9, D, 2}, {10, 10, D, 1}, {10, 1, U, 10}, {10, 2, U, 9}, {10, 10, R, 1},
      {10, 1, L, 10}, {10, 7, D, 9}, {10, 8, U, 6}, {10, 4, L, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.items << " items, from " << c.start << " key "
                                    << std::hex << c.key);
    MenuRecord m = Menu(c.items);
    std::uint16_t choice = static_cast<std::uint16_t>(c.start);
    Type(c.key);
    // Capturing by reference is enough here, because the callback runs inside the SelectMenu call
    // of the same pass, while the loop's variables still exist.
    At([&] {
      EXPECT_TRUE(Highlighted(c.expected));
      // When the arrow leads back to the same item, that item must stay highlighted, so the check
      // for a restored slot would contradict the one above.
      if (c.expected != c.start) {
        EXPECT_TRUE(Plain(c.start));
      }
    });
    Type(scr::kbEnter);
    SelectMenu(choice, m, 0);
    EXPECT_EQ(choice, c.expected);
  }
}

TEST_F(SelectMenuTest, LettersJumpToTheLastItemWithThatHotKey) {
  const struct {
    std::uint16_t key;
    int expected;
  } cases[] = {
      {'c', 7},   // CONFIGURATION, COPY EPROM, CHANNEL ENTRY: the last
      {'C', 7},
      {'p', 9},   // PROGRAM EPROM, PRINT CHANNELS
      {'e', 10},
      {'s', 1},
      {'z', 1},   // no item: the highlight stays
      {'P', 3},   // capital P is the Down arrow's code
      {'H', 10},  // Up
      {'M', 2},   // Right
      {'K', 10},  // Left
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << char(c.key));
    ClearScreen();
    std::uint16_t choice = 1;
    Type(scr::keyWordOf(static_cast<std::uint8_t>(c.key)));
    At([&] { EXPECT_TRUE(Highlighted(c.expected)); });  // the letter does not end the menu
    Type(scr::kbEnter);
    MainMenu(choice);
    EXPECT_EQ(choice, c.expected);
  }
}

TEST_F(SelectMenuTest, EscapeGivesTwelveInBothModes) {
  for (std::uint8_t mode : {std::uint8_t{kMenuSelect}, std::uint8_t{kMenuBrowse}}) {
    MenuRecord m = Menu(4, mode);
    std::uint16_t choice = 2;
    Type(scr::kbDown);
    // Down has moved the highlight from 2 to 4 by now, yet Escape returns neither number, so a
    // caller must test for kMenuEscape before using the result as an item.
    Type(scr::kbEsc);
    SelectMenu(choice, m, 0);
    EXPECT_EQ(choice, kMenuEscape);
  }
}

TEST_F(SelectMenuTest, KeysTypedBeforeTheMenuAreDiscarded) {
  MenuRecord m = Menu(6);
  std::uint16_t choice = 1;
  // Had these two survived, Down would have moved to item 3 and Return would have accepted it; the
  // result 1 shows that only the later Return counted.
  TypeAhead(scr::kbDown);
  TypeAhead(scr::kbEnter);
  Type(scr::kbEnter);
  SelectMenu(choice, m, 0);
  EXPECT_EQ(choice, 1);
}

TEST_F(SelectMenuTest, DrawsItemsTitleHelpAndPromptThenClearsOnExit) {
  MenuRecord m = Menu(3);
  m.Items[2] = " [ A LONGER ITEM TEXT THAN NINETEEN ]";
  // The extra lines are stored directly instead of through AddItem, so the count is raised by hand
  // to match them.
  m.HelpCount[3] = 3;
  m.HelpLines[3][2] = "second help line of item 3";
  m.HelpLines[3][3] = "third";
  for (int i = 0; i < 3; ++i) {
    // The count shown on the menu comes from this list; three inserted nodes give "Channels:3".
    ChannelNode* cur = WorkingList;
    InsertChannelNode(cur, 1);
  }
  std::uint16_t choice = 3;
  // No key stands before this callback, so it sees the menu exactly as first drawn.
  At([&] {
    EXPECT_EQ(WindowText(1, 1, 11), "TEST MENU  ");
    EXPECT_EQ(WindowText(1, 4, 19), " [ ITEM 1        ] ");
    EXPECT_EQ(WindowText(21, 4, 20), " [ A LONGER ITEM TE ");  // cut to 19
    EXPECT_EQ(WindowText(1, 5, 19), " [ ITEM 3        ] ");
    EXPECT_TRUE(Highlighted(3));  // the first choice shows at once, with its help
    EXPECT_TRUE(Plain(1));
    EXPECT_EQ(WindowText(2, 11, 11), "Channels:3 ");
    EXPECT_EQ(WindowText(1, 14, 17), " ITEM 3          ");
    // Help line n appears on row 14 + n, below the item's own text without its brackets on row 14.
    EXPECT_EQ(WindowText(2, 15, 14), "help of item 3");
    EXPECT_EQ(WindowText(2, 16, 26), "second help line of item 3");
    EXPECT_EQ(WindowText(2, 17, 5), "third");
    EXPECT_EQ(WindowText(1, 2, 37), " Use ARROWS & RETURN to select item. ");
    // The prompt is 36 characters long and ends at the full stop; the 37th character read above is
    // the blank cell after it.
    EXPECT_TRUE(SpanHasAttr(1, 2, 36, kInverse));
    EXPECT_FALSE(scr::screen().cursorVisible());
  });
  Type(scr::kbUp);  // to item 1, which has one help line: the others go
  At([&] {
    EXPECT_EQ(WindowText(1, 2, 36), std::string(36, ' '));  // the prompt went with the key
    EXPECT_EQ(WindowText(2, 14, 14), "ITEM 1        ");
    EXPECT_EQ(WindowText(2, 15, 14), "help of item 1");
    // Item 3 used rows 16 and 17, so moving to an item with less help has to blank the rows it
    // does not fill.
    EXPECT_EQ(WindowRow(16), std::string(77, ' '));
    EXPECT_EQ(WindowRow(17), std::string(77, ' '));
  });
  TypeText("5");  // no meaning: the prompt again
  At([&] {
    EXPECT_EQ(WindowText(1, 2, 36), " Use ARROWS & RETURN to select item.");
    EXPECT_TRUE(SpanHasAttr(1, 2, 36, kInverse));
  });
  Type(scr::kbEnter);
  SelectMenu(choice, m, 0);
  EXPECT_EQ(choice, 1);
  // The menu leaves an empty window and a visible cursor shape behind, so a caller has to draw
  // again whatever it had on the screen.
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(WindowRow(row), std::string(77, ' ')) << row;
  EXPECT_EQ(scr::screen().cursorShape(), 0x0408);
}

TEST_F(SelectMenuTest, BrowseModeHasItsOwnPrompt) {
  MenuRecord m = Menu(2, kMenuBrowse);
  std::uint16_t choice = 1;
  At([&] { EXPECT_EQ(WindowText(1, 2, 26), " Use ARROWS, ESCape exits "); });
  Type(scr::kbEsc);
  SelectMenu(choice, m, 0);
}

TEST_F(SelectMenuTest, BadgeNamesTheRadioType) {
  const struct {
    std::uint8_t badge;
    const char* text;
  } cases[] = {{0, " RADIO 4630 "},  {1, " RADIO 4630S "}, {2, " RADIO 4630B "},
               {3, " RADIO 4633 "},  {4, " RADIO 4633S "}, {5, nullptr}, {0xFF, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.badge));
    MenuRecord m = Menu(2);
    std::uint16_t choice = 1;
    At([&] {
      if (c.text != nullptr) {
        const std::string t = c.text;
        EXPECT_EQ(WindowText(64, 3, t.size()), t);
        EXPECT_TRUE(SpanHasAttr(64, 3, t.size(), kInverse));
      } else {
        // Thirteen is the width of the longest badge, such as the one for the 4630S.
        EXPECT_EQ(WindowText(64, 3, 13), std::string(13, ' '));
      }
    });
    Type(scr::kbEnter);
    SelectMenu(choice, m, c.badge);
  }
}

TEST_F(SelectMenuTest, ChannelCountIsRedrawnWithEveryMove) {
  MenuRecord m = Menu(2);
  std::uint16_t choice = 1;
  At([&] {
    EXPECT_EQ(WindowText(2, 11, 10), "Channels:0");
    ChannelNode* cur = WorkingList;
    // The nodes go in while the menu is already waiting, so the number on the screen stays 0 until
    // the next move draws it again.
    for (int i = 0; i < 12; ++i) InsertChannelNode(cur, 1);
  });
  Type(scr::kbRight);
  At([&] { EXPECT_EQ(WindowText(2, 11, 11), "Channels:12"); });
  Type(scr::kbEnter);
  SelectMenu(choice, m, 0);
}

class MainMenuTest : public CoreFixture {};

TEST_F(MainMenuTest, ItemsAndHelpOfEachRadioType) {
  const char* const kItems[10] = {" [ SELECT FILE   ]", " [ VERIFY EPROM  ]", " [ READ EPROM    ]",
                                  " [ PROGRAM EPROM ]", " [ CONFIGURATION ]", " [ COPY EPROM    ]",
                                  " [ CHANNEL ENTRY ]", " [ NEW FILE/RADIO]", " [ PRINT CHANNELS]",
                                  " [ EXIT PROGRAM  ]"};
  const struct {
    std::uint8_t type;
    const char* model;
    bool preIssueLines;
  } cases[] = {{0, "4630", true},   {1, "4630S", true}, {2, "4630B", false},
               {3, "4633", false},  {4, "4633S", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    // The badge and several help texts contain the model, so the type has to be set before
    // MainMenu is called.
    RadioType = c.type;
    std::uint16_t choice = 1;
    At([&] {
      EXPECT_EQ(WindowText(1, 1, 16), "SELECT FUNCTION ");
      for (int k = 1; k <= 10; ++k)
        EXPECT_EQ(WindowText(ItemColumn(k), ItemRow(k), 18), kItems[k - 1]) << k;
      const std::string badge = std::string(" RADIO ") + c.model + " ";
      EXPECT_EQ(WindowText(64, 3, badge.size()), badge);
    });
    Type(scr::kbRight);
    At([&] {
      // The fixed words take 44 characters. For "4630" that leaves 60 - 44 - 4 = 12 blanks, and
      // for "4630S" 11, which also proves that nothing is left over behind the text.
      EXPECT_EQ(WindowText(2, 15, 60),
                std::string("Checks that the eprom file is a valid ") + c.model + " file." +
                    std::string(60 - 44 - std::string(c.model).size(), ' '));
    });
    Type(scr::kbRight);
    At([&] {
      // This is the sixth help line, on row 20. The two lines about older EPROMs follow on rows 21
      // and 22 for the first two types; for the others those rows must be blank.
      const std::string last = "      continue if possible even if the verification process fails.";
      EXPECT_EQ(WindowText(2, 20, last.size() + 1), last + " ");
      if (c.preIssueLines) {
        // Seventy-six characters from column 2 reach column 77, the last one of the window.
        EXPECT_EQ(WindowText(2, 21, 76),
                  "Verification WILL fail with Pre-Issue 3.0 EPROMS but the decode process will");
        EXPECT_EQ(WindowText(2, 22, 50), "recover the channel frequencies and most options. ");
      } else {
        EXPECT_EQ(WindowRow(21), std::string(77, ' '));
        EXPECT_EQ(WindowRow(22), std::string(77, ' '));
      }
    });
    Type(scr::kbRight);
    At([&] {
      const std::string line = std::string("Programs the ") + c.model + " EPROM.";
      EXPECT_EQ(WindowText(2, 15, line.size() + 1), line + " ");
    });
    Type(scr::kbEnter);
    MainMenu(choice);
    // Three steps to the right from item 1 end on item 4.
    EXPECT_EQ(choice, 4);
  }
}

TEST_F(MainMenuTest, HelpTextsOfTheOtherItems) {
  const struct {
    int item;
    int line;
    const char* text;
  } cases[] = {
      {1, 4, "those stored in the channel file."},
      {3, 4, "The file will be named, (in channel entry), as \"PROMFILE\"."},
      {5, 4, "         of up to 2Hz."},
      {6, 5, "ie. To copy 2 EPROMs the blank EPROMS must be placed in sockets 1 and 2."},
      {7, 2, "Channels may be inserted or deleted. More detailed help is available within"},
      {8, 2, "WARNING: This process will reset the program to the \"normal\" state."},
      {9, 1, "Prints the channels entered. "},
      {10, 1, "Exits the 384PC programmer software to the operating system."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    // Starting on the item itself brings up its help without any arrow key. Items 2 and 4 are left
    // out here because their texts depend on the model and are checked above.
    std::uint16_t choice = static_cast<std::uint16_t>(c.item);
    const std::string t = c.text;
    At([&] { EXPECT_EQ(WindowText(2, 14 + c.line, t.size()), t); });
    Type(scr::kbEnter);
    MainMenu(choice);
  }
}

}  // namespace
}  // namespace promcore
