// The framework in a real terminal: the demo application's menu bar, window, dialog and
// message box with their glyphs and colours, driven by keys and a mouse click.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <string>

#include "tests/harness/tmux_session.h"
#include "tests/support/sgr_colour.h"

namespace {

using harness::TmuxSession;
using testsupport::colourAt;

// Column (counted in characters) of text on a row, or -1.
int columnOf(const std::string& row, const std::string& text) {
  auto at = row.find(text);
  if (at == std::string::npos) return -1;
  int col = 0;
  for (std::size_t i = 0; i < at; ++i) {
    if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++col;
  }
  return col;
}

}  // namespace

TEST(TvUnderTmux, MenuDialogAndMessageBoxInARealTerminal) {
  TMUX_SKIP_IF_MISSING();
  TmuxSession::Options options;
  options.command = {harness::buildPath("tests/tv/tv_demo")};
  TmuxSession t(options);
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_TRUE(t.waitFor("Alt-X Exit")) << t.capture();

  auto rows = t.lines();
  ASSERT_GE(rows.size(), 25u);
  EXPECT_EQ(rows[0], "  File  Help");
  std::string background;
  for (int i = 0; i < 80; ++i) background += "░";
  EXPECT_EQ(rows[1], background);
  EXPECT_EQ(rows[2].rfind("░░╔═[■]═", 0), 0u) << rows[2];
  EXPECT_NE(rows[2].find(" Notes "), std::string::npos);
  EXPECT_NE(rows[2].find("1═[↑]═╗"), std::string::npos);
  EXPECT_EQ(rows[12].rfind("░░╚═", 0), 0u) << rows[12];
  EXPECT_NE(rows[12].find("═─┘"), std::string::npos);
  EXPECT_EQ(rows[24], " Alt-X Exit  F2 Name");

  std::string coloured = t.capture(true);
  EXPECT_EQ(colourAt(coloured, "ile  "), std::make_pair(30, 47)) << "menu bar: black on light grey";
  EXPECT_EQ(colourAt(coloured, "F\x1b"), std::make_pair(31, 47)) << "its shortcut letters red";
  EXPECT_EQ(colourAt(coloured, "░"), std::make_pair(34, 47)) << "desktop: blue on light grey";
  EXPECT_EQ(colourAt(coloured, " Notes "), std::make_pair(97, 44)) << "active window: bright white on blue";
  EXPECT_EQ(colourAt(coloured, "Exit"), std::make_pair(30, 47)) << "status line";

  // F2 opens the dialog; the name typed goes into its input line; Enter presses the default
  // button; the message box greets.
  ASSERT_TRUE(t.sendKeys({"F2"}));
  ASSERT_TRUE(t.waitFor("Your name")) << t.capture();
  rows = t.lines();
  EXPECT_NE(rows[6].find("╔═[■]"), std::string::npos) << rows[6];
  EXPECT_NE(rows[6].find(" Name "), std::string::npos);
  coloured = t.capture(true);
  EXPECT_EQ(colourAt(coloured, " Name "), std::make_pair(97, 47)) << "dialog frame: bright white on grey";
  EXPECT_EQ(colourAt(coloured, "our name"), std::make_pair(97, 47)) << "label of the focused line: bright white";
  ASSERT_TRUE(t.sendText("Ada"));
  ASSERT_TRUE(t.waitFor("Ada"));
  ASSERT_TRUE(t.sendKeys({"Enter"}));
  ASSERT_TRUE(t.waitFor("Hello, Ada.")) << t.capture();
  ASSERT_TRUE(t.waitFor("Information"));

  // A mouse click on the box's OK button closes it.
  rows = t.lines();
  int okRow = -1, okCol = -1;
  for (int y = 0; y < int(rows.size()); ++y) {
    if (rows[std::size_t(y)].find("Hello, Ada.") != std::string::npos) {
      for (int yy = y + 1; yy < int(rows.size()) && okRow < 0; ++yy) {
        int c = columnOf(rows[std::size_t(yy)], "OK");
        if (c >= 0) {
          okRow = yy;
          okCol = c;
        }
      }
      break;
    }
  }
  ASSERT_GE(okRow, 0) << t.capture();
  std::string at = std::to_string(okCol + 1) + ";" + std::to_string(okRow + 1);
  ASSERT_TRUE(t.sendBytes("\x1b[<0;" + at + "M\x1b[<0;" + at + "m"));
  ASSERT_TRUE(t.waitForGone("Hello, Ada.")) << t.capture();

  // The File menu opens with Alt-F and shows its items with their key texts.
  ASSERT_TRUE(t.sendKeys({"M-f"}));
  ASSERT_TRUE(t.waitFor("Name...")) << t.capture();
  rows = t.lines();
  EXPECT_NE(rows[1].find("┌"), std::string::npos);
  EXPECT_NE(rows[2].find("│ Name...    F2 │"), std::string::npos) << rows[2];
  EXPECT_NE(rows[3].find("├"), std::string::npos);
  ASSERT_TRUE(t.sendKeys({"Escape"}));
  ASSERT_TRUE(t.waitForGone("Name..."));
  ASSERT_TRUE(t.sendKeys({"M-x"}));
  ASSERT_TRUE(t.waitForExit()) << t.capture();
  EXPECT_EQ(t.exitStatus(), 0);
}
