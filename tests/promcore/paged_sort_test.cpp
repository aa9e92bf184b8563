// The paged sort: results against a plain sort for lists inside one page and lists spread over
// pages that spill to SOWRK.$$$, the point where the work file appears, the result codes, and
// the file list sorted through it.
#include "promcore/paged_sort.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos/temporary_files.h"
#include "promcore/channel_file.h"
#include "promcore/select_menu.h"
#include "tests/promcore/support/drives_fixture.h"

namespace promcore {
namespace {

constexpr std::uint16_t kItem = 21;  // a string of at most 20 characters
// 2,560 bytes of heap: three pages of one 128-byte block, six items each.
constexpr std::uint16_t kTinyHeap = 160;

struct Outcome {
  std::uint16_t result = 0;
  std::vector<std::string> sorted;
  bool workFileDuringCollect = false;
  bool fed = false;
};

class PagedSortTest : public promcore_test::DrivesFixture {
 protected:
  void TearDown() override {
    SortFreeParagraphs = [] { return std::uint16_t{0xFFFF}; };
    DrivesFixture::TearDown();
  }
  static void Heap(std::uint16_t paragraphs) {
    SortFreeParagraphs = [paragraphs] { return paragraphs; };
  }
  bool WorkFileThere() const { return std::filesystem::exists(HostC("SOWRK.$$$")); }

  // Sorts the strings as 21-byte length-prefixed items.
  Outcome Sort(const std::vector<std::string>& in, std::uint16_t itemSize = kItem) {
    Outcome out;
    auto feed = [&] {
      out.fed = true;
      for (const std::string& s : in) {
        std::vector<std::uint8_t> item(itemSize, 0);
        const std::size_t n = std::min<std::size_t>(s.size(), itemSize - 1u);
        item[0] = static_cast<std::uint8_t>(n);
        std::memcpy(item.data() + 1, s.data(), n);
        SortPutItem(item.data());
      }
    };
    auto less = [](const std::uint8_t* a, const std::uint8_t* b) {
      const std::string x(reinterpret_cast<const char*>(a + 1), a[0]);
      const std::string y(reinterpret_cast<const char*>(b + 1), b[0]);
      return x < y;
    };
    auto collect = [&] {
      out.workFileDuringCollect = WorkFileThere();
      while (!SortFinished()) {
        std::vector<std::uint8_t> item(itemSize, 0);
        SortGetItem(item.data());
        out.sorted.emplace_back(reinterpret_cast<const char*>(item.data() + 1), item[0]);
      }
    };
    out.result = PagedSort(itemSize, feed, less, collect);
    return out;
  }

