// What km sends to a real terminal under tmux when the operator moves about the channel grid:
// every move, also one that changes which channels the rows show, writes each cell it changes
// once, and the terminal then holds what a full redraw gives.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/harness/pty_pair.h"
#include "tests/harness/tmux_session.h"
#include "tests/support/terminal_writes.h"

namespace {

namespace fs = std::filesystem;
using harness::TmuxSession;

std::uintmax_t sizeOf(const std::string& path) {
  std::error_code ec;
  const auto n = fs::file_size(path, ec);
  return ec ? 0 : n;
}

std::string bytesFrom(const std::string& path, std::uintmax_t offset) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Waits until the file has stopped growing for a while: the program has written all it had.
void waitUntilQuiet(const std::string& path) {
  auto last = sizeOf(path);
  auto since = std::chrono::steady_clock::now();
  const auto until = since + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto now = sizeOf(path);
    if (now != last) {
      last = now;
      since = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(400)) {
      return;
    }
  }
}

// Waits until the top row of the grid (screen row 5) begins with the text.
bool waitForFirstGridRow(TmuxSession& t, const std::string& text) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    const auto rows = t.lines();
    if (rows.size() > 4 && rows[4].rfind(text, 0) == 0) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
}

// km in a scratch directory with its data directory KM beside it, its serial line a pty
// nobody answers on; removed at the end.
class KmInScratch {
 public:
  explicit KmInScratch(const std::string& term)
      : dir_(fs::temp_directory_path() / ("km-output-" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "KM");
    fs::copy_file(harness::buildPath("app/km"), dir_ / "km");
    fs::permissions(dir_ / "km", fs::perms::owner_all);
    TmuxSession::Options o = TmuxSession::command({(dir_ / "km").string()});
    o.workDir = dir_.string();
    o.term = term;
    o.env["DOS_COM1"] = line_.slavePath();
    o.env["DOS_COM2"] = line_.slavePath();
    session_ = std::make_unique<TmuxSession>(o);
  }
  ~KmInScratch() {
    session_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  TmuxSession& t() { return *session_; }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }

 private:
  fs::path dir_;
  harness::PtyPair line_;
  std::unique_ptr<TmuxSession> session_;
};

// In a terminal of 256 colours and in one of 8 colours with 64 colour pairs, one short of all
// the combinations of 8 foreground and 8 background colours; neither clears with the current
// background.
class KmScreenOutput : public ::testing::TestWithParam<const char*> {};

TEST_P(KmScreenOutput, GridMovesWriteEachChangedCellOnce) {
  TMUX_SKIP_IF_MISSING();
  KmInScratch km(GetParam());
  TmuxSession& t = km.t();
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_TRUE(t.waitFor("Channel List")) << t.capture();
  ASSERT_TRUE(t.waitFor("Enter new channel number")) << t.capture();

  // Fifteen channels, 2,001 to 2,015 kHz: the grid's ten rows then show 6 to 15.
  for (int ch = 1; ch <= 15; ++ch) {
    const std::string n = std::to_string(ch);
    ASSERT_TRUE(t.sendText(n));
    ASSERT_TRUE(t.sendKeys({"Tab"}));
    ASSERT_TRUE(t.sendText(std::to_string(2000 + ch)));
    ASSERT_TRUE(t.sendKeys({ch < 15 ? "Down" : "Up"}));
    ASSERT_TRUE(t.waitFor("2,0" + std::string(ch < 10 ? "0" : "") + n)) << t.capture();
  }
  ASSERT_TRUE(waitForFirstGridRow(t, "\u2551  6   2,006")) << t.capture();

  const std::string output = km.file("terminal.out");
  ASSERT_TRUE(t.recordOutput(output));
  waitUntilQuiet(output);

  struct Move {
    const char* key;
    bool changesRows;        // the rows show other channels afterwards
    const char* firstRow;    // what the top row shows afterwards
  };
  // From the row of channel 14 (second row from the bottom).
  const Move moves[] = {
      {"Up", false, "\u2551  6   2,006"},  {"Up", false, "\u2551  6   2,006"},
      {"Up", false, "\u2551  6   2,006"},  {"Up", false, "\u2551  6   2,006"},
      {"Up", false, "\u2551  6   2,006"},  {"Up", false, "\u2551  6   2,006"},
      {"Up", false, "\u2551  6   2,006"},  {"Up", false, "\u2551  6   2,006"},
      {"Up", true, "\u2551  5   2,005"},   {"Up", true, "\u2551  4   2,004"},
      {"Down", false, "\u2551  4   2,004"}, {"Home", true, "\u2551  1   2,001"},
      {"NPage", true, "\u2551 10   2,010"}, {"PPage", true, "\u2551  1   2,001"},
      {"End", true, "\u2551 10   2,010"},
  };
  std::string figures;
  for (const Move& m : moves) {
    SCOPED_TRACE(std::string(m.key) + (m.changesRows ? ", rows change" : ""));
    const int column = std::stoi(t.format("#{cursor_x}"));
    const int row = std::stoi(t.format("#{cursor_y}"));
    const auto before = sizeOf(output);
    ASSERT_TRUE(t.sendKeys({m.key}));
    ASSERT_TRUE(waitForFirstGridRow(t, m.firstRow)) << t.capture();
    waitUntilQuiet(output);
    const std::string sent = bytesFrom(output, before);
    testsupport::TerminalWrites writes(row, column);
    writes.feed(sent);
    const auto twice = writes.twiceWritten();
    EXPECT_TRUE(twice.empty()) << twice.size() << " cells written twice, the first at row "
                               << twice.front().first + 1 << " column "
                               << twice.front().second + 1 << "; " << sent.size() << " bytes";
    figures += std::string(" ") + m.key + (m.changesRows ? "*" : "") + "=" +
               std::to_string(sent.size());
  }
  RecordProperty("bytes", figures);
  std::cout << "bytes sent per move (* rows change):" << figures << "\n";

  // What the moves left on the terminal is what a full redraw of the screen shows.
  const std::string afterMoves = t.capture(true);
  const int pid = t.programPid();
  ASSERT_GT(pid, 0);
  const auto before = sizeOf(output);
  ASSERT_EQ(::kill(pid, SIGWINCH), 0);
  for (int i = 0; i < 200 && sizeOf(output) < before + 2000; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_GE(sizeOf(output), before + 2000) << "no full redraw";
  waitUntilQuiet(output);
  EXPECT_EQ(t.capture(true), afterMoves);
}

INSTANTIATE_TEST_SUITE_P(Terminals, KmScreenOutput, ::testing::Values("tmux-256color", "screen"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
