// A screen back end for tests that only deliver keys: showing the screen, the bell, the
// terminal hand-over and the mouse do nothing; poll() is the test's own.
#pragma once

#include <cstdint>

#include "platform/screen/screen.h"

namespace testsupport {

class KeysOnlyBackend : public scr::Backend {
 public:
  void update(const scr::ScreenBuffer&) override {}
  std::uint8_t shiftState() override { return 0; }
  void beep() override {}
  void suspend() override {}
  void resume() override {}
  bool hasMouse() override { return false; }
};

}  // namespace testsupport
