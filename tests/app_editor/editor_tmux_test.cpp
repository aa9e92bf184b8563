// km in a real terminal, tried as a new operator would: three channels typed into the grid,
// a walk up and down, two channels swapped, and the grid shown afresh from the list agrees;
// Backspace, Del and the arrows around the thousands comma and the point of a frequency.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/harness/km_scratch_dir.h"
#include "tests/harness/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using harness::KmInScratchDir;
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

// Types a channel number and, in the Tx/Rx field, a transmit frequency, and waits until the
// frequency shows as the grid writes it.
void typeChannelAndTx(TmuxSession& t, std::string_view number, std::string_view tx,
                      std::string_view shown) {
  ASSERT_TRUE(t.sendText(number));
  ASSERT_TRUE(t.sendKeys({"Tab"}));
  ASSERT_TRUE(t.waitFor("Enter transmit frequency")) << t.capture();
  ASSERT_TRUE(t.sendText(tx));
  ASSERT_TRUE(t.waitFor(shown)) << t.capture();
}

// Grid row r (0..9) of the screen: window line 3 + r below the menu bar.
std::string gridRow(TmuxSession& t, int r) {
  const std::vector<std::string> rows = t.lines();
  return rows.size() > std::size_t(4 + r) ? rows[std::size_t(4 + r)] : std::string();
}

