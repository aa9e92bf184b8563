// The core on the headless screen: a virtual clock, a scripted keyboard, the framed window,
// fresh core globals and a fresh test device for every test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/dos/clock.h"
#include "platform/screen/headless.h"
#include "promcore/program_eprom.h"

namespace promcore_test {

// Thrown when the program waits for a key the script does not have.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the program waited for a key the test did not type") {}
};

class CoreFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Types a key after everything before it was read (so a flush of typed-ahead keys keeps it).
  void Type(std::uint16_t keyWord);
  // Types each character of the text as one key.
  void TypeText(std::string_view text);
  // Keys typed ahead: they are already waiting when the program looks.
  void TypeAhead(std::uint16_t keyWord);
  // Runs fn when the program has read everything typed so far.
  void At(std::function<void()> fn);

  // Window text: the row of the work window (1..23) as code page 437 bytes, 77 columns.
  static std::string WindowRow(int row);
  // The window text from (column, row), `length` characters.
  static std::string WindowText(int column, int row, std::size_t length);
  // Attribute of the window cell (column, row).
  static std::uint8_t WindowAttr(int column, int row);
  // True when every cell of the span has the attribute.
  static bool SpanHasAttr(int column, int row, std::size_t length, std::uint8_t attr);
  // The whole screen as code page 437 text, one line per row (for failure messages).
  static std::string ScreenDump();

  scr::HeadlessBackend* keys_ = nullptr;
  dos::ScopedVirtualClock clock_;

 private:
  // The hooks that start-up installs and tests replace; put back when the test ends.
  promcore::GlobalConfigChooser savedChooser_ = nullptr;
  promcore::GlobalConfigReader savedReader_ = nullptr;
};

}  // namespace promcore_test
