// The file screens on the headless screen: the four-column browser with its pages, keys and
// help; the load dialog with delete; the save dialog with NEW FILE, UPDATE FILE, the replace
// question, the full disk and the 300-file limit; the name entry; the choice of a global
// configuration file; and the dialogs reached from the main menu.
#include "promcore/file_selection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/crt/crt.h"
#include "platform/dos/attributes.h"
#include "platform/dos/drives.h"
#include "platform/screen/keys.h"
#include "promcore/channel_file.h"
#include "promcore/channel_list.h"
#include "promcore/file_browser.h"
#include "promcore/globals.h"
#include "promcore/main_loop.h"
#include "promcore/program_eprom.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"
#include "promcore/startup.h"
#include "sim/samples/golden_image.h"
#include "tests/promcore/support/drives_fixture.h"
#include "tests/promcore/support/test_device.h"

namespace promcore {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The text the sound log holds for one beep. Beeps() counts its occurrences, so a test can state
// how many keys were refused.
constexpr const char* kBeep = "1736 0";
const std::string kSelectPrompt = " Use ARROWS to select,ESC to exit.";
const std::string kBackHint = " Use ESCape to go back.";
const std::string kEntryHint =
    "Enter characters, RETURN. HELP available, ESCape to Exit-(file not saved).";

// Pads the name to 8 and the extension to 3 characters, so each item is 18 columns wide: 3 + 8 + 1
// + 3 + 3. Item("F1", "33") gives " [ F1      .33  ] ". Longer arguments are cut by resize. The
// width matters because the browser's columns stand 18 apart.
std::string Item(const std::string& name, const std::string& ext) {
  std::string n = name;
  n.resize(8, ' ');
  std::string e = ext;
  e.resize(3, ' ');
  return " [ " + n + "." + e + " ] ";
}

// A 27-byte channel record as a channel file holds it: number and receive kHz low byte first,
// every other byte the tag.
Bytes Record(std::uint16_t chan, std::uint16_t rxKHz, std::uint8_t tag) {
  // The tag ends up in bytes 1, 2 and 11 to 26; the rest are set below. Channel 12 on 2000 kHz
  // gives 0x0C 0x00 in bytes 3 and 4, and 0xD0 0x07 in bytes 5 and 6.
  Bytes b(27, tag);
  b[0] = 0;
  b[3] = static_cast<std::uint8_t>(chan & 0xFF);
  b[4] = static_cast<std::uint8_t>(chan >> 8);
  b[5] = static_cast<std::uint8_t>(rxKHz & 0xFF);
  b[6] = static_cast<std::uint8_t>(rxKHz >> 8);
  b[7] = 0;
  b[8] = b[9] = b[10] = 0xFF;
  return b;
}

// Each test queues its whole script first and then calls the screen under test. Type adds keys,
// and At adds a check that runs when the screen has read the keys before it and waits for the
// next. The order of Type and At calls is therefore the order of events, and a plain EXPECT after
// the call sees the final state.
class FileScreensTest : public promcore_test::DrivesFixture {
 protected:
  void SetUp() override {
    DrivesFixture::SetUp();
    Use(3);
    SetDefaultConfig();
    ClearChangeFlags();
    // A single blank stands for "no current file": the dialogs then show "No Name", and UPDATE
    // FILE behaves as NEW FILE.
    ChannelFileName = " ";
    FileOperationMode = 0;
    MainMenuChoice = 1;
    GlobalConfigFile.clear();
    GlobalConfigInUse = false;
    // Taking the log empties it, so beeps from before the test are not counted.
    crt::takeSoundLog();
  }
  // Sets the type before SetRadioLimits, which works from it. The type also decides the extension
  // the file screens use: 3 saves as .33 and 1 as .30S.
  static void Use(std::uint8_t type) {
    RadioType = type;
    OptionH = false;
    SetRadioLimits();
  }
  // Puts the program name in front, as argv has it, so that the caller's first string becomes
  // parameter 1. Params({"c:", "eprom.dat", "d"}) makes "d" parameter 3.
  static void Params(std::vector<const char*> args) {
    args.insert(args.begin(), "promser");
    SetCommandLine(static_cast<int>(args.size()), args.data());
  }
  // Creates the file or replaces its whole content. Without bytes it leaves an empty file, which
  // is enough where a test needs only the name in a list.
  void Touch(const std::string& hostPath, const Bytes& bytes = {}) {
    std::ofstream f(hostPath, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A file that cannot be opened reads as empty, so a size of 0 does not tell an absent file from
  // an empty one. Use There() for that.
  static Bytes ReadHost(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  static bool There(const std::string& path) { return std::filesystem::exists(path); }
  // Builds a browser list in memory, with items F1 to Fn and one blank help line each. No files
  // are needed on the disk.
  static MenuRecord List(int n) {
    MenuRecord m;
    m.Title = "SELECT FILE";
    for (int k = 1; k <= n; ++k) m.AddItem(Item("F" + std::to_string(k), "33"), {" "});
    return m;
  }
  // Counts the beeps since the log was last taken, and empties it again. The search goes on one
  // character behind each hit, so "1736 0 1736 0" is found at 0 and at 7 and counts as 2.
  static int Beeps() {
    const std::string log = crt::takeSoundLog();
    int n = 0;
    for (std::size_t at = log.find(kBeep); at != std::string::npos; at = log.find(kBeep, at + 1)) ++n;
    return n;
  }
  static void AddChannel(std::uint16_t number, std::uint16_t kHz) {
    // Walks to the last node so that the new channel goes at the end. The assignments below rely
    // on cur standing on the new node after InsertChannelNode; otherwise they would overwrite the
    // node before it.
    ChannelNode* cur = WorkingList;
    while (cur->Next != nullptr) cur = cur->Next;
    InsertChannelNode(cur, 1);
    cur->Record.ChannelNumber = number;
    cur->Record.RxKHz = kHz;
    cur->Record.RxHundredths = 0;
  }
  static std::vector<std::uint16_t> Numbers() {
    // Starts behind the head node, which holds no channel of its own, and keeps the list's order,
    // so a test can check sorting as well as content.
    std::vector<std::uint16_t> v;
    for (ChannelNode* n = WorkingList->Next; n != nullptr; n = n->Next) v.push_back(n->Record.ChannelNumber);
    return v;
  }
  // Types Return on the warning screen of the load dialog once it shows.
  void PastLoadWarning() {
    // Belongs in the script between the answer to the Y/N question and the first key for the list.
    // When there is no file to list this warning does not come, so tests of that case must leave
    // the call out.
    At([&] { EXPECT_EQ(WindowText(3, 3, 12), " WARNING !! "); });
    Type(scr::kbEnter);
  }
};

// ---- The browser -----------------------------------------------------------------------------

TEST_F(FileScreensTest, ItemsStandInFourColumnsOfEighteenRowsAPage) {
  // A page holds 4 x 18 = 72 items, filled row by row. For item k the page is (k - 1) / 72 + 1,
  // the column 1 + 18 * ((k - 1) % 4), and the row the first row plus ((k - 1) % 72) / 4. The
  // first row is 4 up to 298 items and 3 from 299 on. Item 300 of 300: page 299 / 72 + 1 = 5,
  // column 1 + 18 * 3 = 55, row 3 + 11 / 4 = 5.
  struct Case {
    int k;
    int count;
    int page, column, row;
  } cases[] = {
      {1, 10, 1, 1, 4},    {2, 10, 1, 19, 4},  {3, 10, 1, 37, 4},  {4, 10, 1, 55, 4},
      {5, 10, 1, 1, 5},    {72, 100, 1, 55, 21}, {73, 100, 2, 1, 4}, {144, 298, 2, 55, 21},
      {1, 299, 1, 1, 3},   {72, 299, 1, 55, 20}, {300, 300, 5, 55, 5}, {289, 300, 5, 1, 3},
  };
  for (const Case& c : cases) {
    const FileItemPlace p = PlaceOfFileItem(c.k, c.count);
    EXPECT_EQ(p.Page, c.page) << c.k << " of " << c.count;
    EXPECT_EQ(p.Column, c.column) << c.k << " of " << c.count;
    EXPECT_EQ(p.Row, c.row) << c.k << " of " << c.count;
  }
  // With the extension hidden the item shrinks from 18 to 14 columns. The save menu's NEW FILE is
  // not a file name and must come through unchanged even then.
  EXPECT_EQ(FileItemText(Item("ABC", "33"), true), " [ ABC      ] ");
  EXPECT_EQ(FileItemText(Item("ABC", "33S"), false), " [ ABC     .33S ] ");
  EXPECT_EQ(FileItemText(" [   NEW FILE    ]", true), " [   NEW FILE    ]");
  // The way back from an item to a name: the brackets go, and so does the padding between name and
  // dot.
  EXPECT_EQ(FileNameOfItem(" [ AB-C    .30B ] "), "AB-C.30B");
}

// 73 is the smallest count that needs a second page, and that page then holds a single item. This
// puts paging, the clearing of old items and the arrow keys at their limits in one run.
TEST_F(FileScreensTest, SeventyThreeFilesMakeTwoPages) {
  MenuRecord m = List(73);
  At([&] {
    EXPECT_EQ(WindowText(1, 1, 11), "SELECT FILE");
    EXPECT_EQ(WindowText(25, 1, 27), "Page 1 Of 2 Pages  73 Files");
    EXPECT_EQ(WindowText(54, 1, 24), " Space Left 1000 Kbytes ");
    EXPECT_EQ(WindowText(1, 2, kSelectPrompt.size()), kSelectPrompt);
    EXPECT_EQ(WindowText(1, 4, 18), Item("F1", "33"));
    EXPECT_TRUE(SpanHasAttr(1, 4, 18, kInverseAttr));
    EXPECT_EQ(WindowText(55, 21, 18), Item("F72", "33"));
  });
  Type(scr::kbPgDn);
  At([&] {
    EXPECT_EQ(WindowText(25, 1, 27), "Page 2 Of 2 Pages  73 Files");
    EXPECT_EQ(WindowText(1, 4, 18), Item("F73", "33"));
    EXPECT_TRUE(SpanHasAttr(1, 4, 18, kInverseAttr));
    // Page 1 had F2 here and F5 to F8 in the row below. Blanks show that turning the page removes
    // the old items and does not just draw over them.
    EXPECT_EQ(WindowText(19, 4, 18), std::string(18, ' '));
    EXPECT_EQ(WindowRow(5), std::string(77, ' '));
    EXPECT_EQ(WindowText(1, 2, 20), std::string(20, ' '));  // the prompt went at the first key
  });
  // F73 is alone on its page, so each of the four arrows wraps round to it.
  Type(scr::kbRight);
  Type(scr::kbUp);
  Type(scr::kbDown);
  Type(scr::kbLeft);
  At([&] { EXPECT_TRUE(SpanHasAttr(1, 4, 18, kInverseAttr)); });
  Type(scr::kbPgDn);  // no third page
  // Also proves that the PgDn before it did nothing: from a third page, PgUp would lead to page 2,
  // not page 1.
  Type(scr::kbPgUp);
  At([&] {
    EXPECT_EQ(WindowText(25, 1, 27), "Page 1 Of 2 Pages  73 Files");
    EXPECT_TRUE(SpanHasAttr(1, 4, 18, kInverseAttr));
  });
  Type(scr::kbPgDn);
  Type(scr::kbEnter);
  // choice goes in as the item to highlight and comes out as the item chosen. The two flags start
  // as true so that the false values below can only come from the browser.
  std::uint16_t choice = 1;
  bool del = true;
  bool esc = true;
  BrowseFileList(choice, m, del, esc, true, false);
  EXPECT_EQ(choice, 73);
  EXPECT_FALSE(del);
  EXPECT_FALSE(esc);
  EXPECT_EQ(WindowText(1, 1, 75), std::string(75, ' '));  // the title line is cleared
  EXPECT_EQ(WindowRow(4), std::string(77, ' '));
}

// The header says "Page" for one page and "Pages" for more. 299 items fill four pages of 72 (288)
// and put 11 on a fifth, and from this count on the list begins a row higher, at row 3.
TEST_F(FileScreensTest, OnePageListAndListsOf299StartOnTheirRows) {
  At([&] { EXPECT_EQ(WindowText(25, 1, 25), "Page 1 Of 1 Page  5 Files"); });
  Type(scr::kbEsc);
  std::uint16_t choice = 1;
  bool del = false;
  bool esc = false;
  BrowseFileList(choice, List(5), del, esc, true, false);
  EXPECT_TRUE(esc);

  At([&] {
    EXPECT_EQ(WindowText(1, 3, 18), Item("F1", "33"));
    EXPECT_EQ(WindowText(25, 1, 28), "Page 1 Of 5 Pages  299 Files");
  });
  Type(scr::kbEsc);
  BrowseFileList(choice, List(299), del, esc, true, false);
}

// Ten items stand in rows 1-4, 5-8 and 9-10. Up and Down stay in their column and wrap to its last
// or first filled row: Up from 1 gives 9, but from 3 gives 7, because the third row has nothing in
// column 3. Left and Right follow the item numbers, so Right from 4 gives 5 and Right from 10
// gives 1.
TEST_F(FileScreensTest, ArrowsWrapWithinThePage) {
  struct Case {
    std::uint16_t start;
    std::uint16_t key;
    std::uint16_t expected;
  } cases[] = {
      {1, scr::kbUp, 9},    {2, scr::kbUp, 10},   {3, scr::kbUp, 7},   {5, scr::kbUp, 1},
      {9, scr::kbDown, 1},  {7, scr::kbDown, 3},  {1, scr::kbDown, 5}, {10, scr::kbRight, 1},
      {1, scr::kbLeft, 10}, {4, scr::kbRight, 5}, {6, scr::kbLeft, 5},
  };
  const MenuRecord m = List(10);
  for (const Case& c : cases) {
    Type(c.key);
    Type(scr::kbEnter);
    std::uint16_t choice = c.start;
    bool del = false;
    bool esc = false;
    BrowseFileList(choice, m, del, esc, true, false);
    EXPECT_EQ(choice, c.expected) << "from " << c.start;
  }
}

// The keys run Del (asks), Right (takes the question back without moving), Del (asks anew), Del
// (confirms). The browser itself deletes nothing; it only reports the wish through del, with
// choice still on item 2, and the caller acts on it.
TEST_F(FileScreensTest, DelAsksAndOnlyASecondDelRequestsTheDelete) {
  const MenuRecord m = List(3);
  std::uint16_t choice = 2;
  bool del = false;
  bool esc = false;

  Type(scr::kbDel);
  At([&] {
    EXPECT_EQ(WindowText(1, 2, 54), " DELETE this File ? (HIT the DEL key again to delete) ");
    EXPECT_TRUE(SpanHasAttr(1, 2, 54, kInverseAttr));
  });
  Type(scr::kbRight);  // not Del: nothing happens, not even the move
  Type(scr::kbDel);
  Type(scr::kbDel);
  BrowseFileList(choice, m, del, esc, true, false);
  EXPECT_TRUE(del);
  EXPECT_FALSE(esc);
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(Beeps(), 4);

  // Typed letters are not the browser's keys: "S" twice does not delete, "P" does not move.
  TypeText("SSP");
  Type(scr::kbEnter);
  choice = 1;
  BrowseFileList(choice, m, del, esc, true, false);
  // The letters S and P have the codes 0x53 and 0x50, which are also the scan codes of the Del and
  // Down keys. A browser that looked at that byte alone would report a delete here, or move.
  EXPECT_FALSE(del);
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(Beeps(), 0);
}

// The help text belongs to the whole list and is taken from item 1, whichever item is highlighted.
// HelpCount and HelpLines count from 1.
TEST_F(FileScreensTest, HelpShowsTheFirstItemsLinesUntilEsc) {
  MenuRecord m = List(6);
  m.HelpCount[1] = 2;
  m.HelpLines[1][1] = "First help line";
  m.HelpLines[1][2] = "Second help line";
  // Moves to item 2 first. Its own help is one blank line, so the text seen below must be that of
  // item 1.
  Type(scr::kbRight);
  Type(scr::kbF1);
  At([&] {
    EXPECT_EQ(WindowText(1, 3, 15), "First help line");
    EXPECT_EQ(WindowText(1, 4, 16), "Second help line");
    EXPECT_EQ(WindowRow(5), std::string(77, ' '));
  });
  Type(scr::kbEnter);
  At([&] { EXPECT_EQ(WindowText(1, 2, kBackHint.size()), kBackHint); });
  Type(scr::kbRight);  // moves on behind the help
  // Esc closes only the help. The list stays open with item 3 highlighted (column 37), because the
  // Right typed during the help was obeyed.
  Type(scr::kbEsc);
  At([&] {
    EXPECT_EQ(WindowText(1, 2, kSelectPrompt.size()), kSelectPrompt);
    EXPECT_TRUE(SpanHasAttr(37, 4, 18, kInverseAttr));
  });
  Type(scr::kbEnter);
  std::uint16_t choice = 1;
  bool del = false;
  bool esc = false;
  BrowseFileList(choice, m, del, esc, true, false);
  EXPECT_EQ(choice, 3);
  EXPECT_FALSE(esc);
}

// Hiding the extension shortens the text but not the spacing: the second item still begins at
// column 19, and the 4 columns freed behind the first are blank.
TEST_F(FileScreensTest, HiddenExtensionsShowOnlyTheNames) {
  MenuRecord m;
  m.AddItem(Item("ONE", "33"), {});
  m.AddItem(Item("TWO", "33"), {});
  At([&] {
    EXPECT_EQ(WindowText(1, 4, 18), " [ ONE      ]     ");
    EXPECT_EQ(WindowText(19, 4, 14), " [ TWO      ] ");
  });
  Type(scr::kbEsc);
  std::uint16_t choice = 1;
  bool del = false;
  bool esc = false;
  BrowseFileList(choice, m, del, esc, true, true);
}

// ---- The load dialog ---------------------------------------------------------------------------

TEST_F(FileScreensTest, LoadDialogLoadsTheChosenFileAndItsSettings) {
  // A channel already in the list, to show that loading adds to the list and does not replace it.
  AddChannel(9, 9000);
  Touch(HostC("BETA.33"), Record(3, 3000, 0x11));
  // ALPHA is created after BETA and must still be listed first. Its records are stored as 12 and
  // then 4, so an ascending result proves that the channels are sorted after loading.
  Touch(HostC("ALPHA.33"), [] {
    Bytes b = Record(12, 2000, 0x22);
    const Bytes more = Record(4, 4000, 0x33);
    b.insert(b.end(), more.begin(), more.end());
    return b;
  }());
  // The first 16 bytes are the eight tone words, high byte first, unlike the numbers in a channel
  // record: 0x12 0x34 becomes 0x1234 and 0xAB 0xCD becomes 0xABCD. The six bytes behind them
  // complete the 22 of a settings file.
  Bytes settings = {0x12, 0x34, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                    0xFF, 0xFF, 0xFF, 0xFF, 0xAB, 0xCD, 0x01, 0x01, 0x00, 0x01, 0x01, 0x01};
  Touch(HostC("ALPHA.GL3"), settings);
  Touch(HostC("OTHER.30"));
  At([&] {
    EXPECT_EQ(WindowText(20, 10, 28), " Loading and Sorting Files. ");
    EXPECT_EQ(WindowText(15, 12, 36), " Display 4633 files only (Y/N) ? (Y)");
  });
  TypeText("y");
  PastLoadWarning();
  At([&] {
    EXPECT_EQ(WindowText(1, 4, 14), " [ ALPHA    ] ");  // this type's files, no extensions
    EXPECT_EQ(WindowText(19, 4, 14), " [ BETA     ] ");
    EXPECT_EQ(WindowText(37, 4, 5), "     ");
    EXPECT_EQ(WindowText(25, 1, 25), "Page 1 Of 1 Page  2 Files");
  });
  Type(scr::kbF1);
  At([&] {
    EXPECT_EQ(WindowText(1, 3, 40), "The following functions are available :-");
    EXPECT_EQ(WindowText(1, 9, 48), "ESCape key    - to exit File Selection and Help.");
  });
  // The first key closes the help and the second chooses the highlighted ALPHA.
  Type(scr::kbEsc);
  Type(scr::kbEnter);
  FileOperations();

  EXPECT_EQ(ChannelFileName, "ALPHA.33");
  // 4 and 12 come from ALPHA and 9 was there before. BETA's channel 3 must not appear.
  EXPECT_EQ(Numbers(), (std::vector<std::uint16_t>{4, 9, 12}));  // merged, then sorted
  EXPECT_EQ(TwoTonePairs, (std::array<std::uint16_t, 8>{0x1234, 0x0001, 0xFFFF, 0xFFFF, 0xFFFF,
                                                        0xFFFF, 0xFFFF, 0xABCD}));
  EXPECT_TRUE(OptionSN);
  EXPECT_FALSE(OptionH);
  // Item 3 of the main menu is READ EPROM. The load dialog leaves the highlight there whether or
  // not a file was loaded.
  EXPECT_EQ(MainMenuChoice, 3);
  EXPECT_EQ(FileOperationMode, 0);
}

// Answering "n" lists the channel files of every type, so the extensions are shown and the help
// explains them. Files with other extensions, such as SKIP.TXT, stay out.
TEST_F(FileScreensTest, AllTypesListShowsExtensionsAndTheirMeaning) {
  Touch(HostC("ONE.30"));
  Touch(HostC("TWO.33S"));
  Touch(HostC("SKIP.TXT"));
  TypeText("n");
  PastLoadWarning();
  At([&] {
    EXPECT_EQ(WindowText(1, 4, 18), Item("ONE", "30"));
    EXPECT_EQ(WindowText(19, 4, 18), Item("TWO", "33S"));
  });
  Type(scr::kbF1);
  At([&] {
    EXPECT_EQ(WindowText(1, 3, 20), "The suffixes on the ");
    EXPECT_EQ(WindowText(1, 8, 49), ".33S      the file was created for an 4633S Tcvr.");
  });
  Type(scr::kbEsc);
  Type(scr::kbEsc);  // leave the list: nothing loaded
  FileOperations();
  EXPECT_EQ(CountChannelNodes(WorkingList), 0);
  EXPECT_EQ(ChannelFileName, " ");
  EXPECT_EQ(MainMenuChoice, 3);
}

// A channel file and its settings file are deleted as a pair. The companion is found by name and
// type, so deleting GONE.33 takes GONE.GL3 but leaves GONE.GL0, which belongs to a type 0 file of
// the same name.
TEST_F(FileScreensTest, DeleteInTheLoadListRemovesFileAndCompanionAndAsksAgain) {
  ChannelFileName = "KEEP.33";
  Touch(HostC("GONE.33"), Record(1, 2000, 1));
  Touch(HostC("GONE.GL3"), Bytes(22, 0));
  Touch(HostC("GONE.GL0"), Bytes(22, 0));  // another type's companion stays
  Touch(HostC("KEEP.33"), Record(2, 2000, 1));
  TypeText("y");
  PastLoadWarning();
  Type(scr::kbDel);
  Type(scr::kbDel);
  At([&] {
    EXPECT_FALSE(There(HostC("GONE.33")));
    EXPECT_FALSE(There(HostC("GONE.GL3")));
    EXPECT_TRUE(There(HostC("GONE.GL0")));
    // The dialog starts over after a delete, so the script has to answer the question and pass the
    // warning a second time.
    EXPECT_EQ(WindowText(15, 12, 8), " Display");  // the dialog again, question first
  });
  TypeText("y");
  PastLoadWarning();
  At([&] { EXPECT_EQ(WindowText(25, 1, 25), "Page 1 Of 1 Page  1 Files"); });
  Type(scr::kbEsc);
  FileOperations();
  // Deleting a file neither changes the current file name nor loads anything.
  EXPECT_EQ(ChannelFileName, "KEEP.33");
  EXPECT_EQ(CountChannelNodes(WorkingList), 0);
  EXPECT_TRUE(There(HostC("KEEP.33")));
}

// The disk is not empty, but OTHER.30 is of another type, so the answer "y" leaves nothing to
// list. The notice comes at once, without the warning screen.
TEST_F(FileScreensTest, NoFileToLoadSaysSo) {
  Touch(HostC("OTHER.30"));
  TypeText("y");
  At([&] {
    EXPECT_EQ(WindowText(26, 10, 30), " No Files Available to Load ! ");
    EXPECT_EQ(WindowText(26, 11, 30), "  Push Any Key to Continue.   ");
    EXPECT_TRUE(SpanHasAttr(26, 10, 30, kInverseAttr));
  });
  Type(scr::kbEnter);
  FileOperations();
  EXPECT_EQ(MainMenuChoice, 3);
}

TEST_F(FileScreensTest, WorkDriveOfParameterOneIsListedAndDeletedOn) {
  // Drive E gets a host directory of its own inside that of drive D, so its files are kept apart
  // from those on C.
  const std::string dirE = dirD_ + "/e";
  std::filesystem::create_directory(dirE);
  dos::mapDrive('E', dirE);
  Params({"e:"});
  Touch(dirE + "/ON-E.33", Record(1, 2000, 1));
  Touch(dirE + "/ON-E.GL3", Bytes(22, 0));
  Touch(HostC("ON-C.33"), Record(1, 2000, 1));
  TypeText("y");
  PastLoadWarning();
  At([&] {
    EXPECT_EQ(WindowText(25, 1, 25), "Page 1 Of 1 Page  1 Files");
    EXPECT_EQ(WindowText(1, 4, 14), " [ ON-E     ] ");
  });
  Type(scr::kbDel);
  Type(scr::kbDel);
  // Answers the question that returns after the delete. ON-E was the only file on E, so the notice
  // follows directly; ON-C.33 would be listed here if the dialog looked at C.
  TypeText("y");
  At([&] { EXPECT_EQ(WindowText(26, 10, 30), " No Files Available to Load ! "); });
  Type(scr::kbEnter);
  FileOperations();
  EXPECT_FALSE(There(dirE + "/ON-E.33"));
  EXPECT_FALSE(There(dirE + "/ON-E.GL3"));
  EXPECT_TRUE(There(HostC("ON-C.33")));
  // Drives are numbered from A = 1, which makes E number 5.
  EXPECT_EQ(freeSpaceDrives_.back(), 5);  // the page header measured drive E
}

TEST_F(FileScreensTest, FileThatCannotBeLoadedKeepsTheCurrentName) {
  ChannelFileName = "KEEP.33";
  // Listed like any channel file, but reading it fails.
  std::filesystem::create_symlink("/proc/self/mem", HostC("LOCKED.33"));
  TypeText("y");
  PastLoadWarning();
  Type(scr::kbEnter);
  // The link can be listed and opened, but on Linux reading /proc/self/mem from its start fails,
  // since nothing is mapped at address 0. The error thus appears during the load and not while the
  // list is built.
  At([&] { EXPECT_EQ(WindowText(2, 12, 29), " Unknown error ! Hit a key to") << ScreenDump(); });
  Type(scr::kbEnter);
  FileOperations();
  // The chosen name becomes the current one only when the load succeeds. Otherwise a later UPDATE
  // FILE would write over LOCKED.33.
  EXPECT_EQ(ChannelFileName, "KEEP.33");
  EXPECT_EQ(CountChannelNodes(WorkingList), 0);
}

// ---- The name entry ----------------------------------------------------------------------------

TEST_F(FileScreensTest, NameEntryTakesNameCharactersAndAddsTheExtension) {
  At([&] {
    EXPECT_EQ(WindowText(1, 1, 19), " ENTER FILE NAME   ");
    EXPECT_EQ(WindowText(1, 2, kEntryHint.size()), kEntryHint);
    EXPECT_TRUE(SpanHasAttr(16, 5, 8, kInverseAttr));
  });
  TypeText("a b");
  At([&] { EXPECT_EQ(WindowText(1, 2, 74), std::string(74, ' ')); });  // typing clears the hint
  TypeText(".");  // refused with a beep and the hint
  At([&] { EXPECT_EQ(WindowText(1, 2, kEntryHint.size()), kEntryHint); });
  TypeText("-_Z9");
  At([&] {
    EXPECT_EQ(WindowText(16, 5, 8), "a b-_Z9 ");
    EXPECT_EQ(WindowText(1, 2, 74), std::string(74, ' '));
  });
  Type(scr::kbEnter);
  std::string name = "OLD.33";
  bool cancel = true;
  EnterFileName(name, cancel);
  EXPECT_FALSE(cancel);
  // The blank is accepted in the field but left out of the name: "a b-_Z9 " becomes "ab-_Z9". The
  // extension of the current type is added, and small letters stay small.
  EXPECT_EQ(name, "ab-_Z9.33");
  EXPECT_EQ(Beeps(), 1);

  Use(1);
  TypeText("x");
  Type(scr::kbEnter);
  EnterFileName(name, cancel);
  EXPECT_EQ(name, "x.30S");
}

// Backspace normally steps back and clears the place it reaches. After eight letters the position
// is still on the H, so the first Backspace clears that place without moving, and the second steps
// to G and clears it. X then goes into place 7, two Lefts lead from place 8 to place 6, and Y
// replaces F: ABCDEYX.
TEST_F(FileScreensTest, BackspaceAtTheLastPlaceFirstClearsIt) {
  TypeText("ABCDEFGH");  // the position stays on the eighth place
  Type(scr::kbBack);
  At([&] { EXPECT_EQ(WindowText(16, 5, 8), "ABCDEFG "); });
  Type(scr::kbBack);
  At([&] { EXPECT_EQ(WindowText(16, 5, 8), "ABCDEF  "); });
  TypeText("X");
  Type(scr::kbLeft);
  Type(scr::kbLeft);
  TypeText("Y");
  Type(scr::kbRight);
  Type(scr::kbEnter);
  std::string name;
  bool cancel = false;
  EnterFileName(name, cancel);
  EXPECT_EQ(name, "ABCDEYX.33");
}

// The two beeps are for Return on an empty field and for the Backspace that empties it again.
// Neither ends the entry; Esc does, and then name must come back as it went in.
TEST_F(FileScreensTest, BlankNameIsRefusedAndEscKeepsTheOldName) {
  Type(scr::kbEnter);  // all blank: a beep, the entry goes on
  TypeText("Q");
  Type(scr::kbBack);  // blank again: a beep
  Type(scr::kbEsc);
  std::string name = "OLD.33";
  bool cancel = false;
  EnterFileName(name, cancel);
  EXPECT_TRUE(cancel);
  EXPECT_EQ(name, "OLD.33");
  EXPECT_EQ(Beeps(), 2);
}

// The help has two levels. F1 opens the menu of topics, and F1 again shows the text of the
// highlighted topic. Esc closes the text and Return leaves the menu, after which the entry begins
// again with its hint.
TEST_F(FileScreensTest, NameEntryHelpBrowsesItsTwoTopics) {
  Type(scr::kbF1);
  At([&] {
    EXPECT_EQ(WindowText(1, 1, 19), "SELECT TYPE OF HELP");
    EXPECT_EQ(WindowText(40, 1, 26), "Current filename : No Name");
    EXPECT_EQ(WindowText(1, 4, 17), " [  FILE NAME  ] ");
    EXPECT_EQ(WindowText(19, 4, 17), " [ USABLE KEYS ] ");
    EXPECT_EQ(WindowText(1, 2, 25), " Use ARROWS, RETURN exits");
  });
  Type(scr::kbRight);
  Type(scr::kbF1);
  At([&] {
    EXPECT_EQ(WindowText(1, 3, 19), " [ USABLE KEYS ]  :");
    EXPECT_EQ(WindowText(1, 4, 20), "The backspace key, c");
  });
  Type(scr::kbLeft);  // the help follows the highlight
  At([&] {
    EXPECT_EQ(WindowText(1, 3, 19), " [  FILE NAME  ]  :");
    EXPECT_EQ(WindowText(1, 4, 47), "The file name should consist of the characters ");
  });
  Type(scr::kbEsc);
  Type(scr::kbEnter);
  At([&] {
    EXPECT_EQ(WindowText(1, 1, 19), " ENTER FILE NAME   ");
    EXPECT_EQ(WindowText(1, 2, kEntryHint.size()), kEntryHint);
  });
  TypeText("H");
  Type(scr::kbEnter);
  std::string name;
  bool cancel = false;
  EnterFileName(name, cancel);
  EXPECT_EQ(name, "H.33");
}

// ---- The save dialog ---------------------------------------------------------------------------

TEST_F(FileScreensTest, SaveDialogNewFileWritesTheListUnderTheTypedName) {
  // Two channels, so that the size of the file written can be checked: 2 x 27 = 54 bytes. The
  // settings file beside it has 22 bytes whatever the number of channels.
  AddChannel(1, 2000);
  AddChannel(2, 3000);
  FileOperationMode = 1;
  At([&] {
    EXPECT_EQ(WindowText(1, 1, 16), "SAVE FILE TO    ");
    EXPECT_EQ(WindowText(40, 1, 26), "Current filename : No Name");
    EXPECT_EQ(WindowText(1, 4, 18), " [   NEW FILE    ]");
    EXPECT_TRUE(SpanHasAttr(1, 4, 18, kInverseAttr));
    EXPECT_EQ(WindowText(19, 4, 18), " [  UPDATE FILE  ]");
    EXPECT_EQ(WindowText(37, 4, 18), " [ FILE NOT SAVED]");
  });
  Type(scr::kbF1);
  At([&] {
    EXPECT_EQ(WindowText(1, 3, 20), " [   NEW FILE    ] :");
    EXPECT_EQ(WindowText(1, 6, 30), "A maximum of 300 files may be ");
  });
  // Esc closes the help and leaves the menu open with NEW FILE still highlighted, so the Return
  // behind it starts the name entry.
  Type(scr::kbEsc);
  Type(scr::kbEnter);
  TypeText("shop");
  Type(scr::kbEnter);
  FileOperations();
  EXPECT_EQ(FileOperationMode, 0);
  EXPECT_EQ(ChannelFileName, "shop.33");
  EXPECT_EQ(ReadHost(HostC("shop.33")).size(), 54u);
  EXPECT_EQ(ReadHost(HostC("shop.GL3")).size(), 22u);
}

// UPDATE FILE writes over the current file without asking. The file starts with channel 1 and the
// list holds channel 5, so byte 3, the low byte of the number, shows which of them is on the disk.
TEST_F(FileScreensTest, UpdateFileWritesTheCurrentFileAndWithoutOneBecomesNewFile) {
  AddChannel(5, 2000);
  ChannelFileName = "CUR.33";
  Touch(HostC("CUR.33"), Record(1, 2000, 1));
  At([&] { EXPECT_EQ(WindowText(40, 1, 22), "Current filename : CUR"); });
  Type(scr::kbRight);
  Type(scr::kbEnter);
  SaveDialog();
  const Bytes saved = ReadHost(HostC("CUR.33"));
  ASSERT_EQ(saved.size(), 27u);
  EXPECT_EQ(saved[3], 5);
  EXPECT_TRUE(There(HostC("CUR.GL3")));

  // Without a current name there is nothing to update, so the same menu item leads to the name
  // entry, and the name typed becomes the current one.
  ChannelFileName = " ";
  Type(scr::kbRight);
  Type(scr::kbEnter);
  At([&] { EXPECT_EQ(WindowText(1, 1, 19), " ENTER FILE NAME   "); });
  TypeText("FRESH");
  Type(scr::kbEnter);
  SaveDialog();
  EXPECT_TRUE(There(HostC("FRESH.33")));
  EXPECT_EQ(ChannelFileName, "FRESH.33");
}

// There are three ways of not saving in the menu's three items and Esc; here Esc and FILE NOT
// SAVED are tried in turn. Drive C starts empty, so a single file written, channel or settings,
// would fail the test.
TEST_F(FileScreensTest, FileNotSavedAndEscSaveNothing) {
  AddChannel(5, 2000);
  ChannelFileName = "CUR.33";
  for (std::uint16_t key : {scr::kbEsc, scr::kbLeft}) {
    Type(key);
    if (key == scr::kbLeft) Type(scr::kbEnter);  // Left goes round to FILE NOT SAVED
    SaveDialog();
  }
  EXPECT_TRUE(std::filesystem::is_empty(dirC_));
  EXPECT_EQ(ChannelFileName, "CUR.33");
}

// Only a file with the same name and the extension of the current type counts as existing. The
// question names it without the extension.
TEST_F(FileScreensTest, ExistingNameAsksBeforeReplacing) {
  AddChannel(7, 2000);
  const Bytes old = Record(1, 2000, 1);
  Touch(HostC("TAKEN.33"), old);
  Touch(HostC("TAKEN.30"));  // another type's file of that name does not count
  Type(scr::kbEnter);
  TypeText("TAKEN");
  Type(scr::kbEnter);
  At([&] {
    EXPECT_EQ(WindowText(1, 4, 9), "The file ");
    EXPECT_EQ(WindowText(10, 4, 5), "TAKEN");
    EXPECT_TRUE(SpanHasAttr(10, 4, 5, kInverseAttr));
    EXPECT_EQ(WindowText(19, 4, 15), "already exists.");
    EXPECT_EQ(WindowText(1, 11, 26), "Replace Anyway ? (Y or N) ");
  });
  TypeText("n");
  At([&] {
    EXPECT_EQ(WindowText(1, 4, 18), Item("TAKEN", "33"));  // the names in use
    EXPECT_EQ(WindowText(1, 2, 6), " Wait.");
  });
  // Return leaves the list of names in use and goes back to the name entry. Typing the same name
  // again brings the same question, and this time "y" lets the save go on.
  Type(scr::kbEnter);
  TypeText("TAKEN");
  Type(scr::kbEnter);
  TypeText("y");
  SaveDialog();
  const Bytes now = ReadHost(HostC("TAKEN.33"));
  ASSERT_EQ(now.size(), 27u);
  EXPECT_EQ(now[3], 7);
  EXPECT_EQ(ChannelFileName, "TAKEN.33");
}

// A name typed but not used must not become the current one, or the next UPDATE FILE would write
// over TAKEN.33. The channel number 2 still in that file shows that it was not touched.
TEST_F(FileScreensTest, NewFileGivenUpKeepsTheCurrentName) {
  AddChannel(7, 2000);
  ChannelFileName = "MINE.33";
  Touch(HostC("MINE.33"), Record(1, 2000, 1));
  Touch(HostC("TAKEN.33"), Record(2, 2000, 1));
  Type(scr::kbEnter);
  TypeText("TAKEN");
  Type(scr::kbEnter);
  TypeText("n");
  Type(scr::kbEnter);
  Type(scr::kbEsc);  // no other name after all
  SaveDialog();
  EXPECT_EQ(ChannelFileName, "MINE.33");
  EXPECT_EQ(ReadHost(HostC("TAKEN.33"))[3], 2);
}

// 9 Kbytes free already count as a full disk. The check comes before the name entry, so the script
// types no name.
TEST_F(FileScreensTest, FullDiskSavesNothing) {
  AddChannel(7, 2000);
  SetFreeKBytes(9);
  Type(scr::kbEnter);
  At([&] {
    EXPECT_EQ(WindowText(20, 10, 25), " No Space left on disk ! ");
    EXPECT_EQ(WindowText(10, 12, 52), " Insert a blank formatted disk or delete some files.");
    EXPECT_EQ(WindowText(1, 2, 28), " Hit < RETURN > to continue.");
  });
  Type(scr::kbEnter);
  SaveDialog();
  EXPECT_TRUE(std::filesystem::is_empty(dirC_));
}

// Odd numbers get .33 and even ones .30, 150 of each. The limit counts the files of both types
// together, while the list offered for deletion holds only the current type: 150 files on three
// pages of 72, 72 and 6.
TEST_F(FileScreensTest, ThreeHundredFilesAskForOneToBeDeleted) {
  for (int k = 1; k <= 300; ++k) Touch(HostC("F" + std::to_string(k) + (k % 2 ? ".33" : ".30")));
  Touch(HostC("F1.GL3"), Bytes(22, 0));
  AddChannel(7, 2000);
  Type(scr::kbEnter);  // NEW FILE
  At([&] {
    EXPECT_EQ(WindowText(1, 2, 27), " Hit Y for YES or N for NO.");
    EXPECT_EQ(WindowText(1, 4, 25), "Is a file to be deleted ?");
  });
  TypeText("y");
  At([&] { EXPECT_EQ(WindowText(1, 4, 39), "The next file selected will be deleted."); });
  Type(scr::kbEnter);
  At([&] { EXPECT_EQ(WindowText(25, 1, 28), "Page 1 Of 3 Pages  150 Files"); });
  // Return is enough to delete here, because the screen before has announced it; the list does not
  // ask for a second Del. The settings file F1.GL3 goes as well, and the save continues with the
  // name entry.
  Type(scr::kbEnter);  // the first of this type's files: F1.33
  TypeText("NEXT");
  Type(scr::kbEnter);
  SaveDialog();
  EXPECT_FALSE(There(HostC("F1.33")));
  EXPECT_FALSE(There(HostC("F1.GL3")));
  EXPECT_TRUE(There(HostC("NEXT.33")));
  EXPECT_EQ(ChannelFileName, "NEXT.33");

  // No deletion: the save ends and the file name stays.
  Touch(HostC("F1.33"));
  // NEXT.33 took the place of the deleted file and F1.33 is back, so the limit is reached again
  // and the question returns.
  Type(scr::kbEnter);
  TypeText("n");
  SaveDialog();
  EXPECT_EQ(ChannelFileName, "NEXT.33");
}

TEST_F(FileScreensTest, FileThatCannotBeDeletedIsReportedAndTheSaveEnds) {
  for (int k = 1; k <= 300; ++k) Touch(HostC("F" + std::to_string(k) + ".33"));
  // The read-only attribute makes the delete fail on the file that stands first in the list.
  ASSERT_EQ(dos::setFileAttributes("C:\\F1.33", dos::faReadOnly), 0);
  AddChannel(7, 2000);
  ChannelFileName = "F2.33";
  Type(scr::kbEnter);  // NEW FILE
  TypeText("y");
  Type(scr::kbEnter);
  Type(scr::kbEnter);  // F1.33
  At([&] { EXPECT_EQ(WindowText(2, 12, 45), " File access denied, hit a key to continue.. "); });
  Type(scr::kbEnter);
  SaveDialog();
  EXPECT_TRUE(There(HostC("F1.33")));
  EXPECT_EQ(ChannelFileName, "F2.33");
  // F2.33 was created empty, and a save would have put 27 bytes into it. The failed delete ends
  // the save before anything is written.
  EXPECT_EQ(ReadHost(HostC("F2.33")).size(), 0u);
  dos::setFileAttributes("C:\\F1.33", 0);
}

// ---- The choice of a global configuration file --------------------------------------------------

TEST_F(FileScreensTest, StartUpHandsTheChoiceOfGlobalConfigurationFilesToTheFileScreens) {
  // Cleared first, so that the address found afterwards can only have been set by InitProgram.
  ChooseGlobalConfigFile = nullptr;
  InitProgram();
  EXPECT_EQ(ChooseGlobalConfigFile, &FileOperations);
}

TEST_F(FileScreensTest, ProgramEpromChoosesAGlobalConfigurationFile) {
  Touch(HostC("SHOP.GCF"));
  Touch(HostC("BASE.GCF"));
  // FileOperations selects the dialog by this mode: 0 loads, 1 saves and 2 chooses a global
  // configuration file. After the dialog it is back at 0.
  FileOperationMode = 2;
  At([&] {
    EXPECT_EQ(WindowText(1, 1, 11), "CHOOSE FILE");
    EXPECT_EQ(WindowText(1, 4, 18), Item("BASE", "GCF"));
    EXPECT_EQ(WindowText(19, 4, 18), Item("SHOP", "GCF"));
  });
  Type(scr::kbRight);
  Type(scr::kbEnter);
  FileOperations();
  EXPECT_EQ(GlobalConfigFile, "SHOP.GCF");
  EXPECT_TRUE(GlobalConfigInUse);
  EXPECT_EQ(FileOperationMode, 0);
  // Without parameter 3 the path is the bare name, with no drive in front.
  EXPECT_EQ(GlobalConfigFilePath(), "SHOP.GCF");

  // Del twice chooses as Return does; Esc chooses none.
  Type(scr::kbDel);
  Type(scr::kbDel);
  // The browser reports a delete here as it does elsewhere, but this dialog does not act on it:
  // BASE.GCF is chosen and stays on the disk.
  ChooseSettingsFile();
  EXPECT_EQ(GlobalConfigFile, "BASE.GCF");
  EXPECT_TRUE(There(HostC("BASE.GCF")));
  // Esc does more than leave things as they are: it clears the earlier choice of BASE.GCF and the
  // flag with it.
  Type(scr::kbEsc);
  ChooseSettingsFile();
  EXPECT_EQ(GlobalConfigFile, "");
  EXPECT_FALSE(GlobalConfigInUse);
}

TEST_F(FileScreensTest, GlobalConfigurationFilesComeFromTheDriveOfParameterThree) {
  // The drive may be given without a colon and as a small letter: "d" becomes "D:" in the path.
  // Each drive has one file, so the list shows which drive was read.
  Params({"c:", "eprom.dat", "d"});
  Touch(HostC("ONC.GCF"));
  Touch(HostD("OND.GCF"));
  At([&] { EXPECT_EQ(WindowText(1, 4, 18), Item("OND", "GCF")); });
  Type(scr::kbEnter);
  ChooseSettingsFile();
  EXPECT_EQ(GlobalConfigFile, "OND.GCF");
  EXPECT_EQ(GlobalConfigFilePath(), "D:OND.GCF");
}

// The old choice must go even though no screen appears, or the stale OLD.GCF would still count as
// in use. No key is queued, since the call returns without waiting for one.
TEST_F(FileScreensTest, NoGlobalConfigurationFileShowsNothingAndNoneIsInUse) {
  GlobalConfigInUse = true;  // left from a PROGRAM EPROM that did not complete
  GlobalConfigFile = "OLD.GCF";
  ChooseSettingsFile();
  EXPECT_EQ(GlobalConfigFile, "");
  EXPECT_FALSE(GlobalConfigInUse);
  EXPECT_EQ(keys_->pending(), 0u);
}

TEST_F(FileScreensTest, OtherModesRunNoDialog) {
  // 7 belongs to no dialog, so both the mode and the menu choice must stay. The modes that run a
  // dialog set the mode back to 0.
  FileOperationMode = 7;
  MainMenuChoice = 1;
  FileOperations();
  EXPECT_EQ(FileOperationMode, 7);
  EXPECT_EQ(MainMenuChoice, 1);
}

// ---- From the main menu --------------------------------------------------------------------------

class MenuFileScreensTest : public FileScreensTest {
 protected:
  void SetUp() override {
    FileScreensTest::SetUp();
    // The main menu's items work on a real image: the buffer is allocated and the device holds an
    // EPROM with ten channels for the type 3 that the base class has set.
    ImageBuffer = AllocImageBuffer();
    testdev::device().image = golden::GoldenManyChannels(golden::k4633, 10).image;
  }
  // Moves the main menu's highlight from one item to another with Right alone and presses Return.
  // The menu has ten items and k % 10 + 1 wraps from 10 to 1, so any pair in that range ends:
  // Pick(1, 7) types six Rights, Pick(1, 1) none.
  void Pick(int from, int to) {
    for (int k = from; k != to; k = k % 10 + 1) Type(scr::kbRight);
    Type(scr::kbEnter);
  }
};

TEST_F(MenuFileScreensTest, ChannelEntryEndsInTheSaveDialog) {
  Pick(1, 7);
  Type(scr::kbEsc);  // leave CHANNEL ENTRY
  // The channels came from the EPROM and not from a file, and the dialog then shows PROMFILE as
  // the current name.
  At([&] { EXPECT_EQ(WindowText(40, 1, 27), "Current filename : PROMFILE"); });
  Type(scr::kbEnter);  // NEW FILE
  TypeText("TEN");
  Type(scr::kbEnter);
  Type(scr::kbEsc);  // the main menu
  MainLoop();
  // All ten channels of the image are saved: 10 x 27 = 270 bytes.
  EXPECT_EQ(ReadHost(HostC("TEN.33")).size(), 270u);
  EXPECT_EQ(ReadHost(HostC("TEN.GL3")).size(), 22u);
  EXPECT_EQ(ChannelFileName, "TEN.33");
}

TEST_F(MenuFileScreensTest, SelectFileLoadsIntoTheDecodedChannelsAndHighlightsReadEprom) {
  // Channel 50 on 3,000 kHz with the options of a fresh channel (bytes 11 to 26).
  Bytes file = Record(50, 3000, 0);
  const Bytes options = {0, 1, 1, 3, 1, 1, 1, 0, 3, 2, 1, 1, 1, 1, 0x17, 1};
  // The 16 option bytes exactly fill places 11 to 26 of the 27-byte record, behind the fields that
  // Record() sets.
  std::copy(options.begin(), options.end(), file.begin() + 11);
  Touch(HostC("ADD.33"), file);
  Touch(HostC("ADD.GL3"), Bytes(22, 0xFF));
  Pick(1, 1);
  TypeText("y");
  PastLoadWarning();
  Type(scr::kbEnter);
  At([&] {
    EXPECT_TRUE(SpanHasAttr(1, 5, 19, kInverseAttr));  // READ EPROM
  });
  Type(scr::kbEsc);
  MainLoop();
  // Ten channels decoded from the image and one loaded from ADD.33.
  EXPECT_EQ(CountChannelNodes(WorkingList), 11);
  EXPECT_EQ(ChannelFileName, "ADD.33");
}

}  // namespace
}  // namespace promcore
