/*
 * Shows a menu as a paged four-column list and lets the operator move, read help, request a
 * deletion or leave. BrowseFileList builds a Browser and either draws one page or hands control to
 * Run, which loops over reading a key, classifying it and acting on it. Item numbers start at 1,
 * and a highlighted_ of 0 means that no item is drawn inverse. No file is deleted or loaded here:
 * the outcome goes back through the reference parameters.
 */
#include "promcore/file_browser.h"

#include <algorithm>

#include "promcore/globals.h"
#include "promcore/screen_routines.h"
#include "promcore/startup.h"

namespace promcore {

namespace {

constexpr std::uint8_t kCodeF1 = 59;
constexpr std::uint8_t kCodePgUp = 73;
constexpr std::uint8_t kCodePgDn = 81;
constexpr std::uint8_t kCodeDel = 83;
constexpr const char* kBackHint = " Use ESCape to go back.";

enum class Key { F1, Up, PgUp, Left, Right, Down, PgDn, Del, Return, Esc, Other };

// The same number means different keys with and without the extended flag: 83 is Del when
// extended, but the letter S as a plain code, which gives Other.
Key Classify(std::uint8_t code, bool extended) {
  if (!extended) {
    if (code == kKeyReturn) return Key::Return;
    if (code == kKeyEsc) return Key::Esc;
    return Key::Other;
  }
  switch (code) {
    case kCodeF1: return Key::F1;
    case kKeyUp: return Key::Up;
    case kCodePgUp: return Key::PgUp;
    case kKeyLeft: return Key::Left;
    case kKeyRight: return Key::Right;
    case kKeyDown: return Key::Down;
    case kCodePgDn: return Key::PgDn;
    case kCodeDel: return Key::Del;
    default: return Key::Other;
  }
}

int ListCount(const MenuRecord& m) { return std::clamp<int>(m.ItemCount, 0, kMaxMenuItems); }

class Browser {
 public:
  Browser(const MenuRecord& menu, bool pageHeader, bool hideExt)
      : m_(menu), count_(ListCount(menu)), pageHeader_(pageHeader), hideExt_(hideExt) {}

  void DrawPage() {
    ClearWorkArea();
    for (int k = First(); k <= Last(); ++k) DrawItem(k, false);
  }

  void Run(std::uint16_t& Choice, bool& DeleteRequest, bool& Escape) {
    DeleteRequest = false;
    Escape = false;
    CursorOff();
    ClearMessageLine();
    ClearTitleLine();
    page_ = 1;
    DrawPage();
    ShowTitle(m_.Title);
    // The inner max keeps the upper bound from falling below 1 on an empty list, which std::clamp
    // does not allow. With 40 items, a Choice of 0 becomes 1 and 90 becomes 40.
    choice_ = std::clamp<int>(Choice, 1, std::max(count_, 1));
    if (FileItemText(m_.Items[static_cast<std::size_t>(choice_)], false) ==
            std::string(kFileItemWidth, ' ') &&
        choice_ < count_)
      ++choice_;
    highlighted_ = 0;
    Highlight();
    ShowPrompt();
    // Read once before the loop; the header is redrawn for each key and reuses this figure.
    freeKBytes_ = pageHeader_ ? FreeDiskKBytes() : 0;

    for (;;) {
      DrawHeader();
      std::uint8_t code = 0;
      bool extended = false;
      GetKey(code, extended);
      if (messageShowing_) {
        ClearMessageLine();
        messageShowing_ = false;
      }
      const Key key = Classify(code, extended);
      bool leave = false;
      switch (key) {
        case Key::PgUp:
          if (page_ > 1) NewPage(page_ - 1);
          break;
        case Key::PgDn:
          if (kFilesPerPage * page_ < count_) NewPage(page_ + 1);
          break;
        case Key::Right:
        case Key::Left:
        case Key::Up:
        case Key::Down:
          Move(key);
          break;
        case Key::F1:
          if (help_) {
            ShowBackHint();
          } else {
            help_ = true;
            ClearWorkArea();
            ClearMessageLine();
            ShowHelp();
          }
          break;
        case Key::Esc:
          // Inside help, Esc goes back to the list instead of leaving. The page was wiped, so
          // highlighted_ is reset before the choice is drawn again.
          if (help_) {
            help_ = false;
            ClearWorkArea();
            ShowPrompt();
            DrawPage();
            highlighted_ = 0;
            Highlight();
          } else {
            Escape = true;
            leave = true;
          }
          break;
        case Key::Del: {
          AlertBeep();
          AlertBeep();
          WriteAt(std::string(67, ' '), 1, 2, false);
          ShowMessage(" DELETE this File ? (HIT the DEL key again to delete) ", true);
          std::uint8_t again = 0;
          bool againExtended = false;
          GetKey(again, againExtended);
          ClearMessageLine();
          // Another second key, Esc included, drops the request and browsing goes on. The deletion
          // itself is left to the caller.
          if (Classify(again, againExtended) == Key::Del) {
            DeleteRequest = true;
            leave = true;
          }
          break;
        }
        case Key::Return:
          if (help_)
            ShowBackHint();
          else
            leave = true;
          break;
        case Key::Other:
          if (help_)
            ShowBackHint();
          else
            ShowPrompt();
          break;
      }
      if (leave) break;
    }
    // Written back after Esc as well, so callers must test Escape before using Choice.
    Choice = static_cast<std::uint16_t>(choice_);
    CursorOn();
    ClearWorkArea();
    ClearMessageLine();
    ClearTitleLine();
  }

