// ChannelInputLine: the one-line editor under the channel-number and frequency fields of the
// channel editor. It shows its text right-aligned, so that the decimal point of a frequency
// always stands in the same column, and keeps the visible text cursor (cursorColumn, a column
// of the formatted display) apart from the insertion position (curPos, a position in data).
#pragma once

#include <memory>

#include "platform/tv/view.h"

class ChannelInputLine : public TView {
 public:
  // capacity: bytes of the text including its terminator (the text holds capacity - 1).
  ChannelInputLine(const TRect& bounds, int capacity);

  void draw() override;
  std::size_t dataSize() override;
  void getData(void* rec) override;
  void setData(void* rec) override;
  void handleEvent(TEvent& event) override;
  TPalette& getPalette() const override;
  void setState(ushort aState, bool enable) override;
  virtual const char* streamableName() const { return "TInputLine"; }

  // Selects the whole text (enable) or nothing; the cursor column goes to the end of the text,
  // or to the point's column for an empty text.
  void selectAll(bool enable);
  // Removes the selected characters; resetColumn puts the cursor column back at the point's.
  void deleteSelect(bool resetColumn);
  // Replaces the text (cut to what the buffer holds); nothing else changes.
  void setText(const char* s);
  int length() const;
  // The text as the field shows it, before the draw puts it into the view.
  std::string displayText() const;
  // The display column at which the character at text position pos is shown.
  short displayColumnOf(int pos) const;

  char* data = nullptr;
  short maxLen;
  short curPos = 0;
  short cursorColumn;
  short firstPos = 0;
  short selStart = 0;
  short selEnd = 0;
  short pointColumn;

 protected:
  bool frequencyLayout() const { return maxLen >= 6; }
  // Characters the buffer can hold: maxLen, one more behind a leading space, and one more for
  // the thousands comma that a number field puts into such a text.
  int room() const { return maxLen + 2; }
  bool canScroll(int delta) const;
  int mouseDelta(const TEvent& event) const;
  int mousePos(const TEvent& event) const;

 private:
  bool handleKey(TEvent& event);
  void eraseAt(int pos, int count);
  std::unique_ptr<char[]> buffer_;
};
