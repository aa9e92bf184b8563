// A quicksort of fixed-size items that keeps them in a few memory pages and, when they do not
// fit, spills whole pages to the work file "SOWRK.$$$" in the current directory (a file of
// 128-byte blocks). The sort does not know what it sorts: the caller gives the item size and
// three routines — one that feeds the items in (SortPutItem once per item), a comparison, and
// one that takes the sorted items out (SortGetItem until SortFinished).
//
// A failure to create, write, read, close or erase the work file ends the program with a
// run-time I/O error.
#pragma once

#include <cstdint>
#include <functional>

namespace promcore {

inline constexpr std::uint16_t kSortOk = 0;
inline constexpr std::uint16_t kSortNoMemory = 3;      // not even one item fits a page
inline constexpr std::uint16_t kSortBadItemSize = 8;   // item size of 1 or less
inline constexpr std::uint16_t kSortTooManyItems = 9;  // more than 32,767 items
inline constexpr std::uint16_t kSortMaxItems = 32767;
inline constexpr int kSortMaxPages = 11;
inline constexpr const char* kSortWorkFileName = "SOWRK.$$$";

// True when A sorts before B; both point to item-size bytes.
using SortLess = std::function<bool(const std::uint8_t* A, const std::uint8_t* B)>;

// Feeds, sorts and collects; returns the result code. The work file, when it was created, is
// closed and erased before the return.
std::uint16_t PagedSort(std::uint16_t ItemSize, const std::function<void()>& Feed,
                        const SortLess& Less, const std::function<void()>& Collect);

// For the feed routine: copies item-size bytes from Item into the next place.
void SortPutItem(const void* Item);
// For the collect routine: copies the next item in sorted order into Item.
void SortGetItem(void* Item);
// True when every item has been handed out or the result code is not 0.
bool SortFinished();

// The largest free heap block, in 16-byte paragraphs, that the sort may use. Replaceable so
// that a test can make pages small; the default is the most a 16-bit count can tell.
extern std::function<std::uint16_t()> SortFreeParagraphs;

// How the last PagedSort run laid out its pages.
struct SortRunInfo {
  int PageCount = 0;
  std::uint16_t BlocksPerPage = 0;
  std::uint16_t ItemsPerPage = 0;
  bool WorkFileCreated = false;
  unsigned PageWrites = 0;  // pages written to the work file, reservations included
  unsigned PageReads = 0;
};
const SortRunInfo& LastSortRun();

}  // namespace promcore
