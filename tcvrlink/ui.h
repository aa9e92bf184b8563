// What the transceiver link shows and asks: message boxes and the keyboard. The program's
// own boxes and keyboard are used unless a test installs another.
#pragma once

#include <cstdint>
#include <string>

#include "platform/tv/event.h"

namespace tcvrlink {

class LinkUi {
 public:
  virtual ~LinkUi() = default;
  // A modal message box with a fixed text; returns the command of the button pressed
  // (cmCancel for Esc or the close icon).
  virtual ushort message(const std::string& text, ushort options, ushort helpCtx) = 0;
  // Takes a waiting key without waiting; false when none is waiting.
  virtual bool takeKey(ushort& key) = 0;
  // True when a key is waiting; the key stays for the program to read.
  virtual bool keyWaiting() = 0;
  // The descriptor on which keys arrive, for a wait to wake on; -1 when there is none.
  virtual int keyDescriptor() { return -1; }
};

// The one in use: the program's message boxes and keyboard unless setUi installed another.
LinkUi& ui();
// Installs another (not owned); nullptr goes back to the program's.
void setUi(LinkUi* replacement);

// printf-style formatting into a string, cut at the longest text a message box shows.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tcvrlink
