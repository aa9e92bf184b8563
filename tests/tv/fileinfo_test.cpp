/*
 * Tests the name line and the information pane of a file dialog against the broadcast that a file
 * list sends when its focused entry changes. The fixture maps a temporary directory as drive C,
 * builds the dialog on the desktop and lets focusEntry send a hand-made search record through it.
 * The tests then compare the name line's buffer and the pane's screen cells. The dialog supplies
 * directory and pattern through the TFileListOwner interface. The last test puts a real sorted
 * list box in the dialog, so that typing and arrow keys produce the broadcasts.
 */
#include "platform/tv/fileinfo.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/dos/drives.h"
#include "platform/screen/keys.h"
#include "platform/tv/button.h"
#include "platform/tv/listviewer.h"
#include "tests/tv/controls_fixture.h"

namespace {

// A dialog that lists C:\DATA\*.KVM.
class ListingDialog : public TDialog, public TFileListOwner {
 public:
  // TWindowInit is a virtual base, so the most derived class has to initialize it; the initializer
  // inside TDialog is not used for this object.
  ListingDialog() : TWindowInit(&TDialog::initFrame), TDialog(TRect(0, 0, 70, 10), "Files") {}
  const char* fileListDirectory() const override { return directory.c_str(); }
  const char* fileListWildCard() const override { return wildCard.c_str(); }
  std::string directory = "C:\\DATA\\";
  std::string wildCard = "*.KVM";
};

class FileInfoTest : public ctltest::ControlsTest {
 protected:
  // The base setup comes first because it creates the application, whose desktop receives the
  // dialog below.
  void SetUp() override {
    ControlsTest::SetUp();
    // The process id keeps test processes that run at the same time out of each other's
    // directories.
    root = std::filesystem::temp_directory_path() /
           ("tvcontrols-fileinfo-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "DATA");
    ASSERT_EQ(dos::mapDrive('C', root.string()), 0);
    ASSERT_EQ(dos::setCurrentDrive(3), 0);
    dialog = new ListingDialog;
    name = new TFileInputLine(TRect(3, 2, 31, 3), 79);
    pane = new TFileInfoPane(TRect(3, 5, 63, 7));
    ok = new TButton(TRect(40, 2, 50, 4), "~O~K", cmOK, bfDefault);
    dialog->insert(name);
    dialog->insert(pane);
    dialog->insert(ok);
    TProgram::deskTop->insert(dialog);
    // The focus is kept off the name line, which ignores the list's broadcasts while the user is
    // in it.
    ok->focus();
  }
  // The base teardown destroys the application while the drive is still mapped; the mapping goes
  // next, and the directory behind it last.
  void TearDown() override {
    ControlsTest::TearDown();
    dos::resetDrivesFromEnvironment();
    std::filesystem::remove_all(root);
  }
  // Sends the list's broadcast for an entry.
  void focusEntry(const TSearchRec& rec) {
    TEvent e = broadcast(cmFileFocused, const_cast<TSearchRec*>(&rec));
    dialog->handleEvent(e);
    EXPECT_EQ(e.what, evBroadcast);  // both views see it; neither takes it away
  }
  static TSearchRec entry(std::uint8_t attr, const char* n, std::int32_t size) {
    TSearchRec r;
    r.attr = attr;
    // DOS packs a date as years since 1980, month and day, so 13 stands for 1993.
    r.date = (13 << 9) | (6 << 5) | 30;    // 30 June 1993
    // Seconds are stored in units of two, so 4 means 8 seconds.
    r.time = (21 << 11) | (49 << 5) | 4;   // 21:49:08
    r.size = size;
    std::strncpy(r.name, n, sizeof r.name - 1);
    return r;
  }
  std::filesystem::path root;
  ListingDialog* dialog = nullptr;
  TFileInputLine* name = nullptr;
  TFileInfoPane* pane = nullptr;
  TButton* ok = nullptr;
};

TEST_F(FileInfoTest, PaneShowsDirectoryPatternAndTheFocusedEntry) {
  focusEntry(entry(0x21, "BOAT.KVM", 683));
  // Pane rows: screen rows 6 and 7 from column 3.
  EXPECT_EQ(text(3, 6, 20), " C:\\DATA\\*.KVM      ");
  // Attribute 0x21 combines read-only (0x01) and archive (0x20), shown as R and A. Hour 21 appears
  // on the 12-hour clock as 09 with pm.
  EXPECT_EQ(text(3, 7, 52), " BOAT.KVM           683  Jun 30, 1993 09:49pm  R  A ");
  EXPECT_STREQ(name->data, "BOAT.KVM");
  // Morning times and other attributes.
  TSearchRec morning = entry(0x00, "BASE.KVM", 1234567);
  // Hour 0 is the edge case of the 12-hour clock: 00:05 must appear as 12:05am, not 00:05am.
  morning.time = (0 << 11) | (5 << 5);
  focusEntry(morning);
  EXPECT_EQ(text(3, 7, 52), " BASE.KVM       1234567  Jun 30, 1993 12:05am       ");
  // The all-zero entry of an empty directory shows no file and empties the name line.
  focusEntry(TSearchRec{});
  EXPECT_EQ(text(3, 7, 52), std::string(52, ' '));
  EXPECT_STREQ(name->data, "");
}

TEST_F(FileInfoTest, NameLineShowsDirectoriesWithThePatternAndKeepsWhatTheUserTypes) {
  // Attribute 0x10 marks a directory, so the name line gets the name, a backslash and the dialog's
  // pattern instead of the bare name.
  focusEntry(entry(0x10, "SUB", 0));
  EXPECT_STREQ(name->data, "SUB\\*.KVM");
  EXPECT_NE(text(3, 7, 52).find("Directory"), std::string::npos);
  // While the user works in the name line, the list does not overwrite it.
  name->focus();
  // The line held "SUB\*.KVM" before, and the check below expects just "w*", so the first
  // character typed after focusing must replace the old text.
  type(name, "w*");
  focusEntry(entry(0x20, "WAVE.KVM", 10));
  EXPECT_STREQ(name->data, "w*");
  // The pane still follows the list; only the name line holds back.
  EXPECT_NE(text(3, 7, 52).find("WAVE.KVM"), std::string::npos);
}

TEST_F(FileInfoTest, EntryNameIsBoundedByItsField) {
  TSearchRec full = entry(0x20, "", 1);
  std::memset(full.name, 'X', sizeof full.name);  // no terminator in the field
  focusEntry(full);
  // Twelve characters is the longest 8.3 name: eight, a dot and three. The copy has to stop there
  // by itself, since no zero byte ends the field.
  EXPECT_EQ(std::string(name->data), std::string(12, 'X'));
}

// A file list: entries that begin with a search record, sorted by name, searched by a record
// with the upper-cased text, announcing each newly focused entry to its owner.
struct Listed : TSearchRec {
  char comment[40] = {};
};

class ListedCollection : public TSortedCollection {
 public:
  ListedCollection() : TSortedCollection(5, 5) {}
  int compare(const void* a, const void* b) const override {
    return std::strcmp(static_cast<const Listed*>(a)->name, static_cast<const Listed*>(b)->name);
  }
  void freeItem(void* item) override { delete static_cast<Listed*>(item); }
};

class FileList : public TSortedListBox {
 public:
  using TSortedListBox::TSortedListBox;
  // The list box takes over the collection given to newList, and destroying that collection also
  // frees its entries through freeItem.
  ~FileList() override { TCollection::destroy(items); }
  // The base class moves the focus first, so the broadcast goes out when the list already stands
  // on the new item. The entry travels as an untyped pointer that the receiving views read as a
  // search record, which is why the record has to come first in Listed.
  void focusItem(int item) override {
    TSortedListBox::focusItem(item);
    message(owner, evBroadcast, cmFileFocused, list()->at(item));
  }
  void getText(char* dest, int item, int maxLen) override {
    const auto* e = static_cast<const Listed*>(list()->at(item));
    // The extra one is for the terminator, so dest needs room for maxLen + 1 bytes. A leading
    // asterisk marks entries with the read-only bit.
    std::snprintf(dest, std::size_t(maxLen) + 1, "%s%-15s%s", e->attr & 1 ? "*" : " ", e->name, e->comment);
  }
  const void* getKey(const char* s) override {
    // Clearing the key removes letters left from an earlier, longer search. The result points into
    // this object, so the next call overwrites it.
    key_ = Listed{};
    for (std::size_t i = 0; s[i] != '\0' && i < 12; ++i) {
      key_.name[i] = char(std::toupper(static_cast<unsigned char>(s[i])));
    }
    return &key_;
  }

