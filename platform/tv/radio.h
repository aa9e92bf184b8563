// TSItem lists the item texts of a cluster; TCluster lays the items out in columns as high as the
// view; TRadioButtons lets exactly one item be chosen. The data record is the 16-bit number of the
// chosen item.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/tv/view.h"

// One item text of a cluster and the next item. A cluster that is given a list takes it over
// and deletes it.
struct TSItem {
  TSItem(const char* aValue, TSItem* aNext) : value(aValue != nullptr ? aValue : ""), next(aNext) {}
  std::string value;
  TSItem* next;
};

class TCluster : public TView {
 public:
  TCluster(const TRect& bounds, TSItem* aStrings);

  void handleEvent(TEvent& event) override;
  void setState(ushort aState, bool enable) override;
  TPalette& getPalette() const override;

  std::size_t dataSize() override;  // 2: the 16-bit value
  void getData(void* rec) override;
  void setData(void* rec) override;

  // Whether item is marked, and what pressing it or moving the cursor to it does.
  virtual bool mark(int item) = 0;
  virtual void press(int item) = 0;
  virtual void movedTo(int item) = 0;

  int itemCount() const { return static_cast<int>(strings.size()); }
  const std::string& itemText(int item) const { return strings[static_cast<std::size_t>(item)]; }
  std::uint16_t value = 0;
  int sel = 0;  // the item under the cursor

 protected:
  // Draws each item as its icon (marker at position 2) followed by its text.
  void drawBox(const char* icon, char marker);
  int column(int item) const;
  int row(int item) const;
  // The item at a point of the view, or -1.
  int findSel(TPoint p) const;
  void moveSel(int item);

  std::vector<std::string> strings;
};

class TRadioButtons : public TCluster {
 public:
  TRadioButtons(const TRect& bounds, TSItem* aStrings);

  void draw() override;
  bool mark(int item) override;
  void press(int item) override;
  void movedTo(int item) override;
  void setData(void* rec) override;
};
