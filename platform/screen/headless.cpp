#include "platform/screen/headless.h"

#include "platform/dos/clock.h"
#include "platform/dos/fatal.h"
#include "platform/screen/keys.h"

namespace scr {

HeadlessBackend::HeadlessBackend()
    : onExhausted_([] { dos::fatalError("headless input script exhausted"); }) {}

void HeadlessBackend::pushEvent(const InputEvent& ev) {
  Step s;
  s.kind = Step::Kind::Event;
  s.event = ev;
  script_.push_back(std::move(s));
}

void HeadlessBackend::pushKey(std::uint16_t key, std::uint8_t shift) {
  pushEvent({.kind = InputEvent::Kind::Key, .key = key, .shift = shift});
}

void HeadlessBackend::pushKeys(std::string_view cp437) {
  for (char c : cp437) {
    // Where char is signed, bytes from 80h up would be negative without this cast.
    const auto ch = static_cast<std::uint8_t>(c);
    pushKey(keyWordOf(ch), needsShift(ch) ? kShiftLeft : 0);
  }
}

void HeadlessBackend::pushMouseDown(int x, int y, std::uint8_t buttons, bool doubleClick) {
  pushEvent({.kind = InputEvent::Kind::MouseDown,
             .x = x,
             .y = y,
             .buttons = buttons,
             .doubleClick = doubleClick});
}

void HeadlessBackend::pushMouseUp(int x, int y) {
  pushEvent({.kind = InputEvent::Kind::MouseUp, .x = x, .y = y, .buttons = 0});
}

void HeadlessBackend::pushMouseMove(int x, int y, std::uint8_t buttons) {
  pushEvent({.kind = InputEvent::Kind::MouseMove, .x = x, .y = y, .buttons = buttons});
}

// The second press carries the double-click flag explicitly, because this back end does not work
// it out from timing.
void HeadlessBackend::pushDoubleClick(int x, int y) {
  pushMouseDown(x, y, 1, false);
  pushMouseUp(x, y);
  pushMouseDown(x, y, 1, true);
  pushMouseUp(x, y);
}

void HeadlessBackend::pushCall(std::function<void()> fn) {
  Step s;
  s.kind = Step::Kind::Call;
  s.call = std::move(fn);
  script_.push_back(std::move(s));
}

void HeadlessBackend::pushWait(std::uint32_t ms) {
  Step s;
  s.kind = Step::Kind::Wait;
  s.waitMs = ms;
  script_.push_back(std::move(s));
}

std::string HeadlessBackend::screenText() const {
  std::string out;
  for (int y = 0; y < kRows; ++y) {
    out += shown_.rowText(y);
    out += '\n';
  }
  return out;
}

std::optional<std::pair<int, int>> HeadlessBackend::find(std::string_view utf8) const {
  if (utf8.empty()) return std::nullopt;
  for (int y = 0; y < kRows; ++y) {
    // Search on code page 437 bytes so that the column is a cell column.
    std::string wanted;
    bool representable = true;
    for (std::size_t i = 0; i < utf8.size();) {
      // The lead byte gives the length and top bits, and each continuation byte adds six: C3h A9h
      // gives 3, then 3 << 6 | 29h = E9h.
      const auto b = static_cast<unsigned char>(utf8[i]);
      char32_t c = b;
      std::size_t len = 1;
      if (b >= 0xF0) len = 4, c = b & 0x07;
      else if (b >= 0xE0) len = 3, c = b & 0x0F;
      else if (b >= 0xC0) len = 2, c = b & 0x1F;
      for (std::size_t k = 1; k < len && i + k < utf8.size(); ++k)
        c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
      i += len;
      const std::uint8_t byte = unicodeToCp437(c);
      // '?' also stands for a character without a code page 437 byte, so only a real question mark
      // may match it.
      if (byte == '?' && c != '?') representable = false;
      wanted += static_cast<char>(byte);
    }
    if (!representable) return std::nullopt;
    const std::string row = shown_.rowBytes(y);
    const auto pos = row.find(wanted);
    if (pos != std::string::npos) return std::make_pair(static_cast<int>(pos), y);
  }
  return std::nullopt;
}

void HeadlessBackend::update(const ScreenBuffer& s) {
  shown_ = s;
  ++updates_;
}

bool HeadlessBackend::poll(InputEvent& ev, int waitMs) {
  eventShift_ = 0;
  const auto idle = [&] {
    if (waitMs > 0) dos::delayMs(static_cast<std::uint32_t>(waitMs));
    return false;
  };
  for (;;) {
    if (waitUntil_) {
      const std::uint64_t now = dos::clock().monotonicMs();
      if (now < *waitUntil_) {
        // As on a terminal, a wait that the script's pause ends early goes on with what
        // comes after the pause.
        const std::uint64_t left = *waitUntil_ - now;
        if (waitMs <= 0 || left > static_cast<std::uint64_t>(waitMs)) return idle();
        dos::delayMs(static_cast<std::uint32_t>(left));
      }
      waitUntil_.reset();
    }
    if (script_.empty()) {
      if (++idlePolls_ >= exhaustLimit_) {
        idlePolls_ = 0;
        if (onExhausted_) onExhausted_();
      }
      return idle();
    }
    idlePolls_ = 0;
    Step step = std::move(script_.front());
    script_.pop_front();
    switch (step.kind) {
      case Step::Kind::Call:
        if (step.call) step.call();
        continue;
      case Step::Kind::Wait:
        waitUntil_ = dos::clock().monotonicMs() + step.waitMs;
        continue;
      case Step::Kind::Event:
        break;
    }
    ev = step.event;
    ev.shift = static_cast<std::uint8_t>(ev.shift | shift_);
    if (ev.kind == InputEvent::Kind::MouseUp) ev.buttons = 0;
    eventShift_ = ev.shift;
    return true;
  }
}

void HeadlessBackend::suspend() {
  suspended_ = true;
  ++suspends_;
}

void HeadlessBackend::resume() {
  suspended_ = false;
  ++resumes_;
}

// The pointer cast yields null for another type. Before any installation backend() creates a
// headless one, so the result is then not null.
HeadlessBackend* headless() { return dynamic_cast<HeadlessBackend*>(&backend()); }

}  // namespace scr
