// km in a real terminal, in a scratch directory of its own (/tmp/NAME-PID) with its data
// directory KM beside it, where it works from start-up on. The directory is removed at the end
// of the test, also when an assertion ended it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/harness/tmux_session.h"

namespace harness {

class KmInScratchDir {
 public:
  explicit KmInScratchDir(const std::string& name)
      : dir_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
    namespace fs = std::filesystem;
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "KM");
    fs::copy_file(buildPath("app/km"), dir_ / "km");
    fs::permissions(dir_ / "km", fs::perms::owner_all);
    TmuxSession::Options options = TmuxSession::command({(dir_ / "km").string()});
    options.workDir = dir_.string();
    session_ = std::make_unique<TmuxSession>(options);
  }
  ~KmInScratchDir() {
    session_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  KmInScratchDir(const KmInScratchDir&) = delete;
  KmInScratchDir& operator=(const KmInScratchDir&) = delete;
  TmuxSession& t() { return *session_; }
  const std::filesystem::path& dir() const { return dir_; }

  // Waits until the grid takes a channel number. A machine without a usable serial port says
  // so at start-up; Esc closes that box.
  void waitForTheGrid() {
    ASSERT_TRUE(t().ok()) << t().error();
    ASSERT_TRUE(t().waitFor("Channel List")) << t().capture();
    const int shown = t().waitForEither("Enter new channel number", "Could not open Serial Port");
    ASSERT_NE(shown, 0) << t().capture();
    if (shown == 2) {
      ASSERT_TRUE(t().sendKeys({"Escape"}));
    }
    ASSERT_TRUE(t().waitFor("Enter new channel number")) << t().capture();
  }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<TmuxSession> session_;
};

}  // namespace harness
