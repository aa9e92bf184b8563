// TInputLine: a one-line text editor. Constructed with a capacity of N bytes it holds at most
// N - 1 characters. Editing keys (after the Ctrl-key to cursor-key mapping): Left, Right, Home,
// End, Ctrl-Left and Ctrl-Right (by words), Backspace, Del, Ctrl-Y (clear), Ins (overwrite mode);
// Shift with a cursor key selects. When the line becomes selected all its text is selected, and
// typing replaces the selection. The mouse places the cursor, drags a selection, double-clicks to
// select all, and scrolls at the arrows while the button is held.
#pragma once

#include <memory>

#include "platform/tv/view.h"

class TInputLine : public TView {
 public:
  TInputLine(const TRect& bounds, int aCapacity);

  void draw() override;
  void handleEvent(TEvent& event) override;
  void setState(ushort aState, bool enable) override;
  TPalette& getPalette() const override;

  // The record is the text and its terminator in maxLen + 1 bytes.
  std::size_t dataSize() override;
  void getData(void* rec) override;
  void setData(void* rec) override;

  // Selects the whole text (enable) or nothing, with the cursor at the end (or the start).
  void selectAll(bool enable);
  // Removes the selected text; the cursor goes to where it began.
  void deleteSelect();
  // Replaces the text (cut to maxLen characters); nothing is selected, the cursor at the end.
  void setText(const char* s);
  int length() const;

  // The text, always terminated within maxLen + 1 bytes.
  char* data;
  int maxLen;
  int curPos = 0;
  int firstPos = 0;
  int selStart = 0;
  int selEnd = 0;

 protected:
  // Whether the text can scroll by delta columns (-1 left, +1 right).
  bool canScroll(int delta) const;
  // -1 when the mouse is on the left arrow column, +1 on the right one, else 0.
  int mouseDelta(const TEvent& event) const;
  // The text position under the mouse.
  int mousePos(const TEvent& event) const;
  void adjustFirstPos();

 private:
  bool handleKey(TEvent& event);
  void insertChar(char c);
  void eraseAt(int pos, int count);
  void setSelection(int anchor, int pos);

  std::unique_ptr<char[]> buffer_;
  int anchor_ = 0;  // where a Shift selection started
};
