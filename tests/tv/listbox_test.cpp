/*
 * Checks a list box over a sorted collection: search by typing, the link with a scroll bar,
 * replacing the collection, and mouse clicks. Small collections and boxes defined here supply what
 * a search needs, a compare order and a getKey that turns typed text into something compare
 * accepts. Tests put the box in a dialog, feed it keys or queued mouse events, then read its
 * fields and the screen. The fixture remembers the box in list, and TearDown empties that box so
 * that the collection still in it is freed.
 */
#include "platform/tv/listviewer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/screen/keys.h"
#include "tests/tv/controls_fixture.h"

namespace {

// Owned C strings in strcmp order; counts what it frees.
class Names : public TSortedCollection {
 public:
  // The counter is not owned and must outlive the collection. TearDown runs after the test's
  // locals are gone, so a test that passes a local counter has to replace that collection before
  // it returns.
  explicit Names(const std::vector<std::string>& names, int* freed = nullptr)
      : TSortedCollection(10, 10), freed_(freed) {
    for (const std::string& n : names) {
      // new[] matches the delete[] in freeItem; the extra byte holds the terminator.
      char* p = new char[n.size() + 1];
      std::strcpy(p, n.c_str());
      insert(p);
    }
  }
  int compare(const void* a, const void* b) const override {
    return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
  }
  void freeItem(void* item) override {
    if (freed_ != nullptr) ++*freed_;
    delete[] static_cast<char*>(item);
  }

 private:
  int* freed_;
};

// A list box whose keys are upper-cased (items are upper case), as a file list's are.
class UpperListBox : public TSortedListBox {
 public:
  using TSortedListBox::TSortedListBox;
  // The result points into key_, so it holds only until the next call. Typed "br" becomes "BR",
  // which strcmp puts just before "BRAVO"; in lower case it would sort after every upper-case
  // item.
  const void* getKey(const char* s) override {
    key_ = s;
    for (char& c : key_) c = char(std::toupper(static_cast<unsigned char>(c)));
    return key_.c_str();
  }

