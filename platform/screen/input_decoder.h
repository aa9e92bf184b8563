// Turns the bytes a terminal sends into keyboard and mouse events with BIOS key words.
//
// Understood: plain characters (UTF-8, mapped to code page 437), control characters as
// Ctrl+letter, ESC+key as Alt+key, the cursor, editing and function keys as xterm, the
// Linux console and rxvt send them (with xterm's modifier parameter for Shift/Alt/Ctrl),
// the keypad in application mode, and xterm mouse reports in the SGR (1006) and the old
// X10 form. A lone ESC becomes the Esc key once nothing has followed it for the Esc delay.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/screen.h"

namespace scr {

class InputDecoder {
 public:
  static constexpr int kDefaultEscDelayMs = 100;
  // Two presses of a button on the same cell within this time make a double click.
  static constexpr int kDoubleClickMs = 400;

  // Feeds bytes that arrived at nowMs (a monotonic millisecond count, e.g.
  // dos::clock().monotonicMs()); the events they complete are appended to out.
  void feed(std::string_view bytes, std::uint64_t nowMs, std::vector<InputEvent>& out);
  // Ends what is still pending once it has waited the Esc delay: a lone ESC is the Esc key,
  // ESC O and ESC [ are Alt-O and Alt-[; an unfinished sequence is dropped.
  void expire(std::uint64_t nowMs, std::vector<InputEvent>& out);
  // Milliseconds until expire() will end the pending bytes; -1 when nothing is pending.
  int msUntilExpiry(std::uint64_t nowMs) const;
  bool hasPending() const { return !pending_.empty(); }

  void setEscDelayMs(int ms) { escDelayMs_ = ms < 0 ? 0 : ms; }
  int escDelayMs() const { return escDelayMs_; }

  // Forgets pending bytes, held buttons and the last click (the terminal was given away).
  void reset();

 private:
  enum class Result : std::uint8_t { Done, NeedMore };
  // Each decodes the event at the start of b and says how many bytes it used.
  Result decodeOne(std::string_view b, std::size_t& used, std::vector<InputEvent>& out,
                   std::uint64_t nowMs);
  Result decodeCsi(std::string_view b, std::size_t& used, std::vector<InputEvent>& out,
                   std::uint64_t nowMs);
  Result decodeSs3(std::string_view b, std::size_t& used, std::vector<InputEvent>& out);
  void mouse(int button, bool press, bool motion, int col, int row, std::uint8_t shift,
             std::uint64_t nowMs, std::vector<InputEvent>& out);

  std::string pending_;
  std::uint64_t pendingSince_ = 0;
  int escDelayMs_ = kDefaultEscDelayMs;

  std::uint8_t held_ = 0;  // mouse buttons down: bit 0 left, bit 1 right
  bool lastPressValid_ = false;
  std::uint8_t lastPressButton_ = 0;
  int lastPressX_ = 0;
  int lastPressY_ = 0;
  std::uint64_t lastPressMs_ = 0;
};

}  // namespace scr
