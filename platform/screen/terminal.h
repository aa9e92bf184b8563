// The terminal back end: shows the cell screen on the terminal of standard input and output
// through ncursesw and reads its keys and mouse reports.
//
// It runs the terminal raw (no signal keys, no XON/XOFF), so Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-Y
// and Ctrl-Z reach the program as keys. The terminal is put back on every way out: the back
// end's destruction, normal exit, dos::runtimeError / dos::fatalError, SIGINT, SIGTERM,
// SIGHUP and fatal signals (after which the signal takes its course). SIGHUP, SIGTERM, SIGINT
// and SIGQUIT first remove the program's marked temporary files (dos/temporary_files.h).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "platform/screen/input_decoder.h"
#include "platform/screen/screen.h"

namespace scr {

class TerminalBackend final : public Backend {
 public:
  // Use openTerminal().
  TerminalBackend();
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  void update(const ScreenBuffer& s) override;
  bool poll(InputEvent& ev, int waitMs) override;
  // A terminal reports no Shift, Ctrl or Alt key on its own: the flags of the key or mouse
  // event that the last poll delivered (none after a poll that delivered nothing).
  std::uint8_t shiftState() override { return shift_; }
  void beep() override;
  void suspend() override;
  void resume() override;
  bool hasMouse() override { return true; }
  // Its size changed, the program was continued, or text went to it past the screen layer.
  bool redrawPending() override;
  // Standard input while the terminal is the program's.
  int inputDescriptor() override;
  int msUntilInputDue() override;

  // Columns and lines of the terminal.
  int width() const;
  int height() const;

 private:
  void checkResize();
  void redrawAll();

  InputDecoder decoder_;
  std::deque<InputEvent> queue_;
  ScreenBuffer shown_;
  ScreenBuffer wanted_;
  bool shownValid_ = false;
  bool suspended_ = false;
  bool tooSmall_ = false;
  int cursorMode_ = -1;  // the last curs_set() value
  std::uint8_t shift_ = 0;
};

// Takes the terminal and installs its back end (setBackend). When standard input and output
// are no terminal, the terminal type is unknown or it has fewer than 80 columns or 25 lines,
// the program ends with a plain message and a non-zero exit code, the terminal as it was.
TerminalBackend& openTerminal();

}  // namespace scr
