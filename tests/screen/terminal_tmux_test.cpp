// The terminal back end in a real terminal: tmux runs screen_probe in an 80x25 pane.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness/tmux_session.h"
#include "tests/support/scoped_env.h"

namespace {

using harness::TmuxSession;

TmuxSession::Options probe(int width = 80, int height = 25) {
  TmuxSession::Options o;
  o.command = {harness::buildPath("tests/screen/screen_probe")};
  o.width = width;
  o.height = height;
  // No locale from the user: the back end must choose a UTF-8 one itself.
  o.env = {{"LANG", "C"}, {"LC_ALL", ""}, {"LC_CTYPE", ""}};
  return o;
}

// The SGR parameters in force where `text` starts in a capture with colours.
std::set<std::string> sgrBefore(const std::string& captured, const std::string& text) {
  std::set<std::string> params;
  const auto at = captured.find(text);
  if (at == std::string::npos) return params;
  // Walk back over the escape sequences directly in front of the text.
  std::size_t end = at;
  // Each pass takes one sequence ending right before the text and moves end to its start. For
  // "\x1b[1m\x1b[33;44mREADY" the first pass adds 33 and 44 and the second adds 1. Sequences
  // further back, with text in between, are not seen.
  while (end >= 2 && captured[end - 1] == 'm') {
    const auto start = captured.rfind("\x1b[", end - 1);
    if (start == std::string::npos) break;
    std::string body = captured.substr(start + 2, end - 1 - start - 2);
    std::size_t pos = 0;
    while (pos <= body.size()) {
      const auto semi = body.find(';', pos);
      params.insert(body.substr(pos, semi == std::string::npos ? std::string::npos : semi - pos));
      if (semi == std::string::npos) break;
      pos = semi + 1;
    }
    end = start;
  }
  return params;
}

// Everything the pane showed, history too, with wrapped lines joined again.
std::string everything(TmuxSession& t) {
  std::string all;
  // Line ends are dropped, so a message broken at the pane's edge can be found in one piece; a
  // search text must not contain one.
  for (char c : t.capture(false, true))
    if (c != '\n') all += c;
  return all;
}

TEST(TerminalUnderTmux, GlyphsAndColoursReachTheTerminal) {
  TMUX_SKIP_IF_MISSING();
  struct Case {
    const char* term;
    std::set<std::string> yellowOnBlue, blackOnBrightRed, whiteOnBlack;
  };
  // The high half of an attribute is the background and the low half the foreground. 0x1E is
  // bright yellow (14) on blue (1), so 93 and 44 with 16 colours, or bold, 33 and 44 with 8. The
  // sets name what must be present; other parameters in front of the text are allowed.
  const Case cases[] = {
      // 16 colours: bright colours as such; attribute bit 7 is a bright background.
      {"tmux-256color", {"93", "44"}, {"30", "101"}, {"97"}},
      // 8 colours: bright foreground through bold, the background without its bright half.
      {"xterm", {"1", "33", "44"}, {"30", "41"}, {"1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    auto options = probe();
    options.term = c.term;
    TmuxSession t(options);
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.waitFor("READY")) << t.capture();
    EXPECT_EQ(t.format("#{pane_width}x#{pane_height}"), "80x25");
    EXPECT_TRUE(t.alternateScreen());
    const auto rows = t.lines();
    ASSERT_GE(rows.size(), 25u);
    EXPECT_EQ(rows[0], "╔══╗ ┌─┐ ░▒▓█ ▲▼►◄ ☺ ≡ · ↑↓→←");
    EXPECT_EQ(rows[1].substr(0, 12), "YELLOWONBLUE");
    EXPECT_NE(rows[1].find("▄▀█"), std::string::npos);
    EXPECT_EQ(rows[24], std::string(79, ' ') + "┘");

    const std::string coloured = t.capture(true);
    const auto has = [&](const std::string& text, const std::set<std::string>& want) {
      const auto got = sgrBefore(coloured, text);
      for (const auto& p : want) EXPECT_TRUE(got.count(p)) << text << " lacks SGR " << p;
    };
    has("YELLOWONBLUE", c.yellowOnBlue);
    has("BLACKONBRIGHTRED", c.blackOnBrightRed);
    has("WHITEONBLACK", c.whiteOnBlack);
  }
}

// One key as tmux names it and what the probe must log for it. "C-c" stands eleventh in the table,
// so its line is "K11 2E03 04".
struct SentKey {
  std::string tmuxName;
  // Scan code in the high byte, character in the low one. The low byte is 0 for keys that give no
  // character, such as F1 (0x3B00) and the Alt letters.
  unsigned word;
  // 0x02 is Shift, 0x04 Ctrl and 0x08 Alt. For Shift with Up this is the sole difference, as the
  // word stays 0x4800.
  unsigned shift;
};

// tmux turns its key names into what an xterm-like terminal sends.
const SentKey kSent[] = {
    {"a", 0x1E61, 0x00},      {"A", 0x1E41, 0x02},      {"5", 0x0635, 0x00},
    {"Space", 0x3920, 0x00},  {"Enter", 0x1C0D, 0x00},  {"C-j", 0x1C0A, 0x04},
    {"Tab", 0x0F09, 0x00},    {"BTab", 0x0F00, 0x02},   {"BSpace", 0x0E08, 0x00},
    {"Escape", 0x011B, 0x00}, {"C-c", 0x2E03, 0x04},    {"C-s", 0x1F13, 0x04},
    {"C-q", 0x1011, 0x04},    {"C-y", 0x1519, 0x04},    {"C-z", 0x2C1A, 0x04},
    {"C-p", 0x1910, 0x04},    {"C-t", 0x1414, 0x04},    {"C-\\", 0x2B1C, 0x04},
    {"M-x", 0x2D00, 0x08},    {"M-q", 0x1000, 0x08},    {"M-f", 0x2100, 0x08},
    {"M-o", 0x1800, 0x08},    {"M-1", 0x7800, 0x08},    {"M-0", 0x8100, 0x08},
    {"Up", 0x4800, 0x00},     {"Down", 0x5000, 0x00},   {"Left", 0x4B00, 0x00},
    {"Right", 0x4D00, 0x00},  {"Home", 0x4700, 0x00},   {"End", 0x4F00, 0x00},
    {"PPage", 0x4900, 0x00},  {"NPage", 0x5100, 0x00},  {"IC", 0x5200, 0x00},
    {"DC", 0x5300, 0x00},     {"C-Left", 0x7300, 0x04}, {"C-Right", 0x7400, 0x04},
    {"C-Home", 0x7700, 0x04}, {"C-End", 0x7500, 0x04},  {"C-PPage", 0x8400, 0x04},
    {"C-NPage", 0x7600, 0x04}, {"S-Up", 0x4800, 0x02},  {"F1", 0x3B00, 0x00},
    {"F2", 0x3C00, 0x00},     {"F3", 0x3D00, 0x00},     {"F4", 0x3E00, 0x00},
    {"F5", 0x3F00, 0x00},     {"F6", 0x4000, 0x00},     {"F7", 0x4100, 0x00},
    {"F8", 0x4200, 0x00},     {"F9", 0x4300, 0x00},     {"F10", 0x4400, 0x00},
    {"S-F1", 0x5400, 0x02},   {"S-F10", 0x5D00, 0x02},  {"C-F1", 0x5E00, 0x04},
    {"C-F5", 0x6200, 0x04},   {"M-F1", 0x6800, 0x08},   {"M-F4", 0x6B00, 0x08},
    {"KP+", 0x4E2B, 0x00},    {"KP-", 0x4A2D, 0x00},
};

TEST(TerminalUnderTmux, KeysArriveAsBiosKeyWords) {
  TMUX_SKIP_IF_MISSING();
  TmuxSession t(probe());
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_TRUE(t.waitFor("READY"));
  int n = 0;
  for (const auto& k : kSent) {
    SCOPED_TRACE(k.tmuxName);
    ASSERT_TRUE(t.sendKeys({k.tmuxName}));
    char want[40];
    // The probe numbers its events from 1, and n keeps step with it. The number ties the match to
    // this key and not to an older line of the log, and one event too many or too few makes the
    // later matches fail.
    std::snprintf(want, sizeof want, "K%d %04X %02X", ++n, k.word, k.shift);
    // Waiting before the next key is sent also keeps Escape apart from what follows, since a
    // terminal sends Alt with a key as an escape byte and that key.
    EXPECT_TRUE(t.waitFor(want, 5000)) << t.capture();
  }
  // Text beyond ASCII arrives as its code page 437 character.
  ASSERT_TRUE(t.sendText("é"));
  char want[40];
  std::snprintf(want, sizeof want, "K%d 0082 00", ++n);
  EXPECT_TRUE(t.waitFor(want, 5000)) << t.capture();
  // The program is still running: none of the Ctrl keys stopped or interrupted it.
  EXPECT_EQ(t.format("#{pane_dead}"), "0");
}

TEST(TerminalUnderTmux, MouseReportsArriveAsMouseEvents) {
  TMUX_SKIP_IF_MISSING();
  TmuxSession t(probe());
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_TRUE(t.waitFor("READY"));
  // Press at column 11 row 6 of the report (10,5 counted from 0), drag, release, then two
  // quick clicks elsewhere: the second press is a double click.
  ASSERT_TRUE(t.sendBytes("\x1b[<0;11;6M\x1b[<32;13;6M\x1b[<0;13;6m"));
  // The log gives kind, column, row, buttons and double click. The reports count from 1 and the
  // events from 0, so 11;6 becomes 10 5; the 32 in the second report marks movement with the
  // button held.
  EXPECT_TRUE(t.waitFor("M1 DOWN 10 5 1 0")) << t.capture();
  EXPECT_TRUE(t.waitFor("M2 MOVE 12 5 1 0")) << t.capture();
  EXPECT_TRUE(t.waitFor("M3 UP 12 5 0 0")) << t.capture();
  ASSERT_TRUE(t.sendBytes("\x1b[<2;41;13M\x1b[<2;41;13m"));
  EXPECT_TRUE(t.waitFor("M4 DOWN 40 12 2 0")) << t.capture();
  EXPECT_TRUE(t.waitFor("M5 UP 40 12 0 0")) << t.capture();
  // All four reports go out in one piece, so the two presses are close enough in time for a double
  // click. They are events 6 to 9, and the second press is number 8.
  ASSERT_TRUE(t.sendBytes("\x1b[<0;3;20M\x1b[<0;3;20m\x1b[<0;3;20M\x1b[<0;3;20m"));
  EXPECT_TRUE(t.waitFor("M6 DOWN 2 19 1 0")) << t.capture();
  EXPECT_TRUE(t.waitFor("M8 DOWN 2 19 1 1")) << t.capture();
}

TEST(TerminalUnderTmux, RuntimeErrorRestoresTheTerminalFirst) {
  TMUX_SKIP_IF_MISSING();
  TmuxSession t(probe());
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_TRUE(t.waitFor("READY"));
  ASSERT_TRUE(t.sendKeys({"M-F9"}));
  ASSERT_TRUE(t.waitForExit()) << t.capture();
  EXPECT_EQ(t.exitStatus(), 101);
  EXPECT_FALSE(t.alternateScreen());
  EXPECT_EQ(t.format("#{mouse_any_flag}"), "0");
  // The message has to be printed after the alternate screen is left, or it would vanish together
  // with that screen.
  EXPECT_NE(everything(t).find("Runtime error 101: Disk write error"), std::string::npos)
      << t.capture(false, true);
}

TEST(TerminalUnderTmux, NormalExitRestoresTheTerminal) {
  TMUX_SKIP_IF_MISSING();
  TmuxSession t(probe());
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_TRUE(t.waitFor("READY"));
  // Alt-F10 makes the probe return from main() without any closing call, so the terminal has to be
  // restored by what runs at exit.
  ASSERT_TRUE(t.sendKeys({"M-F10"}));
  ASSERT_TRUE(t.waitForExit()) << t.capture();
  EXPECT_EQ(t.exitStatus(), 0);
  EXPECT_FALSE(t.alternateScreen());
  EXPECT_EQ(t.format("#{mouse_any_flag}"), "0");
}

TEST(TerminalUnderTmux, SignalsRestoreTheTerminalAndTakeTheirCourse) {
  TMUX_SKIP_IF_MISSING();
  struct Case {
    int signal;
    bool exactStatus;  // a fatal signal may end in a sanitizer's report instead
  };
  for (const Case c : {Case{SIGTERM, true}, Case{SIGINT, true}, Case{SIGHUP, true},
                       Case{SIGSEGV, false}}) {
    SCOPED_TRACE(c.signal);
    TmuxSession t(probe());
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.waitFor("READY"));
    const int pid = t.programPid();
    // kill() with 0 or a negative number addresses process groups, the test's own among them, so a
    // missing pid must stop the test here.
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, c.signal), 0);
    ASSERT_TRUE(t.waitForExit()) << t.capture();
    const auto status = t.exitStatus();
    ASSERT_TRUE(status.has_value());
    if (c.exactStatus) {
      // The shell convention for death by a signal: SIGTERM is 15, so 143 is expected. A probe
      // that caught the signal and left with status 0 or 1 would fail here.
      EXPECT_EQ(*status, 128 + c.signal);
    }
    EXPECT_NE(*status, 0);
    EXPECT_FALSE(t.alternateScreen());
    EXPECT_EQ(t.format("#{mouse_any_flag}"), "0");
  }
}

