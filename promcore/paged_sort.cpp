/*
 * Sorts fixed-size items that may outgrow memory by dividing them into pages, held in a few
 * buffers and, when those fill up, in a temporary work file. PagedSort sets up a SortRun and makes
 * it current; Feed hands in items through SortPutItem, an in-place quicksort orders them, and
 * Collect fetches them through SortGetItem until SortFinished. These calls reach the run through
 * the shared pointer current, so they have an effect only while PagedSort is running. The run's
 * result is the common stop signal: once it is not kSortOk, sorting, fetching and page traffic
 * cease.
 */
#include "promcore/paged_sort.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/dos/files.h"

namespace promcore {

// Free memory in units of 16 bytes, asked by SetUp. The default FFFFh stands for 1,048,560 bytes;
// a smaller figure leads to fewer or shorter pages.
std::function<std::uint16_t()> SortFreeParagraphs = [] { return std::uint16_t{0xFFFF}; };

namespace {

constexpr std::size_t kBlockSize = 128;
constexpr int kMaxBlocksPerPage = 508;  // a page of at most 65,024 bytes
constexpr double kReserveBytes = 2000.0;
constexpr int kStackDepth = 20;

// Outlives the SortRun, so the figures can be read after the sort. A run refused for its item size
// leaves those of the run before.
SortRunInfo lastRun;

// The state of one sort run.
class SortRun {
 public:
  std::uint16_t result = kSortOk;

  explicit SortRun(std::uint16_t itemSize) : itemSize_(itemSize) {}

  ~SortRun() {
    if (workOpen_) {
      dos::IoCheckingScope checking(true);
      work_.close();
      work_.erase();
    }
  }

  // A copy would refer to the same work file, and both destructors would erase it.
  SortRun(const SortRun&) = delete;
  SortRun& operator=(const SortRun&) = delete;

  // Measures the memory and allocates the pages; false with the result set when it cannot.
  bool SetUp() {
    if (itemSize_ <= 1) {
      result = kSortBadItemSize;
      return false;
    }
    const double free = static_cast<double>(SortFreeParagraphs()) * 16.0;
    const double work = free - 2.0 * itemSize_ - kReserveBytes;
    // The page table holds 11 pages; more memory than that only makes the pages longer.
    int pages = static_cast<int>(std::trunc(work / 65534.0 + 1.0));
    // Three is the least EnsurePage can work with: two pages to keep and one buffer to replace.
    pages = std::clamp(pages, 3, kSortMaxPages);
    // With FFFFh paragraphs and items of 100 bytes, work is 1,046,360 and the page count of 16 is
    // cut to 11. The 8174 blocks give 743 per page, rounded down to 740 and then limited to 508.
    // Such a page of 65,024 bytes holds 650 items; its last 24 bytes stay unused, as no item
    // crosses a page.
    long blocks = static_cast<long>(std::trunc(work / static_cast<double>(kBlockSize))) / pages;
    if (blocks > 20) blocks -= blocks % 4;
    blocks = std::min<long>(blocks, kMaxBlocksPerPage);
    const long pageLength = blocks * static_cast<long>(kBlockSize);
    const long perPage = pageLength > 0 ? pageLength / itemSize_ : 0;
    lastRun = SortRunInfo{};
    lastRun.PageCount = pages;
    // Reached when work is negative or too small for one block per page, and when a single item is
    // longer than a page.
    if (perPage <= 0) {
      result = kSortNoMemory;
      return false;
    }
    pageCount_ = pages;
    blocksPerPage_ = static_cast<std::uint16_t>(blocks);
    itemsPerPage_ = static_cast<std::uint16_t>(perPage);
    lastRun.BlocksPerPage = blocksPerPage_;
    lastRun.ItemsPerPage = itemsPerPage_;
    swap_.assign(itemSize_, 0);
    pivot_.assign(itemSize_, 0);
    for (int b = 0; b < pageCount_; ++b) {
      buffers_[static_cast<std::size_t>(b)].assign(static_cast<std::size_t>(pageLength), 0);
      table_[static_cast<std::size_t>(b)] = b;
      changed_[static_cast<std::size_t>(b)] = false;
    }
    return true;
  }

  void Put(const void* item) {
    if (result != kSortOk) return;
    if (count_ == kSortMaxItems) result = kSortTooManyItems;  // this item is still stored
    const int last = pageCount_ - 1;
    // A full last buffer is written only when a further item arrives, so items that exactly fill
    // the buffers need no work file. With 3 buffers of 10 items, item 31 writes pages 0, 1 and 2,
    // and buffer 2 goes on as page 3.
    if (fillPos_ == 0 && fillPage_ >= pageCount_) {
      if (fillPage_ == pageCount_) {
        CreateWorkFile();
        // Reserve the room of the pages before the last; their buffers are written before
        // anything is read back.
        for (int p = 0; p < pageCount_ - 1; ++p) WritePage(p, p);
      }
      WritePage(last, table_[static_cast<std::size_t>(last)]);
      ++table_[static_cast<std::size_t>(last)];
    }
    const int b = fillPage_ >= pageCount_ ? last : fillPage_;
    std::memcpy(Slot(b, fillPos_), item, itemSize_);
    ++count_;
    if (++fillPos_ == itemsPerPage_) {
      fillPos_ = 0;
      ++fillPage_;
    }
  }

