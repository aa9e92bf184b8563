/*
 * Keeps untyped item pointers in a vector, with limit_ as a separate record of the room asked for.
 * Removing only forgets a pointer, while the freeing calls also pass it to the virtual freeItem,
 * so a derived class decides what release means. The sorted collection places and finds items by
 * binary search over keyOf and compare; its order therefore holds only while keys stay unchanged
 * and items go in through insert.
 */
#include "platform/tv/collection.h"

#include <algorithm>

#include "platform/dos/fatal.h"

namespace {
// Run-time error of an index outside the collection.
constexpr int kCollectionIndexError = 213;
}  // namespace

TCollection::TCollection(ccIndex aLimit, ccIndex aDelta)
    : limit_(std::max(aLimit, 0)), delta_(std::max(aDelta, 0)) {
  items_.reserve(static_cast<std::size_t>(limit_));
}

void TCollection::destroy(TCollection* c) {
  if (c == nullptr) return;
  c->shutDown();
  delete c;
}

void TCollection::shutDown() {
  freeAll();
  setLimit(0);
}

// For an empty collection the reading calls pass a last of -1, so every index fails. Callers go
// straight on to the element, so they depend on runtimeError not returning.
void TCollection::checkIndex(ccIndex index, ccIndex last) const {
  if (index < 0 || index > last) dos::runtimeError(kCollectionIndexError);
}

void* TCollection::at(ccIndex index) const {
  checkIndex(index, getCount() - 1);
  return items_[static_cast<std::size_t>(index)];
}

void TCollection::atPut(ccIndex index, void* item) {
  checkIndex(index, getCount() - 1);
  items_[static_cast<std::size_t>(index)] = item;
}

void TCollection::atInsert(ccIndex index, void* item) {
  checkIndex(index, getCount());
  if (getCount() >= limit_) {
    // Grow by the delta as the collection was declared; a delta of 0 still grows by one.
    limit_ = getCount() + std::max(delta_, 1);
    items_.reserve(static_cast<std::size_t>(limit_));
  }
  items_.insert(items_.begin() + index, item);
}

void TCollection::atRemove(ccIndex index) {
  checkIndex(index, getCount() - 1);
  items_.erase(items_.begin() + index);
}

void TCollection::atFree(ccIndex index) {
  void* item = at(index);
  // Removed before it is freed, so that freeItem does not run while this entry is still in the
  // array.
  atRemove(index);
  freeItem(item);
}

ccIndex TCollection::insert(void* item) {
  ccIndex index = getCount();
  atInsert(index, item);
  return index;
}

ccIndex TCollection::indexOf(void* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? ccNotFound : static_cast<ccIndex>(it - items_.begin());
}

void TCollection::remove(void* item) {
  ccIndex index = indexOf(item);
  if (index != ccNotFound) atRemove(index);
}

void TCollection::free(void* item) {
  ccIndex index = indexOf(item);
  if (index != ccNotFound) atFree(index);
}

void TCollection::removeAll() { items_.clear(); }

void TCollection::freeAll() {
  // Take the items out first, so that a freeItem that looks at the collection sees it empty.
  std::vector<void*> old;
  old.swap(items_);
  for (void* item : old) freeItem(item);
}

void* TCollection::firstThat(const std::function<bool(void*)>& test) const {
  for (void* item : items_) {
    if (test(item)) return item;
  }
  return nullptr;
}

void* TCollection::lastThat(const std::function<bool(void*)>& test) const {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if (test(*it)) return *it;
  }
  return nullptr;
}

void TCollection::forEach(const std::function<void(void*)>& action) const {
  // A copy, so that the action may not invalidate the walk.
  std::vector<void*> snapshot = items_;
  for (void* item : snapshot) action(item);
}

void TCollection::setLimit(ccIndex aLimit) {
  limit_ = std::max(aLimit, getCount());
  if (static_cast<std::size_t>(limit_) < items_.capacity()) {
    items_.shrink_to_fit();
  }
  items_.reserve(static_cast<std::size_t>(limit_));
}

void TCollection::freeItem(void*) {}

bool TSortedCollection::search(const void* key, ccIndex& index) const {
  ccIndex low = 0;
  ccIndex high = getCount();
  // Narrows to the first key not below the wanted one: in 10, 20, 20, 30 a search for 20 ends at
  // index 1 with true, and one for 25 at index 3 with false, which is where 25 would go in.
  while (low < high) {
    ccIndex mid = low + (high - low) / 2;
    if (compare(keyOf(at(mid)), key) < 0) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  index = low;
  return low < getCount() && compare(keyOf(at(low)), key) == 0;
}

ccIndex TSortedCollection::insert(void* item) {
  ccIndex index = 0;
  if (search(keyOf(item), index) && !duplicates) {
    freeItem(item);
    return ccNotFound;
  }
  if (duplicates) {
    // Equal keys keep the order in which they came: after the last equal one.
    while (index < getCount() && compare(keyOf(at(index)), keyOf(item)) == 0) ++index;
  }
  atInsert(index, item);
  return index;
}

ccIndex TSortedCollection::indexOf(void* item) const {
  ccIndex index = 0;
  if (!search(keyOf(item), index)) return ccNotFound;
  // Equal keys may belong to different items, so the pointer decides among them.
  for (; index < getCount() && compare(keyOf(at(index)), keyOf(item)) == 0; ++index) {
    if (at(index) == item) return index;
  }
  return ccNotFound;
}