  static std::vector<std::string> Names(int n, std::uint32_t seed) {
    std::vector<std::string> v;
    for (int k = 0; k < n; ++k) {
      std::string s;
      for (int c = 0; c < 8; ++c) {
        seed = seed * 1103515245u + 12345u;
        s += static_cast<char>('A' + (seed >> 16) % 26);
      }
      v.push_back(" [ " + s + ".33  ] ");
    }
    return v;
  }
};

TEST_F(PagedSortTest, SortsLikeAPlainSortInMemoryAndThroughTheWorkFile) {
  std::vector<std::string> reversed = Names(40, 7);
  std::sort(reversed.rbegin(), reversed.rend());
  std::vector<std::string> sorted = Names(40, 9);
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> duplicates;
  for (int k = 0; k < 50; ++k) duplicates.push_back(std::string(1, static_cast<char>('A' + k % 3)));
  struct Case {
    const char* what;
    std::vector<std::string> items;
  } cases[] = {
      {"none", {}},
      {"one", {"ONLY"}},
      {"two reversed", {"B", "A"}},
      {"already sorted", sorted},
      {"reversed", reversed},
      {"duplicates", duplicates},
      {"prefixes", {"ABC", "AB", "ABCD", "A", "", "AB"}},
      {"300 names", Names(300, 1)},
  };
  for (std::uint16_t heap : {std::uint16_t{0xFFFF}, kTinyHeap}) {
    Heap(heap);
    for (const Case& c : cases) {
      std::vector<std::string> expected = c.items;
      std::sort(expected.begin(), expected.end());
      const Outcome got = Sort(c.items);
      EXPECT_EQ(got.result, kSortOk) << c.what;
      EXPECT_EQ(got.sorted, expected) << c.what << " heap " << heap;
      // Only the small heap spills, and only lists beyond its three pages.
      EXPECT_EQ(got.workFileDuringCollect, heap == kTinyHeap && c.items.size() > 18) << c.what;
      EXPECT_FALSE(WorkFileThere()) << c.what;
    }
  }
}

TEST_F(PagedSortTest, WorkFileAppearsWithTheFirstItemBeyondThePages) {
  Heap(kTinyHeap);
  Sort({"X"});
  const SortRunInfo layout = LastSortRun();
  ASSERT_EQ(layout.PageCount, 3);
  ASSERT_EQ(layout.BlocksPerPage, 1);
  ASSERT_EQ(layout.ItemsPerPage, 6);
  const std::size_t fit = static_cast<std::size_t>(layout.PageCount) * layout.ItemsPerPage;

  Outcome exact = Sort(Names(static_cast<int>(fit), 3));
  EXPECT_FALSE(exact.workFileDuringCollect);
  EXPECT_FALSE(LastSortRun().WorkFileCreated);
  EXPECT_EQ(LastSortRun().PageWrites, 0u);

  Outcome more = Sort(Names(static_cast<int>(fit) + 1, 3));
  EXPECT_TRUE(more.workFileDuringCollect);
  EXPECT_TRUE(LastSortRun().WorkFileCreated);
  EXPECT_TRUE(std::is_sorted(more.sorted.begin(), more.sorted.end()));
  EXPECT_EQ(more.sorted.size(), fit + 1);
  EXPECT_FALSE(WorkFileThere());
}

TEST_F(PagedSortTest, HeapOfAnyRealModeSizeGivesThreeToElevenPages) {
  struct Case {
    std::uint16_t paragraphs;
    int pages;
    std::uint16_t blocks;
  } cases[] = {
      {kTinyHeap, 3, 1},
      {0x1000, 3, 164},   // 65,536 bytes: 63,494 to share, 496 blocks / 3 = 165, cut to 164
      {0x3000, 3, 504},   // 196,608 bytes: 1,520 blocks / 3 = 506, cut to 504
      {0x8000, 8, 508},   // 524,288 bytes: 4,080 blocks / 8 = 510, cut to 508
      {0xFFFF, 11, 508},  // the page table's 11 pages of at most 65,024 bytes
  };
  for (const Case& c : cases) {
    Heap(c.paragraphs);
    EXPECT_EQ(Sort({"B", "A"}).result, kSortOk);
    EXPECT_EQ(LastSortRun().PageCount, c.pages) << c.paragraphs;
    EXPECT_EQ(LastSortRun().BlocksPerPage, c.blocks) << c.paragraphs;
  }
}

TEST_F(PagedSortTest, ResultCodesStopTheSortBeforeItTouchesTheItems) {
  Heap(100);  // not one item fits a page
  Outcome tiny = Sort({"B", "A"});
  EXPECT_EQ(tiny.result, kSortNoMemory);
  EXPECT_FALSE(tiny.fed);
  EXPECT_EQ(LastSortRun().PageCount, 3);

  Heap(0xFFFF);
  Outcome bad = Sort({"B", "A"}, 1);
  EXPECT_EQ(bad.result, kSortBadItemSize);
  EXPECT_FALSE(bad.fed);

  std::vector<std::string> many(32768, "A");
  Outcome big = Sort(many, 2);
  EXPECT_EQ(big.result, kSortTooManyItems);
  EXPECT_TRUE(big.sorted.empty());  // not collected
  EXPECT_FALSE(WorkFileThere());

  many.pop_back();
  EXPECT_EQ(Sort(many, 2).result, kSortOk);
}

TEST_F(PagedSortTest, FileListOfThreeHundredNamesIsSortedThroughTheWorkFile) {
  // The directory lists "AB-.33" before "AB.33" ("-" comes before "."); the padded list items
  // sort the other way round, so every pair arrives out of order.
  std::vector<std::string> expected;
  for (int k = 0; k < 150; ++k) {
    const std::string base = "N" + std::to_string(1000 + k * 7 % 150);
    for (const std::string& n : {base, base + "-"}) {
      std::ofstream(HostC(n + ".33"));
      std::string padded = n;
      padded.resize(8, ' ');
      expected.push_back(" [ " + padded + ".33  ] ");
    }
  }
  std::sort(expected.begin(), expected.end());
  MenuRecord m;
  bool found = false;
  Heap(kTinyHeap);
  BuildFileList(kAllChannelFiles, m, found);
  ASSERT_EQ(m.ItemCount, 300);
  EXPECT_EQ(std::vector<std::string>(m.Items.begin() + 1, m.Items.begin() + 301), expected);
  EXPECT_TRUE(LastSortRun().WorkFileCreated);
  EXPECT_FALSE(WorkFileThere());
}

// A signal that ends the program in the middle of a sort through the work file (here while the
// items are collected) takes the work file with it.
TEST_F(PagedSortTest, SignalThatEndsTheProgramRemovesTheWorkFile) {
  Heap(kTinyHeap);
  const pid_t pid = ::fork();
  if (pid == 0) {
    dos::catchEndingSignals();
    auto collect = [this] {
      if (!WorkFileThere()) ::_exit(7);  // the sort did not spill
      ::raise(SIGTERM);
      ::_exit(3);  // not ended
    };
    auto feed = [] {
      for (int k = 0; k < 300; ++k) SortPutItem(std::string(kItem, static_cast<char>(k)).data());
    };
    PagedSort(kItem, feed, [](const std::uint8_t* a, const std::uint8_t* b) { return *a < *b; },
              collect);
    ::_exit(8);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_FALSE(WorkFileThere());
}

}  // namespace
}  // namespace promcore