TEST(TerminalUnderTmux, TooSmallATerminalIsRefusedPlainly) {
  TMUX_SKIP_IF_MISSING();
  for (const auto& size : {std::pair{79, 25}, std::pair{80, 24}}) {
    TmuxSession t(probe(size.first, size.second));
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.waitForExit()) << t.capture();
    EXPECT_EQ(t.exitStatus(), 1) << t.format("#{pane_dead}|#{pane_dead_status}|#{pane_dead_signal}");
    EXPECT_FALSE(t.alternateScreen());
    EXPECT_NE(everything(t).find("needs at least 80 columns and 25 lines"), std::string::npos)
        << t.capture(false, true);
  }
}

TEST(TerminalUnderTmux, ShrinkingTheTerminalSaysSoAndGrowingItBackRedraws) {
  TMUX_SKIP_IF_MISSING();
  TmuxSession t(probe());
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_TRUE(t.waitFor("READY"));
  // The whole message, broken between words where the terminal's lines end.
  struct Size {
    int width, height;
    std::vector<std::string> rows;
  };
  // A line is broken before the first word that does not fit: at 24 columns "The terminal has 24"
  // has 19 characters and " columns" would make it 27. A line may fill the width exactly, as the
  // first does at 80 columns, and at 12 by 4 the words after the fourth line are dropped.
  const Size sizes[] = {
      {70, 25,
       {"The terminal has 70 columns and 25 lines; this program needs at least",
        "80 columns and 25 lines."}},
      {80, 24,
       {"The terminal has 80 columns and 24 lines; this program needs at least 80 columns",
        "and 25 lines."}},
      {24, 6,
       {"The terminal has 24", "columns and 6 lines;", "this program needs at",
        "least 80 columns and 25", "lines."}},
      {12, 4, {"The terminal", "has 12", "columns and", "4 lines;"}},  // as much as fits
  };
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    ASSERT_TRUE(t.resize(size.width, size.height));
    std::vector<std::string> rows;
    // Tries for about nine seconds, as the program learns of the new size some time after the
    // resize. Blank rows at the bottom are removed before each comparison.
    for (int i = 0; i < 300 && rows != size.rows; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(30));
      rows = t.lines();
      while (!rows.empty() && rows.back().empty()) rows.pop_back();
    }
    EXPECT_EQ(rows, size.rows);
  }
  ASSERT_TRUE(t.resize(80, 25));
  // The probe's main loop draws nothing after a resize, so READY can come back only from the back
  // end redrawing by itself.
  ASSERT_TRUE(t.waitFor("READY")) << t.capture();
  EXPECT_EQ(t.lines().at(0), "╔══╗ ┌─┐ ░▒▓█ ▲▼►◄ ☺ ≡ · ↑↓→←");
  EXPECT_EQ(t.lines().at(24), std::string(79, ' ') + "┘");
  ASSERT_TRUE(t.sendKeys({"a"}));
  // Number 1 shows that no resize reached the probe as an event, for its counter was still 0.
  EXPECT_TRUE(t.waitFor("K1 1E61 00")) << t.capture();
}

