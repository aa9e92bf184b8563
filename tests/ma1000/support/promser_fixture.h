// promser's device side on the headless screen: a virtual clock, a scripted keyboard, drive C:
// on a fresh temporary directory (the current directory), the image buffer and the device
// globals as a fresh start leaves them, and the data file writer as it is at start-up.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/clock.h"
#include "platform/screen/headless.h"
#include "tests/ma1000/support/hex_text.h"

namespace promser_test {

// Thrown when the program waits for a key the script does not have.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the program waited for a key the test did not type") {}
};

class PromserFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The command line after the program name.
  static void CommandLine(std::vector<std::string> args);

  // Files of drive C: by host name, byte for byte.
  void WriteFile(const std::string& name, const Bytes& bytes) const;
  void WriteText(const std::string& name, std::string_view text) const;
  Bytes ReadFile(const std::string& name) const;
  std::string ReadText(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // The names in the directory of drive C: (or in its subdirectory sub), sorted.
  std::vector<std::string> Files(const std::string& sub = {}) const;
  std::string Host(const std::string& name) const { return dir_ + "/" + name; }

  // Types a key after everything before it was read.
  void Type(std::uint16_t keyWord);
  void TypeText(std::string_view text);
  // Runs fn when the program has read everything typed so far.
  void At(std::function<void()> fn);

  // Window text from (column, row) of the work window, code page 437 bytes.
  static std::string WindowText(int column, int row, std::size_t length);
  static std::string WindowRow(int row) { return WindowText(1, row, 77); }
  static std::uint8_t WindowAttr(int column, int row);
  // The whole screen, one line per row (for failure messages).
  static std::string ScreenDump();
  // True when some row of the window holds the text.
  static bool OnScreen(std::string_view text);

  scr::HeadlessBackend* keys_ = nullptr;
  dos::ScopedVirtualClock clock_;
  std::string dir_;

 private:
  std::string savedCwd_;
};

}  // namespace promser_test