  void Sort() {
    // The page in the last buffer has not reached the work file yet. Marking the buffers as
    // changed makes EnsurePage save them before it reuses them.
    for (int b = 0; b < pageCount_; ++b) changed_[static_cast<std::size_t>(b)] = true;
    if (count_ == 0) return;
    // The bounds only matter for a comparison that is not a strict order.
    const std::int32_t last = static_cast<std::int32_t>(count_) - 1;
    // The shorter part is sorted next while the longer one waits here. Each waiting entry thus at
    // least halves the range in hand, and 20 entries are enough for about a million items.
    std::array<std::pair<std::int32_t, std::int32_t>, kStackDepth> stack{};
    int top = 0;
    stack[static_cast<std::size_t>(top++)] = {0, last};
    while (top > 0 && result == kSortOk) {
      auto [left, right] = stack[static_cast<std::size_t>(--top)];
      do {
        std::int32_t i = left;
        std::int32_t j = right;
        const std::int32_t mid = static_cast<std::int32_t>(
            (static_cast<std::uint32_t>(left) + static_cast<std::uint32_t>(right)) / 2);
        EnsurePage(mid, left, right);
        // The pivot is copied because a swap may move the item and its page may leave its buffer.
        std::memcpy(pivot_.data(), Item(mid), itemSize_);
        do {
          EnsurePage(i, j, mid);
          // The scans stop at items equal to the pivot and swap them too, so equal items need not
          // keep the order they were fed in.
          while (result == kSortOk && i < last && less_(Item(i), pivot_.data())) {
            ++i;
            EnsurePage(i, j, mid);
          }
          // Keeping the page of i while j moves down ensures that both items are in buffers when
          // Swap takes their addresses.
          EnsurePage(j, i, mid);
          while (result == kSortOk && j > 0 && less_(pivot_.data(), Item(j))) {
            --j;
            EnsurePage(j, i, mid);
          }
          if (result != kSortOk) return;
          // For 3 1 2 the pivot is 1: i stops at 0 and j at 1, the swap gives 1 3 2, and i = 1, j
          // = 0 ends the pass. Items 1 to 2 then remain to be sorted.
          if (j >= i) {
            if (i != j) Swap(i, j);
            ++i;
            --j;
          }
        } while (j >= i);
        if (j - left < right - i) {
          if (i < right && top < kStackDepth) stack[static_cast<std::size_t>(top++)] = {i, right};
          right = j;
        } else {
          if (left < j && top < kStackDepth) stack[static_cast<std::size_t>(top++)] = {left, j};
          left = i;
        }
      } while (left < right && result == kSortOk);
    }
  }

  void Get(void* item) {
    if (result != kSortOk) return;
    // Past the last item the caller's memory is left as it was, and no error is set.
    if (next_ >= count_) return;
    const std::int32_t index = static_cast<std::int32_t>(next_);
    EnsurePage(index, static_cast<std::int32_t>(count_) - 1, -1);
    std::memcpy(item, Item(index), itemSize_);
    ++next_;
  }

  bool Finished() const { return next_ >= count_ || result != kSortOk; }

  // Only the address is kept, so the comparison must outlive the run.
  void SetLess(const SortLess* less) { lessFn_ = less; }

 private:
  bool less_(const std::uint8_t* a, const std::uint8_t* b) const { return (*lessFn_)(a, b); }

  int PageOf(std::int32_t index) const { return index / itemsPerPage_; }

  std::uint8_t* Slot(int buffer, std::uint32_t place) {
    return buffers_[static_cast<std::size_t>(buffer)].data() +
           static_cast<std::size_t>(place) * itemSize_;
  }

  int BufferOf(int page) const {
    for (int b = 0; b < pageCount_; ++b)
      if (table_[static_cast<std::size_t>(b)] == page) return b;
    return -1;
  }

  // The item at index; its page must be in a buffer.
  std::uint8_t* Item(std::int32_t index) {
    const int b = BufferOf(PageOf(index));
    return Slot(b < 0 ? 0 : b, static_cast<std::uint32_t>(index % itemsPerPage_));
  }