// A wait sends the screen to the terminal first: also when all that changed is the cursor's
// place, the colours of one cell or one character (the probe draws nothing after its wait).
TEST(TerminalUnderTmux, AChangeOfOneThingReachesTheTerminalBeforeAWait) {
  TMUX_SKIP_IF_MISSING();
  TmuxSession t(probe());
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_TRUE(t.waitFor("READY"));
  const auto within = [](const std::function<bool()>& seen) {
    for (int i = 0; i < 200; ++i) {
      if (seen()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  };
  EXPECT_EQ(t.format("#{cursor_x},#{cursor_y}"), "10,3");
  ASSERT_TRUE(t.sendKeys({"M-F7"}));
  EXPECT_TRUE(within([&] { return t.format("#{cursor_x},#{cursor_y}") == "20,7"; }))
      << t.format("#{cursor_x},#{cursor_y}");
  ASSERT_TRUE(t.sendKeys({"M-F7"}));
  // White on red before the R alone: the colours change again right after it.
  EXPECT_TRUE(within([&] {
    const auto sgr = sgrBefore(t.capture(true), "R\x1b[");
    return sgr.count("97") && sgr.count("41");
  })) << t.capture(true);
  ASSERT_TRUE(t.sendKeys({"M-F7"}));
  EXPECT_TRUE(t.waitFor("RXADY")) << t.capture();
  // Writing the X moves the terminal's own cursor to row 2, so it has to be put back to where the
  // buffer has it.
  EXPECT_EQ(t.format("#{cursor_x},#{cursor_y}"), "20,7");
}

TEST(TerminalUnderTmux, ChildProgramGetsTheTerminalAndGivesItBack) {
  TMUX_SKIP_IF_MISSING();
  TmuxSession t(probe());
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_TRUE(t.waitFor("READY"));
  ASSERT_TRUE(t.sendKeys({"M-F8"}));
  ASSERT_TRUE(t.waitFor("CHILD-READY>")) << t.capture();
  EXPECT_FALSE(t.alternateScreen());
  // The child reads a line with echo: the terminal is back in its normal modes.
  ASSERT_TRUE(t.sendText("hello"));
  // No Enter has been sent, so the word can be on the screen only through the terminal's echo,
  // which raw mode turns off.
  EXPECT_TRUE(t.waitFor("CHILD-READY> hello")) << t.capture();
  ASSERT_TRUE(t.sendKeys({"Enter"}));
  ASSERT_TRUE(t.waitFor("RESUMED 0")) << t.capture();
  EXPECT_TRUE(t.alternateScreen());
  EXPECT_TRUE(t.waitFor("READY"));
  EXPECT_EQ(t.lines().at(0), "╔══╗ ┌─┐ ░▒▓█ ▲▼►◄ ☺ ≡ · ↑↓→←");
  // Raw again: Ctrl-C is a key.
  ASSERT_TRUE(t.sendKeys({"C-c"}));
  // Number 2 follows the Alt-F8 that started the child: hello and its Enter went to the child and
  // were not counted by the probe.
  EXPECT_TRUE(t.waitFor("K2 2E03 04")) << t.capture();
}

TEST(TmuxHarness, PassesEnvironmentAndWorkingDirectoryAndReportsTheExitCode) {
  TMUX_SKIP_IF_MISSING();
  TmuxSession::Options o;
  o.command = {"/bin/sh", "-c", "echo \"dir=$(pwd) foo=$FOO term=$TERM\"; exit 7"};
  o.env = {{"FOO", "it's here"}};
  o.workDir = "/tmp";
  TmuxSession t(o);
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_TRUE(t.waitForExit());
  EXPECT_EQ(t.exitStatus(), 7);
  const std::string all = everything(t);
  EXPECT_NE(all.find("dir=/tmp foo=it's here term=tmux-256color"), std::string::npos) << all;
}

TEST(TmuxHarness, ProgramSettingsComeFromTheTestNotFromTheCaller) {
  TMUX_SKIP_IF_MISSING();
  // The caller's own settings of the programs do not reach the program; the test's do.
  testsupport::ScopedEnv domestic("DOMESTIC", "NO"), look("KM", "1"), com2("DOS_COM2", "/dev/pts/99"),
      drive("DOS_DRIVE_C", "/tmp"), other("HFPROG_CALLER_SETTING", "kept");
  TmuxSession::Options o;
  o.command = {"/bin/sh", "-c",
               "echo \"[${DOMESTIC-none}] [${KM-none}] [${DOS_COM2-none}] [${DOS_DRIVE_C-none}] "
               "[${DOS_COM1-none}] [$HFPROG_CALLER_SETTING]\""};
  o.env = {{"DOS_COM1", "/dev/pts/98"}};
  TmuxSession t(o);
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_TRUE(t.waitForExit());
  const std::string all = everything(t);
  // The form ${X-none} gives none just for a variable that is not set, so an empty one would show
  // as [] and fail: the caller's settings are removed, not blanked. Other variables of the caller
  // pass through, as the last pair of brackets shows.
  EXPECT_NE(all.find("[none] [none] [none] [none] [/dev/pts/98] [kept]"), std::string::npos) << all;
}

TEST(TmuxHarness, WaitForGivesUpWhenTheProgramEndedWithoutTheText) {
  TMUX_SKIP_IF_MISSING();
  TmuxSession t(TmuxSession::command({"/bin/sh", "-c", "echo something else"}));
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_TRUE(t.waitForExit());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(t.waitFor("never shown", 20000));
  // The limit of 20 seconds is far above the 10 allowed here, so a wait that ignored the end of
  // the program would fail.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(t.exitStatus(), 0);
}

}  // namespace
