/*
 * Shows a two-column menu and returns the operator's pick. SelectMenu owns the loop: it draws the
 * items, reads a key, asks MenuMove for the next item, then redraws the help and the old and new
 * highlight, until Return or Esc ends it. MenuMove computes an item number and draws nothing.
 * Items count from 1 in the record, on the screen and in Choice alike.
 */
#include "promcore/select_menu.h"

#include <algorithm>

#include "promcore/channel_list.h"
#include "promcore/globals.h"
#include "promcore/screen_routines.h"

namespace promcore {

namespace {

constexpr std::size_t kItemWidth = 19;

int itemCount(const MenuRecord& m) {
  // An empty menu counts as one item, which keeps the clamp in SelectMenu and the wrap-round in
  // MenuMove away from item 0.
  return std::clamp<int>(m.ItemCount, 1, kMaxMenuItems);
}

const char* promptOf(std::uint8_t mode) {
  switch (mode) {
    case kMenuSelect: return " Use ARROWS & RETURN to select item.";
    case kMenuBrowse: return " Use ARROWS, ESCape exits";
    default: return nullptr;
  }
}

// Shows the mode's prompt; true when one is showing.
bool showPrompt(const MenuRecord& m) {
  const char* p = promptOf(m.Mode);
  if (p == nullptr) return false;
  ShowMessage(p, true);
  return true;
}

bool isLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::uint8_t upper(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : c; }

}  // namespace

void MenuRecord::AddItem(const std::string& text, std::initializer_list<std::string> help) {
  if (ItemCount >= kMaxMenuItems) return;
  // The count goes up before it serves as the index, so slot 0 stays unused. An item beyond
  // kMaxHelpItems is kept, but without help.
  ++ItemCount;
  Items[static_cast<std::size_t>(ItemCount)] = text;
  if (ItemCount > kMaxHelpItems) return;
  auto& lines = HelpLines[static_cast<std::size_t>(ItemCount)];
  std::int16_t count = 0;
  for (const std::string& line : help) {
    if (count == kMaxHelpLines) break;
    lines[static_cast<std::size_t>(++count)] = line;
  }
  HelpCount[static_cast<std::size_t>(ItemCount)] = count;
}

void DrawMenuItem(const MenuRecord& Menu, int item, bool inverse) {
  if (item < 1 || item > kMaxMenuItems) return;
  std::string text = Menu.Items[static_cast<std::size_t>(item)];
  // The fixed width of 19 makes the highlight bars equal and ends the left column short of the
  // right one at 21. Item 5 lands in column 1, row (5 + 1) / 2 + 3 = 6.
  text.resize(kItemWidth, ' ');
  const int column = item % 2 == 1 ? 1 : 21;
  const int row = (item + 1) / 2 + 3;
  WriteAt(text, column, row, inverse);
}

void DrawMenuItems(const MenuRecord& Menu) {
  ClearWorkArea();
  const int n = itemCount(Menu);
  for (int k = 1; k <= n; ++k) DrawMenuItem(Menu, k, false);
}

void ShowItemHelp(const MenuRecord& Menu, int item) {
  WriteAt("Channels:" + std::to_string(CountChannelNodes(WorkingList)), 2, 11, false);
  const int count = item >= 1 && item <= kMaxHelpItems
                        ? std::clamp<int>(Menu.HelpCount[static_cast<std::size_t>(item)], 0, kMaxHelpLines)
                        : 0;
  WriteAt(std::string(29, ' '), 1, 14, false);
  if (count != 0)
    for (int row = 15; row <= 22; ++row) WriteAt(std::string(78, ' '), 1, row, false);
  if (item >= 1 && item <= kMaxMenuItems) {
    const std::string& text = Menu.Items[static_cast<std::size_t>(item)];
    // Cuts the brackets off: an 18-character radio item leaves the 14 characters from index 3 on.
    WriteAt(text.size() > 4 ? text.substr(3, text.size() - 4) : std::string(), 2, 14, false);
  }
  for (int line = 1; line <= count; ++line)
    WriteAt(Menu.HelpLines[static_cast<std::size_t>(item)][static_cast<std::size_t>(line)], 2,
            14 + line, false);
}

void DrawRadioBadge(std::uint8_t Badge) {
  if (Badge >= kRadioTypeCount) return;
  WriteAt(" RADIO " + RadioModelName(Badge) + " ", 64, 3, true);
}

int MenuMove(const MenuRecord& Menu, int c, std::uint8_t code) {
  const int n = itemCount(Menu);
  switch (code) {
    case kKeyRight: return c >= n ? 1 : c + 1;
    case kKeyLeft: return c <= 1 ? n : c - 1;
    case kKeyUp:
      // Up from the top row goes to the bottom of the other column: with 5 items, 1 leads to (5 /
      // 2) * 2 = 4 and 2 leads to 5. A lone item is handled apart, as the formula would give 0.
      if (c == 1) return n == 1 ? 1 : (n / 2) * 2;
      if (c == 2) return n % 2 == 1 ? n : n - 1;
      return c - 2;
    case kKeyDown:
      // Down past a column's end goes to the top of the other: with 5 items, 4 leads to 1 and 5
      // leads to 2.
      if (c + 1 < n) return c + 2;
      if (c % 2 == 1) return n < 2 ? 1 : 2;
      return 1;
    default: break;
  }
  if (isLetter(code)) {
    // The scan does not stop at a match, so the last matching item wins; with no match the
    // highlight stays on c.
    int found = c;
    for (int k = 1; k <= n; ++k) {
      const std::string& text = Menu.Items[static_cast<std::size_t>(k)];
      if (text.size() >= 4 && static_cast<std::uint8_t>(text[3]) == upper(code)) found = k;
    }
    return found;
  }
  return c;
}

void SelectMenu(std::uint16_t& Choice, MenuRecord& Menu, std::uint8_t Badge) {
  const int n = itemCount(Menu);
  int choice = std::clamp<int>(Choice, 1, n);

  CursorOff();
  ClearMessageLine();
  ClearTitleLine();
  DrawMenuItems(Menu);
  ShowTitle(Menu.Title);

  int previous = choice;
  auto moveHighlight = [&] {
    ShowItemHelp(Menu, choice);
    if (previous != choice) DrawMenuItem(Menu, previous, false);
    DrawMenuItem(Menu, choice, true);
    previous = choice;
  };
  moveHighlight();
  bool promptShowing = showPrompt(Menu);
  // Drops keys typed before the menu was up, so they cannot pick an item unseen.
  FlushKeys();

  bool escaped = false;
  for (;;) {
    DrawRadioBadge(Badge);
    std::uint8_t code = 0;
    bool extended = false;
    GetKey(code, extended);
    // The first key removes the prompt; it comes back when a key has no use here.
    if (promptShowing) {
      ClearMessageLine();
      promptShowing = false;
    }
    if (code == kKeyEsc) {
      escaped = true;
      break;
    }
    if (code == kKeyReturn) break;
    const bool arrow = code == kKeyRight || code == kKeyLeft || code == kKeyUp || code == kKeyDown;
    if (arrow || isLetter(code)) {
      choice = MenuMove(Menu, choice, code);
      moveHighlight();
    } else {
      promptShowing = showPrompt(Menu);
    }
  }

  Choice = escaped ? kMenuEscape : static_cast<std::uint16_t>(choice);
  CursorOn();
  ClearWorkArea();
  ClearMessageLine();
  ClearTitleLine();
}

}  // namespace promcore
