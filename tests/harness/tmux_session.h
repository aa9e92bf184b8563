// A program under test in a real terminal: a detached tmux session of exactly 80x25 on its
// own server socket, with keys sent in and the screen captured as text.
//
//   TMUX_SKIP_IF_MISSING();
//   harness::TmuxSession t(harness::TmuxSession::command({harness::buildPath("app/km")}));
//   ASSERT_TRUE(t.waitFor("File"));
//   t.sendKeys({"M-x"});
//   ASSERT_TRUE(t.waitForExit());
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

// Skips the current test when tmux cannot be run.
#define TMUX_SKIP_IF_MISSING()                                                      \
  do {                                                                              \
    if (!::harness::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed"; \
  } while (0)

namespace harness {

// A file of the build tree (HFPROG_BUILD_DIR), e.g. buildPath("tests/screen/screen_probe").
std::string buildPath(const std::string& relative);

class TmuxSession {
 public:
  struct Options {
    std::vector<std::string> command;            // the program and its arguments
    std::map<std::string, std::string> env;      // set in the program's environment
    std::string workDir;                         // empty: the test's working directory
    std::string term = "tmux-256color";          // TERM inside the pane
    int width = 80;
    int height = 25;
  };

  // Options that run the given argument vector, everything else as by default.
  static Options command(std::vector<std::string> argv) {
    Options o;
    o.command = std::move(argv);
    return o;
  }

  // Whether tmux can be run here.
  static bool available();

  explicit TmuxSession(const Options& options);
  // Kills the session and its server.
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Whether the session came up; error() says why not.
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

  // Keys by tmux name: "Enter", "Escape", "Tab", "BTab", "BSpace", "Up", "PPage", "NPage",
  // "IC", "DC", "F1", "S-F1", "C-F1", "M-F1", "M-x", "C-c", "C-Left", or a plain character.
  bool sendKeys(const std::vector<std::string>& names);
  // Text typed as it is (no key names).
  bool sendText(std::string_view text);
  // Bytes straight into the pane's input, e.g. a mouse report.
  bool sendBytes(std::string_view bytes);
  // Gives the terminal another size (the program gets SIGWINCH).
  bool resize(int width, int height);
  // From now on every byte the program sends to the terminal is appended to the file (a
  // path without single quotes), also what a later screen overwrites before a capture.
  bool recordOutput(const std::string& file);

  // The pane's screen, one line per row (trailing blanks cut by tmux). withColours adds the
  // SGR escapes of the cells' colours; withHistory puts the lines scrolled off the top first
  // (tmux scrolls the screen when it reports a dead pane, so look there after the exit).
  std::string capture(bool withColours = false, bool withHistory = false);
  std::vector<std::string> lines();
  // Waits (real time, polling) until the text is on the screen; false at the time-out or
  // when the program ended without showing it.
  bool waitFor(std::string_view text, int timeoutMs = 10000);
  // Waits until the text is gone from the screen.
  bool waitForGone(std::string_view text, int timeoutMs = 10000);
  // Waits until one of the two texts is on the screen: 1 or 2 for the one seen (the first when
  // both are), 0 at the time-out or when the program ended without showing either.
  int waitForEither(std::string_view first, std::string_view second, int timeoutMs = 10000);

  // Waits until the program ended; false at the time-out.
  bool waitForExit(int timeoutMs = 10000);
  // The program's exit code once it ended (128 + the signal when a signal ended it).
  std::optional<int> exitStatus();
  // The program's process id (to send it a signal), -1 when it is not running.
  int programPid();
  // Whether the pane shows the alternate screen (a full-screen program is running there).
  bool alternateScreen();
  // A tmux format for the pane, e.g. "#{pane_width}x#{pane_height}".
  std::string format(const std::string& fmt);

 private:
  // Runs tmux on this session's socket; returns its exit code, output in *out.
  int tmux(const std::vector<std::string>& args, std::string* out = nullptr);
  std::optional<int> readStatusFile() const;

  std::string socket_;
  std::string config_;
  std::string status_;
  std::string target_ = "probe";
  bool ok_ = false;
  std::string error_;
};

}  // namespace harness