 private:
  int First() const { return kFilesPerPage * page_ - (kFilesPerPage - 1); }
  int Last() const { return std::min(count_, kFilesPerPage * page_); }

  // Numbers outside the list or on another page are ignored, so highlighting in an empty list
  // draws nothing.
  void DrawItem(int k, bool inverse) {
    if (k < 1 || k > count_) return;
    const FileItemPlace p = PlaceOfFileItem(k, count_);
    if (p.Page != page_) return;
    WriteAt(FileItemText(m_.Items[static_cast<std::size_t>(k)], hideExt_), p.Column, p.Row, inverse);
  }

  void Highlight() {
    if (highlighted_ != 0 && highlighted_ != choice_) DrawItem(highlighted_, false);
    DrawItem(choice_, true);
    highlighted_ = choice_;
  }

  void NewPage(int page) {
    page_ = page;
    choice_ = First();
    DrawPage();
    highlighted_ = 0;
    Highlight();
  }

  void Move(Key key) {
    // With no items Last() is 0, and moving left would set choice_ to 0.
    if (count_ == 0) return;
    const int first = First();
    const int last = Last();
    switch (key) {
      case Key::Right: choice_ = choice_ + 1 > last ? first : choice_ + 1; break;
      case Key::Left: choice_ = choice_ - 1 < first ? last : choice_ - 1; break;
      case Key::Up:
        // From the top row Up drops to the lowest item in the same column: with 10 items, 2 goes
        // to 6 and then to 10.
        if (choice_ - first < 4) {
          while (choice_ + 4 <= last) choice_ += 4;
        } else {
          choice_ -= 4;
        }
        break;
      case Key::Down:
        // Down past the end returns to the top of the column. First() - 1 is a multiple of 4, so
        // (choice_ - 1) % 4 is the column offset: with 100 items, 99 on page 2 goes to 73 + 2 =
        // 75.
        choice_ = choice_ + 4 <= last ? choice_ + 4 : first + (choice_ - 1) % 4;
        break;
      default: break;
    }
    if (help_) {
      ClearWorkArea();
      ShowHelp();
    } else {
      Highlight();
    }
  }

