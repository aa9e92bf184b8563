// Collections of item pointers, as the list boxes and the file dialog keep them.
//
// A collection holds untyped item pointers in a growing array. Whether it owns its items is up
// to the class: freeItem() releases one item and does nothing here; a collection that owns its
// items (file entries, strings) overrides it. Release a collection with destroy(), which frees
// the items through the derived freeItem() before the object goes (a plain delete cannot reach
// the derived freeItem() from the base destructor and only forgets the items).
#pragma once

#include <functional>
#include <vector>

using ccIndex = int;
inline constexpr ccIndex ccNotFound = -1;

class TCollection {
 public:
  TCollection(ccIndex aLimit, ccIndex aDelta);
  virtual ~TCollection() = default;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  // Frees every item (freeItem) and then deletes the collection; null does nothing.
  static void destroy(TCollection* c);
  // Frees every item and empties the collection (what destroy() runs first).
  virtual void shutDown();

  ccIndex getCount() const { return static_cast<ccIndex>(items_.size()); }
  ccIndex getLimit() const { return limit_; }
  ccIndex getDelta() const { return delta_; }

  // Item access by index; an index outside 0..count-1 is run-time error 213.
  void* at(ccIndex index) const;
  void atPut(ccIndex index, void* item);
  void atInsert(ccIndex index, void* item);  // index 0..count
  void atRemove(ccIndex index);              // forgets the item
  void atFree(ccIndex index);                // removes and frees the item

  // Appends (a sorted collection inserts in order). Returns the index of the item, or
  // ccNotFound when the collection refused it.
  virtual ccIndex insert(void* item);
  // Index of the item pointer, or ccNotFound.
  virtual ccIndex indexOf(void* item) const;
  void remove(void* item);  // forgets the item when present
  void free(void* item);    // removes and frees the item when present
  void removeAll();
  void freeAll();

  void* firstThat(const std::function<bool(void*)>& test) const;
  void* lastThat(const std::function<bool(void*)>& test) const;
  void forEach(const std::function<void(void*)>& action) const;

  // Changes the reserved capacity (never below the count).
  void setLimit(ccIndex aLimit);
  // Releases one item. The base collection does not own its items.
  virtual void freeItem(void* item);

 protected:
  void checkIndex(ccIndex index, ccIndex last) const;

 private:
  std::vector<void*> items_;
  ccIndex limit_;
  ccIndex delta_;
};

// A collection kept in the order of compare() on the items' keys.
class TSortedCollection : public TCollection {
 public:
  TSortedCollection(ccIndex aLimit, ccIndex aDelta) : TCollection(aLimit, aDelta) {}

  // Finds the position of the first item whose key is not below key; true when its key is
  // equal to key.
  virtual bool search(const void* key, ccIndex& index) const;
  // Inserts in order. An item whose key is already present is refused unless duplicates is
  // set: the collection then frees it at once (freeItem) and returns ccNotFound, so an item
  // handed to insert() is always the collection's to release.
  ccIndex insert(void* item) override;
  ccIndex indexOf(void* item) const override;

  // The key of an item; the item itself unless a derived class says otherwise.
  virtual const void* keyOf(void* item) const { return item; }
  // Negative, zero or positive as key1 sorts before, with or after key2.
  virtual int compare(const void* key1, const void* key2) const = 0;

  bool duplicates = false;
};