 private:
  Listed key_;
};

TEST_F(FileInfoTest, TypingInTheListUpdatesTheNameLineAndThePane) {
  auto* bar = new TScrollBar(TRect(58, 2, 59, 5));
  auto* files = new FileList(TRect(35, 2, 58, 5), 1, bar);
  dialog->insert(bar);
  dialog->insert(files);
  auto* entries = new ListedCollection;
  for (const char* n : {"MARINE.KVM", "BASE.KVM", "BOAT.KVM"}) {
    auto* e = new Listed;
    // Assigning through the base reference fills just the search record part and leaves the
    // comment field alone.
    static_cast<TSearchRec&>(*e) = entry(0x20, n, 100);
    std::strcpy(e->comment, "comment");
    entries->insert(e);
  }
  files->newList(entries);
  EXPECT_STREQ(name->data, "BASE.KVM");
  files->focus();
  // The key becomes "BO", which equals no name but sorts after BASE and before BOAT, so the search
  // position is 1, the BOAT entry.
  type(files, "bo");
  EXPECT_STREQ(name->data, "BOAT.KVM");
  EXPECT_NE(text(3, 7, 52).find("BOAT.KVM"), std::string::npos);
  press(files, scr::kbDown);
  EXPECT_STREQ(name->data, "MARINE.KVM");
  // The scroll bar carries the focused index, and MARINE is the third of the sorted names.
  EXPECT_EQ(bar->value, 2);
}

}  // namespace
