// km in a real terminal, tried as a new operator would: three channels typed into the grid,
// a walk up and down, two channels swapped, and the grid shown afresh from the list agrees.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/harness/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using harness::TmuxSession;

// The screen once it has stopped changing (the keys sent have all been handled).
std::vector<std::string> settled(TmuxSession& t) {
  std::vector<std::string> last = t.lines();
  for (int i = 0; i < 50; ++i) {
    usleep(100 * 1000);
    std::vector<std::string> now = t.lines();
    if (now == last) return now;
    last = now;
  }
  return last;
}

// Removes the scratch directory at the end of the test, also when an assertion ended it.
struct RemovedAtEnd {
  fs::path dir;
  ~RemovedAtEnd() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
};

// Grid row r (0..9) of the screen: window line 3 + r below the menu bar.
std::string gridRow(TmuxSession& t, int r) {
  const std::vector<std::string> rows = t.lines();
  return rows.size() > std::size_t(4 + r) ? rows[std::size_t(4 + r)] : std::string();
}

TEST(EditorUnderTmux, ThreeChannelsTypedMovedAboutAndSwapped) {
  TMUX_SKIP_IF_MISSING();
  const fs::path dir = fs::temp_directory_path() / ("km-editor-tmux-" + std::to_string(getpid()));
  fs::remove_all(dir);
  const RemovedAtEnd cleanup{dir};
  // The program with its data directory KM beside it, where it works from start-up on.
  fs::create_directories(dir / "KM");
  fs::copy_file(harness::buildPath("app/km"), dir / "km");
  fs::permissions(dir / "km", fs::perms::owner_all);

  TmuxSession::Options options = TmuxSession::command({(dir / "km").string()});
  options.workDir = dir.string();
  TmuxSession t(options);
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_TRUE(t.waitFor("Channel List")) << t.capture();
  // A machine without a usable serial port says so at start-up; Esc closes that box.
  if (!t.waitFor("Enter new channel number", 3000)) {
    ASSERT_TRUE(t.sendKeys({"Escape"}));
  }
  ASSERT_TRUE(t.waitFor("Enter new channel number")) << t.capture();

  // Channel 3 on 2,000 kHz, Enter to the next row.
  ASSERT_TRUE(t.sendText("3"));
  ASSERT_TRUE(t.sendKeys({"Tab"}));
  ASSERT_TRUE(t.waitFor("Enter transmit frequency")) << t.capture();
  ASSERT_TRUE(t.sendText("2000"));
  ASSERT_TRUE(t.waitFor("2,000")) << t.capture();
  ASSERT_TRUE(t.sendKeys({"Enter"}));
  ASSERT_TRUE(t.waitFor("Enter new channel number")) << t.capture();
  // Channel 1 with a separate receive frequency and a comment.
  ASSERT_TRUE(t.sendText("1"));
  ASSERT_TRUE(t.sendKeys({"Tab"}));
  ASSERT_TRUE(t.sendText("5000.5"));
  ASSERT_TRUE(t.sendKeys({"Tab"}));
  ASSERT_TRUE(t.waitFor("Enter receive frequency")) << t.capture();
  ASSERT_TRUE(t.sendText("6000"));
  ASSERT_TRUE(t.sendKeys({"Tab", "Tab", "Tab"}));
  ASSERT_TRUE(t.waitFor("Enter a comment")) << t.capture();
  ASSERT_TRUE(t.sendText("Harbour"));
  ASSERT_TRUE(t.waitFor("Harbour"));
  ASSERT_TRUE(t.sendKeys({"Down"}));
  ASSERT_TRUE(t.waitFor("Enter new channel number")) << t.capture();
  // Channel 2, then up again: the list is sorted 1, 2, 3.
  ASSERT_TRUE(t.sendText("2"));
  ASSERT_TRUE(t.sendKeys({"Tab"}));
  ASSERT_TRUE(t.sendText("7000"));
  ASSERT_TRUE(t.waitFor("7,000"));
  ASSERT_TRUE(t.sendKeys({"Up"}));
  ASSERT_TRUE(t.waitFor("  1   5,000.50   6,000")) << t.capture();
  EXPECT_EQ(gridRow(t, 0).rfind("║  1   5,000.50   6,000             Harbour   ", 0), 0u) << t.capture();
  EXPECT_EQ(gridRow(t, 1).rfind("║  2   7,000                               ", 0), 0u) << t.capture();
  EXPECT_EQ(gridRow(t, 2).rfind("║  3   2,000                               ", 0), 0u) << t.capture();

  // Walk about: down to the empty row and back home.
  ASSERT_TRUE(t.sendKeys({"Down", "Down", "Down", "Home"}));
  ASSERT_TRUE(t.waitFor("Enter new channel number")) << t.capture();

  // Swap the top row's channel (1) with channel 3: the contents change places.
  ASSERT_TRUE(t.sendKeys({"M-c"}));
  ASSERT_TRUE(t.waitFor("Swap with which channel ?")) << t.capture();
  ASSERT_TRUE(t.sendText("3"));
  ASSERT_TRUE(t.sendKeys({"Enter"}));
  ASSERT_TRUE(t.waitForGone("Swap with which channel ?")) << t.capture();
  ASSERT_TRUE(t.waitFor("  1   2,000")) << t.capture();
  const std::string swapped = t.capture();
  EXPECT_EQ(gridRow(t, 0).rfind("║  1   2,000                                  ", 0), 0u) << swapped;
  EXPECT_EQ(gridRow(t, 1).rfind("║  2   7,000                                  ", 0), 0u) << swapped;
  EXPECT_EQ(gridRow(t, 2).rfind("║  3   5,000.50   6,000             Harbour   ", 0), 0u) << swapped;

  // Every row shown afresh from the list (PgDn, then Home) shows the same grid.
  const std::vector<std::string> before = settled(t);
  ASSERT_TRUE(t.sendKeys({"NPage", "Home", "Down", "Up"}));
  const std::vector<std::string> after = settled(t);
  ASSERT_GE(before.size(), 14u);
  ASSERT_GE(after.size(), 14u);
  // The rows without the scroll bar's column (the thumb stands by the focused row).
  auto grid = [](std::string row) { return row.size() >= 3 ? row.substr(0, row.size() - 3) : row; };
  for (int r = 0; r < 10; ++r) {
    EXPECT_EQ(grid(before[std::size_t(4 + r)]), grid(after[std::size_t(4 + r)])) << "row " << r;
  }
}

}  // namespace
