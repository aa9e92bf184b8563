// A back end without a terminal, for tests: the input is a script of key and mouse events
// (and calls to run at given points), the output is the screen as it was last shown.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/screen/screen.h"

namespace scr {

class HeadlessBackend final : public Backend {
 public:
  HeadlessBackend();

  // --- the script -------------------------------------------------------------------------
  // A key word (scan code high byte, character low byte), with the shift flags it carries.
  void pushKey(std::uint16_t key, std::uint8_t shift = 0);
  // Plain keys, one per byte of code page 437 text, each with its US-keyboard scan code
  // ("\r" is Enter, "\x1b" Esc, "\t" Tab, "\b" Backspace).
  void pushKeys(std::string_view cp437);
  // Mouse events at column x, row y. buttons: bit 0 left, bit 1 right.
  void pushMouseDown(int x, int y, std::uint8_t buttons = 1, bool doubleClick = false);
  void pushMouseUp(int x, int y);
  void pushMouseMove(int x, int y, std::uint8_t buttons = 1);
  // Down, up, down (as a double click), up, with the left button.
  void pushDoubleClick(int x, int y);
  void pushEvent(const InputEvent& ev);
  // Runs fn when the script reaches this point (before the events pushed after it).
  void pushCall(std::function<void()> fn);
  // From this point, polls deliver nothing until ms have passed on dos::clock(); a poll that
  // may wait past that time waits only until then and delivers what follows.
  void pushWait(std::uint32_t ms);
  // Events and calls not yet delivered.
  std::size_t pending() const { return script_.size(); }
  void clearScript() { script_.clear(); }

  // After this many polls in a row with an empty script, the exhausted handler runs
  // (default: dos::fatalError("headless input script exhausted")), so a test cannot hang.
  void setExhaustLimit(std::uint64_t polls) { exhaustLimit_ = polls; }
  void setExhaustedHandler(std::function<void()> fn) { onExhausted_ = std::move(fn); }

  // Shift flags held down from now on: added to every event and to shiftState(), which
  // also reports the flags of the event the last poll delivered.
  void setShiftState(std::uint8_t flags) { shift_ = flags; }
  void setMouse(bool present) { mouse_ = present; }

  // --- what the program showed -----------------------------------------------------------
  // The screen as of the last update().
  const ScreenBuffer& shown() const { return shown_; }
  std::string rowText(int y) const { return shown_.rowText(y); }
  std::uint8_t attrAt(int x, int y) const { return shown_.attrAt(x, y); }
  // All 25 rows as UTF-8 text, each followed by "\n".
  std::string screenText() const;
  // Where UTF-8 text first appears on one row of the shown screen (column, row).
  std::optional<std::pair<int, int>> find(std::string_view utf8) const;
  bool contains(std::string_view utf8) const { return find(utf8).has_value(); }
  int updates() const { return updates_; }
  int beeps() const { return beeps_; }
  int suspends() const { return suspends_; }
  int resumes() const { return resumes_; }
  bool suspended() const { return suspended_; }

  // --- Backend ----------------------------------------------------------------------------
  void update(const ScreenBuffer& s) override;
  bool poll(InputEvent& ev, int waitMs) override;
  std::uint8_t shiftState() override { return static_cast<std::uint8_t>(shift_ | eventShift_); }
  void beep() override { ++beeps_; }
  void suspend() override;
  void resume() override;
  bool hasMouse() override { return mouse_; }

 private:
  struct Step {
    enum class Kind : std::uint8_t { Event, Call, Wait } kind = Kind::Event;
    InputEvent event{};
    std::function<void()> call;
    std::uint32_t waitMs = 0;
  };

  ScreenBuffer shown_;
  std::deque<Step> script_;
  std::optional<std::uint64_t> waitUntil_;
  std::uint64_t idlePolls_ = 0;
  std::uint64_t exhaustLimit_ = 100000;
  std::function<void()> onExhausted_;
  std::uint8_t shift_ = 0;
  std::uint8_t eventShift_ = 0;  // flags of the event delivered by the last poll
  bool mouse_ = true;
  bool suspended_ = false;
  int updates_ = 0;
  int beeps_ = 0;
  int suspends_ = 0;
  int resumes_ = 0;
};

// The installed back end as a HeadlessBackend, or nullptr when another one is installed.
HeadlessBackend* headless();

}  // namespace scr
