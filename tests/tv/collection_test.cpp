/*
 * Exercises collections of untyped pointers, mostly through a sorted subclass that owns
 * heap-allocated C strings and logs the text of each one it releases. The tests insert copies made
 * by dup, read the order back through contents, and compare the log with the releases they expect.
 * The log vector belongs to the test and is declared before the collection, because freeItem
 * writes to it through a pointer. A plain collection of pointers to local ints covers insertion
 * order and unowned items, and a death test covers an index past the end.
 */
#include "platform/tv/collection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A sorted collection of owned C strings that records what it released.
class NameCollection : public TSortedCollection {
 public:
  NameCollection(std::vector<std::string>* freed) : TSortedCollection(2, 2), freed_(freed) {}
  int compare(const void* a, const void* b) const override {
    return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
  }
  // The text is copied into the log before the buffer goes, so the log stays readable afterwards.
  // The array delete matches the array new in dup, so owned items have to come from there.
  void freeItem(void* item) override {
    char* s = static_cast<char*>(item);
    freed_->push_back(s);
    delete[] s;
  }

 private:
  std::vector<std::string>* freed_;
};

char* dup(const char* s) {
  char* p = new char[std::strlen(s) + 1];
  std::strcpy(p, s);
  return p;
}

std::vector<std::string> contents(const TCollection& c) {
  std::vector<std::string> out;
  for (ccIndex i = 0; i < c.getCount(); ++i) out.emplace_back(static_cast<const char*>(c.at(i)));
  return out;
}

TEST(SortedCollection, InsertsInOrderAndRefusesDuplicates) {
  std::vector<std::string> freed;
  auto* c = new NameCollection(&freed);
  // The expected indexes follow from the growing list: BOAT goes before MARINE at 0, ZULU after
  // both at 2, CAT between BOAT and MARINE at 1, and AAA before them all at 0.
  struct Case {
    const char* name;
    ccIndex expected;  // returned index, ccNotFound when refused
  } cases[] = {
      {"MARINE.KVM", 0}, {"BOAT.KVM", 0}, {"ZULU.KVM", 2},
      {"BOAT.KVM", ccNotFound}, {"CAT.KVM", 1}, {"ZULU.KVM", ccNotFound}, {"AAA.KVM", 0},
  };
  for (const Case& k : cases) {
    // Each call passes a fresh copy, so a refusal can come only from compare finding equal text,
    // not from seeing the same pointer twice.
    EXPECT_EQ(c->insert(dup(k.name)), k.expected) << k.name;
  }
  EXPECT_EQ(contents(*c),
            (std::vector<std::string>{"AAA.KVM", "BOAT.KVM", "CAT.KVM", "MARINE.KVM", "ZULU.KVM"}));
  // Refused duplicates were released at once, not leaked and not kept.
  EXPECT_EQ(freed, (std::vector<std::string>{"BOAT.KVM", "ZULU.KVM"}));
  // Emptying the log here leaves just the releases made by destroy to be counted.
  freed.clear();
  TCollection::destroy(c);
  // destroy() reaches the derived freeItem for every item.
  EXPECT_EQ(freed.size(), 5u);
}

TEST(SortedCollection, SearchGivesPositionAndWhetherFound) {
  std::vector<std::string> freed;
  NameCollection c(&freed);
  for (const char* s : {"B", "D", "F"}) c.insert(dup(s));
  struct Case {
    const char* key;
    bool found;
    ccIndex index;
  } cases[] = {{"A", false, 0}, {"B", true, 0}, {"C", false, 1}, {"D", true, 1},
               {"E", false, 2}, {"F", true, 2}, {"G", false, 3}};
  for (const Case& k : cases) {
    // The start value is no valid position, so the check below also shows that search sets the
    // index when the key is missing. The result is then the place to insert: "C" gives 1, between
    // "B" and "D".
    ccIndex index = -5;
    EXPECT_EQ(c.search(k.key, index), k.found) << k.key;
    EXPECT_EQ(index, k.index) << k.key;
  }
  // indexOf looks for the very pointer, not an equal key.
  char other[] = "D";
  EXPECT_EQ(c.indexOf(other), ccNotFound);
  EXPECT_EQ(c.indexOf(c.at(1)), 1);
  c.freeAll();
}

