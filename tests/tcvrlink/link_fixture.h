// Common set-up of the transceiver link tests: a virtual clock that moves 1 ms at every
// reading and drives the simulated transceiver on the same thread, a recorder of the
// link's message boxes with scripted answers, and the simulator on a pty as COM1.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chanstore/channelstore.h"
#include "platform/dos/clock.h"
#include "platform/tv/msgbox.h"
#include "sim/transceiver/pty_transceiver.h"
#include "tcvrlink/ui.h"
#include "tests/support/scoped_env.h"

namespace linktest {

// Every reading of the time moves the clock 1 ms on (a wait polls the clock), every delay
// moves it by the delay; after each move the peer runs.
class PumpClock final : public dos::Clock {
 public:
  explicit PumpClock(const dos::DateTime& start = dos::DateTime{2000, 1, 1, 6, 12, 0, 0, 0}) : inner_(start) {
    previous_ = &dos::clock();
    dos::setClock(this);
  }
  ~PumpClock() override { dos::setClock(previous_ == this ? nullptr : previous_); }
  PumpClock(const PumpClock&) = delete;
  PumpClock& operator=(const PumpClock&) = delete;

  std::uint64_t monotonicMs() override { return inner_.monotonicMs(); }
  dos::DateTime now() override {
    step(1);
    return inner_.now();
  }
  void sleepMs(std::uint32_t ms) override { step(ms); }
  void setPeer(std::function<void(std::uint64_t)> peer) { peer_ = std::move(peer); }
  std::uint64_t elapsedMs() { return inner_.monotonicMs(); }

 private:
  void step(std::uint32_t ms) {
    inner_.advanceMs(ms);
    if (peer_) peer_(inner_.monotonicMs());
  }
  dos::VirtualClock inner_;
  dos::Clock* previous_ = nullptr;
  std::function<void(std::uint64_t)> peer_;
};

struct Box {
  std::string text;
  ushort options = 0;
  ushort helpCtx = 0;
};

// Records the boxes; answers from a script, else with the first of Yes / OK offered, else
// cmCancel (a box without buttons is closed with Esc). Keys come from a function.
class RecordingUi final : public tcvrlink::LinkUi {
 public:
  RecordingUi() { tcvrlink::setUi(this); }
  ~RecordingUi() override { tcvrlink::setUi(nullptr); }

  ushort message(const std::string& text, ushort options, ushort helpCtx) override {
    boxes.push_back(Box{text, options, helpCtx});
    if (!answers.empty()) {
      const ushort a = answers.front();
      answers.pop_front();
      return a;
    }
    if ((options & mfYesButton) != 0) return cmYes;
    if ((options & mfOKButton) != 0) return cmOK;
    return cmCancel;
  }
  bool takeKey(ushort& key) override { return keys && keys(key); }
  bool keyWaiting() override {
    ushort k = 0;
    return peekKey && peekKey(k);
  }

  std::vector<std::string> texts() const {
    std::vector<std::string> t;
    for (const Box& b : boxes) t.push_back(b.text);
    return t;
  }

  std::vector<Box> boxes;
  std::deque<ushort> answers;
  std::function<bool(ushort&)> keys;
  std::function<bool(ushort&)> peekKey;
};

using testsupport::ScopedEnv;

inline ChannelSlot makeSlot(std::int16_t number, ChannelFrequency tx, ChannelFrequency rx, const char* sideband,
                            const char* emergency, const char* selcall, const char* comment = "") {
  ChannelSlot s;
  s.number = number;
  s.tx = tx;
  s.rx = rx;
  std::strncpy(s.sideband, sideband, 3);
  std::strncpy(s.emergency, emergency, 3);
  std::strncpy(s.selcall, selcall, 3);
  std::strncpy(s.comment, comment, 19);
  return s;
}

// Puts channels into slots 0, 1, ... of the main list.
inline void fillMainList(const std::vector<ChannelSlot>& channels) {
  ChannelStore::clearList(0);
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const auto slot = static_cast<std::int16_t>(i);
    ChannelStore::setNumber(slot, 0, channels[i].number);
    ChannelStore::setSlot(channels[i], 0, slot);
  }
}

inline ChannelSlot mainSlot(std::int16_t slot) {
  ChannelSlot s;
  ChannelStore::getNumber(slot, 0, s.number);
  ChannelStore::getSlot(s, 0, slot);
  return s;
}

}  // namespace linktest