TEST(EditorUnderTmux, ThreeChannelsTypedMovedAboutAndSwapped) {
  TMUX_SKIP_IF_MISSING();
  KmInScratchDir km("km-editor-tmux");
  TmuxSession& t = km.t();
  ASSERT_NO_FATAL_FAILURE(km.waitForTheGrid());

  // Channel 3 on 2,000 kHz, Enter to the next row.
  ASSERT_NO_FATAL_FAILURE(typeChannelAndTx(t, "3", "2000", "2,000"));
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

// The character in screen column x of a line of the capture (UTF-8, one character a column).
std::string columnOf(const std::string& line, int x) {
  int column = 0;
  for (std::size_t i = 0; i < line.size();) {
    std::size_t n = 1;
    const auto lead = static_cast<unsigned char>(line[i]);
    if (lead >= 0xF0) {
      n = 4;
    } else if (lead >= 0xE0) {
      n = 3;
    } else if (lead >= 0xC0) {
      n = 2;
    }
    if (column == x) return line.substr(i, n);
    i += n;
    ++column;
  }
  return " ";  // blanks at the end of a line are cut by tmux
}

// The character under the terminal's cursor once the screen has settled.
std::string underCursor(TmuxSession& t) {
  const std::vector<std::string> rows = settled(t);
  const int x = std::stoi(t.format("#{cursor_x}"));
  const int y = std::stoi(t.format("#{cursor_y}"));
  return y < int(rows.size()) ? columnOf(rows[std::size_t(y)], x) : " ";
}

// The Tx/Rx column of grid row r as shown (screen columns 6 to 14), trailing blanks cut.
std::string txShown(TmuxSession& t, int r) {
  const std::vector<std::string> rows = settled(t);
  std::string s;
  for (int x = 6; x <= 14; ++x) s += columnOf(rows.size() > std::size_t(4 + r) ? rows[std::size_t(4 + r)] : "", x);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(EditorUnderTmux, BackspaceAndDelAroundTheCommaAndThePointTakeTheDigitAtTheCursor) {
  TMUX_SKIP_IF_MISSING();
  KmInScratchDir km("km-editkeys-tmux");
  TmuxSession& t = km.t();
  ASSERT_NO_FATAL_FAILURE(km.waitForTheGrid());

  ASSERT_NO_FATAL_FAILURE(typeChannelAndTx(t, "1", "2182", "2,182"));
  // Backspace over the comma takes the 2, the 7 goes where it was.
  ASSERT_TRUE(t.sendKeys({"BSpace"}));
  ASSERT_TRUE(t.sendText("7"));
  EXPECT_EQ(txShown(t, 0), " 2,187") << t.capture();
  // Four Backspaces take all four digits.
  ASSERT_TRUE(t.sendKeys({"BSpace", "BSpace", "BSpace", "BSpace"}));
  EXPECT_EQ(txShown(t, 0), "") << t.capture();
  ASSERT_TRUE(t.sendText("2182"));
  EXPECT_EQ(txShown(t, 0), " 2,182") << t.capture();
  // Left three times: the cursor stands on the 1 behind the comma; Backspace takes the 2.
  ASSERT_TRUE(t.sendKeys({"Left", "Left", "Left"}));
  EXPECT_EQ(underCursor(t), "1") << t.capture();
  ASSERT_TRUE(t.sendKeys({"BSpace"}));
  EXPECT_EQ(txShown(t, 0), "   182") << t.capture();
  EXPECT_EQ(underCursor(t), "1") << t.capture();
  ASSERT_TRUE(t.sendText("9"));
  EXPECT_EQ(txShown(t, 0), " 9,182") << t.capture();
  EXPECT_EQ(underCursor(t), "1") << t.capture();
  // Left once more jumps the comma to the 9; Del takes it.
  ASSERT_TRUE(t.sendKeys({"Left"}));
  EXPECT_EQ(underCursor(t), "9") << t.capture();
  ASSERT_TRUE(t.sendKeys({"DC"}));
  EXPECT_EQ(txShown(t, 0), "   182") << t.capture();
  // Decimals: Del on the point joins the digits, Backspace in front of it takes the kHz digit.
  ASSERT_TRUE(t.sendKeys({"Right", "Right", "Right", "BSpace", "BSpace", "BSpace"}));
  EXPECT_EQ(txShown(t, 0), "") << t.capture();
  ASSERT_TRUE(t.sendText("2182.5"));
  EXPECT_EQ(txShown(t, 0), " 2,182.5") << t.capture();
  ASSERT_TRUE(t.sendKeys({"Left", "Left"}));
  EXPECT_EQ(underCursor(t), ".") << t.capture();
  ASSERT_TRUE(t.sendKeys({"BSpace"}));
  EXPECT_EQ(txShown(t, 0), "   218.5") << t.capture();
  EXPECT_EQ(underCursor(t), ".") << t.capture();
  ASSERT_TRUE(t.sendText("7"));
  EXPECT_EQ(txShown(t, 0), " 2,187.5") << t.capture();
  // Del on the point joins the digits: 21,875 kHz, which the operator sees.
  ASSERT_TRUE(t.sendKeys({"DC"}));
  EXPECT_EQ(txShown(t, 0), "21,875") << t.capture();
  EXPECT_EQ(underCursor(t), "5") << t.capture();
  ASSERT_TRUE(t.sendKeys({"BSpace", "BSpace"}));
  EXPECT_EQ(txShown(t, 0), "   215") << t.capture();
  ASSERT_TRUE(t.sendText("0"));
  EXPECT_EQ(txShown(t, 0), " 2,105") << t.capture();
  // The row shown afresh from the list (Enter to the next row) holds what was typed.
  ASSERT_TRUE(t.sendKeys({"Enter"}));
  ASSERT_TRUE(t.waitFor("Enter new channel number")) << t.capture();
  EXPECT_EQ(gridRow(t, 0).rfind("║  1   2,105 ", 0), 0u) << t.capture();
}

// Backspace and Del on the point of 2,000.55 would leave six digits in front of it, which no
// typing gives: the field keeps its text and the cursor its place; the digits still go in.
TEST(EditorUnderTmux, BackspaceOrDelOnThePointNeverJoinsTheDecimalsToTheKilohertz) {
  TMUX_SKIP_IF_MISSING();
  KmInScratchDir km("km-joinpoint-tmux");
  TmuxSession& t = km.t();
  ASSERT_NO_FATAL_FAILURE(km.waitForTheGrid());
  ASSERT_NO_FATAL_FAILURE(typeChannelAndTx(t, "1", "2000.55", "2,000.55"));
  ASSERT_TRUE(t.sendKeys({"Left", "Left"}));
  EXPECT_EQ(underCursor(t), "5") << t.capture();
  ASSERT_TRUE(t.sendKeys({"BSpace"}));
  EXPECT_EQ(txShown(t, 0), " 2,000.55") << t.capture();
  EXPECT_EQ(underCursor(t), "5") << t.capture();
  ASSERT_TRUE(t.sendKeys({"Left"}));
  EXPECT_EQ(underCursor(t), ".") << t.capture();
  ASSERT_TRUE(t.sendKeys({"DC"}));
  EXPECT_EQ(txShown(t, 0), " 2,000.55") << t.capture();
  EXPECT_EQ(underCursor(t), ".") << t.capture();
  // A digit in front of the point is taken as ever.
  ASSERT_TRUE(t.sendText("1"));
  EXPECT_EQ(txShown(t, 0), "20,001.55") << t.capture();
  ASSERT_TRUE(t.sendKeys({"Enter"}));
  ASSERT_TRUE(t.waitFor("Enter new channel number")) << t.capture();
  EXPECT_EQ(gridRow(t, 0).rfind("║  1  20,001.55 ", 0), 0u) << t.capture();
}

// Backspace on "Inhibit" empties the Tx/Rx field, as Del does, and digits go in again.
TEST(EditorUnderTmux, BackspaceOnInhibitEmptiesTheField) {
  TMUX_SKIP_IF_MISSING();
  KmInScratchDir km("km-inhibit-tmux");
  TmuxSession& t = km.t();
  ASSERT_NO_FATAL_FAILURE(km.waitForTheGrid());
  ASSERT_NO_FATAL_FAILURE(typeChannelAndTx(t, "1", "2182", "2,182"));
  ASSERT_TRUE(t.sendKeys({"Space"}));
  EXPECT_EQ(txShown(t, 0), "Inhibit") << t.capture();
  ASSERT_TRUE(t.sendKeys({"BSpace"}));
  EXPECT_EQ(txShown(t, 0), "") << t.capture();
  ASSERT_TRUE(t.sendText("3000"));
  EXPECT_EQ(txShown(t, 0), " 3,000") << t.capture();
  ASSERT_TRUE(t.sendKeys({"Enter"}));
  ASSERT_TRUE(t.waitFor("Enter new channel number")) << t.capture();
  EXPECT_EQ(gridRow(t, 0).rfind("║  1   3,000 ", 0), 0u) << t.capture();
}

// On grid row `row` (0 or 1; for row 1 channel 1 on 2,182 kHz above it) a channel with 1 kHz
// typed over Tx/Rx, which the field refuses; `leave` then tries to take the focus elsewhere.
// The field's message shows, Enter closes it, the focus stays in the field, and the value
// mended there is shown.
void refusedFrequencyStaysAfter(TmuxSession& t, int row, const std::function<bool()>& leave) {
  if (row == 1) {
    ASSERT_NO_FATAL_FAILURE(typeChannelAndTx(t, "1", "2182", "2,182"));
    ASSERT_TRUE(t.sendKeys({"Enter"}));
  }
  ASSERT_NO_FATAL_FAILURE(typeChannelAndTx(t, row == 1 ? "2" : "1", "1", "Enter transmit frequency"));
  ASSERT_TRUE(leave());
  ASSERT_TRUE(t.waitFor("Frequency out of range.")) << t.capture();
  ASSERT_TRUE(t.sendKeys({"Enter"}));
  ASSERT_TRUE(t.waitForGone("Frequency out of range.")) << t.capture();
  EXPECT_TRUE(t.waitFor("Enter transmit frequency")) << t.capture();
  ASSERT_TRUE(t.sendKeys({"BSpace"}));
  ASSERT_TRUE(t.sendText("4125"));
  EXPECT_EQ(txShown(t, row), " 4,125") << t.capture();
}

// A click on another row with a refused frequency in the focused field: the field's message
// shows and the focus stays, so the value is mended before it goes anywhere.
TEST(EditorUnderTmux, AClickElsewhereDoesNotLeaveARefusedFrequency) {
  TMUX_SKIP_IF_MISSING();
  KmInScratchDir km("km-click-tmux");
  TmuxSession& t = km.t();
  ASSERT_NO_FATAL_FAILURE(km.waitForTheGrid());
  // The channel field of the first row: screen column 3, line 4.
  ASSERT_NO_FATAL_FAILURE(
      refusedFrequencyStaysAfter(t, 1, [&] { return t.sendBytes("\x1b[<0;4;5M\x1b[<0;4;5m"); }));
}

// The same for a click on the scroll bar's down arrow (screen column 79, line 13).
TEST(EditorUnderTmux, TheScrollBarDoesNotLeaveARefusedFrequency) {
  TMUX_SKIP_IF_MISSING();
  KmInScratchDir km("km-scrollclick-tmux");
  TmuxSession& t = km.t();
  ASSERT_NO_FATAL_FAILURE(km.waitForTheGrid());
  ASSERT_NO_FATAL_FAILURE(
      refusedFrequencyStaysAfter(t, 0, [&] { return t.sendBytes("\x1b[<0;80;14M\x1b[<0;80;14m"); }));
}

// And for Home, which goes to the first row.
TEST(EditorUnderTmux, HomeDoesNotLeaveARefusedFrequency) {
  TMUX_SKIP_IF_MISSING();
  KmInScratchDir km("km-home-tmux");
  TmuxSession& t = km.t();
  ASSERT_NO_FATAL_FAILURE(km.waitForTheGrid());
  ASSERT_NO_FATAL_FAILURE(refusedFrequencyStaysAfter(t, 1, [&] { return t.sendKeys({"Home"}); }));
  ASSERT_TRUE(t.sendKeys({"Home"}));
  EXPECT_TRUE(t.waitFor("Enter new channel number")) << t.capture();
}

}  // namespace