TEST(SortedCollection, DuplicatesAllowedKeepArrivalOrder) {
  std::vector<std::string> freed;
  NameCollection c(&freed);
  c.duplicates = true;
  // Both strings have the same text but different addresses, so the checks below can tell which
  // one sits where.
  char* first = dup("X");
  char* second = dup("X");
  c.insert(dup("Y"));
  EXPECT_EQ(c.insert(first), 0);
  EXPECT_EQ(c.insert(second), 1);
  EXPECT_EQ(c.at(0), first);
  EXPECT_EQ(c.at(1), second);
  // The equal string at index 0 has to be passed over, because the match is by address.
  EXPECT_EQ(c.indexOf(second), 1);
  EXPECT_TRUE(freed.empty());
  c.freeAll();
  EXPECT_EQ(c.getCount(), 0);
}

TEST(Collection, RemoveForgetsFreeReleases) {
  std::vector<std::string> freed;
  NameCollection c(&freed);
  char* a = dup("A");
  char* b = dup("B");
  char* d = dup("D");
  c.insert(a);
  c.insert(b);
  c.insert(d);
  c.remove(b);  // forgotten, still ours
  EXPECT_EQ(contents(c), (std::vector<std::string>{"A", "D"}));
  EXPECT_TRUE(freed.empty());
  delete[] b;
  c.free(a);
  EXPECT_EQ(freed, std::vector<std::string>{"A"});
  // With "B" removed and "A" freed, "D" has moved down to index 0.
  c.atFree(0);
  EXPECT_EQ(freed, (std::vector<std::string>{"A", "D"}));
  EXPECT_EQ(c.getCount(), 0);
  char unknown[] = "Q";
  // This is a local array, so handing it to freeItem would delete memory that never came from new.
  c.free(unknown);  // not in the collection: nothing happens
  EXPECT_EQ(freed.size(), 2u);
}

TEST(Collection, PlainCollectionKeepsInsertionOrderAndOwnsNothing) {
  TCollection c(0, 0);  // zero limit and delta still grow
  // The value 1 occurs at positions 1 and 3, so searching from the front and from the back must
  // give different pointers.
  int values[5] = {4, 1, 3, 1, 2};
  for (int& v : values) c.insert(&v);
  EXPECT_EQ(c.getCount(), 5);
  EXPECT_EQ(c.indexOf(&values[3]), 3);
  c.atInsert(0, &values[2]);
  EXPECT_EQ(c.at(0), &values[2]);
  // After the insert at the front the pointers lead to 3, 4, 1, 3, 1, 2. Replacing the last of the
  // six with a pointer to 4 gives the sum of 16 checked below.
  c.atPut(5, &values[0]);
  EXPECT_EQ(c.at(5), &values[0]);
  auto* firstOne = c.firstThat([](void* p) { return *static_cast<int*>(p) == 1; });
  auto* lastOne = c.lastThat([](void* p) { return *static_cast<int*>(p) == 1; });
  EXPECT_EQ(firstOne, &values[1]);
  EXPECT_EQ(lastOne, &values[3]);
  int sum = 0;
  c.forEach([&](void* p) { sum += *static_cast<int*>(p); });
  EXPECT_EQ(sum, 3 + 4 + 1 + 3 + 1 + 4);
  c.freeAll();  // items are not the collection's: only forgotten
  EXPECT_EQ(c.getCount(), 0);
  EXPECT_EQ(values[0], 4);
}

TEST(CollectionDeathTest, IndexOutsideIsRunTimeError213) {
  // In this style the child process runs the test binary afresh up to the death statement instead
  // of going on from a plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TCollection c(4, 4);
  int v = 0;
  c.insert(&v);
  // Index 1 lies within the requested capacity of 4 but past the single item, so the limit being
  // tested is the count.
  EXPECT_EXIT(c.at(1), testing::ExitedWithCode(213), "Runtime error 213");
}

}  // namespace