 private:
  std::string key_;
};

class ListBoxTest : public ctltest::ControlsTest {
 protected:
  // A list of height 5 at dialog (2, 2) with a vertical bar beside it.
  template <class Box = UpperListBox>
  Box* make(const std::vector<std::string>& names, int* freed = nullptr) {
    dialog = openDialog(40, 12);
    bar = new TScrollBar(TRect(22, 2, 23, 7));
    auto* box = new Box(TRect(2, 2, 22, 7), 1, bar);
    dialog->insert(bar);
    dialog->insert(box);
    // The box keeps this collection and destroys it at the next newList, so the caller must not
    // delete it.
    box->newList(new Names(names, freed));
    box->focus();
    list = box;
    return box;
  }
  std::string focusedText() {
    char buf[256];
    // 255 leaves one byte of buf for the terminator, which EntryList::getText writes at
    // dest[maxLen].
    list->getText(buf, list->focused, 255);
    return buf;
  }
  // A list box leaves its last collection to its owner (as a file list destroys its own).
  void TearDown() override {
    if (list != nullptr) list->newList(nullptr);
    ctltest::ControlsTest::TearDown();
  }
  TDialog* dialog = nullptr;
  TScrollBar* bar = nullptr;
  // Set by make or by the test itself. focusedText needs it set; TearDown accepts null.
  TListBox* list = nullptr;
};

TEST_F(ListBoxTest, IncrementalSearchMovesToTheFirstItemBeginningWithWhatWasTyped) {
  // Sorted: ALPHA 0, BETA 1, BRAVO 2, BRAVURA 3, CHARLIE 4, DELTA 5. The steps share this box, so
  // each row starts from the focus and typed text the previous row left.
  UpperListBox* box = make({"DELTA", "ALPHA", "BRAVO", "BETA", "CHARLIE", "BRAVURA"});
  struct Step {
    const char* name;
    ushort key;
    const char* focused;
    const char* typed;
    // What press must return: true when the box consumed the key, false when it passed it on.
    bool cleared;
  } steps[] = {
      {"first letter", 'b', "BETA", "b", true},
      {"second letter", 'r', "BRAVO", "br", true},
      {"more letters", 'a', "BRAVO", "bra", true},
      {"a letter that matches nothing is swallowed", 'x', "BRAVO", "bra", true},
      {"the next that matches", 'v', "BRAVO", "brav", true},
      {"u", 'u', "BRAVURA", "bravu", true},
      {"backspace takes back a letter", scr::kbBack, "BRAVO", "brav", true},
      {"backspace", scr::kbBack, "BRAVO", "bra", true},
      {"a moving key begins a new search", scr::kbDown, "BRAVURA", "", true},
      {"new search", 'c', "CHARLIE", "c", true},
      {"backspace to nothing", scr::kbBack, "CHARLIE", "", true},
      {"backspace with nothing typed passes on", scr::kbBack, "CHARLIE", "", false},
      {"a character that matches nothing and is no letter passes on", '.', "CHARLIE", "", false},
      {"digit", '1', "CHARLIE", "", true},
      {"past every item", 'z', "CHARLIE", "", true},
      {"a", 'a', "ALPHA", "a", true},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(press(box, s.key), s.cleared) << s.name;
    EXPECT_EQ(focusedText(), s.focused) << s.name;
    EXPECT_EQ(box->searchText(), s.typed) << s.name;
  }
}

// Entries with an attribute, shown with a marker in front of the name, searched by a record.
struct Entry {
  unsigned char attr;
  // Twelve characters and a terminator, the limit getKey keeps for typed text.
  char name[13];
};

class EntryCollection : public TSortedCollection {
 public:
  EntryCollection() : TSortedCollection(5, 5) {}
  // Both sides are read as Entry, so getKey has to return an Entry and not a bare string. attr
  // plays no part in the order.
  int compare(const void* a, const void* b) const override {
    return std::strcmp(static_cast<const Entry*>(a)->name, static_cast<const Entry*>(b)->name);
  }
  void freeItem(void* item) override { delete static_cast<Entry*>(item); }
};

class EntryList : public TSortedListBox {
 public:
  using TSortedListBox::TSortedListBox;
  // dest needs maxLen + 1 bytes: strncpy adds no terminator when the text fills maxLen, so the
  // last byte is set separately.
  void getText(char* dest, int item, int maxLen) override {
    const auto* e = static_cast<const Entry*>(list()->at(item));
    std::string s = std::string(e->attr & 1 ? "*" : " ") + e->name;
    std::strncpy(dest, s.c_str(), std::size_t(maxLen));
    dest[maxLen] = '\0';
  }
  const void* getKey(const char* s) override {
    // Static because its address is returned; the next call overwrites it.
    static Entry key;
    key.attr = 0;
    std::size_t n = 0;
    for (; s[n] != '\0' && n < 12; ++n) key.name[n] = char(std::toupper(static_cast<unsigned char>(s[n])));
    key.name[n] = '\0';
    return &key;
  }
};

TEST_F(ListBoxTest, SearchUsesTheKeyNotTheShownText) {
  dialog = openDialog(40, 12);
  auto* box = new EntryList(TRect(2, 2, 22, 7), 1, nullptr);
  dialog->insert(box);
  auto* entries = new EntryCollection;
  for (auto [attr, name] : {std::pair{1, "BOAT.KVM"}, {0, "BASE.KVM"}, {0, "MARINE.KVM"}}) {
    auto* e = new Entry{static_cast<unsigned char>(attr), {}};
    std::strcpy(e->name, name);
    entries->insert(e);
  }
  box->newList(entries);
  box->focus();
  // This box did not come from make, so it is registered by hand for TearDown to empty.
  list = box;
  // Sorted: BASE 0, BOAT 1, MARINE 2. The key "BO" falls between the first two, so the focus lands
  // on 1.
  type(box, "bo");
  EXPECT_EQ(box->focused, 1);
  EXPECT_EQ(box->searchText(), "bo");
  // The shown line starts with the read-only marker.
  EXPECT_EQ(text(3, 4, 9), "*BOAT.KVM");
  type(box, "m");
  EXPECT_EQ(box->focused, 1);  // "bom" matches nothing
  // Moving drops the typed "bo"; otherwise the next "m" would be tried as "bom" again.
  press(box, scr::kbUp);
  type(box, "m");
  EXPECT_EQ(box->focused, 2);
}

TEST_F(ListBoxTest, ScrollBarFollowsTheFocusAndTheFocusFollowsTheBar) {
  std::vector<std::string> names;
  // The zero padding makes strcmp order equal numeric order; without it ITEM10 would sort before
  // ITEM2.
  for (int i = 0; i < 30; ++i) names.push_back("ITEM" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  TListBox* box = make(names);
  EXPECT_EQ(bar->minVal, 0);
  EXPECT_EQ(bar->maxVal, 29);
  box->focusItem(12);
  EXPECT_EQ(bar->value, 12);
  EXPECT_EQ(box->topItem, 8);  // the focused item is the last of the five rows
  bar->setValue(3);            // broadcasts: the list follows
  EXPECT_EQ(box->focused, 3);
  // Item 3 lies above the old top item 8, so it becomes the first row.
  EXPECT_EQ(box->topItem, 3);
  struct Step {
    ushort key;
    int focused;
  } steps[] = {{scr::kbEnd, 29}, {scr::kbPgUp, 25}, {scr::kbUp, 24}, {scr::kbHome, 0},
               {scr::kbUp, 0},   {scr::kbPgDn, 4},  {scr::kbDown, 5}};
  // PgUp and PgDn move four items here, one less than the five rows: 29 to 25, 0 to 4. Up on item
  // 0 stays there but still consumes the key.
  for (const Step& s : steps) {
    EXPECT_TRUE(press(box, s.key)) << std::hex << s.key;
    EXPECT_EQ(box->focused, s.focused) << std::hex << s.key;
    EXPECT_EQ(bar->value, s.focused) << std::hex << s.key;
    EXPECT_LE(box->topItem, box->focused);
    EXPECT_GT(box->topItem + 5, box->focused);
  }
  // Shown: rows 3..7 of the screen from column 3, the focused row in the focused colour.
  EXPECT_EQ(text(3, 3, 6), "ITEM01");
  // The last step focused item 5 with item 1 on top, so the focus is on the bottom row.
  EXPECT_EQ(text(3, 7, 6), "ITEM05");
  EXPECT_EQ(attr(3, 7), 0x2F);
  EXPECT_EQ(attr(3, 6), 0x30);
}

TEST_F(ListBoxTest, NewListDestroysTheOldCollectionAndFocusesTheFirstItem) {
  int freed = 0;
  TListBox* box = make({"A", "B", "C"}, &freed);
  box->focusItem(2);
  int freedSecond = 0;
  box->newList(new Names({"X", "Y"}, &freedSecond));
  EXPECT_EQ(freed, 3);
  EXPECT_EQ(box->range, 2);
  EXPECT_EQ(box->focused, 0);
  // The bar counts from 0, so two items give a maximum of 1.
  EXPECT_EQ(bar->maxVal, 1);
  // An empty list: keys do nothing and nothing is shown.
  box->newList(nullptr);
  EXPECT_EQ(freedSecond, 2);
  EXPECT_EQ(box->range, 0);
  press(box, scr::kbDown);
  EXPECT_EQ(box->focused, 0);
  EXPECT_EQ(text(3, 3, 6), "      ");
  // The record of a list box is its collection and the focused item.
  auto* names = new Names({"P", "Q", "R"});
  // The record carries the collection's pointer, not a copy: getData below returns the same one.
  TListBoxRec rec{names, 2};
  box->setData(&rec);
  EXPECT_EQ(box->list(), names);
  EXPECT_EQ(box->focused, 2);
  TListBoxRec out;
  box->getData(&out);
  EXPECT_EQ(out.items, names);
  EXPECT_EQ(out.selection, 2);
  // Destroys names, so rec.items and out.items must not be used after this.
  box->newList(nullptr);
}

TEST_F(ListBoxTest, MouseClickFocusesTheItemUnderIt) {
  TListBox* box = make({"ONE", "TWO", "THREE", "FOUR"});
  // Events are queued first because run handles them until Esc ends it. The list starts at screen
  // row 3, so row 5 is item 5 - 3 = 2.
  hb->pushMouseDown(5, 5);
  hb->pushMouseUp(5, 5);
  hb->pushKey(scr::kbEsc);
  run(dialog);
  EXPECT_EQ(box->focused, 2);  // third row: items sort FOUR, ONE, THREE, TWO
  EXPECT_EQ(focusedText(), "THREE");
}

}  // namespace