  void ShowHelp() {
    // Lists with a page header share the help of item 1; other menus show the chosen item's own
    // help under its name.
    const int item = pageHeader_ ? 1 : choice_;
    int row = 3;
    if (!pageHeader_) WriteAt(m_.Items[static_cast<std::size_t>(choice_)] + " :", 1, row++, false);
    if (item < 1 || item > kMaxHelpItems) return;
    const int lines = std::clamp<int>(m_.HelpCount[static_cast<std::size_t>(item)], 0, kMaxHelpLines);
    for (int l = 1; l <= lines; ++l)
      WriteAt(m_.HelpLines[static_cast<std::size_t>(item)][static_cast<std::size_t>(l)], 1, row++,
              false);
  }

  void ShowPrompt() {
    const char* prompt = m_.Mode == kMenuBrowse ? " Use ARROWS, RETURN exits"
                                                : " Use ARROWS to select,ESC to exit.";
    ShowMessage(prompt, true);
    messageShowing_ = true;
  }

  void ShowBackHint() {
    ShowMessage(kBackHint, true);
    messageShowing_ = true;
  }

  void DrawHeader() {
    if (pageHeader_) {
      const int pages = count_ > 0 ? (count_ - 1) / kFilesPerPage + 1 : 1;
      WriteAt("Page " + std::to_string(page_) + " Of " + std::to_string(pages) +
                  (pages > 1 ? " Pages  " : " Page  ") + std::to_string(count_) + " Files",
              25, 1, false);
      WriteAt(" Space Left ", 54, 1, false);
      std::string kb = std::to_string(freeKBytes_) + " Kbytes ";
      kb.resize(std::min<std::size_t>(kb.size(), kWindowColumns - 66 + 1));
      WriteAt(kb, 66, 1, false);
    } else {
      const bool none = ChannelFileName.empty() || ChannelFileName == " ";
      WriteAt("Current filename : " +
                  (none ? std::string("No Name") : ChannelFileName.substr(0, ChannelFileName.find('.'))),
              40, 1, false);
    }
  }

  const MenuRecord& m_;
  const int count_;
  const bool pageHeader_;
  const bool hideExt_;
  int page_ = 1;
  int choice_ = 1;
  int highlighted_ = 0;
  bool help_ = false;
  bool messageShowing_ = false;
  std::uint32_t freeKBytes_ = 0;
};

}  // namespace

// Items run left to right, four to a row. Item 73 of 100 has m = 1, so it stands on page 2, row 4,
// column 1. Item 72 has m = 0, which the row formula would place above the grid, hence the fixed
// 20, here raised to 21.
FileItemPlace PlaceOfFileItem(int k, int count) {
  FileItemPlace p;
  p.Page = (k - 1) / kFilesPerPage + 1;
  const int m = k % kFilesPerPage;
  p.Row = m == 0 ? 20 : (m + 3) / 4 + 2;
  if (count < 299) ++p.Row;
  static constexpr int kColumns[] = {55, 1, 19, 37};
  p.Column = kColumns[k % 4];
  return p;
}

std::string FileItemText(const std::string& item, bool HideExt) {
  std::string s = item;
  // Padding comes first so that index 11 exists for short items. Removing an extension leaves 14
  // characters.
  s.resize(kFileItemWidth, ' ');
  if (HideExt && s[11] == '.') s.erase(11, 4);
  return s;
}

std::string FileNameOfItem(const std::string& item) {
  std::string name;
  for (char c : item)
    if (c != ' ' && c != '[' && c != ']') name += c;
  if (name.size() > 14) name.resize(14);
  return name;
}

void BrowseFileList(std::uint16_t& Choice, const MenuRecord& Menu, bool& DeleteRequest,
                    bool& Escape, bool PageHeader, bool HideExt) {
  Browser browser(Menu, PageHeader, HideExt);
  // Drawing alone leaves Choice, DeleteRequest and Escape as the caller set them, and the page
  // stays on the screen.
  if (Menu.Mode == kMenuDrawOnly) {
    browser.DrawPage();
    return;
  }
  browser.Run(Choice, DeleteRequest, Escape);
}

}  // namespace promcore