  // Brings the page of `needed` into a buffer, keeping the pages of keep1 and keep2 (indexes
  // below 0 keep nothing).
  void EnsurePage(std::int32_t needed, std::int32_t keep1, std::int32_t keep2) {
    if (result != kSortOk) return;
    const int page = PageOf(needed);
    if (BufferOf(page) >= 0) return;
    const int kept1 = keep1 >= 0 ? PageOf(keep1) : -1;
    const int kept2 = keep2 >= 0 ? PageOf(keep2) : -1;
    for (int b = 0; b < pageCount_; ++b) {
      const int held = table_[static_cast<std::size_t>(b)];
      // A buffer holding a kept page is passed over. With at least three buffers and at most two
      // kept pages, one is always left to replace.
      if (held == kept1 || held == kept2) continue;
      // An unchanged page still matches its copy in the work file and can simply be overwritten.
      if (changed_[static_cast<std::size_t>(b)]) WritePage(b, held);
      ReadPage(b, page);
      table_[static_cast<std::size_t>(b)] = page;
      changed_[static_cast<std::size_t>(b)] = false;
      return;
    }
  }

  void Swap(std::int32_t i, std::int32_t j) {
    std::uint8_t* a = Item(i);
    std::uint8_t* b = Item(j);
    std::memcpy(swap_.data(), a, itemSize_);
    std::memcpy(a, b, itemSize_);
    std::memcpy(b, swap_.data(), itemSize_);
    // Without these marks EnsurePage could discard the buffers and lose the swap.
    changed_[static_cast<std::size_t>(BufferOf(PageOf(i)))] = true;
    changed_[static_cast<std::size_t>(BufferOf(PageOf(j)))] = true;
  }

  void CreateWorkFile() {
    dos::IoCheckingScope checking(true);
    work_.assign(kSortWorkFileName);
    work_.rewriteTemporary(workMark_, kBlockSize);
    // Set only after the file has been created, since the destructor closes and erases it on this
    // flag.
    workOpen_ = true;
    lastRun.WorkFileCreated = true;
  }

  void WritePage(int buffer, int page) {
    if (result != kSortOk) return;
    dos::IoCheckingScope checking(true);
    // The file is addressed in blocks of 128 bytes: with 508 blocks per page, page 3 starts at
    // block 1524.
    work_.seek(static_cast<std::uint64_t>(page) * blocksPerPage_);
    work_.blockWrite(buffers_[static_cast<std::size_t>(buffer)].data(), blocksPerPage_);
    ++lastRun.PageWrites;
  }

  void ReadPage(int buffer, int page) {
    if (result != kSortOk) return;
    dos::IoCheckingScope checking(true);
    work_.seek(static_cast<std::uint64_t>(page) * blocksPerPage_);
    work_.blockRead(buffers_[static_cast<std::size_t>(buffer)].data(), blocksPerPage_);
    ++lastRun.PageReads;
  }

  std::uint16_t itemSize_;
  int pageCount_ = 0;
  std::uint16_t blocksPerPage_ = 0;
  std::uint16_t itemsPerPage_ = 0;
  std::uint32_t count_ = 0;
  std::uint32_t fillPos_ = 0;
  int fillPage_ = 0;
  std::uint32_t next_ = 0;
  std::array<std::vector<std::uint8_t>, kSortMaxPages> buffers_{};
  // table_[b] is the number of the page in buffer b, and no page is in two buffers. changed_[b]
  // tells that the page must be written before the buffer is reused.
  std::array<int, kSortMaxPages> table_{};
  std::array<bool, kSortMaxPages> changed_{};
  std::vector<std::uint8_t> pivot_;
  std::vector<std::uint8_t> swap_;
  dos::RecordFile work_;
  // The work file is marked while it exists: a signal that ends the program removes it.
  dos::TemporaryFileMark workMark_;
  bool workOpen_ = false;
  const SortLess* lessFn_ = nullptr;
};

SortRun* current = nullptr;

}  // namespace

std::uint16_t PagedSort(std::uint16_t ItemSize, const std::function<void()>& Feed,
                        const SortLess& Less, const std::function<void()>& Collect) {
  SortRun run(ItemSize);
  if (!run.SetUp()) return run.result;
  run.SetLess(&Less);
  SortRun* const outer = current;
  current = &run;
  // Puts the previous run back on leaving, even when a callback throws. Being declared after run,
  // it is destroyed first, so current does not point at a destroyed run.
  struct Restore {
    SortRun* outer;
    ~Restore() { current = outer; }
  } restore{outer};
  if (Feed) Feed();
  // After a failed feed, neither sorting nor collecting takes place. With no items Sort returns at
  // once, and Collect is still called.
  if (run.result == kSortOk) {
    run.Sort();
    if (run.result == kSortOk && Collect) Collect();
  }
  return run.result;
}

void SortPutItem(const void* Item) {
  if (current != nullptr) current->Put(Item);
}

void SortGetItem(void* Item) {
  if (current != nullptr) current->Get(Item);
}

// True without a current run and after an error as well, so a loop that fetches until finished
// comes to an end.
bool SortFinished() { return current == nullptr || current->Finished(); }

const SortRunInfo& LastSortRun() { return lastRun; }

}  // namespace promcore
